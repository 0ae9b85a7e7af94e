#pragma once

#include <string>

// A path as it is spelled on disk, for a path that the interface holds. Qt keeps names as
// text, and the bytes of a name that are not UTF-8 come out of its decoding (a command-line
// argument, a dropped file's URL, an edit's text) as U+FFFD each, a spelling that names nothing.
// Each step of the path that does not exist and holds U+FFFD is looked up among the entries of
// its folder whose names are not UTF-8 and decode to that step; the first one found stands for
// it. A path that exists as it is spelled, holds no U+FFFD, or whose steps are not found so is
// returned as it is.
std::string NameOnDisk(const std::string& path);
