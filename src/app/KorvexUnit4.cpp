/*
 * Builds the about box and makes its three web labels act as links. An event filter on those
 * labels underlines a label while the pointer is over it. It treats a left-button release inside a
 * label as a click, which opens the matching product address through the desktop opener. Closing
 * does nothing beyond the base close.
 */
#include "app/KorvexUnit4.h"

#include "app/DesktopPrograms.h"
#include "app/FormDesign.h"
#include "app/ProductInfo.h"
#include "ui/VclClass.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QStringList>
#include <QUrl>

TForm4* Form4 = nullptr;

namespace {

// The browser decides how to show the page. It is opened as the results are, so that the
// opener's own talk stays off our stderr and a page that no program opens is told in the log.
void OpenWebAddress(const char* address) {
    OpenUrlWithDesktop(QUrl(QString::fromLatin1(address)), std::string("open ") + address);
}

void SetUnderline(QObject* sender, bool underline) {
    // Only a sender whose class is TLabel is changed, so the cast below holds. Any other sender is
    // left alone.
    if (!InheritsVcl(sender, QStringLiteral("TLabel")))
        return;
    auto* label = static_cast<QLabel*>(sender);
    // font() returns a copy, so the changed font has to be set back on the label.
    QFont font = label->font();
    font.setUnderline(underline);
    label->setFont(font);
}

} // namespace

TForm4::TForm4(QWidget* owner) : TFormBase<QDialog>(owner) {
    InstallDesignFontSubstitutes();
    setupUi(this);
    // A dialog border with the system menu only.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // A child of the form, so it is deleted with it. Its class and image list are carried as
    // properties, as with the main window's components that have no widget.
    ImageCollection1 = new QObject(this);
    ImageCollection1->setObjectName(QStringLiteral("ImageCollection1"));
    ImageCollection1->setProperty("vclClass", QStringLiteral("TImageCollection"));
    ImageCollection1->setProperty("images", QStringList{QStringLiteral("Media64")});
    ApplyDesignSettings(this);
    // Runs after ApplyDesignSettings, so each label's size fits whatever text and font those
    // settings gave it.
    AutoSizeLabels();
    // Only these three labels are filtered, so eventFilter sees only their events.
    for (QLabel* link : {WebLabel1, WebLabelForum, WebLabelDonations})
        link->installEventFilter(this);
}

TForm4::~TForm4() {
    if (Form4 == this)
        Form4 = nullptr;
}

void TForm4::AutoSizeLabels() {
    for (QLabel* label : {LabelTitle, LabelCopyRight, WebLabel1, WebLabelForum, WebLabelDonations})
        label->adjustSize();
}

// Leaves the action as caHide, so closeEvent does nothing beyond the base close.
void TForm4::FormClose(QObject*, TCloseAction&) {}

void TForm4::closeEvent(QCloseEvent* event) {
    TCloseAction action = caHide;
    FormClose(this, action);
    TFormBase::closeEvent(event);
}

void TForm4::WebLabel1Click(QObject*) {
    OpenWebAddress(ProductInfo::WebSiteUrl);
}

void TForm4::WebLabelForumClick(QObject*) {
    OpenWebAddress(ProductInfo::ForumUrl);
}

void TForm4::WebLabelDonationsClick(QObject*) {
    OpenWebAddress(ProductInfo::DonationsUrl);
}

void TForm4::WebLabelMouseEnter(QObject* Sender) {
    SetUnderline(Sender, true);
}

void TForm4::WebLabelMouseLeave(QObject* Sender) {
    SetUnderline(Sender, false);
}

// A label has no click of its own: a left-button release over it is one.
bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
        WebLabelMouseEnter(watched);
        break;
    case QEvent::Leave:
        WebLabelMouseLeave(watched);
        break;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        auto* label = static_cast<QWidget*>(watched);
        // A press dragged off the label is no click. For example, a release at (-3, 5) falls
        // outside rect() and is ignored.
        if (mouse->button() != Qt::LeftButton ||
            !label->rect().contains(mouse->position().toPoint()))
            break;
        if (watched == WebLabel1)
            WebLabel1Click(watched);
        else if (watched == WebLabelForum)
            WebLabelForumClick(watched);
        else if (watched == WebLabelDonations)
            WebLabelDonationsClick(watched);
        break;
    }
    default:
        break;
    }
    // The base result is returned, so the labels still get their enter, leave and release events.
    return TFormBase::eventFilter(watched, event);
}
