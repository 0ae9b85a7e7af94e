/*
 * Checks that ExpandCommandWords cuts a command template into argument words first and only then
 * substitutes the placeholders. A file name with spaces, quotes, shell syntax, a newline or bytes
 * that are not UTF-8 therefore stays one argument, and {TP} resolves to the executable's folder.
 */
#include "engine/CommandTemplate.h"

#include "platform/Paths.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

// The shipped defaults of the play and information commands.
const std::string PlayCommand = R"("{TP}/ffmpeg/bin/ffplay" -hide_banner -i "{I}")";
const std::string InfoCommand =
    R"("{TP}/ffmpeg/bin/ffprobe" -hide_banner -pretty -show_format -show_streams -i "{I}")";

TEST(ExpandCommandWordsTest, AFileNameStaysOneArgumentWhateverItHolds) {
    // {TP} in PlayCommand expands to ExecutableDir(), and the quotes around it are removed.
    const std::string program = ExecutableDir() + "/ffmpeg/bin/ffplay";
    const char* const files[] = {
        "/media/my clip.mp4",
        "/m/\"quoted\" 'too'.mkv",
        "/m/$HOME `id` $(id).mp4",
        "/m/back\\slash.mp4",
        "-rf.mp4",
        "/m/line\nbreak.mp4",
        "/m/\xff\xfe not utf-8.mp4",
        "/m/a\" -y \"b.mp4",
        "/m/;rm -rf ~;.mp4",
    };
    // Each file must come back unchanged as the last word, whatever it holds.
    for (const std::string file : files) {
        EXPECT_EQ(ExpandCommandWords(file, "fake", PlayCommand),
                  (Words{program, "-hide_banner", "-i", file}))
            << file;
    }
}

TEST(ExpandCommandWordsTest, WordsAreCutBeforeThePlaceholdersAreExpanded) {
    const std::string dir = ExecutableDir();
    const struct {
        std::string commandTemplate;
        // With input "/in/a b.mp4" and output "fake": {IP} is /in, {IN} is a b, {IE} is mp4 and
        // {OP} is fake. An empty or blank template gives no words.
        Words words;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"ffprobe", {"ffprobe"}},
        // Unquoted, a placeholder still gives one word: the cut came first.
        {"ffprobe -i {I}", {"ffprobe", "-i", "/in/a b.mp4"}},
        {"prog {IP} {IN} {IE} {OP}", {"prog", "/in", "a b", "mp4", "fake"}},
        {"prog --title={IN}", {"prog", "--title=a b"}},
        {InfoCommand,
         {dir + "/ffmpeg/bin/ffprobe", "-hide_banner", "-pretty", "-show_format", "-show_streams",
          "-i", "/in/a b.mp4"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandCommandWords("/in/a b.mp4", "fake", c.commandTemplate), c.words)
            << c.commandTemplate;
}

} // namespace
