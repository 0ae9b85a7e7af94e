// A language file applied to the real windows, the message table and the parameter help
// texts. The binary sits in a folder of its own with a Data folder beside it.
#include "KorvexTestMain.h"
#include "LiveWindows.h"
#include "OtherUser.h"
#include "ProbeWindow.h"
#include "TempDir.h"
#include "localisation/Saveloadstrings.h"
#include "platform/Paths.h"
#include "ui/ControlText.h"
#include "ui/QtText.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const std::string Code = "XX";
// The expected value of a record that must change nothing.
const QString Unchanged = QStringLiteral("(unchanged)");

// Truncating matters because tests write several files in turn: without it a shorter file would
// keep the tail of the previous one. A failing QVERIFY here returns only from this helper and
// records the failure; the caller goes on with whatever file exists.
void writeLanguageFile(const QByteArray& content) {
    QFile file(Q(LanguageFileName(Code)));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Takes the first name under the application object, then each next name under the component found
// so far. It stops with null at the first name that matches nothing; for example, {"Form1",
// "NoSuch"} gives null.
QObject* findPath(const QStringList& names) {
    QObject* component = FindComponent(QCoreApplication::instance(), names.value(0));
    for (qsizetype i = 1; component && i < names.size(); ++i)
        component = FindComponent(component, names[i]);
    return component;
}

// What a target shows: "String.9", "Parameter.1", "Form1.sLabel1.Caption", "Probe.ComboBox1000.
// Items" (joined by "|"), "Probe.ComboBox1000.Index".
QString valueOf(const QString& target) {
    // The first part picks the source. For example, "String.9" splits into ["String", "9"] and
    // reads message-table entry 9, while a window path falls through to the component lookup
    // below.
    const QStringList parts = target.split(QLatin1Char('.'));
    if (parts[0] == QStringLiteral("String"))
        return Q(Appstrings.Strings(parts[1].toInt()));
    // The ID must name an existing parameter, because the result of FindByID is dereferenced
    // directly.
    if (parts[0] == QStringLiteral("Parameter"))
        return Q(MainParameters->FindByID(parts[1].toInt())->Help);
    // Every part but the last is the component path, and the last is the property. For example,
    // "Form1.sLabel1.Caption" looks up ["Form1", "sLabel1"] and then reads "Caption".
    const QObject* component = findPath(parts.mid(0, parts.size() - 1));
    // A path that reaches nothing yields a marker text instead of a null dereference.
    if (!component)
        return QStringLiteral("(no component)");
    const QString& property = parts.last();
    if (property == QStringLiteral("Caption"))
        return ControlText(component);
    if (property == QStringLiteral("Hint"))
        return ControlHint(component);
    if (property == QStringLiteral("Items"))
        return ControlItems(component).join(QLatin1Char('|'));
    // Any other property name, "Index" in the rows, reads Qt's currentIndex property as text.
    return component->property("currentIndex").toString();
}

// The names of every component the application owns, down the owner chain.
QStringList componentTree(QObject* owner, const QString& path = QString()) {
    // Each name is prefixed by its owner's path and a "/", and the owned components follow their
    // owner. The list is compared whole before and after loading, so a component that is lost,
    // renamed or reordered shows up as a difference.
    QStringList tree;
    for (QObject* component : OwnedComponents(owner)) {
        const QString name = path + QLatin1Char('/') + component->objectName();
        tree << name << componentTree(component, name);
    }
    return tree;
}

} // namespace

// Applies files of many shapes to the live windows and a probe window, then reads back the one
// value each case names.
class LanguageFileReaderTest : public QObject {
    Q_OBJECT
private slots:
    // Creates, once for the whole run, the Data folder beside the binary that the language files
    // are written into.
    void initTestCase() { fs::create_directories(ExecutableDir() + "/Data"); }
    // Removes the XX file after each test, so the next one starts with no file.
    // aMissingFileChangesNothingAnEmptyOneIsRead and the permission test both rely on this.
    void cleanup() { QFile::remove(Q(LanguageFileName(Code))); }

    // Each row gives the file content, a target read through valueOf, and the expected value.
    // Unchanged stands for whatever the target showed before the file was loaded.
    void recordsApply_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const QByteArray& content, const char* target,
                            const QString& expected) {
            QTest::newRow(name) << content << Q(target) << expected;
        };
        const char* sLabel1 = "Form1.sLabel1.Caption";
        // The byte-order mark is skipped and CR LF ends the line, so the text arrives without a
        // trailing CR.
        row("byte-order mark, CR LF", "\xEF\xBB\xBFTLabel\tForm1.sLabel1.Caption\tStep two\r\n",
            sLabel1, Q("Step two"));
        row("LF line ends",
            "TLabel\tForm1.Label1.Caption\tOne\nTLabel\tForm1.sLabel1.Caption\tTwo\n", sLabel1,
            Q("Two"));
        // A lone CR also ends a line, and a last line with no line end is still read.
        row("CR line ends, none at the end",
            "TLabel\tForm1.Label1.Caption\tOne\rTLabel\tForm1.sLabel1.Caption\tTwo", sLabel1,
            Q("Two"));
        row("empty text field", "TLabel\tForm1.sLabel1.Caption\t\r\n", sLabel1, Unchanged);
        // A raw TAB inside the text gives the line a fourth field, and the record is not applied.
        row("raw TAB in the text", "TLabel\tForm1.sLabel1.Caption\tStep\ttwo\r\n", sLabel1,
            Unchanged);
        // Doubled TABs between fields count as one separator.
        row("two TABs between fields", "TLabel\t\tForm1.sLabel1.Caption\t\tStep two\r\n", sLabel1,
            Q("Step two"));
        row("escaped TAB", "TLabel\tForm1.sLabel1.Caption\ta\\tb", sLabel1, Q("a\tb"));
        // The file holds a, two backslashes, n, b. The first backslash stays as it is and the
        // second one, with the n, becomes a line break, giving a, backslash, LF, b.
        row("backslash, backslash, n", "TLabel\tForm1.sLabel1.Caption\ta\\\\nb", sLabel1,
            Q("a\\\nb"));
        // The escape letter is case-sensitive: backslash R is not a line-break escape and stays as
        // typed.
        row("backslash, capital R", "TLabel\tForm1.sLabel1.Caption\ta\\Rb", sLabel1, Q("a\\Rb"));
        row("names ignore letter case", "TLabel\tFORM1.SLABEL1.Caption\tStep two", sLabel1,
            Q("Step two"));
        row("property name is exact", "TLabel\tForm1.sLabel1.caption\tStep two", sLabel1,
            Unchanged);
        // The kind must match the component's class exactly, both in letter case (this row) and in
        // class (the next row).
        row("kind is exact", "tlabel\tForm1.sLabel1.Caption\tStep two", sLabel1, Unchanged);
        row("class differs", "TButton\tForm1.sLabel1.Caption\tStep two", sLabel1, Unchanged);
        // A key of nothing but dots reaches no component, and reading goes on with the next line.
        row("four points, then a record", "TLabel\t....\tx\r\nTLabel\tForm1.sLabel1.Caption\tTwo",
            sLabel1, Q("Two"));
        // Records naming a missing component, window or form are skipped one by one without ending
        // the read.
        row("unknown components, then a record",
            "TLabel\tForm1.NoSuch.Caption\tx\r\nTForm4\tForm4.Caption\tAbout\r\nTLabel\tNoForm."
            "sLabel1.Caption\tx\r\nTLabel\tForm1.sLabel1.Caption\tTwo",
            sLabel1, Q("Two"));
        // A line that is not valid UTF-8 is dropped whole, so none of its text is applied.
        row("broken UTF-8 line", "TLabel\tForm1.Label1.Caption\tStep \xC3\x28 one\r\n",
            "Form1.Label1.Caption", Unchanged);
        row("broken UTF-8 line, then a record",
            "TLabel\tForm1.Label1.Caption\t\xFF\xFE\r\nTLabel\tForm1.sLabel1.Caption\tTwo", sLabel1,
            Q("Two"));
        // The path must follow the owner chain. Label1 is not reached through PanelTop, so this
        // key applies to nothing.
        row("deeper than the owner chain", "TLabel\tForm1.PanelTop.Label1.Caption\tStep one",
            "Form1.Label1.Caption", Unchanged);
        // A key with no property part changes nothing, not even the form caption it might seem to
        // name.
        row("a single part", "TForm2\tForm2\tProgress", "Form2.Caption", Unchanged);
        row("form caption", "TForm2\tForm2.Caption\tProgress", "Form2.Caption", Q("Progress"));
        // On a memo the caption replaces the whole content, and the escaped CR LF pair becomes a
        // single line break.
        row("memo caption replaces the content", "TMemo\tForm2.Memo1.Caption\tone\\r\\ntwo",
            "Form2.Memo1.Caption", Q("one\ntwo"));
        // An edit's caption record leaves the field's text alone, while its hint is applied (the
        // next row).
        row("edit caption", "TEdit\tForm1.Edit1.Caption\t/tmp", "Form1.Edit1.Caption", Unchanged);
        row("edit hint", "TEdit\tForm1.Edit1.Hint\tfolder", "Form1.Edit1.Hint", Q("folder"));
        row("hint pairs become line breaks", "TListBox\tForm1.ListBoxResults.Hint\ta\\r\\nb",
            "Form1.ListBoxResults.Hint", Q("a\nb"));
        // A button linked to an action takes no caption of its own; the action's record reaches
        // it, and its menu item, instead (the rows that follow).
        row("button with an action", "TButton\tForm1.ButtonAdd.Caption\tPlus",
            "Form1.ButtonAdd.Caption", Unchanged);
        row("action reaches its button", "TAction\tForm1.ActionAddSource.Caption\tAdd",
            "Form1.ButtonAdd.Caption", Q("Add"));
        row("action reaches its menu item", "TAction\tForm1.ActionAddSource.Caption\tAdd",
            "Form1.MenuItemAdd.Caption", Q("Add"));
        row("action hint reaches its button", "TAction\tForm1.ActionAddSource.Hint\tAdd files",
            "Form1.ButtonAdd.Hint", Q("Add files"));
        row("menu item with an action", "TMenuItem\tForm1.MenuItemAdd.Caption\tPlus",
            "Form1.MenuItemAdd.Caption", Unchanged);
        row("menu item caption", "TMenuItem\tForm1.N1.Caption\tTick all", "Form1.N1.Caption",
            Q("Tick all"));
        row("menu item hint", "TMenuItem\tForm1.N1.Hint\tall rows", "Form1.N1.Hint", Q("all rows"));
        // The trailing escaped pair adds no empty item, giving four items. recordsApply selects
        // index 1 before loading, and the next row checks that it is still 1 after the items are
        // replaced.
        row("combo box items keep the position",
            "TComboBox\tProbe.ComboBox1000.Items\tone\\r\\ntwo\\r\\nthree\\r\\nfour\\r\\n",
            "Probe.ComboBox1000.Items", Q("one|two|three|four"));
        row("combo box items, selected position",
            "TComboBox\tProbe.ComboBox1000.Items\tone\\r\\ntwo\\r\\nthree\\r\\nfour\\r\\n",
            "Probe.ComboBox1000.Index", Q("1"));
        // ComboBox999 takes no items record, and neither does a caption record on ComboBox1000;
        // only the hint applies to it (the row after).
        row("combo box without the mark", "TComboBox\tProbe.ComboBox999.Items\tone\\r\\ntwo",
            "Probe.ComboBox999.Items", Unchanged);
        row("combo box caption", "TComboBox\tProbe.ComboBox1000.Caption\tone\\r\\ntwo",
            "Probe.ComboBox1000.Items", Unchanged);
        row("combo box hint", "TComboBox\tProbe.ComboBox999.Hint\tlist", "Probe.ComboBox999.Hint",
            Q("list"));
        // An empty line between two pairs gives an empty item, so the list reads one, empty,
        // three.
        row("radio group items", "TRadioGroup\tProbe.RadioGroup1.Items\tone\\r\\n\\r\\nthree",
            "Probe.RadioGroup1.Items", Q("one||three"));
        row("radio group caption", "TRadioGroup\tProbe.RadioGroup1.Caption\tChoice",
            "Probe.RadioGroup1.Caption", Q("Choice"));
        row("string record", "String\t9\t\\r\\nScript: \\r\\n", "String.9", Q("\nScript: \n"));
        // The table holds entries 0 to 30. The keys 31, -1, "x" and empty are skipped, and entry 3
        // is still applied.
        row("string keys out of range or not numbers",
            "String\t31\tX\r\nString\t-1\tX\r\nString\tx\tX\r\nString\t\tX\r\nString\t3\tHeads up",
            "String.3", Q("Heads up"));
        // The key is read with its base prefix, so 0x1D is entry 29.
        row("string key in hexadecimal", "String\t0x1D\tDonate...", "String.29", Q("Donate..."));
        // A file written before the table's last entry was added still loads; that entry keeps
        // its built-in text.
        row("a file without the entry added last", "String\t29\tDonate...\r\n", "String.30",
            Unchanged);
        row("parameter without an option", "TAppParameter\t9\twindow width", "Parameter.9",
            Q("window width"));
        // Parameter help is stored as written: the escaped pair stays as backslash r backslash n
        // and is not turned into a line break.
        row("parameter help keeps its pairs", "TAppParameter\t1\tshow\\r\\nthe log", "Parameter.1",
            Q("show\\r\\nthe log"));
        // ID 99 matches no parameter and "one" is no number; both lines are skipped before ID 1 is
        // applied.
        row("unknown parameters, then a record",
            "TAppParameter\t99\tx\r\nTAppParameter\tone\tx\r\nTAppParameter\t1\tthe log",
            "Parameter.1", Q("the log"));
        // 4 << 20 is 4,194,304 bytes of one letter on a single line, which must come back whole.
        const QByteArray huge(4 << 20, 'w');
        row("a line of 4 MB", "TLabel\tForm1.sLabel1.Caption\t" + huge, sLabel1,
            QString::fromLatin1(huge));
    }
    // The value is read before the file is written, so Unchanged rows compare against what the
    // windows showed with no file. The table must keep all 31 entries whatever the file holds.
    void recordsApply() {
        QFETCH(QByteArray, content);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        testsupport::LiveWindows windows;
        TProbeWindow probe;
        // Selecting index 1 before loading is what lets the "selected position" row check that
        // replacing the items keeps the position.
        probe.Combo(1000)->setCurrentIndex(1);
        const QString before = valueOf(target);
        writeLanguageFile(content);
        QVERIFY(LoadLanguageFile(Code));
        QCOMPARE(valueOf(target), expected == Unchanged ? before : expected);
        QCOMPARE(Appstrings.Count(), 31);
    }

    // Three cases: a missing file reports false, an empty file reports true and changes nothing,
    // and a folder of the file's name reports false.
    void aMissingFileChangesNothingAnEmptyOneIsRead() {
        testsupport::LiveWindows windows;
        const QString before = Form1->sLabel1->text();
        QVERIFY(!LoadLanguageFile(Code));
        writeLanguageFile(QByteArray());
        QVERIFY(LoadLanguageFile(Code));
        QCOMPARE(Form1->sLabel1->text(), before);
        // A folder of that name is no file.
        QFile::remove(Q(LanguageFileName(Code)));
        fs::create_directory(LanguageFileName(Code));
        QVERIFY(!LoadLanguageFile(Code));
        fs::remove(LanguageFileName(Code));
    }

    // The fault is the message LanguageFileFault gives for the file; an empty string means the
    // file gives everything it holds.
    void aFileThatGivesLessIsNamed_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("fault");
        const QString noRecord =
            QStringLiteral("no line is a record (kind, key and text separated by tabs)");
        QTest::newRow("records") << QByteArray("String\t9\tx\r\nTLabel\tForm1.sLabel1.Caption\ty\n")
                                 << QString();
        QTest::newRow("a byte-order mark and a blank line")
            << QByteArray("\xEF\xBB\xBFString\t9\tx\n\n") << QString();
        // The explicit size of 12 keeps the embedded zero bytes, which a plain C string would end
        // at.
        QTest::newRow("random bytes")
            << QByteArray("\x89PNG\r\n\x1A\n\0\0\x07\xFE", 12)
            << QStringLiteral("2 of 3 lines are not valid UTF-8 and are left out; ") + noRecord;
        // Only the damaged line is reported. The other line is a record, so the no-record message
        // does not follow.
        QTest::newRow("one damaged record")
            << QByteArray("String\t9\tx\nString\t8\t\xD0\n")
            << QStringLiteral("1 of 2 lines are not valid UTF-8 and are left out");
        QTest::newRow("plain text") << QByteArray("hello\nworld\n") << noRecord;
        QTest::newRow("empty") << QByteArray() << noRecord;
    }

    // Asks for the fault of the written file without loading it.
    void aFileThatGivesLessIsNamed() {
        QFETCH(QByteArray, content);
        QFETCH(QString, fault);
        writeLanguageFile(content);
        QCOMPARE(Q(LanguageFileFault(Code)), fault);
    }

    // A missing file is the language choice's business, not a fault of a file. A file that the
    // user cannot reach, by its own mode or by its folder's, is there and cannot be read. The
    // files lie in a folder of the test's own that the other user can enter, wherever the build
    // lies (a clone in a private folder keeps that user out of the program's own Data folder).
    void aFileThatCannotBeReadIsNamedAMissingOneIsNot() {
        // cleanup left no XX file, so a missing file gives no fault.
        QCOMPARE(Q(LanguageFileFault(Code)), QString());
        // FindOtherUser yields nothing unless the test can act as another user; the test is
        // skipped then.
        const std::optional<testsupport::OtherUser> other = testsupport::FindOtherUser();
        if (!other)
            QSKIP("only root can become another user");
        // mkdtemp makes it private to its owner; /tmp lets every user in.
        const testsupport::TempDir reachable("/tmp");
        // 0755 lets the other user enter the folder, which mkdtemp created private.
        fs::permissions(reachable.path(), fs::perms(0755));
        // fault is compared exactly, and an empty string stands for no fault.
        struct Case {
            const char* name;
            // The file's mode, -1 for no file.
            int fileMode;
            int folderMode;
            const char* fault;
        };
        const Case cases[] = {
            {"missing", -1, 0755, ""},
            {"readable", 0644, 0755, ""},
            {"unreadable", 0, 0755, "cannot be read: Permission denied"},
            {"in a folder that keeps the user out", 0644, 0700,
             "cannot be read: Permission denied"},
        };
        // Each case gets its own subfolder, so a folder mode applies only to that case.
        for (const Case& c : cases) {
            const fs::path folder = reachable.path() / c.name;
            fs::create_directory(folder);
            const std::string path = (folder / "Korvex.XX.ini").string();
            if (c.fileMode >= 0) {
                QFile file(Q(path));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("String\t9\tx\n");
                file.close();
                // The mode is set after the file is written, so the umask at creation cannot
                // change it. Mode 0 takes away read permission for everyone but root.
                QCOMPARE(::chmod(path.c_str(), static_cast<mode_t>(c.fileMode)), 0);
            }
            QCOMPARE(::chmod(folder.c_str(), static_cast<mode_t>(c.folderMode)), 0);
            // Runs the check as the other user. The lambda returns 0 on a match, and on a mismatch
            // returns 1 after printing the fault it got, so a failure shows the actual text.
            const int result = testsupport::RunAsUser(*other, [&] {
                const std::string fault = LanguageFileFaultAt(path);
                if (fault == c.fault)
                    return 0;
                std::printf("%s: \"%s\"\n", c.name, fault.c_str());
                return 1;
            });
            // SwitchFailed means the user switch itself did not happen, so no case could be
            // judged.
            if (result == testsupport::SwitchFailed)
                QSKIP("this process cannot become another user");
            QVERIFY2(result == 0, c.name);
        }
    }

    // Each call applies the whole file to what exists then: a text changed at run time is set
    // back, and a window made after the first call is translated by the next one.
    void everyCallAppliesTheWholeFileAgain() {
        // Two records: one for a label that exists now, and one for the probe window, which is
        // created only after the first call.
        testsupport::LiveWindows windows;
        writeLanguageFile("TLabel\tForm1.sLabel1.Caption\tStep two\r\n"
                          "TProbeWindow\tProbe.Caption\tProbe\r\n");
        QVERIFY(LoadLanguageFile(Code));
        // A text set at run time must be overwritten by the next call, not kept.
        Form1->sLabel1->setText(QStringLiteral("changed at run time"));
        TProbeWindow probe;
        QVERIFY(LoadLanguageFile(Code));
        QCOMPARE(Form1->sLabel1->text(), QStringLiteral("Step two"));
        QCOMPARE(probe.windowTitle(), QStringLiteral("Probe"));
    }

    // Two components whose names differ only in letter case: a record under either spelling
    // applies to the one found first and leaves the other as it was.
    void aNameOfTwoComponentsReachesTheFirstOnly() {
        // The two labels are siblings whose names differ only in letter case. Every key spelling
        // tried reaches the first one, and the second keeps its text and gets no tooltip.
        TProbeWindow probe;
        auto* first = new QLabel(QStringLiteral("first"), &probe);
        first->setObjectName(QStringLiteral("LabelTwin"));
        auto* second = new QLabel(QStringLiteral("second"), &probe);
        second->setObjectName(QStringLiteral("LABELTWIN"));
        for (const char* key : {"Probe.LabelTwin", "Probe.LABELTWIN", "PROBE.labeltwin"}) {
            // The first label's text is reset each round, so a pass proves this round's file
            // applied it.
            first->setText(QStringLiteral("first"));
            writeLanguageFile(QByteArray("TLabel\t") + key + ".Caption\tapplied\r\n" + "TLabel\t" +
                              key + ".Hint\thint\r\n");
            QVERIFY(LoadLanguageFile(Code));
            QCOMPARE(first->text(), QStringLiteral("applied"));
            QCOMPARE(first->toolTip(), QStringLiteral("hint"));
            QCOMPARE(second->text(), QStringLiteral("second"));
            QCOMPARE(second->toolTip(), QString());
        }
    }

    // The file gives the after-all label and the custom item their design texts again; the
    // window keeps showing the chosen action and the configured title.
    void theChosenAfterAllActionAndTheCustomTitleStay() {
        testsupport::LiveWindows windows;
        // The custom action's title and command are set before N8 is triggered, so the custom menu
        // item has the configured title to keep.
        DataParameters->SetValue(CustomAfterActionTitleID, "Back up");
        DataParameters->SetValue(CustomAfterActionCommandID, "true");
        Form1->N8->trigger();
        QCOMPARE(Tag(Form1->sLabelAfterAll), Tag(Form1->N8));
        // The shipped English file is copied under the test's own code, so loading it runs through
        // the same path as any file.
        QFile english(QStringLiteral(KORVEX_SOURCE_DATA_DIR "/Korvex.EN.ini"));
        QVERIFY(english.open(QIODevice::ReadOnly));
        writeLanguageFile(english.readAll());
        QVERIFY(LoadLanguageFile(Code));
        // The label gets its design text back, yet its tag still names the chosen action N8.
        QCOMPARE(Form1->sLabelAfterAll->text(), QStringLiteral("switch the computer off"));
        QCOMPARE(Tag(Form1->sLabelAfterAll), Tag(Form1->N8));
        QCOMPARE(Form1->MenuItemCustomAction->text(), QStringLiteral("Back up"));
        QCOMPARE(Form1->MenuItemNothing->text(), QStringLiteral("do nothing"));
    }

    // A file of 50 MB: mostly records that do not apply, one that does at its end.
    void aFileOf50MBIsReadWhole() {
        // The byte-order mark comes first, then filler is repeated until it reaches at least 50 <<
        // 20 = 52,428,800 bytes.
        testsupport::LiveWindows windows;
        QByteArray content = "\xEF\xBB\xBF";
        // Each filler block holds three lines that apply nothing: an unknown label, an
        // out-of-range string key, and a line with no TABs.
        const QByteArray filler = "TLabel\tForm1.NoSuchLabel.Caption\tnothing to see\r\n"
                                  "String\t31\tout of range\r\nkind only\r\n";
        while (content.size() < (50 << 20))
            content += filler;
        // The one applying record comes last and has no line end.
        content += "TLabel\tForm1.sLabel1.Caption\tStep two";
        writeLanguageFile(content);
        QVERIFY(LoadLanguageFile(Code));
        QCOMPARE(Form1->sLabel1->text(), QStringLiteral("Step two"));
    }

    // Bounded random input: lines built from the records' own parts and plain random bytes,
    // applied to the three live windows. Nothing may crash or hang, and no component may go.
    void arbitraryBytesKeepEveryComponent() {
        // The component tree and guarded pointers to the three windows are taken first. A deleted
        // window turns its QPointer null.
        testsupport::LiveWindows windows;
        const QStringList before = componentTree(QCoreApplication::instance());
        QPointer<QWidget> form1 = Form1, form2 = Form2, form3 = Form3;
        // The list includes an empty kind and a lone invalid byte next to real kinds.
        const QList<QByteArray> kinds = {"TLabel",        "TAction", "TMenuItem", "TForm2",
                                         "TForm3",        "TButton", "TMemo",     "TListBox",
                                         "TListView",     "TEdit",   "TCheckBox", "String",
                                         "TAppParameter", "",        "\xFF"};
        // The keys mix real paths, letter-case variants, keys that reach no component, and numeric
        // keys at and beyond the table's and int's limits.
        const QList<QByteArray> keys = {"Form1.sLabel1.Caption",
                                        "Form1.ActionAddSource.Caption",
                                        "Form2.Memo1.Caption",
                                        "Form1.ListViewPresets.Hint",
                                        "Form1.N1.Caption",
                                        "Form3.Caption",
                                        "form1.EDIT1.Hint",
                                        "Form1.MenuItemAdd.Hint",
                                        "Form3.Button1.Caption",
                                        "Form2.Caption",
                                        "Form1",
                                        "....",
                                        "0",
                                        "29",
                                        "30",
                                        "-1",
                                        "0x7FFFFFFF",
                                        "99999999999",
                                        "9",
                                        "Form1.PanelTop.Items"};
        // The texts cover escapes, a raw TAB, broken UTF-8, a byte-order mark in mid-line, format
        // specifiers, and a 70,000-byte text.
        const QList<QByteArray> texts = {"x",
                                         "\\r\\n",
                                         "\\t",
                                         "\\",
                                         "a\tb",
                                         "\xC3\x28",
                                         "\xEF\xBB\xBF",
                                         "%s%s%d",
                                         QByteArray(70000, 'y')};
        // A fixed seed makes every run build the same 300 files, so a failure can be repeated.
        QRandomGenerator random(20240611);
        const auto pick = [&random](const QList<QByteArray>& list) {
            return list[random.bounded(int(list.size()))];
        };
        for (int round = 0; round < 300; ++round) {
            QByteArray content;
            // Rounds 0, 3, 6 and so on write up to 4,095 random bytes. The other rounds write 0 to
            // 39 lines of kind, separator, key, separator and text.
            if (round % 3 == 0) {
                content.resize(random.bounded(4096));
                for (char& byte : content)
                    byte = char(random.bounded(256));
            } else {
                for (int line = random.bounded(40); line > 0; --line) {
                    // An empty or dot separator merges fields, and a doubled TAB is read as one
                    // separator.
                    const char* separators[] = {"\t", "\t\t", "", "."};
                    content += pick(kinds) + separators[random.bounded(4)] + pick(keys) +
                               separators[random.bounded(4)] + pick(texts);
                    // CR CR LF gives a line followed by an empty one.
                    const char* ends[] = {"\r\n", "\n", "\r", "\r\r\n"};
                    content += ends[random.bounded(4)];
                }
            }
            writeLanguageFile(content);
            // Even random bytes must load with true.
            QVERIFY(LoadLanguageFile(Code));
        }
        QVERIFY(form1 && form2 && form3);
        QCOMPARE(componentTree(QCoreApplication::instance()), before);
        QCOMPARE(Appstrings.Count(), 31);
    }
};

KORVEX_QTEST_MAIN(LanguageFileReaderTest)
#include "LanguageFileReaderTest.moc"
