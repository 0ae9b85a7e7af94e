// The processes of a job, whatever they do to leave it (an emptied environment, a session of
// their own, a parent that ends, files their user cannot read, a first thread that ends), the
// stop of them, and what a stop leaves of a script and of other jobs.
#include "JobWatch.h"
#include "TempDir.h"
#include "engine/ProcessByFfmpeg.h"
#include "platform/Process.h"
#include "platform/StopRequest.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using jobwatch::Helper;
using jobwatch::Quoted;
using jobwatch::SharedOutput;
using jobwatch::Substitute;

// A command that the script starts so that it leaves the script's tree, session, group or
// environment; `$X` is a script that writes its pid to a file, starts a sleep, writes the sleep's
// pid, and once the sleep has ended writes its late marker.
struct TEscapeCase {
    const char* name;
    const char* launch;
};

void PrintTo(const TEscapeCase& c, std::ostream* out) {
    *out << c.name;
}

class EscapeTest : public ::testing::TestWithParam<TEscapeCase> {
protected:
    // The script of the run; the escaping sleep lasts `seconds`.
    std::string script(const std::string& seconds) const {
        const std::string escape =
            dir_.write("escape.sh", "echo $$ > " + Quoted(pidFile()) + "\nsleep " + seconds +
                                        " & echo $! > " + Quoted(sleepFile()) +
                                        "\nwait $!\necho late > " + Quoted(late()) + "\n")
                .string();
        return Substitute(GetParam().launch, "$X", "/bin/sh " + Quoted(escape)) + "\nexit 3";
    }
    std::string pidFile() const { return dir_.str() + "/escaped"; }
    std::string sleepFile() const { return dir_.str() + "/sleep"; }
    std::string late() const { return dir_.str() + "/late"; }

    testsupport::TempDir dir_;
};

// The run ends with the last process of its job, wherever that process went: what it writes is
// there when the run has ended, the script's exit code stands, and the log says why the run
// went on.
TEST_P(EscapeTest, TheRunWaitsForAProcessThatLeftTheScript) {
    SharedOutput output;
    TProcessByFfmpeg runner;
    runner.CallBack = &output;
    // A run that does not wait returns at once: the late marker comes a second later.
    EXPECT_EQ(runner.Run({"/bin/sh", "-c", script("1")}, false), S_OK);
    EXPECT_TRUE(std::filesystem::exists(late())) << "the run ended before the escaped process";
    EXPECT_EQ(runner.ExitCode, 3u);
    EXPECT_TRUE(output.Holds(TProcessByFfmpeg::OthersStillRunLine)) << output.Text();
    jobwatch::Ends(jobwatch::WaitForNumberFile(pidFile()));
}

// The stop, while the run waits for what the ended script left, ends that too: the command was
// started with & and ignores SIGINT, so it goes at the end of the grace.
TEST_P(EscapeTest, TheStopEndsAProcessThatLeftTheScript) {
    StopRequest stop;
    TProcessByFfmpeg runner;
    runner.StopDescriptor = stop.Descriptor();
    runner.StopGrace = 1s;
    pid_t escaped = 0;
    pid_t sleeping = 0;
    std::atomic<bool> returned{false};
    std::thread stopper([&] {
        escaped = jobwatch::WaitForNumberFile(pidFile());
        sleeping = jobwatch::WaitForNumberFile(sleepFile());
        stop.Set();
        // A run that misses the stop is ended here, so that the fault fails the test at once.
        if (!testsupport::WaitUntil([&] { return returned.load(); }, 5s) && sleeping > 0)
            ::kill(sleeping, SIGKILL);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runner.Run({"/bin/sh", "-c", script("30")}, false), S_OK);
    returned = true;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the run missed the stop";
    stopper.join();
    ASSERT_GT(escaped, 0);
    ASSERT_GT(sleeping, 0);
    EXPECT_TRUE(jobwatch::Ends(sleeping, runner.StopGrace + 3s)) << "the escaped sleep ran on";
    EXPECT_TRUE(jobwatch::Ends(escaped)) << "the escaped interpreter ran on";
    EXPECT_TRUE(jobwatch::StoppedJobsEndWithin(3s)) << "the stopped job did not end";
    EXPECT_FALSE(std::filesystem::exists(late()));
    if (jobwatch::Runs(sleeping))
        ::kill(sleeping, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(
    Escapes, EscapeTest,
    ::testing::Values(
        TEscapeCase{"AnEmptiedEnvironment", "env -i /bin/sh -c \"$X >/dev/null 2>&1 &\""},
        // setsid runs in the foreground; the shell it starts leaves its command behind.
        TEscapeCase{"ASessionAndAnEmptiedEnvironmentAndNoParent",
                    "setsid env -i /bin/sh -c \"$X >/dev/null 2>&1 &\""},
        TEscapeCase{"ASessionAndAnEmptiedEnvironmentInASubshell",
                    "(setsid env -i $X >/dev/null 2>&1 &)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A process whose files under /proc its own user cannot read (it has made itself not dumpable),
// without a parent, with an emptied environment: the run still waits for it.
TEST(UndumpableProcessTest, TheRunWaitsForIt) {
    testsupport::TempDir dir;
    const std::string late = dir.str() + "/late";
    SharedOutput output;
    TProcessByFfmpeg runner;
    runner.CallBack = &output;
    EXPECT_EQ(runner.Run({"/bin/sh", "-c",
                          "(env -i " + Quoted(Helper()) + " undumpable " + Quoted(late) +
                              " 1 >/dev/null 2>&1 &); exit 0"},
                         false),
              S_OK);
    EXPECT_TRUE(std::filesystem::exists(late)) << "the run ended before the undumpable process";
    EXPECT_TRUE(output.Holds(TProcessByFfmpeg::OthersStillRunLine));
}

// A process that the ended script left behind and that catches the stop's SIGINT; `$H` is the
// helper, `$M` the file where it writes how many SIGINTs it got, `$R` the file where it says
// "undumpable <pid>" or "ready <group>" once it runs.
struct TCountedCase {
    const char* name;
    const char* launch;
    const char* says;
};

void PrintTo(const TCountedCase& c, std::ostream* out) {
    *out << c.name;
}

class CountedStopTest : public ::testing::TestWithParam<TCountedCase> {};

// The stop reaches such a process with exactly one SIGINT, and the job ends when it does.
TEST_P(CountedStopTest, TheProcessGetsOneSigintAndTheJobEndsWithIt) {
    const TCountedCase& c = GetParam();
    testsupport::TempDir dir;
    const std::string marker = dir.str() + "/interrupts";
    const std::string readyFile = dir.str() + "/ready";
    // The number after the word, once the process has said it.
    const auto said = [&] {
        const std::string text = testsupport::readFile(readyFile);
        const size_t at = text.find(std::string(c.says) + " ");
        return at == std::string::npos || text.find('\n', at) == std::string::npos
                   ? 0
                   : static_cast<pid_t>(std::atol(text.c_str() + at + std::strlen(c.says) + 1));
    };
    StopRequest stop;
    TProcessByFfmpeg runner;
    runner.StopDescriptor = stop.Descriptor();
    // Long enough that a loaded machine cannot make the kill look like the process's own end.
    runner.StopGrace = 30s;
    std::atomic<bool> returned{false};
    std::thread stopper([&] {
        testsupport::WaitUntil([&] { return said() > 0; }, 10s);
        stop.Set();
        // The process says its pid or its group.
        const pid_t id = said();
        if (!testsupport::WaitUntil([&] { return returned.load(); }, 5s) && id > 0)
            ::kill(c.says == std::string("ready") ? -id : id, SIGKILL);
    });
    std::string script = Substitute(c.launch, "$H", Quoted(Helper()));
    script = Substitute(Substitute(script, "$M", Quoted(marker)), "$R", Quoted(readyFile));
    EXPECT_EQ(runner.Run({"/bin/sh", "-c", script + "\nexit 0"}, false), S_OK);
    returned = true;
    stopper.join();
    ASSERT_GT(said(), 0) << "the process did not start";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return std::filesystem::exists(marker); }, 10s))
        << "the process got no SIGINT";
    int interrupts = -1;
    std::ifstream(marker) >> interrupts;
    EXPECT_EQ(interrupts, 1);
    EXPECT_TRUE(jobwatch::StoppedJobsEndWithin(5s)) << "the job did not end with its process";
}

INSTANTIATE_TEST_SUITE_P(
    Processes, CountedStopTest,
    ::testing::Values(TCountedCase{"Undumpable", "$H undumpable $M 60 >$R &", "undumpable"},
                      TCountedCase{"UndumpableWithoutParentOrEnvironment",
                                   "(env -i $H undumpable $M 60 >$R &)", "undumpable"},
                      // Its first thread has ended, so it shows as a zombie while it runs.
                      TCountedCase{"FirstThreadEndedWithoutParent", "($H firstthreadends $M >$R &)",
                                   "ready"}),
    [](const auto& info) { return std::string(info.param.name); });

// A script stopped while its command runs: `$G` gets the script's group, `$F` one line from each
// command that writes, before the sleep the stop falls into. No command after that sleep may
// start, whatever traps the script or its subshells set.
struct TScriptCase {
    const char* name;
    const char* shell;
    const char* script;
};

void PrintTo(const TScriptCase& c, std::ostream* out) {
    *out << c.name;
}

class StoppedScriptTest : public ::testing::TestWithParam<TScriptCase> {};

TEST_P(StoppedScriptTest, NoLaterCommandStartsAfterTheStop) {
    const TScriptCase& c = GetParam();
    if (!std::filesystem::exists(c.shell))
        GTEST_SKIP() << c.shell << " is not installed";
    testsupport::TempDir dir;
    const std::string groupFile = dir.str() + "/group";
    const std::string lines = dir.str() + "/lines";
    StopRequest stop;
    TProcessByFfmpeg runner;
    runner.StopDescriptor = stop.Descriptor();
    // The job must end on its SIGINT and SIGTERM, long before the kill.
    runner.StopGrace = 30s;
    std::atomic<pid_t> group{0};
    std::atomic<bool> returned{false};
    std::thread stopper([&] {
        group = jobwatch::WaitForNumberFile(groupFile);
        testsupport::WaitUntil(
            [&] {
                return testsupport::readFile(lines) == "1\n" &&
                       testsupport::LiveProcessesInGroup(group, "sleep") > 0;
            },
            10s);
        stop.Set();
        if (!testsupport::WaitUntil([&] { return returned.load(); }, 5s))
            ::kill(-group, SIGKILL);
    });
    const std::string script =
        Substitute(Substitute(c.script, "$G", Quoted(groupFile)), "$F", Quoted(lines));
    EXPECT_EQ(runner.Run({c.shell, "-c", script}, false), S_OK);
    returned = true;
    stopper.join();
    ASSERT_GT(group, 0);
    const bool ended = jobwatch::GroupEndsWithin(group, 5s);
    EXPECT_TRUE(ended) << "the stopped script ran on";
    if (!ended)
        ::kill(-group, SIGKILL);
    EXPECT_EQ(testsupport::readFile(lines), "1\n") << "a command ran after the stop";
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, StoppedScriptTest,
    ::testing::Values(
        // bash goes on to the next command once an INT trap has run; dash ends.
        TScriptCase{"AnIntTrapInBash", "/bin/bash",
                    "trap 'echo caught' INT; echo $$ > $G; echo 1 >> $F; sleep 30; echo 2 >> $F"},
        TScriptCase{"AnIntTrap", "/bin/sh",
                    "trap 'echo caught' INT; echo $$ > $G; echo 1 >> $F; sleep 30; echo 2 >> $F"},
        TScriptCase{"AnIntTrapInALoop", "/bin/bash",
                    "trap 'echo caught' INT; echo $$ > $G; for i in 1 2 3; do echo $i >> $F; "
                    "sleep 30; done"},
        TScriptCase{"ASubshellThatTrapsInt", "/bin/bash",
                    "echo $$ > $G; (trap 'echo caught' INT; echo 1 >> $F; sleep 30; echo 2 >> $F);"
                    " echo 3 >> $F"},
        TScriptCase{"APipelineLoop", "/bin/sh",
                    "echo $$ > $G; seq 3 | while read i; do echo $i >> $F; sleep 30; done; "
                    "echo end >> $F"},
        TScriptCase{"APipelineLoopInBash", "/bin/bash",
                    "echo $$ > $G; seq 3 | while read i; do echo $i >> $F; sleep 30; done; "
                    "echo end >> $F"},
        TScriptCase{"APipelineLoopThatTrapsInt", "/bin/bash",
                    "echo $$ > $G; seq 3 | { trap 'echo caught' INT; while read i; do "
                    "echo $i >> $F; sleep 30; done; }; echo end >> $F"},
        TScriptCase{"APipelineLoopThatTrapsIntInSh", "/bin/sh",
                    "echo $$ > $G; seq 3 | { trap 'echo caught' INT; while read i; do "
                    "echo $i >> $F; sleep 30; done; }; echo end >> $F"}),
    [](const auto& info) { return std::string(info.param.name); });

// One job of two that run at once, with a tool that finishes on its SIGINT and a sleep that has
// left its session: the ids it says, and its stop.
class TJob {
public:
    explicit TJob(const testsupport::TempDir& dir, const std::string& name,
                  std::chrono::milliseconds grace)
        : marker_(dir.str() + "/" + name + ".interrupts"),
          escapedFile_(dir.str() + "/" + name + ".escaped") {
        runner_.CallBack = &output_;
        runner_.StopDescriptor = stop_.Descriptor();
        runner_.StopGrace = grace;
        thread_ = std::thread([this] {
            runner_.Run({"/bin/sh", "-c",
                         "setsid sleep 60 >/dev/null 2>&1 & echo $! > " + Quoted(escapedFile_) +
                             "; " + Quoted(Helper()) + " interrupted " + Quoted(marker_)},
                        false);
            returned_ = true;
        });
    }
    ~TJob() {
        stop_.Set();
        Rescue();
        if (thread_.joinable())
            thread_.join();
        if (escaped_ > 0 && jobwatch::Runs(escaped_))
            ::kill(escaped_, SIGKILL);
    }
    TJob(const TJob&) = delete;
    TJob& operator=(const TJob&) = delete;

    // Once the tool runs and the escaped sleep's pid is known.
    bool Ready() {
        group_ = output_.NumberAfter("ready");
        escaped_ = jobwatch::WaitForNumberFile(escapedFile_);
        return group_ > 0 && escaped_ > 0;
    }
    void Stop() { stop_.Set(); }
    bool Returned() const { return returned_; }
    // Ends the run's processes itself when the run has not returned within a few seconds.
    void Rescue() {
        if (!testsupport::WaitUntil([&] { return returned_.load(); }, 5s) && group_ > 0)
            ::kill(-group_, SIGKILL);
    }
    bool Whole() const {
        return testsupport::LiveProcessesInGroup(group_) > 0 && jobwatch::Runs(escaped_) &&
               !std::filesystem::exists(marker_);
    }
    bool Ended() const {
        return testsupport::LiveProcessesInGroup(group_) == 0 && !jobwatch::Runs(escaped_);
    }
    int Interrupts() const {
        int interrupts = -1;
        std::ifstream(marker_) >> interrupts;
        return interrupts;
    }
    const std::string& Marker() const { return marker_; }

private:
    std::string marker_;
    std::string escapedFile_;
    SharedOutput output_;
    StopRequest stop_;
    TProcessByFfmpeg runner_;
    std::atomic<bool> returned_{false};
    pid_t group_ = 0;
    pid_t escaped_ = 0;
    std::thread thread_;
};

// Two jobs at once: stopping one ends all of it and leaves the other whole, and the other's own
// stop still reaches its tool once.
TEST(TwoJobsTest, StoppingOneJobLeavesTheOtherWhole) {
    testsupport::TempDir dir;
    TJob first(dir, "first", 1s);
    TJob second(dir, "second", 30s);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return first.Ready() && second.Ready(); }, 10s));
    first.Stop();
    first.Rescue();
    EXPECT_TRUE(first.Returned()) << "the first run missed its stop";
    // The escaped sleep ignores SIGINT: it goes at the end of the first job's grace.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return first.Ended(); }, 1s + 3s))
        << "the first job ran on";
    EXPECT_EQ(first.Interrupts(), 1);
    EXPECT_TRUE(second.Whole()) << "the stop of the first job reached the second one";
    EXPECT_FALSE(second.Returned());
    second.Stop();
    second.Rescue();
    EXPECT_TRUE(second.Returned()) << "the second run missed its stop";
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return std::filesystem::exists(second.Marker()); }, 10s))
        << "the second tool got no SIGINT";
    EXPECT_EQ(second.Interrupts(), 1);
}

// Stops the run once the tool has said "ready" and keeps the group it named.
class StopWhenReady : public TProcessByFfmpegCallback {
public:
    void ProcessProgress(int, double, bool* stop) override {
        if (output_.NumberAfter("ready") > 0)
            *stop = true;
    }
    void ProcessOutput(std::string chunk) override { output_.ProcessOutput(std::move(chunk)); }
    pid_t Group() const { return output_.NumberAfter("ready"); }

private:
    SharedOutput output_;
};

// A job that ignores the stop and forks children without pause: whatever it forks while the
// kill at the end of the grace goes on is killed too, and the job ends soon after the grace.
TEST(ForkingJobTest, NothingOfAJobThatForksDuringTheKillOutlivesTheGrace) {
    StopWhenReady callback;
    TProcessByFfmpeg runner;
    runner.CallBack = &callback;
    runner.StopGrace = 1s;
    EXPECT_EQ(runner.Run({Helper(), "forkstorm"}, false), S_OK);
    const pid_t group = callback.Group();
    ASSERT_GT(group, 0);
    const bool ended = jobwatch::GroupEndsWithin(group, runner.StopGrace + 3s);
    EXPECT_TRUE(ended) << testsupport::LiveProcessesInGroup(group)
                       << " processes of the job outlived the kill";
    if (!ended)
        ::kill(-group, SIGKILL);
    EXPECT_TRUE(jobwatch::StoppedJobsEndWithin(3s));
}

// The program killed outright (SIGKILL) while its job runs, played by a forked copy of this
// process: its job is stopped without it, and nothing of the job runs one second after the
// grace, also what ignores the stop's SIGINT.
TEST(KilledProgramTest, NothingOfItsJobOutlivesTheGrace) {
    testsupport::TempDir dir;
    const std::string groupFile = dir.str() + "/group";
    const std::string escapedFile = dir.str() + "/escaped";
    const std::string late = dir.str() + "/late";
    const pid_t program = ::fork();
    if (program == 0) {
        TProcessByFfmpeg runner;
        runner.Run({"/bin/sh", "-c",
                    "setsid sleep 60 >/dev/null 2>&1 & echo $! > " + Quoted(escapedFile) +
                        "; echo $$ > " + Quoted(groupFile) + "; sleep 60; echo late > " +
                        Quoted(late)},
                   false);
        ::_exit(0);
    }
    ASSERT_GT(program, 0);
    const pid_t group = jobwatch::WaitForNumberFile(groupFile);
    const pid_t escaped = jobwatch::WaitForNumberFile(escapedFile);
    const bool running =
        group > 0 && escaped > 0 &&
        testsupport::WaitUntil(
            [&] { return testsupport::LiveProcessesInGroup(group, "sleep") > 0; }, 10s);
    ::kill(program, SIGKILL);
    int status = 0;
    EXPECT_EQ(::waitpid(program, &status, 0), program);
    ASSERT_TRUE(running) << "the job did not start";
    const auto nothingRuns = [&] {
        return testsupport::LiveProcessesInGroup(group) == 0 && !jobwatch::Runs(escaped);
    };
    const bool ended = testsupport::WaitUntil(nothingRuns, TProcessByFfmpeg::DefaultStopGrace + 1s);
    const std::string left = jobwatch::DescribeGroup(group) +
                             (jobwatch::Runs(escaped) ? "and the sleep that left the session" : "");
    ::kill(-group, SIGKILL);
    ::kill(escaped, SIGKILL);
    EXPECT_TRUE(ended) << "ran on after the program's death:\n" << left;
    EXPECT_FALSE(std::filesystem::exists(late)) << "the script went on after the program's death";
}

// The zombies whose parent is this process.
int OwnZombies() {
    int zombies = 0;
    for (const jobwatch::ProcState& p : jobwatch::AllProcesses())
        zombies += p.parent == ::getpid() && p.state == 'Z';
    return zombies;
}

// The program adopts nobody's orphans while a job runs: the processes that a library inside it
// forks and leaves (a double fork, a shell's background command) are reaped by the system, and a
// child that it waits for itself keeps its exit status.
TEST(ProgramsOwnChildrenTest, ALibrarysChildrenLeaveNoZombieAndKeepTheirStatus) {
    SharedOutput output;
    StopRequest stop;
    TProcessByFfmpeg runner;
    runner.CallBack = &output;
    runner.StopDescriptor = stop.Descriptor();
    std::thread job([&] { runner.Run({"/bin/sh", "-c", "echo started; sleep 20"}, false); });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return output.Holds("started"); }, 10s));
    const pid_t middle = ::fork();
    if (middle == 0) {
        if (::fork() == 0) {
            ::usleep(200000);
            ::_exit(0);
        }
        ::_exit(0);
    }
    ASSERT_GT(middle, 0);
    int status = -1;
    EXPECT_EQ(::waitpid(middle, &status, 0), middle);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(std::system("sleep 0.2 &"), 0);
    const pid_t seven = ::fork();
    if (seven == 0)
        ::_exit(7);
    ASSERT_GT(seven, 0);
    status = -1;
    EXPECT_EQ(::waitpid(seven, &status, 0), seven) << "another wait took the child's status";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "status " << status;
    // The grandchildren end 0.2 s after their start; none may stay a zombie of this process.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(testsupport::WaitUntil([] { return OwnZombies() == 0; }, 2s))
        << OwnZombies() << " zombies of this process";
    stop.Set();
    job.join();
    EXPECT_TRUE(jobwatch::StoppedJobsEndWithin(5s));
    EXPECT_TRUE(testsupport::WaitUntil([] { return OwnZombies() == 0; }, 2s))
        << OwnZombies() << " zombies of this process after the job";
}

// A run for the command alone (the information tool): it ends with the command's own output
// and exit, never waits for what the command left behind, never says that others run, and
// what was left behind is stopped in the background.
TEST(OwnCommandOnlyTest, TheRunEndsWithTheCommandAndStopsWhatItLeft) {
    SharedOutput output;
    TProcessByFfmpeg runner;
    runner.CallBack = &output;
    runner.StopGrace = 1s;
    runner.OwnCommandOnly = true;
    const std::string seconds = jobwatch::UniqueSleepSeconds();
    std::atomic<bool> returned{false};
    bool rescued = false;
    // A run that waits for the sleep is ended here, so that the fault fails the test at once.
    std::thread rescuer([&] {
        if (!testsupport::WaitUntil([&] { return returned.load(); }, 4s)) {
            rescued = true;
            for (const pid_t pid : jobwatch::ProcessesRunning({"sleep", seconds}))
                ::kill(pid, SIGKILL);
        }
    });
    EXPECT_EQ(
        runner.Run({"/bin/sh", "-c", "echo information; (sleep " + seconds + " &); exit 2"}, false),
        S_OK);
    returned = true;
    rescuer.join();
    EXPECT_FALSE(rescued) << "the run waited for what the command left behind";
    EXPECT_EQ(runner.ExitCode, 2u);
    EXPECT_EQ(output.Text(), "information\n");
    // Started with & it ignores SIGINT: it goes at the end of the grace.
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] {
            return jobwatch::ProcessesRunning({"sleep", seconds}).empty();
        },
        runner.StopGrace + 3s))
        << "what the command left behind ran on";
    for (const pid_t pid : jobwatch::ProcessesRunning({"sleep", seconds}))
        ::kill(pid, SIGKILL);
}

} // namespace
