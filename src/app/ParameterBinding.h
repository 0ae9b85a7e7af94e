#pragma once

#include <cstdint>
#include <string>

class QObject;
class TAppParameters;
struct TAppParameter;

// The results of the binding operations. The program's callers ignore them.
enum TBindingResult : int32_t {
    // A class case matched, also one that does nothing for the record's type; a walk that ran.
    brDone = 0,
    // A null record, control or component: nothing was done.
    brNullArgument = 1,
    // The control's class matches no case: the value and the control stay as they were.
    brNoClassCase = 2,
};

// Copies values between a parameter set and the controls its records name in their control
// paths ("Form1.Edit1"). Paths are resolved from component with FindComponent, starting with
// prefix: a path equal to the prefix binds component itself; a longer nested path walks on from
// the component found for its next name.
TBindingResult ApplyToControls(TAppParameters& parameters, const std::string& prefix,
                               QObject* component);
TBindingResult ReadFromControls(TAppParameters& parameters, const std::string& prefix,
                                QObject* component);

// One record and one control, by the control's class.
TBindingResult SetControlValue(TAppParameter* record, QObject* control);
TBindingResult GetControlValue(TAppParameter* record, QObject* control);
