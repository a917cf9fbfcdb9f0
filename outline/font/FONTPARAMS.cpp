/*
 * Stores font-creation parameters by tag, and gives them, a stamp of list sizes and a block of
 * font-level values their byte-stream forms. The first two forms are tagged and closed by an end
 * tag, so their readers take fields in any order and leave absent ones unchanged; FONTEXTRA has no
 * tags and depends on position. Stream code reaches the parameters through Get and Set, which do
 * the float scaling and 16-bit narrowing. The preference functions share one hook and return 0
 * until it is installed.
 */
#include "outline/font/FONTPARAMS.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "outline/engine/BYTESTREAM.h"
#include "outline/font/CODEPAGE.h"
#include "outline/font/ENCODINGFILES.h"
#include "outline/font/FONT.h"

namespace
{

struct Field
{
    int32_t tag;
    int32_t value; // default
};

// Every field with its default, in the record's order (tag 2 has none).
constexpr Field kDefaults[] = {
    {1, 1000}, {3, 30},  {4, 30}, {5, 10},  {6, 70},  {7, 70},  {8, 20},  {9, 20},  {10, 200}, {11, 200},
    {14, 100}, {114, 100}, {15, 100}, {115, 100}, {16, 0}, {17, 0}, {18, 1}, {19, 64}, {20, 65287}, {41, 2},
    {21, 1},   {22, 1},  {23, 1}, {24, 1},  {25, 1},  {26, 1},  {27, 1},  {28, 1},  {29, 0},   {30, 0},
    {44, 1},   {51, 0},  {31, 1}, {32, 0},  {33, 1},  {46, 1},  {42, 1},  {34, 0},  {35, 1},   {36, 1},
    {47, 0},   {45, 1},  {38, 1}, {43, 1},  {37, 1},  {48, 6},  {49, -1}, {50, 2048}, {39, 2}, {40, 2},
};

// A tag missing here is not written even if it has a default, so a new field needs an entry in
// both tables.
constexpr int32_t kWriteOrder[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 114, 15, 115, 16, 17, 18,
                                   19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 44, 51, 31,  32, 33,  42, 34, 35,
                                   36, 47, 37, 38, 39, 40, 41, 43, 45, 46, 38, 48, 50, 49};

// Closes the field list in the stream, so no field may use 100 as its tag.
constexpr int32_t kEnd = 100;

bool IsSigned16(int32_t tag) { return tag == 14 || tag == 114 || tag == 15 || tag == 115; }
bool IsUnsigned16(int32_t tag) { return tag == 18 || tag == 48; }

// Wraps a value to its field's width: 40000 for tag 14 becomes -25536, and -1 for tag 18 becomes
// 65535.
int32_t Narrow(int32_t tag, int32_t v)
{
    if (IsSigned16(tag))
        return static_cast<int16_t>(v);
    if (IsUnsigned16(tag))
        return static_cast<uint16_t>(v);
    return v;
}

bool Ok(const BYTESTREAM& s) { return !s.IsPastEnd(); }

} // namespace

bool FONTPARAMS::IsKnownTag(int32_t tag)
{
    // These have no row in the default table: tag 2 survives a reset, and 12 and 13 live in their
    // own doubles.
    if (tag == 2 || tag == 12 || tag == 13)
        return true;
    for (const Field& f : kDefaults)
        if (f.tag == tag)
            return true;
    return false;
}

int32_t FONTPARAMS::SetDefaults()
{
    const auto keep = values.find(2);
    // Has to be read before the map is cleared. During construction the map is still empty, which
    // gives 0.
    const int32_t tag2 = keep != values.end() ? keep->second : 0;
    values.clear();
    for (const Field& f : kDefaults)
        values[f.tag] = f.value;
    values[2] = tag2;
    float12 = 2.0;
    float13 = 2.0;
    return 1;
}

int32_t FONTPARAMS::Get(int32_t tag) const
{
    // 2.0 becomes 20000, and Set turns it back. Digits beyond the fourth decimal are lost in the
    // stream.
    if (tag == 12 || tag == 13)
        return static_cast<int32_t>(std::ceil(GetFloat(tag) * 10000.0 - 0.5));
    const auto it = values.find(tag);
    return it != values.end() ? it->second : 0;
}

void FONTPARAMS::Set(int32_t tag, int32_t value)
{
    if (tag == 12 || tag == 13)
        SetFloat(tag, value * 0.0001);
    else if (IsKnownTag(tag))
        values[tag] = Narrow(tag, value);
}

void FONTPARAMS::SetFloat(int32_t tag, double value)
{
    if (tag == 12)
        float12 = value;
    else if (tag == 13)
        float13 = value;
}

int32_t FONTPARAMS::Write(BYTESTREAM& s) const
{
    for (int32_t tag : kWriteOrder) {
        s.PutByte(tag);
        s.PutInt(Get(tag));
    }
    s.PutByte(kEnd);
    return Ok(s);
}

int32_t FONTPARAMS::Read(BYTESTREAM& s)
{
    while (s.Remaining() > 0) {
        const int32_t tag = s.GetByte();
        if (tag == kEnd)
            return Ok(s);
        const int32_t v = s.GetInt();
        // An unknown tag ends the read after its value has been consumed. Fields set so far stay,
        // and the rest of the stream is left unread.
        if (!IsKnownTag(tag))
            return 1;
        Set(tag, v);
    }
    return Ok(s);
}

FILESTAMP& FILESTAMP::Capture(const FONT& font, int32_t extraValue)
{
    // Mode 2 gives 1, mode 3 gives both bits, 3, and other modes give 0.
    flags = static_cast<uint16_t>((font.codePageMode == 2 || font.codePageMode == 3 ? 1 : 0) |
                                  (font.codePageMode == 3 ? 2 : 0));
    codePages = GetCodePageCount();
    encodings = GlobalEncodingFiles().GetCount();
    extra = extraValue;
    return *this;
}

int32_t FILESTAMP::Write(BYTESTREAM& s) const
{
    s.PutByte(1);
    s.PutInt(flags);
    s.PutByte(2);
    s.PutInt(codePages);
    s.PutByte(3);
    s.PutInt(encodings);
    s.PutByte(4);
    s.PutInt(extra);
    s.PutByte(0);
    return Ok(s);
}

void FILESTAMP::Read(BYTESTREAM& s)
{
    while (s.Remaining() > 0) {
        switch (s.GetByte()) {
        case 1: flags = static_cast<uint16_t>(s.GetInt()); break;
        case 2: codePages = s.GetInt(); break;
        case 3: encodings = s.GetInt(); break;
        case 4: extra = s.GetInt(); break;
        // The closing 0 lands here, as does an unknown tag, whose value is then not consumed.
        default: return;
        }
    }
}

int32_t FILESTAMP::IsCurrent() const
{
    // Only the two counts decide; flags and extra play no part.
    return encodings == GlobalEncodingFiles().GetCount() && codePages == GetCodePageCount() ? 1 : 0;
}

int32_t FONTEXTRA::Write(BYTESTREAM& s) const
{
    // With no tags in this form, the order and sizes here must match Read exactly. The shorts go
    // out through PutInt, like the value before them.
    s.PutInt(value);
    for (uint16_t v : shorts)
        s.PutInt(v);
    s.PutBytes(block16.data(), 16);
    s.PutBytes(block8.data(), 8);
    s.PutBytes(block6.data(), 6);
    for (uint8_t b : bytes)
        s.PutByte(b);
    return Ok(s);
}

int32_t FONTEXTRA::Read(BYTESTREAM& s)
{
    // Reads past the end give zeros without moving: each value must be there.
    FONTEXTRA r;
    auto number = [&s](auto& v) {
        if (s.Remaining() <= 0)
            return false;
        v = static_cast<std::remove_reference_t<decltype(v)>>(s.GetInt());
        return true;
    };
    auto block = [&s](auto& b) {
        if (s.Remaining() < static_cast<int32_t>(b.size()))
            return false;
        s.GetBytes(b.data(), static_cast<int32_t>(b.size()));
        return true;
    };
    // Everything is gathered in a local record first, so a missing value returns 0 with this
    // object still untouched.
    if (!number(r.value))
        return 0;
    for (uint16_t& v : r.shorts)
        if (!number(v))
            return 0;
    if (!block(r.block16) || !block(r.block8) || !block(r.block6) || !block(r.bytes))
        return 0;
    *this = r;
    return Ok(s);
}

namespace {
// Not owned: nothing here deletes it, so the installed object must outlive its use.
FontCreationDefaults* gFontCreationDefaults = nullptr;

// Flags of tag 48 that choose a code page by name.
bool ChoosesCodePageByName(int32_t flags) { return (flags & 1) != 0 && (flags & 0xC) == 0; }
} // namespace

void SetFontCreationDefaults(FontCreationDefaults* defaults) { gFontCreationDefaults = defaults; }

FontCreationDefaults* GetFontCreationDefaults() { return gFontCreationDefaults; }

int32_t FONTPARAMS::CopyFromPreferences()
{
    if (gFontCreationDefaults == nullptr)
        return 0;
    *this = gFontCreationDefaults->Get();
    // Set before the search, so a name that matches no loaded page leaves -1 instead of the index
    // held in the preferences.
    Set(49, -1);
    if (ChoosesCodePageByName(Get(48))) {
        const std::string name = gFontCreationDefaults->CodePageName();
        for (int32_t i = 0; i < GetCodePageCount(); ++i) {
            const char* page = GetCodePageName(i);
            // The comparison is exact, including case, and the first page that matches is taken.
            if (page != nullptr && name == page) {
                Set(49, i);
                break;
            }
        }
    }
    return 1;
}

int32_t FONTPARAMS::CopyToPreferences() const
{
    if (gFontCreationDefaults == nullptr)
        return 0;
    gFontCreationDefaults->Set(*this);
    std::string name;
    const int32_t index = Get(49);
    // The default flags of 6 have bit 0 clear, so they store an empty name. An index outside the
    // loaded pages does the same.
    if (ChoosesCodePageByName(Get(48)) && index >= 0 && index < GetCodePageCount())
        if (const char* page = GetCodePageName(index))
            name.assign(page, strnlen(page, FontCreationDefaults::kMaxCodePageName));
    gFontCreationDefaults->SetCodePageName(name);
    return 1;
}
