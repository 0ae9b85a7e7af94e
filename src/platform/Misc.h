#pragma once

#include <string>
#include <string_view>

// Small file helpers of the saved log.

// Writes data as the whole content of the file at path, creating it or truncating an existing
// one. True only when every byte was stored and the file closed cleanly, so a full disk is a
// failure. Empty data gives an empty file.
bool SaveAnsiTextToFile(const std::string& path, std::string_view data);

// The name with every character that a file name may not hold (< > : " / \ | and the bytes
// below 32) replaced by ";". "?" and "*" stay, as do the bytes of multi-byte characters.
std::string MakeValidFileName(std::string name);
