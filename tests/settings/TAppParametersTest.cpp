/*
 * Checks TAppParameters and TAppParameter without reading or writing settings files. It covers how
 * Add numbers records, how FindByID and FindByOption search, and how GetValue and SetValue treat
 * unknown IDs and value kinds. It also covers how a record converts its default and handles
 * commands. Finally it checks how the constructor derives the company, application, registry key
 * and each storage code's file path from the words and the HOME and XDG variables, set through
 * ScopedEnv for one test only.
 */
#include "settings/TAppParameters.h"

#include "ScopedEnv.h"
#include "TempDir.h"
#include "platform/Paths.h"
#include "platform/ProgramFile.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::ScopedEnv;

// Builds a string record stored in the user file; an empty option means the record has no
// command-line switch.
std::unique_ptr<TAppParameter> textParameter(const std::string& name, const std::string& option) {
    return std::make_unique<TAppParameter>(name, option, stUserAppDataIni, "General", varString, "",
                                           "", "");
}

// IDs restart at 0 in each store and equal the insertion index; LastID is -1 before the first Add
// and then the highest ID.
TEST(TAppParametersTest, IdentifiersCountFromZeroPerStore) {
    TAppParameters first("C", "A");
    TAppParameters second("C", "A");
    for (int i = 0; i < 10; ++i) {
        const int32_t index =
            first.Add(textParameter(std::string("P").append(std::to_string(i)), ""));
        EXPECT_EQ(index, i);
        EXPECT_EQ(first.Items(index)->ID, i);
    }
    EXPECT_EQ(first.LastID, 9);
    EXPECT_EQ(second.LastID, -1);
    second.Add(textParameter("Q", ""));
    EXPECT_EQ(second.Items(0)->ID, 0);
    // FindByID returns nullptr for IDs past LastID and for -1 instead of raising.
    EXPECT_EQ(first.FindByID(9)->Name, "P9");
    EXPECT_EQ(first.FindByID(10), nullptr);
    EXPECT_EQ(first.FindByID(-1), nullptr);
}

// Option lookup compares whole strings with case, so "P", the prefix "u" of "uo" and the dashed
// "-p" all miss.
TEST(TAppParametersTest, FindByOptionIsExactAndCaseSensitive) {
    TAppParameters store("C", "A");
    store.Add(textParameter("NoOption", ""));
    store.Add(textParameter("Profiles", "p"));
    store.Add(textParameter("Other", "uo"));
    EXPECT_EQ(store.FindByOption("p")->Name, "Profiles");
    EXPECT_EQ(store.FindByOption("P"), nullptr);
    EXPECT_EQ(store.FindByOption("u"), nullptr);
    EXPECT_EQ(store.FindByOption("-p"), nullptr);
    // An empty name finds the first record without an option, as the walk compares exactly.
    EXPECT_EQ(store.FindByOption("")->Name, "NoOption");
}

// GetValue and SetValue raise Exception with the ID in the message for any ID outside the store:
// past the end, negative or far off; 16, the last ID, still works.
TEST(TAppParametersTest, UnknownIdentifierRaisesWithItsNumber) {
    TAppParameters store("C", "A");
    for (int i = 0; i < 17; ++i)
        store.Add(textParameter(std::string("P").append(std::to_string(i)), ""));
    for (const int32_t id : {17, -1, 1000}) {
        const std::string expected =
            "Error: cannot find parameter with ID '" + std::to_string(id) + "'";
        try {
            store.GetValue(id);
            ADD_FAILURE() << "GetValue(" << id << ") did not raise";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
        try {
            store.SetValue(id, int32_t{1});
            ADD_FAILURE() << "SetValue(" << id << ") did not raise";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
    }
    EXPECT_EQ(store.GetValue(16), Variant(""));
}

// SetValue returns the stored value and keeps its kind even against the declared varInteger, while
// ValueType stays as declared.
TEST(TAppParametersTest, SetValueKeepsTheKindItIsGiven) {
    TAppParameters store("C", "A");
    store.Add(std::make_unique<TAppParameter>("Width", "", stUserAppDataIni, "General", varInteger,
                                              int32_t{-1}, "", ""));
    EXPECT_EQ(store.SetValue(0, "wide"), Variant("wide"));
    EXPECT_EQ(store.GetValue(0), Variant("wide"));
    EXPECT_EQ(store.Items(0)->ValueType, varInteger);
    store.SetValue(0, int32_t{640});
    EXPECT_EQ(store.GetValue(0), Variant(int32_t{640}));
}

// The default is converted to the declared kind: 5 becomes "5", "1" becomes true, "0x10" becomes
// 16, 2 becomes 2.0, and varShortInt gives int8_t. Codes 42 and 0 give int32_t, and an empty
// Variant gives 0.
TEST(TAppParametersTest, RecordConvertsItsDefaultToTheDeclaredKind) {
    struct Case {
        int32_t type;
        Variant given;
        Variant expected;
    };
    const Case cases[] = {
        {varString, "", ""},
        {varString, int32_t{5}, "5"},
        {varBoolean, false, false},
        {varBoolean, "1", true},
        {varInteger, int32_t{-1}, int32_t{-1}},
        {varInteger, "0x10", int32_t{16}},
        {varShortInt, int32_t{0}, int8_t{0}},
        {varDouble, int32_t{2}, 2.0},
        {42, "7", int32_t{7}},
        {0, Variant(), int32_t{0}},
    };
    for (const auto& c : cases) {
        // ID stays -1 until a store assigns one through Add.
        const TAppParameter record("N", "o", stUserAppDataIni, "S", c.type, c.given, "F.C", "h");
        EXPECT_EQ(record.Value, c.expected) << "type " << c.type;
        EXPECT_EQ(record.ID, -1);
        EXPECT_EQ(record.ValueType, c.type);
    }
    // Text that is no integer makes the constructor itself raise EVariantTypeCastError.
    EXPECT_THROW(TAppParameter("N", "", 3, "", varInteger, "many", "", ""), EVariantTypeCastError);
}

// A varShortInt record is forced to stNone and loses its control path but keeps section and value;
// an ordinary option keeps both storage and control path.
TEST(TAppParametersTest, CommandIsNeverStoredNorBound) {
    const TAppParameter command("Help", "h", stUserAppDataIni, "General", varShortInt, int32_t{0},
                                "Form1.Edit1", "help");
    EXPECT_EQ(command.Storage, stNone);
    EXPECT_EQ(command.ControlPath, "");
    EXPECT_EQ(command.Section, "General");
    EXPECT_EQ(command.Value, Variant(int8_t{0}));
    const TAppParameter option("Out", "o", stUserAppDataIni, "General", varString, "",
                               "Form1.Edit1", "");
    EXPECT_EQ(option.Storage, stUserAppDataIni);
    EXPECT_EQ(option.ControlPath, "Form1.Edit1");
}

// The program file sits beside the executable and user app data under XDG_CONFIG_HOME. Documents
// go under HOME/Documents and common app data under the first folder of XDG_CONFIG_DIRS. Each path
// ends in company/application/ and the executable's name with .ini.
TEST(TAppParametersTest, ConstructorBuildsPathsFromTheWordsAndFolders) {
    testsupport::TempDir dir;
    ScopedEnv home("HOME", dir.str() + "/home");
    ScopedEnv config("XDG_CONFIG_HOME", dir.str() + "/config");
    ScopedEnv common("XDG_CONFIG_DIRS", dir.str() + "/xdg:/etc/xdg");
    const std::string exe = ExecutablePath();
    const std::string file = ChangeFileExt(ExtractFileName(exe), ".ini");

    TAppParameters store("Ostrel Software", "Transcoder");
    EXPECT_EQ(store.Company, "Ostrel Software");
    EXPECT_EQ(store.Application, "Transcoder");
    EXPECT_EQ(store.IniFileNames[stProgramIni], ExecutableDir() + "/" + file);
    EXPECT_EQ(store.IniFileNames[stUserAppDataIni],
              dir.str() + "/config/Ostrel Software/Transcoder/" + file);
    EXPECT_EQ(store.IniFileNames[stUserDocumentsIni],
              dir.str() + "/home/Documents/Ostrel Software/Transcoder/" + file);
    EXPECT_EQ(store.IniFileNames[stCommonAppDataIni],
              dir.str() + "/xdg/Ostrel Software/Transcoder/" + file);
    // Linux has no common documents folder.
    EXPECT_EQ(store.IniFileNames[stCommonDocumentsIni], NullDevice);
    EXPECT_EQ(store.RegistryKey, "\\Software\\Ostrel Software\\Transcoder");
    EXPECT_TRUE(store.InputFiles.empty());
}

// Empty company and application words are replaced by fixed defaults in the fields, the registry
// key and the paths.
TEST(TAppParametersTest, EmptyWordsBecomeDefaults) {
    testsupport::TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.str());
    TAppParameters store("", "");
    EXPECT_EQ(store.Company, "DefaultCompany");
    EXPECT_EQ(store.Application, "DefaultApplication");
    EXPECT_EQ(store.RegistryKey, "\\Software\\DefaultCompany\\DefaultApplication");
    const std::string file = ExtractFileName(store.IniFileNames[stProgramIni]);
    EXPECT_EQ(store.IniFileNames[stUserAppDataIni],
              dir.str() + "/DefaultCompany/DefaultApplication/" + file);
    EXPECT_NE(store.IniFileNames[stUserDocumentsIni].find("/DefaultCompany/DefaultApplication/"),
              std::string::npos);
}

// With HOME and XDG_CONFIG_HOME unset, the user and documents paths become NullDevice, while
// common app data and the program file still get real paths.
TEST(TAppParametersTest, FolderThatCannotBeHadGivesTheNullDevice) {
    ScopedEnv home("HOME", std::nullopt);
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    TAppParameters store("C", "A");
    EXPECT_EQ(store.IniFileNames[stUserAppDataIni], NullDevice);
    EXPECT_EQ(store.IniFileNames[stUserDocumentsIni], NullDevice);
    EXPECT_EQ(store.IniFileNames[stCommonDocumentsIni], NullDevice);
    EXPECT_NE(store.IniFileNames[stCommonAppDataIni], NullDevice);
    EXPECT_NE(store.IniFileNames[stProgramIni], NullDevice);
}

} // namespace
