#pragma once

#include "FormBase.h"
#include "MouseWheelHook.h"
#include "ui_KorvexUnit1.h"

class TOpenDialog;

// The main window: sources, profiles, the start button with the progress bars, results and the
// after-all choice, in the numbered steps of its labels.
class TForm1 : public TFormBase<QWidget>, public Ui_TForm1 {
    Q_OBJECT
public:
    explicit TForm1(QWidget* owner = nullptr);
    ~TForm1() override;

    // The form's mouse-wheel event, also raised by the log window: a turn over one of the lists
    // or the log scrolls that control, whichever control has the focus.
    void FormMouseWheel(QObject* Sender, TShiftState Shift, int WheelDelta, const QPoint& MousePos,
                        bool& Handled);

    // Components of the design that have no widget.
    TOpenDialog* OpenDialog1;
    QObject* ApplicationEvents1;

private:
    void CreateNonVisualComponents();
};

extern TForm1* Form1;
