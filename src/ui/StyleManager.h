#pragma once

#include <QString>

// The program's visual styles: Qt style sheets built into the resources as
// ":/styles/<style name>.qss" (for example ":/styles/Aqua Light Slate.qss").
class TStyleManager {
public:
    // Applies the named style to the whole application. False, and the current look kept, when
    // the style is missing or no widget application runs; with showErrorDialog the user is told.
    static bool TrySetStyle(const QString& name, bool showErrorDialog = true);
};
