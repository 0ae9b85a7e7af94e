// The program's entry point.
#include "KorvexApplication.h"
#include "ProgramFile.h"
#include "StartUp.h"

// Its arguments come from the process itself, since the application object removes the
// options it knows from argv.
int WinMain(int argc, char** argv) {
    TKorvexApplication application(argc, argv);
    return RunProgram(application, ProgramArguments());
}

int main(int argc, char** argv) {
    return WinMain(argc, argv);
}
