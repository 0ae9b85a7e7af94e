// A job's supervisor, started by the program for each job.
#include "supervisor/Supervisor.h"

int main(int argc, char** argv) {
    return RunSupervisor(argc, argv);
}
