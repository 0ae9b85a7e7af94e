#pragma once

#include <string>
#include <system_error>
#include <vector>

// Starts argv[0] (a path, not searched on PATH) with argv as a process of its own and returns
// at once: it runs in a new session, belongs to no job, is never waited for and never left a
// zombie (the system adopts it and reaps it when it ends), has the null
// device for its standard input, output and error, and inherits no other descriptor and no
// signal setting of ours. The error of a failure before the program is started; a program that
// cannot be executed is not seen here.
std::error_code StartDetached(const std::vector<std::string>& argv);
