#pragma once

#include <string>

// The interface language: chosen once at start-up from the locale or the command line, with
// the language files present (LanguageFileName names them).

// The two-letter code of the locale's language (LC_ALL, LC_MESSAGES, LANG); empty for C, POSIX
// or nothing.
std::string SystemLanguageCode();
// Sets LanguageCode from the locale, the forced language and the language files present, and
// tells on stderr when the chosen language's file cannot be read as one.
void ChooseLanguage();
