#pragma once

#include <memory>
#include <string>
#include <vector>

class QProcess;

namespace testsupport {

// A private X server (Xvfb) for the life of the object, for runs of the program on the xcb
// platform that a test drives with xdotool and reads with xclip.
class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N"; empty when the server did not start.
    const std::string& Name() const { return name_; }

    // Runs a tool (xdotool, xclip, import) against this display; its standard output, or
    // nothing when it failed or took longer than timeoutMs.
    bool Tool(const std::vector<std::string>& command, std::string& output,
              int timeoutMs = 20000) const;
    bool Tool(const std::vector<std::string>& command, int timeoutMs = 20000) const;

private:
    std::unique_ptr<QProcess> server_;
    std::string name_;
};

} // namespace testsupport
