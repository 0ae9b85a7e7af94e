#pragma once

#include <string>

// Qt's own texts (message box buttons, the file dialogs) in the interface language, from Qt's
// translations on this system; English where Qt has none for the code. Qt's default locale
// follows the language too, so that what Qt writes by it (the file dialog's sizes and dates)
// speaks it; a code that names no language keeps the user's locale. A later call replaces the
// earlier translation. GUI thread, before the windows are created.
void LoadQtTranslation(const std::string& code);
