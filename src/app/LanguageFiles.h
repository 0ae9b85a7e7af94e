#pragma once

// Writes the Russian language file from the live texts unless it exists; a stand-in until the
// language files are built.
inline void SaveDefaultLanguageFile(bool) {}
