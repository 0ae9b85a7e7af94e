// The program's file dialogs, Qt's own ones, at their first size: every size, type and date of
// the listed files shows whole in its column, measured with the list's font, and so does every
// column's title, in both languages, with the program's style. The screen is 1600x1000.
#include "KorvexTestMain.h"
#include "LiveWindows.h"
#include "TempDir.h"
#include "app/KorvexUnit1.h"
#include "app/QtTranslation.h"
#include "ui/Dialogs.h"
#include "ui/QtText.h"
#include "ui/StyleManager.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The folder the dialog opens in: a file of each type the dialog's filter names, of sizes that
// are long to write in their units, one so large (a sparse file) that it counts in megabytes,
// and a folder; all with a date whose fields all have two digits, after noon.
class TMediaFolder {
public:
    TMediaFolder() {
        const std::pair<const char*, std::uintmax_t> files[] = {
            {"avi", 236'000},  {"mpg", 1'048'565},   {"mp4", 10'485'000}, {"flv", 104'857'000},
            {"mov", 5'000},    {"vob", 1'023},       {"mkv", 999},        {"ts", 123'456'789},
            {"m2ts", 987'654}, {"mpeg", 55'555'555}, {"m2p", 8'888},      {"mxf", 1'073'731'000}};
        for (const auto& [extension, size] : files) {
            const fs::path file = work_.write(std::string("clip.") + extension, "x");
            fs::resize_file(file, size);
            names_ << Q(file.filename().string());
        }
        const fs::path large = work_.write("large.mkv", "x");
        fs::resize_file(large, 1'073'741'000);
        names_ << QStringLiteral("large.mkv");
        fs::create_directory(work_.path() / "Видео");
        names_ << QStringLiteral("Видео");
        const QDateTime date(QDate(2026, 12, 28), QTime(22, 58));
        for (const auto& entry : fs::directory_iterator(work_.path())) {
            QFile file(Q(entry.path().string()));
            file.open(entry.is_directory() ? QIODevice::ReadOnly : QIODevice::ReadWrite);
            file.setFileTime(date, QFileDevice::FileModificationTime);
        }
    }

    QString Path() const { return Q(work_.str()); }
    const QStringList& Names() const { return names_; }

private:
    testsupport::TempDir work_;
    QStringList names_;
};

// What the dialog showed: its frame and the screen's free area, and each text that did not
// show whole, with the room it needed and had.
struct TShown {
    QRect frame;
    QRect area;
    QStringList cut;
    int rows = 0;
};

// Why a column's texts or title do not show whole, or the column lies outside the list.
void CheckColumn(const QTreeView& view, int column, const QStringList& names, TShown& shown) {
    const QHeaderView* header = view.header();
    const int width = header->sectionSize(column);
    const int start = header->sectionViewportPosition(column);
    if (start < 0 || start + width > view.viewport()->width()) {
        shown.cut << QStringLiteral("column %1 at %2, %3 wide, in a list %4 wide")
                         .arg(column)
                         .arg(start)
                         .arg(width)
                         .arg(view.viewport()->width());
    }
    if (header->sectionSizeHint(column) > width) {
        shown.cut << QStringLiteral("the title of column %1 needs %2, has %3")
                         .arg(column)
                         .arg(header->sectionSizeHint(column))
                         .arg(width);
    }
    // The room the style leaves around an item's text on either side.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    const QAbstractItemModel* model = view.model();
    for (int row = 0; row < model->rowCount(view.rootIndex()); ++row) {
        const QModelIndex index = model->index(row, column, view.rootIndex());
        if (!names.contains(model->index(row, 0, view.rootIndex()).data().toString())) {
            continue;
        }
        const QString text = index.data().toString();
        const int needed = view.fontMetrics().horizontalAdvance(text) + 2 * margin;
        if (needed > width) {
            shown.cut << QStringLiteral("\"%1\" needs %2, has %3").arg(text).arg(needed).arg(width);
        }
    }
}

// Once the dialog that is about to open lists every name with its type and date, `shown` gets
// what it showed, and the dialog is cancelled.
void MeasureAndCancel(const QStringList& names, std::optional<TShown>& shown) {
    QTimer::singleShot(0, qApp, [&shown, names] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* view = dialog != nullptr ? dialog->findChild<QTreeView*>() : nullptr;
        if (view == nullptr) {
            return;
        }
        const auto listed = [view, &names] {
            const QAbstractItemModel* model = view->model();
            int rows = 0;
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                const auto text = [&](int column) {
                    return model->index(row, column, view->rootIndex()).data().toString();
                };
                // The type and the date come in once the file's details are read.
                rows += names.contains(text(0)) && !text(2).isEmpty() && !text(3).isEmpty();
            }
            return rows;
        };
        if (QTest::qWaitFor([&] { return listed() == names.size(); }, 10000)) {
            TShown seen;
            seen.rows = listed();
            seen.frame = dialog->frameGeometry();
            seen.area = dialog->screen()->availableGeometry();
            for (int column = 1; column <= 3; ++column) {
                CheckColumn(*view, column, names, seen);
            }
            shown = seen;
        }
        dialog->reject();
    });
}

fs::path QtSettingsFile() {
    return fs::path(S(qEnvironmentVariable("XDG_CONFIG_HOME"))) / "QtProject.conf";
}

} // namespace

class OpenDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(TStyleManager::TrySetStyle(QStringLiteral("Aqua Light Slate"), false));
        folder_ = std::make_unique<TMediaFolder>();
    }
    void cleanupTestCase() { folder_.reset(); }

    // Also after a dialog in the other language, whose column widths Qt keeps for the next.
    void theColumnsShowWholeAtTheFirstSize_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("before");
        QTest::newRow("RU") << QStringLiteral("RU") << QString();
        QTest::newRow("EN") << QStringLiteral("EN") << QString();
        QTest::newRow("RU after EN") << QStringLiteral("RU") << QStringLiteral("EN");
    }
    void theColumnsShowWholeAtTheFirstSize() {
        QFETCH(QString, code);
        QFETCH(QString, before);
        fs::remove(QtSettingsFile());
        // The dialog opens where the last one was left, else in the current folder.
        const TMediaFolder& folder = *folder_;
        const QString current = QDir::currentPath();
        QDir::setCurrent(folder.Path());
        testsupport::LiveWindows windows;
        std::optional<TShown> shown;
        if (!before.isEmpty()) {
            LoadQtTranslation(S(before));
            MeasureAndCancel(folder.Names(), shown);
            Form1->ActionAddSourceExecute(nullptr);
            QVERIFY(shown);
            shown.reset();
        }
        LoadQtTranslation(S(code));
        MeasureAndCancel(folder.Names(), shown);
        Form1->ActionAddSourceExecute(nullptr);
        LoadQtTranslation("RU");
        QDir::setCurrent(current);
        QVERIFY2(shown, "the dialog did not list the folder");
        QCOMPARE(shown->rows, folder.Names().size());
        QVERIFY2(shown->cut.isEmpty(), qPrintable(shown->cut.join(QStringLiteral("; "))));
        QVERIFY2(shown->area.contains(shown->frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                    .arg(shown->frame.x())
                                                                    .arg(shown->frame.y())
                                                                    .arg(shown->frame.width())
                                                                    .arg(shown->frame.height())));
    }

    // The output folder's choice, which lists folders only, shows their types and dates whole.
    void theFolderChoiceShowsItsColumnsWhole_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("RU") << QStringLiteral("RU");
        QTest::newRow("EN") << QStringLiteral("EN");
    }
    void theFolderChoiceShowsItsColumnsWhole() {
        QFETCH(QString, code);
        fs::remove(QtSettingsFile());
        testsupport::LiveWindows windows;
        std::optional<TShown> shown;
        LoadQtTranslation(S(code));
        MeasureAndCancel({QStringLiteral("Видео")}, shown);
        const QString chosen = Dialogs::ExistingDirectory(Form1, QString(), folder_->Path());
        LoadQtTranslation("RU");
        QVERIFY(chosen.isEmpty());
        QVERIFY2(shown, "the dialog did not list the folder");
        QVERIFY2(shown->cut.isEmpty(), qPrintable(shown->cut.join(QStringLiteral("; "))));
        QVERIFY(shown->area.contains(shown->frame));
    }

private:
    std::unique_ptr<TMediaFolder> folder_;
};

KORVEX_QTEST_MAIN(OpenDialogTest)
#include "OpenDialogTest.moc"
