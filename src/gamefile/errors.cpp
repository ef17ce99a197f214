/*
 * Builds the texts of the program's errors and maps system error numbers onto its I/O codes. Scope
 * objects register themselves in per-thread state, the actions as a linked stack and the game
 * folders as a list of pointers, and the IoError constructors read that state while they build the
 * message. The text is therefore fixed when the error is made, and scopes that end during
 * unwinding do not alter it. IoCodeFromErrno and SystemDescription share the offset of 1000 for
 * unmapped numbers, so they must change together.
 */
#include "gamefile/errors.h"

#include <cerrno>
#ifdef _WIN32
#include "gamefile/posix_on_windows.h"
#endif
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace zkv {

namespace {

// The four characters of an id, up to the first zero byte.
std::string IdText(const std::string& id) {
  // An id shorter than four characters is taken as it is; "AB" followed by two zero bytes gives
  // "AB".
  std::string text = id.substr(0, 4);
  const auto zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

// Head of this thread's stack of actions, linked through outer_; null outside every scope.
thread_local const ErrorAction* g_action = nullptr;
// The game folders in the order they were named; the last one is used.
thread_local std::vector<const std::string*> g_game_folders;

// The text with a second line that says where, when there is anything to say.
std::string WithWhere(const std::string& text, const std::string& file, const std::string& action) {
  const std::string where = WhereText(file, action);
  return where.empty() ? text : text + "\n" + where;
}

}  // namespace

// The initialiser saves the enclosing action in outer_ before the body makes this one current.
ErrorAction::ErrorAction(std::string what) : what_(std::move(what)), outer_(g_action) {
  g_action = this;
}

// Correct only when actions end in the reverse order of their creation and on the same thread, as
// local variables do.
ErrorAction::~ErrorAction() { g_action = outer_; }

std::string ErrorAction::Current() { return g_action ? g_action->what_ : std::string(); }

// The list keeps the address of folder_, not its text, so the object must stay where it is. The
// destructor removes that same address, which keeps two scopes with equal folder names apart.
ErrorGameFolder::ErrorGameFolder(std::string folder) : folder_(std::move(folder)) {
  g_game_folders.push_back(&folder_);
}

// Sessions may end in any order.
ErrorGameFolder::~ErrorGameFolder() { std::erase(g_game_folders, &folder_); }

std::string WhereText(const std::string& file, const std::string& action) {
  std::string where;
  if (!file.empty()) {
    const std::string folder = g_game_folders.empty() ? std::string() : *g_game_folders.back();
    std::error_code ec;
    // The error_code form keeps a failure here from throwing while another error is being built;
    // the name as given is used instead.
    const std::filesystem::path full = std::filesystem::absolute(file, ec);
    const std::string full_path = ec ? file : full.string();
    // A plain character comparison, so case and separators must agree. With folder "/games/ux/"
    // the file "/games/ux/Ships/kestrel.iff" leaves "Ships/kestrel.iff", shown with a backslash.
    // The size test sends the folder itself to the other branch, since nothing would be left of
    // its name.
    if (!folder.empty() && file.size() > folder.size() &&
        file.compare(0, folder.size(), folder) == 0) {
      std::string relative = file.substr(folder.size());
      for (char& c : relative) {
        if (c == '/') c = '\\';
      }
      where = relative + " (" + full_path + ")";
    } else {
      where = full_path;
    }
  }
  // The capital is for an action that stands alone because no file was named.
  if (!action.empty()) where += (where.empty() ? "While " : " while ") + action;
  return where;
}

std::string OneLine(const std::exception& error) {
  std::string text = error.what();
  // Each search resumes at the colon just written, so the inserted text is not matched again;
  // "a\nb" becomes "a: b".
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) {
    text.replace(at, 1, ": ");
  }
  return text;
}

std::string FirstLine(const std::exception& error) {
  const std::string text = error.what();
  // Without a line break find returns npos, and substr then gives the whole text.
  return text.substr(0, text.find('\n'));
}

IoError::IoError(int code) : IoError(code, std::string()) {}

IoError::IoError(int code, const std::string& file)
    : Error(WithWhere(ShortText(code), file, ErrorAction::Current())),
      code_(code),
      file_(file),
      action_(ErrorAction::Current()) {}

// The text names the file itself; the action follows it.
IoError::IoError(int code, const std::string& file, const std::string& text)
    : Error(WithWhere(text, std::string(), ErrorAction::Current())),
      code_(code),
      file_(file),
      action_(ErrorAction::Current()) {}

std::string IoError::ShortText(int code) {
  switch (code) {
    case kIoFileNotFound:
      return "File not found";
    case kIoInvalidFilename:
      return "Invalid filename";
    case kIoTooManyOpenFiles:
      return "Too many open files";
    case kIoAccessDenied:
      return "File access denied";
    case kIoReadBeyondEnd:
      return "Read beyond end of file";
    case kIoDiskFull:
      return "Disk full";
    case kIoInvalidNumericInput:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(code);
  }
}

std::string IoError::SystemDescription(int code) {
  switch (code) {
    case kIoFileNotFound:
      return "The system cannot find the file specified.";
    case kIoInvalidFilename:
      return "The system cannot find the path specified.";
    case kIoTooManyOpenFiles:
      return "The system cannot open the file: too many files are open.";
    case kIoAccessDenied:
      return "Access is denied.";
    case kIoReadBeyondEnd:
      return "The file ends before the data that was to be read.";
    case kIoDiskFull:
      return "There is not enough space on the disk.";
    case kIoInvalidNumericInput:
      return "The data is not a valid number.";
    case kIoNegativeSeek:
      return "An attempt was made to move the file pointer before the beginning of the file.";
    default:
      // Undoes the offset added by IoCodeFromErrno: code 1005 asks for the text of errno 5.
      // Without the offset that errno would be taken for kIoAccessDenied.
      if (code > 1000) return std::strerror(code - 1000);
      return "Input/output error " + std::to_string(code) + ".";
  }
}

int IoCodeFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return kIoFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
      return kIoInvalidFilename;
    case EMFILE:
    case ENFILE:
      return kIoTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:  // a name that is in the way of a new file or folder
      return kIoAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kIoDiskFull;
    default:
      return 1000 + err;  // shown as "I/O error 10xx"; never collides with the codes above
  }
}

void ThrowIoFromErrno(int err, const std::string& file) {
  throw IoError(IoCodeFromErrno(err), file);
}

EIffReader_NoFreeFileHandles::EIffReader_NoFreeFileHandles(const std::string& file_name)
    : EIffReader("EIffReader_NoFreeFileHandles: No free file handles! Cannot open file " +
                 file_name) {}

EIffReader_ErrorInChunk::EIffReader_ErrorInChunk(const std::string& id, std::int64_t offset)
    : EIffReader("EIffReader_ErrorInChunk: Error in Chunk \"" + IdText(id) + "\" at offset " +
                 HexOffset(offset)) {}

EIffReader_ErrorInForm::EIffReader_ErrorInForm(const std::string& type, std::int64_t offset)
    : EIffReader("EIffReader_ErrorInForm: Error in Form \"" + IdText(type) + "\" at offset " +
                 HexOffset(offset)) {}

RangeError::RangeError() : Error("Range check error") {}
RangeError::RangeError(std::string_view field, std::int64_t value, std::int64_t low,
                       std::int64_t high)
    : Error(RangeText(field, value, low, high)) {}

std::string RangeLine(std::string_view field, std::int64_t value, std::int64_t low,
                      std::int64_t high) {
  // Field "Mass" with 300, 0 and 255 gives "Mass: 300 is outside 0 to 255"; an empty field drops
  // the name and its colon.
  return (field.empty() ? std::string() : std::string(field) + ": ") + std::to_string(value) +
         " is outside " + std::to_string(low) + " to " + std::to_string(high);
}

std::string RangeText(std::string_view field, std::int64_t value, std::int64_t low,
                      std::int64_t high) {
  // The first line equals the text of a RangeError made without a field, so FirstLine gives the
  // same for both.
  return "Range check error\n" + RangeLine(field, value, low, high);
}
ListError::ListError() : Error("List index out of bounds") {}
ConvertError::ConvertError(const std::string& text)
    : Error("'" + text + "' is not a valid integer value") {}
OverflowError::OverflowError() : Error("Integer overflow") {}
InvalidFloatError::InvalidFloatError() : Error("Invalid floating point operation") {}

std::string HexOffset(std::int64_t offset) {
  char buffer[32];
  // The cast matches %llX and turns a negative offset into its two's complement, at most sixteen
  // digits. An offset of 255 gives "FF".
  std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(offset));
  return buffer;
}

}  // namespace zkv
