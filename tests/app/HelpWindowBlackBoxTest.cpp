// The built program from a private copy of its bundle on a private X server: the language it
// speaks by the locale and the command line, seen in the command-line help window, which the
// test reads through the clipboard and closes with its keys, as a user would.
#include "BundleCopy.h"
#include "CopyProfile.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using testsupport::BundleCopy;
using testsupport::XvfbDisplay;

namespace {

using testsupport::CopyProfile;

struct HelpWindow {
    bool found = false;
    std::string text;
};

// Waits for the help window with that caption, copies its whole text and closes it.
HelpWindow ReadAndCloseHelpWindow(const XvfbDisplay& display, const std::string& caption) {
    HelpWindow help;
    std::string ids;
    if (!display.Tool({"xdotool", "search", "--sync", "--name", "^" + caption + "$"}, ids, 60000))
        return help;
    const std::string window = ids.substr(0, ids.find('\n'));
    help.found = true;
    display.Tool({"xdotool", "windowfocus", "--sync", window});
    display.Tool({"xdotool", "key", "--clearmodifiers", "ctrl+a", "ctrl+c"});
    for (int attempt = 0; attempt < 20 && help.text.empty(); ++attempt) {
        display.Tool({"xclip", "-o", "-selection", "clipboard"}, help.text, 5000);
        if (help.text.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    display.Tool({"xdotool", "key", "Escape"});
    return help;
}

struct LanguageCase {
    const char* name;
    const char* lang;
    std::vector<std::string> args;
    const char* caption;
    std::vector<std::string> lines;
};

class HelpWindowBlackBox : public ::testing::Test {
protected:
    BundleCopy::Result RunWithHelpWindow(const std::vector<std::string>& args, const char* lang,
                                         const std::string& caption, HelpWindow& help) {
        std::thread reader([&] { help = ReadAndCloseHelpWindow(display_, caption); });
        const auto run =
            bundle_.Run(args, 60000,
                        {{"LANG", lang}, {"DISPLAY", display_.Name()}, {"QT_QPA_PLATFORM", "xcb"}});
        reader.join();
        return run;
    }

    XvfbDisplay display_;
    BundleCopy bundle_;
};

TEST_F(HelpWindowBlackBox, TheHelpWindowSpeaksTheChosenLanguage) {
    ASSERT_FALSE(display_.Name().empty()) << "Xvfb did not start";
    const LanguageCase cases[] = {
        {"German system without a German file: English",
         "de_DE.UTF-8",
         {"-h"},
         "Help",
         {"Command-line interface.", "-l string         set the interface language",
          "Option types:"}},
        {"Ukrainian system without a Ukrainian file: Russian",
         "uk_UA.UTF-8",
         {"-h"},
         "Справка",
         {"Интерфейс командной строки.", "-l строка         установить язык интерфейса",
          "Типы опций:"}},
        {"English forced on a Russian system",
         "ru_RU.UTF-8",
         {"-l", "en", "-h"},
         "Help",
         {"Usage:", "Korvex [options] [commands] [input_file [input_file2 ...]]"}},
        {"no locale: Russian",
         "C.UTF-8",
         {"-h"},
         "Справка",
         {"Правообладатель: Острел Софтвер", "Опции:"}},
    };
    const fs::path russian = bundle_.Dir() / "Data" / "Korvex.RU.ini";
    fs::remove(russian);
    for (const LanguageCase& c : cases) {
        HelpWindow help;
        const auto run = RunWithHelpWindow(c.args, c.lang, c.caption, help);
        ASSERT_TRUE(run.finished) << c.name << "\n" << run.output;
        EXPECT_EQ(run.exitCode, 0) << c.name;
        ASSERT_TRUE(help.found) << c.name;
        EXPECT_EQ(help.text.rfind("Ostrel Transcoder\n", 0), 0u) << c.name << "\n" << help.text;
        for (const std::string& line : c.lines)
            EXPECT_NE(help.text.find(line + "\n"), std::string::npos)
                << c.name << ": " << line << "\n"
                << help.text;
        // A first start in English writes no Russian file of English texts, so that the
        // Ukrainian start after it is Russian.
        if (&c == &cases[0]) {
            EXPECT_FALSE(fs::exists(russian)) << c.name;
        }
    }
}

TEST_F(HelpWindowBlackBox, TheHelpCommandEndsTheProgramBeforeAnImmediateStartRuns) {
    ASSERT_FALSE(display_.Name().empty()) << "Xvfb did not start";
    bundle_.RemoveShippedProfiles();
    bundle_.AddProfileFile("test.xml", CopyProfile);
    const fs::path clip = testsupport::MakeClip(bundle_.Work() / "clip.mp4");
    HelpWindow help;
    const auto run =
        RunWithHelpWindow({"-p", R"({"Selected":["Copy"]})", "-uo", "0", "-h", "-r", clip.string()},
                          "C.UTF-8", "Справка", help);
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_TRUE(help.found);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(fs::exists(bundle_.Work() / "clip.copy"));
    EXPECT_FALSE(fs::exists(bundle_.SettingsFile()));
}

// The first start writes the Russian file beside the program; a later start, here in English,
// leaves it byte for byte.
TEST_F(HelpWindowBlackBox, TheFirstStartWritesTheRussianFileAndLaterStartsLeaveIt) {
    ASSERT_FALSE(display_.Name().empty()) << "Xvfb did not start";
    const fs::path russian = bundle_.Dir() / "Data" / "Korvex.RU.ini";
    fs::remove(russian);
    HelpWindow help;
    ASSERT_TRUE(RunWithHelpWindow({"-h"}, "ru_RU.UTF-8", "Справка", help).finished);
    const std::string first = testsupport::readFile(russian);
    EXPECT_EQ(first.rfind("\xEF\xBB\xBFTLabel\tForm1.Label1.Caption\t1. ", 0), 0u);
    EXPECT_NE(first.find("\r\nString\t9\t\\r\\nСкрипт: \\r\\n\r\n"), std::string::npos);
    ASSERT_TRUE(RunWithHelpWindow({"-l", "en", "-h"}, "ru_RU.UTF-8", "Help", help).finished);
    EXPECT_EQ(testsupport::readFile(russian), first);
}

} // namespace
