#pragma once

#include "TempDir.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

class QProcess;

namespace testsupport {

// A private copy of the program's bundle (the executable, Profiles/, Data/ and the ffmpeg/bin
// links) with a HOME, XDG folders and a temporary folder of its own, so that runs can go in
// parallel and never touch the build tree or the user's files.
class BundleCopy {
public:
    BundleCopy();

    struct Result {
        bool finished = false; // false: killed after the time-out
        int exitCode = -1;
        std::string output; // stdout and stderr together
    };
    // Runs the copied Korvex with the arguments on the offscreen platform and waits for its end.
    Result Run(const std::vector<std::string>& args, int timeoutMs = 120000,
               const std::map<std::string, std::string>& env = {}) const;

    // Starts the copied Korvex as Run does, without waiting for its end; with separate
    // channels, stdout and stderr are read apart.
    std::unique_ptr<QProcess> Start(const std::vector<std::string>& args,
                                    const std::map<std::string, std::string>& env = {},
                                    bool separateChannels = false) const;

    // Runs the copied Korvex as Run does, with the arguments passed byte for byte: QProcess's
    // text arguments cannot carry a name that is not UTF-8, so /bin/sh runs a script that
    // holds them.
    Result RunWithBytes(const std::vector<std::string>& args, int timeoutMs = 120000) const;
    // Runs the copied Korvex as Run does, as another user (through setpriv, which only root may
    // use so): the copy, its home and its folders become that user's first. Not finished, with
    // the reason in output, when setpriv cannot be started.
    Result RunAsUser(uid_t uid, gid_t gid, const std::vector<std::string>& args,
                     int timeoutMs = 120000) const;

    const std::filesystem::path& Dir() const { return dir_; }
    const std::filesystem::path& Home() const { return home_; }
    std::filesystem::path Executable() const { return dir_ / executable_; }
    // Renames the copied executable, whose name also names its settings and language files.
    void RenameExecutable(const std::string& name);
    std::filesystem::path SettingsFile() const;
    // A folder below the copy for sources and results.
    std::filesystem::path Work() const { return root_.path() / "work"; }
    // The temporary folder of the program's runs ($TMPDIR), where its scripts are written.
    std::filesystem::path Temp() const { return root_.path() / "tmp"; }

    // Writes a profile file into the copy's Profiles/ folder.
    void AddProfileFile(const std::string& name, const std::string& xml) const;
    void RemoveShippedProfiles() const;

private:
    std::unique_ptr<QProcess> StartProgram(const std::string& program,
                                           const std::vector<std::string>& args,
                                           const std::map<std::string, std::string>& env,
                                           bool separateChannels) const;
    Result Finish(QProcess& process, int timeoutMs) const;

    TempDir root_;
    std::filesystem::path dir_;
    std::filesystem::path home_;
    std::string executable_ = "Korvex";
};

// Makes a small clip with the real ffmpeg: test pattern and a tone, `seconds` long.
std::filesystem::path MakeClip(const std::filesystem::path& file, double seconds = 1.0);

// The program's own lines about bad input and failed jobs ("Korvex: ..."), without Qt's or the
// tools' messages.
std::vector<std::string> ToldLines(const std::string& output);

// The value of `key` in section [General] of an INI file, or "" when it is missing.
std::string IniValue(const std::filesystem::path& file, const std::string& key);

} // namespace testsupport
