#pragma once

#include <string>
#include <vector>

// The full path of the running executable (the target of /proc/self/exe); empty if unknown.
std::string ExecutablePath();

// The arguments the program was started with, without the program itself (argument 0), empty
// ones included: on this system the arguments come already split, and an empty one is a value
// (-o "").
std::vector<std::string> ProgramArguments();
