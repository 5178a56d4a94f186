// UTF-8 to code points and back, for the core's text rules.
#pragma once

#include <string>
#include <string_view>

namespace corvella::player {

// False when `text` is not valid UTF-8 (overlong forms, surrogates and
// cut-off sequences included); `out` then holds what came before.
bool DecodeUtf8(std::string_view text, std::u32string& out);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace corvella::player
