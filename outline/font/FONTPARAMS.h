#pragma once
// Font-creation parameters, the stamp of the program's data lists and the
// block of font-level values, with their byte-stream forms.
#include <array>
#include <cstdint>
#include <map>
#include <string>

struct BYTESTREAM;
class FONT;

class FONTPARAMS
{
public:
    FONTPARAMS() { SetDefaults(); }

    // Every default; the field of tag 2 keeps its value.
    int32_t SetDefaults();
    // The field of a tag as a number (floats as stored: value × 10000 rounded).
    int32_t Get(int32_t tag) const;
    void Set(int32_t tag, int32_t value);
    double GetFloat(int32_t tag) const { return tag == 12 ? float12 : tag == 13 ? float13 : 0.0; }
    void SetFloat(int32_t tag, double value);
    static bool IsKnownTag(int32_t tag);

    // The font-creation defaults of the engine preferences, through the
    // installed hook (0 without one). Reading resolves tag 49: -1, or, when
    // the flags of tag 48 choose a code page by name (bit 0 set, bits 2 and
    // 3 clear), the index of the loaded code page of the preferences' name.
    // Writing also stores that page's name, or an empty name.
    int32_t CopyFromPreferences();
    int32_t CopyToPreferences() const;

    // Tagged form ending with tag 100; 1 when the stream did not run past its end.
    int32_t Write(BYTESTREAM& stream) const;
    int32_t Read(BYTESTREAM& stream);

    bool operator==(const FONTPARAMS& o) const { return values == o.values && float12 == o.float12 && float13 == o.float13; }

private:
    std::map<int32_t, int32_t> values; // tag -> value (16-bit fields kept in their width)
    double float12 = 2.0;
    double float13 = 2.0;
};

// Where the application keeps the font-creation defaults: one record of
// FONTPARAMS' fields and a code-page name of at most 128 characters. The
// application installs it at start-up; null until then.
class FontCreationDefaults
{
public:
    static constexpr size_t kMaxCodePageName = 128;
    virtual ~FontCreationDefaults() = default;
    virtual FONTPARAMS Get() const = 0;
    virtual void Set(const FONTPARAMS& values) = 0;
    virtual std::string CodePageName() const = 0;
    virtual void SetCodePageName(const std::string& name) = 0;
};
void SetFontCreationDefaults(FontCreationDefaults* defaults);
FontCreationDefaults* GetFontCreationDefaults();

struct FILESTAMP
{
    uint16_t flags = 0;
    int32_t codePages = 0;
    int32_t encodings = 0;
    int32_t extra = -1;

    void Clear() { *this = FILESTAMP(); }
    FILESTAMP& Capture(const FONT& font, int32_t extraValue);
    int32_t Write(BYTESTREAM& stream) const;
    void Read(BYTESTREAM& stream);
    int32_t IsCurrent() const;
    int32_t FlagBit0() const { return flags & 1; }
    int32_t FlagBit1() const { return (flags >> 1) & 1; }
};

struct FONTEXTRA
{
    int32_t value = 0;
    std::array<uint16_t, 6> shorts{};
    std::array<uint8_t, 16> block16{};
    std::array<uint8_t, 8> block8{};
    std::array<uint8_t, 6> block6{};
    std::array<uint8_t, 3> bytes{};

    int32_t Write(BYTESTREAM& stream) const;
    int32_t Read(BYTESTREAM& stream);
    bool operator==(const FONTEXTRA&) const = default;
};
