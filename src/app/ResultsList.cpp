// The results list as a mirror of the produced files, with its remove and clear actions. The
// other actions and the profiles' post-actions are joined here when they are built.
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

void TForm1::ActionRemoveExecute(QObject*) {
    if (ListBoxResults->count() == 0 || ListBoxResults->selectedItems().isEmpty()) {
        return;
    }
    {
        SectionLock lock(ReadyFiles->FLock.get());
        for (int row = 0; row < ListBoxResults->count(); ++row) {
            const QListWidgetItem* item = ListBoxResults->item(row);
            if (!item->isSelected()) {
                continue;
            }
            // A row whose entry the worker has replaced meanwhile is no longer in the list.
            const auto* entry =
                static_cast<const TReadyFile*>(item->data(Qt::UserRole).value<void*>());
            const int index = ReadyFiles->IndexOf(entry);
            if (index >= 0) {
                ReadyFiles->Delete(index);
            }
        }
    }
    RefreshResults();
}

void TForm1::ActionClearExecute(QObject*) {
    {
        SectionLock lock(ReadyFiles->FLock.get());
        ReadyFiles->Clear();
    }
    RefreshResults();
}

void TForm1::WMResultsChanged(TMessage&) {
    RefreshResults();
}

// Not yet built: mailing a profile's results.
void TForm1::WMSendResults(TMessage&) {}

// Not yet built: showing a batch's results in their folders.
void TForm1::WMShowResultFolders(TMessage&) {}
