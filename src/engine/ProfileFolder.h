#pragma once

#include <string>
#include <vector>

class TTranscoder;

// The profile files of a folder: regular files named *.xml (any letter case) whose names do not
// begin with a dot, as full paths sorted by name without regard to the case of any letter.
std::vector<std::string> FindProfileFiles(const std::string& folder);

// Reads every profile file of the folder into the transcoder's model, in that order.
void LoadProfileFiles(TTranscoder& transcoder, const std::string& folder);
