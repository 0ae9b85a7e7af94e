/*
 * Serves as the batch worker's source of rows and its sink for reports. Each read runs a lambda on
 * the GUI thread through RunOnGuiThread, so it sees the controls as they are at that moment.
 * Reports reach the main window as posted or sent messages, and text goes to the log window Form2.
 */
#include "app/MainWindowBatchLink.h"

#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"
#include "ui/GuiThread.h"
#include "ui/QtText.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

TProfileRow TMainWindowBatchLink::TickedProfileRow(int row) {
    return RunOnGuiThread(&window_, [this, row] {
        TProfileRow result;
        const TGroupedListView& list = *window_.ListViewPresets;
        // The scan starts at row and stops at the first ticked item. The caller can go on from
        // result.row + 1. When nothing at or after row is ticked, exists stays false.
        for (int r = row; r < list.ItemCount(); ++r) {
            if (list.ItemChecked(r)) {
                result.exists = true;
                result.row = r;
                // The item's data holds the profile index.
                result.profileIndex = static_cast<int>(list.ItemData(r));
                result.caption = S(list.ItemCaption(r));
                break;
            }
        }
        return result;
    });
}

TSourceRow TMainWindowBatchLink::SourceRow(int row) {
    return RunOnGuiThread(&window_, [this, row] {
        TSourceRow result;
        if (row < window_.ListBox1->count()) {
            result.exists = true;
            result.source = S(window_.ListBox1->item(row)->text());
            // The folder settings are read with every row, so they reflect the controls at the
            // moment of the read rather than at batch start.
            result.useFolder = window_.CheckBoxResultFolder->isChecked();
            result.folder = S(window_.Edit1->text());
        }
        return result;
    });
}

std::vector<std::string> TMainWindowBatchLink::SourceFiles(int row) {
    return RunOnGuiThread(&window_, [this, row] {
        std::vector<std::string> files;
        // A negative row is treated as 0, and a row past the end gives an empty list.
        for (int r = std::max(row, 0); r < window_.ListBox1->count(); ++r) {
            files.push_back(S(window_.ListBox1->item(r)->text()));
        }
        return files;
    });
}

void TMainWindowBatchLink::Post(const TMessage& message) {
    // Returns without waiting for the window to handle the message.
    PostMessage(&window_, message);
}

LRESULT TMainWindowBatchLink::Send(const TMessage& message) {
    // Waits for the window to handle the message and returns the Result its handler set.
    return SendMessage(&window_, message);
}

void TMainWindowBatchLink::ShowLog() {
    // Ticking the box runs its click handler, which shows the log window beside the main window.
    RunOnGuiThread(&window_, [this] {
        if (!window_.CheckBoxWindow->isChecked()) {
            window_.CheckBoxWindow->click();
        }
    });
}

void TMainWindowBatchLink::AddLine(const std::string& text) {
    Form2->AddLine(text);
}

void TMainWindowBatchLink::AddText(const std::string& text) {
    Form2->AddText(text);
}
