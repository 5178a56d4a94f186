// The few strings the player reads from the system; UTF-16 and back is
// utf16.h's.
#pragma once

#include <windows.h>

#include <string>

#include "utf16.h"

namespace corvella::player {

// The variable's value; empty when it is not set.
std::wstring Environment(const wchar_t* name);
// A control's text.
std::wstring WindowText(HWND control);

}  // namespace corvella::player
