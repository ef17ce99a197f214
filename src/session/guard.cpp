/*
 * Turns the outcome of an action into a bool: true when it ran to its end, false after a cancel or
 * a std::exception shown as an error.
 */
#include <exception>
#include <new>

#include "gamefile/errors.h"
#include "session/dialogs.h"

namespace zkv {

bool Guarded(Dialogs& dialogs, const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const EndProgram&) {
    // Passed on without a dialog, so that the request to end reaches the caller.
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
