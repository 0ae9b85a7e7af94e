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

// The whole content of a regular file (or of the null device, which reads as empty); none when
// no file exists at the path. None with an error when the path exists but cannot be read (no
// rights), or is no regular file (a folder: EISDIR; a FIFO, a socket or another device: "Not a
// regular file"): nothing is read from those, and the open never waits for a FIFO's writer.
std::pair<std::optional<std::string>, FileError> ReadFileContent(const std::string& path);

// Who may read a file that a write creates: its writer only, or every user (0644 as the umask
// allows), for files that serve every user of the program.
enum class NewFileAccess { Private, ReadableByAll };

// Replaces the file's content as one step: the bytes go to a new file beside it that is then
// renamed over it, so a failed write never leaves a half-written file. A link is followed and
// stays a link; a device (such as the null device) is written directly. An existing file must
// be writable where it stands (a read-only file, or one of another user, is a failure) and
// keeps its owner, group and mode; where a new file beside it cannot take them, the file is
// rewritten in place. A new file gets the access asked for. The open of a device does not wait:
// a FIFO without a reader is a failure.
FileError WriteFileContent(const std::string& path, std::string_view bytes,
                           NewFileAccess access = NewFileAccess::Private);

// Moves the file out of the way to the first free name of path + suffix, then path + suffix +
// ".1", ".2" and so on; a file already there is never replaced. The name it was moved to, or
// none with the failure.
std::pair<std::optional<std::string>, FileError> MoveFileAside(const std::string& path,
                                                               const std::string& suffix);
