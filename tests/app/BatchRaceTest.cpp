// A batch runs on its worker thread while the GUI thread removes and clears results; run under
// ThreadSanitizer (label "threaded"), it must report no race.
#include "KorvexTestMain.h"
#include "StartUpState.h"
#include "TempDir.h"
#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"
#include "platform/Paths.h"
#include "ui/Messages.h"
#include "ui/QtText.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

namespace {

const char* QuickProfiles = R"(<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Profile>
    <Title Lang="EN">First</Title>
    <Script><![CDATA[printf '  Duration: 00:00:02.00, start: 0\nframe=1 time=00:00:01.00 x\r'; printf 1 > "{OP}/{IN}.first"]]></Script>
    <ResultFileName>{OP}/{IN}.first</ResultFileName>
  </Profile>
  <Profile>
    <Title Lang="EN">Second</Title>
    <Script><![CDATA[printf 2 > "{OP}/{IN}.second"]]></Script>
    <ResultFileName>{OP}/{IN}.second</ResultFileName>
  </Profile>
</OstrelTranscoderConfig>
)";

} // namespace

class BatchRaceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        std::filesystem::create_directories(ExecutableDir() + "/Profiles");
        std::ofstream(ExecutableDir() + "/Profiles/quick.xml") << QuickProfiles;
        testsupport::PrepareStartUpState();
    }

    void resultsAreRemovedAndClearedWhileTheWorkerRecords() {
        testsupport::TempDir work;
        TForm1 form;
        Form1 = &form;
        TForm2 log(&form);
        Form2 = &log;
        TDropFiles drop;
        for (int i = 0; i < 20; ++i)
            drop.Files << Q(work.write("source" + std::to_string(i), "x").string());
        SendMessage(&form, PackDropFiles(&drop));
        form.ListViewPresets->SetItemChecked(0, true);
        form.ListViewPresets->SetItemChecked(1, true);
        form.Edit1->setText(Q(work.str()));

        int turn = 0;
        QTimer meddler;
        connect(&meddler, &QTimer::timeout, &form, [&] {
            if (++turn % 3 == 0) {
                form.ActionClear->trigger();
            } else {
                form.ListBoxResults->selectAll();
                form.ActionRemove->trigger();
            }
        });
        meddler.start(1);
        form.ButtonProcess->click();
        QVERIFY(form.ButtonProcess->text() != Q(SavedProcessCaption));
        QTRY_VERIFY_WITH_TIMEOUT(form.ButtonProcess->text() == Q(SavedProcessCaption), 120000);
        meddler.stop();
        QVERIFY(turn > 0);
        QVERIFY(std::filesystem::exists(work.path() / "source19.second"));
        Form2 = nullptr;
        Form1 = nullptr;
    }
};

KORVEX_QTEST_MAIN(BatchRaceTest)
#include "BatchRaceTest.moc"
