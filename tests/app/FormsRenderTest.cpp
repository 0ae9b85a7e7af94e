// Renders the four windows with the program's style on the offscreen platform, writes each to a
// PNG (KORVEX_RENDER_DIR, else the working folder) and checks that the designs are tidy.
#include "KorvexTestMain.h"
#include "StartUpState.h"
#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"
#include "app/KorvexUnit3.h"
#include "app/KorvexUnit4.h"
#include "localisation/Saveloadstrings.h"
#include "platform/Paths.h"
#include "ui/StyleManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string_view>

namespace {

// The windows are drawn in Russian, their design language, and in English, whose texts are
// longer in places.
void addLanguages() {
    // Each _data slot calls this, so its test slot runs twice, first with "english" false and then
    // true. The row names label the results.
    QTest::addColumn<bool>("english");
    QTest::newRow("Russian") << false;
    QTest::newRow("English") << true;
}

// The English file applied to every window that exists, as start-up applies it.
void applyLanguage(bool english) {
    // Russian needs no file because it is the design language. A failing QVERIFY only returns from
    // this helper, and the failure is still recorded for the calling test.
    if (english)
        QVERIFY(LoadLanguageFile("EN"));
}

QString pick(bool english, const char* russian, const char* inEnglish) {
    return QString::fromUtf8(english ? inEnglish : russian);
}

// For example, ("TForm1", true) gives "TForm1.en.png" and false gives "TForm1.png", so the two
// rows never overwrite each other's picture.
QString pngName(const char* name, bool english) {
    return QString::fromLatin1(name) +
           (english ? QStringLiteral(".en.png") : QStringLiteral(".png"));
}

// Only named widgets count. Names starting "qt_" are widgets Qt adds itself. Separate windows such
// as popups are skipped, so the layout checks cover the design's own controls.
bool isComponentWidget(const QObject* object) {
    const QString name = object->objectName();
    return object->isWidgetType() && !name.isEmpty() && !name.startsWith(QStringLiteral("qt_")) &&
           !static_cast<const QWidget*>(object)->isWindow();
}

// Only direct, visible children are returned, so a hidden control is never judged as overlapping.
// collectProblems recurses for deeper levels.
QList<QWidget*> visibleChildControls(const QWidget* parent) {
    QList<QWidget*> out;
    for (QObject* child : parent->children())
        if (isComponentWidget(child) && static_cast<QWidget*>(child)->isVisible())
            out.append(static_cast<QWidget*>(child));
    return out;
}

// For example, a control named B at 10,20 sized 75x25 gives "B (10,20 75x25)". The geometry is
// relative to the parent.
QString describe(const QWidget* w) {
    const QRect g = w->geometry();
    return QStringLiteral("%1 (%2,%3 %4x%5)")
        .arg(w->objectName())
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height());
}

// A text control narrower or lower than its text needs cuts the text off.
void checkTextFits(const QWidget* w, QStringList& problems) {
    const auto* label = qobject_cast<const QLabel*>(w);
    // A wrapping label is judged only by height: it must be as tall as heightForWidth needs at its
    // present width. The return then skips the size-hint check below.
    if (label && label->wordWrap()) {
        if (label->height() < label->heightForWidth(label->width()))
            problems << QStringLiteral("%1 wraps to more lines than it shows").arg(describe(w));
        return;
    }
    // Only labels and buttons are checked. Edits, lists and other widgets pass with no check.
    if (!label && !qobject_cast<const QAbstractButton*>(w))
        return;
    // The minimum size hint is the size the text needs; being short in either width or height is
    // reported.
    const QSize needed = w->minimumSizeHint();
    if (w->width() < needed.width() || w->height() < needed.height())
        problems << QStringLiteral("%1 is smaller than its text (%2x%3)")
                        .arg(describe(w))
                        .arg(needed.width())
                        .arg(needed.height());
}

void collectProblems(const QWidget* parent, QStringList& problems) {
    const QList<QWidget*> children = visibleChildControls(parent);
    for (int i = 0; i < children.size(); ++i) {
        const QWidget* child = children[i];
        // Child geometry is in parent coordinates, so the child must lie wholly inside the
        // parent's own rectangle.
        if (!parent->rect().contains(child->geometry()))
            problems
                << QStringLiteral("%1 is clipped by %2").arg(describe(child), describe(parent));
        // Starting j at i + 1 tests each pair once: three children give three comparisons.
        for (int j = i + 1; j < children.size(); ++j)
            if (child->geometry().intersects(children[j]->geometry()))
                problems
                    << QStringLiteral("%1 overlaps %2").arg(describe(child), describe(children[j]));
        checkTextFits(child, problems);
        // The walk goes depth first through every visible level, and all findings collect in the
        // one list.
        collectProblems(child, problems);
    }
}

// The room that keeps a control's text off its neighbour's edge.
constexpr int MinimumGap = 4;

// The controls of the bottom row, left to right, each clear of the one before it.
void afterAllRowProblems(const TForm1& form, QStringList& problems) {
    // The row must be listed left to right, because each gap is measured from the control before
    // it.
    const QWidget* row[] = {form.sLabelAfterAllStage, form.sLabelAfterAll, form.CheckBoxWindow,
                            form.ButtonHelp};
    for (size_t i = 1; i < std::size(row); ++i) {
        // QRect::right() is left + width - 1, so this counts free pixels. For example, a left edge
        // at 100 after a right edge at 95 gives a gap of 4.
        const int gap = row[i]->geometry().left() - row[i - 1]->geometry().right() - 1;
        // The first pair is the heading and its choice, which may touch but not overlap (a gap of
        // 0 is allowed). Every later pair needs MinimumGap.
        if (gap < (i == 1 ? 0 : MinimumGap))
            problems << QStringLiteral("%1 is %2 px from %3")
                            .arg(describe(row[i - 1]))
                            .arg(gap)
                            .arg(describe(row[i]));
    }
}

// The main window at the smallest height that the panels' minimums allow.
void showSmallest(TForm1& form) {
    // The height is 533. The top splitter's 165 and 200, plus 3 between them, make the 368 that
    // the bottom splitter gives its first pane; 3 more plus 162 fill its second pane.
    form.resize(form.minimumWidth(), 165 + 3 + 200 + 3 + 162);
    form.SplitterTop->setSizes({165, 200});
    form.SplitterBottom->setSizes({368, 162});
    // The resize and the splitter moves settle before any geometry is read.
    QApplication::processEvents();
}

// How many pixels of two pictures of one control differ.
int differingPixels(const QImage& a, const QImage& b) {
    // Only the area both pictures cover is compared, so extra rows or columns of a larger image
    // are ignored.
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}

QString renderDir() {
    // The folder is created if it is missing, on every call, so a save never fails for want of it.
    const QString dir = qEnvironmentVariable("KORVEX_RENDER_DIR", QDir::currentPath());
    QDir().mkpath(dir);
    return dir;
}

void renderAndCheck(QWidget* window, const QString& fileName) {
    window->show();
    // Waiting for exposure and flushing events lets the layout and painting finish before grab()
    // draws the window.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QApplication::processEvents();
    // The picture is saved before the layout check, so it is kept even when that check fails.
    QVERIFY(window->grab().save(QDir(renderDir()).filePath(fileName)));
    QStringList problems;
    collectProblems(window, problems);
    // All problems go into the failure message together, one per line.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

} // namespace

class FormsRenderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        testsupport::PrepareStartUpState();
        QVERIFY(TStyleManager::TrySetStyle(QStringLiteral("Aqua Light Slate"), false));
        // The English file is copied from the source tree to the path LanguageFileName("EN")
        // gives, overwriting any earlier copy, so applyLanguage can load it.
        std::filesystem::create_directories(ExecutableDir() + "/Data");
        std::filesystem::copy_file(KORVEX_SOURCE_DATA_DIR "/Korvex.EN.ini", LanguageFileName("EN"),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    void mainWindow_data() { addLanguages(); }
    void mainWindow() {
        QFETCH(bool, english);
        TForm1 form;
        // Form1 points at this stack form only while the slot runs and is cleared at its end.
        Form1 = &form;
        applyLanguage(english);
        // Sample entries with non-ASCII paths fill the lists so the render shows populated
        // controls.
        form.ListBox1->addItems({QStringLiteral("/home/user/Видео/отпуск.mp4"),
                                 QStringLiteral("/home/user/Видео/concert.mkv")});
        const int group = form.ListViewPresets->AddGroup(QStringLiteral("Видео"));
        form.ListViewPresets->AddItem(QStringLiteral("MP4 (H.264)"),
                                      form.ListViewPresets->GroupID(group), 0);
        form.ButtonProcess->setText(pick(english, "Перекодировать (12)", "Convert (12)"));
        form.ProgressBar1->setValue(42);
        form.LabelProgressbar1->setText(QStringLiteral("42% [1:05/2:35] - MP4 (H.264)"));
        form.ProgressbarTotal->setValue(21);
        form.LabelProgressbar2->setText(QStringLiteral("21% [1:05/5:10] (/home/user/отпуск.mp4)"));
        form.ListBoxResults->addItem(QStringLiteral("/home/user/Видео/отпуск_h264.mp4"));
        // The first picture and check are at the design size.
        renderAndCheck(&form, pngName("TForm1", english));
        // At the smallest height the panels' minimums allow, every step still fits.
        showSmallest(form);
        QStringList problems;
        collectProblems(&form, problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QVERIFY(form.grab().save(QDir(renderDir()).filePath(pngName("TForm1.smallest", english))));
        // The popups are never shown, so polishing and adjustSize give them the style and size
        // first. They are only saved, under names such as "TForm1.PopupMenuHelp.en.png", and are
        // not checked.
        for (QMenu* menu : {form.PopupMenuSource, form.PopupMenu1, form.PopupMenuResults,
                            form.PopupMenuAfterAll, form.PopupMenuHelp}) {
            menu->ensurePolished();
            menu->adjustSize();
            QVERIFY(menu->grab().save(
                QDir(renderDir())
                    .filePath(pngName(qPrintable(QStringLiteral("TForm1.") + menu->objectName()),
                                      english))));
        }
        Form1 = nullptr;
    }

    // Every after-all choice of each language fits the bottom row, at the design size and at
    // the smallest height: the caption is read whole (it may wrap), no control overlaps or cuts
    // another, and each control of the row stands clear of the next, but for the step's heading
    // and its choice, which read as one sentence.
    void theAfterAllRowFitsEveryChoice_data() { addLanguages(); }
    void theAfterAllRowFitsEveryChoice() {
        QFETCH(bool, english);
        TForm1 form;
        Form1 = &form;
        applyLanguage(english);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The design size must hold right after showing, before showSmallest changes it.
        QCOMPARE(form.size(), QSize(587, 585));
        QStringList problems;
        // The first pass runs at the design size. The second calls showSmallest once, and the form
        // stays that small for every choice after it.
        for (const char* size : {"design size", "smallest height"}) {
            // This compares the text, not the pointer, so only the second pass shrinks the form.
            if (size != std::string_view("design size"))
                showSmallest(form);
            for (QAction* item : form.PopupMenuAfterAll->actions()) {
                // Each popup action is applied as choosing it would be. The event pass lets the
                // row relayout before it is measured.
                form.ActionChangeAfterAllExecute(item);
                QApplication::processEvents();
                QStringList found;
                collectProblems(&form, found);
                // Each choice's findings are prefixed with the size and the item's text, so a
                // failure names exactly which case broke.
                afterAllRowProblems(form, found);
                for (const QString& problem : found)
                    problems << QStringLiteral("%1, \"%2\": %3")
                                    .arg(QLatin1String(size), item->text(), problem);
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        Form1 = nullptr;
    }

    // Under the program's style the file dialog's toolbar buttons, which Qt gives a fixed
    // square as high as a line edit, show their icons whole, not a dot.
    void theFileDialogsToolbarShowsItsIcons() {
        QFileDialog dialog;
        // Qt's own widget dialog is built, not a platform one, so its named tool buttons exist and
        // are drawn under the program's style.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.grab().save(QDir(renderDir()).filePath(QStringLiteral("QFileDialog.png"))));
        for (const char* name : {"backButton", "forwardButton", "toParentButton", "newFolderButton",
                                 "listModeButton", "detailModeButton"}) {
            auto* button = dialog.findChild<QToolButton*>(QLatin1String(name));
            QVERIFY2(button != nullptr && !button->icon().isNull(), name);
            const QIcon icon = button->icon();
            // Grabbing the button with and without its icon isolates the icon's pixels. The icon
            // is restored afterwards.
            const QImage with = button->grab().toImage();
            button->setIcon(QIcon());
            const QImage without = button->grab().toImage();
            button->setIcon(icon);
            const int drawn = differingPixels(with, without);
            const QSize size = button->iconSize();
            // The threshold is an eighth of the icon area: a 16x16 icon must change at least 32
            // pixels. A dot changes far fewer.
            QVERIFY2(drawn >= size.width() * size.height() / 8,
                     qPrintable(QStringLiteral("%1 draws %2 pixels of its icon")
                                    .arg(QLatin1String(name))
                                    .arg(drawn)));
        }
    }

    void logWindow_data() { addLanguages(); }
    void logWindow() {
        QFETCH(bool, english);
        TForm2 form;
        applyLanguage(english);
        // The log is filled with a line of 80 dashes, a two-line entry and a progress text ending
        // in a newline.
        form.AddLine(std::string(80, '-'));
        form.AddLine(english ? "File: \"/home/user/Videos/holiday.mp4\"\nProfile: \"MP4 (H.264)\""
                             : "Файл: \"/home/user/Видео/отпуск.mp4\"\nПрофиль: \"MP4 (H.264)\"");
        form.AddText("frame=  120 fps= 60 q=28.0 size=     512kB time=00:00:04.00\n");
        QApplication::processEvents();
        renderAndCheck(&form, pngName("TForm2", english));
    }

    void helpWindow_data() { addLanguages(); }
    void helpWindow() {
        QFETCH(bool, english);
        TForm3 form;
        applyLanguage(english);
        form.Memo1->setPlainText(
            QStringLiteral("Ostrel Transcoder\n") +
            pick(english, "Интерфейс командной строки.", "Command-line interface."));
        renderAndCheck(&form, pngName("TForm3", english));
    }

    void aboutBox_data() { addLanguages(); }
    void aboutBox() {
        QFETCH(bool, english);
        TForm4 form;
        applyLanguage(english);
        form.setWindowTitle(pick(english, "О программе...", "About..."));
        // The title text is the same in both rows.
        form.LabelTitle->setText(QStringLiteral("Ostrel Trancoder 1.5.0.0"));
        form.LabelCopyRight->setText(
            pick(english, "Правообладатель: Острел Софтвер", "Rights holder: Ostrel Software"));
        form.WebLabel1->setText(
            pick(english, "Вебсайт: korvex.example.org", "Website: korvex.example.org"));
        form.WebLabelForum->setText(pick(english, "Форум поддержки...", "Support forum..."));
        form.WebLabelDonations->setText(
            pick(english, "Сделать пожертвование...", "Make a donation..."));
        // Sizing the labels comes after their texts are set, so the check sees them at their final
        // sizes.
        form.AutoSizeLabels();
        renderAndCheck(&form, pngName("TForm4", english));
    }
};

KORVEX_QTEST_MAIN(FormsRenderTest)
#include "FormsRenderTest.moc"
