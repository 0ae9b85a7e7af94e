// The results list as a mirror of the produced files. Its actions and the profiles'
// post-actions are joined here when they are built; until then the list only shows the files.
#include "KorvexUnit1.h"

#include "ReadyFiles.h"
#include "SectionLock.h"

#include <QListWidget>
#include <QPushButton>

void TForm1::RefreshResults() {
    FillResultsList();
    const bool any = ListBoxResults->count() > 0;
    QWidget* const controls[] = {ListBoxResults, ButtonPlayResult, ButtonInfoResult, ButtonSend,
                                 ButtonFolder};
    for (QWidget* control : controls) {
        control->setEnabled(any);
    }
}

void TForm1::FillResultsList() {
    SectionLock lock(ReadyFiles->FLock.get());
    ListBoxResults->clear();
    for (int i = 0; i < ReadyFiles->Count(); ++i) {
        auto* row = new QListWidgetItem(ReadyFiles->Items(i)->FileName);
        row->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(ReadyFiles->Items(i))));
        ListBoxResults->addItem(row);
    }
}

void TForm1::WMResultsChanged(TMessage&) {
    RefreshResults();
}

// Not yet built: mailing a profile's results.
void TForm1::WMSendResults(TMessage&) {}

// Not yet built: showing a batch's results in their folders.
void TForm1::WMShowResultFolders(TMessage&) {}
