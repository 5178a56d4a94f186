// The strings the player reads from the system.
#include "text.h"

namespace corvella::player {

std::wstring Environment(const wchar_t* name) {
  // This size counts the terminator, the second call's result does not: "abc" gives 4, then 3.
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), size));
  return value;
}

std::wstring WindowText(HWND control) {
  // One more for the terminator, which the resize drops again.
  std::wstring text(std::size_t(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(std::size_t(GetWindowTextW(control, text.data(), int(text.size()))));
  return text;
}

}  // namespace corvella::player
