#pragma once

#include <optional>
#include <string>

// The shell's special folders, by their Windows numbers, mapped to the XDG folders.
enum SpecialFolder : int {
    CSIDL_PERSONAL = 0x0005,
    CSIDL_MYVIDEO = 0x000E,
    CSIDL_APPDATA = 0x001A,
    CSIDL_COMMON_APPDATA = 0x0023,
    CSIDL_COMMON_DOCUMENTS = 0x002E,
};

// The folder's path without a trailing delimiter; none when the folder cannot be had (no
// $HOME, or a kind this platform lacks). The folder is not created.
std::optional<std::string> SpecialFolderPath(int folder);
