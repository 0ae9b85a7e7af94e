// The help page opened by F1, the help button and the first item of its menu, through the
// desktop's handler: on the xcb platform of a private X server, with a stand-in xdg-open first
// on PATH that notes what it was asked to open, and without a program that opens it.
#include "KorvexTestMain.h"
#include "LiveWindows.h"
#include "TempDir.h"
#include "platform/Paths.h"
#include "ui/Application.h"
#include "ui/QtText.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Function-local static, made on the first call and shared by every test function, so the script
// written in initTestCase and the calls file it appends to keep one folder for the whole run.
const testsupport::TempDir& tools() {
    static const testsupport::TempDir dir;
    return dir;
}

// The file that the xdg-open script found first on PATH appends to, one line per start.
fs::path callsFile() {
    return tools().path() / "calls";
}

// A missing file (no start yet, or removed by a test) gives an empty list; SkipEmptyParts drops
// the empty piece after the trailing newline, so "a\n" gives one entry.
QStringList calls() {
    QFile file(Q(callsFile().string()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class HelpActionTest : public QObject {
    Q_OBJECT
private slots:
    // The scripts are written before PATH is changed; only bin/ is put first on PATH here, while
    // failing/ is used by a row of withoutAProgramTheLogSaysSo.
    void initTestCase() {
        const fs::path opener = tools().write(
            "bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + callsFile().string() + "'\n");
        // Without the execute bit the script could not run as xdg-open.
        fs::permissions(opener, fs::perms::owner_all);
        // As xdg-open ends when it finds no program for the page.
        fs::permissions(tools().write("failing/xdg-open", "#!/bin/sh\nexit 3\n"),
                        fs::perms::owner_all);
        // Prepending, rather than replacing, keeps the rest of PATH, which the script's own printf
        // needs.
        qputenv("PATH", QByteArray(opener.parent_path().c_str()) + ':' + qgetenv("PATH"));
        // The English page must exist, since aMissingPageDoesNothing shows that a missing page
        // starts nothing.
        fs::create_directories(ExecutableDir() + "/Data");
        std::ofstream(ExecutableDir() + "/Data/Help_en.html") << "<html></html>";
    }

    void theHelpPageOpensFromKeyButtonAndMenu_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("F1") << QStringLiteral("F1");
        QTest::newRow("help button") << QStringLiteral("button");
        QTest::newRow("first menu item") << QStringLiteral("menu");
    }
    // Runs once per data row; the calls file is removed first so each row counts its starts from
    // zero.
    void theHelpPageOpensFromKeyButtonAndMenu() {
        QFETCH(QString, way);
        fs::remove(callsFile());
        testsupport::LiveWindows windows;
        // English makes the help page Help_en.html, the one initTestCase wrote.
        Form1->ApplyLanguage("EN");
        Form1->show();
        Form1->activateWindow();
        // The key click goes to the active window, so the window must be active before it.
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        if (way == QStringLiteral("F1"))
            QTest::keyClick(Form1, Qt::Key_F1);
        else if (way == QStringLiteral("button"))
            Form1->ButtonHelp->click();
        else
            Form1->N4->trigger();
        // Polled, because the script runs in a separate process; exactly one line means one start
        // per way of asking.
        QTRY_COMPARE(calls().size(), 1);
        QVERIFY2(calls().first().endsWith(QStringLiteral("/Data/Help_en.html")),
                 qPrintable(calls().first()));
    }

    // With no program to open the page, the log window, shown for it, says so.
    void withoutAProgramTheLogSaysSo_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("xdg-open finds none")
            << Q((tools().path() / "failing").string())
            << QStringLiteral("no program handles it: xdg-open found none (exit code 3)");
        QTest::newRow("no xdg-open and no web browser")
            << QStringLiteral("/nonexistent")
            << QStringLiteral("no program handles it: xdg-open is not on PATH");
    }
    void withoutAProgramTheLogSaysSo() {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        testsupport::LiveWindows windows;
        Form1->ApplyLanguage("EN");
        const QByteArray saved = qgetenv("PATH");
        // The row's PATH is in force only while trigger() runs, so the opener has to be looked up
        // within that call for the row to pass.
        qputenv("PATH", path.toUtf8());
        Form1->ActionHelp->trigger();
        qputenv("PATH", saved);
        const QString line =
            QStringLiteral("Korvex: help %1: %2").arg(Application::HelpFile(), reason);
        // The log is split into lines, so the expected text must match a whole line.
        QTRY_VERIFY2(Form2->Memo1->toPlainText().split(QLatin1Char('\n')).contains(line),
                     qPrintable(Form2->Memo1->toPlainText()));
        QVERIFY(Form1->CheckBoxWindow->isChecked());
    }

    // No German page is written, so the help file points to a missing file.
    void aMissingPageDoesNothing() {
        fs::remove(callsFile());
        testsupport::LiveWindows windows;
        Form1->ApplyLanguage("DE");
        QVERIFY(Application::HelpFile().endsWith(QStringLiteral("/Data/Help_de.html")));
        Form1->ActionHelp->trigger();
        // A fixed wait, as there is nothing to poll for when no start is expected.
        QTest::qWait(500);
        QCOMPARE(calls(), QStringList());
    }
};

KORVEX_QTEST_MAIN(HelpActionTest)
#include "HelpActionTest.moc"
