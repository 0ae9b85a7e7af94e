#pragma once

#include <span>
#include <string_view>

// Reads integers from text by a format of formatted input: "%d" skips white space and reads an
// optionally signed decimal integer, a blank matches any run of white space (none too), any
// other character must equal the next character of the text. Stops at the first mismatch.
// Returns the number of integers read, or -1 when the text ends before the first one.
// Integers beyond the int range are clamped.
int ScanFormatted(std::string_view text, std::string_view format, std::span<int> values);
