#pragma once

#include <string>

// File-name helpers with the rules of the run-time library's functions of the same names, with
// "/" as the only delimiter. All texts are UTF-8.

inline constexpr char PathDelim = '/';

std::string ExtractFileDir(const std::string& path);  // "/a/b.txt" -> "/a", "/f" -> "/"
std::string ExtractFilePath(const std::string& path); // "/a/b.txt" -> "/a/"
std::string ExtractFileName(const std::string& path); // "/a/b.txt" -> "b.txt"
std::string ExtractFileExt(const std::string& path);  // "/a/b.txt" -> ".txt", "/a.b/c" -> ""
std::string ChangeFileExt(const std::string& path, const std::string& ext);
std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string ExcludeTrailingPathDelimiter(const std::string& path); // "/" -> ""

bool FileExists(const std::string& path);       // a regular file (links followed)
bool DirectoryExists(const std::string& path);  // a folder (links followed)
bool ForceDirectories(const std::string& path); // creates the folder and its parents
// Whether two names stand for the same file, however they are spelled: equal texts, one existing
// file (the same device and inode, so links and doubled or dotted delimiters count too), or the
// same name in folders with the same real path (also for a file that does not exist yet).
bool SameFile(const std::string& a, const std::string& b);

// The folder that holds the running executable, without a trailing delimiter.
std::string ExecutableDir();
// $TMPDIR when set and not empty, else /tmp; never with a trailing delimiter.
std::string TempFolder();

inline constexpr const char* NullDevice = "/dev/null";
