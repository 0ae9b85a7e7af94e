// The results list: a mirror of the produced files with the actions on the selected ones (open,
// play, information, e-mail, folder, remove, clear), the right-click selection and its menu, and
// the profiles' post-actions that the batch worker asks for.
#include "app/KorvexUnit1.h"

#include "app/DesktopPrograms.h"
#include "app/FormDesign.h"
#include "app/ReadyFiles.h"
#include "app/ResultRows.h"
#include "app/Shellactions.h"
#include "engine/KXProfile.h"
#include "platform/Paths.h"
#include "ui/Events.h"
#include "ui/Messages.h"
#include "ui/QtText.h"
#include "ui/SectionLock.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include <functional>

namespace {

QString FolderPart(const QString& path) {
    return Q(ExtractFileDir(S(path)));
}

QString NamePart(const QString& path) {
    return Q(ExtractFileName(S(path)));
}

// Calls act once per distinct folder of paths, in the order the folders first occur, with that
// folder and its paths in their order. sameFolder decides whether two folder parts are one.
void ForEachFolder(QStringList paths,
                   const std::function<bool(const QString&, const QString&)>& sameFolder,
                   const std::function<void(const QString&, const QStringList&)>& act) {
    while (!paths.isEmpty()) {
        const QString folder = FolderPart(paths.first());
        QStringList group;
        for (auto it = paths.begin(); it != paths.end();) {
            if (sameFolder(FolderPart(*it), folder)) {
                group << *it;
                it = paths.erase(it);
            } else {
                ++it;
            }
        }
        act(folder, group);
    }
}

QStringList NameParts(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths)
        names << NamePart(path);
    return names;
}

// The results can be used as soon as there is one, also while a batch runs.
void EnableResultsControls(TForm1& form) {
    const bool any = form.ListBoxResults->count() > 0;
    QWidget* const controls[] = {form.ListBoxResults, form.ButtonPlayResult, form.ButtonInfoResult,
                                 form.ButtonSend, form.ButtonFolder};
    for (QWidget* control : controls) {
        control->setEnabled(any);
    }
}

} // namespace

void TForm1::RefreshResults() {
    FillResultsList();
    EnableResultsControls(*this);
}

void TForm1::FillResultsList() {
    SectionLock lock(ReadyFiles->FLock.get());
    FillResultRows(*ListBoxResults, *ReadyFiles);
    // Every change made so far is in the rows now.
    ReadyFiles->Changes.clear();
}

// A job's results: only the rows of what it changed, not the list filled again, and the lock
// only to take the changes, since the worker records the next job's under it.
void TForm1::WMResultsChanged(TMessage&) {
    std::vector<TReadyFileChange> changes;
    {
        SectionLock lock(ReadyFiles->FLock.get());
        changes.swap(ReadyFiles->Changes);
    }
    FollowResultChanges(*ListBoxResults, changes);
    EnableResultsControls(*this);
}

void TForm1::ConnectResultsList() {
    const std::pair<QAction*, void (TForm1::*)(QObject*)> actions[] = {
        {ActionOpenRes, &TForm1::ActionOpenResExecute},
        {ActionPlayRes, &TForm1::ActionPlayResExecute},
        {ActionInfoRes, &TForm1::ActionInfoResExecute},
        {ActionEmail, &TForm1::ActionEmailExecute},
        {ActionFolder, &TForm1::ActionFolderExecute},
    };
    for (const auto& [action, handler] : actions) {
        connect(action, &QAction::triggered, this,
                [this, action, handler = handler] { (this->*handler)(action); });
    }
    SetOnDblClick(ListBoxResults, [this](QObject* sender) { ActionOpenResExecute(sender); });
    connect(PopupMenuResults, &QMenu::aboutToShow, this,
            [this] { PopupMenuResultsPopup(PopupMenuResults); });
    ListBoxResults->viewport()->installEventFilter(this);
}

bool TForm1::ResultsListEvent(QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::RightButton)
        return false;
    ListBoxResultsMouseDown(press->position().toPoint());
    // The list box itself does nothing with the right button; the menu comes on its own event.
    return true;
}

void TForm1::ListBoxResultsMouseDown(QPoint point) {
    QListWidgetItem* row = ListBoxResults->itemAt(point);
    if (row == nullptr || row->isSelected())
        return;
    ListBoxResults->setCurrentItem(row, QItemSelectionModel::ClearAndSelect);
}

void TForm1::PopupMenuResultsPopup(QObject*) {
    if (auto* component = qobject_cast<QWidget*>(PopupComponent(PopupMenuResults));
        component != nullptr && !component->hasFocus()) {
        component->setFocus();
    }
    const bool rows = ListBoxResults->count() > 0;
    const bool selected = rows && !ListBoxResults->selectedItems().isEmpty();
    for (QAction* item :
         {MenuItemPlayRes, MenuItemInfoRes, MenuItemEmail, MenuItemFolder, MenuItemRemove}) {
        item->setVisible(selected);
    }
    MenuItemClear->setVisible(rows);
    ActionOpenRes1->setVisible(true);
}

QStringList TForm1::SelectedResultPaths() const {
    QStringList paths;
    for (int row = 0; row < ListBoxResults->count(); ++row) {
        if (ListBoxResults->item(row)->isSelected())
            paths << ListBoxResults->item(row)->text();
    }
    return paths;
}

void TForm1::ActOnSelectedResults(const std::function<void(const QString&)>& act) {
    if (ListBoxResults->count() == 0)
        return;
    SectionLock lock(ReadyFiles->FLock.get());
    if (ListBoxResults->selectedItems().isEmpty())
        ListBoxResults->item(0)->setSelected(true);
    for (const QString& path : SelectedResultPaths())
        act(path);
}

void TForm1::ActionOpenResExecute(QObject*) {
    ActOnSelectedResults([](const QString& path) { OpenWithDesktop(path, "open " + S(path)); });
}

void TForm1::ActionPlayResExecute(QObject*) {
    ActOnSelectedResults([this](const QString& path) { PlayFile(path); });
}

void TForm1::ActionInfoResExecute(QObject*) {
    ActOnSelectedResults([this](const QString& path) { ShowFileInfo(path); });
}

void TForm1::ActionEmailExecute(QObject*) {
    if (ListBoxResults->count() == 0 || ListBoxResults->selectedItems().isEmpty())
        return;
    SectionLock lock(ReadyFiles->FLock.get());
    ForEachFolder(
        SelectedResultPaths(), [](const QString& a, const QString& b) { return a == b; },
        [](const QString& folder, const QStringList& paths) {
            const QStringList names = NameParts(paths);
            ShellSendFilesByMail(folder, &names);
        });
}

void TForm1::ActionFolderExecute(QObject*) {
    if (ListBoxResults->count() == 0 || ListBoxResults->selectedItems().isEmpty())
        return;
    SectionLock lock(ReadyFiles->FLock.get());
    ForEachFolder(
        SelectedResultPaths(), [](const QString& a, const QString& b) { return S(a) == S(b); },
        [](const QString&, const QStringList& paths) { ShellOpenFolderAndSelectFiles(&paths); });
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
            const int index = ReadyFiles->IndexOf(ResultRowEntry(item));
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

bool TForm1::InResultsRange(int first, int last) const {
    const int n = ReadyFiles->Count();
    return first >= 0 && first < n && last >= 0 && last < n && last >= first;
}

void TForm1::SendResultsByEmail(int first, int last, bool onlyEmail) {
    SectionLock lock(ReadyFiles->FLock.get());
    if (!InResultsRange(first, last))
        return;
    QString folder;
    QStringList group;
    for (int i = first; i <= last; ++i) {
        const TReadyFile* entry = ReadyFiles->Items(i);
        if (onlyEmail && entry->PostAction != PostActionEmail)
            continue;
        if (group.isEmpty())
            folder = FolderPart(entry->FileName);
        // One message takes the files of one folder: entries elsewhere are left out.
        if (FolderPart(entry->FileName) == folder)
            group << NamePart(entry->FileName);
    }
    if (!group.isEmpty())
        ShellSendFilesByMail(folder, &group);
}

void TForm1::ShowResultsInFolders(int first, int last, bool onlyFolder) {
    SectionLock lock(ReadyFiles->FLock.get());
    if (!InResultsRange(first, last))
        return;
    QStringList paths;
    for (int i = first; i <= last; ++i) {
        const TReadyFile* entry = ReadyFiles->Items(i);
        if (!onlyFolder || entry->PostAction == PostActionFolder)
            paths << entry->FileName;
    }
    if (!paths.isEmpty())
        ShellOpenFolderAndSelectFiles(&paths);
}

void TForm1::WMSendResults(TMessage& message) {
    const TResultRange range = UnpackResultRange(message);
    SendResultsByEmail(range.First, range.Last, true);
}

void TForm1::WMShowResultFolders(TMessage& message) {
    const TResultRange range = UnpackResultRange(message);
    ShowResultsInFolders(range.First, range.Last, true);
}
