#include "app/KorvexUnit2.h"

#include "app/FormDesign.h"
#include "app/KorvexUnit1.h"
#include "app/MemoLines.h"
#include "app/Windowtools.h"
#include "ui/Messages.h"
#include "ui/WindowPlacement.h"

#include <QTimer>

TForm2* Form2 = nullptr;

namespace {

// Text written with CR LF line ends is shown with the platform's line break.
QString toMemoText(const std::string& text) {
    QString converted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    converted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return converted;
}

} // namespace

TForm2::TForm2(QWidget* owner) : TFormBase<QWidget>(owner) {
    InstallDesignFontSubstitutes();
    setupUi(this);
    TimerShow = new QTimer(this);
    TimerShow->setObjectName(QStringLiteral("TimerShow"));
    ApplyDesignSettings(this);
    connect(TimerShow, &QTimer::timeout, this, [this] { TimerShowTimer(TimerShow); });
    connect(N1, &QAction::triggered, this, [this] { N1Click(N1); });
    new TFormMouseWheelHook(
        this, [this](QObject* sender, TShiftState shift, int delta, const QPoint& pos,
                     bool& handled) { FormMouseWheel(sender, shift, delta, pos, handled); });

    FLock = std::make_unique<TCriticalSection>();
    FPendingText.clear();
    Memo1->clear();

    TCreateParams params = DefaultCreateParams(this);
    CreateParams(params);
    ApplyCreateParams(this, params);
    designSize_ = size();
}

TForm2::~TForm2() {
    FPendingText.clear();
    FLock.reset();
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::CreateParams(TCreateParams& Params) {
    Params.WndParent = Form1;
    AdjustFormCreateSize(this, Params);
}

void TForm2::AddLine(const std::string& text) {
    SectionLock lock(FLock.get());
    if (text.empty())
        return;
    const bool drainPending = !FPendingText.empty();
    if (FPendingText.empty()) {
        FPendingText = text;
        pendingStartsLine_ = true;
    } else {
        FPendingText += "\n" + text;
    }
    // The first message posted after the buffer filled moves all of it, so a further message
    // would find nothing; posting none keeps a flooding tool from starving the GUI's timers.
    if (!drainPending)
        PostMessage(this, PackLogAddLine());
}

void TForm2::AddText(const std::string& text) {
    SectionLock lock(FLock.get());
    if (text.empty())
        return;
    const bool drainPending = !FPendingText.empty();
    if (!drainPending)
        pendingStartsLine_ = false;
    FPendingText += text;
    if (!drainPending)
        PostMessage(this, PackLogAddText());
}

// At most this much pending text is moved into the memo per message, so that a tool that
// floods the log never blocks the GUI thread for long.
constexpr size_t MaxDrainBytes = 64 * 1024;

namespace {

// Where to cut a slice of at most MaxDrainBytes: after the last line break inside it, else at
// a character boundary that splits neither a UTF-8 sequence nor a CR LF pair.
size_t SliceEnd(const std::string& text) {
    if (text.size() <= MaxDrainBytes)
        return text.size();
    const size_t lineBreak = text.rfind('\n', MaxDrainBytes - 1);
    if (lineBreak != std::string::npos)
        return lineBreak + 1;
    size_t end = MaxDrainBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    if (end > 0 && text[end - 1] == '\r')
        --end;
    return end;
}

} // namespace

std::string TForm2::TakePendingText(bool& asLines) {
    SectionLock lock(FLock.get());
    asLines = pendingStartsLine_ && !drainContinues_;
    const size_t end = SliceEnd(FPendingText);
    std::string taken;
    if (end == FPendingText.size()) {
        taken.swap(FPendingText);
        drainContinues_ = false;
    } else {
        taken = FPendingText.substr(0, end);
        FPendingText.erase(0, end);
        drainContinues_ = true;
        // The buffer stays filled, so no append posts; this message moves the next slice.
        PostMessage(this, PackLogAddText());
    }
    return taken;
}

void TForm2::WMAddLine(TMessage&) {
    // A line message that finds nothing left still takes the caret to the end.
    if (!MovePendingSlice())
        MoveMemoCaretToEnd(Memo1);
}

void TForm2::WMAddText(TMessage&) {
    MovePendingSlice();
}

// The kind of the append that filled the empty buffer decides how its text joins the memo, not
// the message that happens to move it: a flush may have moved the text before its message came.
bool TForm2::MovePendingSlice() {
    bool asLines = false;
    const std::string pending = TakePendingText(asLines);
    if (pending.empty())
        return false;
    if (asLines) {
        TMemoUpdate update(Memo1);
        AddMemoLines(Memo1, toMemoText(pending));
    } else {
        AppendContinuedText(toMemoText(pending));
    }
    MoveMemoCaretToEnd(Memo1);
    return true;
}

void TForm2::FlushPendingText() {
    for (;;) {
        {
            SectionLock lock(FLock.get());
            if (FPendingText.empty())
                return;
        }
        MovePendingSlice();
    }
}

void TForm2::AppendContinuedText(const QString& text) {
    const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'));
    const QString head = lineBreak < 0 ? text : text.left(lineBreak);
    const QString tail = lineBreak < 0 ? QString() : text.mid(lineBreak + 1);
    TMemoUpdate update(Memo1);
    if (!head.isEmpty())
        AppendToLastMemoLine(Memo1, head);
    if (lineBreak >= 0)
        AddMemoLines(Memo1, tail);
}

void TForm2::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_LOG_ADD_LINE:
        WMAddLine(message);
        break;
    case WM_LOG_ADD_TEXT:
        WMAddText(message);
        break;
    default:
        TFormBase::Dispatch(message);
    }
}

void TForm2::N1Click(QObject* /*Sender*/) {
    Memo1->clear();
}

void TForm2::ShowDelayed(int interval) {
    TimerShow->stop();
    showWaits_ = 0;
    TimerShow->setInterval(interval);
    TimerShow->start();
}

void TForm2::TimerShowTimer(QObject* /*Sender*/) {
    if (!TimerShow->isActive())
        return;
    // Shown before the window manager has framed the main window, the log window would be
    // unframed itself when the main window's first move places it, and the manager would then
    // put its client area, not its frame, beside the main window: it waits for that framing,
    // a few seconds at most. A minimised main window has nothing to wait for.
    if (AwaitsFirstExpose(Form1) && ++showWaits_ < MaxShowWaits)
        return;
    TimerShow->stop();
    showWaits_ = 0;
    show();
}

void TForm2::FormMouseWheel(QObject* Sender, TShiftState Shift, int WheelDelta,
                            const QPoint& MousePos, bool& Handled) {
    if (Form1)
        Form1->FormMouseWheel(Sender, Shift, WheelDelta, MousePos, Handled);
}
