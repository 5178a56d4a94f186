// Messages of the launcher's errors and the report's text rule.
#include "errors.h"

#include <cctype>

namespace corvella {

namespace {
// A path as message text, in UTF-8 on every system: on Windows string() would
// go through the ANSI code page and lose any letter outside it.
std::string Text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
}  // namespace

LauncherError CannotOpenFile(const std::filesystem::path& path) {
  return LauncherError("Cannot open file " + Text(path));
}
LauncherError CannotCreateFile(const std::filesystem::path& path) {
  return LauncherError("Cannot create file " + Text(path));
}
LauncherError StreamReadError() { return LauncherError("Stream read error"); }
LauncherError StreamWriteError() { return LauncherError("Stream write error"); }
LauncherError CannotStartProgram(const std::filesystem::path& path) {
  return LauncherError("Cannot start program " + Text(path));
}
LauncherError NotAValidInteger(const std::string& text) {
  return LauncherError("'" + text + "' is not a valid integer value");
}

std::string ErrorReportText(const std::string& message) {
  // Bytes of a UTF-8 sequence are all above '.', as are the characters they encode.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

std::string ApplicationTitle(const std::filesystem::path& executable) {
  std::string name = Text(executable.filename());
  name = name.substr(0, name.find('.'));
  for (std::size_t i = 1; i < name.size(); ++i)
    name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  return name;
}

}  // namespace corvella
