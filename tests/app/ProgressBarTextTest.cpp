// The texts on the two progress bars as the main window writes them during a batch, on the
// offscreen platform with the program's style sheet, in both languages: a text that is
// shortened fits inside the part of the bar where it is drawn, and keeps its percent and times
// and, on the batch bar, the file name and the closing parenthesis.
#include "KorvexTestMain.h"
#include "StartUpState.h"
#include "TempDir.h"
#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"
#include "appstrings/Appstrings.h"
#include "localisation/Saveloadstrings.h"
#include "platform/Paths.h"
#include "ui/GroupedListView.h"
#include "ui/Messages.h"
#include "ui/QtText.h"
#include "ui/StyleManager.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace {

// A profile whose title the job bar cannot show whole, and whose job ends at once.
const char* LongTitleProfile = R"(<?xml version="1.0" encoding="UTF-8"?>
<OstrelTranscoderConfig Version="1">
  <Profile>
    <Title Lang="EN">MP4 (H.264), a very long profile title that the job bar cannot show whole</Title>
    <Title Lang="RU">MP4 (H.264), очень длинное название профиля, которое не уместится на полосе</Title>
    <Script><![CDATA[printf x > "{OP}/{IN}.out"]]></Script>
    <ResultFileName>{OP}/{IN}.out</ResultFileName>
  </Profile>
</OstrelTranscoderConfig>
)";

// The characters of a path of `length` that ends in the file name, its folders named in the
// script of the language (the Russian user's folders are Cyrillic).
QString SourcePath(int length, bool english) {
    const QString name = QStringLiteral("/clip-name.mp4");
    const QString folder = english ? QStringLiteral("/holiday") : QStringLiteral("/отпуск");
    QString path;
    while (path.size() + name.size() < length)
        path += folder;
    path.truncate(length - name.size());
    return path + name;
}

// The width of the text as the widget that shows it on the bar draws it, and the width it has
// for it there.
struct Drawn {
    int textWidth;
    int room;
};

Drawn DrawnOn(const QProgressBar* bar, const QLabel* label) {
    const QRect room = label->contentsRect().intersected(
        QRect(label->mapFrom(bar, bar->contentsRect().topLeft()), bar->contentsRect().size()));
    return {label->fontMetrics().horizontalAdvance(label->text()), room.width()};
}

} // namespace

class ProgressBarTextTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        testsupport::PrepareStartUpState();
        QVERIFY(TStyleManager::TrySetStyle(QStringLiteral("Aqua Light Slate"), false));
        std::filesystem::create_directories(ExecutableDir() + "/Data");
        std::filesystem::copy_file(KORVEX_SOURCE_DATA_DIR "/Korvex.EN.ini", LanguageFileName("EN"),
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::create_directories(ExecutableDir() + "/Profiles");
        std::ofstream(ExecutableDir() + "/Profiles/long.xml") << LongTitleProfile;
    }

    // Lengths of the source path around the one whose whole text just fits the batch bar
    // ("fits" + n), and long paths of deep folders.
    void theTextsFitTheirBars_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("offset"); // from the longest path that is shown whole
        QTest::addColumn<int>("length"); // a fixed length instead, where it is not 0
        for (const bool english : {false, true}) {
            const char* language = english ? "English" : "Russian";
            for (const int offset : {-2, 0, 1, 2, 5})
                QTest::addRow("%s, fits %+d", language, offset) << english << offset << 0;
            QTest::addRow("%s, 200 characters", language) << english << 0 << 200;
            QTest::addRow("%s, 1000 characters", language) << english << 0 << 1000;
        }
    }
    void theTextsFitTheirBars() {
        QFETCH(bool, english);
        QFETCH(int, offset);
        QFETCH(int, length);
        LanguageCode = english ? "EN" : "RU";
        TForm1 form;
        Form1 = &form;
        TForm2 log(&form);
        Form2 = &log;
        if (english)
            QVERIFY(LoadLanguageFile("EN"));
        form.ListViewPresets->SetItemChecked(0, true);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // One real job first, so that the batch's times are those of a batch that runs.
        testsupport::TempDir work;
        TDropFiles drop{{Q(work.write("first.mp4", "x").string())}};
        SendMessage(&form, PackDropFiles(&drop));
        form.CheckBoxResultFolder->setChecked(false);
        form.ButtonProcess->click();
        QTRY_VERIFY_WITH_TIMEOUT(form.ListBoxResults->count() == 1 && form.ListBox1->isEnabled(),
                                 30000);

        const auto showJob = [&](const QString& source) {
            form.ListBox1->clear();
            form.ListBox1->addItem(source);
            SendMessage(&form, PackJobStart({0, 0, 0}));
            SendMessage(&form, PackJobProgress(57));
        };
        if (length == 0) {
            length = 20;
            for (;; ++length) {
                showJob(SourcePath(length + 1, english));
                if (form.LabelProgressbar2->text().contains(QStringLiteral("...")))
                    break;
            }
            length += offset;
        }
        const QString source = SourcePath(length, english);
        showJob(source);

        const QString batch = form.LabelProgressbar2->text();
        const QString job = form.LabelProgressbar1->text();
        // The percent, both times and the opening parenthesis, then the path or the end of it.
        const QRegularExpression head(QStringLiteral("^57% \\[\\d+:\\d\\d/\\d+:\\d\\d\\] \\("));
        QVERIFY2(head.match(batch).hasMatch(), qPrintable(batch));
        QVERIFY2(batch.endsWith(QStringLiteral("/clip-name.mp4)")), qPrintable(batch));
        QCOMPARE(batch.contains(QStringLiteral("...")), offset > 0 || length >= 200);
        if (!batch.contains(QStringLiteral("...")))
            QVERIFY2(batch.endsWith(source + QStringLiteral(")")), qPrintable(batch));
        QVERIFY2(job.startsWith(QStringLiteral("57% [")), qPrintable(job));
        QVERIFY2(job.contains(QStringLiteral("] - MP4 (H.264), ")), qPrintable(job));
        QVERIFY2(job.endsWith(QStringLiteral("...")), qPrintable(job));
        for (const auto& [bar, label] : {std::pair{form.ProgressbarTotal, form.LabelProgressbar2},
                                         std::pair{form.ProgressBar1, form.LabelProgressbar1}}) {
            const Drawn drawn = DrawnOn(bar, label);
            QVERIFY2(drawn.textWidth <= drawn.room, qPrintable(QStringLiteral("%1: %2 of %3 pixels")
                                                                   .arg(label->text())
                                                                   .arg(drawn.textWidth)
                                                                   .arg(drawn.room)));
        }
        Form2 = nullptr;
        Form1 = nullptr;
    }
};

KORVEX_QTEST_MAIN(ProgressBarTextTest)
#include "ProgressBarTextTest.moc"
