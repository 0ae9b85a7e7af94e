#pragma once

#include <string>
#include <system_error>
#include <vector>

// Starts argv[0] (a path, not searched on PATH) with argv as a process of its own and returns
// at once: it runs in a new session, is not a child of ours (so it is never waited for and never
// left a zombie), reads its standard input from the null device, writes to our standard output
// and error, and inherits no other descriptor and no signal setting of ours. The error of a
// failure before the program is started; a program that cannot be executed is not seen here.
std::error_code StartDetached(const std::vector<std::string>& argv);
