// Reading the displays' decimal text.
#include "decimal.h"

#include <charconv>

#include "errors.h"

namespace corvella {

int StrToInt(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;  // from_chars takes "-" but not "+"
  int value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  if (first == last || ec != std::errc() || end != last || (*first == '-' && text[0] == '+'))
    throw NotAValidInteger(text);
  return value;
}

}  // namespace corvella
