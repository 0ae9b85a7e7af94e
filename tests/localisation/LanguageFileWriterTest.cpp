// The default language file written from the live windows, the message table and the
// parameter help texts. The binary sits in a folder of its own with a Data folder beside it.
#include "KorvexTestMain.h"
#include "LiveWindows.h"
#include "ProbeWindow.h"
#include "TempDir.h"
#include "localisation/Saveloadstrings.h"
#include "platform/Paths.h"
#include "ui/QtText.h"

#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The UTF-8 byte-order mark that must open every written file.
const QByteArray Bom("\xEF\xBB\xBF");

// The writer's output is the RU file, and every check here reads that path.
QString fileName() {
    return Q(LanguageFileName("RU"));
}

// A file that cannot be opened reads as empty, which the callers take as no file.
QByteArray fileBytes() {
    QFile file(fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The records, each as its three fields joined by TABs; empty when the file does not hold the
// byte-order mark and CR LF after every line.
QStringList writtenLines() {
    // Checks the format: the mark first, CR LF at the end, and no lone LF. For example,
    // "a\r\nb\nc\r\n" has 3 LF but only 2 CR LF and yields the empty list.
    QByteArray bytes = fileBytes();
    if (!bytes.startsWith(Bom) || !bytes.endsWith("\r\n") ||
        bytes.count('\n') != bytes.count("\r\n"))
        return {};
    QString text = QString::fromUtf8(bytes.mid(Bom.size()));
    // Dropping the final CR LF keeps split from adding an empty last record.
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

QString line(const char* kind, const char* key, const char* text) {
    return Q(kind) + QLatin1Char('\t') + Q(key) + QLatin1Char('\t') + Q(text);
}

// The key is the second TAB-separated field of each record.
QStringList keysStartingWith(const QStringList& lines, const QString& prefix) {
    QStringList keys;
    for (const QString& record : lines) {
        const QString key = record.section(QLatin1Char('\t'), 1, 1);
        if (key.startsWith(prefix))
            keys << key;
    }
    return keys;
}

} // namespace

// Runs the default-file writer against the live windows, a probe window and different file-system
// states, then checks the bytes it leaves.
class LanguageFileWriterTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fs::create_directories(ExecutableDir() + "/Data"); }
    // Removes the RU file before each test, because the writer leaves an existing file alone.
    void init() { QFile::remove(fileName()); }

    void theSampleRecordsComeOutInWalkOrder() {
        testsupport::LiveWindows windows;
        SaveDefaultLanguageFile(false);
        const QStringList lines = writtenLines();
        QVERIFY2(!lines.isEmpty(), "byte-order mark and CR LF line ends");
        const QStringList samples = {
            line("TLabel", "Form1.sLabel1.Caption",
                 "2. Выберите один или несколько форматов и укажите папку для сохранения "
                 "результатов"),
            line("TListBox", "Form1.ListBoxResults.Hint",
                 "- можно выделять несколько файлов\\r\\n- правый щелчок вызовет контекстное "
                 "меню\\r\\n- двойной щелчок откроет проигрыватель"),
            line("TAction", "Form1.ActionAddSource.Caption", "Добавить"),
            line("TMenuItem", "Form1.N1.Caption", "Отметить все"),
            line("TForm2", "Form2.Caption", "Ход выполнения"),
            line("String", "0", "Перекодировать (%d)"),
            line("String", "9", "\\r\\nСкрипт: \\r\\n"),
            line("TAppParameter", "1", "открывать окно отладки"),
        };
        // previous starts at -1, so a missing sample (indexOf gives -1) fails as well as one out
        // of order.
        qsizetype previous = -1;
        for (const QString& sample : samples) {
            const qsizetype at = lines.indexOf(sample);
            QVERIFY2(at > previous, qPrintable(sample));
            previous = at;
        }
        // The main window's records in the order of its design, then the log and help window.
        QCOMPARE(lines.first(), line("TLabel", "Form1.Label1.Caption",
                                     "1. Создайте список файлов для перекодировки. Можно "
                                     "перетаскивать файлы из окна Проводника или "
                                     "воспользоваться кнопкой \"Добавить\""));
        // The help window's records come after the log window's last menu item.
        QVERIFY(lines.indexOf(line("TForm3", "Form3.Caption", "Справка")) >
                lines.indexOf(line("TMenuItem", "Form2.N1.Caption", "Очистить")));
        // Form3's OK button is the last component record; String 0 follows right after it.
        QCOMPARE(lines.indexOf(line("TButton", "Form3.Button1.Caption", "OK")) + 1,
                 lines.indexOf(line("String", "0", "Перекодировать (%d)")));
        QCOMPARE(keysStartingWith(lines, QString()).size(), lines.size());
    }

    // Emptying entry 7 first shows that an empty entry is still written, with its trailing TAB.
    void everyStringAndParameterRecordFollowsTheComponents() {
        testsupport::LiveWindows windows;
        Appstrings.Replace(7, "");
        SaveDefaultLanguageFile(false);
        const QStringList lines = writtenLines();
        const qsizetype first = lines.indexOf(line("String", "0", "Перекодировать (%d)"));
        QVERIFY(first > 0);
        // value() gives an empty string past the end, so a short file fails the comparison instead
        // of reading out of range.
        for (int i = 0; i < 31; ++i)
            QCOMPARE(lines.value(first + i).section(QLatin1Char('\t'), 0, 1),
                     QStringLiteral("String\t%1").arg(i));
        // An empty entry is written all the same.
        QCOMPARE(lines.value(first + 7), QStringLiteral("String\t7\t"));
        // Every line after the 31 string records is compared, so the expected IDs 0 to 8, in
        // ascending order, must be the whole rest of the file: ID 9 has no record.
        QStringList parameters;
        for (qsizetype i = first + 31; i < lines.size(); ++i)
            parameters << lines[i].section(QLatin1Char('\t'), 0, 1);
        QStringList expected;
        for (int id = 0; id <= 8; ++id)
            expected << QStringLiteral("TAppParameter\t%1").arg(id);
        QCOMPARE(parameters, expected);
        // Not escaped: the help text's own backslashes and quotes stay.
        QVERIFY(lines.contains(
            line("TAppParameter", "0",
                 "выбранные профили: {\"Selected\":[\"название1\",\"название2\"]}")));
    }

    // Each tooltip and text set here would be written if its path were not excluded.
    // LabelProgressbar2 is the control left in, and it is written with its current text.
    void theExcludedPathsAndLinkedControlsGiveNothing() {
        testsupport::LiveWindows windows;
        // Texts that would be written if the paths were not excluded.
        Form1->setToolTip(QStringLiteral("главное окно"));
        Form1->Edit1->setToolTip(QStringLiteral("папка"));
        Form1->ButtonProcess->setToolTip(QStringLiteral("запуск"));
        Form1->Button1->setToolTip(QStringLiteral("выбрать"));
        Form1->LabelProgressbar1->setText(QStringLiteral("42%"));
        Form1->LabelProgressbar2->setText(QStringLiteral("21%"));
        Form1->ButtonAdd->setToolTip(QStringLiteral("своя подсказка"));
        SaveDefaultLanguageFile(false);
        const QStringList lines = writtenLines();
        const QStringList keys = keysStartingWith(lines, QStringLiteral("Form1."));
        for (const char* excluded :
             {"Form1.Caption", "Form1.Hint", "Form1.ButtonProcess.", "Form1.ButtonHelp.",
              "Form1.N5.", "Form1.N3.", "Form1.Button1.", "Form1.Edit1.",
              "Form1.LabelProgressbar1.", "Form1.ButtonAdd.", "Form1.MenuItemAdd."})
            QVERIFY2(keysStartingWith(keys, Q(excluded)).isEmpty(), excluded);
        QVERIFY(lines.contains(line("TLabel", "Form1.LabelProgressbar2.Caption", "21%")));
        // Separator menu items are still written, with their "-" caption.
        QVERIFY(lines.contains(line("TMenuItem", "Form1.N7.Caption", "-")));
        QVERIFY(lines.contains(line("TMenuItem", "Form1.N9.Caption", "-")));
    }

    // The second probe window is named "form1". Exclusion matches only the exact "Form1", so its
    // renamed edit's hint is written under "form1.edit1.Hint".
    void theClassRulesDecideTheRecords() {
        testsupport::LiveWindows windows;
        TProbeWindow probe;
        // Only the whole path "Form1" is excluded, letter case counting.
        TProbeWindow lowerCase(QStringLiteral("form1"));
        lowerCase.Edit2->setObjectName(QStringLiteral("edit1"));
        SaveDefaultLanguageFile(false);
        const QStringList lines = writtenLines();
        QStringList probeLines;
        for (const QString& record : lines)
            if (record.section(QLatin1Char('\t'), 1, 1).startsWith(QStringLiteral("Probe")))
                probeLines << record;
        // The list is compared whole and in order, so any extra probe record, such as a combo box
        // caption or an edit caption, fails the test.
        const QStringList expected = {
            line("TProbeWindow", "Probe.Caption", "Проба"),
            line("TRadioGroup", "Probe.RadioGroupEmpty.Items", ""),
            line("TRadioGroup", "Probe.RadioGroup1.Items", "первый\\r\\nвторой\\r\\n"),
            line("TRadioGroup", "Probe.RadioGroup1.Caption", "Выбор"),
            line("TRadioGroup", "Probe.RadioGroup1.Hint", "одно из двух"),
            line("TComboBox", "Probe.ComboBox999.Hint", "список 999"),
            line("TComboBox", "Probe.ComboBox1000.Items", "раз\\r\\nдва\\r\\nтри\\r\\n"),
            line("TComboBox", "Probe.ComboBox1000.Hint", "список 1000"),
            line("TComboBox", "Probe.ComboBox1001.Hint", "список 1001"),
            line("TComboBox", "Probe.ComboBoxEmpty.Items", ""),
            line("TEdit", "Probe.Edit2.Hint", "папка"),
            line("TMemo", "Probe.Memo2.Caption", "строка 1\\r\\nстрока 2"),
            line("TLabel", "Probe.LabelBackslash.Caption", "a\\nb"),
            line("TAction", "Probe.ActionLinked.Caption", "Действие"),
        };
        QCOMPARE(probeLines, expected);
        QVERIFY(lines.contains(line("TEdit", "form1.edit1.Hint", "папка")));
    }

    // The rows are an empty file, damaged bytes (an explicit size of 11 keeps the zero byte), and
    // a file in another language.
    void anExistingFileIsLeftByteForByte_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("damaged") << QByteArray("\xFF\xFE\x00garbage\r", 11);
        QTest::newRow("another language") << QByteArray("String\t0\tConvert (%d)\r\n");
    }
    // With false the file stays byte for byte; with true it is rewritten from the windows,
    // starting with Form1.Label1.
    void anExistingFileIsLeftByteForByte() {
        QFETCH(QByteArray, content);
        testsupport::LiveWindows windows;
        {
            QFile file(fileName());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        SaveDefaultLanguageFile(false);
        QCOMPARE(fileBytes(), content);
        SaveDefaultLanguageFile(true);
        QVERIFY(writtenLines().value(0).startsWith(QStringLiteral("TLabel\tForm1.Label1.")));
    }

    // A start in another language applies its file to the main window before the writer runs;
    // those texts never make the Russian file.
    void aStartInAnotherLanguageWritesNoRussianFile() {
        // An EN file exists while the windows start in that language; the writer must then make no
        // RU file.
        std::ofstream(LanguageFileName("EN"), std::ios::binary)
            << "TLabel\tForm1.sLabel1.Caption\tStep two\r\n";
        bool skipped = false;
        {
            testsupport::LiveWindows windows;
            LanguageCode = "EN";
            Form1->ApplyLanguage(LanguageCode);
            SaveDefaultLanguageFile(false);
            // This is computed before the windows go and before the EN file is removed.
            skipped = !fs::exists(S(fileName()));
        }
        fs::remove(LanguageFileName("EN"));
        // Without a file of the chosen language the windows keep the built-in texts.
        testsupport::LiveWindows windows;
        // LanguageCode is still "EN" here, but there is no EN file, so the windows keep the
        // built-in texts and the writer runs.
        Form1->ApplyLanguage(LanguageCode);
        SaveDefaultLanguageFile(false);
        // It is reset before the checks, because a failing QVERIFY returns at once and would leave
        // the code at EN for later tests.
        LanguageCode = "RU";
        QVERIFY(skipped);
        QVERIFY(writtenLines().contains(line("String", "1", "Отменить")));
    }

    // The first run writes the file. The second, with a label changed at run time, must leave
    // those bytes as they are.
    void aSecondStartLeavesTheFileAsItWas() {
        QByteArray first;
        {
            testsupport::LiveWindows windows;
            SaveDefaultLanguageFile(false);
            first = fileBytes();
        }
        testsupport::LiveWindows windows;
        Form1->sLabel1->setText(QStringLiteral("changed at run time"));
        SaveDefaultLanguageFile(false);
        QVERIFY(!first.isEmpty());
        QCOMPARE(fileBytes(), first);
    }

    // The file serves every user of this copy of the program, also when an administrator's
    // start wrote it; the umask still has the last word.
    void theNewFileIsReadableByEveryUser_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        // The expected mode is 0644 with the mask's bits cleared: 022 gives 0644, 027 gives 0640,
        // 077 gives 0600.
        QTest::newRow("022") << 022 << 0644;
        QTest::newRow("027") << 027 << 0640;
        QTest::newRow("077") << 077 << 0600;
    }
    void theNewFileIsReadableByEveryUser() {
        QFETCH(int, mask);
        QFETCH(int, mode);
        // The mask is restored before the comparison, so a failure does not carry it into later
        // tests.
        const mode_t before = ::umask(static_cast<mode_t>(mask));
        {
            testsupport::LiveWindows windows;
            SaveDefaultLanguageFile(false);
        }
        ::umask(before);
        // perms::all keeps only the nine permission bits.
        QCOMPARE(static_cast<int>(fs::status(S(fileName())).permissions() & fs::perms::all), mode);
    }

    // A Data that is no folder cannot be made one (as a folder without rights cannot be
    // written, which the tests running as root would not see).
    void withoutADataFolderNothingIsWritten() {
        // Data is moved aside and a plain file takes its name. Both are put back before the
        // checks, so a failure still leaves the folder in place for later tests.
        const fs::path data = ExecutableDir() + "/Data";
        const fs::path aside = ExecutableDir() + "/Data.aside";
        fs::remove_all(aside);
        fs::rename(data, aside);
        std::ofstream(data) << "not a folder";
        {
            testsupport::LiveWindows windows;
            SaveDefaultLanguageFile(false);
        }
        const bool stillAFile = fs::is_regular_file(data);
        fs::remove(data);
        fs::rename(aside, data);
        QVERIFY(stillAFile);
        QVERIFY(!fs::exists(S(fileName())));
    }

    // After GetUsageText the records follow option order, 4 8 2 0 6 7 3 1 5, and ID 9 has no
    // record.
    void parameterRecordsNeedOptionAndHelpAndFollowTheListOrder() {
        testsupport::LiveWindows windows;
        // The usage text sorts the set by option, as the command-line help does before the
        // writer runs.
        MainParameters->GetUsageText();
        QStringList lines;
        AddParameterStrings(MainParameters.get(), lines);
        QStringList ids;
        for (const QString& record : lines)
            ids << record.section(QLatin1Char('\t'), 1, 1);
        QCOMPARE(ids, (QStringList{Q("4"), Q("8"), Q("2"), Q("0"), Q("6"), Q("7"), Q("3"), Q("1"),
                                   Q("5")}));

        TAppParameters set("Test", "Test");
        // The three parameters get IDs 0, 1 and 2 in the order added. Only "Both", with an option
        // and a help text, is written, under key 2.
        set.Add(new TAppParameter("NoOption", "", stNone, "", varString, "", "", "помощь"));
        set.Add(new TAppParameter("NoHelp", "n", stNone, "", varString, "", "", ""));
        set.Add(new TAppParameter("Both", "b", stNone, "", varString, "", "", "оба\\r\\n"));
        lines.clear();
        AddParameterStrings(&set, lines);
        QCOMPARE(lines, QStringList{line("TAppParameter", "2", "оба\\r\\n")});
        // A null set adds nothing and leaves the earlier line.
        AddParameterStrings(nullptr, lines);
        QCOMPARE(lines.size(), 1);
    }

    // The shipped English file translates every record the writer makes for the three windows,
    // in the writer's order, with a text for each.
    void theEnglishFileHasEveryRecordOfTheWriter() {
        // The same format checks as writtenLines, then line by line: the same count, exactly three
        // fields, a non-empty text, and the kind and key of the writer's record at the same
        // position.
        testsupport::LiveWindows windows;
        SaveDefaultLanguageFile(false);
        const QStringList written = writtenLines();
        QFile shipped(QStringLiteral(KORVEX_SOURCE_DATA_DIR "/Korvex.EN.ini"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QByteArray bytes = shipped.readAll();
        QVERIFY(bytes.startsWith(Bom));
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QString text = QString::fromUtf8(bytes.mid(Bom.size()));
        text.chop(2);
        const QStringList english = text.split(QStringLiteral("\r\n"));
        QCOMPARE(english.size(), written.size());
        for (qsizetype i = 0; i < english.size(); ++i) {
            const QStringList fields = english[i].split(QLatin1Char('\t'));
            QCOMPARE(fields.size(), 3);
            QVERIFY2(!fields[2].isEmpty(), qPrintable(english[i]));
            QCOMPARE(english[i].section(QLatin1Char('\t'), 0, 1),
                     written[i].section(QLatin1Char('\t'), 0, 1));
        }
    }
};

KORVEX_QTEST_MAIN(LanguageFileWriterTest)
#include "LanguageFileWriterTest.moc"
