#pragma once

#include <string>

// Qt's own texts (message box buttons, the file dialogs) in the interface language, from Qt's
// translations on this system; English where Qt has none for the code. A later call replaces
// the earlier translation. GUI thread, before the windows are created.
void LoadQtTranslation(const std::string& code);
