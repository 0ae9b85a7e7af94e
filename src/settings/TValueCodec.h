#pragma once

#include <cstdint>

class MemIniFile;
class Registry;
struct TAppParameter;

// How the values of one declared type are read and written in each storage form: an entry of a
// settings file (section Section, key Name) and a value of an open registry key (Name). The
// record's Value is converted on the way; a conversion or a read that fails raises, and the
// caller keeps the value or skips the parameter. Null operations: the type is never stored.
struct TValueCodec {
    void (*LoadIni)(TAppParameter& record, const MemIniFile& ini);
    void (*SaveIni)(const TAppParameter& record, MemIniFile& ini);
    void (*LoadRegistry)(TAppParameter& record, const Registry& registry);
    void (*SaveRegistry)(const TAppParameter& record, Registry& registry);
};

// The codec of a type code; every code without one of its own is stored as an integer.
const TValueCodec& ValueCodecOf(int32_t valueType);
