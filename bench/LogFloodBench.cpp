// One job whose tool prints 50 MB: the longest gap between ticks of a 10 ms timer on the GUI
// thread while the output drains, the job's time against `cat` of the same bytes, and the
// process's peak memory. Run from the build tree: bench/log-flood-bundle/bench_log_flood.
#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"
#include "appstrings/Appstrings.h"
#include "platform/Paths.h"
#include "settings/Parameters.h"
#include "ui/Messages.h"
#include "ui/QtText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// 50 MiB, the amount of output the flood file and the job's `cat` produce.
constexpr long long FloodBytes = 50LL * 1024 * 1024;

void WriteFloodFile(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    const std::string line =
        "frame=  120 fps= 60 q=28.0 size=     512kB time=00:00:04.00 bitrate= 1048.6kbits/s\n";
    // Only whole lines are written, so the file stops at the first line that reaches FloodBytes
    // and can be up to one line larger.
    for (long long written = 0; written < FloodBytes; written += line.size()) {
        out << line;
    }
}

// Wall time of a command run through the shell, including the shell's own start. A failing command
// is reported on stderr, but its time is still returned.
double SecondsOf(const std::string& command) {
    QElapsedTimer clock;
    clock.start();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
    }
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const std::string dir = ExecutableDir();
    const std::string flood = dir + "/flood.txt";
    WriteFloodFile(flood);
    std::filesystem::create_directories(dir + "/Profiles");
    // A one-profile folder whose script only cats the flood file. It uses a fixed result name, so
    // the job's only work is draining the 50 MB of output.
    std::ofstream(dir + "/Profiles/flood.xml")
        << "<?xml version=\"1.0\"?><OstrelTranscoderConfig Version=\"1\"><Profile>"
           "<Title Lang=\"EN\">Flood</Title><Script><![CDATA[cat \""
        << flood
        << "\"]]></Script><ResultFileName>{OP}/none</ResultFileName></Profile>"
           "</OstrelTranscoderConfig>";
    // The parameters and strings come before the windows, and the log window is created with the
    // main window as its parent.
    DeclareMainParameters();
    DeclareDataParameters();
    FillAppStrings();
    auto* form = new TForm1;
    Form1 = form;
    Form2 = new TForm2(form);
    // A job needs a regular file for its source; the script reads its own.
    TDropFiles drop{{Q(flood)}};
    // The dropped flood file goes in as a window message to the main form, just as a file drop
    // from outside would.
    SendMessage(form, PackDropFiles(&drop));
    // Checks the first preset, which is the only profile in the folder, and sets the output folder
    // to the temp folder.
    form->ListViewPresets->SetItemChecked(0, true);
    form->Edit1->setText(Q(TempFolder()));

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    // Each tick records the time since the previous tick. A tick that arrives on time measures
    // about 10 ms, so anything larger is time the GUI thread was busy.
    QObject::connect(&ticker, &QTimer::timeout, form,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    QElapsedTimer job;
    // A zero-delay shot runs once the event loop is up, so the tick clock, the job clock and the
    // click all start together inside the loop.
    QTimer::singleShot(0, form, [&] {
        sinceTick.start();
        ticker.start(10);
        job.start();
        form->ButtonProcess->click();
    });
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, form, [&] {
        // Polled every 50 ms, so the job time can include up to 50 ms after the button's caption
        // returns to its saved text.
        if (form->ButtonProcess->text() == Q(SavedProcessCaption)) {
            application.quit();
        }
    });
    watcher.start(50);
    application.exec();
    const double jobSeconds = job.nsecsElapsed() / 1e9;
    const double catSeconds = SecondsOf("cat '" + flood + "' > /dev/null");
    rusage usage{};
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MB.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("job with 50 MB of output: %.2f s; cat of the same bytes: %.3f s (ratio %.0f)\n",
                jobSeconds, catSeconds, jobSeconds / catSeconds);
    std::printf("longest gap between 10 ms GUI timer ticks: %lld ms (target <= 100)\n",
                static_cast<long long>(longestGap));
    std::printf("peak memory: %ld MB\n", usage.ru_maxrss / 1024);
    std::filesystem::remove(flood);
    return 0;
}
