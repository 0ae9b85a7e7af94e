#pragma once

#include <mutex>
#include <string>
#include <vector>

// The entries of the message table, each named after what the program does with it. The value
// is the entry's index: the language files address the entries by it, so it never changes.
// "%s" and "%d" in a text are filled in by the code that reads it.
enum class TAppText : int {
    ProcessCaption = 0,       // the start button's idle caption; %d: the ticked profiles
    CancelCaption = 1,        // the start button's caption while a batch runs
    CreateFolderQuestion = 2, // %s: the missing output folder
    AttentionCaption = 3,     // caption of that question and of the question after a failed job
    JobHeader = 4,            // the log's header of a job; %s, %s: source file, profile
    JobFailedQuestion = 5,    // %s, %s: source file, profile
    ChooseFolderTitle = 6,
    Create = 7,         // no code reads it; it takes part in the language file like every entry
    FileInfoHeader = 8, // %s: the file
    ScriptHeading = 9,  // written before the expanded script of a job
    CommandLineHelp = 10,
    UsageLine = 11,
    // The labels of the usage text, in the order of the parameter set's help labels.
    LabelOptions = 12,
    LabelCommands = 13,
    LabelInteger = 14,
    LabelString = 15,
    LabelBoolean = 16,
    LabelFloat = 17,
    LabelValue = 18,
    LabelOptionTypes = 19,
    LabelStringType = 20,
    LabelBooleanType = 21,
    LabelIntegerType = 22,
    LabelFloatType = 23,
    OpenFilesTitle = 24,
    SameNamesError = 25, // a result name that stands for the source file
    RightsHolderPrefix = 26,
    WebSitePrefix = 27,
    SupportForumCaption = 28,
    DonationsCaption = 29,
    // Added after the designed table: a language file without it leaves the built-in text.
    EarlierResultError = 30, // %s: the file that an earlier job of the batch made
};

// The interface texts that the code addresses by name, the language files by index. Entries are
// read from the batch worker while the GUI thread may replace them (a language file applied
// during a batch), so every access takes the table's lock and readers get a copy.
class TAppStrings {
public:
    int Count() const;
    // The text at index; std::out_of_range for an index outside the table.
    std::string Strings(int index) const;
    std::string Strings(TAppText entry) const { return Strings(static_cast<int>(entry)); }
    // Replaces the text of an existing entry; std::out_of_range for an index outside the table.
    void Replace(int index, std::string text);
    void Add(std::string text);

private:
    mutable std::mutex lock_;
    std::vector<std::string> texts_;
};

extern TAppStrings Appstrings;

// Appends the 31 built-in texts in index order; called once at start-up.
void FillAppStrings();

// The interface language code, two upper-case letters; "RU" until the language is chosen.
extern std::string LanguageCode;
// The caption of the start button while no batch runs.
extern std::string SavedProcessCaption;

// "a.b", or "a.b.c.d" when full is set, from the version the build embeds.
std::string GetVersionText(bool full);
// The main window's caption: the program's name and the short version.
std::string GetMainWindowTitle();
