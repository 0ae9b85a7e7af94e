// Operations of the main window whose features are built later: each is a named stand-in that
// keeps its callers' order of steps intact.
#include "KorvexUnit1.h"

#include "Paths.h"
#include "StringUtils.h"

#include <QApplication>
#include <QVariant>

void TForm1::ApplyLanguage(const std::string& code) {
    // The language file itself is applied once the language files are built.
    qApp->setProperty("HelpFile", QString::fromStdString(ExecutableDir() + "/Data/Help_" +
                                                         LowerCase(code) + ".html"));
}

void TForm1::ShowCommandLineHelp(QWidget*) {}

