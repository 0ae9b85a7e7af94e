/*
 * Tests a Registry that keeps each root key in a text file of its own, in the registry export
 * form. Values written under a key come out as sections of that file and read back with key paths
 * and value names in any case. Typed reads throw on a missing value or one of another type. Read
 * access writes nothing, and a root whose folder cannot be made refuses to open for writing. Each
 * test gets a fresh temporary folder from the fixture, so no file exists at its start.
 */
#include "platform/Registry.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

using testsupport::readFile;
using testsupport::TempDir;

class RegistryTest : public ::testing::Test {
protected:
    // The two roots lie in separate subfolders, so one can be blocked without the other.
    RegistryFiles files() const {
        return {dir.str() + "/user/registry/HKEY_CURRENT_USER.reg",
                dir.str() + "/machine/registry/HKEY_LOCAL_MACHINE.reg"};
    }
    TempDir dir;
};

TEST_F(RegistryTest, ValuesSurviveInTheExportForm) {
    {
        // The file is read only after this object leaves its scope.
        Registry registry(KEY_ALL_ACCESS, files());
        ASSERT_TRUE(registry.OpenKey("\\Software\\Co\\App", true));
        registry.WriteString("Text", "say \"hi\" \\ there\nnext");
        registry.WriteInteger("Count", 10);
        registry.WriteInteger("Minus", -1);
        registry.WriteBool("Flag", true);
        registry.CloseKey();
        ASSERT_TRUE(registry.OpenKey("\\Software\\Co\\App\\Sub", true));
        // An empty value name is the key's default value, shown as @ in the export.
        registry.WriteString("", "default");
    }
    // Worked numbers: 10 becomes dword:0000000a, -1 becomes dword:ffffffff (its 32-bit two's
    // complement), and true becomes dword:00000001. Quotes, backslashes and the newline are
    // escaped.
    EXPECT_EQ(readFile(files().currentUser), "Windows Registry Editor Version 5.00\n\n"
                                             "[HKEY_CURRENT_USER\\Software\\Co\\App]\n"
                                             "\"Text\"=\"say \\\"hi\\\" \\\\ there\\nnext\"\n"
                                             "\"Count\"=dword:0000000a\n"
                                             "\"Minus\"=dword:ffffffff\n"
                                             "\"Flag\"=dword:00000001\n\n"
                                             "[HKEY_CURRENT_USER\\Software\\Co\\App\\Sub]\n"
                                             "@=\"default\"\n\n");

    Registry reader(KEY_READ, files());
    // The key path and the value name differ in case from how they were written, yet still match.
    ASSERT_TRUE(reader.OpenKeyReadOnly("\\software\\CO\\app"));
    EXPECT_EQ(reader.ReadString("text"), "say \"hi\" \\ there\nnext");
    EXPECT_EQ(reader.ReadInteger("Count"), 10);
    EXPECT_EQ(reader.ReadInteger("Minus"), -1);
    EXPECT_TRUE(reader.ReadBool("Flag"));
    EXPECT_TRUE(reader.KeyExists("Sub"));
    EXPECT_THROW(reader.ReadInteger("Text"), ERegistryException);
    EXPECT_THROW(reader.ReadString("Count"), ERegistryException);
    EXPECT_THROW(reader.ReadString("Missing"), ERegistryException);
    EXPECT_FALSE(reader.ValueExists("Missing"));
    // The machine root is a file of its own.
    reader.SetRootKey(HKEY_LOCAL_MACHINE);
    // Nothing was written to the machine file, so the same path is absent under that root.
    EXPECT_FALSE(reader.OpenKeyReadOnly("\\Software\\Co\\App"));
}

TEST_F(RegistryTest, ReadAccessNeverWrites) {
    Registry registry(KEY_READ, files());
    EXPECT_FALSE(registry.OpenKey("\\Software\\Co\\App", true));
    EXPECT_THROW(registry.WriteString("Text", "x"), ERegistryException);
    EXPECT_FALSE(std::filesystem::exists(files().currentUser));
}

TEST_F(RegistryTest, RootThatCannotBeWrittenRefusesToOpenForWriting) {
    dir.write("machine/registry", "a file where the folder should be");
    Registry registry(KEY_ALL_ACCESS, files());
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(registry.OpenKey("\\Software\\Co\\App", true));
    EXPECT_THROW(registry.WriteInteger("Count", 1), ERegistryException);
    registry.SetRootKey(HKEY_CURRENT_USER);
    EXPECT_TRUE(registry.OpenKey("\\Software\\Co\\App", true));
}

TEST_F(RegistryTest, ForeignKeysAndLinesOfAnExportAreRead) {
    // This export has CRLF line ends, a section of another root, a key with a trailing backslash,
    // a hex value and a line that is no value.
    dir.write("user/registry/HKEY_CURRENT_USER.reg",
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Co\\App]\r\n\"Wrong\"=\"root\"\r\n"
              "[HKEY_CURRENT_USER\\Software\\Co\\App\\]\r\n"
              "\"Bin\"=hex:01,02\r\n\"Name\"=\"value\"\r\nnot a value\r\n");
    Registry registry(KEY_ALL_ACCESS, files());
    ASSERT_TRUE(registry.OpenKey("\\Software\\Co\\App", false));
    EXPECT_EQ(registry.ReadString("Name"), "value");
    // The value under the HKEY_LOCAL_MACHINE section is not taken into the current-user key.
    EXPECT_FALSE(registry.ValueExists("Wrong"));
    EXPECT_THROW(registry.ReadInteger("Bin"), ERegistryException);
    registry.WriteInteger("Added", 3);
    const std::string text = readFile(files().currentUser);
    // After a write, the file keeps the hex value and uses LF line ends.
    EXPECT_NE(text.find("\"Bin\"=hex:01,02\n"), std::string::npos);
    EXPECT_NE(text.find("\"Added\"=dword:00000003\n"), std::string::npos);
}

} // namespace
