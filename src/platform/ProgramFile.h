#pragma once

#include <string>
#include <vector>

// The full path of the running executable (the target of /proc/self/exe); empty if unknown.
std::string ExecutablePath();

// The arguments the program was started with, without the program itself (argument 0). Empty
// arguments are left out, as the Windows command-line splitting never yields one.
std::vector<std::string> ProgramArguments();
