#pragma once

#include <QString>
#include <QUrl>

#include <string>
#include <vector>

// The desktop's programs that act on files for the user (xdg-open, xdg-email), started with their
// argument vectors and watched without blocking the GUI thread. When no program handles the
// request (the tool is not on PATH, or it ends with an exit code other than 0: xdg-open and
// xdg-email end with 3 when they find no program for it), the user is told: a line in the log
// window, shown for it, and in hidden mode, where the log window stays as it is, the line on
// stderr instead of the showing. GUI thread only.

// Runs the tool (a name looked up on PATH) with the arguments, for the request that the line
// names ("e-mail <files>"). False when it could not be started, which has been told then.
bool RunDesktopTool(const std::string& tool, const std::vector<std::string>& arguments,
                    const std::string& request);

// Opens the file or folder with the desktop's handler: xdg-open, or Qt's own way (a web browser
// that it finds) when xdg-open is not on PATH. False when nothing could be started, which has
// been told then.
bool OpenWithDesktop(const QString& path, const std::string& request);

// The same for a web address or any other URL.
bool OpenUrlWithDesktop(const QUrl& url, const std::string& request);

// The line "Korvex: <request>: <reason>", told as above.
void TellDesktopFailure(const std::string& request, const std::string& reason);
