// The information command of a tool that leaves a process behind: the window waits for the
// tool's own output and end only.
#include "KorvexTestMain.h"
#include "ProcessWatch.h"
#include "StartUpState.h"
#include "TempDir.h"
#include "app/KorvexUnit1.h"
#include "app/KorvexUnit3.h"
#include "engine/ProcessByFfmpeg.h"
#include "settings/Parameters.h"
#include "ui/Messages.h"
#include "ui/QtText.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

QList<TForm3*> Viewers() {
    QList<TForm3*> viewers;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* viewer = qobject_cast<TForm3*>(window); viewer != nullptr && viewer->isVisible())
            viewers << viewer;
    return viewers;
}

} // namespace

class InfoToolTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::PrepareStartUpState(); }

    // The tool prints its information and leaves a sleep that holds its output: the window
    // shows the information at once, without the log's line about processes that still run,
    // and the sleep is stopped in the background (killed after the grace: started with &, it
    // ignores SIGINT).
    void theWindowWaitsForTheToolAloneAndWhatItLeftIsStopped() {
        const std::string seconds = std::to_string(4000 + ::getpid() % 100000);
        const fs::path tool =
            dir_.write("info tool.sh",
                       "#!/bin/sh\necho \"information about $1\"\n(sleep " + seconds + " &)\n");
        fs::permissions(tool, fs::perms::owner_all);
        const fs::path clip = dir_.write("clip.mp4", "x");
        DataParameters->SetValue(InfoCommandID, "\"" + tool.string() + "\" \"{I}\"");
        DataParameters->SetValue(InfoCommandOutputInNewWindowID, true);
        TForm1 form;
        Form1 = &form;
        TDropFiles drop{{Q(clip.string())}};
        SendMessage(&form, PackDropFiles(&drop));
        // A wait for the sleep is ended here, so that the fault fails the test at once.
        std::atomic<bool> returned{false};
        std::atomic<bool> rescued{false};
        std::thread rescuer([&] {
            if (!testsupport::WaitUntil([&] { return returned.load(); }, 4s)) {
                rescued = true;
                for (const pid_t pid : testsupport::SleepsRunning(seconds))
                    ::kill(pid, SIGKILL);
            }
        });
        form.ActionInfo->trigger();
        returned = true;
        rescuer.join();
        QVERIFY2(!rescued, "the window waited for what the tool left behind");
        QCOMPARE(Viewers().size(), 1);
        const QString text = Viewers()[0]->Memo1->toPlainText();
        QCOMPARE(text, QStringLiteral("information about ") + Q(clip.string()) + QLatin1Char('\n'));
        QVERIFY(!text.contains(QString::fromLatin1(TProcessByFfmpeg::OthersStillRunLine)));
        const bool stopped =
            testsupport::WaitUntil([&] { return testsupport::SleepsRunning(seconds).empty(); },
                                   TProcessByFfmpeg::DefaultStopGrace + 3s);
        for (const pid_t pid : testsupport::SleepsRunning(seconds))
            ::kill(pid, SIGKILL);
        QVERIFY2(stopped, "what the tool left behind ran on");
        for (TForm3* viewer : Viewers())
            viewer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Form1 = nullptr;
    }

private:
    testsupport::TempDir dir_;
};

KORVEX_QTEST_MAIN(InfoToolTest)
#include "InfoToolTest.moc"
