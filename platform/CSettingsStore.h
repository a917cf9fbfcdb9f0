#pragma once
// Plays the role of the registry key of the application: sections of named,
// typed values (integer, string, binary) kept in a text file, written through
// the safe-replace service. As in a registry, a value written is one value:
// a save writes the values this store changed over what the file holds now,
// so two instances of the program sharing the file keep each other's.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CSettingsStore
{
public:
    enum class Kind : uint8_t { Int, String, Binary };
    struct Value
    {
        Kind kind = Kind::Int;
        int32_t number = 0;
        std::string text; // the string, or the bytes of a binary value
        bool operator==(const Value&) const = default;
    };

    CSettingsStore() = default;
    // Binds the store to a file and loads it (a missing file is an empty store).
    explicit CSettingsStore(std::filesystem::path file);

    // $XDG_CONFIG_HOME (or ~/.config) / company / profile.conf
    static std::filesystem::path DefaultPath(const std::string& company, const std::string& profile);

    const std::filesystem::path& GetPath() const { return mPath; }
    bool Load();
    // Writes the values changed since the last load or save over the file's
    // (the whole store when there is no file yet); true on success. The store
    // then holds what was written.
    bool Save();
    bool IsDirty() const { return !mChanged.empty(); }

    const Value* Find(const std::string& section, const std::string& name) const;
    std::optional<int32_t> GetInt(const std::string& section, const std::string& name) const;
    std::optional<std::string> GetString(const std::string& section, const std::string& name) const;
    std::optional<std::vector<uint8_t>> GetBinary(const std::string& section, const std::string& name) const;
    void WriteInt(const std::string& section, const std::string& name, int32_t value);
    void WriteString(const std::string& section, const std::string& name, const std::string& value);
    void WriteBinary(const std::string& section, const std::string& name, const void* data, size_t size);
    bool DeleteValue(const std::string& section, const std::string& name);
    std::vector<std::string> ValueNames(const std::string& section) const;

    // The file text of the store, and its parser (unknown lines are skipped).
    std::string Serialize() const;
    void Parse(const std::string& text);

    static std::string Escape(const std::string& text);
    static std::string Unescape(const std::string& text);

private:
    using Sections = std::map<std::string, std::map<std::string, Value>>;
    // Sets a value; a value written as it stands is no change.
    void Put(const std::string& section, const std::string& name, Value value);
    // Records a value written (or removed) with something new in it.
    void Changed(const std::string& section, const std::string& name);

    std::filesystem::path mPath;
    Sections mSections;
    // Section and name of each value written or removed since the last load or save.
    std::set<std::pair<std::string, std::string>> mChanged;
};
