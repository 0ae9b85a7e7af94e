// The shell actions and the results list's actions against the desktop's services as they run
// here: a fake file manager on this test's private session bus records ShowItems calls, and
// recording stand-ins first on PATH take the place of xdg-email and xdg-open. The post-actions
// run through a real batch of the main window.
#include "app/Shellactions.h"
#include "CapturedStderr.h"
#include "KorvexTestMain.h"
#include "RecordedCalls.h"
#include "StartUpState.h"
#include "TempDir.h"
#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"
#include "app/ReadyFiles.h"
#include "platform/Paths.h"
#include "settings/Parameters.h"
#include "ui/Messages.h"
#include "ui/QtText.h"

#include <QAction>
#include <QCheckBox>
#include <QDBusConnection>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <concepts>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using testsupport::RecordedCall;

namespace {

const char* PostActionProfiles = R"(<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Profile>
    <Title Lang="EN">Mail</Title>
    <Script><![CDATA[printf m > "{OP}/{IN}.mail"]]></Script>
    <ResultFileName>{OP}/{IN}.mail</ResultFileName>
    <PostAction>EMAIL</PostAction>
  </Profile>
  <Profile>
    <Title Lang="EN">Show</Title>
    <Script><![CDATA[printf s > "{OP}/{IN}.show"]]></Script>
    <ResultFileName>{OP}/{IN}.show</ResultFileName>
    <PostAction>FOLDER</PostAction>
  </Profile>
  <Profile>
    <Title Lang="EN">Plain</Title>
    <Script><![CDATA[printf p > "{OP}/{IN}.plain"]]></Script>
    <ResultFileName>{OP}/{IN}.plain</ResultFileName>
  </Profile>
  <Profile>
    <Title Lang="EN">Gated</Title>
    <Script><![CDATA[while [ ! -e "{I}.go" ]; do sleep 0.02; done; printf g > "{OP}/{IN}.gated"]]></Script>
    <ResultFileName>{OP}/{IN}.gated</ResultFileName>
  </Profile>
</OstrelTranscoderConfig>
)";

// Names that a shell or a URI would take apart if they were not passed as they are.
const char* const HostileNames[] = {
    "a b.mp4",   "\"q\" 'q'.mp4",   "$HOME `id`.mp4", "back\\slash.mp4",
    "-dash.mp4", "line\nbreak.mp4", "100% #1?.mp4",   "плёнка.mp4",
};

using ::Q;

// Only for paths: a std::string goes to the program's own Q().
template <std::same_as<fs::path> Path> QString Q(const Path& path) {
    return Q(path.string());
}

// The mail composer's attachments of one call, in order; empty when the call was not one.
std::vector<std::string> Attachments(const RecordedCall& call) {
    std::vector<std::string> files;
    for (size_t i = 1; i + 1 < call.argv.size(); i += 2) {
        if (call.argv[i] != "--attach")
            return {};
        files.push_back(call.argv[i + 1]);
    }
    return files;
}

std::vector<std::vector<std::string>> SortedAttachments(const std::vector<RecordedCall>& calls) {
    std::vector<std::vector<std::string>> all;
    for (const RecordedCall& call : calls)
        all.push_back(Attachments(call));
    std::sort(all.begin(), all.end());
    return all;
}

// The local paths of the URIs of one ShowItems call.
std::vector<std::string> ShownPaths(const RecordedCall& call) {
    std::vector<std::string> paths;
    for (const std::string& uri : call.argv)
        paths.push_back(S(QUrl(Q(uri), QUrl::StrictMode).toLocalFile()));
    return paths;
}

// The program's own lines of a text.
QStringList ToldLines(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Korvex: ")))
            lines << line;
    return lines;
}

QStringList Rows(const TForm1& form) {
    QStringList rows;
    for (int row = 0; row < form.ListBoxResults->count(); ++row)
        rows << form.ListBoxResults->item(row)->text();
    return rows;
}

std::string Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
    return file.string();
}

} // namespace

class ShellActionsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs on a private session bus");
        fs::create_directories(ExecutableDir() + "/Profiles");
        std::ofstream(ExecutableDir() + "/Profiles/post.xml") << PostActionProfiles;
        testsupport::PrepareStartUpState();

        bin_ = fs::path(tools_.str()) / "bin";
        fs::create_directories(bin_);
        fs::create_symlink(KORVEX_ARG_RECORDER, bin_ / "xdg-email");
        // Notes the one argument, a file URL, that it was asked to open.
        fs::permissions(tools_.write("bin/xdg-open",
                                     "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$KORVEX_OPEN_FILE\"\n"),
                        fs::perms::owner_all);
        // Stand-ins that end as the desktop's tools do when no program handles the request.
        for (const char* tool : {"xdg-open", "xdg-email"})
            fs::permissions(tools_.write(std::string("failing/") + tool,
                                         "#!/bin/sh\nexit \"$KORVEX_TOOL_EXIT\"\n"),
                            fs::perms::owner_all);
        path_ = qgetenv("PATH");
        qputenv("PATH", QByteArray(bin_.c_str()) + ':' + path_);
        qputenv("KORVEX_RECORD_FILE", QByteArray(MailRecord().c_str()));
        qputenv("KORVEX_OPEN_FILE", QByteArray(OpenRecord().c_str()));

        fileManager_.start(QStringLiteral(FAKE_FILE_MANAGER), {Q(ShowRecord())});
        QVERIFY(fileManager_.waitForReadyRead(10000));
    }

    void init() {
        fs::remove(MailRecord());
        fs::remove(ShowRecord());
        fs::remove(OpenRecord());
    }

    void mailTakesEveryFileOfTheFolderInOneCall() {
        testsupport::TempDir work;
        QStringList names;
        std::vector<std::string> expected;
        for (const char* name : HostileNames) {
            expected.push_back(Touch(work.path() / name));
            names << QString::fromUtf8(name);
        }
        // A trailing delimiter on the folder works like none.
        QVERIFY(ShellSendFilesByMail(Q(work.str() + "/"), &names));
        const auto calls = testsupport::WaitForRecordedCalls(MailRecord(), 1);
        QCOMPARE(calls.size(), size_t(1));
        QCOMPARE(calls[0].argv.front(), (bin_ / "xdg-email").string());
        QCOMPARE(Attachments(calls[0]), expected);
    }

    void whatTheMailActionRefuses() {
        testsupport::TempDir work;
        const QString folder = Q(work.str());
        const QString file = Q(Touch(work.path() / "kept.mp4"));
        const QStringList kept{QStringLiteral("kept.mp4")};
        const QStringList withDeleted{QStringLiteral("kept.mp4"), QStringLiteral("gone.mp4")};
        const QStringList none;
        QStringList out;
        QCOMPARE(ShellGetUIObjectOfFiles(folder, &kept, &out), S_OK);
        QCOMPARE(out, QStringList{file});
        // Arguments that cannot describe files of a folder, and a file that is no longer there.
        QCOMPARE(ShellGetUIObjectOfFiles(folder + QStringLiteral("/missing"), &kept, &out),
                 E_INVALIDARG);
        QCOMPARE(ShellGetUIObjectOfFiles(file, &kept, &out), E_INVALIDARG);
        QCOMPARE(ShellGetUIObjectOfFiles(folder, nullptr, &out), E_INVALIDARG);
        QCOMPARE(ShellGetUIObjectOfFiles(folder, &none, &out), E_INVALIDARG);
        QCOMPARE(ShellGetUIObjectOfFiles(folder, &kept, nullptr), E_INVALIDARG);
        const HRESULT deleted = ShellGetUIObjectOfFiles(folder, &withDeleted, &out);
        QVERIFY(FAILED(deleted) && deleted != E_INVALIDARG);

        QVERIFY(!ShellSendFilesByMail(folder, &none));
        QVERIFY(!ShellSendFilesByMail(folder, nullptr));
        QVERIFY(!ShellSendFilesByMail(folder, &withDeleted));
        QVERIFY(!ShellSendFilesByMail(folder + QStringLiteral("/missing"), &kept));
        // Without a mail composer the files were still found: the action counts as done.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", "/nonexistent");
        QVERIFY(ShellSendFilesByMail(folder, &kept));
        qputenv("PATH", path);
        // The one call that reaches the composer is the last one.
        QVERIFY(ShellSendFilesByMail(folder, &kept));
        const auto calls = testsupport::WaitForRecordedCalls(MailRecord(), 2, 500);
        QCOMPARE(calls.size(), size_t(1));
        QCOMPARE(Attachments(calls[0]), std::vector<std::string>{S(file)});
    }

    void theFileManagerShowsTheItemsByUri() {
        testsupport::TempDir work;
        QStringList paths;
        std::vector<std::string> expected;
        for (const char* name : HostileNames) {
            expected.push_back(Touch(work.path() / name));
            paths << Q(expected.back());
        }
        QVERIFY(ShellOpenFolderAndSelectFiles(&paths));
        const auto calls = testsupport::ReadRecordedCalls(ShowRecord());
        QCOMPARE(calls.size(), size_t(1));
        QCOMPARE(ShownPaths(calls[0]), expected);
        for (const std::string& uri : calls[0].argv) {
            QVERIFY2(uri.rfind("file:///", 0) == 0, uri.c_str());
            QVERIFY2(uri.find_first_of(" \"`\\\n#?") == std::string::npos, uri.c_str());
        }

        const QStringList none;
        const QStringList withDeleted{paths[0], Q(work.str() + "/gone")};
        QVERIFY(!ShellOpenFolderAndSelectFiles(nullptr));
        QVERIFY(!ShellOpenFolderAndSelectFiles(&none));
        QVERIFY(!ShellOpenFolderAndSelectFiles(&withDeleted));
        QCOMPARE(testsupport::ReadRecordedCalls(ShowRecord()).size(), size_t(1));
        QVERIFY(Opened().isEmpty());
    }

    void resultsGoOutOneCallPerFolder() {
        testsupport::TempDir work;
        // The calls follow the rows, whose order ignores letter case: "a" before "B".
        const std::string b2 = Touch(work.path() / "B" / "2.mp4");
        const std::string a1 = Touch(work.path() / "a" / "1.mp4");
        const std::string a3 = Touch(work.path() / "a" / "3.mp4");
        MainParameters->SetValue(ReadyFilesListID, S(ReadyFilesListText({Q(b2), Q(a1), Q(a3)})));
        TForm1 form;
        Form1 = &form;
        QCOMPARE(form.ListBoxResults->count(), 3);

        // Without a selection neither action does anything.
        form.ActionEmail->trigger();
        form.ActionFolder->trigger();
        QVERIFY(testsupport::ReadRecordedCalls(ShowRecord()).empty());

        form.ListBoxResults->selectAll();
        form.ActionFolder->trigger();
        auto shown = testsupport::ReadRecordedCalls(ShowRecord());
        QCOMPARE(shown.size(), size_t(2));
        QCOMPARE(ShownPaths(shown[0]), (std::vector<std::string>{a1, a3}));
        QCOMPARE(ShownPaths(shown[1]), std::vector<std::string>{b2});
        form.ActionEmail->trigger();
        // The composer's records come in any order; sorted by their bytes "B" comes first.
        QCOMPARE(SortedAttachments(testsupport::WaitForRecordedCalls(MailRecord(), 2)),
                 (std::vector<std::vector<std::string>>{{b2}, {a1, a3}}));

        // A result deleted since the batch: its folder's group fails, the other goes.
        init();
        fs::remove(b2);
        form.ActionFolder->trigger();
        form.ActionEmail->trigger();
        shown = testsupport::ReadRecordedCalls(ShowRecord());
        QCOMPARE(shown.size(), size_t(1));
        QCOMPARE(ShownPaths(shown[0]), (std::vector<std::string>{a1, a3}));
        const auto mailed = testsupport::WaitForRecordedCalls(MailRecord(), 2, 500);
        QCOMPARE(mailed.size(), size_t(1));
        QCOMPARE(Attachments(mailed[0]), (std::vector<std::string>{a1, a3}));
        QCOMPARE(form.ListBoxResults->count(), 3);
        Form1 = nullptr;
    }

    // A row for each entry, duplicates too, in the order that ignores letter case, equal texts
    // by their exact text; the saved list keeps that order, and the next start shows it again.
    void resultsStandInTheOrderThatIgnoresLetterCase() {
        testsupport::TempDir work;
        QStringList given;
        for (const char* name : {"b", "Z", "B", "é", "a", "Ё", "e", "ё", "É", "b"})
            given << Q(Touch(work.path() / "v" / name));
        QStringList expected;
        for (const char* name : {"a", "B", "b", "b", "e", "Z", "É", "é", "Ё", "ё"})
            expected << Q(work.path() / "v" / name);
        MainParameters->SetValue(ReadyFilesListID, S(ReadyFilesListText(given)));
        {
            TForm1 form;
            Form1 = &form;
            QCOMPARE(Rows(form), expected);
            // The first row is the one that an action without a selection takes.
            form.ActionOpenRes->trigger();
            QTRY_COMPARE(Opened(), QList<QUrl>{QUrl::fromLocalFile(expected[0])});
            form.FormClose(&form);
            Form1 = nullptr;
        }
        QCOMPARE(Q(MainParameters->GetValue(ReadyFilesListID).AsString()),
                 ReadyFilesListText(expected));
        TForm1 next;
        Form1 = &next;
        QCOMPARE(Rows(next), expected);
        Form1 = nullptr;
    }

    // Each job's results show as its job ends, while the batch goes on, and the rows the user
    // selected stay selected: the list box is never filled again from a job's message.
    void aJobsResultsShowAtOnceAndTheSelectionStands() {
        testsupport::TempDir work;
        const auto name = [&](const char* file) { return Q(work.path() / file); };
        MainParameters->SetValue(
            ReadyFilesListID,
            S(ReadyFilesListText({Q(Touch(work.path() / "a")), Q(Touch(work.path() / "d"))})));
        TForm1 form;
        Form1 = &form;
        TForm2 log(&form);
        Form2 = &log;
        TDropFiles drop{{Q(Touch(work.path() / "b")), Q(Touch(work.path() / "e"))}};
        SendMessage(&form, PackDropFiles(&drop));
        Touch(work.path() / "b.go");
        form.ListViewPresets->SetItemChecked(3, true);
        form.CheckBoxResultFolder->setChecked(false);
        form.ListBoxResults->item(1)->setSelected(true);
        form.ButtonProcess->click();
        // The second job waits for its gate.
        QTRY_COMPARE_WITH_TIMEOUT(Rows(form), (QStringList{name("a"), name("b.gated"), name("d")}),
                                  60000);
        QVERIFY(form.ButtonProcess->text() != Q(SavedProcessCaption));
        QVERIFY(form.ButtonPlayResult->isEnabled());
        QCOMPARE(form.ListBoxResults->selectedItems().size(), 1);
        QCOMPARE(form.ListBoxResults->selectedItems().first()->text(), name("d"));
        Touch(work.path() / "e.go");
        QTRY_VERIFY_WITH_TIMEOUT(form.ButtonProcess->text() == Q(SavedProcessCaption), 60000);
        QCOMPARE(Rows(form), (QStringList{name("a"), name("b.gated"), name("d"), name("e.gated")}));
        Form2 = nullptr;
        Form1 = nullptr;
    }

    // The same through a real batch over sources whose names differ in letter case, and the list
    // that the close writes.
    void aBatchOverMixedCaseNamesSavesItsResultsInThatOrder() {
        testsupport::TempDir work;
        MainParameters->SetValue(ReadyFilesListID, std::string());
        TForm1 form;
        Form1 = &form;
        TForm2 log(&form);
        Form2 = &log;
        QStringList sources;
        for (const char* name : {"b", "Ё", "B", "a", "ё", "Z"})
            sources << Q(Touch(work.path() / name));
        TDropFiles drop{sources};
        SendMessage(&form, PackDropFiles(&drop));
        form.ListViewPresets->SetItemChecked(2, true);
        form.CheckBoxResultFolder->setChecked(false);
        form.ButtonProcess->click();
        QTRY_VERIFY_WITH_TIMEOUT(form.ButtonProcess->text() == Q(SavedProcessCaption), 60000);
        QStringList expected;
        for (const char* name : {"a", "B", "b", "Z", "Ё", "ё"})
            expected << Q(work.path() / name) + QStringLiteral(".plain");
        QCOMPARE(Rows(form), expected);
        form.FormClose(&form);
        QCOMPARE(Q(MainParameters->GetValue(ReadyFilesListID).AsString()),
                 ReadyFilesListText(expected));
        Form2 = nullptr;
        Form1 = nullptr;
    }

    // The root folder keeps its delimiter all the way to the services.
    void resultsInTheRootFolderReachTheirServices() {
        const QStringList names{QStringLiteral("tmp")};
        QStringList out;
        QCOMPARE(ShellGetUIObjectOfFiles(QStringLiteral("/"), &names, &out), S_OK);
        QCOMPARE(out, QStringList{QStringLiteral("/tmp")});

        MainParameters->SetValue(ReadyFilesListID, std::string());
        TForm1 form;
        Form1 = &form;
        // No regular file lies in "/" on every machine, and only files are restored: the row is
        // put in as the list shows one. The actions take the rows' texts.
        form.ListBoxResults->addItem(QStringLiteral("/tmp"));
        form.ListBoxResults->selectAll();
        form.ActionFolder->trigger();
        const auto shown = testsupport::ReadRecordedCalls(ShowRecord());
        QCOMPARE(shown.size(), size_t(1));
        QCOMPARE(ShownPaths(shown[0]), std::vector<std::string>{"/tmp"});
        form.ActionEmail->trigger();
        const auto mailed = testsupport::WaitForRecordedCalls(MailRecord(), 1);
        QCOMPARE(mailed.size(), size_t(1));
        QCOMPARE(Attachments(mailed[0]), std::vector<std::string>{"/tmp"});
        Form1 = nullptr;
    }

    void aRightClickOnAnUnselectedRowSelectsOnlyIt() {
        testsupport::TempDir work;
        QStringList rows;
        for (const char* name : {"a", "b", "c"})
            rows << Q(Touch(work.path() / name));
        MainParameters->SetValue(ReadyFilesListID, S(ReadyFilesListText(rows)));
        TForm1 form;
        Form1 = &form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QListWidget* list = form.ListBoxResults;
        const auto centre = [&](int row) { return list->visualItemRect(list->item(row)).center(); };
        const auto selected = [&] {
            QList<int> out;
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->isSelected())
                    out << row;
            return out;
        };
        list->item(0)->setSelected(true);
        list->item(1)->setSelected(true);
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, centre(1));
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, centre(1));
        QCOMPARE(selected(), (QList<int>{0, 1}));
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, centre(2));
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, centre(2));
        QCOMPARE(selected(), QList<int>{2});

        // A double click (a press, release, double press) opens the row with the desktop's
        // handler.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(0));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre(0));
        QTRY_COMPARE(Opened(), QList<QUrl>{QUrl::fromLocalFile(rows[0])});
        // Below the last row the double click still opens the selection, here the first row.
        fs::remove(OpenRecord());
        list->clearSelection();
        const QPoint below(centre(2).x(), list->visualItemRect(list->item(2)).bottom() + 20);
        QVERIFY(list->itemAt(below) == nullptr && list->viewport()->rect().contains(below));
        QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, {},
                           list->viewport()->mapTo(&form, below));
        QTRY_COMPARE(Opened(), QList<QUrl>{QUrl::fromLocalFile(rows[0])});
        QCOMPARE(selected(), QList<int>{0});
        Form1 = nullptr;
    }

    void theMenuShowsWhatTheSelectionAllows() {
        testsupport::TempDir work;
        MainParameters->SetValue(ReadyFilesListID,
                                 S(ReadyFilesListText({Q(Touch(work.path() / "result.mkv"))})));
        TForm1 form;
        Form1 = &form;
        QCOMPARE(form.PopupMenuResults->defaultAction(), form.ActionOpenRes1);
        QAction* const onSelection[] = {form.MenuItemPlayRes, form.MenuItemInfoRes,
                                        form.MenuItemEmail, form.MenuItemFolder,
                                        form.MenuItemRemove};
        const auto visible = [&] {
            QList<bool> out;
            for (QAction* item : onSelection)
                out << item->isVisible();
            return out << form.MenuItemClear->isVisible() << form.ActionOpenRes1->isVisible();
        };
        const QList<bool> all(7, true);
        QList<bool> noSelection(7, false);
        noSelection[5] = noSelection[6] = true;
        QList<bool> empty(7, false);
        empty[6] = true;

        form.PopupMenuResultsPopup(form.PopupMenuResults);
        QCOMPARE(visible(), noSelection);
        form.ListBoxResults->selectAll();
        form.PopupMenuResultsPopup(form.PopupMenuResults);
        QCOMPARE(visible(), all);
        form.ActionClear->trigger();
        form.PopupMenuResultsPopup(form.PopupMenuResults);
        QCOMPARE(visible(), empty);
        Form1 = nullptr;
    }

    void aBatchMailsEachProfileAndShowsItsResultsOnce() {
        testsupport::TempDir work;
        MainParameters->SetValue(ReadyFilesListID, std::string());
        TForm1 form;
        Form1 = &form;
        TForm2 log(&form);
        Form2 = &log;
        const std::string a = Touch(work.path() / "A" / "clip");
        const std::string b = Touch(work.path() / "B" / "clip");
        TDropFiles drop{{Q(a), Q(b)}};
        SendMessage(&form, PackDropFiles(&drop));
        for (int item = 0; item < 3; ++item)
            form.ListViewPresets->SetItemChecked(item, true);
        // Each result beside its source: the mail profile's results lie in two folders.
        form.CheckBoxResultFolder->setChecked(false);
        form.ButtonProcess->click();
        QTRY_VERIFY_WITH_TIMEOUT(form.ButtonProcess->text() == Q(SavedProcessCaption), 60000);
        QCOMPARE(form.ListBoxResults->count(), 6);

        // The batch's folder post-action: one call with the results of the folder profile only.
        const auto shown = testsupport::ReadRecordedCalls(ShowRecord());
        QCOMPARE(shown.size(), size_t(1));
        QCOMPARE(ShownPaths(shown[0]), (std::vector<std::string>{a + ".show", b + ".show"}));
        // The mail post-action of the mail profile: its first result's folder only.
        auto mailed = testsupport::WaitForRecordedCalls(MailRecord(), 1);
        QCOMPARE(mailed.size(), size_t(1));
        QCOMPARE(Attachments(mailed[0]), std::vector<std::string>{a + ".mail"});

        // Ranges that do not lie in the list, and ranges without an entry of the post-action.
        init();
        const TResultRange outside[] = {{2, 1}, {0, 6}, {6, 6}, {-1, 0}, {0, -1}};
        for (const TResultRange& range : outside) {
            SendMessage(&form, PackSendResults(range));
            SendMessage(&form, PackShowResultFolders(range));
        }
        // Parameters that no index fits, as no sender of ours packs them.
        for (const UINT msg : {WM_SEND_RESULTS, WM_SHOW_RESULT_FOLDERS}) {
            SendMessage(&form, TMessage{msg, WPARAM(1) << 40, 1});
            SendMessage(&form, TMessage{msg, 0, LPARAM(1) << 40});
        }
        SendMessage(&form, PackShowResultFolders({4, 5}));
        SendMessage(&form, PackSendResults({2, 5}));
        QVERIFY(testsupport::ReadRecordedCalls(ShowRecord()).empty());
        SendMessage(&form, PackShowResultFolders({3, 3}));
        SendMessage(&form, PackSendResults({1, 1}));
        QCOMPARE(ShownPaths(testsupport::ReadRecordedCalls(ShowRecord()).at(0)),
                 std::vector<std::string>{b + ".show"});
        mailed = testsupport::WaitForRecordedCalls(MailRecord(), 2, 500);
        QCOMPARE(mailed.size(), size_t(1));
        QCOMPARE(Attachments(mailed[0]), std::vector<std::string>{b + ".mail"});
        Form2 = nullptr;
        Form1 = nullptr;
    }

    // An open or an e-mail that no program handles is told in the log window, which is shown for
    // it, or on stderr in hidden mode, where the log window stays as it is. A tool that handled
    // it tells nothing.
    void withoutAProgramForTheRequestTheUserIsTold_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("tools"); // "none", "failing" or "recording"
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("reason"); // "%1" the tool; empty when nothing is told
        const QString none = QStringLiteral("no program handles it: %1 is not on PATH");
        const QString three = QStringLiteral("no program handles it: %1 found none (exit code 3)");
        const QString four = QStringLiteral("%1 ended with exit code 4");
        for (const char* action : {"open", "e-mail"}) {
            const auto row = [&](const char* name, const char* tools, int code, bool hidden,
                                 const QString& reason) {
                QTest::addRow("%s, %s", action, name)
                    << QString::fromLatin1(action) << QString::fromLatin1(tools) << code << hidden
                    << reason;
            };
            row("not on PATH", "none", 0, false, none);
            row("not on PATH, hidden", "none", 0, true, none);
            row("no program found", "failing", 3, false, three);
            row("no program found, hidden", "failing", 3, true, three);
            row("the action failed", "failing", 4, false, four);
            row("handled", "recording", 0, false, QString());
            row("handled, hidden", "recording", 0, true, QString());
        }
    }
    void withoutAProgramForTheRequestTheUserIsTold() {
        QFETCH(QString, action);
        QFETCH(QString, tools);
        QFETCH(int, exitCode);
        QFETCH(bool, hidden);
        QFETCH(QString, reason);
        testsupport::TempDir work;
        const std::string result = Touch(work.path() / "a result.mkv");
        MainParameters->SetValue(ReadyFilesListID, S(ReadyFilesListText({Q(result)})));
        MainParameters->SetValue(HiddenmodeID, int32_t{hidden ? 1 : 0});
        TForm1 form;
        Form1 = &form;
        TForm2 log(&form);
        Form2 = &log;
        const std::map<QString, QByteArray> folders = {
            {QStringLiteral("none"), QByteArray("/nonexistent")},
            {QStringLiteral("failing"), QByteArray((tools_.path() / "failing").c_str())},
            {QStringLiteral("recording"), QByteArray(bin_.c_str())},
        };
        const QByteArray folder = folders.at(tools);
        qputenv("PATH", folder);
        qputenv("KORVEX_TOOL_EXIT", QByteArray::number(exitCode));
        testsupport::CapturedStderr told;
        form.ListBoxResults->selectAll();
        if (action == QStringLiteral("open"))
            form.ActionOpenRes->trigger();
        else
            form.ActionEmail->trigger();
        qputenv("PATH", QByteArray(bin_.c_str()) + ':' + path_);
        // The watch of the tool's end has ended, and what it had to tell has reached the log.
        QTRY_VERIFY(qApp->findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly).isEmpty() &&
                    qApp->findChildren<QTimer*>(Qt::FindDirectChildrenOnly).isEmpty());
        QCoreApplication::sendPostedEvents();
        const QString tool = action == QStringLiteral("open") ? QStringLiteral("xdg-open")
                                                              : QStringLiteral("xdg-email");
        QStringList expected;
        if (!reason.isEmpty())
            expected
                << QStringLiteral("Korvex: %1 %2: %3").arg(action, Q(result), reason.arg(tool));
        QCOMPARE(ToldLines(log.Memo1->toPlainText()), expected);
        QCOMPARE(ToldLines(Q(told.Text())), hidden ? expected : QStringList());
        QCOMPARE(form.CheckBoxWindow->isChecked(), !hidden && !reason.isEmpty());
        MainParameters->SetValue(HiddenmodeID, int32_t{0});
        Form2 = nullptr;
        Form1 = nullptr;
    }

    // Last: it ends the fake file manager.
    void withoutAFileManagerTheFolderItselfIsOpened() {
        fileManager_.kill();
        fileManager_.waitForFinished();
        testsupport::TempDir work;
        const QStringList paths{Q(Touch(work.path() / "x y.mp4"))};
        QVERIFY(ShellOpenFolderAndSelectFiles(&paths));
        QTRY_COMPARE(Opened(), QList<QUrl>{QUrl::fromLocalFile(Q(work.str()))});
    }

    void cleanupTestCase() {
        fileManager_.kill();
        fileManager_.waitForFinished();
    }

private:
    fs::path MailRecord() const { return tools_.path() / "mail.calls"; }
    fs::path ShowRecord() const { return tools_.path() / "show.calls"; }
    fs::path OpenRecord() const { return tools_.path() / "open.calls"; }

    // What the stand-in xdg-open was asked to open, in order.
    QList<QUrl> Opened() const {
        QList<QUrl> urls;
        std::ifstream in(OpenRecord());
        for (std::string line; std::getline(in, line);)
            urls << QUrl(Q(line));
        return urls;
    }

    testsupport::TempDir tools_;
    fs::path bin_;
    QByteArray path_;
    QProcess fileManager_;
};

KORVEX_QTEST_MAIN(ShellActionsTest)
#include "ShellActionsTest.moc"
