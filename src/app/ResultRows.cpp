#include "app/ResultRows.h"

#include "ui/SortedListItem.h"

#include <QListWidget>

namespace {

// The list box is sorted: the row goes to its place. Its size is measured once and kept with it:
// a new row makes the box lay out every row again, which without a kept size measures the text
// of each of them.
void addRow(QListWidget& rows, const QString& fileName, TReadyFile* entry) {
    auto* row = new TSortedListItem(fileName);
    row->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(entry)));
    rows.addItem(row);
    row->setSizeHint(rows.sizeHintForIndex(rows.indexFromItem(row)));
}

// The row of the entry, among the rows of its name: the first of them is found by halving; -1
// when no row has it.
int rowOf(const QListWidget& rows, const TReadyFileChange& change) {
    const TSortedListItem probe(change.fileName);
    int low = 0;
    for (int high = rows.count(); low < high;) {
        const int middle = low + (high - low) / 2;
        if (*rows.item(middle) < probe)
            low = middle + 1;
        else
            high = middle;
    }
    for (int row = low; row < rows.count() && rows.item(row)->text() == change.fileName; ++row)
        if (ResultRowEntry(rows.item(row)) == change.entry)
            return row;
    return -1;
}

} // namespace

void FillResultRows(QListWidget& rows, const TReadyFiles& list) {
    rows.clear();
    // Sorted once at the end, not at every row.
    rows.setSortingEnabled(false);
    for (int i = 0; i < list.Count(); ++i)
        addRow(rows, list.Items(i)->FileName, list.Items(i));
    rows.sortItems(Qt::AscendingOrder);
    rows.setSortingEnabled(true);
}

void FollowResultChanges(QListWidget& rows, const std::vector<TReadyFileChange>& changes) {
    for (const TReadyFileChange& change : changes) {
        if (change.added)
            addRow(rows, change.fileName, change.entry);
        else if (const int row = rowOf(rows, change); row >= 0)
            delete rows.takeItem(row);
    }
}

const TReadyFile* ResultRowEntry(const QListWidgetItem* row) {
    return static_cast<const TReadyFile*>(row->data(Qt::UserRole).value<void*>());
}
