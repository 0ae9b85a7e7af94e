/*
 * Parses the command line into the parameter store and makes the input files and a given output
 * folder absolute against a folder such as StartFolder's. Two TGivenValueWatch objects blank the
 * output folder and the -p selection before the parse, so that a non-empty value afterwards can
 * only have come from the command line. Their destructors put back the loaded values that nothing
 * replaced. The last parse's selection is kept in a function-local static, which
 * CommandLineSelection reads.
 */
#include "app/CommandLinePaths.h"

#include "platform/StderrLine.h"
#include "settings/Parameters.h"
#include "settings/TAppParameters.h"

#include <filesystem>
#include <system_error>

const std::string& StartFolder() {
    // Computed once, on the first call: a later change of the current folder does not reach it,
    // and a failed first read leaves it empty for good.
    static const std::string folder = [] {
        std::error_code error;
        const std::filesystem::path current = std::filesystem::current_path(error);
        return error ? std::string() : current.string();
    }();
    return folder;
}

std::string AbsoluteAgainst(const std::string& path, const std::string& folder) {
    // Example: "clips/a.mp4" against "/home/u" gives "/home/u/clips/a.mp4", and "./a.mp4" gives
    // "/home/u/a.mp4" because the "." step is skipped. A trailing slash yields an empty step,
    // which is skipped too.
    if (path.empty() || path.front() == '/' || folder.empty()) {
        return path;
    }
    std::filesystem::path joined(folder);
    for (const std::filesystem::path& step : std::filesystem::path(path)) {
        if (step != "." && !step.empty()) {
            joined /= step;
        }
    }
    return joined.string();
}

namespace {

// Restores a loaded value unless the command line gave one: the command line converts every
// value it takes to the parameter's type, so an empty variant left in place means that no value
// came.
class TGivenValueWatch {
public:
    TGivenValueWatch(TAppParameters& parameters, int32_t id)
        : parameters_(parameters), id_(id), loaded_(parameters.GetValue(id)) {
        parameters_.SetValue(id_, Variant());
    }
    ~TGivenValueWatch() {
        if (parameters_.GetValue(id_).IsEmpty()) {
            parameters_.SetValue(id_, loaded_);
        }
    }
    TGivenValueWatch(const TGivenValueWatch&) = delete;
    TGivenValueWatch& operator=(const TGivenValueWatch&) = delete;

    bool Given() const { return !parameters_.GetValue(id_).IsEmpty(); }

private:
    TAppParameters& parameters_;
    int32_t id_;
    Variant loaded_;
};

std::optional<std::string>& GivenSelection() {
    static std::optional<std::string> selection;
    return selection;
}

} // namespace

const std::optional<std::string>& CommandLineSelection() {
    return GivenSelection();
}

bool CommandGiven(const TAppParameters& parameters, const std::vector<std::string>& arguments,
                  int32_t id) {
    return parameters.GetValue(id).AsInteger() == 1 || parameters.CommandOn(arguments, id);
}

bool UnattendedRun(const TAppParameters& parameters, const std::vector<std::string>& arguments) {
    return CommandGiven(parameters, arguments, HiddenmodeID) ||
           CommandGiven(parameters, arguments, ExitAfterID);
}

bool ParseCommandLinePaths(TAppParameters& parameters, const std::vector<std::string>& arguments,
                           const std::string& folder) {
    // Both watches must exist before ParseCommandLine runs. Their destructors run on the normal
    // return and also when the rethrow below leaves, so unreplaced loaded values come back in
    // either case.
    TGivenValueWatch watch(parameters, OutputFolderID);
    TGivenValueWatch selection(parameters, TransTypeID);
    std::string stop;
    try {
        // A bad option or a missing value ends the parsing; what came before it still counts.
        stop = parameters.ParseCommandLine(arguments);
    } catch (const ECommandLineValueError& error) {
        // The start-up's message box names neither, and a hidden run shows none.
        WriteStderrLine("Bad value '" + error.Value() + "' for option '-" + error.Option() + "'",
                        std::string(error.what()) + "; the program ends");
        throw;
    }
    // stop is non-empty only when the parsing ended early, and its text becomes the first part of
    // the stderr line.
    if (!stop.empty()) {
        WriteStderrLine(stop, UnattendedRun(parameters, arguments)
                                  ? "the program ends"
                                  : "the rest of the command line is ignored");
    }
    // A value that was only loaded reads empty here, because the watch blanked it, so only an
    // output folder from the command line is made absolute.
    if (watch.Given()) {
        const std::string given = parameters.GetValue(OutputFolderID).AsString();
        parameters.SetValue(OutputFolderID, AbsoluteAgainst(given, folder));
    }
    for (std::string& file : parameters.InputFiles) {
        file = AbsoluteAgainst(file, folder);
    }
    // Assigned on every call, so a parse without -p clears a selection that an earlier parse kept.
    GivenSelection() = selection.Given()
                           ? std::optional(parameters.GetValue(TransTypeID).AsString())
                           : std::nullopt;
    // False on an early stop, even though the paths given before the stop were still made absolute
    // above.
    return stop.empty();
}
