/*
 * Makes Process use the built supervisor when the program's globals initialize.
 */
#include "platform/Process.h"

namespace {

[[maybe_unused]] const bool UsesBuiltSupervisor = [] {
    Process::UseSupervisor(KORVEX_SUPERVISOR);
    return true;
}();

} // namespace
