#include "StartUp.h"

#include "Appstrings.h"
#include "KorvexApplication.h"
#include "KorvexUnit1.h"
#include "KorvexUnit2.h"
#include "KorvexUnit3.h"
#include "KorvexUnit4.h"
#include "LanguageChoice.h"
#include "Parameters.h"
#include "Saveloadstrings.h"
#include "StyleManager.h"
#include "Termination.h"

namespace {

void CreateWindows() {
    Form1 = new TForm1();
    // A window of its own: the main window is its owner only as the window it stays above.
    Form2 = new TForm2();
    // The help window exists only so that its texts reach the default language file.
    Form3 = new TForm3();
    SaveDefaultLanguageFile(false);
    Form3->close();
    Form3 = nullptr;
    Form1->ApplyLanguage(LanguageCode);
}

void StartUp(const std::vector<std::string>& arguments) {
    DeclareMainParameters();
    MainParameters->Load();
    // A bad option or a missing value only ends the parsing; the user is not told.
    MainParameters->ParseCommandLine(arguments);
    DeclareDataParameters();
    DataParameters->Load();
    FillAppStrings();
    ChooseLanguage();
    TStyleManager::TrySetStyle(QStringLiteral("Aqua Light Slate"));
    CreateWindows();
}

void DestroyWindows() {
    // The about box lives as long as the application once it has been shown.
    delete Form4;
    Form4 = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
}

} // namespace

int RunProgram(QApplication& application, const std::vector<std::string>& arguments) {
    ClearTerminationRequest();
    try {
        StartUp(arguments);
        // The loop shows the main window as it starts, unless the program is to end at once.
        if (!TerminationRequested()) {
            Form1->show();
        }
        application.exec();
    } catch (const std::exception& error) {
        ShowException(error.what());
    } catch (...) {
        ShowException("");
    }
    MainParameters.reset();
    DestroyWindows();
    return 0;
}
