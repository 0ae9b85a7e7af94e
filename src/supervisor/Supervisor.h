#pragma once

// Runs one job: starts its command (argv[2] with the arguments after it) in a process group of
// its own, as the reaper of every process descended from it, tells the program its start and
// its end, stops the job on the program's word or when the program has gone, and returns once
// no process of the job is left. argv[1] names a file (the job's script) that is removed then
// when the program has gone without a word, or is empty. The descriptors are laid out as
// SupervisorProtocol.h says.
int RunSupervisor(int argc, char** argv);
