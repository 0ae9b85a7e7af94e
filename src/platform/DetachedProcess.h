#pragma once

#include <string>
#include <vector>

// Starts argv[0] (a path, not searched on PATH) with argv as a program on its own: in a session
// of its own, its standard input from the null device, its standard output and error shared with
// ours, no other descriptor of ours, every signal at its default and none blocked. Nobody waits
// for it: a background thread reaps it whenever it ends, so it leaves no zombie. 0 once the
// program runs, else the errno value of what failed (a program that cannot be executed included).
int StartDetached(const std::vector<std::string>& argv);
