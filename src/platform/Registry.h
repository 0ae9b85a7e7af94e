#pragma once

#include "platform/Exception.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// Registry roots, with their Windows handle values.
enum HKEY : uint32_t {
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
};

inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

// Where each root is kept: one file per root in the text form of a registry export.
struct RegistryFiles {
    std::string currentUser;
    std::string localMachine;
    // <user config folder>/registry/HKEY_CURRENT_USER.reg and
    // /etc/xdg/registry/HKEY_LOCAL_MACHINE.reg, which only root may write.
    static RegistryFiles Default();
};

// Keys and values of one root at a time, as the run-time library's registry class offers them.
// Key paths use "\"; a path that begins with "\" starts at the root, any other below the open
// key. Key and value names are compared without regard to ASCII letter case. Every write goes
// to the root's file at once.
class Registry {
public:
    explicit Registry(uint32_t access, RegistryFiles files = RegistryFiles::Default());

    HKEY RootKey() const { return root_; }
    void SetRootKey(HKEY root);

    // Opens the key for the access given at construction; with canCreate a missing key and its
    // parents are created. False when the key is missing or cannot be written.
    bool OpenKey(std::string_view key, bool canCreate);
    bool OpenKeyReadOnly(std::string_view key);
    void CloseKey();
    bool KeyExists(std::string_view key);
    bool ValueExists(std::string_view name) const;

    // Raise ERegistryException for a missing value or one of another kind.
    std::string ReadString(std::string_view name) const;
    int32_t ReadInteger(std::string_view name) const;
    bool ReadBool(std::string_view name) const;

    // Raise ERegistryException when no key is open for writing or the file cannot be written.
    void WriteString(std::string_view name, std::string_view value);
    void WriteInteger(std::string_view name, int32_t value);
    void WriteBool(std::string_view name, bool value);

private:
    struct Value {
        std::string name;
        std::string data; // the text after "=" as the export writes it
    };
    struct Key {
        std::string path; // below the root, without leading or trailing "\"
        std::vector<Value> values;
    };

    const std::string& rootFile() const;
    std::string rootName() const;
    void loadRoot();
    void saveRoot() const;
    bool canWriteRoot() const;
    std::string absolutePath(std::string_view key) const;
    Key* findKey(const std::string& path);
    const Value* findValue(std::string_view name) const;
    const std::string& readData(std::string_view name) const;
    void writeData(std::string_view name, std::string data);

    uint32_t access_;
    RegistryFiles files_;
    HKEY root_ = HKEY_CURRENT_USER;
    std::vector<Key> keys_;
    bool loaded_ = false;
    std::string currentPath_;
    bool keyOpen_ = false;
    bool keyWritable_ = false;
};
