// The about box's links open their pages through the desktop's handler, as the results and the
// help page are opened: on the xcb platform of a private X server, where Qt would start a
// browser of its own, with stand-ins for xdg-open first on PATH that talk on their stderr as
// xdg-open does when it finds no browser.
#include "CapturedStderr.h"
#include "KorvexTestMain.h"
#include "StartUpState.h"
#include "TempDir.h"
#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"
#include "app/KorvexUnit4.h"
#include "app/ProductInfo.h"
#include "settings/Parameters.h"
#include "ui/QtText.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// What xdg-open prints on a desktop without a browser, line for line the same each time.
const char* Chatter = "for i in $(seq 18); do echo \"xdg-open: 882: www-browser: not found\" >&2; "
                      "done\necho 'to stdout'\n";

QStringList Lines(const QString& text) {
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The program's own lines of a text.
QStringList ToldLines(const QString& text) {
    QStringList lines;
    for (const QString& line : Lines(text))
        if (line.startsWith(QStringLiteral("Korvex: ")))
            lines << line;
    return lines;
}

const QStringList& Pages() {
    static const QStringList pages{QString::fromLatin1(ProductInfo::WebSiteUrl),
                                   QString::fromLatin1(ProductInfo::ForumUrl),
                                   QString::fromLatin1(ProductInfo::DonationsUrl)};
    return pages;
}

} // namespace

class AboutLinksTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        testsupport::PrepareStartUpState();
        const std::string record = "printf '%s\\n' \"$1\" >> '" + Calls().string() + "'\n";
        // Both note the page they were asked to open; one finds no program for it.
        for (const auto& [folder, end] :
             {std::pair{"opens", "exit 0\n"}, {"finds-none", "exit 3\n"}})
            fs::permissions(tools_.write(std::string(folder) + "/xdg-open",
                                         std::string("#!/bin/sh\n") + Chatter + record + end),
                            fs::perms::owner_all);
        path_ = qgetenv("PATH");
    }

    // Each link opens its page. Nothing of the opener reaches our stderr; a page that no program
    // opens is told in the log window, which is shown for it, and on stderr in hidden mode.
    void theLinksOpenTheirPagesQuietly_data() {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("opened") << QStringLiteral("opens") << false;
        QTest::newRow("opened, hidden") << QStringLiteral("opens") << true;
        QTest::newRow("no program") << QStringLiteral("finds-none") << false;
        QTest::newRow("no program, hidden") << QStringLiteral("finds-none") << true;
    }
    void theLinksOpenTheirPagesQuietly() {
        QFETCH(QString, opener);
        QFETCH(bool, hidden);
        fs::remove(Calls());
        MainParameters->SetValue(HiddenmodeID, int32_t{hidden ? 1 : 0});
        TForm1 form;
        Form1 = &form;
        TForm2 log(&form);
        Form2 = &log;
        TForm4 box(&form);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        qputenv("PATH", QByteArray((tools_.path() / S(opener)).c_str()) + ':' + path_);
        testsupport::CapturedStderr told;
        for (QLabel* link : {box.WebLabel1, box.WebLabelForum, box.WebLabelDonations})
            QTest::mouseClick(link, Qt::LeftButton);
        qputenv("PATH", path_);
        // Every opener has ended and its end has been looked at.
        QTRY_COMPARE(Lines(ReadCalls()).size(), 3);
        QTRY_VERIFY(qApp->findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly).isEmpty() &&
                    qApp->findChildren<QTimer*>(Qt::FindDirectChildrenOnly).isEmpty());
        QCoreApplication::sendPostedEvents();
        // The openers run side by side, so they may note their pages in any order.
        QStringList opened = Lines(ReadCalls());
        opened.sort();
        QStringList pages = Pages();
        pages.sort();
        QCOMPARE(opened, pages);

        QStringList expected;
        if (opener == QStringLiteral("finds-none"))
            for (const QString& page : pages)
                expected << QStringLiteral("Korvex: open %1: no program handles it: xdg-open "
                                           "found none (exit code 3)")
                                .arg(page);
        QStringList logged = ToldLines(log.Memo1->toPlainText());
        logged.sort();
        QCOMPARE(logged, expected);
        QStringList onStderr = Lines(Q(told.Text()));
        onStderr.sort();
        QCOMPARE(onStderr, hidden ? expected : QStringList());
        QCOMPARE(form.CheckBoxWindow->isChecked(), !hidden && !expected.isEmpty());
        MainParameters->SetValue(HiddenmodeID, int32_t{0});
        Form2 = nullptr;
        Form1 = nullptr;
    }

private:
    fs::path Calls() const { return tools_.path() / "calls"; }
    QString ReadCalls() const {
        QFile file(Q(Calls().string()));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    testsupport::TempDir tools_;
    QByteArray path_;
};

KORVEX_QTEST_MAIN(AboutLinksTest)
#include "AboutLinksTest.moc"
