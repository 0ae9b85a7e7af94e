#include "KorvexUnit3.h"

#include "FormDesign.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* owner) : TFormBase<QDialog>(owner) {
    InstallDesignFontSubstitutes();
    setupUi(this);
    // Border icons of the design: the system menu and the maximise box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    ApplyDesignSettings(this);
}

TForm3::~TForm3() {
    if (Form3 == this)
        Form3 = nullptr;
}
