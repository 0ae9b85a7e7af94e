/*
 * Drives TAppParameters through Save and Load against real files under the fixture's temporary
 * folders. It checks the exact text written, then how each stored form is read back or ignored. It
 * also covers what happens to a file that is not valid UTF-8, cannot be renamed or cannot be read.
 * Each test builds stores with store(), declares parameters with add() and compares the text that
 * readFile returns. A few tests use stCurrentUserRegistry, which the expected paths show as a .reg
 * text file under the config folder.
 */
#include "StoreFixture.h"

#include "CapturedStderr.h"

#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <filesystem>
#include <system_error>

// Takes the bare file name from a freshly built store's user path, so the fixture's relative paths
// follow whatever name the constructor picks.
std::string StoreFixture::programFile() {
    return ExtractFileName(TAppParameters("Co", "App").IniFileNames[stUserAppDataIni]);
}

namespace {

using testsupport::readFile;

// Expected prefix of every file Save writes; a file Save leaves alone, like the hand-made program
// file below, keeps its text without it.
const std::string bom = "\xEF\xBB\xBF";

// Combines the gtest fixture with StoreFixture, so the temporary HOME and XDG variables are set
// before any store is built.
class StorageTest : public ::testing::Test, public StoreFixture {
protected:
    // Path of the stUserAppDataIni file as the store itself resolved it, compared against instead
    // of being rebuilt by hand.
    std::string userFile(const TAppParameters& set) const {
        return set.IniFileNames[stUserAppDataIni];
    }
};

// Restores the C library's numeric locale at scope exit.
class NumericLocale {
public:
    // Copies the current LC_NUMERIC name because the pointer setlocale returns may be overwritten
    // by the next call; ok_ is false when the named locale is not installed.
    explicit NumericLocale(const char* name) : old_(std::setlocale(LC_NUMERIC, nullptr)) {
        ok_ = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    // Runs even when the switch failed, which then just sets the unchanged locale again.
    ~NumericLocale() { std::setlocale(LC_NUMERIC, old_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string old_;
    bool ok_;
};

// Under a locale whose decimal separator is a comma, 1.5 must still be written as 1.5 and read
// back equal, so Save and Load must not follow LC_NUMERIC.
TEST_F(StorageTest, EveryTypeSurvivesSaveAndLoadUnderADecimalComma) {
    NumericLocale german("de_DE.UTF-8");
    if (!german.ok())
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    auto set = store();
    add(*set, "Int", stUserAppDataIni, varInteger, int32_t{-42});
    add(*set, "Float", stUserAppDataIni, varDouble, 1.5);
    add(*set, "Tiny", stUserAppDataIni, varDouble, 1.25e-7);
    add(*set, "Yes", stUserAppDataIni, varBoolean, true);
    add(*set, "No", stUserAppDataIni, varBoolean, false);
    add(*set, "Text", stUserAppDataIni, varString, "\"quoted\" и = равно");
    // A kind code outside the named kinds still writes and reads back its integer value.
    add(*set, "Other", stUserAppDataIni, 7, int32_t{9});
    set->Save();
    // Entries follow the order of add, booleans become 1 and 0, the tiny double takes exponent
    // form, and the text is written raw with its quotes and equals sign.
    EXPECT_EQ(readFile(userFile(*set)), bom + "[General]\nInt=-42\nFloat=1.5\nTiny=1.25e-07\n"
                                              "Yes=1\nNo=0\nText=\"quoted\" и = равно\n"
                                              "Other=9\n\n");

    // Every parameter of back starts from a value other than the saved one, so equality after Load
    // proves it came from the file.
    auto back = store();
    add(*back, "Int", stUserAppDataIni, varInteger, int32_t{0});
    add(*back, "Float", stUserAppDataIni, varDouble, 0.0);
    add(*back, "Tiny", stUserAppDataIni, varDouble, 0.0);
    add(*back, "Yes", stUserAppDataIni, varBoolean, false);
    add(*back, "No", stUserAppDataIni, varBoolean, true);
    add(*back, "Text", stUserAppDataIni, varString, "");
    add(*back, "Other", stUserAppDataIni, 7, int32_t{0});
    back->Load();
    // IDs count from zero in both stores, so one id names the same parameter in each.
    for (int32_t id = 0; id < set->Count(); ++id)
        EXPECT_EQ(back->GetValue(id), set->GetValue(id)) << back->FindByID(id)->Name;
}

// Only parameters of a file that gets a value are written; stNone, the storage codes -3 and 42 and
// commands write nothing, and untouched files are not created.
TEST_F(StorageTest, OnlyFilesThatGotAValueAreWritten) {
    auto set = store();
    add(*set, "Width", stUserAppDataIni, varInteger, int32_t{-1});
    // A varShortInt record is turned into stNone by its constructor, so Help never reaches the
    // file.
    add(*set, "Help", stUserAppDataIni, varShortInt, int32_t{0});
    add(*set, "Shown", stNone, varBoolean, true);
    add(*set, "Odd", -3, varBoolean, true);
    add(*set, "Beyond", 42, varBoolean, true);
    // The program file exists beforehand with a comment and another Shown value; Save must leave
    // it byte for byte, without the bom prefix.
    const auto program = dir.write("program/conv.ini", "; hand-made\n[General]\nShown=0\n");
    set->Save();
    // The folders of the user's file were made, with their missing parents.
    EXPECT_EQ(readFile(userFile(*set)), bom + "[General]\nWidth=-1\n\n");
    EXPECT_EQ(readFile(program), "; hand-made\n[General]\nShown=0\n");
    EXPECT_FALSE(std::filesystem::exists(set->IniFileNames[stUserDocumentsIni]));
    EXPECT_FALSE(std::filesystem::exists(set->IniFileNames[stCommonAppDataIni]));
    // No registry folder appears, as no parameter uses a registry storage.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "config/registry"));

    // A store with only a stNone parameter: Save must not rewrite the program file and Load must
    // not read Shown=0 from it, so the declared true stays.
    auto untouched = store();
    add(*untouched, "Shown", stNone, varBoolean, true);
    untouched->Save();
    untouched->Load();
    EXPECT_EQ(untouched->GetValue(0), Variant(true));
    EXPECT_EQ(readFile(program), "; hand-made\n[General]\nShown=0\n");
}

// Cases are added in order, so cases[i] matches Items(i) after Load.
TEST_F(StorageTest, LoadReadsEachFormOrKeepsTheValue) {
    struct Case {
        const char* name;
        int32_t type;
        Variant before;
        Variant after;
    };
    // FloatText reads as 0.0, while FloatPrefix takes 3.25 from "3.25xyz" and FloatComma takes 1.0
    // from "1,5", so a double is read from its leading number. An empty or missing float or
    // integer keeps its value, but an empty string entry does replace text. Booleans become true
    // from 2, "yes" and 0x10. IntHex reads 0x10 as 16. Command ends as int8_t 0 because the record
    // converts its default and, as stNone, is never read.
    const Case cases[] = {
        {"FloatText", varDouble, 2.5, 0.0},
        {"FloatPrefix", varDouble, 2.5, 3.25},
        {"FloatComma", varDouble, 2.5, 1.0},
        {"FloatEmpty", varDouble, 2.5, 2.5},
        {"FloatMissing", varDouble, 2.5, 2.5},
        {"BoolTwo", varBoolean, false, true},
        {"BoolText", varBoolean, true, true},
        {"BoolHex", varBoolean, false, true},
        {"IntText", varInteger, int32_t{7}, int32_t{7}},
        {"IntHex", varInteger, int32_t{7}, int32_t{16}},
        {"IntEmpty", varInteger, int32_t{7}, int32_t{7}},
        {"TextEmpty", varString, "x", ""},
        {"TextMissing", varString, "x", "x"},
        {"Command", varShortInt, int32_t{0}, int8_t{0}},
    };
    // Command=1 is present in the file, yet its expected value stays 0.
    userFileText("[General]\nFloatText=abc\nFloatPrefix=3.25xyz\nFloatComma=1,5\nFloatEmpty=\n"
                 "BoolTwo=2\nBoolText=yes\nBoolHex=0x10\nIntText=wide\nIntHex=0x10\nIntEmpty=\n"
                 "TextEmpty=\nCommand=1\n");
    auto set = store();
    for (const Case& c : cases)
        add(*set, c.name, stUserAppDataIni, c.type, c.before);
    set->Load();
    for (int32_t i = 0; i < set->Count(); ++i)
        EXPECT_EQ(set->Items(i)->Value, cases[i].after) << cases[i].name;
}

// Sections and keys the store does not declare survive Save: [Extra] stays first and Old stays
// before the updated Width, each block followed by a blank line.
TEST_F(StorageTest, ForeignSectionsAndEntriesSurviveASave) {
    const auto file = userFileText("[Extra]\nFromUser=1\n[General]\nOld=kept\nWidth=5\n");
    auto set = store();
    add(*set, "Width", stUserAppDataIni, varInteger, int32_t{-1});
    set->Load();
    set->SetValue(0, int32_t{640});
    set->Save();
    EXPECT_EQ(readFile(file), bom + "[Extra]\nFromUser=1\n\n[General]\nOld=kept\nWidth=640\n\n");
}

TEST_F(StorageTest, FileThatIsNotUtf8IsMovedAsideAndReplacedByAnEmptyOne) {
    // Bytes that the test's name and expected messages treat as not valid UTF-8.
    const std::string handMade = "[General]\nTitle=\xCF\xF0\xE8\nWidth=640\n";
    const auto file = userFileText(handMade);
    auto set = store();
    add(*set, "Title", stUserAppDataIni, varString, "declared");
    // Load renames the file to name.bad, reads it as empty and keeps the declared value.
    set->Load();
    EXPECT_EQ(set->GetValue(0), Variant("declared"));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(readFile(file + ".bad"), handMade);
    // Save then writes a fresh file at the original name and leaves the .bad copy as it was.
    set->Save();
    EXPECT_EQ(readFile(file), bom + "[General]\nTitle=declared\n\n");
    EXPECT_EQ(readFile(file + ".bad"), handMade);

    // A store moves such a file aside even when none of its parameters lives there.
    const auto program = dir.write("program/conv.ini", "[General]\nx=\xFF\n");
    // The program file holds no parameter of other, yet Load still moves it aside, so every file
    // of the store is checked, not only those in use.
    auto other = store();
    add(*other, "Title", stUserAppDataIni, varString, "");
    other->Load();
    EXPECT_FALSE(std::filesystem::exists(program));
    EXPECT_EQ(readFile(program.string() + ".bad"), "[General]\nx=\xFF\n");
}

// Each bad file in a row keeps a copy of its own beside the others, and each move is told once.
TEST_F(StorageTest, EveryBadFileInARowIsKeptAndNamedOnce) {
    // Full path of the user file, matching what store() resolves under dir.
    const std::string file = dir.str() + "/" + userRelative();
    const std::string unrelated = "an unrelated file the user named like a copy";
    // A file the store did not make already holds the name .bad.2; the search for a free name must
    // pass over it.
    dir.write(userRelative() + ".bad.2", unrelated);
    // Expected copies of the three rounds: the free names found in the order .bad, .bad.1, then
    // .bad.3 after the taken .bad.2.
    const std::string aside[] = {file + ".bad", file + ".bad.1", file + ".bad.3"};
    std::string told;
    for (int i = 0; i < 3; ++i) {
        // Each round writes a new bad file whose text carries the round number, so each copy can
        // be matched to its round.
        userFileText("[General]\nTitle=\xFF" + std::to_string(i) + "\n");
        // Captures stderr only while this round's store loads; its text is appended to told.
        testsupport::CapturedStderr captured;
        auto set = store();
        add(*set, "Title", stUserAppDataIni, varString, "declared");
        set->Load();
        EXPECT_EQ(set->GetValue(0), Variant("declared")) << i;
        told += captured.Text();
    }
    // Exactly one line per move, naming the original path and its copy.
    EXPECT_EQ(told, "Korvex: " + file + ": not valid UTF-8, moved to " + aside[0] + "\n" +
                        "Korvex: " + file + ": not valid UTF-8, moved to " + aside[1] + "\n" +
                        "Korvex: " + file + ": not valid UTF-8, moved to " + aside[2] + "\n");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readFile(aside[i]), "[General]\nTitle=\xFF" + std::to_string(i) + "\n") << i;
    EXPECT_EQ(readFile(file + ".bad.2"), unrelated);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A rename that fails for a reason other than a taken name ends the search for a free name at
// once, and that reason is told, once however often the run opens the file.
TEST_F(StorageTest, AFileThatCannotBeMovedAsideSaysWhyOnce) {
    // Platform text for ENAMETOOLONG, the reason the rename is expected to fail with.
    const std::string tooLong = std::generic_category().message(ENAMETOOLONG);
    struct Case {
        size_t nameLength; // with ".ini", at most 255 bytes
        bool firstNameTaken;
        std::string failure;
    };
    // 252 bytes and ".bad" is past the limit; 250 bytes and ".bad" fits, ".bad.1" does not.
    const Case cases[] = {{252, false, tooLong}, {250, true, tooLong}};
    for (const Case& c : cases) {
        const std::string bad = "[General]\nTitle=\xFF\n";
        // A name of nameLength bytes: nameLength minus 4 'k' characters plus the 4-byte ".ini",
        // e.g. 252 gives 248 k's.
        const std::string name = std::string(c.nameLength - 4, 'k') + ".ini";
        const std::string file = dir.write("program/" + name, bad).string();
        // Taking .bad pushes the search on to .bad.1, which is where the name grows too long in
        // the 250 case.
        if (c.firstNameTaken)
            dir.write("program/" + name + ".bad", "taken");
        testsupport::CapturedStderr captured;
        // Two stores load the same file in one run; the message must still appear only once.
        for (int i = 0; i < 2; ++i) {
            auto set = store();
            set->IniFileNames[stProgramIni] = file;
            add(*set, "Title", stProgramIni, varString, "declared");
            set->Load();
            EXPECT_EQ(set->GetValue(0), Variant("declared")) << c.nameLength;
        }
        // A single line saying the file was read as empty because the move failed, followed by the
        // reason.
        EXPECT_EQ(captured.Text(), "Korvex: " + file +
                                       ": not valid UTF-8, read as empty: cannot move " + file +
                                       ": " + c.failure + "\n")
            << c.nameLength;
        // A failed move leaves the file in place, unchanged.
        EXPECT_EQ(readFile(file), bad) << c.nameLength;
        if (c.firstNameTaken) {
            EXPECT_EQ(readFile(file + ".bad"), "taken");
        }
    }
}

// Two storage codes whose settings files have one path: each object read the file before
// either wrote it, so the file keeps the values of the one released, and written, last.
TEST_F(StorageTest, FilesAreWrittenInTheirReleaseOrder) {
    struct Case {
        TParameterStorage first;
        TParameterStorage last;
    };
    const Case cases[] = {
        {stUserDocumentsIni, stCommonDocumentsIni},
        {stCommonDocumentsIni, stUserAppDataIni},
        {stUserAppDataIni, stCommonAppDataIni},
        {stCommonAppDataIni, stProgramIni},
    };
    for (const Case& c : cases) {
        // A separate file per case, named from both codes, so no case reads what an earlier one
        // wrote.
        const std::string shared =
            dir.str() + "/shared-" + std::to_string(c.first) + std::to_string(c.last) + ".ini";
        auto set = store();
        set->IniFileNames[c.first] = shared;
        set->IniFileNames[c.last] = shared;
        add(*set, "First", c.first, varInteger, int32_t{1});
        add(*set, "Last", c.last, varInteger, int32_t{2});
        set->Save();
        // Only Last remains: the later write replaces the whole file, which both objects had read
        // while it was empty.
        EXPECT_EQ(readFile(shared), bom + "[General]\nLast=2\n\n") << c.first << " " << c.last;
    }
}

// SetValue keeps the text "wide" under a varInteger record; Save cannot make an integer of it,
// leaves Width out and still writes Height.
TEST_F(StorageTest, ValueThatCannotBeConvertedIsSkipped) {
    auto set = store();
    const int32_t width = add(*set, "Width", stUserAppDataIni, varInteger, int32_t{-1});
    add(*set, "Height", stUserAppDataIni, varInteger, int32_t{480});
    set->SetValue(width, "wide");
    set->Save();
    EXPECT_EQ(readFile(userFile(*set)), bom + "[General]\nHeight=480\n\n");
}

// A folder where the user file belongs makes both Load and Save raise Exception, unlike a file
// that is not valid UTF-8, which is moved aside.
TEST_F(StorageTest, UnreadableFileStopsLoadAndSave) {
    std::filesystem::create_directories(dir.path() / userRelative());
    auto set = store();
    add(*set, "Width", stUserAppDataIni, varInteger, int32_t{-1});
    EXPECT_THROW(set->Load(), Exception);
    EXPECT_THROW(set->Save(), Exception);
}

// With /dev/null as the file, Save and Load both return 0, and Load finds no entry, so the value
// set in between stays.
TEST_F(StorageTest, NullDeviceFindsNothingAndDiscardsWrites) {
    auto set = store();
    set->IniFileNames[stCommonDocumentsIni] = "/dev/null";
    add(*set, "Width", stCommonDocumentsIni, varInteger, int32_t{12});
    EXPECT_EQ(set->Save(), 0);
    set->SetValue(0, int32_t{3});
    EXPECT_EQ(set->Load(), 0);
    EXPECT_EQ(set->GetValue(0), Variant(int32_t{3}));
}

// The root section "" goes under the key itself and Sub under a subkey. Integers and booleans are
// written as hex dwords, while doubles and strings are quoted text with inner quotes escaped. The
// command Help is left out entirely.
TEST_F(StorageTest, CurrentUserRegistryKeepsEveryType) {
    auto set = store();
    add(*set, "Text", stCurrentUserRegistry, varString, "a \"b\"", "");
    add(*set, "Count", stCurrentUserRegistry, varInteger, int32_t{10}, "Sub");
    add(*set, "Flag", stCurrentUserRegistry, varBoolean, true, "Sub");
    add(*set, "Ratio", stCurrentUserRegistry, varDouble, 0.5, "Sub");
    add(*set, "Help", stCurrentUserRegistry, varShortInt, int32_t{0}, "Sub");
    set->Save();
    const std::string reg = readFile(dir.path() / "config/registry/HKEY_CURRENT_USER.reg");
    EXPECT_NE(reg.find("[HKEY_CURRENT_USER\\Software\\Co\\App]\n\"Text\"=\"a \\\"b\\\"\"\n"),
              std::string::npos)
        << reg;
    EXPECT_NE(reg.find("[HKEY_CURRENT_USER\\Software\\Co\\App\\Sub]\n\"Count\"=dword:0000000a\n"
                       "\"Flag\"=dword:00000001\n\"Ratio\"=\"0.5\"\n"),
              std::string::npos)
        << reg;
    EXPECT_EQ(reg.find("Help"), std::string::npos);

    // Missing and Wrong have no entries in the written file, so both keep their declared values.
    auto back = store();
    add(*back, "Text", stCurrentUserRegistry, varString, "", "");
    add(*back, "Count", stCurrentUserRegistry, varInteger, int32_t{0}, "Sub");
    add(*back, "Flag", stCurrentUserRegistry, varBoolean, false, "Sub");
    add(*back, "Ratio", stCurrentUserRegistry, varDouble, 0.0, "Sub");
    add(*back, "Missing", stCurrentUserRegistry, varString, "kept", "Sub");
    add(*back, "Wrong", stCurrentUserRegistry, varInteger, int32_t{4}, "");
    back->Load();
    EXPECT_EQ(back->GetValue(0), Variant("a \"b\""));
    EXPECT_EQ(back->GetValue(1), Variant(int32_t{10}));
    EXPECT_EQ(back->GetValue(2), Variant(true));
    EXPECT_EQ(back->GetValue(3), Variant(0.5));
    EXPECT_EQ(back->GetValue(4), Variant("kept"));
    EXPECT_EQ(back->GetValue(5), Variant(int32_t{4}));
}

// A quoted string under an integer keeps the value, while dword:2 reads as 2 even with a single
// digit.
TEST_F(StorageTest, RegistryValueOfTheWrongKindKeepsTheValue) {
    dir.write("config/registry/HKEY_CURRENT_USER.reg",
              "[HKEY_CURRENT_USER\\Software\\Co\\App]\n\"Count\"=\"ten\"\n\"Next\"=dword:2\n");
    auto set = store();
    add(*set, "Count", stCurrentUserRegistry, varInteger, int32_t{1}, "");
    add(*set, "Next", stCurrentUserRegistry, varInteger, int32_t{1}, "");
    set->Load();
    EXPECT_EQ(set->GetValue(0), Variant(int32_t{1}));
    EXPECT_EQ(set->GetValue(1), Variant(int32_t{2}));
}

// A plain file where the registry folder belongs: Save still returns 0, skips the registry
// parameter and writes the ini one.
TEST_F(StorageTest, RegistryThatCannotBeWrittenSkipsOnlyThoseParameters) {
    dir.write("config/registry", "a file where the registry folder belongs");
    auto set = store();
    add(*set, "InRegistry", stCurrentUserRegistry, varInteger, int32_t{1}, "");
    add(*set, "InFile", stUserAppDataIni, varInteger, int32_t{2});
    EXPECT_EQ(set->Save(), 0);
    EXPECT_EQ(readFile(userFile(*set)), bom + "[General]\nInFile=2\n\n");
}

} // namespace
