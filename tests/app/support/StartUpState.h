#pragma once

#include "appstrings/Appstrings.h"
#include "settings/Parameters.h"

namespace testsupport {

// What the program's start-up has made before the main window is built: both parameter sets
// and the message table. Idempotent, for tests that build the windows themselves.
inline void PrepareStartUpState() {
    if (!MainParameters) {
        DeclareMainParameters();
    }
    if (!DataParameters) {
        DeclareDataParameters();
    }
    if (Appstrings.Count() == 0) {
        FillAppStrings();
    }
}

} // namespace testsupport
