// The upper half of the main window: the source list with its buttons, menu, dialog, drops and
// row dragging; the profile list's menu; the enabling rules; the output folder; the log window
// beside the main window; wheel routing and the splitter limits.
#include "app/KorvexUnit1.h"

#include "app/KorvexUnit2.h"
#include "app/OpenDialog.h"
#include "appstrings/Appstrings.h"
#include "ui/QtText.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>

#include <algorithm>

void TForm1::UpdateSourceButtons() {
    if (!IsIdle) {
        // Files dropped during a batch are taken, but the inputs stay locked until it ends.
        return;
    }
    const int rows = ListBox1->count();
    ButtonProcess->setEnabled(CheckedProfileCount != 0 && rows != 0);
    ButtonDelete->setEnabled(SelectedSourceRow() >= 0);
    ButtonPlay->setEnabled(rows != 0);
    ButtonInfo->setEnabled(rows != 0);
    ListViewPresets->setEnabled(rows != 0);
}

void TForm1::UpdateProfileButtons() {
    CountCheckedProfiles();
    ButtonProcess->setEnabled(CheckedProfileCount != 0 && ListBox1->count() != 0);
}

int TForm1::SelectedSourceRow() const {
    const QListWidgetItem* item = ListBox1->currentItem();
    return item != nullptr && item->isSelected() ? ListBox1->row(item) : -1;
}

void TForm1::ActionAddSourceExecute(QObject*) {
    OpenDialog1->Title = Q(Appstrings.Strings(TAppText::OpenFilesTitle));
    const bool accepted = OpenDialog1->Execute(this);
    repaint();
    if (!accepted) {
        return;
    }
    ListBox1->addItems(OpenDialog1->Files);
    if (ListBox1->count() > 0) {
        ListBox1->setCurrentRow(0);
    }
    UpdateSourceButtons();
}

void TForm1::WMDropFiles(TMessage& message) {
    const HDROP drop = UnpackDropFiles(message);
    const UINT count = DragQueryFileCount(drop);
    for (UINT i = 0; i < count; ++i) {
        ListBox1->addItem(DragQueryFile(drop, i));
    }
    DragFinish(drop);
    if (ListBox1->count() > 0 && SelectedSourceRow() < 0) {
        ListBox1->setCurrentRow(0);
    }
    UpdateSourceButtons();
}

void TForm1::ActionDeleteSourceExecute(QObject*) {
    const int row = SelectedSourceRow();
    if (ListBox1->count() == 0 || row < 0) {
        return;
    }
    delete ListBox1->takeItem(row);
    ListBox1->setCurrentRow(-1);
    UpdateSourceButtons();
}

void TForm1::ActionClearSrcExecute(QObject*) {
    ListBox1->clear();
    UpdateSourceButtons();
}

int TForm1::SourceRowAt(QPoint point) const {
    const QListWidgetItem* item = ListBox1->itemAt(point);
    return item != nullptr ? ListBox1->row(item) : -1;
}

void TForm1::DeleteDraggedRow() {
    const int row = SourceRowAt(DragStartPoint);
    if (row >= 0 && row < ListBox1->count()) {
        delete ListBox1->takeItem(row);
        UpdateSourceButtons();
    }
}

void TForm1::ButtonDeleteDragDrop(QObject* source) {
    if (source == ListBox1) {
        DeleteDraggedRow();
    }
}

void TForm1::ListBox1DragDrop(QObject* source, QPoint drop) {
    if (source != ListBox1) {
        return;
    }
    const int from = SourceRowAt(DragStartPoint);
    if (from < 0 || from >= ListBox1->count()) {
        return;
    }
    int to = SourceRowAt(drop);
    QListWidgetItem* moved = ListBox1->takeItem(from);
    if (to < 0 || to > ListBox1->count()) {
        to = ListBox1->count();
    }
    ListBox1->insertItem(to, moved);
    ListBox1->setCurrentRow(to);
}

void TForm1::ListBox1EndDrag(bool accepted, QPoint screenPoint) {
    if (accepted) {
        return;
    }
    const QRect window = frameGeometry();
    const bool inside =
        window.left() <= screenPoint.x() && screenPoint.x() <= window.left() + window.width() &&
        window.top() <= screenPoint.y() && screenPoint.y() <= window.top() + window.height();
    if (!inside) {
        DeleteDraggedRow();
    }
}

void TForm1::ListBox1Click(QObject*) {
    UpdateSourceButtons();
}

void TForm1::ActOnSelectedSource(void (TForm1::*action)(const QString&)) {
    if (ListBox1->count() == 0) {
        return;
    }
    if (SelectedSourceRow() < 0) {
        ListBox1->setCurrentRow(0);
    }
    (this->*action)(ListBox1->currentItem()->text());
}

void TForm1::ActionPlayExecute(QObject*) {
    ActOnSelectedSource(&TForm1::PlayFile);
}

void TForm1::ActionInfoExecute(QObject*) {
    ActOnSelectedSource(&TForm1::ShowFileInfo);
}

void TForm1::PopupMenuSourcePopup(QObject*) {
    if (!ListBox1->hasFocus()) {
        ListBox1->setFocus();
    }
    const int rows = ListBox1->count();
    MenuItemDelete->setVisible(rows > 0 && SelectedSourceRow() >= 0);
    MenuItemPlay->setVisible(rows > 0);
    MenuItemInfo->setVisible(rows > 0);
    MenuItemClearSrc->setVisible(rows > 0);
    MenuItemAdd->setVisible(true);
}

void TForm1::PopupMenu1Popup(QObject*) {
    if (!ListViewPresets->hasFocus()) {
        ListViewPresets->setFocus();
    }
}

void TForm1::SetAllTicks(bool ticked) {
    for (int i = 0; i < ListViewPresets->ItemCount(); ++i) {
        ListViewPresets->SetItemChecked(i, ticked);
    }
    UpdateProfileButtons();
}

void TForm1::N1Click(QObject*) {
    SetAllTicks(true);
}

void TForm1::N2Click(QObject*) {
    SetAllTicks(false);
}

void TForm1::ListViewPresetsItemChecked(int) {
    UpdateProfileButtons();
}

void TForm1::ChangeAllGroupStates(unsigned flag, bool set) {
    ListViewPresets->BeginUpdate();
    for (int g = 0; g < ListViewPresets->GroupCount(); ++g) {
        const unsigned state = ListViewPresets->GroupState(g);
        ListViewPresets->SetGroupState(g, set ? state | flag : state & ~flag);
    }
    ListViewPresets->EndUpdate();
}

void TForm1::MItemExpandAllClick(QObject*) {
    ChangeAllGroupStates(lgsCollapsed, false);
}

void TForm1::MItemCollapseAllClick(QObject*) {
    ChangeAllGroupStates(lgsCollapsed, true);
}

void TForm1::MItemHideClick(QObject*) {
    const int item = ListViewPresets->Selected();
    if (item < 0) {
        return;
    }
    const int group = ListViewPresets->FindGroupByID(ListViewPresets->ItemGroupID(item));
    if (group >= 0) {
        ListViewPresets->SetGroupState(group, ListViewPresets->GroupState(group) | lgsHidden);
    }
}

void TForm1::N12Click(QObject*) {
    ChangeAllGroupStates(lgsHidden, false);
}

void TForm1::CheckBoxResultFolderClick(QObject*) {
    Edit1->setEnabled(CheckBoxResultFolder->isChecked());
    Button1->setEnabled(Edit1->isEnabled());
}

void TForm1::Button1Click(QObject*) {
    ChooseOutputFolder();
}

void TForm1::CheckBoxWindowClick(QObject* sender) {
    if (Form2 == nullptr || CheckBoxWindow == nullptr) {
        return;
    }
    if (sender == nullptr) {
        Form2->resize(Form2->width(), height());
    }
    // The log window stays in front of the main window, so it goes beside it, narrower than its
    // design down to two thirds of it where need be, and over it only where even that leaves the
    // screen's free area, where it hides the fewest of its controls.
    const QSize border = FrameExtent(Form2, this);
    const QSize design = Form2->DesignSize();
    const QSize wanted(Form2->WantedWidth(), Form2->height());
    const QSize least((design.width() * 2 + 2) / 3, design.height());
    const QScreen* screen = this->screen();
    const QRect log =
        FrameBeside(frameGeometry(), wanted + border, least + border,
                    screen != nullptr ? screen->availableGeometry() : QRect(), ControlFrames(this));
    // Sized before it is placed, since a resize would turn the placement of its frame back into
    // one of its client.
    Form2->resize(log.size() - border);
    Form2->SetPlacedWidth(Form2->width(), wanted.width());
    MoveFrameTo(Form2, log.topLeft());
    // Until the log window is on the screen, the main window's frame stands in for its own,
    // which the window manager has yet to give it and which can differ (a maximised main window
    // has no side borders): placed again once, when it is on the screen. Not at every expose
    // after that, where a move of the user's would be undone, and where a window without a frame
    // of its own (no window manager) would never stop being placed.
    if (!Form2->isVisible() || AwaitsFirstExpose(Form2)) {
        AtNextExpose(Form2, [main = QPointer<TForm1>(this)] {
            if (main)
                main->CheckBoxWindowClick(main);
        });
    }
    if (CheckBoxWindow->isChecked()) {
        Form2->ShowDelayed(10);
    } else {
        Form2->hide();
    }
}

void TForm1::ApplicationEvents1Minimize(QObject*) {
    if (Form2 != nullptr) {
        Form2->hide();
    }
}

void TForm1::ApplicationEvents1Restore(QObject*) {
    CheckBoxWindowClick(nullptr);
}

void TForm1::WMMoveSize(TMessage& message) {
    if (message.Msg == WM_MOVING) {
        CheckBoxWindowClick(this);
    }
    TFormBase::Dispatch(message);
}

int TForm1::SplitterBottomCanResize(int height) const {
    height = std::min(height, this->height() -
                                  (PanelMain->minimumHeight() + SplitterBottom->handleWidth()));
    return std::max(height, PanelBottom->minimumHeight());
}

int TForm1::SplitterTopCanResize(int height) const {
    height = std::min(height, PanelMain->height() -
                                  (PanelMiddle->minimumHeight() + SplitterTop->handleWidth()));
    return std::max(height, PanelTop->minimumHeight());
}
