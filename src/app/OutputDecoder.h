#pragma once

#include <string>
#include <string_view>

// Turns the tool's raw output, chunk by chunk, into log text: valid UTF-8 (a broken sequence
// becomes U+FFFD) with CR LF and bare CR made LF. A character or a CR LF split between two reads
// is held back for the next chunk, so it comes out whole instead of as a wrong character or an
// extra empty line.
class TOutputDecoder {
public:
    std::string Decode(std::string_view chunk);
    // The text still held back, for the end of a job.
    std::string Flush();

private:
    std::string pending_;
};
