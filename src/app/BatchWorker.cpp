// The batch: the start and cancel button, the output-folder checks, the worker thread that runs
// every ticked profile over every source file, and the messages by which it reaches the window.
#include "KorvexUnit1.h"

#include "Appstrings.h"
#include "Component.h"
#include "Dialogs.h"
#include "GuiThread.h"
#include "KorvexUnit2.h"
#include "MainWindowMessages.h"
#include "Parameters.h"
#include "Paths.h"
#include "ProcessGroups.h"
#include "ProgressText.h"
#include "ReadyFiles.h"
#include "SectionLock.h"
#include "SpecialFolders.h"
#include "StringUtils.h"
#include "Taskbar.h"
#include "Termination.h"
#include "Transcoder.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <system_error>

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string Format1(const std::string& format, const std::string& value) {
    return StringReplaceAll(format, "%s", value);
}

// Fills the two %s of a message-table entry in order.
std::string Format2(const std::string& format, const std::string& first,
                    const std::string& second) {
    const size_t at = format.find("%s");
    if (at == std::string::npos) {
        return format;
    }
    return format.substr(0, at) + first + Format1(format.substr(at + 2), second);
}

// The folder of a source file: without the file name and the final delimiter, except at the root.
std::string SourceFolder(const std::string& source) {
    return ExtractFileDir(source);
}

} // namespace

void TForm1::ButtonProcessClick(QObject*) {
    if (ButtonProcess->text() == Q(Appstrings.Strings(1))) {
        StopRequested = true;
        return;
    }
    StopRequested = false;
    if (CheckBoxResultFolder->isChecked() && !CheckOutputFolder()) {
        return;
    }
    StartBatch();
}

bool TForm1::CheckOutputFolder() {
    if (Edit1->text().isEmpty()) {
        if (const auto videos = SpecialFolderPath(CSIDL_MYVIDEO)) {
            Edit1->setText(Q(*videos));
        }
    }
    if (Edit1->text().isEmpty() && (!ChooseOutputFolder() || Edit1->text().isEmpty())) {
        return false;
    }
    const std::string folder = Edit1->text().toStdString();
    if (DirectoryExists(folder)) {
        return true;
    }
    const QString text = Q(Format1(Appstrings.Strings(2), folder));
    const auto answer =
        Dialogs::MessageBox(this, QMessageBox::Warning, Q(Appstrings.Strings(3)), text,
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer != QMessageBox::Yes) {
        return false;
    }
    ForceDirectories(folder);
    return true;
}

void TForm1::StartBatch() {
    // A batch that the command line starts and ends tells its outcome by the exit code; until it
    // has ended, it counts as cancelled.
    if (IsCommandLineBatch()) {
        SetExitCode(1);
    }
    SetIdleState(false);
    Form2->Memo1->clear();
    Taskbar1->SetProgressState(TTaskBarProgressState::Normal);
    Taskbar1->SetProgressValue(0);
    JoinWorker();
    FWorkerEnded = false;
    try {
        FWorker = std::thread(&TForm1::ProcessThreadProc, this);
    } catch (const std::system_error&) {
        // Without a worker no end-of-batch message would come: go back to idle at once.
        SetIdleState(true);
        Taskbar1->SetProgressState(TTaskBarProgressState::None);
    }
}

void TForm1::JoinWorker() {
    if (FWorker.joinable()) {
        FWorker.join();
    }
}

bool TForm1::ChooseOutputFolder() {
    const QString folder =
        Dialogs::ExistingDirectory(this, Q(Appstrings.Strings(6)), Edit1->text());
    if (!folder.isEmpty()) {
        Edit1->setText(folder);
    }
    return true;
}

void TForm1::SetIdleState(bool idle) {
    IsIdle = idle;
    ButtonProcess->setText(idle ? Q(SavedProcessCaption) : Q(Appstrings.Strings(1)));
    ButtonProcess->repaint();
    QWidget* const inputs[] = {ListBox1,   ButtonAdd,           ButtonDelete, ButtonPlay,
                               ButtonInfo, ListViewPresets,     Edit1,        Button1,
                               ButtonHelp, CheckBoxResultFolder};
    for (QWidget* control : inputs) {
        control->setEnabled(idle);
    }
    if (idle) {
        Edit1->setEnabled(CheckBoxResultFolder->isChecked());
        Button1->setEnabled(Edit1->isEnabled());
    }
    QWidget* const results[] = {ListBoxResults, ButtonSend, ButtonFolder, ButtonPlayResult,
                                ButtonInfoResult};
    for (QWidget* control : results) {
        control->setEnabled(idle);
    }
}

void TForm1::ProcessThreadProc() {
    ProcessAll();
    PostMessage(this, WM_PROCESSING_DONE, 1, 0);
    FWorkerEnded = true;
}

void TForm1::StopWorker() {
    if (!FWorker.joinable()) {
        return;
    }
    StopRequested = true;
    const auto killAt = std::chrono::steady_clock::now() + ToolStopGrace;
    bool killed = false;
    // The worker may wait for the GUI thread to read a control, so keep serving it meanwhile.
    while (!FWorkerEnded) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // A tool that a termination signal stopped and that does not end holds the worker.
        if (!killed && !FStoppedGroups.empty() && std::chrono::steady_clock::now() > killAt) {
            SignalGroups(FStoppedGroups, SIGKILL);
            killed = true;
        }
    }
    // The end-of-batch message, handled meanwhile, may have joined it already.
    if (FWorker.joinable()) {
        FWorker.join();
    }
}

bool TForm1::IsCommandLineBatch() const {
    return MainParameters->GetValue(RunAtStartID).AsInteger() == 1 &&
           MainParameters->GetValue(ExitAfterID).AsInteger() == 1;
}

int TForm1::ReadyFilesCount() {
    SectionLock lock(ReadyFiles->FLock.get());
    return ReadyFiles->Count();
}

TForm1::TProfileRow TForm1::ReadTickedProfileRow(int row) {
    return RunOnGuiThread(this, [this, row] {
        TProfileRow result;
        for (int r = row; r < ListViewPresets->ItemCount(); ++r) {
            if (ListViewPresets->ItemChecked(r)) {
                result.Exists = true;
                result.Checked = true;
                result.Row = r;
                result.ProfileIndex = static_cast<int>(ListViewPresets->ItemData(r));
                result.Caption = ListViewPresets->ItemCaption(r).toStdString();
                break;
            }
        }
        return result;
    });
}

TForm1::TSourceRow TForm1::ReadSourceRow(int row) {
    return RunOnGuiThread(this, [this, row] {
        TSourceRow result;
        if (row < ListBox1->count()) {
            result.Exists = true;
            result.Source = ListBox1->item(row)->text().toStdString();
            result.UseFolder = CheckBoxResultFolder->isChecked();
            result.Folder = Edit1->text().toStdString();
        }
        return result;
    });
}

void TForm1::ProcessAll() {
    StopRequested = false;
    FBatchFailed = false;
    int job = -1;
    int batchStart = ReadyFilesCount();
    TotalStartTime = Now();
    for (int row = 0; !StopRequested; ++row) {
        const TProfileRow profile = ReadTickedProfileRow(row);
        if (!profile.Exists) {
            break;
        }
        row = profile.Row;
        int profileStart = ReadyFilesCount();
        for (int file = 0; !StopRequested; ++file) {
            const TSourceRow source = ReadSourceRow(file);
            if (!source.Exists) {
                break;
            }
            ++job;
            if (!RunJob(job, row, file, profile, source, profileStart, batchStart)) {
                StopRequested = true;
                break;
            }
            Form2->AddLine("\n");
        }
        PostProfileMail(profileStart);
    }
    if (!StopRequested) {
        SectionLock lock(ReadyFiles->FLock.get());
        PostMessage(this, WM_SHOW_RESULT_FOLDERS, static_cast<WPARAM>(batchStart),
                    ReadyFiles->Count() - 1);
    }
}

bool TForm1::RunJob(int job, int row, int file, const TProfileRow& profile,
                    const TSourceRow& source, int& profileStart, int& batchStart) {
    const std::string folder = source.UseFolder ? source.Folder : SourceFolder(source.Source);
    PostMessage(this, WM_JOB_START, static_cast<WPARAM>(job),
                static_cast<LPARAM>(((row & 0xFFFF) << 16) | (file & 0xFFFF)));
    const std::string rule(80, '-');
    Form2->AddLine(rule);
    Form2->AddLine(Format2(Appstrings.Strings(4), source.Source, profile.Caption));
    Form2->AddLine(rule);
    std::error_code ignored; // a missing program folder only moves where relative paths point
    std::filesystem::current_path(ExecutableDir(), ignored);
    std::vector<std::string> results;
    const int p = profile.ProfileIndex;
    const bool known = p >= 0 && p < Transcoder->Profiles->Count();
    JobPasses = known ? Transcoder->Profiles->Items(p)->PassCount : 1;
    LastProgress = -1;
    PassIndex = 1;
    const TTranscodeResult rc = Transcoder->Transcode(source.Source, folder, p, results);
    Form2->AddText(FOutputDecoder.Flush());
    if (rc == trDone && !StopRequested) {
        PostMessage(this, WM_JOB_PROGRESS, 0, 100);
        QStringList names;
        for (const std::string& name : results) {
            names << Q(name);
        }
        RecordReadyFiles(*ReadyFiles, names, known ? Transcoder->Profiles->Items(p)->PostAction : 0,
                         profileStart, batchStart);
        PostMessage(this, WM_RESULTS_CHANGED, 0, 0);
    }
    if (rc != trDone) {
        FBatchFailed = true;
    }
    if (rc != trDone && !FTerminating && MainParameters->GetValue(HiddenmodeID).AsInteger() == 0) {
        return AskAfterFailedJob(source.Source, profile.Caption);
    }
    return true;
}

bool TForm1::AskAfterFailedJob(const std::string& source, const std::string& caption) {
    RunOnGuiThread(this, [this] {
        if (!CheckBoxWindow->isChecked()) {
            CheckBoxWindow->click();
        }
    });
    const QString text = Q(Format2(Appstrings.Strings(5), source, caption));
    const QString title = Q(Appstrings.Strings(3));
    const LRESULT answer = SendMessage(this, WM_JOB_ERROR_PROMPT, reinterpret_cast<WPARAM>(&text),
                                       reinterpret_cast<LPARAM>(&title));
    return answer == IDYES;
}

void TForm1::PostProfileMail(int profileStart) {
    SectionLock lock(ReadyFiles->FLock.get());
    if (!StopRequested && profileStart < ReadyFiles->Count() &&
        ReadyFiles->Items(profileStart)->PostAction == 1) {
        PostMessage(this, WM_SEND_RESULTS, static_cast<WPARAM>(profileStart),
                    ReadyFiles->Count() - 1);
    }
}

bool TForm1::ReportProgress(int percent) {
    const int value = PassAwareProgress(percent, PassIndex, LastProgress, JobPasses);
    PostMessage(this, WM_JOB_PROGRESS, 0, value);
    return !StopRequested;
}

void TForm1::ReportOutput(std::string text) {
    Form2->AddText(FOutputDecoder.Decode(text));
}

void TForm1::WMJobErrorPrompt(TMessage& message) {
    // The program is ending on a signal: no question may hold its end.
    if (FTerminating) {
        message.Result = IDNO;
        return;
    }
    message.Result = IDYES;
    const auto* text = reinterpret_cast<const QString*>(message.WParam);
    const auto* caption = reinterpret_cast<const QString*>(message.LParam);
    if (text != nullptr && caption != nullptr && Tag(sLabelAfterAll) == 0) {
        const auto answer = Dialogs::MessageBox(this, QMessageBox::Critical, *caption, *text,
                                                QMessageBox::Yes | QMessageBox::No);
        message.Result = answer == QMessageBox::Yes ? IDYES : IDNO;
    }
}

void TForm1::WMStartOrQuit(TMessage& message) {
    // With the help command the program is already ending: no batch runs into that end.
    if (message.WParam == 0 && !TerminationRequested()) {
        ButtonProcessClick(ButtonProcess);
    } else if (message.WParam == 1) {
        RequestTermination();
    }
}

void TForm1::CountCheckedProfiles() {
    CheckedProfileCount = ListViewPresets->CheckedCount();
    const bool showsIdleCaption = ButtonProcess->text() == Q(SavedProcessCaption);
    UpdateProcessCaption();
    if (showsIdleCaption) {
        ButtonProcess->setText(Q(SavedProcessCaption));
    }
}

void TForm1::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_START_OR_QUIT:
        WMStartOrQuit(message);
        return;
    case WM_JOB_PROGRESS:
        WMJobProgress(message);
        return;
    case WM_JOB_START:
        WMJobStart(message);
        return;
    case WM_PROCESSING_DONE:
        WMProcessingDone(message);
        return;
    case WM_JOB_ERROR_PROMPT:
        WMJobErrorPrompt(message);
        return;
    case WM_SEND_RESULTS:
        WMSendResults(message);
        return;
    case WM_RESULTS_CHANGED:
        WMResultsChanged(message);
        return;
    case WM_SHOW_RESULT_FOLDERS:
        WMShowResultFolders(message);
        return;
    case WM_MOVING:
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
        WMMoveSize(message);
        return;
    case WM_DROPFILES:
        WMDropFiles(message);
        return;
    case WM_RUN_ON_GUI_THREAD:
        (*reinterpret_cast<std::function<void()>*>(message.WParam))();
        return;
    default:
        TFormBase::Dispatch(message);
    }
}
