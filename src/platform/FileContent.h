#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

// A file operation that failed: the system's error, and the step that met it with its path
// ("cannot open /a/b.ini"). Empty when the operation succeeded.
struct FileError {
    std::error_code Code;
    std::string Step;

    explicit operator bool() const { return static_cast<bool>(Code); }
    // The step and the system's text, worded as std::system_error words them.
    std::string Text() const { return Step + ": " + Code.message(); }
};

// The whole content of a file; none when no file exists at the path. None with an error when
// the path exists but cannot be read (a folder, no rights).
std::pair<std::optional<std::string>, FileError> ReadFileContent(const std::string& path);

// Replaces the file's content as one step: the bytes go to a new file beside it that is then
// renamed over it, so a failed write never leaves a half-written file. A link is followed and
// stays a link; a device (such as the null device) is written directly. An existing file must
// be writable where it stands (a read-only file, or one of another user, is a failure) and
// keeps its owner, group and mode; where a new file beside it cannot take them, the file is
// rewritten in place. A new file is private to the user.
FileError WriteFileContent(const std::string& path, std::string_view bytes);
