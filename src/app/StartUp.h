#pragma once

#include <string>
#include <vector>

class QApplication;

// The program's run: settings, command line, message table, language, style and windows in
// this order, then the message loop. An exception before the loop is shown in one message box
// and ends the run; a command-line value that does not convert is shown so only without -s. In
// an unattended run (-s or -x on the line) a command-line error ends the program before any
// window. Returns the program's exit code: 0, or 1 when a batch that the command line started
// and ends (-r -x) had a failed or unrunnable job or was cancelled, or when an unattended run
// had an error on its command line.
int RunProgram(QApplication& application, const std::vector<std::string>& arguments);
