#pragma once

#include <string>

// Writes the Russian language file from the live texts of the windows, the message table and
// the parameter help texts, unless force is false and the file exists.
void SaveDefaultLanguageFile(bool force);

// Applies the language file of code to the windows that exist now, the message table and the
// parameter help texts; false when there is no such file or it cannot be read.
bool LoadLanguageFile(const std::string& code);
