#include "GroupedListView.h"

#include <QHeaderView>

#include <algorithm>
#include <stdexcept>

namespace {

// Roles of an item row: its index in the item order, its data, its group id and the tick last
// reported (so that only a changed tick is announced).
constexpr int IndexRole = Qt::UserRole + 1;
constexpr int DataRole = Qt::UserRole + 2;
constexpr int GroupIdRole = Qt::UserRole + 3;
constexpr int ReportedTickRole = Qt::UserRole + 4;
constexpr int GroupRowRole = Qt::UserRole + 5;

bool isItemRow(const QTreeWidgetItem* row) {
    return row && !row->data(0, GroupRowRole).toBool();
}

} // namespace

TGroupedListView::TGroupedListView(QWidget* parent) : QTreeWidget(parent) {
    setProperty("vclClass", QStringLiteral("TListView"));
    setColumnCount(1);
    setHeaderHidden(true);
    header()->setSectionResizeMode(QHeaderView::Stretch);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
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

QTreeWidgetItem* TGroupedListView::item(int index) const {
    if (index < 0 || index >= ItemCount())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<size_t>(index)];
}

int TGroupedListView::AddGroup(const QString& header) {
    int id = 0;
    while (FindGroupByID(id) != -1)
        ++id;
    auto* row = new QTreeWidgetItem(QStringList{header});
    row->setData(0, GroupRowRole, true);
    row->setFlags(Qt::ItemIsEnabled);
    QFont font = row->font(0);
    font.setBold(true);
    row->setFont(0, font);
    addTopLevelItem(row);
    row->setFirstColumnSpanned(true);
    row->setExpanded(true);
    groups_.push_back(Group{id, lgsNormal, row});
    return GroupCount() - 1;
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
    group(index);
    groups_[static_cast<size_t>(index)].state = state;
    if (updateDepth_ == 0)
        showGroupState(groups_[static_cast<size_t>(index)]);
}

int TGroupedListView::FindGroupByID(int groupId) const {
    for (size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].id == groupId)
            return static_cast<int>(i);
    return -1;
}

void TGroupedListView::BeginUpdate() {
    ++updateDepth_;
}

void TGroupedListView::EndUpdate() {
    if (updateDepth_ > 0 && --updateDepth_ == 0)
        showGroupStates();
}

void TGroupedListView::showGroupState(const Group& group) {
    showingState_ = true;
    group.row->setHidden((group.state & lgsHidden) != 0);
    group.row->setExpanded((group.state & lgsCollapsed) == 0);
    showingState_ = false;
}

void TGroupedListView::showGroupStates() {
    for (const Group& group : groups_)
        showGroupState(group);
}

int TGroupedListView::AddItem(const QString& caption, int groupId, std::intptr_t data) {
    auto* row = new QTreeWidgetItem(QStringList{caption});
    const int index = ItemCount();
    row->setData(0, IndexRole, index);
    row->setData(0, DataRole, QVariant::fromValue<qlonglong>(data));
    row->setData(0, GroupIdRole, groupId);
    row->setData(0, ReportedTickRole, false);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(0, Qt::Unchecked);
    items_.push_back(row);
    const int groupIndex = FindGroupByID(groupId);
    if (groupIndex >= 0)
        groups_[static_cast<size_t>(groupIndex)].row->addChild(row);
    else
        addTopLevelItem(row);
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
    item(index)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

std::intptr_t TGroupedListView::ItemData(int index) const {
    return static_cast<std::intptr_t>(item(index)->data(0, DataRole).toLongLong());
}

int TGroupedListView::ItemGroupID(int index) const {
    return item(index)->data(0, GroupIdRole).toInt();
}

int TGroupedListView::Selected() const {
    QTreeWidgetItem* row = currentItem();
    if (!isItemRow(row) || !row->isSelected())
        return -1;
    return row->data(0, IndexRole).toInt();
}

void TGroupedListView::SetSelected(int index) {
    if (index < 0) {
        clearSelection();
        return;
    }
    setCurrentItem(item(index));
}

void TGroupedListView::Clear() {
    QTreeWidget::clear();
    groups_.clear();
    items_.clear();
}

void TGroupedListView::onItemChanged(QTreeWidgetItem* row) {
    if (!isItemRow(row))
        return;
    const bool checked = row->checkState(0) == Qt::Checked;
    if (checked == row->data(0, ReportedTickRole).toBool())
        return;
    row->setData(0, ReportedTickRole, checked);
    emit OnItemChecked(row->data(0, IndexRole).toInt());
}

void TGroupedListView::onExpansionChanged(QTreeWidgetItem* row, bool expanded) {
    if (showingState_ || isItemRow(row))
        return;
    auto found = std::find_if(groups_.begin(), groups_.end(),
                              [row](const Group& group) { return group.row == row; });
    if (found == groups_.end())
        return;
    // Only a collapsible group follows the user's click; any other stays as its state says.
    if (!(found->state & lgsCollapsible)) {
        showGroupState(*found);
        return;
    }
    if (expanded)
        found->state &= ~static_cast<TListGroupState>(lgsCollapsed);
    else
        found->state |= lgsCollapsed;
}
