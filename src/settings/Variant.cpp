/*
 * Converts a tagged value between its kinds, and reads and writes floats. Each As method switches
 * on the kind, and kinds without a case of their own go through AsInteger. A text is read as a
 * float in the fixed "C" locale and as an integer through ParseIntegerText. A failed reading
 * raises EVariantTypeCastError and a value out of range raises EVariantOverflowError, both naming
 * the source and target kinds.
 */
#include "settings/Variant.h"

#include "platform/IntegerText.h"
#include "platform/StringUtils.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <optional>

namespace {

// Kind names serve only the messages of the two errors below.
const char* kindName(TVarType type) {
    switch (type) {
    case varEmpty:
        return "Empty";
    case varInteger:
        return "Integer";
    case varDouble:
        return "Double";
    case varBoolean:
        return "Boolean";
    case varShortInt:
        return "ShortInt";
    case varString:
        return "String";
    }
    return "Unknown";
}

[[noreturn]] void castError(TVarType from, TVarType to) {
    throw EVariantTypeCastError(std::string("Could not convert variant of type (") +
                                kindName(from) + ") into type (" + kindName(to) + ")");
}

[[noreturn]] void overflowError(TVarType from, TVarType to) {
    throw EVariantOverflowError(std::string("Overflow while converting variant of type (") +
                                kindName(from) + ") into type (" + kindName(to) + ")");
}

std::optional<int64_t> parseInteger(std::string_view text) {
    return ParseIntegerText(text, true);
}

locale_t cLocale() {
    // Made once on the first call and kept for the run, so float reading does not depend on the
    // locale the program has set.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

std::optional<double> parseDouble(const std::string& text) {
    const std::string trimmed = Trim(text);
    if (trimmed.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(trimmed.c_str(), &end, cLocale());
    // The whole trimmed text must be read: "1.5x" gives none, and " 2.5 " gives 2.5.
    if (end != trimmed.c_str() + trimmed.size())
        return std::nullopt;
    return value;
}

int32_t checkedInt32(double value, TVarType from) {
    const double rounded = std::nearbyint(value);
    // Written as a negated range test so that NaN, which fails both comparisons, counts as an
    // overflow too. Under the default rounding mode nearbyint rounds half to even: 2.5 gives 2,
    // and 3.5 gives 4.
    if (!(rounded >= std::numeric_limits<int32_t>::min() &&
          rounded <= std::numeric_limits<int32_t>::max()))
        overflowError(from, varInteger);
    return static_cast<int32_t>(rounded);
}

int32_t textToInteger(const std::string& text) {
    // Read as 64 bits first, so that a text such as "3000000000" is an overflow rather than a cast
    // error.
    if (const auto value = parseInteger(text)) {
        if (*value < std::numeric_limits<int32_t>::min() ||
            *value > std::numeric_limits<int32_t>::max())
            overflowError(varString, varInteger);
        return static_cast<int32_t>(*value);
    }
    castError(varString, varInteger);
}

} // namespace

double CLocaleAtof(const std::string& text) {
    return strtod_l(text.c_str(), nullptr, cLocale());
}

std::string FloatToStr(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

TVarType Variant::VarType() const {
    static constexpr TVarType kinds[] = {varEmpty,   varInteger,  varDouble,
                                         varBoolean, varShortInt, varString};
    // Indexed by the std::variant alternative, so this order must match the order of value_ in
    // Variant.h.
    return kinds[value_.index()];
}

int32_t Variant::AsInteger() const {
    switch (VarType()) {
    case varInteger:
        return std::get<int32_t>(value_);
    case varDouble:
        return checkedInt32(std::get<double>(value_), varDouble);
    case varBoolean:
        return std::get<bool>(value_) ? 1 : 0;
    case varShortInt:
        return std::get<int8_t>(value_);
    case varString:
        return textToInteger(std::get<std::string>(value_));
    default:
        return 0;
    }
}

int8_t Variant::AsShortInt() const {
    const int32_t value = AsInteger();
    // AsInteger has already checked the int32 range; an integer 200 then fails here, with the
    // value's own kind as the source.
    if (value < std::numeric_limits<int8_t>::min() || value > std::numeric_limits<int8_t>::max())
        overflowError(VarType(), varShortInt);
    return static_cast<int8_t>(value);
}

double Variant::AsDouble() const {
    switch (VarType()) {
    case varDouble:
        return std::get<double>(value_);
    case varString: {
        const std::string& text = std::get<std::string>(value_);
        // strtod_l also reads hexadecimal floats, so "0x10" gives 16 here, while "$10" is no float
        // and comes from parseInteger.
        if (const auto value = parseDouble(text))
            return *value;
        if (const auto value = parseInteger(text))
            return static_cast<double>(*value);
        castError(varString, varDouble);
    }
    default:
        return AsInteger();
    }
}

bool Variant::AsBoolean() const {
    switch (VarType()) {
    case varBoolean:
        return std::get<bool>(value_);
    case varDouble:
        return std::get<double>(value_) != 0;
    case varString: {
        const std::string& text = std::get<std::string>(value_);
        // " True " reads as true, "2" reads as true through parseInteger, and "yes" raises.
        if (SameText(Trim(text), "true"))
            return true;
        if (SameText(Trim(text), "false"))
            return false;
        if (const auto value = parseInteger(text))
            return *value != 0;
        castError(varString, varBoolean);
    }
    default:
        return AsInteger() != 0;
    }
}

std::string Variant::AsString() const {
    switch (VarType()) {
    case varString:
        return std::get<std::string>(value_);
    case varDouble:
        return FloatToStr(std::get<double>(value_));
    case varBoolean:
        return std::get<bool>(value_) ? "True" : "False";
    case varEmpty:
        return {};
    default:
        // Integers and 8-bit integers go through AsInteger, so an int8 of 10 gives "10", not a
        // character.
        return std::to_string(AsInteger());
    }
}

Variant Variant::AsType(int32_t typeCode) const {
    switch (typeCode) {
    case varDouble:
        return AsDouble();
    case varBoolean:
        return AsBoolean();
    case varShortInt:
        // AsShortInt's int8_t result picks the int8_t constructor, so the result keeps the
        // ShortInt kind; each other case likewise picks the constructor of its return type.
        return AsShortInt();
    case varString:
        return AsString();
    default:
        return AsInteger();
    }
}
