#pragma once

#include "FormBase.h"
#include "ui_KorvexUnit4.h"

#include <QDialog>

// The about box: the program's picture, title and version, the rights holder and three links.
class TForm4 : public TFormBase<QDialog>, public Ui_TForm4 {
    Q_OBJECT
public:
    explicit TForm4(QWidget* owner = nullptr);
    ~TForm4() override;

    // Sizes every label of the design to its text, as the design's labels do.
    void AutoSizeLabels();

    // The image collection of the design: the names of its images, the first one "Media64".
    QObject* ImageCollection1;
};

extern TForm4* Form4;
