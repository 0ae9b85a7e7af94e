#pragma once

#include "FormBase.h"
#include "ui_KorvexUnit3.h"

#include <QDialog>

// The help window: a text viewer with an OK button.
class TForm3 : public TFormBase<QDialog>, public Ui_TForm3 {
    Q_OBJECT
public:
    explicit TForm3(QWidget* owner = nullptr);
    ~TForm3() override;
};

extern TForm3* Form3;
