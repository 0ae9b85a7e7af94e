/*
 * Parses a trimmed text as a 64-bit integer: the prefix picks the base, and std::from_chars reads
 * the rest, which must use up every character.
 */
#include "platform/IntegerText.h"

#include "platform/StringUtils.h"

#include <charconv>
#include <string>

std::optional<int64_t> ParseIntegerText(std::string_view text, bool dollarHex) {
    const std::string trimmed = Trim(text);
    std::string_view digits = trimmed;
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    } else if (dollarHex && digits.size() > 1 && digits[0] == '$') {
        digits.remove_prefix(1);
        base = 16;
    } else if (!digits.empty() && digits[0] == '+') {
        digits.remove_prefix(1);
        // A sign must be followed by the digits; "+-5" is no number.
        if (digits.empty() || digits[0] < '0' || digits[0] > '9')
            return std::nullopt;
    }
    if (digits.empty() || (base == 16 && (digits[0] == '-' || digits[0] == '+')))
        return std::nullopt;
    int64_t value = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    // Eight hex digits or fewer are taken as 32 raw bits: 0xFFFFFFFF is 4294967295, which becomes
    // -1 through uint32 then int32, and 0x80000000 gives INT32_MIN. Longer values pass unchanged.
    if (base == 16 && value <= 0xFFFFFFFFLL)
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    return value;
}
