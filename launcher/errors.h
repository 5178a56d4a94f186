// The launcher's errors: exceptions that carry the text the user is shown.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace corvella {

// Raised by any launching operation; what() is the message as the user reads it.
class LauncherError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

LauncherError CannotOpenFile(const std::filesystem::path& path);
LauncherError CannotCreateFile(const std::filesystem::path& path);
LauncherError StreamReadError();
LauncherError StreamWriteError();
LauncherError CannotStartProgram(const std::filesystem::path& path);
LauncherError NotAValidInteger(const std::string& text);

// The text of the error report: the message, with a full stop appended unless
// its last character is "." or sorts below it (such as ")" or a blank).
std::string ErrorReportText(const std::string& message);

// The report's caption: the executable's name up to its first ".", with every
// character after the first in lower case ("corvella" for corvella.exe).
std::string ApplicationTitle(const std::filesystem::path& executable);

}  // namespace corvella
