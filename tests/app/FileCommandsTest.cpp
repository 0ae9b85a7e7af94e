// The play and information commands on sources and results, the viewers they open, the help
// window's own end and the about box. The binary sits in a folder whose path holds a space, laid
// out like the bundle: ffmpeg/bin/ffprobe is the real tool, ffmpeg/bin/ffplay a stand-in that
// records how it was started.
#include "BundleCopy.h"
#include "KorvexTestMain.h"
#include "ProcessWatch.h"
#include "RecordedCalls.h"
#include "StartUpState.h"
#include "TempDir.h"
#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"
#include "app/KorvexUnit3.h"
#include "app/KorvexUnit4.h"
#include "app/ProductInfo.h"
#include "app/ReadyFiles.h"
#include "app/SignalTermination.h"
#include "appstrings/Appstrings.h"
#include "localisation/Saveloadstrings.h"
#include "platform/Paths.h"
#include "settings/Parameters.h"
#include "ui/Dialogs.h"
#include "ui/Messages.h"
#include "ui/QtText.h"
#include "ui/StyleManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

QList<TForm3*> Viewers() {
    QList<TForm3*> viewers;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* viewer = qobject_cast<TForm3*>(window); viewer != nullptr && viewer->isVisible())
            viewers << viewer;
    return viewers;
}

void CloseViewers() {
    for (TForm3* viewer : Viewers())
        viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Render(QWidget* window, const QString& name) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QString dir = qEnvironmentVariable("KORVEX_RENDER_DIR", QDir::currentPath());
    QDir().mkpath(dir);
    window->grab().save(dir + QLatin1Char('/') + name);
}

void SetDataValue(int32_t id, const Variant& value) {
    DataParameters->SetValue(id, value);
}

// Sends the program SIGTERM as soon as a child of its own runs, as a logout would while the
// window waits for the information tool; the child's group is kept for the test. A wait that
// the signal does not end is ended by killing that group a few seconds later, so that the fault
// fails the test rather than holding it.
class TSignalWhenAChildRuns {
public:
    TSignalWhenAChildRuns()
        : thread_([this] {
              for (int i = 0; i < 2000 && group_ <= 0; ++i) {
                  const std::vector<pid_t> groups = testsupport::ChildProcessGroups();
                  if (!groups.empty()) {
                      group_ = groups.front();
                  } else {
                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
                  }
              }
              ::kill(::getpid(), SIGTERM);
              std::unique_lock<std::mutex> lock(mutex_);
              if (!waitEnded_.wait_for(lock, std::chrono::seconds(5), [this] { return ended_; }) &&
                  group_ > 0) {
                  rescued_ = true;
                  ::kill(-group_, SIGKILL);
              }
          }) {}
    ~TSignalWhenAChildRuns() { Join(); }
    // Called once the wait has ended: the group, and whether the wait had to be ended for it.
    pid_t Join() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        waitEnded_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return group_;
    }
    bool Rescued() const { return rescued_; }

private:
    pid_t group_ = 0;
    std::mutex mutex_;
    std::condition_variable waitEnded_;
    bool ended_ = false;
    bool rescued_ = false;
    std::thread thread_;
};

bool GroupRuns(pid_t group) {
    return ::kill(-group, 0) == 0;
}

// A terminal whose other side never writes: reading its device blocks for good.
class TSilentTerminal {
public:
    TSilentTerminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            device_ = ::ptsname(master_);
    }
    ~TSilentTerminal() {
        if (master_ >= 0)
            ::close(master_);
    }
    const std::string& Device() const { return device_; }

private:
    int master_;
    std::string device_;
};

const std::string DefaultPlayCommand = R"("{TP}/ffmpeg/bin/ffplay" -hide_banner -i "{I}")";
const std::string DefaultInfoCommand =
    R"("{TP}/ffmpeg/bin/ffprobe" -hide_banner -pretty -show_format -show_streams -i "{I}")";

} // namespace

class FileCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(ExecutableDir().find(' ') != std::string::npos, "the program folder has a space");
        testsupport::PrepareStartUpState();
        // The windows as the program shows them, for the renders.
        QVERIFY(TStyleManager::TrySetStyle(QStringLiteral("Aqua Light Slate")));
        const fs::path tools = fs::path(ExecutableDir()) / "ffmpeg" / "bin";
        fs::create_directories(tools);
        fs::remove(tools / "ffplay");
        fs::remove(tools / "ffprobe");
        fs::create_symlink(KORVEX_ARG_RECORDER, tools / "ffplay");
        fs::create_symlink(KORVEX_FFPROBE, tools / "ffprobe");
        fs::create_directories(work_.path() / "bin");
        fs::create_symlink(KORVEX_ARG_RECORDER, work_.path() / "bin" / "korvex-player");
        qputenv("PATH", QByteArray((work_.path() / "bin").c_str()) + ':' + qgetenv("PATH"));
        qputenv("KORVEX_RECORD_FILE", QByteArray(Record().c_str()));
        clip_ = testsupport::MakeClip(work_.path() / "my clip \"$x\" `id`.mp4").string();
        second_ = testsupport::MakeClip(work_.path() / "b-second.mp4").string();
    }

    void init() {
        fs::remove(Record());
        SetDataValue(PlayCommandID, DefaultPlayCommand);
        SetDataValue(InfoCommandID, DefaultInfoCommand);
        SetDataValue(InfoCommandOutputInNewWindowID, true);
        MainParameters->SetValue(ReadyFilesListID, std::string());
    }

    void cleanup() { CloseViewers(); }

    void theDefaultPlayCommandStartsThePlayerWithTheFileAsOneArgument() {
        TForm1 form;
        Form1 = &form;
        TDropFiles drop{{Q(clip_)}};
        SendMessage(&form, PackDropFiles(&drop));
        form.ActionPlay->trigger();
        const auto calls = testsupport::WaitForRecordedCalls(Record(), 1);
        QCOMPARE(calls.size(), size_t(1));
        QCOMPARE(calls[0].argv, (std::vector<std::string>{ExecutableDir() + "/ffmpeg/bin/ffplay",
                                                          "-hide_banner", "-i", clip_}));
        QCOMPARE(calls[0].descriptors, std::string("0,1,2"));
        QCOMPARE(calls[0].input, std::string("/dev/null"));
        Form1 = nullptr;
    }

    // A double click anywhere on the source list plays the selected row, or row 0 when none is
    // selected: also one that lands below the last row.
    void aDoubleClickOnTheSourceListPlaysWhereverItLands() {
        SetDataValue(PlayCommandID, std::string("korvex-player {I}"));
        TForm1 form;
        Form1 = &form;
        TDropFiles drop{{Q(clip_), Q(second_)}};
        SendMessage(&form, PackDropFiles(&drop));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QListWidget* list = form.ListBox1;
        const auto doubleClick = [&](QPoint point) {
            fs::remove(Record());
            QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, {},
                               list->viewport()->mapTo(&form, point));
            const auto calls = testsupport::WaitForRecordedCalls(Record(), 1);
            return calls.size() == 1 ? calls[0].argv.back() : std::string("(no single call)");
        };
        QCOMPARE(doubleClick(list->visualItemRect(list->item(1)).center()), second_);
        const QRect last = list->visualItemRect(list->item(1));
        const QPoint below(last.center().x(), last.bottom() + 20);
        QVERIFY(list->itemAt(below) == nullptr && list->viewport()->rect().contains(below));
        list->clearSelection();
        QCOMPARE(doubleClick(below), clip_);
        QCOMPARE(list->currentRow(), 0);
        // One double click starts one player.
        QCOMPARE(testsupport::WaitForRecordedCalls(Record(), 2, 500).size(), size_t(1));
        Form1 = nullptr;
    }

    void resultsArePlayedInRowOrderTheFirstWhenNoneIsSelected() {
        // Restored in the order given, shown sorted: the first row is the clip with "b-".
        MainParameters->SetValue(ReadyFilesListID, S(ReadyFilesListText({Q(clip_), Q(second_)})));
        SetDataValue(PlayCommandID, std::string("korvex-player --file={I}"));
        TForm1 form;
        Form1 = &form;
        QCOMPARE(form.ListBoxResults->item(0)->text(), Q(second_));
        form.ActionPlayRes->trigger();
        auto calls = testsupport::WaitForRecordedCalls(Record(), 1);
        QCOMPARE(calls.size(), size_t(1));
        // Named without a folder, the program is found on PATH.
        QCOMPARE(calls[0].argv,
                 (std::vector<std::string>{(work_.path() / "bin" / "korvex-player").string(),
                                           "--file=" + second_}));
        QVERIFY(form.ListBoxResults->item(0)->isSelected());

        fs::remove(Record());
        form.ListBoxResults->selectAll();
        form.ActionPlayRes->trigger();
        calls = testsupport::WaitForRecordedCalls(Record(), 2);
        QCOMPARE(calls.size(), size_t(2));
        QStringList played{Q(calls[0].argv.back()), Q(calls[1].argv.back())};
        played.sort();
        QCOMPARE(played, (QStringList{QStringLiteral("--file=") + Q(second_),
                                      QStringLiteral("--file=") + Q(clip_)}));
        Form1 = nullptr;
    }

    void commandsThatCannotRunDoNothing() {
        TForm1 form;
        Form1 = &form;
        TDropFiles drop{{Q(clip_)}};
        SendMessage(&form, PackDropFiles(&drop));
        for (const char* command : {"", "   ", "\"\" {I}", "no-such-program-here {I}",
                                    "/nonexistent/player {I}", "true {I}"}) {
            SetDataValue(PlayCommandID, std::string(command));
            SetDataValue(InfoCommandID, std::string(command));
            form.ActionPlay->trigger();
            form.ActionInfo->trigger();
            QVERIFY2(Viewers().isEmpty(), command);
        }
        // Nothing was started that records: the next player's record is the first one.
        SetDataValue(PlayCommandID, DefaultPlayCommand);
        form.ActionPlay->trigger();
        QCOMPARE(testsupport::WaitForRecordedCalls(Record(), 2, 500).size(), size_t(1));
        Form1 = nullptr;
    }

    void informationOpensANewViewerForEveryRequest() {
        MainParameters->SetValue(ReadyFilesListID, S(ReadyFilesListText({Q(clip_)})));
        TForm1 form;
        Form1 = &form;
        TDropFiles drop{{Q(second_)}};
        SendMessage(&form, PackDropFiles(&drop));
        form.ActionInfo->trigger();
        form.ActionInfoRes->trigger();
        const QList<TForm3*> viewers = Viewers();
        QCOMPARE(viewers.size(), 2);
        QCOMPARE(Form3, nullptr);
        QStringList captions;
        for (TForm3* viewer : viewers) {
            captions << viewer->windowTitle();
            const QString text = viewer->Memo1->toPlainText();
            QVERIFY(text.contains(QStringLiteral("[STREAM]")));
            QVERIFY(text.contains(QStringLiteral("codec_name=mpeg4")));
            QVERIFY(text.contains(QStringLiteral("[FORMAT]")));
            QVERIFY(!text.contains(QLatin1Char('\r')));
            QVERIFY(!viewer->Button1->isVisible());
            QCOMPARE(viewer->Memo1->geometry(), viewer->rect());
        }
        captions.sort();
        QCOMPARE(captions, (QStringList{Q(second_), Q(clip_)}));
        Render(viewers[0], QStringLiteral("info-viewer.png"));

        // Each viewer is a window of its own that ends when it is closed.
        QPointer<TForm3> first = viewers[0];
        QPointer<TForm3> second = viewers[1];
        first->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QVERIFY(!second.isNull());
        QVERIFY(second->isVisible());
        Form1 = nullptr;
    }

    // A viewer keeps its file as its caption when a later viewer applies the language file that
    // translates the help window's caption.
    void aLaterViewerLeavesTheFirstOnesCaption() {
        const fs::path file = fs::path(LanguageFileName(LanguageCode));
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << "TForm3\tForm3.Caption\tHelp\r\n";
        TForm1 form;
        Form1 = &form;
        TDropFiles drop{{Q(clip_)}};
        SendMessage(&form, PackDropFiles(&drop));
        form.ActionInfo->trigger();
        form.ActionInfo->trigger();
        fs::remove(file);
        const QList<TForm3*> viewers = Viewers();
        QCOMPARE(viewers.size(), 2);
        for (TForm3* viewer : viewers)
            QCOMPARE(viewer->windowTitle(), Q(clip_));
        Form1 = nullptr;
    }

    void informationOfAnyToolWithAnyLineEnds() {
        TForm1 form;
        Form1 = &form;
        TDropFiles drop{{Q(clip_)}};
        SendMessage(&form, PackDropFiles(&drop));
        // A hand-edited command with the tool named as the system finds it.
        SetDataValue(InfoCommandID, std::string("ffprobe -hide_banner -show_format -i \"{I}\""));
        form.ActionInfo->trigger();
        QCOMPARE(Viewers().size(), 1);
        QVERIFY(Viewers()[0]->Memo1->toPlainText().contains(QStringLiteral("[FORMAT]")));
        CloseViewers();

        SetDataValue(InfoCommandID, std::string(R"(sh -c "printf 'a\rb\r\nc\nd\377 {IN}'")"));
        form.ActionInfo->trigger();
        QCOMPARE(Viewers().size(), 1);
        QCOMPARE(Viewers()[0]->Memo1->toPlainText(),
                 QStringLiteral("a\nb\nc\nd\uFFFD ") +
                     Q(ChangeFileExt(ExtractFileName(clip_), "")));
        Form1 = nullptr;
    }

    void informationInTheLogWindowIsFramedByTwoRules() {
        SetDataValue(InfoCommandOutputInNewWindowID, false);
        TForm1 form;
        Form1 = &form;
        TForm2 log(&form);
        Form2 = &log;
        TDropFiles drop{{Q(clip_)}};
        SendMessage(&form, PackDropFiles(&drop));
        QVERIFY(!form.CheckBoxWindow->isChecked());
        form.ActionInfo->trigger();
        QVERIFY(Viewers().isEmpty());
        QVERIFY(form.CheckBoxWindow->isChecked());
        QTRY_VERIFY(log.Memo1->toPlainText().contains(QStringLiteral("[/FORMAT]")));
        const QStringList lines = log.Memo1->toPlainText().split(QLatin1Char('\n'));
        const QString rule(80, QLatin1Char('-'));
        QCOMPARE(lines.value(0), rule);
        QCOMPARE(lines.value(1), QStringLiteral("Информация о файле: \"%1\"").arg(Q(clip_)));
        // The tool's first line continues the second rule, as it follows it without a break.
        QVERIFY(lines.value(2).startsWith(rule + QStringLiteral("Input #0")));
        QTRY_VERIFY(!log.isHidden());
        Form2 = nullptr;
        Form1 = nullptr;
    }

    // A source that never answers holds the information tool; a termination signal must still
    // end the wait, stop the tool's group (killed after the grace: ffprobe cannot act on the
    // stop while it opens such a source) and show nothing.
    void aSignalEndsTheWaitForTheInformationTool_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << QStringLiteral("fifo");
        QTest::newRow("device") << QStringLiteral("device");
    }

    void aSignalEndsTheWaitForTheInformationTool() {
        QFETCH(QString, kind);
        const TTerminationSignals handlers([] {});
        TSilentTerminal terminal;
        std::string source = (work_.path() / "never answers.mp4").string();
        if (kind == QStringLiteral("fifo")) {
            fs::remove(source);
            QCOMPARE(::mkfifo(source.c_str(), 0600), 0);
        } else {
            QVERIFY(!terminal.Device().empty());
            source = terminal.Device();
        }
        TForm1 form;
        Form1 = &form;
        TDropFiles drop{{Q(source)}};
        SendMessage(&form, PackDropFiles(&drop));
        TSignalWhenAChildRuns signaller;
        form.ActionInfo->trigger();
        const pid_t group = signaller.Join();
        QVERIFY2(!signaller.Rescued(), "the wait did not end on the signal");
        QVERIFY(group > 0);
        QVERIFY(TerminationSignalled());
        QVERIFY(Viewers().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!GroupRuns(group), 15000);
        Form1 = nullptr;
    }

    // Information over a long selection with a tool that never answers: after the signal no
    // further tool is started.
    void aSignalEndsTheInformationOverASelection() {
        const fs::path dir = work_.path() / "silent";
        fs::create_directories(dir);
        QStringList sources;
        for (int i = 0; i < 200; ++i) {
            sources << Q(
                work_.write("silent/result " + std::to_string(1000 + i) + ".mp4", "x").string());
        }
        const fs::path fifo = dir / "never answers";
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        const fs::path calls = dir / "calls";
        const fs::path tool = dir / "info.sh";
        std::ofstream(tool) << "#!/bin/sh\necho \"$1\" >> '" << calls.string() << "'\nexec cat '"
                            << fifo.string() << "'\n";
        fs::permissions(tool, fs::perms::owner_all);
        SetDataValue(InfoCommandID, "\"" + tool.string() + "\" \"{I}\"");
        MainParameters->SetValue(ReadyFilesListID, S(ReadyFilesListText(sources)));
        const TTerminationSignals handlers([] {});
        TForm1 form;
        Form1 = &form;
        QCOMPARE(form.ListBoxResults->count(), 200);
        form.ListBoxResults->selectAll();
        TSignalWhenAChildRuns signaller;
        form.ActionInfoRes->trigger();
        const pid_t group = signaller.Join();
        QVERIFY2(!signaller.Rescued(), "the wait did not end on the signal");
        QVERIFY(group > 0);
        std::ifstream in(calls);
        int started = 0;
        for (std::string line; std::getline(in, line);)
            ++started;
        // The tool that ran when the signal came may have been stopped before it said so.
        QVERIFY(started <= 1);
        QVERIFY(Viewers().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!GroupRuns(group), 15000);
        Form1 = nullptr;
    }

    void theHelpWindowEndsHoweverItIsClosed() {
        // By its OK button after a modal run.
        QPointer<TForm3> modal = new TForm3();
        Form3 = modal;
        QTimer::singleShot(0, modal->Button1, &QPushButton::click);
        QCOMPARE(modal->exec(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(modal.isNull());
        QCOMPARE(Form3, nullptr);
        // By its system menu while it shows, and by the program before it ever showed.
        QPointer<TForm3> shown = new TForm3();
        shown->show();
        QPointer<TForm3> hidden = new TForm3();
        shown->close();
        hidden->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(shown.isNull());
        QVERIFY(hidden.isNull());
    }

    void theAboutBoxIsMadeOnceAndPlacedAtThePointer() {
        TForm1 form;
        Form1 = &form;
        LanguageCode = "RU";
        QRect link;
        {
            TForm4 design;
            link = design.WebLabelDonations->geometry();
        }
        struct Shown {
            TForm4* box = nullptr;
            QPoint corner;
            QString caption, title, holder, site, forum, donations;
            bool fits = false;
        };
        const auto showAt = [&](QPoint pointer) {
            QCursor::setPos(pointer);
            Shown shown;
            TNextAnswer answer;
            answer.Form = [&](QDialog&) {
                TForm4* box = Form4;
                shown.box = box;
                const QPoint frame = box->geometry().topLeft() - box->frameGeometry().topLeft();
                shown.corner = box->frameGeometry().topLeft() + frame + link.topLeft() +
                               QPoint(link.width(), link.height());
                shown.caption = box->windowTitle();
                shown.title = box->LabelTitle->text();
                shown.holder = box->LabelCopyRight->text();
                shown.site = box->WebLabel1->text();
                shown.forum = box->WebLabelForum->text();
                shown.donations = box->WebLabelDonations->text();
                shown.fits = true;
                for (QLabel* label : box->findChildren<QLabel*>())
                    shown.fits = shown.fits && box->rect().contains(label->geometry());
                Render(box, QStringLiteral("about-box-%1.png").arg(Q(LanguageCode)));
                box->close();
            };
            form.ActionAbout->trigger();
            return shown;
        };

        const QPoint pointer(700, 500);
        const Shown first = showAt(pointer);
        QVERIFY(first.box != nullptr);
        QCOMPARE(first.corner, pointer);
        QCOMPARE(first.caption, QStringLiteral("О программе..."));
        QCOMPARE(first.title, QStringLiteral("Ostrel Trancoder ") + Q(GetVersionText(true)));
        QCOMPARE(first.holder, QStringLiteral("Правообладатель: ") +
                                   QString::fromUtf8(ProductInfo::RightsHolderCyrillic));
        QCOMPARE(first.site,
                 QStringLiteral("Вебсайт: ") + QString::fromLatin1(ProductInfo::WebHost));
        QCOMPARE(first.forum, QStringLiteral("Форум поддержки..."));
        QCOMPARE(first.donations, QStringLiteral("Сделать пожертвование..."));
        QVERIFY(first.fits);

        // The same box again, placed by its link as it stands now, its texts set anew.
        link = Form4->WebLabelDonations->geometry();
        LanguageCode = "EN";
        const QPoint elsewhere(320, 260);
        const Shown second = showAt(elsewhere);
        LanguageCode = "RU";
        QCOMPARE(second.box, first.box);
        QCOMPARE(second.corner, elsewhere);
        QCOMPARE(second.holder, QStringLiteral("Правообладатель: ") +
                                    QString::fromLatin1(ProductInfo::RightsHolderLatin));
        QVERIFY(second.fits);
        delete Form4;
        Form1 = nullptr;
    }

    // The pages they open: AboutLinksTest.
    void theAboutBoxLinksUnderlineOnHover() {
        TForm4 box;
        QEvent enter(QEvent::Enter);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(box.WebLabelForum, &enter);
        QVERIFY(box.WebLabelForum->font().underline());
        QCoreApplication::sendEvent(box.WebLabelForum, &leave);
        QVERIFY(!box.WebLabelForum->font().underline());
        // Only a label takes the underline; the picture is not one.
        box.WebLabelMouseEnter(box.Image1);
        box.WebLabelMouseEnter(nullptr);
        QVERIFY(!box.Image1->font().underline());
    }

private:
    fs::path Record() const { return work_.path() / "player.calls"; }

    testsupport::TempDir work_;
    std::string clip_;
    std::string second_;
};

KORVEX_QTEST_MAIN(FileCommandsTest)
#include "FileCommandsTest.moc"
