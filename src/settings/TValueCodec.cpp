/*
 * Gives each declared value type its four storage operations as a table of function pointers,
 * built at compile time from one struct of static functions per type. Load and Save of
 * TAppParameters look up a record's codec by its type and call the operation for its storage. A
 * null entry, as for commands, means the value is never read or written. Floats go through text
 * with "." as the separator, so a file written under one locale reads back under another.
 */
#include "settings/TValueCodec.h"

#include "platform/MemIniFile.h"
#include "platform/Registry.h"
#include "platform/StringUtils.h"
#include "settings/TAppParameter.h"

namespace {

// Floats are stored with "." whatever the user's decimal separator.
std::string floatText(const std::string& text) {
    // FloatToStr and AsString may write "," under the current locale, so "1,5" becomes "1.5"
    // before it is stored.
    return StringReplaceAll(text, ",", ".");
}

// An empty text keeps the value: a missing entry reads as one.
void loadFloatText(TAppParameter& record, const std::string& text) {
    // A text that is not empty but holds no number reads as 0, as CLocaleAtof gives it.
    if (!text.empty())
        record.Value = CLocaleAtof(text);
}

struct IntegerCodec {
    static void LoadIni(TAppParameter& record, const MemIniFile& ini) {
        // The current value is the default, so a missing entry keeps it. A current value that is
        // no integer raises before the read, and Load then keeps that value too.
        record.Value = ini.ReadInteger(record.Section, record.Name, record.Value.AsInteger());
    }
    static void SaveIni(const TAppParameter& record, MemIniFile& ini) {
        ini.WriteInteger(record.Section, record.Name, record.Value.AsInteger());
    }
    static void LoadRegistry(TAppParameter& record, const Registry& registry) {
        // No default here, because loadFromRegistry reads only after finding that the value
        // exists.
        record.Value = registry.ReadInteger(record.Name);
    }
    static void SaveRegistry(const TAppParameter& record, Registry& registry) {
        registry.WriteInteger(record.Name, record.Value.AsInteger());
    }
};

struct DoubleCodec {
    static void LoadIni(TAppParameter& record, const MemIniFile& ini) {
        loadFloatText(record, ini.ReadString(record.Section, record.Name, ""));
    }
    // The value as text: a text value is written as it stands.
    static void SaveIni(const TAppParameter& record, MemIniFile& ini) {
        ini.WriteString(record.Section, record.Name, floatText(record.Value.AsString()));
    }
    static void LoadRegistry(TAppParameter& record, const Registry& registry) {
        loadFloatText(record, registry.ReadString(record.Name));
    }
    // The value as a number: a text that is none skips the parameter.
    static void SaveRegistry(const TAppParameter& record, Registry& registry) {
        registry.WriteString(record.Name, floatText(FloatToStr(record.Value.AsDouble())));
    }
};

struct BooleanCodec {
    static void LoadIni(TAppParameter& record, const MemIniFile& ini) {
        record.Value = ini.ReadBool(record.Section, record.Name, record.Value.AsBoolean());
    }
    static void SaveIni(const TAppParameter& record, MemIniFile& ini) {
        ini.WriteBool(record.Section, record.Name, record.Value.AsBoolean());
    }
    static void LoadRegistry(TAppParameter& record, const Registry& registry) {
        record.Value = registry.ReadBool(record.Name);
    }
    // The value as an integer, 1 for every one that is not 0.
    static void SaveRegistry(const TAppParameter& record, Registry& registry) {
        registry.WriteBool(record.Name, record.Value.AsInteger() != 0);
    }
};

struct TextCodec {
    static void LoadIni(TAppParameter& record, const MemIniFile& ini) {
        record.Value = ini.ReadString(record.Section, record.Name, record.Value.AsString());
    }
    static void SaveIni(const TAppParameter& record, MemIniFile& ini) {
        ini.WriteString(record.Section, record.Name, record.Value.AsString());
    }
    static void LoadRegistry(TAppParameter& record, const Registry& registry) {
        record.Value = registry.ReadString(record.Name);
    }
    static void SaveRegistry(const TAppParameter& record, Registry& registry) {
        registry.WriteString(record.Name, record.Value.AsString());
    }
};

template <class Codec> constexpr TValueCodec codec() {
    return {&Codec::LoadIni, &Codec::SaveIni, &Codec::LoadRegistry, &Codec::SaveRegistry};
}

struct TCodecRow {
    int32_t ValueType;
    TValueCodec Codec;
};

// Named so that ValueCodecOf can return it for every type code that the table lacks.
constexpr TValueCodec Integer = codec<IntegerCodec>();

// A command is a command-line switch: its value lives only as long as the program.
constexpr TCodecRow Codecs[] = {
    {varInteger, Integer},
    {varDouble, codec<DoubleCodec>()},
    {varBoolean, codec<BooleanCodec>()},
    {varShortInt, {nullptr, nullptr, nullptr, nullptr}},
    {varString, codec<TextCodec>()},
};

} // namespace

const TValueCodec& ValueCodecOf(int32_t valueType) {
    // A linear search of five rows: varEmpty, code 0, has no row and so gets the integer codec.
    // The returned reference points into static storage and stays valid.
    for (const TCodecRow& row : Codecs)
        if (row.ValueType == valueType)
            return row.Codec;
    return Integer;
}
