/*
 * Holds one registry root at a time in memory as a list of keys parsed from a text file in
 * registry-export form, and rewrites the whole file on every change. loadRoot reads the file
 * lazily on first use, and again only after SetRootKey switches roots. OpenKey or OpenKeyReadOnly
 * sets currentPath_, which the value reads and writes then use. Values keep their raw export text:
 * the read methods parse the quoted or "dword:" forms, and the write methods produce them. When a
 * save fails, the in-memory keys are put back so they keep matching the file.
 */
#include "platform/Registry.h"

#include "platform/FileContent.h"
#include "platform/Paths.h"
#include "platform/SpecialFolders.h"
#include "platform/StringUtils.h"

#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::string_view header = "Windows Registry Editor Version 5.00";

// Splits on backslashes and drops empty parts, so "\\A\\\\B\\" becomes "A\\B" and an empty or
// all-backslash path becomes "". The loop runs up to size() inclusive so that the last part, which
// has no backslash after it, is still taken.
std::string normalisedPath(std::string_view path) {
    std::string result;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start) {
            if (!result.empty())
                result += '\\';
            result.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return result;
}

// Escapes exactly the four characters that unquote turns back. For example, a"b becomes "a\"b"
// with the surrounding quotes.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

// Reads a quoted text at the start of `text`; returns it and the rest after the closing quote.
bool unquote(std::string_view text, std::string& value, std::string_view& rest) {
    if (text.empty() || text[0] != '"')
        return false;
    value.clear();
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            rest = text.substr(i + 1);
            return true;
        }
        // After a backslash, n and r stand for newline and carriage return, and any other
        // character stands for itself. A backslash as the last byte is kept as it is, and the
        // missing closing quote then makes the call fail.
        if (c == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            value += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            value += c;
        }
    }
    return false;
}

} // namespace

// Without a user config folder, the current user's root is kept at NullDevice.
RegistryFiles RegistryFiles::Default() {
    const auto config = SpecialFolderPath(CSIDL_APPDATA);
    return {config ? IncludeTrailingPathDelimiter(*config) + "registry/HKEY_CURRENT_USER.reg"
                   : std::string(NullDevice),
            "/etc/xdg/registry/HKEY_LOCAL_MACHINE.reg"};
}

Registry::Registry(uint32_t access, RegistryFiles files)
    : access_(access), files_(std::move(files)) {}

// Setting the same root again keeps the open key. Any other root drops the open key and the cached
// keys, so the next access reads the other root's file.
void Registry::SetRootKey(HKEY root) {
    if (root == root_)
        return;
    CloseKey();
    root_ = root;
    keys_.clear();
    loaded_ = false;
}

const std::string& Registry::rootFile() const {
    return root_ == HKEY_LOCAL_MACHINE ? files_.localMachine : files_.currentUser;
}

std::string Registry::rootName() const {
    return root_ == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

void Registry::loadRoot() {
    if (loaded_)
        return;
    // Set before reading, so a missing or unreadable file is not tried again until the root
    // changes.
    loaded_ = true;
    keys_.clear();
    // An unreadable root has no keys, as a missing one has none.
    const std::optional<std::string> content = ReadFileContent(rootFile()).first;
    if (!content)
        return;
    const std::string prefix = rootName();
    Key* current = nullptr;
    for (const std::string& raw : SplitLines(*content)) {
        const std::string line = Trim(raw);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string full =
                normalisedPath(std::string_view(line).substr(1, line.size() - 2));
            current = nullptr;
            // Only sections under this root's name are taken, compared without case. For the
            // current user, "[HKEY_CURRENT_USER\\Software\\X]" becomes key "Software\\X".
            // "[HKEY_CURRENT_USERX]" fails the check on the character after the prefix, and its
            // values are skipped.
            if (SameText(full.substr(0, prefix.size()), prefix) &&
                (full.size() == prefix.size() || full[prefix.size()] == '\\')) {
                const std::string path =
                    normalisedPath(std::string_view(full).substr(prefix.size()));
                current = findKey(path);
                // A header seen twice adds its values to the one key made the first time.
                if (current == nullptr)
                    current = &keys_.emplace_back(Key{path, {}});
            }
            continue;
        }
        if (current == nullptr)
            continue;
        std::string name;
        std::string_view rest;
        // "@=" marks the key's default value, which is kept with an empty name. rest then starts
        // at the "=".
        if (line.rfind("@=", 0) == 0) {
            rest = std::string_view(line).substr(1);
        } else if (!unquote(line, name, rest)) {
            continue;
        }
        if (rest.empty() || rest[0] != '=')
            continue;
        current->values.push_back({name, std::string(rest.substr(1))});
    }
}

void Registry::saveRoot() const {
    std::string text = std::string(header) + "\n\n";
    for (const Key& key : keys_) {
        // The root key itself has an empty path and is written as the bare root name.
        text += "[" + rootName() + (key.path.empty() ? "" : "\\" + key.path) + "]\n";
        for (const Value& value : key.values)
            text += (value.name.empty() ? std::string("@") : quoted(value.name)) + "=" +
                    value.data + "\n";
        text += "\n";
    }
    ForceDirectories(ExtractFileDir(rootFile()));
    if (const FileError error = WriteFileContent(rootFile(), text))
        throw ERegistryException("Failed to write the registry: " + error.Text());
}

// Needs full access to have been asked for at construction. It then opens the file with O_CREAT
// and without truncation to test writing, so a missing folder and an empty file are created as a
// side effect.
bool Registry::canWriteRoot() const {
    if ((access_ & KEY_ALL_ACCESS) != KEY_ALL_ACCESS)
        return false;
    const std::string& file = rootFile();
    ForceDirectories(ExtractFileDir(file));
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// A key path without a leading backslash is taken below the open key. With no key open,
// currentPath_ is empty, so "Sub" becomes "\\Sub", which normalises to "Sub".
std::string Registry::absolutePath(std::string_view key) const {
    if (!key.empty() && key[0] == '\\')
        return normalisedPath(key);
    return normalisedPath(currentPath_ + "\\" + std::string(key));
}

Registry::Key* Registry::findKey(const std::string& path) {
    for (Key& key : keys_)
        if (SameText(key.path, path))
            return &key;
    return nullptr;
}

bool Registry::OpenKey(std::string_view key, bool canCreate) {
    loadRoot();
    const std::string path = absolutePath(key);
    const bool writable = canWriteRoot();
    // A new key is saved at once. If the save fails, the key is removed again so memory and file
    // stay in step.
    if (findKey(path) == nullptr) {
        if (!canCreate || !writable)
            return false;
        keys_.push_back({path, {}});
        try {
            saveRoot();
        } catch (const ERegistryException&) {
            keys_.pop_back();
            return false;
        }
    } else if ((access_ & KEY_ALL_ACCESS) == KEY_ALL_ACCESS && !writable) {
        return false;
    }
    currentPath_ = path;
    keyOpen_ = true;
    keyWritable_ = writable;
    return true;
}

bool Registry::OpenKeyReadOnly(std::string_view key) {
    loadRoot();
    const std::string path = absolutePath(key);
    if (findKey(path) == nullptr)
        return false;
    currentPath_ = path;
    keyOpen_ = true;
    keyWritable_ = false;
    return true;
}

void Registry::CloseKey() {
    currentPath_.clear();
    keyOpen_ = false;
    keyWritable_ = false;
}

bool Registry::KeyExists(std::string_view key) {
    loadRoot();
    return findKey(absolutePath(key)) != nullptr;
}

// Looks only in the first key whose path matches the open one. It returns null when no key is
// open.
const Registry::Value* Registry::findValue(std::string_view name) const {
    if (!keyOpen_)
        return nullptr;
    for (const Key& key : keys_)
        if (SameText(key.path, currentPath_)) {
            for (const Value& value : key.values)
                if (SameText(value.name, name))
                    return &value;
            return nullptr;
        }
    return nullptr;
}

bool Registry::ValueExists(std::string_view name) const {
    return findValue(name) != nullptr;
}

const std::string& Registry::readData(std::string_view name) const {
    const Value* value = findValue(name);
    if (value == nullptr)
        throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
    return value->data;
}

std::string Registry::ReadString(std::string_view name) const {
    std::string text;
    std::string_view rest;
    if (!unquote(readData(name), text, rest) || !Trim(rest).empty())
        throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
    return text;
}

// Expects "dword:" followed by hex digits, with the prefix compared without case. from_chars must
// use every remaining character. For example, "dword:ffffffff" gives 4294967295, and the cast then
// makes it -1.
int32_t Registry::ReadInteger(std::string_view name) const {
    const std::string data = Trim(readData(name));
    constexpr std::string_view dword = "dword:";
    uint32_t value = 0;
    const char* begin = data.data() + dword.size();
    const char* end = data.data() + data.size();
    if (data.size() <= dword.size() || !SameText(data.substr(0, dword.size()), dword) ||
        std::from_chars(begin, end, value, 16).ptr != end)
        throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
    return static_cast<int32_t>(value);
}

bool Registry::ReadBool(std::string_view name) const {
    return ReadInteger(name) != 0;
}

// A copy of the values before the change is kept, so a failed save restores them and then rethrows
// the exception.
void Registry::writeData(std::string_view name, std::string data) {
    if (!keyOpen_ || !keyWritable_)
        throw ERegistryException("Failed to set data for '" + std::string(name) + "'");
    Key* key = findKey(currentPath_);
    if (key == nullptr)
        key = &keys_.emplace_back(Key{currentPath_, {}});
    const std::vector<Value> before = key->values;
    bool replaced = false;
    // Every value whose name matches without case is replaced, and it keeps its old spelling.
    for (Value& value : key->values)
        if (SameText(value.name, name)) {
            value.data = data;
            replaced = true;
        }
    if (!replaced)
        key->values.push_back({std::string(name), std::move(data)});
    try {
        saveRoot();
    } catch (const ERegistryException&) {
        key->values = before;
        throw;
    }
}

void Registry::WriteString(std::string_view name, std::string_view value) {
    writeData(name, quoted(value));
}

void Registry::WriteInteger(std::string_view name, int32_t value) {
    char buffer[16];
    // "dword:" and eight hex digits make 14 characters plus the NUL, which fits the buffer. For
    // example, -1 is written as "dword:ffffffff".
    std::snprintf(buffer, sizeof buffer, "dword:%08x", static_cast<uint32_t>(value));
    writeData(name, buffer);
}

void Registry::WriteBool(std::string_view name, bool value) {
    WriteInteger(name, value ? 1 : 0);
}
