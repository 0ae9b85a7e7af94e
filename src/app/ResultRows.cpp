#include "app/ResultRows.h"

#include "ui/SortedListItem.h"

#include <QListWidget>
#include <QStyledItemDelegate>

#include <algorithm>
#include <map>

namespace {

// The size that the list box gives every row: the width of the widest row and the height of the
// tallest, which is what the box would find if it measured each row, as it does after every
// change when its rows may differ in size. With one size for all it measures none, so a change
// costs the same however many rows there are. Each row is one line of text in the box's font, so
// the rows are of one height, unless a name needs a fallback font of taller lines: then every
// row has that row's height, and none is cut.
class TResultRowSizes final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (!measuring_ && !widths_.empty()) {
            size.setWidth(std::max(size.width(), widths_.rbegin()->first));
            size.setHeight(std::max(size.height(), heights_.rbegin()->first));
        }
        return size;
    }

    // The row's own size, measured once and kept with it.
    void Measure(QListWidget& rows, QListWidgetItem* row) {
        measuring_ = true;
        row->setSizeHint(rows.sizeHintForIndex(rows.indexFromItem(row)));
        measuring_ = false;
        ++widths_[row->sizeHint().width()];
        ++heights_[row->sizeHint().height()];
    }

    void Forget(const QListWidgetItem* row) {
        forget(widths_, row->sizeHint().width());
        forget(heights_, row->sizeHint().height());
    }

    void ForgetAll() {
        widths_.clear();
        heights_.clear();
    }

private:
    // How many rows have each width, and each height.
    using Counts = std::map<int, int>;

    static void forget(Counts& counts, int value) {
        const auto count = counts.find(value);
        if (count != counts.end() && --count->second == 0)
            counts.erase(count);
    }

    bool measuring_ = false;
    Counts widths_;
    Counts heights_;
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
