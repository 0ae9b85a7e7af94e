#pragma once

#include <string>
#include <vector>

class QApplication;

// The program's run: settings, command line, message table, language, style and windows in
// this order, then the message loop. An exception before the loop is shown in one message box
// and ends the run. Always 0, the program's exit code.
int RunProgram(QApplication& application, const std::vector<std::string>& arguments);
