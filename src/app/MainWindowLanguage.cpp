// The interface language applied to the windows with its help page, the command-line help
// shown in a help window (or on stdout in hidden mode), and the help page opened on request.
#include "app/KorvexUnit1.h"

#include "app/DesktopPrograms.h"
#include "app/KorvexUnit3.h"
#include "app/MemoLines.h"
#include "app/ProductInfo.h"
#include "appstrings/Appstrings.h"
#include "localisation/Saveloadstrings.h"
#include "platform/Paths.h"
#include "platform/StringUtils.h"
#include "settings/Parameters.h"
#include "ui/Application.h"
#include "ui/Component.h"
#include "ui/Dialogs.h"
#include "ui/QtText.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>

#include <cstdio>

namespace {

QString RightsHolderLine() {
    const char* holder =
        LanguageCode == "RU" ? ProductInfo::RightsHolderCyrillic : ProductInfo::RightsHolderLatin;
    return Q(Appstrings.Strings(TAppText::RightsHolderPrefix)) + QString::fromUtf8(holder);
}

// The message-table entry of the usage text's label i: the labels stand in the table in the
// order of the parameter set's help labels, from the first label on.
TAppText UsageLabel(size_t i) {
    return static_cast<TAppText>(static_cast<int>(TAppText::LabelOptions) + static_cast<int>(i));
}

// The product, its rights holder and address, then the usage text with the labels of the
// interface language, one line after the other.
QString CommandLineHelpText() {
    std::vector<std::string>& labels = MainParameters->HelpLabels;
    for (size_t i = 0; i < labels.size(); ++i) {
        labels[i] = Appstrings.Strings(UsageLabel(i));
    }
    const QStringList lines = {
        QString::fromUtf8(ProductInfo::ProductName),
        RightsHolderLine(),
        QString::fromUtf8(ProductInfo::WebSiteUrl) + QLatin1Char('\n'),
        Q(Appstrings.Strings(TAppText::CommandLineHelp)),
        Q(Appstrings.Strings(TAppText::UsageLine)),
        Q(MainParameters->GetUsageText()),
    };
    return lines.join(QLatin1Char('\n'));
}

void FillCommandLineHelp(TForm3& help) {
    help.Memo1->clear();
    AddMemoLines(help.Memo1, CommandLineHelpText());
}

void CentreOn(QWidget* window, const QWidget* form) {
    window->move(form->x() + (form->width() - window->width()) / 2,
                 form->y() + (form->height() - window->height()) / 2);
}

} // namespace

void TForm1::ApplyLanguage(const std::string& code) {
    Application::SetHelpFile(Q(ExecutableDir() + "/Data/Help_" + UnicodeLowerCase(code) + ".html"));
    // Without a file the windows keep the texts they have.
    LoadLanguageFile(code);
}

void TForm1::ShowCommandLineHelp(QWidget* form) {
    // The window frees itself when it is closed, so it is not touched after its modal run.
    QPointer<TForm3> help = new TForm3();
    Form3 = help;
    LoadLanguageFile(LanguageCode);
    FillCommandLineHelp(*help);
    CentreOn(help, form);
    Dialogs::ShowModal(*help);
}

void TForm1::PrintCommandLineHelp() {
    std::string text = S(CommandLineHelpText());
    if (!text.empty() && text.back() != '\n') {
        text += '\n';
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void TForm1::ActionHelpExecute(QObject*) {
    const QString page = Application::HelpFile();
    // A missing page does nothing, rather than leaving the desktop to report it.
    if (FileExists(S(page))) {
        OpenWithDesktop(page, "help " + S(page));
    }
}

// A language file gives the after-all label and the custom item their design texts back; what
// they show is the window's own state: the chosen action and the configured title.
void TForm1::ShowAfterAllChoice() {
    ShowCustomAfterAction();
    for (QAction* item : PopupMenuAfterAll->actions()) {
        if (Tag(item) == Tag(sLabelAfterAll)) {
            sLabelAfterAll->setText(item->text());
            return;
        }
    }
}
