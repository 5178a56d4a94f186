// Text between the core's UTF-8 and Windows' UTF-16, and the few strings the
// player reads from the system.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace corvella::player {

std::wstring Wide(std::string_view text);
std::string Utf8(std::wstring_view text);
// The variable's value; empty when it is not set.
std::wstring Environment(const wchar_t* name);
// A control's text.
std::wstring WindowText(HWND control);

}  // namespace corvella::player
