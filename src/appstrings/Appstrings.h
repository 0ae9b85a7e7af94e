#pragma once

#include <mutex>
#include <string>
#include <vector>

// The interface texts that the code addresses by index. Entries are read from the batch worker
// while the GUI thread may replace them (a language file applied during a batch), so every
// access takes the table's lock and readers get a copy.
class TAppStrings {
public:
    int Count() const;
    // The text at index; std::out_of_range for an index outside the table.
    std::string Strings(int index) const;
    // Replaces the text of an existing entry; std::out_of_range for an index outside the table.
    void Replace(int index, std::string text);
    void Add(std::string text);

private:
    mutable std::mutex lock_;
    std::vector<std::string> texts_;
};

extern TAppStrings Appstrings;

// Appends the 30 built-in texts in index order; called once at start-up.
void FillAppStrings();

// The interface language code, two upper-case letters; "RU" until the language is chosen.
extern std::string LanguageCode;
// The caption of the start button while no batch runs.
extern std::string SavedProcessCaption;

// "a.b", or "a.b.c.d" when full is set, from the version the build embeds.
std::string GetVersionText(bool full);
// The main window's caption: the program's name and the short version.
std::string GetMainWindowTitle();
