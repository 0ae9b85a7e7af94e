#include "GroupedListView.h"
#include "VclClass.h"

#include <QSignalSpy>
#include <QTest>

class GroupedListViewTest : public QObject {
    Q_OBJECT

    // Two groups and an item outside any group, in the order the main window builds them.
    static void fill(TGroupedListView& view) {
        const int video = view.AddGroup(QStringLiteral("Видео"));
        const int audio = view.AddGroup(QStringLiteral("Audio"));
        view.AddItem(QStringLiteral("MP4"), view.GroupID(video), 0);
        view.AddItem(QStringLiteral("MP3"), view.GroupID(audio), 1);
        view.AddItem(QStringLiteral("MKV"), view.GroupID(video), 2);
        view.AddItem(QStringLiteral("Loose"), 99, 3);
    }

    static QTreeWidgetItem* groupRow(TGroupedListView& view, const QString& header) {
        return view.findItems(header, Qt::MatchExactly).value(0);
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
        QCOMPARE(view.ItemData(2), std::intptr_t(2));
        QCOMPARE(view.ItemGroupID(1), 1);
        // The items sit under their group's header; the item of an unknown group at the top.
        QTreeWidgetItem* video = groupRow(view, QStringLiteral("Видео"));
        QVERIFY(video);
        QCOMPARE(video->childCount(), 2);
        QCOMPARE(video->child(1)->text(0), QStringLiteral("MKV"));
        QCOMPARE(view.topLevelItemCount(), 3);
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
        view.SetItemCaption(2, QStringLiteral("MKV HEVC"));
        view.SetItemChecked(2, false);
        QCOMPARE(checked.count(), 2);
        QCOMPARE(checked.at(0).at(0).toInt(), 2);
    }

    void userClickOnTheCheckBoxTicksTheItem() {
        TGroupedListView view;
        fill(view);
        view.resize(300, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy checked(&view, &TGroupedListView::OnItemChecked);
        QTreeWidgetItem* row = groupRow(view, QStringLiteral("Audio"))->child(0);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = view.visualItemRect(row);
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        const QRect box =
            view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, box.center());
        QVERIFY(view.ItemChecked(1));
        QCOMPARE(checked.count(), 1);
        QCOMPARE(checked.at(0).at(0).toInt(), 1);
    }

    void groupStatesShowCollapsedAndHiddenGroups() {
        TGroupedListView view;
        fill(view);
        view.SetGroupState(0, lgsCollapsible | lgsCollapsed);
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
        view.SetGroupState(0, lgsCollapsed);
        view.EndUpdate();
        QVERIFY(groupRow(view, QStringLiteral("Видео"))->isExpanded());
        view.EndUpdate();
        QVERIFY(!groupRow(view, QStringLiteral("Видео"))->isExpanded());
        // An unmatched EndUpdate does nothing.
        view.EndUpdate();
        view.SetGroupState(0, lgsNormal);
        QVERIFY(groupRow(view, QStringLiteral("Видео"))->isExpanded());
    }

    void onlyACollapsibleGroupFollowsTheUser() {
        TGroupedListView view;
        fill(view);
        view.SetGroupState(0, lgsCollapsible);
        view.collapseItem(groupRow(view, QStringLiteral("Видео")));
        QCOMPARE(view.GroupState(0), TListGroupState(lgsCollapsible | lgsCollapsed));
        view.expandItem(groupRow(view, QStringLiteral("Видео")));
        QCOMPARE(view.GroupState(0), TListGroupState(lgsCollapsible));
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
        QCOMPARE(view.GroupID(view.AddGroup(QStringLiteral("again"))), 0);
    }
};

QTEST_MAIN(GroupedListViewTest)
#include "GroupedListViewTest.moc"
