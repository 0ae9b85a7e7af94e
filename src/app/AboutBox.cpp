// The about box as the main window's help menu shows it.
#include "app/KorvexUnit1.h"

#include "app/KorvexUnit4.h"
#include "app/ProductInfo.h"
#include "appstrings/Appstrings.h"
#include "localisation/Saveloadstrings.h"
#include "ui/Dialogs.h"
#include "ui/QtText.h"

#include <QAction>
#include <QCursor>

namespace {

// The box goes where the lower-right corner of the donations link, as it stands now, lands at
// the pointer. Placing the client area rather than the frame gives the same spot without the
// frame's size, which the window manager tells only once the box has been shown.
void PlaceAtPointer(TForm4& box, QPoint pointer) {
    const QRect link = box.WebLabelDonations->geometry();
    const QPoint client(pointer.x() - link.left() - link.width(),
                        pointer.y() - link.top() - link.height());
    box.setGeometry(QRect(client, box.size()));
}

void SetAboutTexts(TForm4& box) {
    box.LabelTitle->setText(Q("Ostrel Trancoder " + GetVersionText(true)));
    const char* holder =
        LanguageCode == "RU" ? ProductInfo::RightsHolderCyrillic : ProductInfo::RightsHolderLatin;
    box.LabelCopyRight->setText(Q(Appstrings.Strings(TAppText::RightsHolderPrefix) + holder));
    box.WebLabel1->setText(Q(Appstrings.Strings(TAppText::WebSitePrefix) + ProductInfo::WebHost));
    box.WebLabelForum->setText(Q(Appstrings.Strings(TAppText::SupportForumCaption)));
    box.WebLabelDonations->setText(Q(Appstrings.Strings(TAppText::DonationsCaption)));
    box.AutoSizeLabels();
}

} // namespace

void TForm1::ActionAboutExecute(QObject*) {
    if (Form4 == nullptr) {
        Form4 = new TForm4();
        LoadLanguageFile(LanguageCode);
    }
    PlaceAtPointer(*Form4, QCursor::pos());
    Form4->setWindowTitle(ActionAbout->text());
    SetAboutTexts(*Form4);
    Dialogs::ShowModal(*Form4);
}
