// Reading fixed-width integers from untrusted bytes; the caller has checked
// that they are there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvella::player {

inline std::uint32_t Be16(std::string_view b, std::size_t at) {
  return (std::uint32_t(std::uint8_t(b[at])) << 8) | std::uint8_t(b[at + 1]);
}
inline std::uint32_t Be32(std::string_view b, std::size_t at) { return (Be16(b, at) << 16) | Be16(b, at + 2); }
inline std::uint32_t Le16(std::string_view b, std::size_t at) {
  return (std::uint32_t(std::uint8_t(b[at + 1])) << 8) | std::uint8_t(b[at]);
}
inline std::uint32_t Le32(std::string_view b, std::size_t at) { return (Le16(b, at + 2) << 16) | Le16(b, at); }

}  // namespace corvella::player
