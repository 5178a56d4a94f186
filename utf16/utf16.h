// Text between the UTF-8 the cores speak and the UTF-16 of Windows' wide
// calls, once for every Windows program and test of the tree.
#pragma once

#include <string>
#include <string_view>

namespace corvella {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view text);

}  // namespace corvella
