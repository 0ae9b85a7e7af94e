#include "app/ResultRows.h"

#include "ui/SortedListItem.h"

#include <QListWidget>
#include <QStyledItemDelegate>

#include <algorithm>
#include <map>

namespace {

// The size that the list box gives every row: the height of a row (each is one line of text in
// the box's font) and the width of the widest one, which is what the box would find if it
// measured each row, as it does after every change when its rows may differ in size. With one
// size for all it measures none, so a change costs the same however many rows there are.
class TResultRowSizes final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (!measuring_ && !widths_.empty())
            size.setWidth(std::max(size.width(), widths_.rbegin()->first));
        return size;
    }

    // The row's own size, measured once and kept with it.
    void Measure(QListWidget& rows, QListWidgetItem* row) {
        measuring_ = true;
        row->setSizeHint(rows.sizeHintForIndex(rows.indexFromItem(row)));
        measuring_ = false;
        ++widths_[row->sizeHint().width()];
    }

    void Forget(const QListWidgetItem* row) {
        const auto width = widths_.find(row->sizeHint().width());
        if (width != widths_.end() && --width->second == 0)
            widths_.erase(width);
    }

    void ForgetAll() { widths_.clear(); }

private:
    bool measuring_ = false;
    // How many rows have each width.
    std::map<int, int> widths_;
};

TResultRowSizes& SizesOf(QListWidget& rows) {
    if (auto* sizes = dynamic_cast<TResultRowSizes*>(rows.itemDelegate()))
        return *sizes;
    auto* sizes = new TResultRowSizes(&rows);
    rows.setItemDelegate(sizes);
    rows.setUniformItemSizes(true);
    return *sizes;
}

// The list box is sorted: the row goes to its place.
void addRow(QListWidget& rows, const QString& fileName, TReadyFile* entry) {
    auto* row = new TSortedListItem(fileName);
    row->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(entry)));
    rows.addItem(row);
    SizesOf(rows).Measure(rows, row);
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
    SizesOf(rows).ForgetAll();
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
        else if (const int row = rowOf(rows, change); row >= 0) {
            SizesOf(rows).Forget(rows.item(row));
            delete rows.takeItem(row);
        }
    }
}

const TReadyFile* ResultRowEntry(const QListWidgetItem* row) {
    return static_cast<const TReadyFile*>(row->data(Qt::UserRole).value<void*>());
}
