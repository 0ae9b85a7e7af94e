/*
 * Keeps an INI file in memory as ordered sections of entries, read and written whole. SetText
 * parses bytes into sections_, lookups match section and entry names case-insensitively through
 * SameText, and the Write methods change only memory and set modified_. GetText renders sections_
 * back as text, which UpdateFile stores, and the destructor does so when autoSave_ and modified_
 * are both set.
 */
#include "platform/MemIniFile.h"

#include "platform/FileContent.h"
#include "platform/IntegerText.h"
#include "platform/StringUtils.h"

#include <optional>

namespace {

// Skipped at the start of read text and put before every GetText result.
constexpr std::string_view bom = "\xEF\xBB\xBF";

// Length from the lead byte alone: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3; a stray continuation
// byte such as 0x80 also gives 2 and fails validation.
size_t sequenceLength(unsigned char lead) {
    return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
}

// One line of valid UTF-8: a line break becomes a blank and a byte that is not part of a valid
// sequence becomes U+FFFD, so a written file never turns invalid (it would be deleted whole
// when it is next read).
std::string singleLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = sequenceLength(static_cast<unsigned char>(text[i]));
        const std::string_view sequence = text.substr(i, length);
        // A sequence cut short by the text's end is shorter than length; only one byte is
        // replaced, so the scan resumes right after it.
        if (sequence.size() == length && IsValidUtf8(sequence)) {
            line.append(sequence);
            i += length;
        } else {
            line.append("\xEF\xBF\xBD");
            ++i;
        }
    }
    // CR and LF are single bytes and never lie inside a multi-byte sequence.
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    return line;
}

std::optional<int32_t> parseIniInteger(std::string_view text) {
    const auto value = ParseIntegerText(text, false);
    // Hex reaches int32 by its bits, so "0xFFFFFFFF" reads as -1, while decimal "4294967295" is
    // out of range and gives none, hence the caller's default.
    if (!value || *value < INT32_MIN || *value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(*value);
}

} // namespace

MemIniFile::MemIniFile(std::string fileName, bool readFile) : fileName_(std::move(fileName)) {
    // Without readFile the object starts empty; a read error throws EFOpenError, and no content
    // means no sections.
    if (!readFile)
        return;
    const auto [content, error] = ReadFileContent(fileName_);
    if (error)
        throw EFOpenError(error.Text());
    if (content)
        SetText(*content);
}

MemIniFile::~MemIniFile() {
    if (!autoSave_ || !modified_)
        return;
    // Only EFCreateError, the one UpdateFile throws, is caught here.
    try {
        UpdateFile();
    } catch (const EFCreateError&) {
        // Nothing can report it from here; the values are lost as if never saved.
    }
}

void MemIniFile::SetText(std::string_view bytes) {
    if (bytes.substr(0, bom.size()) == bom)
        bytes.remove_prefix(bom.size());
    // After the byte order mark, one invalid byte rejects the whole text; since sections are built
    // apart and moved in at the end, the previous contents stay then.
    if (!IsValidUtf8(bytes))
        throw EEncodingError("No mapping for the Unicode character exists in the target "
                             "multi-byte code page: " +
                             fileName_);
    std::vector<Section> sections;
    Section* current = nullptr;
    for (const std::string& raw : SplitLines(bytes)) {
        const std::string line = Trim(raw);
        // Blank lines and ';' comments are dropped, so GetText does not write them back.
        if (line.empty() || line[0] == ';')
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string name = Trim(std::string_view(line).substr(1, line.size() - 2));
            current = nullptr;
            // A header repeated in any letter case continues the first section of that name: "[A]"
            // then "[a]" give one section A.
            for (Section& s : sections)
                if (SameText(s.name, name))
                    current = &s;
            if (current == nullptr)
                current = &sections.emplace_back(Section{name, {}});
            continue;
        }
        if (current == nullptr)
            continue; // entries before the first section belong to none
        const size_t eq = line.find('=');
        // A line without '=' becomes a valueless entry: GetText writes it back, but lookups and
        // ReadSection skip it.
        if (eq == std::string::npos)
            current->entries.push_back({line, {}, false});
        else
            current->entries.push_back({Trim(std::string_view(line).substr(0, eq)),
                                        Trim(std::string_view(line).substr(eq + 1)), true});
    }
    sections_ = std::move(sections);
}

std::string MemIniFile::GetText() const {
    // Each section ends with a blank line; valueless entries come out as their bare name.
    std::string text(bom);
    for (const Section& section : sections_) {
        text += "[" + section.name + "]\n";
        for (const Entry& entry : section.entries)
            text += entry.hasValue ? entry.name + "=" + entry.value + "\n" : entry.name + "\n";
        text += "\n";
    }
    return text;
}

void MemIniFile::UpdateFile() {
    if (const FileError error = WriteFileContent(fileName_, GetText()))
        throw EFCreateError(error.Text());
}

const MemIniFile::Section* MemIniFile::findSection(std::string_view name) const {
    for (const Section& section : sections_)
        if (SameText(section.name, name))
            return &section;
    return nullptr;
}

const MemIniFile::Entry* MemIniFile::findEntry(std::string_view section,
                                               std::string_view ident) const {
    const Section* s = findSection(section);
    if (s == nullptr)
        return nullptr;
    // The first valued entry of that name wins; a later duplicate is written back but never read.
    for (const Entry& entry : s->entries)
        if (entry.hasValue && SameText(entry.name, ident))
            return &entry;
    return nullptr;
}

MemIniFile::Section& MemIniFile::sectionForWrite(std::string_view name) {
    if (const Section* found = findSection(name))
        return const_cast<Section&>(*found);
    // A new section is appended, so it comes last in GetText's output.
    return sections_.emplace_back(Section{std::string(name), {}});
}

bool MemIniFile::SectionExists(std::string_view section) const {
    return findSection(section) != nullptr;
}

bool MemIniFile::ValueExists(std::string_view section, std::string_view ident) const {
    return findEntry(section, ident) != nullptr;
}

std::vector<std::string> MemIniFile::ReadSections() const {
    std::vector<std::string> names;
    for (const Section& section : sections_)
        names.push_back(section.name);
    return names;
}

std::vector<std::string> MemIniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> names;
    if (const Section* s = findSection(section))
        for (const Entry& entry : s->entries)
            if (entry.hasValue)
                names.push_back(entry.name);
    return names;
}

std::string MemIniFile::ReadString(std::string_view section, std::string_view ident,
                                   const std::string& defaultValue) const {
    const Entry* entry = findEntry(section, ident);
    return entry == nullptr ? defaultValue : entry->value;
}

int32_t MemIniFile::ReadInteger(std::string_view section, std::string_view ident,
                                int32_t defaultValue) const {
    const Entry* entry = findEntry(section, ident);
    if (entry == nullptr)
        return defaultValue;
    return parseIniInteger(entry->value).value_or(defaultValue);
}

bool MemIniFile::ReadBool(std::string_view section, std::string_view ident,
                          bool defaultValue) const {
    // Any nonzero integer is true; text that is no integer gives the default.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void MemIniFile::WriteString(std::string_view section, std::string_view ident,
                             std::string_view value) {
    // Section, name and value pass through singleLine, so no line break can split the line written
    // for them.
    Section& s = sectionForWrite(singleLine(section));
    const std::string name = singleLine(ident);
    const std::string text = singleLine(value);
    modified_ = true;
    for (Entry& entry : s.entries)
        if (entry.hasValue && SameText(entry.name, name)) {
            entry.value = text;
            entry.hasValue = true;
            return;
        }
    s.entries.push_back({name, text, true});
}

void MemIniFile::WriteInteger(std::string_view section, std::string_view ident, int32_t value) {
    WriteString(section, ident, std::to_string(value));
}

void MemIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}
