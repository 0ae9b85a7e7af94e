// The program's entry point.
#include "app/KorvexApplication.h"
#include "app/StartUp.h"
#include "platform/ProgramFile.h"

// Its arguments come from the process itself, since the application object removes the
// options it knows from argv.
int WinMain(int argc, char** argv) {
    TKorvexApplication application(argc, argv);
    return RunProgram(application, ProgramArguments());
}

int main(int argc, char** argv) {
    return WinMain(argc, argv);
}
