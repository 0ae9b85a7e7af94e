/*
 * Builds a throw-away copy of the program's bundle under a temporary root and runs it as a child
 * process whose HOME, XDG folders, TMPDIR and working folder all lie inside that root. The
 * constructor copies the executables, Profiles/, Data/ and the ffmpeg/bin entries, and the edit
 * methods change that copy before a run. Start, Run and RunWithBytes launch through StartProgram,
 * which builds the environment. Run and RunWithBytes then use Finish, which waits, kills on
 * time-out and collects the exit code and output. Free helpers make test clips with ffmpeg, read
 * one key from an INI file's [General] section and keep only the program's own lines of its
 * output.
 */
#include "BundleCopy.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// Converts through QString::fromStdString, so the std::string bytes are read as UTF-8.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// dir_ and home_ are built from root_.path(), which works only because root_ is declared before
// them in the class.
BundleCopy::BundleCopy() : dir_(root_.path() / "bundle"), home_(root_.path() / "home") {
    const fs::path source = KORVEX_BUNDLE_BUILD_DIR;
    // Creates Temp() and Work() here because StartProgram hands them to every run as TMPDIR and as
    // the working folder, and these folders must exist before the first start.
    fs::create_directories(dir_ / "ffmpeg" / "bin");
    fs::create_directories(home_ / ".config");
    fs::create_directories(Temp());
    fs::create_directories(Work());
    // copy_file with default options throws if the target exists, which cannot happen in the fresh
    // root.
    fs::copy_file(source / "Korvex", dir_ / "Korvex");
    fs::copy_file(source / "korvex-supervisor", dir_ / "korvex-supervisor");
    fs::copy(source / "Profiles", dir_ / "Profiles", fs::copy_options::recursive);
    fs::copy(source / "Data", dir_ / "Data", fs::copy_options::recursive);
    // copy_symlinks copies each entry of ffmpeg/bin as a link when it is one, so the copy points
    // at the same tools instead of duplicating them.
    for (const auto& tool : fs::directory_iterator(source / "ffmpeg" / "bin")) {
        fs::copy(tool.path(), dir_ / "ffmpeg" / "bin" / tool.path().filename(),
                 fs::copy_options::copy_symlinks);
    }
}

fs::path BundleCopy::SettingsFile() const {
    // The file name follows executable_, so after RenameExecutable("Other") this returns
    // .../Other.ini under the private home's .config.
    return home_ / ".config" / "Ostrel Software" / "Transcoder" / (executable_ + ".ini");
}

void BundleCopy::RenameExecutable(const std::string& name) {
    // Executable() still uses the old name here, so the rename must come before executable_ is
    // updated.
    fs::rename(Executable(), dir_ / name);
    executable_ = name;
}

void BundleCopy::AddProfileFile(const std::string& name, const std::string& xml) const {
    // A temporary stream in binary mode: the XML bytes go out unchanged, an existing file of that
    // name is truncated, and the file is closed at the end of the statement.
    std::ofstream(dir_ / "Profiles" / name, std::ios::binary) << xml;
}

void BundleCopy::RemoveShippedProfiles() const {
    fs::remove_all(dir_ / "Profiles");
    // Recreates the folder empty so that AddProfileFile can still write into it afterwards.
    fs::create_directories(dir_ / "Profiles");
}

std::unique_ptr<QProcess> BundleCopy::Start(const std::vector<std::string>& args,
                                            const std::map<std::string, std::string>& env,
                                            bool separateChannels) const {
    return StartProgram(Executable().string(), args, env, separateChannels);
}

std::unique_ptr<QProcess> BundleCopy::StartProgram(const std::string& program,
                                                   const std::vector<std::string>& args,
                                                   const std::map<std::string, std::string>& env,
                                                   bool separateChannels) const {
    // The fixed values are inserted first and the caller's env last, so a test can override any
    // fixed variable or put LC_ALL back.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::map<std::string, std::string> fixed = {
        {"HOME", home_.string()},
        {"XDG_CONFIG_HOME", (home_ / ".config").string()},
        {"XDG_DATA_HOME", (home_ / ".local" / "share").string()},
        {"XDG_CONFIG_DIRS", (home_ / "etc-xdg").string()},
        {"TMPDIR", Temp().string()},
        {"QT_QPA_PLATFORM", "offscreen"},
        {"LANG", "C.UTF-8"},
        // Desktop services are out of reach unless a test brings its own bus.
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (root_.path() / "no-bus").string()},
        {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (root_.path() / "no-bus").string()},
    };
    for (const auto& [key, value] : fixed) {
        environment.insert(Q(key), Q(value));
    }
    // LC_ALL and LC_MESSAGES take precedence over LANG, so they are dropped for LANG=C.UTF-8 to
    // take effect.
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_MESSAGES"));
    for (const auto& [key, value] : env) {
        environment.insert(Q(key), Q(value));
    }
    QStringList arguments;
    for (const auto& arg : args) {
        arguments << Q(arg);
    }
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    // With merged channels, readAll in Finish returns stdout and stderr interleaved; with separate
    // channels it returns stdout only.
    process->setProcessChannelMode(separateChannels ? QProcess::SeparateChannels
                                                    : QProcess::MergedChannels);
    // The working folder lies inside the private root, so relative paths the program writes stay
    // inside the copy.
    process->setWorkingDirectory(QString::fromStdString(Work().string()));
    process->start(Q(program), arguments);
    return process;
}

BundleCopy::Result BundleCopy::Finish(QProcess& process, int timeoutMs) const {
    Result result;
    // When the program cannot start, the result stays finished=false with exitCode -1, and output
    // holds Qt's error text instead of program output.
    if (!process.waitForStarted(10000)) {
        result.output = process.errorString().toStdString();
        return result;
    }
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        // After the kill, waits up to five more seconds so the process is reaped before its exit
        // status and output are read.
        process.waitForFinished(5000);
    }
    // A crash or a kill reports -1 even if exitCode() holds some value.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAll().toStdString();
    return result;
}

BundleCopy::Result BundleCopy::Run(const std::vector<std::string>& args, int timeoutMs,
                                   const std::map<std::string, std::string>& env) const {
    return Finish(*Start(args, env), timeoutMs);
}

BundleCopy::Result BundleCopy::RunWithBytes(const std::vector<std::string>& args,
                                            int timeoutMs) const {
    // Wraps a word in single quotes for /bin/sh, turning each quote into '\'' so the shell splits
    // nothing. Example: it's becomes 'it'\''s'.
    const auto quoted = [](const std::string& word) {
        std::string text = "'";
        for (const char c : word) {
            text += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return text + "'";
    };
    // exec makes the shell become the program, so the exit code and a time-out kill reach the
    // program itself.
    std::string script = "exec " + quoted(Executable().string());
    for (const std::string& arg : args) {
        script += " " + quoted(arg);
    }
    // The script goes to a file rather than to -c because QProcess arguments are text and could
    // not carry those bytes.
    const fs::path file = root_.write("arguments.sh", script + "\n");
    return Finish(*StartProgram("/bin/sh", {file.string()}, {}, false), timeoutMs);
}

fs::path MakeClip(const fs::path& file, double seconds) {
    // QString::number gives the shortest form: 1.0 becomes "1" and 2.5 becomes "2.5".
    const QString length = QString::number(seconds);
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    // Runs the ffmpeg found on PATH, not the copied one. It combines a generated picture and a
    // tone, and -shortest ends the file at the shorter of the two.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                  QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc=size=96x64:rate=10:duration=") + length,
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:duration=") + length, QStringLiteral("-c:v"),
                  QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                  QStringLiteral("-shortest"), Q(file.string())});
    // A time-out of 60 s or a non-zero exit throws with ffmpeg's merged output in the message.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        throw std::runtime_error("ffmpeg could not make " + file.string() + ": " +
                                 ffmpeg.readAll().toStdString());
    }
    return file;
}

std::string IniValue(const fs::path& file, const std::string& key) {
    // A missing file cannot be read, so the loop never runs and the result is "".
    std::ifstream in(file, std::ios::binary);
    std::string line;
    bool inGeneral = false;
    while (std::getline(in, line)) {
        // Drops a trailing carriage return so files with CRLF line ends compare like LF files.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Strips that three-byte marker whenever a line starts with it.
        if (line.rfind("\xEF\xBB\xBF", 0) == 0) {
            line.erase(0, 3);
        }
        if (!line.empty() && line.front() == '[') {
            // Any section header switches the state, so lines before the first header and lines in
            // other sections are ignored.
            inGeneral = line == "[General]";
        } else if (inGeneral && line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return "";
}

std::vector<std::string> ToldLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Korvex: ", 0) == 0)
            lines.push_back(line);
    return lines;
}

} // namespace testsupport
