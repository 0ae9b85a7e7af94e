/*
 * Exercises TGroupedListView, a tree widget whose top-level rows are group headers with their
 * items beneath them, and whose items of unknown groups stand beside the headers. Each test builds
 * the same four items with fill, then checks the index-based API against the rows Qt shows:
 * captions, data, group ids, ticks, group states and selection. BeginUpdate and EndUpdate nest and
 * hold back what the tree shows, while the API keeps answering and signalling in the meantime.
 * picture flattens a view, so a list built inside an update can be compared with one built
 * directly.
 */
#include "ui/GroupedListView.h"
#include "KorvexTestMain.h"
#include "ui/VclClass.h"

#include <QSignalSpy>
#include <QTest>

class GroupedListViewTest : public QObject {
    Q_OBJECT

    // Two groups and an item outside any group, in the order the main window builds them.
    static void fill(TGroupedListView& view) {
        // AddGroup returns the group's index. Items are filed under the group's id, got through
        // GroupID, and ids count from 0 in the order groups are added.
        const int video = view.AddGroup(QStringLiteral("Видео"));
        const int audio = view.AddGroup(QStringLiteral("Audio"));
        view.AddItem(QStringLiteral("MP4"), view.GroupID(video), 0);
        view.AddItem(QStringLiteral("MP3"), view.GroupID(audio), 1);
        view.AddItem(QStringLiteral("MKV"), view.GroupID(video), 2);
        // No group has id 99, so this item becomes a top-level row of its own.
        view.AddItem(QStringLiteral("Loose"), 99, 3);
    }

    static QTreeWidgetItem* groupRow(TGroupedListView& view, const QString& header) {
        // Without MatchRecursive, findItems looks at top-level rows only, so this finds headers;
        // value(0) gives null when none matches.
        return view.findItems(header, Qt::MatchExactly).value(0);
    }

    // The tree as the user sees it: every top-level row with its children, each with its
    // tick and whether it is shown, and what the view tells of every item.
    static QStringList picture(TGroupedListView& view) {
        QStringList lines;
        for (int top = 0; top < view.topLevelItemCount(); ++top) {
            QTreeWidgetItem* row = view.topLevelItem(top);
            lines << row->text(0) + (row->isHidden() ? QStringLiteral(" hidden") : QString()) +
                         (row->isExpanded() ? QStringLiteral(" open") : QString());
            for (int child = 0; child < row->childCount(); ++child)
                lines << QStringLiteral("  ") + row->child(child)->text(0) +
                             (row->child(child)->checkState(0) == Qt::Checked ? QStringLiteral(" x")
                                                                              : QString());
        }
        // The item lines also show the loose item's tick, which the row lines above miss because
        // that item has no header.
        for (int i = 0; i < view.ItemCount(); ++i)
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(view.ItemCaption(i))
                         .arg(view.ItemData(i))
                         .arg(view.ItemGroupID(i))
                         .arg(view.ItemChecked(i));
        return lines;
    }

private slots:
    void groupsAndItemsKeepTheirOrderAndData() {
        TGroupedListView view;
        fill(view);
        QCOMPARE(VclClassName(&view), QStringLiteral("TListView"));
        QCOMPARE(view.GroupCount(), 2);
        QCOMPARE(view.GroupID(0), 0);
        QCOMPARE(view.GroupID(1), 1);
        QCOMPARE(view.FindGroupByID(1), 1);
        QCOMPARE(view.FindGroupByID(7), -1);
        QCOMPARE(view.GroupHeader(0), QStringLiteral("Видео"));
        QCOMPARE(view.ItemCount(), 4);
        QCOMPARE(view.ItemCaption(2), QStringLiteral("MKV"));
        // Data is the third AddItem argument, which fill sets to the item's own position.
        QCOMPARE(view.ItemData(2), std::intptr_t(2));
        QCOMPARE(view.ItemGroupID(1), 1);
        // The items sit under their group's header; the item of an unknown group at the top.
        QTreeWidgetItem* video = groupRow(view, QStringLiteral("Видео"));
        QVERIFY(video);
        QCOMPARE(video->childCount(), 2);
        QCOMPARE(video->child(1)->text(0), QStringLiteral("MKV"));
        // Two headers plus the loose item.
        QCOMPARE(view.topLevelItemCount(), 3);
        // Out-of-range indices throw rather than return a default.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, view.ItemCaption(4));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, view.GroupState(-1));
    }

    void tickChangesAreReportedOncePerChange() {
        TGroupedListView view;
        fill(view);
        QSignalSpy checked(&view, &TGroupedListView::OnItemChecked);
        view.SetItemChecked(2, true);
        view.SetItemChecked(2, true);
        QVERIFY(view.ItemChecked(2));
        QVERIFY(!view.ItemChecked(0));
        QCOMPARE(view.CheckedCount(), 1);
        view.SetItemChecked(3, true);
        QCOMPARE(view.CheckedCount(), 2);
        view.SetItemCaption(2, QStringLiteral("MKV HEVC"));
        view.SetItemChecked(2, false);
        // Ticking an already ticked item emits nothing, and neither does the caption change. The
        // three signals are tick 2, tick 3 and untick 2, each carrying the item index.
        QCOMPARE(checked.count(), 3);
        QCOMPARE(checked.at(0).at(0).toInt(), 2);
        QCOMPARE(view.CheckedCount(), 1);
    }

    // Rows built inside an update join the tree at its end; the list is the one built without
    // an update, and ticks, selection and states given meanwhile are not lost.
    void aListBuiltInsideAnUpdateIsTheSame() {
        TGroupedListView plain;
        fill(plain);
        plain.SetItemChecked(1, true);
        plain.SetGroupState(1, lgsCollapsible | lgsCollapsed);
        plain.SetSelected(2);

        TGroupedListView updated;
        updated.BeginUpdate();
        fill(updated);
        // Counts and group lookups answer at once inside the update, and the tick signal just
        // below is not held back until EndUpdate.
        QCOMPARE(updated.ItemCount(), 4);
        QCOMPARE(updated.FindGroupByID(1), 1);
        QSignalSpy checked(&updated, &TGroupedListView::OnItemChecked);
        updated.SetItemChecked(1, true);
        QCOMPARE(checked.count(), 1);
        QCOMPARE(checked.at(0).at(0).toInt(), 1);
        QCOMPARE(updated.CheckedCount(), 1);
        updated.SetGroupState(1, lgsCollapsible | lgsCollapsed);
        updated.SetSelected(2);
        QCOMPARE(updated.Selected(), 2);
        // Rows added after the selection join the tree too.
        updated.AddItem(QStringLiteral("Late"), updated.GroupID(0), 4);
        // Both views get the late row, so their pictures can match.
        plain.AddItem(QStringLiteral("Late"), plain.GroupID(0), 4);
        updated.EndUpdate();

        // Same rows, order, open and hidden flags and ticks as the view built outside an update.
        QCOMPARE(picture(updated), picture(plain));
        QCOMPARE(updated.Selected(), 2);
        QCOMPARE(updated.GroupState(1), TListGroupState(lgsCollapsible | lgsCollapsed));
        // The user's clicks still reach the groups' states.
        updated.expandItem(groupRow(updated, QStringLiteral("Audio")));
        // Expanding a collapsible group by hand clears only lgsCollapsed.
        QCOMPARE(updated.GroupState(1), TListGroupState(lgsCollapsible));
        updated.Clear();
        QCOMPARE(updated.CheckedCount(), 0);
        QCOMPARE(updated.topLevelItemCount(), 0);
    }

    void userClickOnTheCheckBoxTicksTheItem() {
        TGroupedListView view;
        fill(view);
        view.resize(300, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy checked(&view, &TGroupedListView::OnItemChecked);
        // MP3, item index 1, the first child of Audio.
        QTreeWidgetItem* row = groupRow(view, QStringLiteral("Audio"))->child(0);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = view.visualItemRect(row);
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        // The style's own check-indicator rect for that row, so the click lands on the box under
        // any platform style.
        const QRect box =
            view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, box.center());
        QVERIFY(view.ItemChecked(1));
        QCOMPARE(checked.count(), 1);
        QCOMPARE(checked.at(0).at(0).toInt(), 1);
        QCOMPARE(view.CheckedCount(), 1);
    }

    void groupStatesShowCollapsedAndHiddenGroups() {
        TGroupedListView view;
        fill(view);
        view.SetGroupState(0, lgsCollapsible | lgsCollapsed);
        // lgsHidden hides the whole header row, and its children with it.
        view.SetGroupState(1, lgsHidden);
        QVERIFY(!groupRow(view, QStringLiteral("Видео"))->isExpanded());
        QVERIFY(groupRow(view, QStringLiteral("Audio"))->isHidden());
        view.SetGroupState(1, lgsNormal);
        QVERIFY(!groupRow(view, QStringLiteral("Audio"))->isHidden());
        QCOMPARE(view.GroupState(0), TListGroupState(lgsCollapsible | lgsCollapsed));
    }

    void statesChangedInsideAnUpdateShowAtItsEnd() {
        TGroupedListView view;
        fill(view);
        view.BeginUpdate();
        view.BeginUpdate();
        // Two BeginUpdate calls need two EndUpdate calls: after the first the row is still open,
        // and after the second the collapse is applied. lgsCollapsed takes effect here even
        // without lgsCollapsible.
        view.SetGroupState(0, lgsCollapsed);
        view.EndUpdate();
        QVERIFY(groupRow(view, QStringLiteral("Видео"))->isExpanded());
        view.EndUpdate();
        QVERIFY(!groupRow(view, QStringLiteral("Видео"))->isExpanded());
        // An unmatched EndUpdate does nothing.
        view.EndUpdate();
        // This is applied at once, so the extra EndUpdate left no update pending.
        view.SetGroupState(0, lgsNormal);
        QVERIFY(groupRow(view, QStringLiteral("Видео"))->isExpanded());
    }

    void onlyACollapsibleGroupFollowsTheUser() {
        TGroupedListView view;
        fill(view);
        view.SetGroupState(0, lgsCollapsible);
        // collapseItem acts like the user's click, and a collapsible group records it in its
        // state.
        view.collapseItem(groupRow(view, QStringLiteral("Видео")));
        QCOMPARE(view.GroupState(0), TListGroupState(lgsCollapsible | lgsCollapsed));
        view.expandItem(groupRow(view, QStringLiteral("Видео")));
        QCOMPARE(view.GroupState(0), TListGroupState(lgsCollapsible));
        // Audio is not collapsible, so its state stays normal and the row opens again.
        view.collapseItem(groupRow(view, QStringLiteral("Audio")));
        QCOMPARE(view.GroupState(1), TListGroupState(lgsNormal));
        QVERIFY(groupRow(view, QStringLiteral("Audio"))->isExpanded());
    }

    void selectionNamesAnItemNeverAGroup() {
        TGroupedListView view;
        fill(view);
        QCOMPARE(view.Selected(), -1);
        view.SetSelected(1);
        QCOMPARE(view.Selected(), 1);
        // Making a header current leaves no item selected.
        view.setCurrentItem(groupRow(view, QStringLiteral("Видео")));
        QCOMPARE(view.Selected(), -1);
        view.SetSelected(3);
        view.SetSelected(-1);
        QCOMPARE(view.Selected(), -1);
    }

    void clearForgetsGroupsAndItems() {
        TGroupedListView view;
        fill(view);
        view.Clear();
        QCOMPARE(view.GroupCount(), 0);
        QCOMPARE(view.ItemCount(), 0);
        QCOMPARE(view.topLevelItemCount(), 0);
        // Group ids start again at 0 after Clear.
        QCOMPARE(view.GroupID(view.AddGroup(QStringLiteral("again"))), 0);
    }
};

KORVEX_QTEST_MAIN(GroupedListViewTest)
#include "GroupedListViewTest.moc"
