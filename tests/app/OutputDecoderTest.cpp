/*
 * Checks that TOutputDecoder turns raw chunks of a job's output into valid UTF-8 text with Unix
 * line ends. Each case feeds its chunks in order to one decoder, checks that every piece returned
 * is valid UTF-8, and appends what Flush gives last. The joined text must equal the expected one.
 * A second test pins down what a single Decode call holds back for the next chunk.
 */
#include "app/OutputDecoder.h"

#include "platform/StringUtils.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct DecodeCase {
    const char* name;
    std::vector<std::string> chunks;
    std::string expected;
};

// gtest prints a failing case by its name alone.
void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.name;
}

// One decoder must see all chunks in order, with Flush last: a CR or a partial sequence at a
// chunk's end is only settled by the next chunk or by Flush.
std::string DecodeAll(const std::vector<std::string>& chunks) {
    TOutputDecoder decoder;
    std::string out;
    for (const auto& chunk : chunks) {
        const std::string piece = decoder.Decode(chunk);
        EXPECT_TRUE(IsValidUtf8(piece)) << piece;
        out += piece;
    }
    return out + decoder.Flush();
}

class OutputDecoderCases : public testing::TestWithParam<DecodeCase> {};

TEST_P(OutputDecoderCases, GivesTheWholeTextWithUnixLineEnds) {
    EXPECT_EQ(DecodeAll(GetParam().chunks), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, OutputDecoderCases,
    testing::Values(DecodeCase{"CrLfInOneChunk", {"a\r\nb\r\n"}, "a\nb\n"},
                    DecodeCase{"CrLfSplitBetweenReads", {"a\r", "\nb"}, "a\nb"},
                    DecodeCase{
                        "ProgressLinesEndInBareCr", {"frame=1\rframe=2\r"}, "frame=1\nframe=2\n"},
                    DecodeCase{"BareCrAtChunkEndFollowedByText", {"x\r", "y"}, "x\ny"},
                    DecodeCase{"LoneLfStays", {"x\ny\n"}, "x\ny\n"},
                    DecodeCase{"TwoByteCharacterSplit", {"\xD0", "\x9F!"}, "\xD0\x9F!"},
                    DecodeCase{"FourByteCharacterOverThreeReads",
                               {"a\xF0\x9F", "\x98", "\x80z"},
                               "a\xF0\x9F\x98\x80z"},
                    DecodeCase{"InvalidByteIsReplaced",
                               {"a\xFF"
                                "b"},
                               "a\xEF\xBF\xBD"
                               "b"},
                    DecodeCase{"OverlongFormIsReplaced", {"\xC0\xAF"}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
                    DecodeCase{"SequenceCutByTheEndOfTheJob", {"ok\xE2\x82"}, "ok\xEF\xBF\xBD"},
                    DecodeCase{"EmptyChunks", {"", "a", ""}, "a"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

// A trailing CR is held back because an LF may follow; the next chunk emits it as "\n". Lead byte
// 0xD0 is held the same way until 0xAF completes it.
TEST(OutputDecoder, HoldsBackOnlyWhatTheNextChunkMayComplete) {
    TOutputDecoder decoder;
    EXPECT_EQ(decoder.Decode("time=1\r"), "time=1");
    EXPECT_EQ(decoder.Decode("time=2\r"), "\ntime=2");
    EXPECT_EQ(decoder.Decode("\xD0"), "\n");
    EXPECT_EQ(decoder.Decode("\xAF"), "\xD0\xAF");
    EXPECT_EQ(decoder.Flush(), "");
}

} // namespace
