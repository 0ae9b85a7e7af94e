#pragma once

#include "ui/Events.h"
#include "ui/FormBase.h"
#include "ui_KorvexUnit3.h"

#include <QDialog>

class QCloseEvent;

// The help window: a text viewer with an OK button. Every instance destroys itself when it is
// closed, by its button, its system menu or the program, so its creator must not use it after a
// modal run or once the user may have closed it.
class TForm3 : public TFormBase<QDialog>, public Ui_TForm3 {
    Q_OBJECT
public:
    explicit TForm3(QWidget* owner = nullptr);
    ~TForm3() override;

    void FormClose(QObject* Sender, TCloseAction& Action);

protected:
    void closeEvent(QCloseEvent* event) override;
};

extern TForm3* Form3;
