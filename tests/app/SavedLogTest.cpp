// The saved log's file name in the user's date and time formats; the suite runs once under a
// Russian and once under an American locale (LC_ALL).
#include "app/SavedLog.h"
#include "KorvexTestMain.h"
#include "StartUpState.h"
#include "TempDir.h"
#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"

#include <QDateTime>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTest>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The folder under $HOME where the saved logs are looked for; the second test removes it first, so
// only its own saves are counted.
fs::path LogFolder() {
    return fs::path(getenv("HOME")) / "Documents" / "Ostrel Software" / "Ostrel Transcoder";
}

std::vector<fs::path> SavedLogs() {
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code, a missing folder ends the loop at once and gives an empty list instead
    // of throwing.
    for (const auto& entry : fs::directory_iterator(LogFolder(), ec))
        files.push_back(entry.path());
    return files;
}

} // namespace

class SavedLogTest : public QObject {
    Q_OBJECT
private slots:
    void theNameHoldsTheLocalDateAndTime() {
        const struct {
            QString locale;
            std::string morning;
            std::string evening;
        } expected[] = {
            {QStringLiteral("ru_RU"), "14.12.2026 09;33;53_KorvexDebug.txt",
             "14.12.2026 21;05;07_KorvexDebug.txt"},
            {QStringLiteral("en_US"), "12;14;26 9;33;53 AM_KorvexDebug.txt",
             "12;14;26 9;05;07 PM_KorvexDebug.txt"},
        };
        // The row is picked by the name of the locale the suite runs under, such as "ru_RU"; any
        // other locale fails and shows its name.
        const QString locale = QLocale::system().name();
        const auto* row = std::find_if(std::begin(expected), std::end(expected),
                                       [&](const auto& e) { return e.locale == locale; });
        QVERIFY2(row != std::end(expected), qPrintable(locale));
        const QDate day(2026, 12, 14);
        // The evening time, 21:05:07, checks the 12-hour case: under en_US it gives "9;05;07 PM".
        QCOMPARE(SavedLogFileName(QDateTime(day, QTime(9, 33, 53))), row->morning);
        QCOMPARE(SavedLogFileName(QDateTime(day, QTime(21, 5, 7))), row->evening);
    }

    void savesWithinOneSecondReplaceOneFile() {
        fs::remove_all(LogFolder());
        testsupport::PrepareStartUpState();
        TForm1 form;
        Form1 = &form;
        TForm2 log(&form);
        Form2 = &log;
        // Early in a second, so that the saves below fall into the same one.
        QTRY_VERIFY_WITH_TIMEOUT(QTime::currentTime().msec() < 400, 2000);
        log.Memo1->setPlainText(QStringLiteral("first"));
        form.SaveDebugLog();
        log.Memo1->setPlainText(QStringLiteral("second\nстрока"));
        form.SaveDebugLog();
        // The name is taken after both saves; they began before millisecond 400, so this still
        // falls in their second.
        const fs::path name = SavedLogFileName(QDateTime::currentDateTime());
        auto logs = SavedLogs();
        // One file only: the second save in the same second replaced the first instead of adding a
        // file.
        QCOMPARE(logs.size(), size_t(1));
        QCOMPARE(logs[0].filename(), name);
        // The file holds just the last text, not the first with it.
        QCOMPARE(testsupport::readFile(logs[0]), std::string("second\nстрока"));
        // An empty log gives an empty file.
        log.Memo1->clear();
        form.SaveDebugLog();
        logs = SavedLogs();
        QCOMPARE(logs.size(), size_t(1));
        QCOMPARE(fs::file_size(logs[0]), uintmax_t(0));
        // Cleared before the forms go out of scope, so the globals are not left pointing at them.
        Form2 = nullptr;
        Form1 = nullptr;
    }
};

KORVEX_QTEST_MAIN(SavedLogTest)
#include "SavedLogTest.moc"
