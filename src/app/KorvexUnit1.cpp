/*
 * Builds the main window in a fixed order: the design is built, then the open dialog and the
 * application-events object it lacks, then the settings, actions and a mouse-wheel hook, and last
 * ConstructMainWindow's own steps. The wheel hook sends each turn to FormMouseWheel, which passes
 * it on over the three lists and the log window's memo.
 */
#include "app/KorvexUnit1.h"

#include "app/BatchWorker.h"
#include "app/FormDesign.h"
#include "app/KorvexUnit2.h"
#include "app/MainWindowBatchLink.h"
#include "app/OpenDialog.h"
#include "app/TranscoderJobs.h"
#include "app/Windowtools.h"
#include "ui/ActionLink.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* owner) : TFormBase<QWidget>(owner) {
    InstallDesignFontSubstitutes();
    setupUi(this);
    CreateNonVisualComponents();
    ApplyDesignSettings(this);
    LinkActions(this);
    new TFormMouseWheelHook(
        this, [this](QObject* sender, TShiftState shift, int delta, const QPoint& pos,
                     bool& handled) { FormMouseWheel(sender, shift, delta, pos, handled); });
    ConstructMainWindow();
}

// The global is cleared only when it names this instance, so a pointer to another main window is
// left as it is.
TForm1::~TForm1() {
    DestroyMainWindow();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::CreateNonVisualComponents() {
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    // The filter alternates a shown name and its patterns, so the dialog offers two choices: the
    // listed media extensions, and every file.
    OpenDialog1->Filter = QStringLiteral(
        "*.avi;*.mpg;*.mp4;*.flv;*.mov;*.vob;*mkv;*.ts;*.m2ts;*.mpeg;*.m2p;*.mxf|"
        "*.avi;*.mpg;*.mp4;*.flv;*.mov;*.vob;*mkv;*.ts;*.m2ts;*.mpeg;*.m2p;*.mxf|*.*|*.*");
    OpenDialog1->Options = TOpenDialog::ofHideReadOnly | TOpenDialog::ofAllowMultiSelect |
                           TOpenDialog::ofFileMustExist | TOpenDialog::ofEnableSizing;
    OpenDialog1->Title = QStringLiteral("Выберите медиафайлы для обработки");

    ApplicationEvents1 = new QObject(this);
    ApplicationEvents1->setObjectName(QStringLiteral("ApplicationEvents1"));
    ApplicationEvents1->setProperty("vclClass", QStringLiteral("TApplicationEvents"));
}

void TForm1::FormMouseWheel(QObject* /*Sender*/, TShiftState Shift, int WheelDelta,
                            const QPoint& MousePos, bool& Handled) {
    // The count of 4 passed below must match this array. Without a log window the fourth entry is
    // nullptr.
    QWidget* const controls[] = {ListBox1, ListViewPresets, ListBoxResults,
                                 Form2 ? Form2->Memo1 : nullptr};
    RouteMouseWheel(nullptr, Shift, WheelDelta, MousePos, Handled, controls, 4);
}
