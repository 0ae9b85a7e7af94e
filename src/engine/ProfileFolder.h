#pragma once

#include <functional>
#include <string>
#include <vector>

class TTranscoder;

// The profile files of a folder: entries other than folders (a link counts as what it points
// to, one that points to nothing is left out) named *.xml (any letter case) whose names do not
// begin with a dot, as full paths sorted by name without regard to the case of any letter.
std::vector<std::string> FindProfileFiles(const std::string& folder);

// Why a profile file added no profile: its path and the reason.
using ProfileFileProblem = std::function<void(const std::string& path, const std::string& reason)>;

// Reads every profile file of the folder into the transcoder's model, in that order; a file
// that adds no profile is passed to problem, when given, and the others load all the same.
void LoadProfileFiles(TTranscoder& transcoder, const std::string& folder,
                      const ProfileFileProblem& problem = {});
