#include "KorvexUnit4.h"

#include "FormDesign.h"

#include <QStringList>

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* owner) : TFormBase<QDialog>(owner) {
    InstallDesignFontSubstitutes();
    setupUi(this);
    // A dialog border with the system menu only.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    ImageCollection1 = new QObject(this);
    ImageCollection1->setObjectName(QStringLiteral("ImageCollection1"));
    ImageCollection1->setProperty("vclClass", QStringLiteral("TImageCollection"));
    ImageCollection1->setProperty("images", QStringList{QStringLiteral("Media64")});
    ApplyDesignSettings(this);
    AutoSizeLabels();
}

TForm4::~TForm4() {
    if (Form4 == this)
        Form4 = nullptr;
}

void TForm4::AutoSizeLabels() {
    for (QLabel* label : {LabelTitle, LabelCopyRight, WebLabel1, WebLabelForum, WebLabelDonations})
        label->adjustSize();
}
