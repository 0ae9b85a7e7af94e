#pragma once

#include "platform/Exception.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The content of a settings file is not valid UTF-8.
class EEncodingError : public Exception {
public:
    using Exception::Exception;
};
// A settings file exists but cannot be read.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};
// A settings file cannot be written.
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

// An INI file held in memory: read whole when the object is made, written whole by UpdateFile
// or, when both the auto-save and the modified marks are set, when the object is destroyed.
// UTF-8, written with a byte-order mark and LF line ends. Section and key names are compared
// without regard to ASCII letter case.
class MemIniFile {
public:
    // Reads the file when one exists; raises EEncodingError or EFOpenError. With readFile false
    // the object starts empty whatever is on disk.
    explicit MemIniFile(std::string fileName, bool readFile = true);
    // Writes the file when both marks are set; a failure to write is ignored here.
    ~MemIniFile();
    MemIniFile(const MemIniFile&) = delete;
    MemIniFile& operator=(const MemIniFile&) = delete;

    const std::string& FileName() const { return fileName_; }
    bool AutoSave() const { return autoSave_; }
    void SetAutoSave(bool autoSave) { autoSave_ = autoSave; }
    // Set by every write.
    bool Modified() const { return modified_; }

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view ident) const;
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(std::string_view section) const;

    // The text after "=" (an empty entry gives the empty text); the default when missing.
    std::string ReadString(std::string_view section, std::string_view ident,
                           const std::string& defaultValue) const;
    // Decimal, or hexadecimal after "0x"; the default for a missing entry or any other text.
    int32_t ReadInteger(std::string_view section, std::string_view ident,
                        int32_t defaultValue) const;
    // An integer as ReadInteger reads it; non-zero is true.
    bool ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const;

    // A line break in a section, name or value is written as a blank, so that no write can add
    // lines (and with them entries or sections) to the file; bytes that are not UTF-8 are
    // written as U+FFFD, so that the file stays readable.
    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view ident, int32_t value);
    void WriteBool(std::string_view section, std::string_view ident, bool value);

    // Replaces the content with the file text given (a leading byte-order mark is skipped);
    // raises EEncodingError when it is not valid UTF-8, leaving the content unchanged.
    void SetText(std::string_view bytes);
    // The file text as it is written, byte-order mark included.
    std::string GetText() const;
    // Writes the file now; raises EFCreateError.
    void UpdateFile();

private:
    struct Entry {
        std::string name;
        std::string value;
        bool hasValue; // false for a line without "=", which is kept as it stands
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    const Section* findSection(std::string_view name) const;
    const Entry* findEntry(std::string_view section, std::string_view ident) const;
    Section& sectionForWrite(std::string_view name);

    std::string fileName_;
    std::vector<Section> sections_;
    bool autoSave_ = false;
    bool modified_ = false;
};
