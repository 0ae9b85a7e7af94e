#pragma once

// The application's request to terminate: the message loop ends as soon as it runs (or at once
// when it runs already), without closing the windows, so nothing is saved.
void RequestTermination();
bool TerminationRequested();
// A new run of the program begins without a request, and with exit code 0.
void ClearTerminationRequest();

// The program's exit code: 0 unless a batch that the command line started and ends reported a
// failed, unrunnable or cancelled job.
void SetExitCode(int code);
// From now on the exit code is 1, whatever SetExitCode is given later: an unattended run (-s or
// -x) whose command line had an error must not look like a success to its caller.
void FailExitCode();
int ExitCode();
