// Decimal text as the launcher's displays hold it.
#pragma once

#include <string>

namespace corvella {

// A decimal integer as the launcher reads its displays: optional sign, digits,
// nothing else; anything else raises "'%s' is not a valid integer value".
int StrToInt(const std::string& text);

}  // namespace corvella
