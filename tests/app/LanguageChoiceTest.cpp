// The interface language chosen at start-up, applied with its help page and Qt's own texts, the
// command-line help in the help window, and a run in English. The binary sits in a folder of
// its own, which serves as its bundle (Profiles/ and Data/ beside it).
#include "app/LanguageChoice.h"
#include "CopyProfile.h"
#include "KorvexTestMain.h"
#include "LiveWindows.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "app/KorvexUnit2.h"
#include "app/QtTranslation.h"
#include "app/StartUp.h"
#include "app/Termination.h"
#include "localisation/Saveloadstrings.h"
#include "platform/Paths.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/QtText.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace fs = std::filesystem;
using testsupport::ScopedEnv;

namespace {

using testsupport::CopyProfile;

// Tests that need English texts call this, since cleanup() removes every language file;
// overwrite_existing lets it run again over a copy already there.
void putEnglishFile() {
    fs::copy_file(KORVEX_SOURCE_DATA_DIR "/Korvex.EN.ini", LanguageFileName("EN"),
                  fs::copy_options::overwrite_existing);
}

// Only names with two extensions go: "Korvex.EN.ini" has stem "Korvex.EN", which has an extension,
// so it is removed; a plain "name.ini" stays.
void removeLanguageFiles() {
    for (const auto& entry : fs::directory_iterator(ExecutableDir() + "/Data"))
        if (entry.path().extension() == ".ini" && entry.path().stem().has_extension())
            fs::remove(entry.path());
}

// Calls `step` on every turn of the event loop, modal loops included, until it returns true.
void EveryTurn(std::function<bool()> step) {
    // The timer has no parent; it deletes itself through deleteLater once step returns true, and
    // otherwise it keeps firing.
    auto* timer = new QTimer;
    // The timer is also the context object, so the connection goes away with it; step is captured
    // by value, so the caller's function object may go out of scope.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        if (step()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    // A 20 ms interval.
    timer->start(20);
}

// What the help window showed, taken before its OK button is clicked.
struct TShownHelp {
    bool seen = false;
    QString caption;
    QStringList lines;
    QPoint position;
    QSize size;
    // A QPointer becomes null when the window is deleted, which lets the test see that the window
    // freed itself.
    QPointer<QWidget> window;
};

// Takes what the modal help window shows and closes it with its OK button.
void AnswerHelpWindow(TNextAnswer& answer, TShownHelp& shown) {
    // shown is captured by reference, so it must outlive the dialog; any dialog that is not a
    // TForm3 is closed so it cannot block the test.
    answer.Form = [&shown](QDialog& form) {
        auto* help = qobject_cast<TForm3*>(&form);
        if (!help) {
            form.close();
            return;
        }
        shown.seen = true;
        shown.caption = help->windowTitle();
        // Blank lines become empty entries, which equal the QString() entries of the expected head
        // lists.
        shown.lines = help->Memo1->toPlainText().split(QLatin1Char('\n'));
        shown.position = help->pos();
        shown.size = help->size();
        shown.window = help;
        // The click ends the modal window, so everything above is read before it.
        help->Button1->click();
    };
}

// Once the file dialog that is about to open has read its folder, `shown` gets the columns of
// its list (name, size, type, date) for each of the names, and the dialog is cancelled.
void ReadFileListAndCancel(const QStringList& names, QList<QStringList>& shown) {
    // With a zero delay the call runs on the next turn of the event loop, which is inside the
    // dialog's modal loop, so activeModalWidget() is the file dialog by then.
    QTimer::singleShot(0, qApp, [&shown, names] {
        shown.clear();
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* view = dialog != nullptr ? dialog->findChild<QTreeView*>() : nullptr;
        // Without a dialog or a list view, shown stays empty and the comparisons that follow fail.
        if (view == nullptr) {
            return;
        }
        // Reads the first four columns of each row under the view's root and keeps only the named
        // rows whose type and date are filled in.
        const auto rows = [view, &names] {
            QList<QStringList> found;
            const QAbstractItemModel* model = view->model();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                QStringList columns;
                for (int column = 0; column < 4; ++column)
                    columns << model->index(row, column, view->rootIndex()).data().toString();
                // The type and the date come in once the file's details are read.
                if (names.contains(columns[0]) && !columns[2].isEmpty() && !columns[3].isEmpty())
                    found << columns;
            }
            return found;
        };
        // qWaitFor keeps the event loop turning for up to 10 s until every name has a complete
        // row; on a timeout shown stays empty.
        if (QTest::qWaitFor([&] { return rows().size() == names.size(); }, 10000))
            shown = rows();
        // Rejecting ends the dialog's modal loop, so the call that opened it returns.
        dialog->reject();
    });
}

} // namespace

class LanguageChoiceTest : public QObject {
    Q_OBJECT
private slots:
    // The binary's own folder serves as the bundle: Profiles/ gets the Copy profile, and Data/ is
    // emptied of language files so the tests start without any.
    void initTestCase() {
        fs::create_directories(ExecutableDir() + "/Profiles");
        fs::create_directories(ExecutableDir() + "/Data");
        std::ofstream(ExecutableDir() + "/Profiles/copy.xml") << CopyProfile;
        removeLanguageFiles();
        testsupport::PrepareStartUpState();
    }
    // Runs after each test function, so no language file, code or Qt translation carries over into
    // the next one.
    void cleanup() {
        removeLanguageFiles();
        LanguageCode = "RU";
        LoadQtTranslation("EN");
    }

    void theCodeFollowsLocaleForcedCodeAndFiles_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("forced");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");
        // One row: LANG, LC_ALL (empty for unset), the forced code, the language files that exist,
        // and the code expected.
        const auto row = [](const char* name, const char* lang, const char* lcAll,
                            const char* forced, const QStringList& files, const char* expected) {
            QTest::newRow(name) << Q(lang) << Q(lcAll) << Q(forced) << files << Q(expected);
        };
        row("Russian system, no files", "ru_RU.UTF-8", "", "", {}, "RU");
        // Ukrainian and Belarusian fall back to Russian without a file of their own; the next row
        // shows that an existing UK file wins over that fallback.
        row("Ukrainian system, no files", "uk_UA.UTF-8", "", "", {}, "RU");
        row("Belarusian system, no files", "be_BY.UTF-8", "", "", {}, "RU");
        row("Ukrainian system with its file", "uk_UA.UTF-8", "", "", {Q("UK")}, "UK");
        row("English system, no files", "en_US.UTF-8", "", "", {}, "EN");
        // Other languages fall back to English without a file; with a DE file German is chosen.
        row("German system, no files", "de_DE.UTF-8", "", "", {}, "EN");
        row("German system with its file", "de_DE.UTF-8", "", "", {Q("DE"), Q("EN")}, "DE");
        // LC_ALL is German and LANG Russian, and the result is English, so LC_ALL is read first.
        row("LC_ALL before LANG", "ru_RU.UTF-8", "de_DE.UTF-8", "", {}, "EN");
        row("C locale keeps Russian", "C.UTF-8", "", "", {}, "RU");
        // A forced code takes precedence over the locale; "us" gives English.
        row("forced us", "ru_RU.UTF-8", "", "us", {}, "EN");
        row("forced de with its file", "ru_RU.UTF-8", "", "de", {Q("DE")}, "DE");
        // An unknown forced code without a file gives English, but with a file of that code the
        // code itself is used.
        row("forced german without its file", "ru_RU.UTF-8", "", "german", {}, "EN");
        row("forced german with its file", "ru_RU.UTF-8", "", "german", {Q("GERMAN")}, "GERMAN");
        row("forced ru on a German system", "de_DE.UTF-8", "", "ru", {}, "RU");
        // A forced uk without its file falls back to Russian, as the Ukrainian locale does.
        row("forced uk without its file", "en_US.UTF-8", "", "uk", {}, "RU");
        // The code is upper-cased as Unicode letters, as the file names are compared.
        row("forced ру with its file", "de_DE.UTF-8", "", "ру", {Q("РУ")}, "РУ");
        row("forced Ελ with its file", "de_DE.UTF-8", "", "Ελ", {Q("ΕΛ")}, "ΕΛ");
    }
    void theCodeFollowsLocaleForcedCodeAndFiles() {
        QFETCH(QString, lang);
        QFETCH(QString, lcAll);
        QFETCH(QString, forced);
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        // LC_ALL is given std::nullopt when the row leaves it empty, and LC_MESSAGES always is, so
        // only the row's variables take part.
        ScopedEnv langEnv("LANG", S(lang));
        ScopedEnv allEnv("LC_ALL",
                         lcAll.isEmpty() ? std::nullopt : std::optional<std::string>(S(lcAll)));
        ScopedEnv messagesEnv("LC_MESSAGES", std::nullopt);
        // Empty files are enough: only their existence matters here, and cleanup() removes them.
        for (const QString& code : files)
            std::ofstream(LanguageFileName(S(code))) << "";
        // The forced code is cleared right after ChooseLanguage so later tests do not inherit it.
        MainParameters->SetValue(ForceLanguageID, S(forced));
        ChooseLanguage();
        MainParameters->SetValue(ForceLanguageID, "");
        QCOMPARE(Q(LanguageCode), expected);
    }

    void applyingTheLanguageSetsTheHelpPageAndTheTexts() {
        putEnglishFile();
        testsupport::LiveWindows windows;
        Form1->ApplyLanguage("EN");
        // The page name uses the code in lower case: "EN" gives Help_en.html and "РУ" gives
        // Help_ру.html, so the lower-casing covers Cyrillic letters.
        QCOMPARE(Application::HelpFile(),
                 Q(ExecutableDir()) + QStringLiteral("/Data/Help_en.html"));
        QCOMPARE(Form1->sLabel1->text(),
                 QStringLiteral("2. Choose one or more formats and the folder for the results"));
        QCOMPARE(Form2->windowTitle(), QStringLiteral("Progress"));
        QCOMPARE(Q(Appstrings.Strings(TAppText::CancelCaption)), QStringLiteral("Cancel"));
        // Without a file the windows keep their texts; the help page still follows the code.
        Form1->ApplyLanguage("DE");
        QCOMPARE(Application::HelpFile(),
                 Q(ExecutableDir()) + QStringLiteral("/Data/Help_de.html"));
        QCOMPARE(Form2->windowTitle(), QStringLiteral("Progress"));
        Form1->ApplyLanguage("РУ");
        QCOMPARE(Application::HelpFile(),
                 Q(ExecutableDir()) + QStringLiteral("/Data/Help_ру.html"));
    }

    void theCommandLineHelpShowsTheUsageInTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("head");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("usage");
        QTest::newRow("English")
            << Q("EN")
            << QStringList{Q("Ostrel Transcoder"),
                           Q("Rights holder: Ostrel Software"),
                           Q("https://korvex.example.org/"),
                           QString(),
                           Q("Command-line interface."),
                           Q("Usage:"),
                           Q("Korvex [options] [commands] [input_file [input_file2 ...]]"),
                           QString(),
                           Q("Options:")}
            << Q("Help")
            << QStringList{Q("-l string         set the interface language"),
                           Q("Commands:"),
                           Q("-h                show this help"),
                           Q("Option types:"),
                           Q("string       character string"),
                           Q("float        floating-point number")};
        QTest::newRow("Russian, without a file")
            << Q("RU")
            << QStringList{Q("Ostrel Transcoder"),
                           Q("Правообладатель: Острел Софтвер"),
                           Q("https://korvex.example.org/"),
                           QString(),
                           Q("Интерфейс командной строки."),
                           Q("Использование:"),
                           Q("Korvex [опции] [команды] [вх_файл [вх_файл2 ...]]"),
                           QString(),
                           Q("Опции:")}
            << Q("Справка")
            << QStringList{Q("-l строка         установить язык интерфейса"), Q("Команды:"),
                           Q("Типы опций:"), Q("строка       символьная строка"),
                           Q("логическое   0 или 1. 0 - ложь, 1 - правда")};
    }
    // Builds the main window with the help switch on; the help window is read and closed by
    // AnswerHelpWindow, and the loop ends by the termination request.
    void theCommandLineHelpShowsTheUsageInTheInterfaceLanguage() {
        QFETCH(QString, code);
        QFETCH(QStringList, head);
        QFETCH(QString, caption);
        QFETCH(QStringList, usage);
        // The Russian row uses the built-in texts, so only the English row needs a file.
        if (code == QStringLiteral("EN"))
            putEnglishFile();
        testsupport::ResetStartUpState();
        LanguageCode = S(code);
        // Set back to 0 at the end so later tests start without the help switch.
        MainParameters->SetValue(ShowHelpID, int32_t{1});
        TShownHelp shown;
        TNextAnswer answer;
        // The answer is set up before the form exists, so the help window is handled whenever it
        // shows up.
        AnswerHelpWindow(answer, shown);
        {
            TForm1 form;
            QVERIFY(TerminationRequested());
            ClearTerminationRequest();
            // The request ends the message loop as soon as it runs, as it ends the program's.
            QCOMPARE(QCoreApplication::exec(), 0);
            QVERIFY(shown.seen);
            QCOMPARE(shown.caption, caption);
            // The head must match the first lines exactly and in order; the usage lines may be
            // anywhere.
            QCOMPARE(shown.lines.mid(0, head.size()), head);
            for (const QString& line : usage)
                QVERIFY2(shown.lines.contains(line), qPrintable(line));
            // Centred on the main window, halves rounded toward zero.
            QCOMPARE(shown.position, QPoint(form.x() + (form.width() - shown.size.width()) / 2,
                                            form.y() + (form.height() - shown.size.height()) / 2));
            // The window freed itself when it was closed.
            QTRY_VERIFY(shown.window.isNull());
            // The window freed itself, so the global Form3 no longer refers to it.
            QCOMPARE(Form3, nullptr);
        }
        MainParameters->SetValue(ShowHelpID, int32_t{0});
    }

    void qtTextsFollowTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("lookIn");
        QTest::newRow("RU") << Q("RU") << QStringList{Q("&Да"), Q("&Нет"), Q("Отмена")}
                            << Q("Перейти к:");
        QTest::newRow("UK") << Q("UK") << QStringList{Q("Т&ак"), Q("&Ні"), Q("Скасувати")}
                            << Q("Перегляд в:");
        QTest::newRow("DE") << Q("DE") << QStringList{Q("&Ja"), Q("&Nein"), Q("Abbrechen")}
                            << Q("Suchen in:");
        QTest::newRow("EN") << Q("EN") << QStringList{Q("&Yes"), Q("&No"), Q("Cancel")}
                            << Q("Look in:");
        QTest::newRow("no Qt translation")
            << Q("GERMAN") << QStringList{Q("&Yes"), Q("&No"), Q("Cancel")} << Q("Look in:");
    }
    void qtTextsFollowTheInterfaceLanguage() {
        QFETCH(QString, code);
        QFETCH(QStringList, buttons);
        QFETCH(QString, lookIn);
        // Russian is loaded first so the "no Qt translation" row shows that loading a code without
        // a Qt translation brings back English rather than keeping the Russian texts.
        LoadQtTranslation("RU");
        LoadQtTranslation(S(code));
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(
            (QStringList{box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text(),
                         box.button(QMessageBox::Cancel)->text()}),
            buttons);
        QFileDialog dialog;
        // Only the widget-based dialog has the child label named lookInLabel.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        QVERIFY(label);
        QCOMPARE(label->text(), lookIn);
    }

    // The file dialogs' lists write sizes, dates and the type of a folder in the interface
    // language, whatever the user's locale: the file choice and the folder choice alike.
    void theFileDialogsSpeakTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("folder");
        QTest::newRow("RU") << Q("RU") << Q("2,00 кБ") << Q("Папка");
        QTest::newRow("EN") << Q("EN") << Q("2.00 kB") << Q("Folder");
    }
    void theFileDialogsSpeakTheInterfaceLanguage() {
        QFETCH(QString, code);
        QFETCH(QString, size);
        QFETCH(QString, folder);
        // The 2048-byte file shows as "2,00 кБ" in Russian, with a decimal comma, and as "2.00 kB"
        // in English.
        LoadQtTranslation(S(code));
        testsupport::TempDir work;
        const QString file = Q(work.write("clip.mp4", std::string(2048, 'x')).string());
        const QString subfolder = Q((work.path() / "Видео").string());
        fs::create_directory(S(subfolder));
        // The expected date uses the locale of the lower-cased code ("ru", "en") in short format,
        // not the user's locale.
        const auto date = [&code](const QString& path) {
            return QLocale(code.toLower())
                .toString(QFileInfo(path).lastModified(), QLocale::ShortFormat);
        };
        QList<QStringList> shown;
        // Set up before the dialog opens, since it runs on the first turn of the dialog's own
        // loop.
        ReadFileListAndCancel({Q("clip.mp4"), Q("Видео")}, shown);
        QFileDialog files(nullptr, QString(), Q(work.path().string()));
        files.setOption(QFileDialog::DontUseNativeDialog);
        // Cancelled by ReadFileListAndCancel, so no files are chosen.
        QVERIFY(!Dialogs::ChooseFiles(files));
        // QString compares UTF-16 code units, so "clip.mp4" ('c' 0x63) sorts before "Видео" ('В'
        // 0x412).
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown.size(), 2);
        // The file's type column is not compared, only its name, size and date.
        QCOMPARE((QStringList{shown[0][0], shown[0][1], shown[0][3]}),
                 (QStringList{Q("clip.mp4"), size, date(file)}));
        // A folder shows an empty size.
        QCOMPARE(shown[1], (QStringList{Q("Видео"), QString(), folder, date(subfolder)}));
        // The folder dialog lists folders only, so one complete row is awaited.
        ReadFileListAndCancel({Q("Видео")}, shown);
        QVERIFY(Dialogs::ExistingDirectory(nullptr, QString(), Q(work.path().string())).isEmpty());
        QCOMPARE(shown, (QList<QStringList>{{Q("Видео"), QString(), folder, date(subfolder)}}));
    }

    // The whole start-up with -l en: the windows and the log's job header are English.
    void aRunInEnglish() {
        putEnglishFile();
        // Removes the program's settings folder under XDG_CONFIG_HOME, so the run starts with no
        // saved settings.
        fs::remove_all(fs::path(S(qEnvironmentVariable("XDG_CONFIG_HOME"))) / "Ostrel Software");
        testsupport::TempDir work;
        const std::string source = work.write("clip.mp4", "x").string();
        struct {
            bool done = false;
            QString log, step, logCaption, cancel;
        } shown;
        // The job counts as done once the results list is filled and the process button shows
        // SavedProcessCaption again; closing Form1 then lets RunProgram return.
        EveryTurn([&] {
            if (Form1 == nullptr || !Form1->isVisible() || Form1->ListBoxResults->count() == 0 ||
                Form1->ButtonProcess->text() != Q(SavedProcessCaption))
                return false;
            shown.done = true;
            shown.log = Form2->Memo1->toPlainText();
            shown.step = Form1->sLabel1->text();
            shown.logCaption = Form2->windowTitle();
            Form1->close();
            return true;
        });
        // RunProgram runs the whole start-up and its event loop; -l forces English, and the other
        // arguments pick the Copy profile, the work folder and the clip.
        RunProgram(*qApp,
                   {"-l", "en", "-p", R"({"Selected":["Copy"]})", "-o", work.str(), "-r", source});
        // done stays false if the program ended before the condition above ever held.
        QVERIFY(shown.done);
        QCOMPARE(shown.step,
                 QStringLiteral("2. Choose one or more formats and the folder for the results"));
        QCOMPARE(shown.logCaption, QStringLiteral("Progress"));
        // The job header: the file in quotes, then the profile on the next line.
        QVERIFY2(shown.log.contains(QStringLiteral("File: \"") + Q(source) +
                                    QStringLiteral("\"\nProfile: \"Copy\"")),
                 qPrintable(shown.log));
        QVERIFY(shown.log.contains(QStringLiteral("\nScript: \n")));
        // The English texts were applied before the writer ran: they make no Russian file.
        QVERIFY(!fs::exists(LanguageFileName("RU")));
    }
};

// The shared main of these Qt tests runs the test class.
KORVEX_QTEST_MAIN(LanguageChoiceTest)
#include "LanguageChoiceTest.moc"
