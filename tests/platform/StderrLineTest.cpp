// The one line that tells bad input on stderr: nothing in it can act on the terminal.
#include "platform/StderrLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// One row: a label for failure messages, the bytes given, and the bytes expected in their place.
struct TShownCase {
    const char* name;
    std::string part;
    std::string shown;
};

TEST(StderrLine, ControlCharactersAreShownAsQuestionMarks) {
    // Going by the row labels, a control byte, or a C1 control written in UTF-8, turns into one
    // '?', and a byte from 0x80 to 0x9F counts as a control unless it continues a valid character;
    // other stray bytes and cut sequences pass through unchanged.
    const TShownCase cases[] = {
        {"plain", "clip.mp4", "clip.mp4"},
        {"C0 and DEL", "a\nb\rc\x1B[31md\te\0f\x7Fg"s, "a?b?c?[31md?e?f?g"},
        {"first and last C1 as UTF-8",
         "a\xC2\x80"
         "b\xC2\x9F"
         "c",
         "a?b?c"},
        {"CSI and NEL as UTF-8",
         "\xC2\x9B"
         "31m\xC2\x85",
         "?31m?"},
        {"C1 bytes outside UTF-8",
         "a\x80"
         "b\x9B"
         "31m\x9F",
         "a?b?31m?"},
        {"a C1 byte after a cut sequence",
         "\xE2\x9B"
         "x",
         "\xE2?x"},
        {"the first letters past C1", "\xC2\xA0\xC2\xA9\xC3\xA9", "\xC2\xA0\xC2\xA9\xC3\xA9"},
        {"Cyrillic", "Кот и пёс", "Кот и пёс"},
        {"emoji and the last code point", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
         "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        // Continuation bytes 0x80 to 0x9F inside valid characters are no controls.
        {"continuations of that range", "\xE0\xA0\x80\xED\x9F\xBF\xF0\x90\x80\x80",
         "\xE0\xA0\x80\xED\x9F\xBF\xF0\x90\x80\x80"},
        {"other stray bytes stay", "\xC0\xFF\xA0\xF5", "\xC0\xFF\xA0\xF5"},
        {"a surrogate's bytes", "\xED\xA0\x80", "\xED\xA0?"},
    };
    for (const TShownCase& c : cases) {
        // The same text is passed as both parts, so each row checks both slots: the fixed program
        // prefix, the first part, ": ", the second part and a newline.
        EXPECT_EQ(StderrLine(c.part, c.part), "Korvex: " + c.shown + ": " + c.shown + "\n")
            << c.name;
    }
}

} // namespace
