// The program's entry point.
#include "app/KorvexApplication.h"
#include "app/StartUp.h"
#include "platform/Process.h"
#include "platform/ProgramFile.h"

// Its arguments come from the process itself, since the application object removes the
// options it knows from argv.
int WinMain(int argc, char** argv) {
    // A job's processes that leave its tree (a command started with setsid, a background job
    // whose parent ends) come back to the program, so that a stop still reaches them and none
    // outlives the program.
    Process::BecomeSubreaper();
    TKorvexApplication application(argc, argv);
    return RunProgram(application, ProgramArguments());
}

int main(int argc, char** argv) {
    return WinMain(argc, argv);
}
