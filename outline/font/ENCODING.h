#pragma once
// The outline library's named-slot encoding: a glyph name per slot (normally
// 256 slots, one per code of a single-byte font) and each slot's Unicode value.
#include <cstdint>
#include <filesystem>
#include <vector>

// A Unicode value; 0xFFFF (and, where stated, -1) means no code.
using UNICODE = int32_t;

class ENCODING
{
public:
    static constexpr int32_t kSlots = 256;
    static constexpr int32_t kMaxSlots = 65536; // slot numbers a file or stream may use

    ENCODING();
    ~ENCODING();
    ENCODING(const ENCODING&) = delete;
    ENCODING& operator=(const ENCODING&) = delete;

    // Frees every name: exactly 256 unnamed slots and 256 codes of -1.
    void Clear();
    // Names every unnamed slot "_%04i" of its number; answers the slot count.
    int32_t NameEmptySlots();
    // First slot other than pos holding exactly name; pos = slot and 1, or pos = -1 and 0.
    int32_t FindNameExcept(const char* name, int32_t& pos) const;
    int32_t HasName(const char* name) const;

    // The name of a slot; null when unnamed or outside the slots.
    const char* GetName(int32_t slot) const;
    // Stores a copy of text in a slot (null or empty unnames it), growing the
    // slot list when slot lies beyond it. Answers false for a slot outside
    // 0 to kMaxSlots - 1 (nothing changes).
    bool SetName(int32_t slot, const char* text);
    int32_t GetCount() const { return static_cast<int32_t>(names_.size()); }

    // The Unicode value of a slot (0xFFFF outside the code list).
    UNICODE GetCode(int32_t slot) const;
    void SetCode(int32_t slot, UNICODE code);
    int32_t GetCodeCount() const { return static_cast<int32_t>(codes_.size()); }

    // Each slot's code from its name through the global name table: unnamed
    // 0xFFFF, unknown names ParseUnicodeName (-1 when it spells no code).
    void UpdateCodes();

    // Clear, copy the other's names into the first 256 slots, name the empty
    // slots, copy the other's codes. 0 for null.
    int32_t Assign(const ENCODING* other);
    // Deep copy for a font's own encoding: every named slot of the other,
    // empty slots named "_%04i", the other's codes. 0 for null.
    int32_t SetNames(const ENCODING* other);
    // Mode 0: target becomes a copy of source (when given). Other modes:
    // slot names from the built-in code page 0 through the name table.
    static void FromCodePage(int32_t mode, ENCODING* target, const ENCODING* source);
    // 1 when every named slot of other holds the same name here.
    int32_t MatchesNames(const ENCODING* other) const;

    // Encoding files ("%%KEROVIA ENCODING" text). ReadFile always answers 1;
    // a file that cannot be opened leaves 256 generated names.
    int32_t ReadFile(const std::filesystem::path& path);
    bool WriteFile(const std::filesystem::path& path, const char* name, int32_t id) const;

private:
    std::vector<char*> names_; // owned, null = unnamed
    std::vector<UNICODE> codes_;
};

// "_%04i" of a slot number into buf (at least 16 bytes); answers buf.
char* FormatSlotName(char* buf, int32_t n);
