#include "Saveloadstrings.h"

// Stand-ins until the language files are built.
void SaveDefaultLanguageFile(bool) {}

bool LoadLanguageFile(const std::string&) {
    return false;
}
