// What the program does once a batch has ended without being cancelled: the choice under the
// label at the bottom of the main window, the actions themselves, and the log saved before the
// program closes itself or the machine is powered down.
#include "app/KorvexUnit1.h"

#include "app/KorvexUnit2.h"
#include "app/PowerManagement.h"
#include "app/SavedLog.h"
#include "app/Termination.h"
#include "platform/DetachedProcess.h"
#include "platform/Misc.h"
#include "platform/Paths.h"
#include "settings/Parameters.h"
#include "ui/Component.h"
#include "ui/QtText.h"
#include "ui/VclClass.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>

namespace {

// The label's Tag: the menu items' Tags, in menu order.
enum TAfterAllAction : int {
    AfterAllNothing = 0,
    AfterAllClose = 1,
    AfterAllPowerOff = 2,
    AfterAllHibernate = 3,
    AfterAllSuspend = 4,
    AfterAllCustom = 5,
};

} // namespace

void TForm1::ConnectAfterAllHandlers() {
    for (QAction* item : {MenuItemNothing, N10, N8, MenuItemHibernation, MenuItemSuspend,
                          MenuItemCustomAction, ActionChangeAfterAll}) {
        connect(item, &QAction::triggered, this,
                [this, item] { ActionChangeAfterAllExecute(item); });
    }
    // A right click opens the menu through the label's popup menu; a left click is handled here.
    sLabelAfterAll->installEventFilter(this);
}

bool TForm1::AfterAllLabelEvent(QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton ||
        !sLabelAfterAll->rect().contains(mouse->position().toPoint())) {
        return false;
    }
    sLabelAfterAllClick(sLabelAfterAll);
    return true;
}

void TForm1::ActionChangeAfterAllExecute(QObject* Sender) {
    // Only a menu item carries a choice; the action itself and a null sender change nothing.
    auto* item = qobject_cast<QAction*>(Sender);
    if (item == nullptr || VclClassName(Sender) != QStringLiteral("TMenuItem")) {
        return;
    }
    sLabelAfterAll->setText(item->text());
    SetTag(sLabelAfterAll, Tag(item));
}

void TForm1::sLabelAfterAllClick(QObject*) {
    PopupMenuAfterAll->popup(sLabelAfterAll->mapToGlobal(QPoint(0, 0)));
}

void TForm1::RunAfterAllAction() {
    switch (Tag(sLabelAfterAll)) {
    case AfterAllClose:
        SaveDebugLog();
        CloseAndTerminate();
        break;
    case AfterAllPowerOff:
        SaveDebugLog();
        EnableShutdownPrivilege();
        RequestPower(TPowerRequest::PowerOff);
        CloseAndTerminate();
        break;
    case AfterAllHibernate:
        SaveDebugLog();
        ActionChangeAfterAllExecute(MenuItemNothing);
        EnableShutdownPrivilege();
        RequestPower(TPowerRequest::Hibernate);
        break;
    case AfterAllSuspend:
        ActionChangeAfterAllExecute(MenuItemNothing);
        EnableShutdownPrivilege();
        RequestPower(TPowerRequest::Suspend);
        break;
    case AfterAllCustom:
        RunCustomAfterAction();
        break;
    default:
        break;
    }
}

void TForm1::RunCustomAfterAction() {
    SaveDebugLog();
    if (DataParameters->GetValue(CustomAfterActionResetActionID).AsBoolean()) {
        ActionChangeAfterAllExecute(MenuItemNothing);
    }
    EnableShutdownPrivilege();
    // The user's own command line: the shell is meant to read it. Whether it starts is not
    // examined, so a missing command leaves the program as it is.
    StartDetached(
        {"/bin/sh", "-c", DataParameters->GetValue(CustomAfterActionCommandID).AsString()});
}

void TForm1::CloseAndTerminate() {
    // The window is idle again, so it closes and its close handlers save the settings.
    close();
    RequestTermination();
}

void TForm1::SaveDebugLog() {
    const auto folder = SavedLogFolder();
    if (!folder) {
        return;
    }
    ForceDirectories(*folder);
    const std::string path = *folder + "/" + SavedLogFileName(QDateTime::currentDateTime());
    QString text;
    if (Form2 != nullptr) {
        Form2->FlushPendingText();
        text = Form2->Memo1->toPlainText();
    }
    WriteTextFile(path, S(text));
}

bool TForm1::WriteTextFile(const std::string& path, const std::string& data) {
    return SaveAnsiTextToFile(path, data);
}
