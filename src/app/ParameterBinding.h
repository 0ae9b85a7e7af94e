#pragma once

#include <cstdint>
#include <string>

class QObject;
class TAppParameters;
struct TAppParameter;

// Copies values between a parameter set and the controls its records name in their control
// paths ("Form1.Edit1"). Paths are resolved from component with FindComponent, starting with
// prefix: a path equal to the prefix binds component itself; a longer nested path walks on from
// the component found for its next name. Both return 1 for a null component, else 0.
int32_t ApplyToControls(TAppParameters& parameters, const std::string& prefix, QObject* component);
int32_t ReadFromControls(TAppParameters& parameters, const std::string& prefix, QObject* component);

// One record and one control, by the control's class. 0 when a class case matched (also when it
// does nothing for the record's type), 1 for a null record or control, 2 for a class with no case.
int32_t SetControlValue(TAppParameter* record, QObject* control);
int32_t GetControlValue(TAppParameter* record, QObject* control);
