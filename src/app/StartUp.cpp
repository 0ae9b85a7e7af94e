#include "app/StartUp.h"

#include "app/CommandLinePaths.h"
#include "app/KorvexApplication.h"
#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"
#include "app/KorvexUnit3.h"
#include "app/KorvexUnit4.h"
#include "app/LanguageChoice.h"
#include "app/QtTranslation.h"
#include "app/SignalTermination.h"
#include "app/Termination.h"
#include "appstrings/Appstrings.h"
#include "localisation/Saveloadstrings.h"
#include "platform/Process.h"
#include "settings/Parameters.h"
#include "settings/TAppParameters.h"
#include "ui/StyleManager.h"

#include <algorithm>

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

// An unattended run (-s or -x anywhere on the line) fails on a command-line error, and ends at
// once: no one is there to notice a window that stays open, and a caller waits for the
// program's end. False when the program is to end before any window.
bool TakeCommandLine(const std::vector<std::string>& arguments) {
    bool taken = false;
    try {
        taken = ParseCommandLinePaths(*MainParameters, arguments, StartFolder());
    } catch (const ECommandLineValueError&) {
        if (UnattendedRun(*MainParameters, arguments)) {
            FailExitCode();
        }
        throw;
    }
    if (taken || !UnattendedRun(*MainParameters, arguments)) {
        return true;
    }
    FailExitCode();
    return false;
}

// A termination signal during the start ends the program before the next step: the loop that
// would take it has not run yet. Nothing has been saved by then. A batch that the command line
// was to run and end counts as cancelled.
bool SignalledDuringStart(const std::vector<std::string>& arguments) {
    if (!TerminationSignalled()) {
        return false;
    }
    if (CommandGiven(*MainParameters, arguments, RunAtStartID) &&
        CommandGiven(*MainParameters, arguments, ExitAfterID)) {
        FailExitCode();
    }
    return true;
}

bool StartUp(const std::vector<std::string>& arguments) {
    DeclareMainParameters();
    MainParameters->Load();
    if (!TakeCommandLine(arguments) || SignalledDuringStart(arguments)) {
        return false;
    }
    DeclareDataParameters();
    DataParameters->Load();
    FillAppStrings();
    ChooseLanguage();
    LoadQtTranslation(LanguageCode);
    TStyleManager::TrySetStyle(QStringLiteral("Aqua Light Slate"));
    if (SignalledDuringStart(arguments)) {
        return false;
    }
    CreateWindows();
    return true;
}

// A command as the whole line gives it: the parsing may have stopped before it, or never begun
// when the settings could not be read. Without the parameter set only the option itself shows.
bool StartCommand(const std::vector<std::string>& arguments, int32_t id, const char* option) {
    if (MainParameters == nullptr) {
        return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
    }
    return CommandGiven(*MainParameters, arguments, id);
}

bool HiddenStart(const std::vector<std::string>& arguments) {
    return StartCommand(arguments, HiddenmodeID, "-s");
}

// An error that ends the start: told on stderr, then shown in its box unless hidden mode is on,
// where no one would close it. An unattended run that ends so has failed.
void TellStartUpError(const std::string& message, const std::vector<std::string>& arguments) {
    TellErrorLine(message, "the program ends");
    if (HiddenStart(arguments) || StartCommand(arguments, ExitAfterID, "-x")) {
        FailExitCode();
    }
    if (!HiddenStart(arguments)) {
        ShowException(message);
    }
}

// The main window first: it stops a running batch, whose worker still writes to the log window.
// The about box lives as long as the application once it has been shown.
void DestroyWindows() {
    delete Form1;
    Form1 = nullptr;
    delete Form4;
    Form4 = nullptr;
    delete Form2;
    Form2 = nullptr;
}

} // namespace

int RunProgram(QApplication& application, const std::vector<std::string>& arguments) {
    ClearTerminationRequest();
    const TTerminationSignals terminationSignals(TerminateOnSignal);
    try {
        // The loop shows the main window as it starts, unless the program is to end at once.
        if (StartUp(arguments)) {
            // A signal during the last step: the window ends as it does on one, before any batch.
            if (SignalledDuringStart(arguments)) {
                TerminateOnSignal();
            }
            if (!TerminationRequested()) {
                Form1->show();
            }
            application.exec();
        }
    } catch (const ECommandLineValueError& error) {
        // Already told on stderr. Hidden mode is for unattended runs, where a box would wait for
        // nobody; its -s may stand after the bad value, where the parsing never came.
        if (!HiddenStart(arguments)) {
            ShowException(error.what());
        }
    } catch (const std::exception& error) {
        TellStartUpError(error.what(), arguments);
    } catch (...) {
        TellStartUpError("", arguments);
    }
    // The windows go before the parameter sets: a batch that is stopped on the way still reads
    // its settings.
    DestroyWindows();
    MainParameters.reset();
    // Every way out of the program comes here (the windows closed, a termination, a signal, the
    // after-all action): no stopped tool may outlive it. A termination signal during the wait,
    // or a second one at all, kills what remains at once.
    const int signalsSoFar = TerminationSignalCount();
    Process::AwaitStoppedJobs([signalsSoFar] {
        const int count = TerminationSignalCount();
        return count > signalsSoFar || count >= 2;
    });
    return ExitCode();
}
