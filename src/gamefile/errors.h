// The program's error kinds. Every failure that stops an operation is one of
// these; the application's error box shows what() and the program goes on.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zkv {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Names what the program is doing while it lives ("saving Kestrel"), for
// the messages of the I/O errors raised meanwhile; the innermost one is named.
// Scopes nest per thread.
class ErrorAction {
 public:
  explicit ErrorAction(std::string what);
  ~ErrorAction();
  ErrorAction(const ErrorAction&) = delete;
  ErrorAction& operator=(const ErrorAction&) = delete;

  // The innermost action; empty outside every scope.
  static std::string Current();

 private:
  std::string what_;
  const ErrorAction* outer_;
};

// The game folder (ending with a separator) that error messages name files
// relative to, while it lives; of several the newest is used.
class ErrorGameFolder {
 public:
  explicit ErrorGameFolder(std::string folder);
  ~ErrorGameFolder();
  ErrorGameFolder(const ErrorGameFolder&) = delete;
  ErrorGameFolder& operator=(const ErrorGameFolder&) = delete;

 private:
  std::string folder_;
};

// How a message names a file and what was being done: the game path and the
// full path of a file inside the game folder ("Ships\kestrel.iff
// (/games/ux/Ships/kestrel.iff)"), the full path of any other, then
// " while " + action. Empty when both are empty.
std::string WhereText(const std::string& file, const std::string& action);

// The message in one line (its lines joined by ": "), for a sentence that
// quotes it.
std::string OneLine(const std::exception& error);
// The first line of the message: an I/O error's short text, for a sentence
// that names the file itself.
std::string FirstLine(const std::exception& error);

// Input/output error with the game's short texts: 2 "File not found",
// 3 "Invalid filename", 4 "Too many open files", 5 "File access denied",
// 100 "Read beyond end of file", 101 "Disk full", 106 "Invalid numeric input",
// any other code "I/O error <code>". The short text is the first line of
// what(); a second line names the file and the action (WhereText) in force
// when the error was made.
class IoError : public Error {
 public:
  explicit IoError(int code);
  IoError(int code, const std::string& file);
  // With a text of its own that says more than the short text (the first
  // line of what(); the action follows on a second line).
  IoError(int code, const std::string& file, const std::string& text);
  int code() const { return code_; }
  // The file the failing call named; empty when unknown.
  const std::string& file() const { return file_; }
  // What was being done when it was raised; empty when unknown.
  const std::string& action() const { return action_; }

  static std::string ShortText(int code);
  // A longer description of the code in the operating system's words.
  static std::string SystemDescription(int code);

 private:
  int code_;
  std::string file_;
  std::string action_;
};

// I/O codes used by the primitives beyond the mapped system errors.
inline constexpr int kIoFileNotFound = 2;
inline constexpr int kIoInvalidFilename = 3;
inline constexpr int kIoTooManyOpenFiles = 4;
inline constexpr int kIoAccessDenied = 5;
inline constexpr int kIoReadBeyondEnd = 100;
inline constexpr int kIoDiskFull = 101;
inline constexpr int kIoInvalidNumericInput = 106;
inline constexpr int kIoNegativeSeek = 131;

// Maps an errno value onto the I/O codes above.
int IoCodeFromErrno(int err);
[[noreturn]] void ThrowIoFromErrno(int err, const std::string& file);

// The IFF reader's errors; what() begins with the exception's name.
class EIffReader : public Error {
 public:
  using Error::Error;
};
class EIffReader_NoFreeFileHandles : public EIffReader {
 public:
  explicit EIffReader_NoFreeFileHandles(const std::string& file_name);
};
class EIffReader_ErrorInChunk : public EIffReader {
 public:
  EIffReader_ErrorInChunk(const std::string& id, std::int64_t offset);
};
class EIffReader_ErrorInForm : public EIffReader {
 public:
  EIffReader_ErrorInForm(const std::string& type, std::int64_t offset);
};

// "Range check error": an index beyond a capacity or a value beyond a field's width.
class RangeError : public Error {
 public:
  RangeError();
  // With a second line that says which value of which field (RangeText).
  RangeError(std::string_view field, std::int64_t value, std::int64_t low, std::int64_t high);
};

// The one text of a value outside its field's range, wherever it is refused:
// "Range check error", then "<field>: <value> is outside <low> to <high>"
// on a line of its own (the field as the page calls it, or zkv's name).
std::string RangeText(std::string_view field, std::int64_t value, std::int64_t low,
                      std::int64_t high);
// That second line alone, for a listing.
std::string RangeLine(std::string_view field, std::int64_t value, std::int64_t low,
                      std::int64_t high);

// "List index out of bounds".
class ListError : public Error {
 public:
  ListError();
};

// "'<text>' is not a valid integer value".
class ConvertError : public Error {
 public:
  explicit ConvertError(const std::string& text);
};

// "Integer overflow": a product outside the 32-bit signed range.
class OverflowError : public Error {
 public:
  OverflowError();
};

// "Invalid floating point operation": a stored single that is no finite number.
class InvalidFloatError : public Error {
 public:
  InvalidFloatError();
};

// The user answered a question with "no" or Cancel: the operation ends where
// it is, and the guard shows nothing.
class Cancelled : public Error {
 public:
  Cancelled() : Error("Cancelled") {}
};

// Ends the program: thrown by start-up and installation code, handled by main.
// `at_once` stops the process without running the event loop at all; otherwise
// the event loop is told to quit (the window may appear briefly).
class EndProgram : public std::exception {
 public:
  explicit EndProgram(bool at_once, int exit_code = 0) : at_once_(at_once), exit_code_(exit_code) {}
  bool at_once() const { return at_once_; }
  int exit_code() const { return exit_code_; }
  const char* what() const noexcept override { return "end of program"; }

 private:
  bool at_once_;
  int exit_code_;
};

// Formats an offset the way the IFF messages show it: capital hex digits,
// no leading zeros, no prefix.
std::string HexOffset(std::int64_t offset);

}  // namespace zkv
