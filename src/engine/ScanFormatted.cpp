/*
 * Reads integers from text by a format that knows only %d, white space and literal characters,
 * with a return value modelled on sscanf. readInt reports whether it produced a value, met a
 * non-digit, or ran out of text. ScanFormatted walks the format with one shared text position.
 */
#include "engine/ScanFormatted.h"

#include <climits>
#include <cstdint>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void skipSpace(std::string_view text, size_t& pos) {
    while (pos < text.size() && isSpace(text[pos]))
        ++pos;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

enum class Read { Value, Mismatch, End };

// Returns End when the text runs out after leading spaces or right after a sign; "-x" gives
// Mismatch.
Read readInt(std::string_view text, size_t& pos, int& value) {
    skipSpace(text, pos);
    if (pos >= text.size())
        return Read::End;
    bool negative = false;
    if (text[pos] == '+' || text[pos] == '-') {
        negative = text[pos] == '-';
        if (++pos >= text.size())
            return Read::End;
    }
    if (!isDigit(text[pos]))
        return Read::Mismatch;
    std::int64_t magnitude = 0;
    // Digits keep being consumed after the magnitude passes INT_MAX but no longer accumulate, so
    // the int64 cannot overflow: the largest value is (INT_MAX)*10+9.
    for (; pos < text.size() && isDigit(text[pos]); ++pos)
        if (magnitude <= INT_MAX)
            magnitude = magnitude * 10 + (text[pos] - '0');
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    // Clamps to the int range, e.g. "-99999999999" gives INT_MIN and "3000000000" gives INT_MAX.
    value = static_cast<int>(signedValue < INT_MIN   ? INT_MIN
                             : signedValue > INT_MAX ? INT_MAX
                                                     : signedValue);
    return Read::Value;
}

} // namespace

int ScanFormatted(std::string_view text, std::string_view format, std::span<int> values) {
    int count = 0;
    size_t pos = 0;
    // -1 only when nothing was read, as with sscanf's EOF; once an integer has been read, running
    // out of text returns the count.
    const auto ended = [&count] { return count == 0 ? -1 : count; };
    for (size_t f = 0; f < format.size(); ++f) {
        if (format[f] == '%' && f + 1 < format.size() && format[f + 1] == 'd') {
            ++f;
            // A full span ends the scan early with the count, so a two-slot span stops "%d:%d:%d"
            // after two values.
            if (static_cast<size_t>(count) >= values.size())
                return count;
            const Read read = readInt(text, pos, values[static_cast<size_t>(count)]);
            if (read == Read::End)
                return ended();
            if (read == Read::Mismatch)
                return count;
            ++count;
        } else if (isSpace(format[f])) {
            skipSpace(text, pos);
        } else {
            if (pos >= text.size())
                return ended();
            // For example, "12:34" with "%d.%d" reads 12, then ':' differs from '.', so the result
            // is 1.
            if (text[pos] != format[f])
                return count;
            ++pos;
        }
    }
    return count;
}
