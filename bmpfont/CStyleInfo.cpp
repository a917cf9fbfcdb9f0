/*
 * Holds a font's style fields and its code page bits, and moves them between property lines, a
 * binary stream and memory. ParseProperty and WriteProperties handle the text form; Write and Read
 * handle the stream, where the order of the fields is the format, so the two must change together.
 * The optional encoding is owned by the style, copied by name from other styles or callers, and
 * travels only in the stream. Slant, weight name and Mac style bits overlap in meaning, and
 * separate methods derive one from another when called; setting one field does not update the
 * others.
 */
#include "bmpfont/CStyleInfo.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "bmpfont/CPropertiesList.h"
#include "bmpfont/CUnicodeMap.h"
#include "bmpfont/FontStreamFormat.h"
#include "bmpfont/SFontNamingInfo.h"
#include "core/LStream.h"
#include "outline/font/ENCODING.h"

const uint32_t* FontCodePageRangeTable(int32_t index); // bit number, then 256 values; null above 27

namespace
{
// The text is a code page number, a tab and a description; the number is left out where the bit
// has none, but the tab stays.
struct BitText
{
    int32_t bit;
    const char* text;
};
// Row positions are display positions, shared by GetOrderedBit and GetOrderedName. Each bit must
// be from 0 to 63 and appear once: a repeated one would make DisplayOrder write a 65th entry into
// its 64 slots.
const BitText kNamedBits[] = {
    {0, "1252\tLatin 1"},
    {1, "1250\tLatin 2: Eastern Europe"},
    {2, "1251\tCyrillic"},
    {3, "1253\tGreek"},
    {4, "1254\tTurkish"},
    {5, "1255\tHebrew"},
    {6, "1256\tArabic"},
    {7, "1257\tWindows Baltic"},
    {8, "1258\tWindows Vietnamese"},
    {16, "874\tThai"},
    {17, "932\tJIS/Japan"},
    {18, "936\tSimplified Chinese"},
    {19, "949\tKorean Wansung"},
    {20, "950\tTraditional Chinese"},
    {21, "1361\tKorean Johab"},
    {29, "\tMacintosh Character Set (US Roman)"},
    {30, "\tOEM Character Set"},
    {31, "\tSymbol Character Set"},
    {48, "869\tIBM Greek"},
    {49, "866\tMS-DOS Russian"},
    {50, "865\tMS-DOS Nordic"},
    {51, "864\tArabic"},
    {52, "863\tMS-DOS Canadian French"},
    {53, "862\tHebrew"},
    {54, "861\tMS-DOS Icelandic"},
    {55, "860\tMS-DOS Portuguese"},
    {56, "857\tIBM Turkish"},
    {57, "855\tIBM Cyrillic; primarily Russian"},
    {58, "852\tLatin 2"},
    {59, "775\tMS-DOS Baltic"},
    {60, "737\tGreek; former 437 G"},
    {61, "708\tArabic; ASMO 708"},
    {62, "850\tWE/Latin 1"},
    {63, "437\tUS"},
};
constexpr int32_t kNamedCount = static_cast<int32_t>(sizeof kNamedBits / sizeof kNamedBits[0]);

// The display order: the named bits in table order, then the others ascending.
const int32_t* DisplayOrder()
{
    static int32_t order[64];
    // The static flag exists to run the lambda once, on the first call. The 34 named bits fill
    // positions 0 to 33 and the 30 others follow, so position 34 holds bit 9.
    static bool built = [] {
        bool used[64] = {};
        int32_t n = 0;
        for (const auto& b : kNamedBits)
        {
            order[n++] = b.bit;
            used[b.bit] = true;
        }
        for (int32_t bit = 0; bit < 64; ++bit)
            if (!used[bit])
                order[n++] = bit;
        return true;
    }();
    (void)built;
    return order;
}

bool EqualsNoCase(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    // The casts to unsigned char are needed because tolower is undefined for negative char values,
    // which bytes above 127 can be.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
} // namespace

// ---------------------------------------------------------------- CCodepageRange

bool CCodepageRange::IsBitSet(int32_t bit) const
{
    if (bit < 0 || bit > 63)
        return false;
    // Bits 0 to 31 live in CP_RANGE_1 and 32 to 63 in CP_RANGE_2, so bit 48 is bit 16 of the
    // second word.
    return ((bit < 32 ? CP_RANGE_1 : CP_RANGE_2) >> (bit % 32)) & 1u;
}

void CCodepageRange::SetBit(int32_t bit, bool on)
{
    if (bit < 0 || bit > 63)
        return;
    uint32_t& m = bit < 32 ? CP_RANGE_1 : CP_RANGE_2;
    if (on)
        m |= 1u << (bit % 32);
    else
        m &= ~(1u << (bit % 32));
}

int32_t CCodepageRange::GetOrderedBit(int32_t position)
{
    // Gives -1 outside the 64 positions, a value that IsBitSet and SetBit ignore.
    if (position < 0 || position > 63)
        return -1;
    return DisplayOrder()[position];
}

std::string CCodepageRange::GetOrderedName(int32_t position)
{
    if (position >= 0 && position < kNamedCount)
        return kNamedBits[position].text;
    char buf[32];
    // At least two digits are printed, so position 34 gives "Reserved bit 09".
    std::snprintf(buf, sizeof buf, "Reserved bit %.2d", GetOrderedBit(position));
    return buf;
}

// Sets the bit of each code page of which the set covers enough characters. Both words are cleared
// first, so bits set earlier are lost, including those that no table stands for.
void CCodepageRange::ComputeFromUnicodes(const CUnicodeMap& set, double thresholdPercent)
{
    CP_RANGE_1 = CP_RANGE_2 = 0;
    for (int32_t i = 0; i <= 27; ++i)
    {
        const uint32_t* table = FontCodePageRangeTable(i);
        // A first word of 0xFFFF marks a table without a bit of its own.
        if (!table || table[0] == 0xFFFF)
            continue;
        // The count starts at 32 because the test below leaves out codes 0 to 31, which are thus
        // taken as present. With a threshold of 50 a page needs 128 of 256, so 96 characters from
        // the set are enough.
        int32_t count = 32;
        for (int32_t c = 0; c < 256; ++c)
        {
            uint32_t u = table[1 + c];
            // Entries of 0xFFFF never count, so a table that has them cannot reach 100 percent.
            if (u > 31 && u < 0xFFFF && set.Test(u))
                ++count;
        }
        if (thresholdPercent * 0.01 <= static_cast<double>(count) / 256.0)
            SetBit(static_cast<int32_t>(table[0]), true);
    }
}

int32_t CCodepageRange::ParseProperty(const char* key, const char* value)
{
    if (std::strcmp(key, "CP_RANGE_1") == 0)
    {
        // The words travel as signed decimals, as WriteProperties casts them: 0x80000001 is
        // written as -2147483647 and comes back unchanged. A positive number above INT32_MAX would
        // be clamped to 0x7FFFFFFF.
        CP_RANGE_1 = static_cast<uint32_t>(ParseIntValue(value));
        return 1;
    }
    if (std::strcmp(key, "CP_RANGE_2") == 0)
    {
        CP_RANGE_2 = static_cast<uint32_t>(ParseIntValue(value));
        return 1;
    }
    return 0;
}

void CCodepageRange::WriteProperties(CPropertiesList& list) const
{
    WriteIntProperty(list, "CP_RANGE_1", static_cast<int32_t>(CP_RANGE_1), true);
    WriteIntProperty(list, "CP_RANGE_2", static_cast<int32_t>(CP_RANGE_2), true);
}

void CCodepageRange::Write(LStream& s) const
{
    PutU32(s, CP_RANGE_1);
    PutU32(s, CP_RANGE_2);
}

void CCodepageRange::Read(LStream& s)
{
    CP_RANGE_1 = GetU32(s);
    CP_RANGE_2 = GetU32(s);
}

// ---------------------------------------------------------------- CStyleInfo

CStyleInfo::CStyleInfo()
{
    // Reset deletes the encoding, as Assign does for the copy constructor, so mEncoding must
    // already be null when either constructor body runs.
    Reset();
}

CStyleInfo::CStyleInfo(const CStyleInfo& other)
{
    Assign(other);
}

CStyleInfo& CStyleInfo::operator=(const CStyleInfo& other)
{
    Assign(other);
    return *this;
}

CStyleInfo::~CStyleInfo()
{
    delete mEncoding;
}

void CStyleInfo::Assign(const CStyleInfo& other)
{
    // Assigning to itself would delete the encoding before it is copied.
    if (&other == this)
        return;
    MAC_FONT_STYLE = other.MAC_FONT_STYLE;
    ADD_STYLE_NAME = other.ADD_STYLE_NAME;
    WEIGHT_NAME = other.WEIGHT_NAME;
    SETWIDTH_NAME = other.SETWIDTH_NAME;
    FACE_NAME = other.FACE_NAME;
    FONT_NAME = other.FONT_NAME;
    MENU_NAME = other.MENU_NAME;
    UNIQUE_FONT_ID = other.UNIQUE_FONT_ID;
    HI_VERSION = other.HI_VERSION;
    LO_VERSION = other.LO_VERSION;
    VERSION = other.VERSION;
    WEIGHT = other.WEIGHT;
    DESTINATION = other.DESTINATION;
    SLANT = other.SLANT;
    SPACING = other.SPACING;
    codePageRanges = other.codePageRanges;
    RELATIVE_SETWIDTH = other.RELATIVE_SETWIDTH;
    RELATIVE_WEIGHT = other.RELATIVE_WEIGHT;
    delete mEncoding;
    // The pointer is cleared before the allocation, so that an exception from new cannot leave it
    // pointing at the deleted encoding.
    mEncoding = nullptr;
    if (other.mEncoding)
    {
        mEncoding = new ENCODING();
        mEncoding->SetNames(other.mEncoding);
    }
}

// Returns to the defaults of a new style: upright, normal weight and width, version 1.0 and
// SPACING 8, which is written as "P".
void CStyleInfo::Reset()
{
    MAC_FONT_STYLE = 0;
    ADD_STYLE_NAME.clear();
    WEIGHT_NAME = "Normal";
    SETWIDTH_NAME = "Normal";
    FACE_NAME.clear();
    FONT_NAME.clear();
    MENU_NAME.clear();
    UNIQUE_FONT_ID.clear();
    HI_VERSION = 1;
    LO_VERSION = 0;
    VERSION.clear();
    WEIGHT = 0;
    DESTINATION = 0;
    SLANT = 0;
    SPACING = 8;
    delete mEncoding;
    mEncoding = nullptr;
    RELATIVE_SETWIDTH = 0;
    RELATIVE_WEIGHT = 0;
}

void CStyleInfo::SetEncoding(const ENCODING* encoding)
{
    // Passing the style's own encoding is a no-op. Any other is copied, and the caller keeps its
    // object.
    if (encoding == mEncoding)
        return;
    ENCODING* copy = nullptr;
    if (encoding)
    {
        copy = new ENCODING();
        copy->SetNames(encoding);
    }
    // The old encoding goes only after the copy is complete, so a failure while copying leaves the
    // style with the one it had.
    delete mEncoding;
    mEncoding = copy;
}

bool CStyleInfo::IsItalic(bool useMacStyle) const
{
    // Slants 1 to 4 are I, O, RI and RO; R, OT and P do not count as italic. The Mac italic bit,
    // 2, counts only when asked for.
    return (useMacStyle && (MAC_FONT_STYLE & 2)) || (SLANT >= 1 && SLANT <= 4);
}

void CStyleInfo::UpdateMacFontStyle()
{
    // The assignment drops the other Mac style bits, which also makes adding 1 below the same as
    // setting bit 0. Slant 1 with weight name "Bold" gives 3.
    MAC_FONT_STYLE = (SLANT >= 1 && SLANT <= 4) ? 2 : 0;
    if (EqualsNoCase(WEIGHT_NAME, "bold"))
        MAC_FONT_STYLE += 1;
}

void CStyleInfo::SetMacFontStyleFromStyleName()
{
    std::string lower = ADD_STYLE_NAME;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Matches parts of the name, unlike UpdateMacFontStyle, which needs the whole weight name to
    // be "bold": "Semibold Italic" gives 3 here. Other bits are dropped.
    MAC_FONT_STYLE = (lower.find("bold") != std::string::npos ? 1 : 0) +
                     (lower.find("italic") != std::string::npos ? 2 : 0);
}

// Fills gaps from the Mac style bits and the family name. Fields that already hold something are
// kept, so a slant of 2 stays oblique even with the italic bit set.
void CStyleInfo::CompleteFromNaming(const SFontNamingInfo& naming)
{
    if (MAC_FONT_STYLE & 1)
    {
        if (ADD_STYLE_NAME.empty())
            ADD_STYLE_NAME = "Bold";
        if (WEIGHT_NAME.empty())
            WEIGHT_NAME = "Bold";
    }
    if ((MAC_FONT_STYLE & 2) && SLANT == 0)
        SLANT = 1;
    if (FACE_NAME.empty())
        FACE_NAME = naming.FAMILY_NAME;
}

int32_t CStyleInfo::GetRelativeWeight() const
{
    // Zero means not set; the bold bit then decides between 70 and 40.
    if (RELATIVE_WEIGHT)
        return RELATIVE_WEIGHT;
    return (MAC_FONT_STYLE & 1) ? 70 : 40;
}

// Returns 1 when the key belongs to the style, even if its value is odd, and 0 otherwise.
// FULL_NAME and FACE_NAME share one field, so whichever is parsed last wins.
int32_t CStyleInfo::ParseProperty(const char* key, const char* value)
{
    static const PropertyField<CStyleInfo, std::string> kStrings[] = {
        {"WEIGHT_NAME", &CStyleInfo::WEIGHT_NAME},       {"SETWIDTH_NAME", &CStyleInfo::SETWIDTH_NAME},
        {"ADD_STYLE_NAME", &CStyleInfo::ADD_STYLE_NAME}, {"FACE_NAME", &CStyleInfo::FACE_NAME},
        {"FULL_NAME", &CStyleInfo::FACE_NAME},           {"VERSION", &CStyleInfo::VERSION},
        {"UNIQUE_FONT_ID", &CStyleInfo::UNIQUE_FONT_ID}, {"MENU_NAME", &CStyleInfo::MENU_NAME},
        {"FONT_NAME", &CStyleInfo::FONT_NAME},
    };
    static const PropertyField<CStyleInfo, int32_t> kInts[] = {
        {"WEIGHT", &CStyleInfo::WEIGHT},
        {"RELATIVE_SETWIDTH", &CStyleInfo::RELATIVE_SETWIDTH},
        {"RELATIVE_WEIGHT", &CStyleInfo::RELATIVE_WEIGHT},
        {"DESTINATION", &CStyleInfo::DESTINATION},
        {"HI_VERSION", &CStyleInfo::HI_VERSION},
        {"LO_VERSION", &CStyleInfo::LO_VERSION},
        {"MAC_FONT_STYLE", &CStyleInfo::MAC_FONT_STYLE},
    };
    // The look-ups below pass the key to strcmp, which must not get null.
    if (!key)
        return 0;
    if (SetPropertyField(*this, key, value, kStrings, kInts))
        return 1;
    if (std::strcmp(key, "SLANT") == 0)
    {
        static const char* const kSlants[] = {"r", "i", "o", "ri", "ro", "ot"};
        std::string v = SetQuotedString(value);
        // The position in kSlants is the code, in the same order as the letters in
        // WriteSlantProperty. Text that matches none, "P" included, keeps 6, which is written back
        // as "P".
        SLANT = 6;
        for (int32_t i = 0; i < 6; ++i)
            if (EqualsNoCase(v, kSlants[i]))
                SLANT = i;
        return 1;
    }
    if (std::strcmp(key, "SPACING") == 0)
    {
        std::string v = SetQuotedString(value);
        // Text other than M or C, such as "P", gives 8. The value must be quoted: a bare M is
        // shorter than three characters, reads as empty and also gives 8.
        SPACING = EqualsNoCase(v, "m") ? 16 : EqualsNoCase(v, "c") ? 32 : 8;
        return 1;
    }
    return codePageRanges.ParseProperty(key, value);
}

// Empty strings and zero numbers are mostly left out, so the lines hold only fields that say
// something. The encoding has no property and is not written here.
void CStyleInfo::WriteProperties(CPropertiesList& list) const
{
    WriteStringProperty(list, "WEIGHT_NAME", WEIGHT_NAME.c_str());
    WriteSlantProperty(list, "SLANT", SLANT);
    WriteStringProperty(list, "SETWIDTH_NAME", SETWIDTH_NAME.c_str());
    // An XLFD field: written also when empty, as X fonts carry it.
    if (ADD_STYLE_NAME.empty())
        list.AppendLine("ADD_STYLE_NAME \"\"");
    else
        WriteStringProperty(list, "ADD_STYLE_NAME", ADD_STYLE_NAME.c_str());
    // A SPACING other than 8, 16 or 32 passes null, for which no line is written.
    WriteStringProperty(list, "SPACING", SPACING == 8 ? "P" : SPACING == 16 ? "M" : SPACING == 32 ? "C" : nullptr);
    WriteIntProperty(list, "WEIGHT", WEIGHT, true);
    WriteStringProperty(list, "FACE_NAME", FACE_NAME.c_str());
    WriteIntProperty(list, "RELATIVE_SETWIDTH", RELATIVE_SETWIDTH, true);
    WriteIntProperty(list, "RELATIVE_WEIGHT", RELATIVE_WEIGHT, true);
    WriteIntProperty(list, "DESTINATION", DESTINATION, true);
    WriteStringProperty(list, "VERSION", VERSION.c_str());
    WriteIntProperty(list, "HI_VERSION", HI_VERSION, true);
    WriteIntProperty(list, "LO_VERSION", LO_VERSION, true);
    WriteStringProperty(list, "UNIQUE_FONT_ID", UNIQUE_FONT_ID.c_str());
    WriteStringProperty(list, "MENU_NAME", MENU_NAME.c_str());
    WriteStringProperty(list, "FONT_NAME", FONT_NAME.c_str());
    WriteIntProperty(list, "MAC_FONT_STYLE", MAC_FONT_STYLE, true);
    codePageRanges.WriteProperties(list);
}

// Writes the strings, the numbers as 32-bit words, the code page words and then the encoding, led
// by a byte that says whether there is one.
void CStyleInfo::Write(LStream& s) const
{
    PutString(s, ADD_STYLE_NAME);
    PutString(s, WEIGHT_NAME);
    PutString(s, SETWIDTH_NAME);
    PutString(s, FACE_NAME);
    PutString(s, FONT_NAME);
    PutString(s, MENU_NAME);
    PutString(s, UNIQUE_FONT_ID);
    PutString(s, VERSION);
    PutU32(s, static_cast<uint32_t>(HI_VERSION));
    PutU32(s, static_cast<uint32_t>(LO_VERSION));
    PutU32(s, static_cast<uint32_t>(SLANT));
    PutU32(s, static_cast<uint32_t>(WEIGHT));
    PutU32(s, static_cast<uint32_t>(DESTINATION));
    PutU32(s, static_cast<uint32_t>(RELATIVE_SETWIDTH));
    PutU32(s, static_cast<uint32_t>(RELATIVE_WEIGHT));
    PutU32(s, static_cast<uint32_t>(SPACING));
    PutU32(s, static_cast<uint32_t>(MAC_FONT_STYLE));
    codePageRanges.Write(s);
    PutU8(s, mEncoding ? 1 : 0);
    if (mEncoding)
    {
        int32_t n = mEncoding->GetCount();
        PutU32(s, static_cast<uint32_t>(n));
        for (int32_t slot = 0; slot < n; ++slot)
        {
            const char* name = mEncoding->GetName(slot);
            // Only named slots are stored, each with its number. The gaps are not in the stream,
            // so the count above is needed to restore the size.
            if (!name)
                continue;
            PutU32(s, static_cast<uint32_t>(slot));
            PutString(s, name);
        }
        // Ends the pairs. Read sees it as slot -1, which no real slot can be.
        PutU32(s, 0xFFFFFFFFu);
    }
}

// Reads in the exact order of Write. The fields are set as they come, so an exception part way
// leaves the earlier ones with new values and the later ones with old.
void CStyleInfo::Read(LStream& s)
{
    ADD_STYLE_NAME = GetString(s);
    WEIGHT_NAME = GetString(s);
    SETWIDTH_NAME = GetString(s);
    FACE_NAME = GetString(s);
    FONT_NAME = GetString(s);
    MENU_NAME = GetString(s);
    UNIQUE_FONT_ID = GetString(s);
    VERSION = GetString(s);
    HI_VERSION = static_cast<int32_t>(GetU32(s));
    LO_VERSION = static_cast<int32_t>(GetU32(s));
    SLANT = static_cast<int32_t>(GetU32(s));
    WEIGHT = static_cast<int32_t>(GetU32(s));
    DESTINATION = static_cast<int32_t>(GetU32(s));
    RELATIVE_SETWIDTH = static_cast<int32_t>(GetU32(s));
    RELATIVE_WEIGHT = static_cast<int32_t>(GetU32(s));
    SPACING = static_cast<int32_t>(GetU32(s));
    MAC_FONT_STYLE = static_cast<int32_t>(GetU32(s));
    codePageRanges.Read(s);
    uint8_t present = GetU8(s);
    delete mEncoding;
    // Cleared before the encoding is read, so that a failure below leaves the style without an
    // encoding instead of with a deleted one.
    mEncoding = nullptr;
    if (present)
    {
        auto* enc = new ENCODING();
        try
        {
            uint32_t n = GetU32(s);
            // Slot numbers beyond what an encoding may hold end the list.
            int64_t limit = std::min<int64_t>(n, ENCODING::kMaxSlots);
            // An unnamed last slot has no pair in the stream, so the count alone tells of it; it
            // is set to a null name ahead of the pairs.
            if (limit > ENCODING::kSlots)
                enc->SetName(static_cast<int32_t>(limit - 1), nullptr);
            for (;;)
            {
                int32_t slot = static_cast<int32_t>(GetU32(s));
                // The end mark turns into -1 and stops the loop here. A slot at or above the limit
                // stops it too, before SetName can get it.
                if (slot < 0 || slot >= limit)
                    break;
                std::string name = GetString(s);
                enc->SetName(slot, name.c_str());
            }
            // Runs once, after the last name is in place.
            enc->UpdateCodes();
        }
        catch (...)
        {
            // Until the end of the try block nothing else owns the encoding, so it is freed here
            // before the exception goes on to the caller.
            delete enc;
            throw;
        }
        // The style takes the encoding only once it has been read completely.
        mEncoding = enc;
    }
}
