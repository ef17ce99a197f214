#include <exception>
#include <new>

#include "gamefile/errors.h"
#include "gamefile/operation_scope.h"
#include "session/dialogs.h"

namespace zkv {

bool Guarded(Dialogs& dialogs, const std::function<void()>& action) {
  try {
    // A handler is one user's action: the files it reads are opened once.
    const OperationScope operation;
    action();
    return true;
  } catch (const EndProgram&) {
    throw;
  } catch (const Cancelled&) {
    // the user chose so; nothing to tell
  } catch (const std::bad_alloc&) {
    dialogs.ShowError("Out of memory");
  } catch (const std::exception& e) {
    dialogs.ShowError(e.what());
  }
  return false;
}

}  // namespace zkv
