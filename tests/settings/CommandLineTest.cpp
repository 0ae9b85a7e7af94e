/*
 * Tests ParseCommandLine and CommandOn on the main parameter set. The fixture mixes gtest with
 * StoreFixture and declares the main parameters in SetUp, and the looping tests declare them again
 * for each case to start from defaults. ParseCommandLine returns "" on success or an error text
 * for an unknown option or a missing value, and throws ECommandLineValueError for a value that
 * does not convert; in both cases the values already set stay as they are. An option that takes a
 * value takes the next argument whatever it looks like, each command toggles, and any other
 * non-empty argument except a lone "-" becomes an input file, kept in order.
 */
#include "StoreFixture.h"
#include "settings/Parameters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Args = std::vector<std::string>;

class CommandLineTest : public ::testing::Test, public StoreFixture {
protected:
    // Each test starts from a freshly declared main set.
    void SetUp() override { DeclareMainParameters(); }
    TAppParameters& main() { return *MainParameters; }
    Variant value(int32_t id) { return main().GetValue(id); }
};

TEST_F(CommandLineTest, NoArgumentsChangeNothing) {
    // Files from an earlier parse are cleared even when no arguments come.
    main().InputFiles = {"left over"};
    EXPECT_EQ(main().ParseCommandLine(Args{}), "");
    EXPECT_TRUE(main().InputFiles.empty());
    EXPECT_EQ(value(UseOutputFolderID), Variant(true));
    // An untouched command reads as int8_t zero, and a set one as int32_t, so the Variant type
    // must match for the equality to hold.
    EXPECT_EQ(value(ShowHelpID), Variant(int8_t{0}));
}

TEST_F(CommandLineTest, OptionsTakeTheNextArgumentAndFilesAreKeptInOrder) {
    // Traced: "-uo" takes "0"; a lone "-" and the trailing "" name no file; "-o" takes "-x" as its
    // folder, so the exit command is never set; "-l" takes "en".
    EXPECT_EQ(main().ParseCommandLine(
                  {"first.mp4", "-uo", "0", "-", "second file.mkv", "-o", "-x", "-l", "en", ""}),
              "");
    EXPECT_EQ(main().InputFiles, (Args{"first.mp4", "second file.mkv"}));
    EXPECT_EQ(value(UseOutputFolderID), Variant(false));
    EXPECT_EQ(value(OutputFolderID), Variant("-x"));
    EXPECT_EQ(value(ExitAfterID), Variant(int8_t{0}));
    EXPECT_EQ(value(ForceLanguageID), Variant("en"));
}

// The arguments come split, and an empty one is the empty value of the option before it: it
// never makes the next option a value. Standing where no option takes it, it names no file.
TEST_F(CommandLineTest, AnEmptyArgumentIsTheValueOfTheOptionBeforeIt) {
    struct Case {
        const char* name;
        Args args;
        std::string outputFolder;
        bool useOutputFolder;
        std::string language;
        std::string selection;
        Args files;
        bool exits = false;
    };
    // Traced "EmptyArgumentsAlone": the leading "" names no file, "-o" takes "/out", the two ""
    // that follow and the one after "-x" stand where no option takes them and are dropped, and
    // "-x" sets the exit command.
    const Case cases[] = {
        {"EmptyFolderThenAnOption",
         {"-o", "", "-uo", "1", "-p", "{}", "clip.mp4"},
         "",
         true,
         "saved",
         "{}",
         {"clip.mp4"}},
        {"EmptyFolderThenACommand", {"-o", "", "-x"}, "", true, "saved", "saved", {}, true},
        {"EmptyLanguage", {"-l", "", "-uo", "0", "a"}, "saved", false, "", "saved", {"a"}},
        {"EmptySelection", {"-p", "", "a"}, "saved", true, "saved", "", {"a"}},
        {"EmptyLastValue", {"a", "-o", ""}, "", true, "saved", "saved", {"a"}},
        {"TrailingEmptyArgument", {"a", ""}, "saved", true, "saved", "saved", {"a"}},
        {"EmptyArgumentsAlone",
         {"", "-o", "/out", "", "", "-x", ""},
         "/out",
         true,
         "saved",
         "saved",
         {},
         true},
    };
    for (const Case& c : cases) {
        // Declared again for each row; the three string parameters are then given "saved" so each
        // row shows which of them the line changed.
        DeclareMainParameters();
        for (const int32_t id : {OutputFolderID, ForceLanguageID, TransTypeID})
            main().SetValue(id, std::string("saved"));
        EXPECT_EQ(main().ParseCommandLine(c.args), "") << c.name;
        EXPECT_EQ(value(OutputFolderID), Variant(c.outputFolder)) << c.name;
        EXPECT_EQ(value(UseOutputFolderID), Variant(c.useOutputFolder)) << c.name;
        EXPECT_EQ(value(ForceLanguageID), Variant(c.language)) << c.name;
        EXPECT_EQ(value(TransTypeID), Variant(c.selection)) << c.name;
        EXPECT_EQ(main().InputFiles, c.files) << c.name;
        // The expected Variant type changes with the case: int32_t one when the exit command is
        // set, int8_t zero when it is untouched.
        EXPECT_EQ(value(ExitAfterID), c.exits ? Variant(int32_t{1}) : Variant(int8_t{0})) << c.name;
        // The commands are read the same way over the whole line.
        EXPECT_EQ(main().CommandOn(c.args, ExitAfterID), c.exits) << c.name;
    }
    // An empty value of a type that has none is a bad value, as any other text that does not
    // convert.
    for (const char* option : {"-uo", "-v"}) {
        DeclareMainParameters();
        // An empty boolean value throws, and the "-x" after it is never applied.
        EXPECT_THROW(main().ParseCommandLine({option, "", "-x"}), ECommandLineValueError) << option;
        EXPECT_EQ(value(ExitAfterID), Variant(int8_t{0})) << option;
    }
}

TEST_F(CommandLineTest, EachOccurrenceTogglesACommand) {
    // An odd count of "-h" sets the command and an even count clears it; after two it reads as
    // int32_t zero, not as the untouched int8_t zero.
    const std::pair<Args, int32_t> cases[] = {
        {{"-h"}, 1},
        {{"-h", "-h"}, 0},
        {{"-h", "-h", "-h"}, 1},
    };
    for (const auto& [args, expected] : cases) {
        DeclareMainParameters();
        EXPECT_EQ(main().ParseCommandLine(args), "");
        EXPECT_EQ(value(ShowHelpID), Variant(expected)) << args.size() << " times";
    }
}

TEST_F(CommandLineTest, ParsingStopsAtTheFirstBadArgumentAndUndoesNothing) {
    struct Case {
        Args args;
        std::string error;
        Args files;
    };
    // "--p" is not a long form of "-p", "-o=/x" is not split at '=', and "-uo" with nothing after
    // it is a missing value; whatever comes after the bad argument, such as "-r" or "b", is never
    // applied.
    const Case cases[] = {
        {{"a", "-o", "/out", "-P", "b", "-r"}, "Unrecognized option '-P'", {"a"}},
        {{"a", "-o", "/out", "--p", "x", "b"}, "Unrecognized option '--p'", {"a"}},
        {{"a", "-o", "/out", "-uo"}, "Missing argument for option '-uo'", {"a"}},
        {{"a", "-o", "/out", "-o=/x", "b"}, "Unrecognized option '-o=/x'", {"a"}},
    };
    for (const Case& c : cases) {
        DeclareMainParameters();
        EXPECT_EQ(main().ParseCommandLine(c.args), c.error);
        EXPECT_EQ(main().InputFiles, c.files) << c.error;
        EXPECT_EQ(value(OutputFolderID), Variant("/out")) << c.error;
        EXPECT_EQ(value(RunAtStartID), Variant(int8_t{0})) << c.error;
        // UseOutputFolder keeps its default of true in every row.
        EXPECT_EQ(value(UseOutputFolderID), Variant(true)) << c.error;
    }
}

TEST_F(CommandLineTest, BooleanValuesAcceptNumbersAndWords) {
    // Any nonzero number, "-1" included, is true, and words match without regard to case.
    const std::pair<const char*, bool> cases[] = {
        {"0", false},   {"1", true},      {"7", true},    {"-1", true},
        {"true", true}, {"FALSE", false}, {"True", true},
    };
    for (const auto& [text, expected] : cases) {
        DeclareMainParameters();
        EXPECT_EQ(main().ParseCommandLine({"-v", text}), "");
        EXPECT_EQ(value(ShowWindowID), Variant(expected)) << text;
    }
}

TEST_F(CommandLineTest, ValueThatDoesNotConvertRaisesAndKeepsTheOldValue) {
    try {
        // "-o /kept" is applied before "yes" throws, and "-h" after it is never read.
        main().ParseCommandLine({"-o", "/kept", "-uo", "yes", "-h"});
        ADD_FAILURE() << "no error raised";
    } catch (const ECommandLineValueError& error) {
        // The option is reported without its leading dash.
        EXPECT_EQ(error.Option(), "uo");
        EXPECT_EQ(error.Value(), "yes");
        EXPECT_STREQ(error.what(),
                     "Could not convert variant of type (String) into type (Boolean)");
    }
    EXPECT_EQ(value(UseOutputFolderID), Variant(true));
    EXPECT_EQ(value(OutputFolderID), Variant("/kept"));
    EXPECT_EQ(value(ShowHelpID), Variant(int8_t{0}));
}

TEST_F(CommandLineTest, OtherTypesAreConvertedToTheirKind) {
    // A set built by hand, whose two items get their option letters directly through Items().
    TAppParameters set("C", "A");
    add(set, "Size", 3, varInteger, int32_t{0});
    add(set, "Ratio", 3, varDouble, 0.0);
    set.Items(0)->Option = "n";
    set.Items(1)->Option = "f";
    // "0x20" reads as hexadecimal, giving 32.
    EXPECT_EQ(set.ParseCommandLine({"-n", "0x20", "-f", "2.5"}), "");
    EXPECT_EQ(set.GetValue(0), Variant(int32_t{32}));
    EXPECT_EQ(set.GetValue(1), Variant(2.5));
    EXPECT_THROW(set.ParseCommandLine({"-n", "12abc"}), ECommandLineValueError);
    // Trailing letters and a number too large for int32_t both count as values that do not
    // convert.
    EXPECT_THROW(set.ParseCommandLine({"-n", "99999999999"}), ECommandLineValueError);
}

// The commands a whole command line gives, also past the argument where parsing stops.
TEST_F(CommandLineTest, ACommandIsFoundOverTheWholeLine) {
    struct Case {
        Args args;
        bool hidden;
        bool exits;
    };
    // Traced: with "-uo maybe" parsing would throw, yet "-s" and "-x" are still found; "-s" after
    // "--bad" is found; two "-s" cancel out; after "-o" or "-uo" the next argument is a value; the
    // last row shows matching is exact and case-sensitive.
    const Case cases[] = {
        {{}, false, false},
        {{"-s", "-x"}, true, true},
        {{"-uo", "maybe", "-s", "-x"}, true, true},
        {{"--bad", "-s", "a.mp4", "-o"}, true, false},
        {{"-s", "-s", "-x"}, false, true},
        // A value is never a command, whatever it looks like.
        {{"-o", "-s", "-p", "-x"}, false, false},
        {{"-uo", "-s", "-x"}, false, true},
        {{"-S", "--s", "s", "-", "-sx"}, false, false},
    };
    for (const Case& c : cases) {
        DeclareMainParameters();
        EXPECT_EQ(main().CommandOn(c.args, HiddenmodeID), c.hidden)
            << testing::PrintToString(c.args);
        EXPECT_EQ(main().CommandOn(c.args, ExitAfterID), c.exits) << testing::PrintToString(c.args);
        // CommandOn only reads the arguments; the parameter keeps its untouched value.
        EXPECT_EQ(value(HiddenmodeID), Variant(int8_t{0}));
    }
}

} // namespace
