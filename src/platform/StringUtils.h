#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text helpers with the run-time library's rules, over UTF-8 std::string.

// Removes leading and trailing blanks and control characters (every byte <= ' ').
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// ASCII letter case only, as the run-time library's UpperCase, LowerCase and SameText.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
// < 0, 0 or > 0, comparing ASCII letters without regard to case.
int CompareText(std::string_view a, std::string_view b);
// < 0, 0 or > 0, comparing every letter without regard to case, Cyrillic, Greek and the rest
// of Unicode included: the characters' upper-case forms are compared by code point, as a file
// system that ignores case orders names. A byte that is not valid UTF-8 counts on its own.
int CompareUnicodeText(std::string_view a, std::string_view b);
// Every letter mapped to its upper or lower case with the same Unicode mappings as
// CompareUnicodeText; a byte that is not valid UTF-8 stays as it is.
std::string UnicodeUpperCase(std::string_view text);
std::string UnicodeLowerCase(std::string_view text);

// Replaces every occurrence of `from` (case-sensitive); an empty `from` changes nothing.
std::string StringReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Splits text into lines as a string list does: at CR LF, CR or LF; a final line break adds no
// empty line.
std::vector<std::string> SplitLines(std::string_view text);

bool IsValidUtf8(std::string_view bytes);
// Number of code points of valid UTF-8 text (invalid bytes count one each).
size_t Utf8Length(std::string_view text);
