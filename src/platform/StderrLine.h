#pragma once

#include <string>
#include <string_view>

// Bad input that the program passes over (an unknown option, a profile file it cannot read, a
// settings file it moved aside, ...) is told in one line on stderr, "Korvex: <what>: <reason>";
// the program then goes on as it would have without the line.

// The line, ended by LF. Control characters in the parts (a file name may hold a line break or
// a terminal's escape) are shown as "?", so that the line stays one line of plain text: C0, DEL
// and C1, as UTF-8 characters or as bytes outside valid UTF-8. Every other character, and every
// other byte, stays as it is.
std::string StderrLine(std::string_view what, std::string_view reason);
// Writes the line to stderr in one piece, so that lines of two threads never mix.
void WriteStderrLine(std::string_view what, std::string_view reason);
