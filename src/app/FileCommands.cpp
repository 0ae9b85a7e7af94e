// The play and information commands of the data settings, run on one source or result file.
#include "app/KorvexUnit1.h"

#include "app/KorvexUnit2.h"
#include "app/KorvexUnit3.h"
#include "app/OutputDecoder.h"
#include "app/SignalTermination.h"
#include "appstrings/Appstrings.h"
#include "engine/CommandTemplate.h"
#include "engine/ProcessByFfmpeg.h"
#include "localisation/Saveloadstrings.h"
#include "platform/CommandWords.h"
#include "platform/DetachedProcess.h"
#include "settings/Parameters.h"
#include "ui/QtText.h"

#include <QCheckBox>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>

#include <vector>

namespace {

// The output folder the two commands are expanded with: they have none.
const std::string NoOutputFolder = "fake";

// The command for the file as an argument vector whose program is found on PATH when the
// template names it without a folder; empty when there is nothing to run.
std::vector<std::string> CommandFor(int32_t templateId, const QString& file) {
    const std::string commandTemplate = DataParameters->GetValue(templateId).AsString();
    std::vector<std::string> argv = ExpandCommandWords(S(file), NoOutputFolder, commandTemplate);
    if (!argv.empty())
        argv[0] = FindProgram(argv[0]);
    if (argv.empty() || argv[0].empty())
        return {};
    return argv;
}

// The tool's whole output, as raw bytes; empty when it printed nothing or could not start. The
// wait blocks the message loop, so it watches the termination signals itself: on one the tool
// is stopped (and killed after the grace) and the program can end. It waits for the tool alone:
// what the tool leaves running is stopped in the background.
std::string RunInformationTool(const std::vector<std::string>& argv) {
    TProcessByFfmpegReceiver receiver;
    TProcessByFfmpeg runner;
    runner.CallBack = &receiver;
    runner.OwnCommandOnly = true;
    runner.StopDescriptor = TerminationSignalDescriptor();
    runner.Run(argv, false);
    return std::move(receiver.Output);
}

// Valid UTF-8 with every line ended by LF, broken sequences shown as U+FFFD.
std::string DecodeOutput(const std::string& output) {
    TOutputDecoder decoder;
    std::string text = decoder.Decode(output);
    text += decoder.Flush();
    return text;
}

std::string FormatFileMessage(const std::string& format, const std::string& file) {
    const size_t at = format.find("%s");
    return at == std::string::npos ? format : format.substr(0, at) + file + format.substr(at + 2);
}

void ShowInNewViewer(const QString& file, const std::string& text) {
    auto* viewer = new TForm3();
    // The new window takes the interface language with every other window.
    LoadLanguageFile(LanguageCode);
    // Renamed once translated, as a second form of one name would be, so that a later reading
    // of the language file (another viewer, the about box) cannot put "Help" back over the file.
    static int viewers = 0;
    viewer->setObjectName(QStringLiteral("Form3_%1").arg(++viewers));
    viewer->setWindowTitle(file);
    viewer->Button1->hide();
    viewer->Memo1->setPlainText(Q(text));
    viewer->layout()->setContentsMargins(0, 0, 0, 0);
    viewer->layout()->setSpacing(0);
    viewer->show();
}

} // namespace

void TForm1::PlayFile(const QString& file) {
    // The player's window cannot be started hidden here, so PlayCommandVisible has no effect.
    const std::vector<std::string> argv = CommandFor(PlayCommandID, file);
    if (!argv.empty())
        StartDetached(argv);
}

void TForm1::ShowFileInfo(const QString& file) {
    // The program is ending: no further tool runs for the rest of a selection, and a stopped
    // tool's output is not shown.
    if (TerminationSignalled())
        return;
    const std::vector<std::string> argv = CommandFor(InfoCommandID, file);
    if (argv.empty())
        return;
    const std::string output = RunInformationTool(argv);
    if (output.empty() || TerminationSignalled())
        return;
    const std::string text = DecodeOutput(output);
    if (DataParameters->GetValue(InfoCommandOutputInNewWindowID).AsBoolean()) {
        ShowInNewViewer(file, text);
        return;
    }
    const std::string rule(80, '-');
    Form2->AddLine(rule);
    Form2->AddLine(FormatFileMessage(Appstrings.Strings(TAppText::FileInfoHeader), S(file)));
    Form2->AddLine(rule);
    Form2->AddText(text);
    CheckBoxWindow->setChecked(true);
}
