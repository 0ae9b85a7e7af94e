// The progress display of the main window: both bars with their texts, the taskbar value and
// the start button's caption, driven by the batch worker's messages.
#include "app/KorvexUnit1.h"

#include "app/BatchWorker.h"
#include "app/ProgressText.h"
#include "app/Termination.h"
#include "appstrings/Appstrings.h"
#include "platform/StringUtils.h"
#include "settings/Parameters.h"
#include "ui/Component.h"
#include "ui/Messages.h"
#include "ui/QtText.h"
#include "ui/Taskbar.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace {

// What draws a bar's text: the label that the window puts on it, in the label's own font (the
// style sheet gives it one that is not the window's), else the bar itself.
const QWidget* BarTextWidget(const QProgressBar* bar) {
    const QWidget* label = bar->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    return label != nullptr ? label : bar;
}

} // namespace

void TForm1::UpdateProcessCaption() {
    SavedProcessCaption = StringReplaceAll(Appstrings.Strings(TAppText::ProcessCaption), "%d",
                                           std::to_string(CheckedProfileCount));
}

QString TForm1::FitTextToBar(QProgressBar* bar, const QString& text, bool cutAfterHead,
                             int headLength, int tailLength) {
    const QWidget* drawer = BarTextWidget(bar);
    const int limit = drawer->contentsRect().width() * 5 / 6;
    const QFontMetrics metrics = drawer->fontMetrics();
    return FitTextToWidth(
        text, cutAfterHead, headLength, tailLength, limit,
        [&metrics](const QString& shown) { return metrics.horizontalAdvance(shown); });
}

void TForm1::WMJobStart(TMessage& message) {
    const auto [job, profileRow, fileRow] = UnpackJobStart(message);
    if (fileRow < ListBox1->count()) {
        ListBox1->setCurrentRow(fileRow);
        CurrentFileName = ListBox1->item(fileRow)->text();
        ProgressbarTotal->setValue(BatchStartPosition(job, ListBox1->count(), CheckedProfileCount));
        SetTag(ProgressbarTotal, ProgressbarTotal->value());
        Taskbar1->SetProgressValue(ProgressbarTotal->value());
        JobStartTime = Now();
    }
    if (profileRow < ListViewPresets->ItemCount()) {
        ListViewPresets->SetSelected(profileRow);
        CurrentProfileTitle = ListViewPresets->ItemCaption(profileRow);
        ProgressBar1->setValue(0);
        JobStartTime = Now();
    }
}

void TForm1::WMJobProgress(TMessage& message) {
    const LPARAM value = UnpackJobProgress(message);
    if (value < 0 || value > 100) {
        return;
    }
    const int percent = static_cast<int>(value);
    ProgressBar1->setValue(percent);
    const QString jobHead =
        QStringLiteral("%1% [%2/%3] - ")
            .arg(ProgressBar1->value())
            .arg(Q(ElapsedText(JobStartTime)), Q(EstimatedTotalText(JobStartTime, percent)));
    LabelProgressbar1->setText(FitTextToBar(ProgressBar1, jobHead + CurrentProfileTitle, false,
                                            static_cast<int>(jobHead.size()), 0));

    const int total =
        BatchPosition(Tag(ProgressbarTotal), percent, ListBox1->count(), CheckedProfileCount);
    ProgressbarTotal->setValue(total);
    const double totalStart = batch_->TotalStartTime();
    const QString totalHead =
        QStringLiteral("%1% [%2/%3] (")
            .arg(ProgressbarTotal->value())
            .arg(Q(ElapsedText(totalStart)), Q(EstimatedTotalText(totalStart, total)));
    LabelProgressbar2->setText(FitTextToBar(ProgressbarTotal,
                                            totalHead + CurrentFileName + QStringLiteral(")"), true,
                                            static_cast<int>(totalHead.size()), 1));
    Taskbar1->SetProgressValue(ProgressbarTotal->value());
}

void TForm1::WMProcessingDone(TMessage&) {
    batch_->Join();
    SetIdleState(true);
    LabelProgressbar1->clear();
    LabelProgressbar2->clear();
    if (batch_->StopRequested()) {
        ProgressBar1->setValue(0);
        ProgressbarTotal->setValue(0);
    } else if (batch_->LastJobSucceeded()) {
        // The integer steps of the jobs fall short of 100 whenever the job count does not divide
        // it (twelve jobs would end at 99). The worker knows how the last job ended: a tool that
        // reported 100 % can still fail.
        ProgressbarTotal->setValue(100);
    }
    Taskbar1->SetProgressState(TTaskBarProgressState::None);
    RefreshResults();
    PassOnExitCode();
    if (MainParameters->GetValue(ExitAfterID).AsInteger() == 1) {
        PostMessage(this, PackStartOrQuit(TStartOrQuit::Quit));
    }
    if (!batch_->StopRequested()) {
        RunAfterAllAction();
    }
}
