#pragma once

#include "platform/Exception.h"

#include <cstdint>
#include <string>
#include <variant>

// Kind codes of a variant; the parameter store uses the same numbers as its type codes.
enum TVarType : int32_t {
    varEmpty = 0,
    varInteger = 3,
    varDouble = 5,
    varBoolean = 11,
    varShortInt = 16,
    varString = 256,
};

class EVariantError : public Exception {
public:
    using Exception::Exception;
};
// A text that does not read as the kind asked for.
class EVariantTypeCastError : public EVariantError {
public:
    using EVariantError::EVariantError;
};
// A number that does not fit the kind asked for.
class EVariantOverflowError : public EVariantError {
public:
    using EVariantError::EVariantError;
};

// A tagged value: empty, a 32-bit integer, a double, a boolean, an 8-bit integer or a UTF-8
// text, converted between these kinds on request.
class Variant {
public:
    Variant() = default;
    Variant(int32_t value) : value_(value) {}
    Variant(double value) : value_(value) {}
    Variant(bool value) : value_(value) {}
    Variant(int8_t value) : value_(value) {}
    Variant(std::string value) : value_(std::move(value)) {}
    Variant(const char* value) : value_(std::string(value)) {}

    TVarType VarType() const;
    bool IsEmpty() const { return VarType() == varEmpty; }

    // Empty converts to 0, false or the empty text. A text converts when it reads as a number:
    // decimal or "0x"/"$" hexadecimal integers, floats with "." whatever the locale; a boolean
    // also reads "true" and "false" in any letter case. Doubles round half to even.
    int32_t AsInteger() const;
    int8_t AsShortInt() const;
    double AsDouble() const;
    bool AsBoolean() const;
    // Doubles as FloatToStr writes them: up to 15 significant digits, the decimal separator of
    // the C library's current locale. Booleans are "True" and "False".
    std::string AsString() const;

    // The value converted to the kind of a parameter type code; every other code (0 included)
    // gives an integer, as the store handles unknown types as integers.
    Variant AsType(int32_t typeCode) const;

    bool operator==(const Variant& other) const = default;

private:
    std::variant<std::monostate, int32_t, double, bool, int8_t, std::string> value_;
};

// The run-time library's FloatToStr: general format, at most 15 significant digits, the current
// locale's decimal separator.
std::string FloatToStr(double value);

// The C library's atof in the "C" locale: the number at the start of the text ("." as decimal
// separator, leading blanks skipped), 0 when there is none.
double CLocaleAtof(const std::string& text);
