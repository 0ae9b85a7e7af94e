/*
 * Tests for loading transcoder profile files: each case writes XML bytes into a temporary folder,
 * hands the path to a TTranscoder, and checks the profiles and sections it gathered. The helpers
 * root, profile and videoGroup build documents as strings, and the fixture wraps LoadProfileFile
 * and reads Profiles and Sections back by index. Profiles accumulate in load order across calls on
 * one transcoder, so tests that need a clean count per case build a fresh TTranscoder inside the
 * loop. Later tests go through LoadProfileFiles, which reads a whole folder in name order and can
 * report each file that adds nothing.
 */
#include "TempDir.h"
#include "engine/ProfileFolder.h"
#include "engine/Transcoder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Wraps body in a UTF-8 declaration and the OstrelTranscoderConfig root; version is pasted in raw
// as the root's attribute text, so "" gives a root with no Version at all.
std::string root(const std::string& body, const std::string& version = "Version=\"1\"") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OstrelTranscoderConfig " + version +
           ">\n" + body + "\n</OstrelTranscoderConfig>\n";
}

// A minimal profile that the loader accepts, an EN title plus one result name; extra is appended
// after them inside the same Profile element.
std::string profile(const std::string& title, const std::string& extra = "") {
    return "<Profile><Title Lang=\"EN\">" + title +
           "</Title><ResultFileName>{OP}/{IN}.out</ResultFileName>" + extra + "</Profile>";
}

// With russian false the group has only its EN title, which the merge tests treat as a different
// title set from EN plus RU.
std::string videoGroup(const std::string& inner, bool russian = true) {
    return "<Group><Title Lang=\"EN\">Video</Title>" +
           std::string(russian ? "<Title Lang=\"RU\">Видео</Title>" : "") + inner + "</Group>";
}

class ProfileFilesTest : public ::testing::Test {
protected:
    // Every call writes to the same file name unless told otherwise, so a later call overwrites
    // the earlier bytes, while the transcoder keeps what it already read.
    bool load(const std::string& bytes, const std::string& name = "p.xml") {
        return transcoder.LoadProfileFile(dir.write(name, bytes).string());
    }
    int profiles() const { return transcoder.Profiles->Count(); }
    int sections() const { return transcoder.Sections->Count(); }
    // Index i must be below profiles(); the pointer from Items is dereferenced unchecked.
    TKXProfile& at(int i) const { return *transcoder.Profiles->Items(i); }
    std::string title(int i, const char* lang = "EN") const {
        return GetLocalizedTitle(at(i).Titles, lang);
    }

    testsupport::TempDir dir;
    TTranscoder transcoder;
};

// Profiles inside a Group get that group's section and a top-level profile gets a null Section.
// The expected Script ends with a newline added after the single CDATA line, FOLDER maps to
// PostAction 2, and an absent PostAction stays 0.
TEST_F(ProfileFilesTest, ExampleFileGivesOneGroupAndTwoProfiles) {
    EXPECT_TRUE(load(root(R"(
  <Group>
    <Title Lang="EN">Audio</Title>
    <Title Lang="RU">Аудио</Title>
    <Profile>
      <Title Lang="EN">MP3</Title>
      <Script><![CDATA["{TP}/ffmpeg/bin/ffmpeg" -i "{I}" "{OP}/{IN}.mp3"]]></Script>
      <ResultFileName>{OP}/{IN}.mp3</ResultFileName>
      <PassCount>1</PassCount>
      <PostAction>FOLDER</PostAction>
    </Profile>
  </Group>
  <Profile>
    <Title Lang="EN">Plain</Title>
    <Script><![CDATA[true]]></Script>
    <ResultFileName>{OP}/{IN}.mp3</ResultFileName>
  </Profile>)")));
    ASSERT_EQ(sections(), 1);
    ASSERT_EQ(profiles(), 2);
    EXPECT_EQ(GetLocalizedTitle(transcoder.Sections->Items(0)->Titles, "RU"), "Аудио");
    EXPECT_EQ(at(0).Section, transcoder.Sections->Items(0));
    EXPECT_EQ(at(0).Script, "\"{TP}/ffmpeg/bin/ffmpeg\" -i \"{I}\" \"{OP}/{IN}.mp3\"\n");
    EXPECT_EQ(at(0).ResultFileNames, std::vector<std::string>{"{OP}/{IN}.mp3"});
    EXPECT_EQ(at(0).PassCount, 1);
    EXPECT_EQ(at(0).PostAction, 2);
    EXPECT_EQ(at(1).Section, nullptr);
    EXPECT_EQ(at(1).PostAction, 0);
}

TEST_F(ProfileFilesTest, VersionGatesTheWholeFile) {
    // Accepted versions parse as an integer no greater than 1 with leading blanks allowed, so "0"
    // and "-3" pass while "2" is newer. Trailing blanks, empty or non-numeric text, a lowercase
    // attribute name, a missing attribute and a value beyond the integer range all reject the
    // whole file.
    const std::pair<const char*, bool> cases[] = {
        {"Version=\"1\"", true},
        {"Version=\"0\"", true},
        {"Version=\"-3\"", true},
        {"Version=\" 1\"", true},
        {"Version=\"2\"", false},
        {"Version=\"\"", false},
        {"Version=\"one\"", false},
        {"Version=\"1 \"", false},
        {"", false},
        {"version=\"1\"", false},
        {"Version=\"99999999999\"", false},
    };
    for (const auto& [version, read] : cases) {
        // A fresh transcoder per case keeps the expected profile count at 0 or 1 whatever the
        // earlier cases loaded.
        TTranscoder fresh;
        const auto path = dir.write("v.xml", root(profile("P"), version));
        EXPECT_EQ(fresh.LoadProfileFile(path.string()), read) << version;
        EXPECT_EQ(fresh.Profiles->Count(), read ? 1 : 0) << version;
    }
}

TEST_F(ProfileFilesTest, BrokenOrForeignDocumentsAddNothing) {
    // An unclosed root, a root name in the wrong case, a foreign root, no bytes and a lone UTF-8
    // byte order mark each make LoadProfileFile return false.
    const std::string cases[] = {
        "<OstrelTranscoderConfig Version=\"1\">" + profile("P"),
        "<ostreltranscoderconfig Version=\"1\">" + profile("P") + "</ostreltranscoderconfig>",
        "<Other Version=\"1\">" + profile("P") + "</Other>",
        "",
        "\xEF\xBB\xBF",
    };
    for (const std::string& bytes : cases)
        EXPECT_FALSE(load(bytes)) << bytes;
    // A path that was never written also returns false, and none of these cases leaves a profile
    // or section behind.
    EXPECT_FALSE(transcoder.LoadProfileFile(dir.str() + "/missing.xml"));
    EXPECT_EQ(profiles(), 0);
    EXPECT_EQ(sections(), 0);
}

// Group identity is the set of its (language, text) titles: B's RU, EN and repeated EN equal A's
// EN and RU, so both join section 0, while C with EN alone opens section 1.
TEST_F(ProfileFilesTest, EqualGroupsMergeAcrossFilesWhateverTheirTitleOrder) {
    load(root(videoGroup(profile("A"))), "a.xml");
    load(root("<Group><Title Lang=\"RU\">Видео</Title><Title Lang=\"EN\">Video</Title>"
              "<Title Lang=\"EN\">Video</Title>" +
              profile("B") + "</Group>"),
         "b.xml");
    load(root(videoGroup(profile("C"), false)), "c.xml");
    ASSERT_EQ(sections(), 2);
    ASSERT_EQ(profiles(), 3);
    EXPECT_EQ(at(0).Section, transcoder.Sections->Items(0));
    EXPECT_EQ(at(1).Section, transcoder.Sections->Items(0));
    EXPECT_EQ(at(2).Section, transcoder.Sections->Items(1));
    EXPECT_EQ(title(1), "B");
}

// A section with these (language, text) titles, in this order.
std::unique_ptr<TKXSection>
sectionOf(std::initializer_list<std::pair<const char*, const char*>> titles) {
    // Callers release the section only when handing it to Sections; otherwise the unique_ptr
    // deletes it once the lookup is done.
    auto section = std::make_unique<TKXSection>();
    for (const auto& [lang, text] : titles)
        section->Titles.Add(new TKXPLocalizedString{lang, text});
    return section;
}

TEST_F(ProfileFilesTest, FindSectionMatchesTheSetOfTitlesExactly) {
    // Loads four groups, one per load into the same file name, giving sections 0 to 3; the third
    // splits the characters of EN plus Video differently to catch a lookup that joins language and
    // text.
    for (const char* group :
         {"<Title Lang=\"EN\">Video</Title><Title Lang=\"RU\">Видео</Title>",
          "<Title Lang=\"EN\">Video</Title>", "<Title Lang=\"E\">NVideo</Title>",
          "<Title Lang=\"EN\">Video</Title><Title Lang=\"EN\">Audio</Title>"})
        load(root(std::string("<Group>") + group + profile("P") + "</Group>"));
    ASSERT_EQ(sections(), 4);
    // Matching ignores order and duplicates but not case or spaces in either field; "ENV" with
    // "ideo" must not equal "EN" with "Video", and a wanted set with an extra DE title, or one
    // lacking a title a section has, finds nothing and gives -1.
    const std::pair<std::unique_ptr<TKXSection>, int> cases[] = {
        {sectionOf({{"RU", "Видео"}, {"EN", "Video"}}), 0},
        {sectionOf({{"EN", "Video"}, {"RU", "Видео"}, {"EN", "Video"}}), 0},
        {sectionOf({{"EN", "Video"}}), 1},
        {sectionOf({{"E", "NVideo"}}), 2},
        {sectionOf({{"ENV", "ideo"}}), -1},
        {sectionOf({{"EN", "video"}}), -1},
        {sectionOf({{"en", "Video"}}), -1},
        {sectionOf({{"EN", "Video "}}), -1},
        {sectionOf({{"EN", "Audio"}, {"EN", "Video"}}), 3},
        {sectionOf({{"EN", "Audio"}}), -1},
        {sectionOf({{"EN", "Video"}, {"RU", "Видео"}, {"DE", "Video"}}), -1},
    };
    for (const auto& [wanted, index] : cases)
        EXPECT_EQ(transcoder.FindSection(wanted.get()), index)
            << GetLocalizedTitle(wanted->Titles, "RU");

    // The list changed by other hands: the first equal section is still the one found.
    transcoder.Sections->Add(sectionOf({{"EN", "Video"}}).release());
    // After an equal section is appended at index 4 the lookup still returns 1, the earlier one;
    // deleting section 0 then shifts the EN-only section to 0 and leaves no EN plus RU section.
    EXPECT_EQ(transcoder.FindSection(sectionOf({{"EN", "Video"}}).get()), 1);
    transcoder.Sections->Delete(0);
    EXPECT_EQ(transcoder.FindSection(sectionOf({{"EN", "Video"}}).get()), 0);
    EXPECT_EQ(transcoder.FindSection(sectionOf({{"EN", "Video"}, {"RU", "Видео"}}).get()), -1);
    transcoder.Sections->Clear();
    transcoder.Sections->Add(sectionOf({{"EN", "Audio"}}).release());
    transcoder.Sections->Add(sectionOf({{"EN", "Video"}}).release());
    // After Clear the indexes restart from the new additions, so Video now sits at 1.
    EXPECT_EQ(transcoder.FindSection(sectionOf({{"EN", "Video"}}).get()), 1);
    EXPECT_EQ(transcoder.FindSection(sectionOf({{"E", "NVideo"}}).get()), -1);
}

// Many groups repeated over several files, their titles in another order in every file: each
// profile lands in the section of its group, and the sections keep the order of first sight.
TEST_F(ProfileFilesTest, ManyGroupsOverManyFilesMergeIntoTheirFirstSection) {
    constexpr int groups = 300;
    constexpr int files = 3;
    for (int f = 0; f < files; ++f) {
        std::string body;
        // File f starts at group f and wraps through g % groups: file 1 reads 1 to 299 then 0,
        // file 2 reads 2 to 299, 0, 1; odd files also put the RU title first. Only file 0, read
        // first, shows the groups in plain order, so section s must be G s.
        for (int g = f; g < groups + f; ++g) {
            const std::string id = std::to_string(g % groups);
            const std::string en = "<Title Lang=\"EN\">G" + id + "</Title>";
            const std::string ru = "<Title Lang=\"RU\">Г" + id + "</Title>";
            body += "<Group>" + (f % 2 ? ru + en : en + ru) +
                    profile("P" + id + "." + std::to_string(f)) + "</Group>";
        }
        load(root(body), "f" + std::to_string(f) + ".xml");
    }
    ASSERT_EQ(sections(), groups);
    ASSERT_EQ(profiles(), groups * files);
    for (int s = 0; s < groups; ++s)
        EXPECT_EQ(GetLocalizedTitle(transcoder.Sections->Items(s)->Titles, "EN"),
                  "G" + std::to_string(s));
    for (int i = 0; i < profiles(); ++i) {
        const std::string name = title(i);
        // A profile title such as "P12.1" yields "12": the substring from index 1 up to the dot.
        const std::string group = name.substr(1, name.find('.') - 1);
        EXPECT_EQ(GetLocalizedTitle(at(i).Section->Titles, "RU"), "Г" + group) << name;
    }
}

TEST_F(ProfileFilesTest, FailedGroupDropsItsProfilesOnly) {
    // Three groups fail here: a title without Lang, no title at all, and a title holding an
    // element. Each drops its own profile, yet the load still returns true and the top-level After
    // profile survives.
    EXPECT_TRUE(load(root("<Group><Title>Video</Title>" + profile("In group") + "</Group>" +
                          "<Group>" + profile("No titles") + "</Group>" +
                          "<Group><Title Lang=\"EN\">A</Title><Title Lang=\"RU\"><b/></Title>" +
                          profile("Bad title") + "</Group>" + profile("After"))));
    EXPECT_EQ(sections(), 0);
    ASSERT_EQ(profiles(), 1);
    EXPECT_EQ(title(0), "After");
}

TEST_F(ProfileFilesTest, ProfileRules) {
    struct Case {
        std::string body;
        bool added;
        int passCount;
    };
    // A profile needs a title with Lang and at least one ResultFileName, whose text may be empty;
    // a comment inside the name, or blank text beside a CDATA section, makes it unreadable and
    // drops the profile.
    const Case cases[] = {
        {"<Title Lang=\"EN\">P</Title>", false, 0},
        {"<ResultFileName>x</ResultFileName>", false, 0},
        {"<Title Lang=\"EN\">P</Title><ResultFileName></ResultFileName>", true, 1},
        {"<Title>P</Title><ResultFileName>x</ResultFileName>", false, 0},
        {"<Title Lang=\"EN\">P</Title><ResultFileName>x<!--c--></ResultFileName>", false, 0},
        {"<Title Lang=\"EN\">P</Title><ResultFileName> <![CDATA[x]]></ResultFileName>", false, 0},
    };
    for (const Case& c : cases) {
        // The fixture's dir is shared, but each case loads into its own transcoder, so r.xml being
        // overwritten each time does no harm.
        TTranscoder fresh;
        fresh.LoadProfileFile(dir.write("r.xml", root("<Profile>" + c.body + "</Profile>")));
        EXPECT_EQ(fresh.Profiles->Count(), c.added ? 1 : 0) << c.body;
    }
}

TEST_F(ProfileFilesTest, PassCountForms) {
    // A missing PassCount means 1 and a repeated one keeps the last value. Leading spaces and a
    // plus sign parse, but a leading newline, a trailing space, hex, empty text and 2147483648
    // (one past the largest 32-bit int) do not, and like zero and negatives they drop the profile.
    const std::pair<const char*, int> cases[] = {
        {"<PassCount>2</PassCount>", 2},
        {"<PassCount>  3</PassCount>", 3},
        {"<PassCount>+4</PassCount>", 4},
        {"", 1},
        {"<PassCount>1</PassCount><PassCount>5</PassCount>", 5},
        {"<PassCount>0</PassCount>", 0},
        {"<PassCount>-1</PassCount>", 0},
        {"<PassCount></PassCount>", 0},
        {"<PassCount>two</PassCount>", 0},
        {"<PassCount>2 </PassCount>", 0},
        {"<PassCount>\n2</PassCount>", 0},
        {"<PassCount>0x10</PassCount>", 0},
        {"<PassCount>2147483648</PassCount>", 0},
        {"<PassCount><![CDATA[7]]></PassCount>", 7},
    };
    for (const auto& [element, passes] : cases) {
        TTranscoder fresh;
        fresh.LoadProfileFile(dir.write("c.xml", root(profile("P", element))));
        // An expected pass count of 0 in the table marks a case whose profile must be dropped.
        ASSERT_EQ(fresh.Profiles->Count(), passes > 0 ? 1 : 0) << element;
        if (passes > 0) {
            EXPECT_EQ(fresh.Profiles->Items(0)->PassCount, passes) << element;
        }
    }
}

TEST_F(ProfileFilesTest, ScriptIsTrimmedLineByLine) {
    // Only CDATA content counts: each line is stripped of spaces, tabs and carriage returns, blank
    // lines vanish and every kept line ends in one newline. Plain text alone leaves "" (B), a
    // later Script with a CDATA section replaces the earlier one even when empty (C), a later
    // text-only Script does not (D), and in E the comments and blanks are skipped and only the
    // first section " a " is taken.
    load(root(
        profile("A", "<Script><![CDATA[\n\n   first  \r\n\tsecond\t\t\r   \nthird]]></Script>") +
        profile("B", "<Script>plain text only</Script>") +
        profile("C", "<Script><![CDATA[one]]></Script><Script><![CDATA[]]></Script>") +
        profile("D", "<Script><![CDATA[one]]></Script><Script>text</Script>") +
        profile("E", "<Script> <!--x--> <![CDATA[ a ]]><!--y--><![CDATA[b]]></Script>")));
    ASSERT_EQ(profiles(), 5);
    EXPECT_EQ(at(0).Script, "first\nsecond\nthird\n");
    EXPECT_EQ(at(1).Script, "");
    EXPECT_EQ(at(2).Script, "");
    EXPECT_EQ(at(3).Script, "one\n");
    EXPECT_EQ(at(4).Script, "a\n");
}

TEST_F(ProfileFilesTest, AdjacentCdataSectionsStayApart) {
    struct Case {
        const char* content; // of the profile, beside its title and result name
        bool added;
        const char* script;
    };
    // Of adjacent CDATA sections in a Script only the first is used, even when it is empty. In
    // ResultFileName or PassCount two sections make the value unreadable and drop the profile,
    // while the file itself still loads.
    const Case cases[] = {
        {"<Script><![CDATA[first]]><![CDATA[second]]></Script>", true, "first\n"},
        {"<Script><![CDATA[]]><![CDATA[echo run]]></Script>", true, ""},
        {"<Script><![CDATA[one]]></Script><Script><![CDATA[]]><![CDATA[two]]></Script>", true, ""},
        {"<Script><![CDATA[a]]>text<![CDATA[b]]></Script>", true, "a\n"},
        {"<ResultFileName><![CDATA[{OP}/a]]><![CDATA[.b]]></ResultFileName>", false, ""},
        {"<ResultFileName><![CDATA[]]><![CDATA[{OP}/b]]></ResultFileName>", false, ""},
        {"<PassCount><![CDATA[1]]><![CDATA[2]]></PassCount>", false, ""},
        {"<PassCount><![CDATA[12]]></PassCount>", true, ""},
    };
    for (const Case& c : cases) {
        TTranscoder fresh;
        // Each case overwrites c.xml, and LoadProfileFile is expected to return true even when the
        // only profile is dropped.
        const std::string file = dir.write("c.xml", root(profile("P", c.content))).string();
        EXPECT_TRUE(fresh.LoadProfileFile(file));
        ASSERT_EQ(fresh.Profiles->Count(), c.added ? 1 : 0) << c.content;
        if (c.added) {
            EXPECT_EQ(fresh.Profiles->Items(0)->Script, c.script) << c.content;
        }
    }
    // A group title of two sections cannot be read either: the group is dropped.
    load(root("<Group><Title Lang=\"EN\"><![CDATA[Vid]]><![CDATA[eo]]></Title>" + profile("In") +
              "</Group>" + profile("Out")));
    ASSERT_EQ(profiles(), 1);
    EXPECT_EQ(title(0), "Out");
    EXPECT_EQ(sections(), 0);
}

TEST_F(ProfileFilesTest, TextsAreTakenUnchangedAndRepeatsAccumulate) {
    // Titles and result names keep their spaces and newlines as written, a CDATA title yields its
    // literal text, and repeated Title and ResultFileName elements all accumulate, giving 3 titles
    // and 2 names.
    load(root("<Profile><Title Lang=\"EN\"> Spaced </Title><Title Lang=\"RU\">Второй</Title>"
              "<ResultFileName>\n{OP}/a\n</ResultFileName><ResultFileName>{OP}/b</ResultFileName>"
              "<PostAction>EMAIL</PostAction><PostAction>folder</PostAction>"
              "<Title Lang=\"DE\"><![CDATA[<Drei>]]></Title></Profile>"));
    ASSERT_EQ(profiles(), 1);
    EXPECT_EQ(at(0).Titles.Count(), 3);
    EXPECT_EQ(title(0), " Spaced ");
    EXPECT_EQ(title(0, "DE"), "<Drei>");
    EXPECT_EQ(at(0).ResultFileNames, (std::vector<std::string>{"\n{OP}/a\n", "{OP}/b"}));
    EXPECT_EQ(at(0).PostAction, 2);
}

TEST_F(ProfileFilesTest, MisplacedElementsAreIgnored) {
    // Only Profile and Group children of the root count, and only Profile children of a Group. The
    // root-level Title, the Group inside Video, the Profile and Group inside a Profile and
    // everything under Other are skipped, leaving Outer, while the Video group still yields one
    // section.
    load(root("<Title Lang=\"EN\">Root title</Title>" +
              videoGroup("<Group><Title Lang=\"EN\">Inner</Title>" + profile("Deep") + "</Group>") +
              "<Profile><Title Lang=\"EN\">Outer</Title><ResultFileName>x</ResultFileName>" +
              profile("Nested") + "<Group>" + profile("G") + "</Group></Profile>" + "<Other>" +
              profile("Hidden") + "</Other>"));
    ASSERT_EQ(profiles(), 1);
    EXPECT_EQ(title(0), "Outer");
    EXPECT_EQ(sections(), 1);
}

TEST_F(ProfileFilesTest, ElementsMatchByLocalName) {
    // The k prefix and its namespace do not hinder matching, since elements are compared by local
    // name.
    EXPECT_TRUE(load("<k:OstrelTranscoderConfig xmlns:k=\"urn:k\" Version=\"1\"><k:Profile>"
                     "<k:Title Lang=\"EN\">NS</k:Title><k:ResultFileName>x</k:ResultFileName>"
                     "</k:Profile></k:OstrelTranscoderConfig>"));
    ASSERT_EQ(profiles(), 1);
    EXPECT_EQ(title(0), "NS");
}

TEST_F(ProfileFilesTest, EncodingComesFromTheDeclarationOrTheByteOrderMark) {
    // "Видео" in windows-1251.
    const std::string cp1251 = "\xC2\xE8\xE4\xE5\xEE";
    EXPECT_TRUE(load("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"
                     "<OstrelTranscoderConfig Version=\"1\"><Profile><Title Lang=\"RU\">" +
                     cp1251 +
                     "</Title><ResultFileName>x</ResultFileName></Profile>"
                     "</OstrelTranscoderConfig>"));
    // FF FE is the UTF-16 little-endian byte order mark, and appending a zero byte after each
    // ASCII character yields the matching little-endian code units.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("<OstrelTranscoderConfig Version=\"1\"><Profile><Title Lang=\"EN\">"
                              "U16</Title><ResultFileName>x</ResultFileName></Profile>"
                              "</OstrelTranscoderConfig>")) {
        utf16 += c;
        utf16 += '\0';
    }
    // Both documents load into the fixture's transcoder, so the windows-1251 profile is index 0
    // and the UTF-16 one index 1.
    EXPECT_TRUE(load(utf16, "u16.xml"));
    ASSERT_EQ(profiles(), 2);
    EXPECT_EQ(title(0, "RU"), "Видео");
    EXPECT_EQ(title(1), "U16");
}

const char* const Declarations = R"(
  <!ELEMENT OstrelTranscoderConfig (Profile)*>
  <!ATTLIST OstrelTranscoderConfig Version CDATA #REQUIRED>
  <!ELEMENT Profile (Title|ResultFileName)*>
  <!ELEMENT Title (#PCDATA)>
  <!ATTLIST Title Lang CDATA #REQUIRED>
  <!ELEMENT ResultFileName (#PCDATA)>)";

TEST_F(ProfileFilesTest, OwnDocumentTypeIsValidated) {
    // An internal subset makes the document validated against it. The declarations allow only
    // Title and ResultFileName inside a Profile, so the second document's PassCount fails
    // validation and the whole file is rejected, not just that profile.
    const std::string head = "<?xml version=\"1.0\"?><!DOCTYPE OstrelTranscoderConfig [";
    EXPECT_TRUE(load(head + Declarations + "]>" + "<OstrelTranscoderConfig Version=\"1\">" +
                     profile("Valid") + "</OstrelTranscoderConfig>"));
    EXPECT_FALSE(load(head + Declarations + "]>" + "<OstrelTranscoderConfig Version=\"1\">" +
                      profile("Invalid", "<PassCount>2</PassCount>") +
                      "</OstrelTranscoderConfig>"));
    ASSERT_EQ(profiles(), 1);
    EXPECT_EQ(title(0), "Valid");
}

TEST_F(ProfileFilesTest, ExternalEntitiesAndSubsetsAreNeverFetched) {
    // secret.txt is readable on disk; the test checks that neither the external DTD file nor a
    // SYSTEM entity of the internal subset brings its text into a title.
    const auto secret = dir.write("secret.txt", "SECRET");
    const auto dtd = dir.write("ext.dtd", std::string(Declarations) + "<!ENTITY leak SYSTEM \"" +
                                              secret.string() + "\">");
    // Through an external subset on disk and through an entity of the document's own subset.
    load("<?xml version=\"1.0\"?><!DOCTYPE OstrelTranscoderConfig SYSTEM \"" + dtd.string() +
         "\"><OstrelTranscoderConfig Version=\"1\">" + profile("&leak;") +
         "</OstrelTranscoderConfig>");
    load("<?xml version=\"1.0\"?><!DOCTYPE OstrelTranscoderConfig [" + std::string(Declarations) +
             "<!ENTITY leak SYSTEM \"" + secret.string() +
             "\">]><OstrelTranscoderConfig "
             "Version=\"1\">" +
             profile("x&leak;") + "</OstrelTranscoderConfig>",
         "b.xml");
    // Neither document validates without the subset's declarations or with an unexpanded entity.
    EXPECT_EQ(profiles(), 0);
    // This loop only has work when the count check above has already failed, and then shows
    // whether any title carries the file's text.
    for (int i = 0; i < profiles(); ++i)
        EXPECT_EQ(title(i).find("SECRET"), std::string::npos);
}

// Only names ending in .xml in any case are read, and links to such files are followed; the hidden
// file, notes.txt, the bare name xml and the directory folder.xml are skipped. Sorting ignores
// case, so A.XML comes first, and d.xml, a link to b.xml, adds a second b last.
TEST_F(ProfileFilesTest, FolderIsReadInCaseInsensitiveNameOrder) {
    dir.write("Profiles/b.xml", root(profile("b")));
    dir.write("Profiles/A.XML", root(profile("A")));
    dir.write("Profiles/c.Xml", root(profile("c")));
    dir.write("Profiles/.hidden.xml", root(profile("hidden")));
    dir.write("Profiles/notes.txt", root(profile("txt")));
    dir.write("Profiles/xml", root(profile("bare")));
    fs::create_directories(dir.path() / "Profiles/folder.xml");
    fs::create_symlink(dir.path() / "Profiles/b.xml", dir.path() / "Profiles/d.xml");
    LoadProfileFiles(transcoder, dir.str() + "/Profiles");
    ASSERT_EQ(profiles(), 4);
    EXPECT_EQ(title(0), "A");
    EXPECT_EQ(title(1), "b");
    EXPECT_EQ(title(2), "c");
    EXPECT_EQ(title(3), "b");

    TTranscoder empty;
    // A folder that does not exist adds nothing and does not throw.
    LoadProfileFiles(empty, dir.str() + "/none");
    EXPECT_EQ(empty.Profiles->Count(), 0);
}

TEST_F(ProfileFilesTest, NonAsciiNamesAreOrderedWithoutRegardToCase) {
    // Case is ignored beyond ASCII too: the expected order puts plain Latin before accented Latin
    // before Cyrillic, with écran before Élan and аудио before Видео as if both were lowercase.
    for (const char* name : {"Звук", "аудио", "Видео", "Élan", "écran", "zebra"})
        dir.write(std::string("Profiles/") + name + ".xml", root(profile(name)));
    LoadProfileFiles(transcoder, dir.str() + "/Profiles");
    ASSERT_EQ(profiles(), 6);
    const char* const expected[] = {"zebra", "écran", "Élan", "аудио", "Видео", "Звук"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(title(i), expected[i]) << i;
}

// Each file that adds no profile is named once with why; the others load as ever.
TEST_F(ProfileFilesTest, FilesThatAddNoProfileAreNamedWithTheReason) {
    std::string utf16 = "\xFF\xFE";
    // The declaration line is 38 characters plus its newline, so substr(39) starts at the root
    // element.
    for (char c : root(profile("U16")).substr(39)) { // without the UTF-8 declaration
        utf16 += c;
        utf16 += '\0';
    }
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason; // empty: the file adds its profile
    };
    // Reasons come from parser errors with their line number, from the root and Version checks,
    // and from a file holding no valid profile. Files that add a profile, the UTF-16 one included,
    // are not reported.
    const Case cases[] = {
        {"a-good.xml", root(profile("Good")), ""},
        {"b-random.xml", std::string("\x89PNG\r\n\x1A\n\0\0\x07\xFE<", 12),
         "line 1: Start tag expected, '<' not found"},
        {"c-empty.xml", "", "line 1: Document is empty"},
        {"d-utf16.xml", utf16, ""},
        {"e-unclosed.xml", "<OstrelTranscoderConfig Version=\"1\">\n" + profile("P"),
         "line 2: Premature end of data in tag OstrelTranscoderConfig line 1"},
        {"f-foreign.xml", "<Other Version=\"1\"/>", "no OstrelTranscoderConfig element"},
        {"g-newer.xml", root(profile("P"), "Version=\"2\""),
         "Version \"2\" is not a version up to 1"},
        {"h-unversioned.xml", root(profile("P"), ""), "OstrelTranscoderConfig has no Version"},
        {"i-no-profile.xml", root("<Profile><Title Lang=\"EN\">P</Title></Profile>"),
         "holds no valid profile"},
        {"j-invalid.xml",
         "<?xml version=\"1.0\"?><!DOCTYPE OstrelTranscoderConfig [" + std::string(Declarations) +
             "]><OstrelTranscoderConfig Version=\"1\"><Other/></OstrelTranscoderConfig>",
         "line 7: No declaration for element Other"},
    };
    for (const Case& c : cases)
        dir.write(std::string("Profiles/") + c.name, c.bytes);
    // A FIFO is read as no file (nothing waits for its writer) and told; a folder is no file.
    const std::string fifo = dir.str() + "/Profiles/k-fifo.xml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directories(dir.path() / "Profiles/l-folder.xml");
    std::vector<std::pair<std::string, std::string>> told;
    LoadProfileFiles(transcoder, dir.str() + "/Profiles",
                     [&told](const std::string& path, const std::string& reason) {
                         told.emplace_back(path, reason);
                     });
    std::vector<std::pair<std::string, std::string>> expected;
    for (const Case& c : cases)
        if (*c.reason)
            expected.emplace_back(dir.str() + "/Profiles/" + c.name, c.reason);
    // The FIFO's reason carries its full path after "cannot read"; the directory l-folder.xml gets
    // no report at all.
    expected.emplace_back(fifo, "cannot read " + fifo + ": Not a regular file");
    // The told list must match in order: b through j from the table, then the FIFO k.
    EXPECT_EQ(told, expected);
    ASSERT_EQ(profiles(), 2);
    EXPECT_EQ(title(0), "Good");
    EXPECT_EQ(title(1), "U16");
}

TEST(ShippedProfilesTest, LoadWithBothLanguages) {
    const char* env = std::getenv("KORVEX_BUNDLE_DIR");
    // A set, non-empty environment variable replaces the bundle folder; otherwise
    // KORVEX_BUNDLE_BUILD_DIR is used.
    const std::string bundle = env && *env ? env : KORVEX_BUNDLE_BUILD_DIR;
    TTranscoder transcoder;
    LoadProfileFiles(transcoder, bundle + "/Profiles/");
    const TKXProfiles& profiles = *transcoder.Profiles;
    // Lower bounds rather than exact counts, except for the two sections, so added shipped
    // profiles keep the test passing.
    ASSERT_GE(profiles.Count(), 7);
    EXPECT_EQ(transcoder.Sections->Count(), 2);
    int ungrouped = 0;
    int folder = 0;
    int twoPass = 0;
    for (int i = 0; i < profiles.Count(); ++i) {
        const TKXProfile& p = *profiles.Items(i);
        EXPECT_FALSE(GetLocalizedTitle(p.Titles, "EN").empty());
        EXPECT_FALSE(GetLocalizedTitle(p.Titles, "RU").empty());
        EXPECT_NE(p.Script.find("\"{TP}/ffmpeg/bin/ffmpeg\" -hide_banner -nostdin -y -i \"{I}\""),
                  std::string::npos);
        EXPECT_EQ(p.ResultFileNames.size(), 1u);
        // rfind starting at 0 can only match at position 0, so this checks that the name begins
        // with {OP}/{IN}.
        EXPECT_EQ(p.ResultFileNames[0].rfind("{OP}/{IN}.", 0), 0u);
        ungrouped += p.Section == nullptr;
        folder += p.PostAction == 2;
        twoPass += p.PassCount == 2;
    }
    // At least one shipped profile must be ungrouped, one must use PostAction 2 and one must take
    // two passes.
    EXPECT_GE(ungrouped, 1);
    EXPECT_GE(folder, 1);
    EXPECT_GE(twoPass, 1);
}

} // namespace
