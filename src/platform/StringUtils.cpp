/*
 * Provides ASCII and Unicode text helpers over UTF-8 strings. The ASCII functions work byte by
 * byte and leave every byte from 0x80 as it is. The Unicode ones decode code points with
 * nextCodePoint, map case through towupper_l or towlower_l in one process-wide C.UTF-8 locale, and
 * encode the result again with appendUtf8. Invalid bytes decode to values above U+10FFFF, so case
 * mapping passes them through and comparisons treat each as a character of its own.
 */
#include "platform/StringUtils.h"

#include <cstdint>
#include <cwctype>
#include <locale.h>

namespace {

bool isBlank(char c) {
    // Every control byte and the space count as blank; bytes from 0x80, those of UTF-8 characters
    // included, never do.
    return static_cast<unsigned char>(c) <= ' ';
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Length of the UTF-8 sequence that starts with this byte, or 0 for a byte that cannot start one.
size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// The code point that starts at pos, moving pos past it. A byte that does not start a valid
// sequence stands for itself, moved out of the range of real characters so that it never
// equals one.
char32_t nextCodePoint(std::string_view text, size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    const size_t len = sequenceLength(lead);
    // Checking just this sequence rejects bad continuations, overlong forms and surrogates; such a
    // sequence, one cut short at the end, or a stray byte moves pos by one byte only, so the next
    // byte is tried afresh.
    if (len == 1 || len == 0 || pos + len > text.size() || !IsValidUtf8(text.substr(pos, len))) {
        ++pos;
        return len == 1 ? lead : 0x110000u + lead;
    }
    // The lead keeps its low 7 - len bits (for len 2, 0xFF >> 3 = 0x1F) and each continuation adds
    // six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    char32_t code = lead & (0xFFu >> (len + 1));
    for (size_t k = 1; k < len; ++k)
        code = (code << 6) | (static_cast<unsigned char>(text[pos + k]) & 0x3Fu);
    pos += len;
    return code;
}

// Unicode's case mappings come with the C library's UTF-8 locale, whatever locale the user
// chose; without that locale only ASCII letters are folded.
locale_t unicodeLocale() {
    // Made once, on first use (a function-local static is initialised once even across threads),
    // and never freed; when newlocale fails, every later call gets 0.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

char32_t upperCodePoint(char32_t code) {
    if (code < 0x80)
        return static_cast<unsigned char>(upper(static_cast<char>(code)));
    const locale_t locale = unicodeLocale();
    // Values above U+10FFFF come from invalid bytes and are returned unchanged.
    if (locale == static_cast<locale_t>(0) || code > 0x10FFFF)
        return code;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(code), locale));
}

char32_t lowerCodePoint(char32_t code) {
    if (code < 0x80)
        return static_cast<unsigned char>(lower(static_cast<char>(code)));
    const locale_t locale = unicodeLocale();
    if (locale == static_cast<locale_t>(0) || code > 0x10FFFF)
        return code;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(code), locale));
}

void appendUtf8(std::string& text, char32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
        return;
    }
    // For U+20AC, two continuations: the lead is 0xE0 | 0x2 = 0xE2, then 0x82 and 0xAC follow.
    const int continuations = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
    const unsigned char leads[] = {0, 0xC0, 0xE0, 0xF0};
    text += static_cast<char>(leads[continuations] | (code >> (6 * continuations)));
    for (int k = continuations - 1; k >= 0; --k)
        text += static_cast<char>(0x80 | ((code >> (6 * k)) & 0x3F));
}

std::string mapCase(std::string_view text, char32_t (*map)(char32_t)) {
    std::string result;
    result.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const size_t start = pos;
        const char32_t code = nextCodePoint(text, pos);
        // Bytes that did not decode are copied one at a time, so invalid input comes out byte for
        // byte the same.
        if (code > 0x10FFFF)
            result += text[start];
        else
            appendUtf8(result, map(code));
    }
    return result;
}

} // namespace

std::string TrimLeft(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size() && isBlank(text[begin]))
        ++begin;
    return std::string(text.substr(begin));
}

std::string TrimRight(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    return std::string(text.substr(0, end));
}

std::string Trim(std::string_view text) {
    return TrimLeft(TrimRight(text));
}

std::string UpperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = upper(c);
    return result;
}

std::string LowerCase(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = lower(c);
    return result;
}

int CompareText(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Only ASCII letters fold; other bytes compare by unsigned value, so '_' (0x5F) sorts
        // after 'a', which compares as 'A' (0x41).
        const auto ca = static_cast<unsigned char>(upper(a[i]));
        const auto cb = static_cast<unsigned char>(upper(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareUnicodeText(std::string_view a, std::string_view b) {
    size_t i = 0;
    size_t k = 0;
    while (i < a.size() && k < b.size()) {
        // Each side advances by its own sequence lengths, so i and k can differ, and characters
        // whose case forms differ in byte length still compare by code point.
        const char32_t ca = upperCodePoint(nextCodePoint(a, i));
        const char32_t cb = upperCodePoint(nextCodePoint(b, k));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (i == a.size() && k == b.size())
        return 0;
    return i == a.size() ? -1 : 1;
}

std::string UnicodeUpperCase(std::string_view text) {
    return mapCase(text, upperCodePoint);
}

std::string UnicodeLowerCase(std::string_view text) {
    return mapCase(text, lowerCodePoint);
}

bool SameText(std::string_view a, std::string_view b) {
    // ASCII folding never changes a byte count, so strings of different sizes cannot compare
    // equal, and the size check alone settles them.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

std::string StringReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty())
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    size_t pos = 0;
    // The search resumes after each match, so matches never overlap and inserted text is never
    // searched again: replacing "aa" by "a" in "aaaa" gives "aa".
    for (size_t hit; (hit = text.find(from, pos)) != std::string_view::npos;
         pos = hit + from.size()) {
        result.append(text.substr(pos, hit - pos));
        result.append(to);
    }
    result.append(text.substr(pos));
    return result;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        // CR followed by LF is one break: "a\r\n\r\nb" gives "a", "", "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break is a line of its own; empty text gives no lines.
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const size_t len = sequenceLength(lead);
        if (len == 0 || i + len > bytes.size())
            return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        // Two-byte overlong forms are already refused by sequenceLength, which gives 0 for C0 and
        // C1, so only longer sequences need their second byte checked.
        if (len >= 3) {
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            // Overlong forms, UTF-16 surrogates and code points past U+10FFFF.
            if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
                (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
                return false;
        }
        i += len;
    }
    return true;
}

size_t Utf8Length(std::string_view text) {
    // Counts each byte that is not a continuation byte (10xxxxxx): "é" as C3 A9 counts 1.
    size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}
