/*
 * Builds one parameter from its declaration: the default is converted to the value type, and a
 * varShortInt parameter loses its storage and control path, whatever was passed.
 */
#include "settings/TAppParameter.h"

TAppParameter::TAppParameter(const std::string& name, const std::string& option, int32_t storage,
                             const std::string& section, int32_t valueType,
                             const Variant& defaultValue, const std::string& controlPath,
                             const std::string& help)
    : Name(name), Option(option), Help(help), Storage(storage), Section(section),
      ControlPath(controlPath), ValueType(valueType), Value(defaultValue.AsType(valueType)) {
    if (ValueType == varShortInt) {
        Storage = stNone;
        ControlPath.clear();
    }
}
