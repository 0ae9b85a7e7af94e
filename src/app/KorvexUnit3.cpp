#include "app/KorvexUnit3.h"

#include "app/FormDesign.h"

#include <QCloseEvent>

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* owner) : TFormBase<QDialog>(owner) {
    InstallDesignFontSubstitutes();
    setupUi(this);
    // Border icons of the design: the system menu and the maximise box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    ApplyDesignSettings(this);
    // A modal run reads this before its loop starts, so it is set from the start and not only
    // when the close handler has decided.
    setAttribute(Qt::WA_DeleteOnClose);
}

TForm3::~TForm3() {
    if (Form3 == this)
        Form3 = nullptr;
}

void TForm3::FormClose(QObject*, TCloseAction& Action) {
    if (Action == caHide)
        Action = caFree;
}

void TForm3::closeEvent(QCloseEvent* event) {
    TCloseAction action = caHide;
    FormClose(this, action);
    if (action == caNone) {
        event->ignore();
        return;
    }
    setAttribute(Qt::WA_DeleteOnClose, action == caFree);
    TFormBase::closeEvent(event);
}
