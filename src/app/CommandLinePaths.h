#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TAppParameters;

// The folder the program was started from: the current folder when this is first asked, which
// the start-up does before anything can change it. Empty when it cannot be read.
const std::string& StartFolder();

// A relative path joined to folder, without its "." steps; an absolute or empty path, or an
// empty folder, gives path unchanged. ".." steps stay, since a link may stand before them.
std::string AbsoluteAgainst(const std::string& path, const std::string& folder);

// Whether the command (an id of the main set, such as -s or -x) is given: taken by the parsing,
// or standing anywhere on the line as the parser reads it, since the parsing stops at an error
// and never reaches what follows it.
bool CommandGiven(const TAppParameters& parameters, const std::vector<std::string>& arguments,
                  int32_t id);
// An unattended run: -s or -x is given. A command-line error ends such a run at once.
bool UnattendedRun(const TAppParameters& parameters, const std::vector<std::string>& arguments);

// Parses the command line into the main set, as the parameter store does, and makes the input
// files and an output folder given there absolute against folder: the batch makes the program's
// own folder current before each job, where a relative path would find nothing. An unknown
// option or a missing value, which end the parsing, are told on stderr (with the end of the
// program in an unattended run, else with the rest of the line ignored), and so is a value that
// does not convert, whose ECommandLineValueError then passes on. True when every argument was
// taken.
bool ParseCommandLinePaths(TAppParameters& parameters, const std::vector<std::string>& arguments,
                           const std::string& folder);
// The profile selection (-p) that the last ParseCommandLinePaths took from the command line;
// empty when it gave none.
const std::optional<std::string>& CommandLineSelection();
