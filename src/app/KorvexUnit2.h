#pragma once

#include "app/CreateParams.h"
#include "app/MouseWheelHook.h"
#include "ui/FormBase.h"
#include "ui/SectionLock.h"
#include "ui_KorvexUnit2.h"

#include <QSize>

#include <memory>
#include <string>

class QTimer;

// The log window: the tools' console output and the program's headers. Any thread may append;
// the text waits in a pending buffer under the window's lock until the GUI thread moves all of
// it into the memo.
class TForm2 : public TFormBase<QWidget>, public Ui_TForm2 {
    Q_OBJECT
public:
    explicit TForm2(QWidget* owner = nullptr);
    ~TForm2() override;

    // Queues whole line(s), LF between lines. Any thread.
    void AddLine(const std::string& text);
    // Queues text that continues the last line; LF starts a new line. Any thread.
    void AddText(const std::string& text);
    // Moves all queued text into the memo now, on the GUI thread, so that the memo's text is
    // the whole log (the queued messages move it in slices otherwise).
    void FlushPendingText();
    // Shows the window once interval milliseconds have passed; a new call restarts the wait.
    void ShowDelayed(int interval);
    // The client size the window was created with: its design, scaled to the text size.
    QSize DesignSize() const { return designSize_; }
    // The client width the window is to have where there is room for it: its design width, or
    // the width the user gave it. A placement that narrowed it to fit leaves that width as it was.
    int WantedWidth() const { return width() == placedWidth_ ? wantedWidth_ : width(); }
    // Records the width a placement gave the window and the width that it wanted.
    void SetPlacedWidth(int placed, int wanted) {
        placedWidth_ = placed;
        wantedWidth_ = wanted;
    }

    void N1Click(QObject* Sender);
    void TimerShowTimer(QObject* Sender);
    void FormMouseWheel(QObject* Sender, TShiftState Shift, int WheelDelta, const QPoint& MousePos,
                        bool& Handled);

    void Dispatch(TMessage& message) override;

    QTimer* TimerShow;

protected:
    virtual void CreateParams(TCreateParams& Params);

private:
    void WMAddLine(TMessage& message);
    void WMAddText(TMessage& message);
    std::string TakePendingText(bool& asLines);
    bool MovePendingSlice();
    void AppendContinuedText(const QString& text);

    std::unique_ptr<TCriticalSection> FLock;
    // Set while a large pending text is moved in slices: the next slice continues the memo's
    // last line, whichever message moves it.
    bool drainContinues_ = false;
    std::string FPendingText;
    // Whether the append that filled the empty buffer queued whole lines.
    bool pendingStartsLine_ = false;
    QSize designSize_;
    int placedWidth_ = -1;
    int wantedWidth_ = 0;
    // GUI thread only: the turns of the show timer spent waiting for the main window's frame.
    int showWaits_ = 0;
    static constexpr int MaxShowWaits = 300;
};

extern TForm2* Form2;
