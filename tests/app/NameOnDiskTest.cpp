// Paths that the interface holds as text, found again on disk where a name is not UTF-8.
#include "app/NameOnDisk.h"

#include "TempDir.h"
#include "ui/QtText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(NameOnDisk, FindsTheNameThatTheTextStandsFor) {
    const testsupport::TempDir dir;
    const std::string root = dir.str();
    for (const char* file : {"bad\xFF/clip.mp4", "x\xFE.mp4", "y\xE2\x82.mp4",
                             "real\xEF\xBF\xBD.mp4", "bad\xFF/deeper\xFE/clip.mp4"})
        dir.write(file, "x");
    // As Qt decodes a name: the spelling that the window shows and the batch reads.
    const auto shown = [&](const std::string& raw) { return S(Q(root + "/" + raw)); };
    struct Case {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {shown("bad\xFF/clip.mp4"), root + "/bad\xFF/clip.mp4"},
        {shown("bad\xFF"), root + "/bad\xFF"},
        {shown("x\xFE.mp4"), root + "/x\xFE.mp4"},
        {shown("y\xE2\x82.mp4"), root + "/y\xE2\x82.mp4"},
        {shown("bad\xFF/deeper\xFE/clip.mp4"), root + "/bad\xFF/deeper\xFE/clip.mp4"},
        // A name that holds U+FFFD itself is found as it is spelled.
        {root + "/real\xEF\xBF\xBD.mp4", root + "/real\xEF\xBF\xBD.mp4"},
        // What names nothing stays as it is.
        {shown("gone\xFF.mp4"), shown("gone\xFF.mp4")},
        {shown("bad\xFF/gone\xFE.mp4"), shown("bad\xFF/gone\xFE.mp4")},
        {root + "/plain.mp4", root + "/plain.mp4"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameOnDisk(c.path), c.expected) << c.path;
    }
    EXPECT_TRUE(fs::exists(NameOnDisk(shown("bad\xFF/deeper\xFE/clip.mp4"))));
}

// Qt drops a leading byte-order mark as it decodes a name: a name that has one is not the name
// that the text without it stands for.
TEST(NameOnDisk, ANameWithALeadingByteOrderMarkIsAnotherName) {
    const testsupport::TempDir dir;
    const std::string root = dir.str();
    const std::string mark = "\xEF\xBB\xBF";
    dir.write(mark + "clip\xFF.mp4", "decoy");
    const std::string shown = S(Q(root + "/clip\xFF.mp4"));
    EXPECT_EQ(S(Q(mark + "clip\xFF.mp4")), S(Q("clip\xFF.mp4")));
    EXPECT_EQ(NameOnDisk(shown), shown);
    dir.write("clip\xFF.mp4", "x");
    EXPECT_EQ(NameOnDisk(shown), root + "/clip\xFF.mp4");
    // A name that has the mark itself is found by a text that has it too.
    EXPECT_EQ(NameOnDisk(root + "/" + mark + "clip\xEF\xBF\xBD.mp4"),
              root + "/" + mark + "clip\xFF.mp4");
}

} // namespace
