// The main window's side of a batch: the start and cancel button, the output-folder checks, the
// busy and idle states, the question after a failed job, and the table of window messages by
// which the batch reaches the window. The batch itself is TBatchWorker.
#include "app/KorvexUnit1.h"

#include "app/BatchWorker.h"
#include "app/KorvexUnit2.h"
#include "app/MainWindowBatchLink.h"
#include "app/NameOnDisk.h"
#include "app/Termination.h"
#include "app/TranscoderJobs.h"
#include "appstrings/Appstrings.h"
#include "platform/Paths.h"
#include "platform/SpecialFolders.h"
#include "platform/StringUtils.h"
#include "settings/Parameters.h"
#include "ui/Component.h"
#include "ui/Dialogs.h"
#include "ui/Messages.h"
#include "ui/QtText.h"
#include "ui/Taskbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

void TForm1::CreateBatchWorker() {
    jobs_ = std::make_unique<TTranscoderJobs>(*transcoder_);
    batchLink_ = std::make_unique<TMainWindowBatchLink>(*this);
    batch_ = std::make_unique<TBatchWorker>(*batchLink_, *batchLink_, *jobs_, *ReadyFiles,
                                            *MainParameters);
    // The cancel reaches the running tool at once, also one that prints nothing.
    transcoder_->ProcessByFfmpeg->StopDescriptor = batch_->ToolStopDescriptor();
}

void TForm1::DestroyBatchWorker() {
    // The worker may wait for the GUI thread to read a control, so keep serving it meanwhile.
    batch_->StopAndWait([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); });
    transcoder_->ProcessByFfmpeg->StopDescriptor = -1;
    batch_.reset();
    batchLink_.reset();
    jobs_.reset();
}

void TForm1::ButtonProcessClick(QObject*) {
    // The window's own state, not the button's caption: a language file applied during a batch
    // may give the cancel caption another text.
    if (!IsIdle) {
        batch_->RequestStop();
        return;
    }
    batch_->ClearStopRequest();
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
    const std::string folder = S(Edit1->text());
    // A folder whose name is not UTF-8 exists under its own name: it is not made again under
    // the edit's spelling, and its jobs are refused.
    if (DirectoryExists(NameOnDisk(folder))) {
        return true;
    }
    // Hidden mode runs unattended: no one would answer, so the folder that was named is made.
    if (MainParameters->GetValue(HiddenmodeID).AsInteger() != 0) {
        ForceDirectories(folder);
        return true;
    }
    const QString text =
        Q(StringReplaceAll(Appstrings.Strings(TAppText::CreateFolderQuestion), "%s", folder));
    const auto answer = Dialogs::MessageBox(
        this, QMessageBox::Warning, Q(Appstrings.Strings(TAppText::AttentionCaption)), text,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer != QMessageBox::Yes) {
        return false;
    }
    ForceDirectories(folder);
    return true;
}

void TForm1::StartBatch() {
    SetIdleState(false);
    Form2->Memo1->clear();
    Taskbar1->SetProgressState(TTaskBarProgressState::Normal);
    Taskbar1->SetProgressValue(0);
    const bool started = batch_->Start();
    // A batch that the command line starts and ends tells its outcome by the exit code; until it
    // has ended, it counts as cancelled.
    PassOnExitCode();
    if (!started) {
        // Without a worker no end-of-batch message would come: go back to idle at once.
        SetIdleState(true);
        Taskbar1->SetProgressState(TTaskBarProgressState::None);
    }
}

void TForm1::PassOnExitCode() {
    if (const std::optional<int> code = batch_->ExitCode()) {
        SetExitCode(*code);
    }
}

bool TForm1::ChooseOutputFolder() {
    const QString folder = Dialogs::ExistingDirectory(
        this, Q(Appstrings.Strings(TAppText::ChooseFolderTitle)), Edit1->text());
    if (!folder.isEmpty()) {
        Edit1->setText(folder);
    }
    return true;
}

void TForm1::SetIdleState(bool idle) {
    IsIdle = idle;
    ButtonProcess->setText(idle ? Q(SavedProcessCaption)
                                : Q(Appstrings.Strings(TAppText::CancelCaption)));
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

bool TForm1::ReportProgress(int percent) {
    return batch_->ReportProgress(percent);
}

void TForm1::ReportOutput(std::string text) {
    batch_->ReportOutput(std::move(text));
}

void TForm1::WMJobErrorPrompt(TMessage& message) {
    // The program is ending on a signal: no question may hold its end.
    if (batch_->Terminating()) {
        message.Result = IDNO;
        return;
    }
    message.Result = IDYES;
    const TJobErrorPrompt prompt = UnpackJobErrorPrompt(message);
    if (prompt.Text != nullptr && prompt.Caption != nullptr && Tag(sLabelAfterAll) == 0) {
        const auto answer =
            Dialogs::MessageBox(this, QMessageBox::Critical, Q(*prompt.Caption), Q(*prompt.Text),
                                QMessageBox::Yes | QMessageBox::No);
        message.Result = answer == QMessageBox::Yes ? IDYES : IDNO;
    }
}

void TForm1::WMStartOrQuit(TMessage& message) {
    const TStartOrQuit request = UnpackStartOrQuit(message);
    // With the help command the program is already ending: no batch runs into that end.
    if (request == TStartOrQuit::Start && !TerminationRequested()) {
        ButtonProcessClick(ButtonProcess);
    } else if (request == TStartOrQuit::Quit) {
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

void TForm1::TerminateOnSignal() {
    if (batch_->StopOnSignal(!IsIdle)) {
        RequestTermination();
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
    default:
        TFormBase::Dispatch(message);
    }
}
