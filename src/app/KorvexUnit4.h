#pragma once

#include "ui/Events.h"
#include "ui/FormBase.h"
#include "ui_KorvexUnit4.h"

#include <QDialog>

class QCloseEvent;

// The about box: the program's picture, title and version, the rights holder and three links.
// Created once and reused; closing it only hides it.
class TForm4 : public TFormBase<QDialog>, public Ui_TForm4 {
    Q_OBJECT
public:
    explicit TForm4(QWidget* owner = nullptr);
    ~TForm4() override;

    // Sizes every label of the design to its text, as the design's labels do.
    void AutoSizeLabels();

    void FormClose(QObject* Sender, TCloseAction& Action);
    void WebLabel1Click(QObject* Sender);
    void WebLabelForumClick(QObject* Sender);
    void WebLabelDonationsClick(QObject* Sender);
    // Underline on hover, for a label only.
    void WebLabelMouseEnter(QObject* Sender);
    void WebLabelMouseLeave(QObject* Sender);

    // The image collection of the design: the names of its images, the first one "Media64".
    QObject* ImageCollection1;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TForm4* Form4;
