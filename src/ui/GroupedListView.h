#pragma once

#include <QTreeWidget>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// Group state flags of the profile list.
enum TListGroupStateFlag : unsigned {
    lgsNormal = 0,
    lgsHidden = 1u << 0,
    lgsCollapsed = 1u << 1,
    lgsNoHeader = 1u << 2,
    lgsCollapsible = 1u << 3,
};
using TListGroupState = unsigned;

// A list with groups and check boxes (reports the VCL class "TListView"). Groups have an id, a
// header and a state; they can be collapsed (when collapsible) and hidden. Items have a check
// box, a caption, data (the profile index) and the id of their group; items keep the order in
// which they were added, whatever their group. Indexes are positions in those orders.
// Inside BeginUpdate ... EndUpdate new rows are built outside the tree and join it at the
// outermost EndUpdate in one insertion. Adding a group or an item, finding a group by its id and
// changing a tick or a group state cost the same however many the list holds.
class TGroupedListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TGroupedListView(QWidget* parent = nullptr);

    // Groups. AddGroup returns the new group's index; its id is the smallest unused one from 0.
    int AddGroup(const QString& header);
    int GroupCount() const { return static_cast<int>(groups_.size()); }
    int GroupID(int group) const;
    QString GroupHeader(int group) const;
    void SetGroupHeader(int group, const QString& header);
    TListGroupState GroupState(int group) const;
    void SetGroupState(int group, TListGroupState state);
    // The index of the group with that id, -1 when none has it.
    int FindGroupByID(int groupId) const;
    // Changes of group states between these two are shown once, at the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    // Items. AddItem returns the new item's index; an unknown group id puts it in no group.
    int AddItem(const QString& caption, int groupId, std::intptr_t data);
    int ItemCount() const { return static_cast<int>(items_.size()); }
    QString ItemCaption(int item) const;
    void SetItemCaption(int item, const QString& caption);
    bool ItemChecked(int item) const;
    void SetItemChecked(int item, bool checked);
    // The number of ticked items.
    int CheckedCount() const { return checkedCount_; }
    std::intptr_t ItemData(int item) const;
    int ItemGroupID(int item) const;
    // The selected item, -1 when none is.
    int Selected() const;
    void SetSelected(int item);

    void Clear();

signals:
    // A tick changed, by the user or by code.
    void OnItemChecked(int item);

private:
    struct Group {
        int id;
        TListGroupState state;
        QTreeWidgetItem* row;
        // The header's place among the tree's top-level rows once it has joined the tree, -1
        // before. Rows are only ever appended, so it never changes; asking the tree for a row's
        // place instead searches its top-level rows.
        int topRow;
    };
    // What an item keeps beside its row rather than in the row's roles: every role set on a
    // row costs in proportion to the roles that the row already holds.
    struct Item {
        QTreeWidgetItem* row;
        std::intptr_t data;
        int groupId;
        // The tick last announced, so that only a change is announced.
        bool reportedTick;
    };

    const Group& group(int index) const;
    QTreeWidgetItem* item(int index) const;
    const Item& itemEntry(int index) const;
    void addTopLevelRow(std::unique_ptr<QTreeWidgetItem> row);
    void attachPendingRows();
    void showGroupState(const Group& group);
    void showGroupStates();
    void onItemChanged(QTreeWidgetItem* row);
    void onExpansionChanged(QTreeWidgetItem* row, bool expanded);

    std::vector<Group> groups_;
    std::vector<Item> items_;
    std::unordered_map<int, int> groupIndexById_;
    // No id below this one is free.
    int nextGroupId_ = 0;
    int checkedCount_ = 0;
    // Top-level rows added inside an update, in order, with the groups among them; owned here
    // until they join the tree.
    std::vector<std::unique_ptr<QTreeWidgetItem>> pendingRows_;
    std::vector<int> pendingGroups_;
    int updateDepth_ = 0;
    bool showingState_ = false;
};
