#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Reads a whole text (blanks around it ignored) as an integer: decimal with an optional sign,
// or hexadecimal after "0x" (the x in either case), and after "$" when dollarHex is set. Up to
// eight hexadecimal digits name the 32 bits themselves, so 0xFFFFFFFF is -1. None for any other
// text; the caller checks the range it needs.
std::optional<int64_t> ParseIntegerText(std::string_view text, bool dollarHex);
