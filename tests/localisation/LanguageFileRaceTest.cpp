// Language files applied on the GUI thread while other threads read the message table: a
// worker thread reading every entry, and a running batch whose worker and job runner take their
// log headers from it (as a file-information viewer opened during a batch applies the file).
// Run under ThreadSanitizer (label "threaded"), it must report no race.
#include "KorvexTestMain.h"
#include "LiveWindows.h"
#include "TempDir.h"
#include "localisation/Saveloadstrings.h"
#include "platform/Paths.h"
#include "ui/QtText.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

const char* QuickProfiles = R"(<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Profile>
    <Title Lang="EN">First</Title>
    <Script><![CDATA[printf 1 > "{OP}/{IN}.first"]]></Script>
    <ResultFileName>{OP}/{IN}.first</ResultFileName>
  </Profile>
  <Profile>
    <Title Lang="EN">Second</Title>
    <Script><![CDATA[printf 2 > "{OP}/{IN}.second"]]></Script>
    <ResultFileName>{OP}/{IN}.second</ResultFileName>
  </Profile>
  <Profile>
    <Title Lang="EN">Slow</Title>
    <Script><![CDATA[sleep 1; printf 3 > "{OP}/{IN}.slow"]]></Script>
    <ResultFileName>{OP}/{IN}.slow</ResultFileName>
  </Profile>
</OstrelTranscoderConfig>
)";

// Two languages whose every entry differs: "A i" and "B i".
void writeLanguage(const std::string& code, char letter) {
    std::ofstream file(LanguageFileName(code), std::ios::binary);
    file << "\xEF\xBB\xBF";
    for (int i = 0; i < 30; ++i)
        file << "String\t" << i << '\t' << letter << ' ' << i << "\\r\\n%s %s\r\n";
}

std::string textOf(char letter, int index) {
    return std::string(1, letter) + " " + std::to_string(index) + "\n%s %s";
}

} // namespace

class LanguageFileRaceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        fs::create_directories(ExecutableDir() + "/Profiles");
        fs::create_directories(ExecutableDir() + "/Data");
        std::ofstream(ExecutableDir() + "/Profiles/quick.xml") << QuickProfiles;
        writeLanguage("AA", 'A');
        writeLanguage("BB", 'B');
    }

    void aReaderThreadSeesWholeEntriesOfOneFileOrTheOther() {
        testsupport::LiveWindows windows;
        QVERIFY(LoadLanguageFile("AA"));
        std::atomic<bool> stop{false};
        std::atomic<int> reads{0};
        std::atomic<int> foreign{0};
        std::thread reader([&] {
            while (!stop) {
                for (int i = 0; i < 30; ++i) {
                    const std::string text = Appstrings.Strings(i);
                    if (text != textOf('A', i) && text != textOf('B', i))
                        ++foreign;
                    ++reads;
                }
            }
        });
        for (int round = 0; round < 200; ++round)
            QVERIFY(LoadLanguageFile(round % 2 ? "AA" : "BB"));
        stop = true;
        reader.join();
        QVERIFY(reads > 0);
        QCOMPARE(foreign.load(), 0);
    }

    void aBatchRunsWhileTheFileIsAppliedAgainAndAgain() {
        testsupport::TempDir work;
        testsupport::LiveWindows windows;
        TDropFiles drop;
        for (int i = 0; i < 20; ++i)
            drop.Files << Q(work.write("source" + std::to_string(i), "x").string());
        SendMessage(Form1, PackDropFiles(&drop));
        Form1->ListViewPresets->SetItemChecked(0, true);
        Form1->ListViewPresets->SetItemChecked(1, true);
        Form1->Edit1->setText(Q(work.str()));
        // Every header of the batch comes from one file or the other, the first one too.
        QVERIFY(LoadLanguageFile("AA"));
        int applied = 0;
        QTimer applier;
        connect(&applier, &QTimer::timeout, Form1,
                [&] { LoadLanguageFile(++applied % 2 ? "AA" : "BB"); });
        applier.start(1);
        const QString idle = Form1->ButtonProcess->text();
        Form1->ButtonProcess->click();
        QTRY_VERIFY_WITH_TIMEOUT(Form1->ButtonProcess->text() == idle, 120000);
        applier.stop();
        QVERIFY(applied > 0);
        QVERIFY(fs::exists(work.path() / "source19.second"));
        // Every job's header came whole from one file or the other.
        const auto headers = [] {
            int count = 0;
            for (const QString& line : Form2->Memo1->toPlainText().split(QLatin1Char('\n')))
                count += line == QStringLiteral("A 4") || line == QStringLiteral("B 4");
            return count;
        };
        // The log takes in the last lines on its own messages.
        QTRY_COMPARE(headers(), 40);
    }

    // A file applied during a batch gives the cancel caption another text than the button
    // shows: a click on the button still cancels the batch and starts none.
    void theButtonCancelsABatchWhoseCaptionAFileChanged() {
        testsupport::TempDir work;
        testsupport::LiveWindows windows;
        TDropFiles drop;
        for (int i = 0; i < 3; ++i)
            drop.Files << Q(work.write("source" + std::to_string(i), "x").string());
        SendMessage(Form1, PackDropFiles(&drop));
        Form1->ListViewPresets->SetItemChecked(2, true);
        Form1->Edit1->setText(Q(work.str()));
        QVERIFY(LoadLanguageFile("AA"));
        Form1->ButtonProcess->click();
        QVERIFY(!Form1->ListBox1->isEnabled());
        // The first job runs: the cancel stops it and is seen before the next one.
        QTRY_VERIFY(Form2->Memo1->toPlainText().contains(QStringLiteral("A 4")));
        QVERIFY(LoadLanguageFile("BB"));
        QVERIFY(Form1->ButtonProcess->text() != Q(Appstrings.Strings(TAppText::CancelCaption)));
        Form1->ButtonProcess->click();
        QTRY_VERIFY_WITH_TIMEOUT(Form1->ListBox1->isEnabled(), 30000);
        QVERIFY(!fs::exists(work.path() / "source1.slow"));
        QVERIFY(!fs::exists(work.path() / "source2.slow"));
    }
};

KORVEX_QTEST_MAIN(LanguageFileRaceTest)
#include "LanguageFileRaceTest.moc"
