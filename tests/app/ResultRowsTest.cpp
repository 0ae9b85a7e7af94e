// The results list box follows the produced files through the changes that the worker notes:
// every row stands for one entry, at its place in the sort order, and the rows that no change
// touches keep their selection.
#include "app/ResultRows.h"
#include "KorvexTestMain.h"
#include "TempDir.h"
#include "ui/QtText.h"
#include "ui/SortedListItem.h"

#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// Every row shows the entry it carries, every entry has one row, and the rows stand sorted.
void VerifyRows(const QListWidget& rows, const TReadyFiles& list) {
    std::set<const TReadyFile*> shown;
    for (int row = 0; row < rows.count(); ++row) {
        const TReadyFile* entry = ResultRowEntry(rows.item(row));
        QVERIFY(list.IndexOf(entry) >= 0);
        QCOMPARE(rows.item(row)->text(), entry->FileName);
        QVERIFY(shown.insert(entry).second);
        if (row > 0)
            QVERIFY(!(*rows.item(row) < *rows.item(row - 1)));
    }
    QCOMPARE(static_cast<int>(shown.size()), list.Count());
}

QStringList Texts(const QList<QListWidgetItem*>& items) {
    QStringList texts;
    for (const QListWidgetItem* item : items)
        texts << item->text();
    texts.sort();
    return texts;
}

// A list box as the results list is; the two boxes that are compared stand in one window, so
// that both draw the selection of a window in the same state, and neither takes the focus.
void SetUpLikeTheResultsList(QListWidget& rows, int left) {
    rows.setSortingEnabled(true);
    rows.setSelectionMode(QAbstractItemView::ExtendedSelection);
    rows.setFocusPolicy(Qt::NoFocus);
    rows.setGeometry(left, 0, 260, 120);
}

// Both boxes scrolled to their ends, as the user sees them.
QImage Shown(QListWidget& rows) {
    QCoreApplication::processEvents();
    rows.horizontalScrollBar()->setValue(rows.horizontalScrollBar()->maximum());
    rows.verticalScrollBar()->setValue(rows.verticalScrollBar()->maximum());
    return rows.grab().toImage();
}

} // namespace

class ResultRowsTest : public QObject {
    Q_OBJECT
private slots:
    void theRowsFollowEveryJobsChanges() {
        testsupport::TempDir work;
        const auto file = [&](const char* name) { return Q(work.write(name, "x").string()); };
        const QString missing = Q((work.path() / "missing").string());
        TReadyFiles list;
        // Restored entries may repeat a name; the worker replaces the first of them.
        RestoreReadyFiles(list, ReadyFilesListText({file("b"), file("a"), file("b"), file("d")}));
        QListWidget rows;
        rows.setSortingEnabled(true);
        rows.setSelectionMode(QAbstractItemView::ExtendedSelection);
        FillResultRows(rows, list);
        VerifyRows(rows, list);
        rows.item(0)->setSelected(true);
        rows.item(3)->setSelected(true);

        const QList<QStringList> jobs{{file("b"), file("c")},
                                      {file("B"), missing},
                                      {file("b"), file("a")},
                                      {file("c"), file("c")},
                                      {file("é"), file("E")}};
        int profileStart = 0;
        int batchStart = 0;
        for (const QStringList& results : jobs) {
            RecordReadyFiles(list, results, 1, profileStart, batchStart);
            std::vector<TReadyFileChange> changes;
            changes.swap(list.Changes);
            FollowResultChanges(rows, changes);
            VerifyRows(rows, list);
        }
        // The first a went with the last job; d was never touched.
        QCOMPARE(Texts(rows.selectedItems()), QStringList{file("d")});

        // The user removes an entry and the rows are filled again: changes noted before are in
        // the list already, and the next ones follow.
        list.Delete(list.IndexOf(ResultRowEntry(rows.item(0))));
        FillResultRows(rows, list);
        list.Changes.clear();
        RecordReadyFiles(list, {file("d"), file("f")}, 2, profileStart, batchStart);
        FollowResultChanges(rows, list.Changes);
        VerifyRows(rows, list);
    }

    // The box gives every row one size, so that a change does not measure every row again: the
    // rows look as in a box that measures each, also when the widest row goes.
    void theRowsLookAsIfEachWereMeasured() {
        testsupport::TempDir work;
        TReadyFiles list;
        QWidget window;
        auto* rows = new QListWidget(&window);
        SetUpLikeTheResultsList(*rows, 0);
        // Measures each of its rows when it lays them out.
        auto* measured = new QListWidget(&window);
        SetUpLikeTheResultsList(*measured, 300);
        window.show();
        FillResultRows(*rows, list);
        const QStringList names{
            QStringLiteral("b.mp4"), QStringLiteral("a rather longer name of a produced file.mkv"),
            QStringLiteral("видео_h264.mp4"), QStringLiteral("ä.webm"), QStringLiteral("c.mp4")};
        int profileStart = 0;
        int batchStart = 0;
        for (const QString& name : names) {
            RecordReadyFiles(list, {Q(work.write(S(name), "x").string())}, 0, profileStart,
                             batchStart);
            FollowResultChanges(*rows, list.Changes);
            list.Changes.clear();
            measured->addItem(new TSortedListItem(list.Items(list.Count() - 1)->FileName));
        }
        for (QListWidget* box : {rows, measured})
            box->item(2)->setSelected(true);
        QCOMPARE(Shown(*rows), Shown(*measured));

        // The widest row goes: the others keep their own width.
        const int widest = list.Find(Q((work.path() / S(names[1])).string()));
        const TReadyFile* entry = list.Items(widest);
        FollowResultChanges(*rows, {{list.Items(widest), entry->FileName, false}});
        delete measured->findItems(entry->FileName, Qt::MatchExactly).first();
        list.Delete(widest);
        QCOMPARE(rows->count(), measured->count());
        QCOMPARE(Shown(*rows), Shown(*measured));
    }
};

KORVEX_QTEST_MAIN(ResultRowsTest)
#include "ResultRowsTest.moc"
