/*
 * Shows list items under bold group rows in a one-column tree, and keeps its own vectors of groups
 * and items whose indices are stored in each row, so that a row can be mapped back to its entry.
 * Between BeginUpdate and EndUpdate new top-level rows are held back and added in a single
 * insertion, and group states are applied only at the end. Tick changes become OnItemChecked
 * together with a running count. A user's expand or collapse is written back into a collapsible
 * group's state, and a flag hides the expansions the view makes itself.
 */
#include "ui/GroupedListView.h"

#include <QHeaderView>

#include <stdexcept>

namespace {

// A row that knows its place in the view's list of items or of groups.
class TIndexedRow : public QTreeWidgetItem {
public:
    // The kinds start above UserType, so indexOf can tell item rows, group rows and any other row
    // apart by type().
    enum Kind { ItemRow = QTreeWidgetItem::UserType + 1, GroupRow };
    TIndexedRow(Kind kind, int index, const QString& text)
        : QTreeWidgetItem(QStringList{text}, kind), index_(index) {}
    int index() const { return index_; }

private:
    int index_;
};

// The row's index in the list of its kind, -1 for any other row.
int indexOf(const QTreeWidgetItem* row, TIndexedRow::Kind kind) {
    // The cast is reached only for a row whose type is the kind asked for; for example, a group
    // row asked for as ItemRow gives -1.
    return row && row->type() == kind ? static_cast<const TIndexedRow*>(row)->index() : -1;
}

} // namespace

TGroupedListView::TGroupedListView(QWidget* parent) : QTreeWidget(parent) {
    setProperty("vclClass", QStringLiteral("TListView"));
    setColumnCount(1);
    setHeaderHidden(true);
    // Stretch keeps the only column as wide as the viewport.
    header()->setSectionResizeMode(QHeaderView::Stretch);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    // itemChanged also fires for caption changes; onItemChanged lets those pass by comparing with
    // the tick it last reported.
    connect(this, &QTreeWidget::itemChanged, this, &TGroupedListView::onItemChanged);
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* row) { onExpansionChanged(row, true); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* row) { onExpansionChanged(row, false); });
}

const TGroupedListView::Group& TGroupedListView::group(int index) const {
    if (index < 0 || index >= GroupCount())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return groups_[static_cast<size_t>(index)];
}

const TGroupedListView::Item& TGroupedListView::itemEntry(int index) const {
    if (index < 0 || index >= ItemCount())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<size_t>(index)];
}

QTreeWidgetItem* TGroupedListView::item(int index) const {
    return itemEntry(index).row;
}

int TGroupedListView::AddGroup(const QString& header) {
    // Skips any id already taken; after Clear the ids start again at 0.
    while (groupIndexById_.count(nextGroupId_) != 0)
        ++nextGroupId_;
    const int id = nextGroupId_++;
    const int index = GroupCount();
    // The row keeps its group's index, which stays valid because groups are only appended and are
    // removed only all at once by Clear.
    auto row = std::make_unique<TIndexedRow>(TIndexedRow::GroupRow, index, header);
    // Enabled only, so a group row can be neither selected nor ticked.
    row->setFlags(Qt::ItemIsEnabled);
    QFont font = row->font(0);
    font.setBold(true);
    row->setFont(0, font);
    groups_.push_back(Group{id, lgsNormal, row.get(), -1});
    groupIndexById_.emplace(id, index);
    // During an update the row waits, and its group index is noted so that attachPendingRows can
    // set topRow; until then topRow is -1 and showGroupState skips the group.
    if (updateDepth_ > 0) {
        pendingGroups_.push_back(index);
        pendingRows_.push_back(std::move(row));
        return index;
    }
    const int topRow = topLevelItemCount();
    addTopLevelItem(row.release());
    groups_.back().topRow = topRow;
    // The flag makes onExpansionChanged ignore this expansion as not the user's.
    showingState_ = true;
    setExpanded(model()->index(topRow, 0), true);
    showingState_ = false;
    return index;
}

int TGroupedListView::GroupID(int index) const {
    return group(index).id;
}

QString TGroupedListView::GroupHeader(int index) const {
    return group(index).row->text(0);
}

void TGroupedListView::SetGroupHeader(int index, const QString& header) {
    group(index).row->setText(0, header);
}

TListGroupState TGroupedListView::GroupState(int index) const {
    return group(index).state;
}

void TGroupedListView::SetGroupState(int index, TListGroupState state) {
    // Called only for its range check, which throws std::out_of_range before the state is written.
    group(index);
    groups_[static_cast<size_t>(index)].state = state;
    // During an update the state is only stored; EndUpdate applies the states of all groups.
    if (updateDepth_ == 0)
        showGroupState(groups_[static_cast<size_t>(index)]);
}

int TGroupedListView::FindGroupByID(int groupId) const {
    const auto found = groupIndexById_.find(groupId);
    return found != groupIndexById_.end() ? found->second : -1;
}

void TGroupedListView::BeginUpdate() {
    ++updateDepth_;
}

void TGroupedListView::EndUpdate() {
    // Updates nest: only the outermost EndUpdate attaches rows and shows states, and an EndUpdate
    // without a matching BeginUpdate does nothing.
    if (updateDepth_ > 0 && --updateDepth_ == 0) {
        attachPendingRows();
        showGroupStates();
    }
}

void TGroupedListView::addTopLevelRow(std::unique_ptr<QTreeWidgetItem> row) {
    if (updateDepth_ > 0)
        pendingRows_.push_back(std::move(row));
    else
        addTopLevelItem(row.release());
}

// A row that joins the tree by itself is announced to the tree's model and view one at a time;
// the rows built during an update join it in one insertion, at about half the cost per row.
void TGroupedListView::attachPendingRows() {
    if (pendingRows_.empty())
        return;
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(pendingRows_.size()));
    for (const auto& row : pendingRows_)
        rows.append(row.get());
    // The rows go after the existing top-level rows, so pending row i lands at firstRow + i.
    const int firstRow = topLevelItemCount();
    addTopLevelItems(rows);
    // The tree owns the rows now; releasing them stops clear() from deleting them.
    for (auto& row : pendingRows_)
        static_cast<void>(row.release());
    pendingRows_.clear();
    size_t pendingGroup = 0;
    // Pending groups were noted in the order their rows were queued, so a single forward pass
    // matches each one; with the queue [group 0, item, group 1] and firstRow 2, group 0 gets
    // topRow 2 and group 1 gets topRow 4.
    for (int i = 0; i < rows.size() && pendingGroup < pendingGroups_.size(); ++i) {
        Group& next = groups_[static_cast<size_t>(pendingGroups_[pendingGroup])];
        if (next.row == rows[i]) {
            next.topRow = firstRow + i;
            ++pendingGroup;
        }
    }
    pendingGroups_.clear();
    // Expanding into a laid-out view inserts each group's rows into the laid-out ones; with a
    // layout pending the expansions are only noted and laid out once.
    scheduleDelayedItemsLayout();
}

void TGroupedListView::showGroupState(const Group& group) {
    if (group.topRow < 0)
        return;
    showingState_ = true;
    // Hiding the group row also hides its items; a group counts as expanded unless the collapsed
    // bit is set.
    setRowHidden(group.topRow, QModelIndex(), (group.state & lgsHidden) != 0);
    setExpanded(model()->index(group.topRow, 0), (group.state & lgsCollapsed) == 0);
    showingState_ = false;
}

void TGroupedListView::showGroupStates() {
    for (const Group& group : groups_)
        showGroupState(group);
}

int TGroupedListView::AddItem(const QString& caption, int groupId, std::intptr_t data) {
    const int index = ItemCount();
    std::unique_ptr<QTreeWidgetItem> row =
        std::make_unique<TIndexedRow>(TIndexedRow::ItemRow, index, caption);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(0, Qt::Unchecked);
    items_.push_back(Item{row.get(), data, groupId, false});
    // An item whose group id matches no group becomes a top-level row, and the id is kept as
    // given; a pending group row takes its children into the tree with it.
    const int groupIndex = FindGroupByID(groupId);
    if (groupIndex >= 0)
        groups_[static_cast<size_t>(groupIndex)].row->addChild(row.release());
    else
        addTopLevelRow(std::move(row));
    return index;
}

QString TGroupedListView::ItemCaption(int index) const {
    return item(index)->text(0);
}

void TGroupedListView::SetItemCaption(int index, const QString& caption) {
    item(index)->setText(0, caption);
}

bool TGroupedListView::ItemChecked(int index) const {
    return item(index)->checkState(0) == Qt::Checked;
}

void TGroupedListView::SetItemChecked(int index, bool checked) {
    QTreeWidgetItem* const row = item(index);
    // Calling onItemChanged directly keeps checkedCount_ and OnItemChecked in step for such a row;
    // for a row already in the tree, itemChanged reaches it.
    row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    // A row that has not joined the tree yet raises no change of its own.
    if (row->treeWidget() == nullptr)
        onItemChanged(row);
}

std::intptr_t TGroupedListView::ItemData(int index) const {
    return itemEntry(index).data;
}

int TGroupedListView::ItemGroupID(int index) const {
    return itemEntry(index).groupId;
}

int TGroupedListView::Selected() const {
    QTreeWidgetItem* row = currentItem();
    // A current row left unselected, for example after clearSelection, counts as no selection; a
    // group row gives -1.
    if (row == nullptr || !row->isSelected())
        return -1;
    return indexOf(row, TIndexedRow::ItemRow);
}

void TGroupedListView::SetSelected(int index) {
    if (index < 0) {
        clearSelection();
        return;
    }
    // Pending rows are attached first so that the item can become current, which ends their wait
    // before EndUpdate.
    attachPendingRows();
    setCurrentItem(item(index));
}

void TGroupedListView::Clear() {
    // clear() deletes the rows in the tree; rows still pending are deleted as pendingRows_ is
    // cleared.
    QTreeWidget::clear();
    pendingRows_.clear();
    pendingGroups_.clear();
    groups_.clear();
    groupIndexById_.clear();
    nextGroupId_ = 0;
    items_.clear();
    checkedCount_ = 0;
}

void TGroupedListView::onItemChanged(QTreeWidgetItem* row) {
    const int index = indexOf(row, TIndexedRow::ItemRow);
    // Rejects group rows, other rows, and a row that is not the one its index entry holds.
    if (index < 0 || index >= ItemCount() || items_[static_cast<size_t>(index)].row != row)
        return;
    Item& entry = items_[static_cast<size_t>(index)];
    const bool checked = row->checkState(0) == Qt::Checked;
    // The tick last reported; any other change of the row raises itemChanged without changing it,
    // so no signal is sent and the count stays put.
    if (checked == entry.reportedTick)
        return;
    entry.reportedTick = checked;
    checkedCount_ += checked ? 1 : -1;
    emit OnItemChecked(index);
}

void TGroupedListView::onExpansionChanged(QTreeWidgetItem* row, bool expanded) {
    const int index = indexOf(row, TIndexedRow::GroupRow);
    if (showingState_ || index < 0 || index >= GroupCount() ||
        groups_[static_cast<size_t>(index)].row != row)
        return;
    Group* const found = &groups_[static_cast<size_t>(index)];
    // Only a collapsible group follows the user's click; any other stays as its state says.
    if (!(found->state & lgsCollapsible)) {
        // Applying the stored state again undoes the user's click; the expansion signal this
        // raises is ignored because showingState_ is set.
        showGroupState(*found);
        return;
    }
    if (expanded)
        found->state &= ~static_cast<TListGroupState>(lgsCollapsed);
    else
        found->state |= lgsCollapsed;
}
