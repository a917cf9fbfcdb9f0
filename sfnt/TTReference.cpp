/*
 * Holds the fixed reference data about sfnt fonts (table tags, class names, Unicode ranges, code
 * pages, vendors, languages, glyph names) and the lookups over it. The Get functions take a row
 * number and answer a pointer to static data, or nullptr past the end, which is also how the Find
 * functions know when to stop walking a table. The Find functions answer a row number or -1. Two
 * tables are finished at run time: the known table tags are filled in from a parallel list, and
 * the family class rows are built on first use. The remaining functions convert between single
 * bytes and Unicode for Windows 1252 and Mac Roman.
 */
#include "sfnt/TTReference.h"

#include <cstring>
#include <string>
#include <vector>

#include "sfnt/TTF_TABLE.h"

namespace {

// The tags start at 0 and are filled by InitKnownTableTags from kKnownTags at the same index. The
// two lists must therefore keep the same order and length; moving a row in just one of them puts a
// description under the wrong tag.
TTKnownTableEntry gKnownTables[kKnownTableCount] = {
    {0, "Embedded bitmap data"},
    {0, "Embedded bitmap location data"},
    {0, "Embedded bitmap scaling data"},
    {0, "OpenType GDEF table"},
    {0, "OpenType GPOS table"},
    {0, "OpenType GSUB table"},
    {0, "Linear threshold table"},
    {0, "OS/2 and Windows specific metrics"},
    {0, "PCL5"},
    {0, "Vertical Device Metrics table"},
    {0, "Embedded bitmap data"},
    {0, "Embedded bitmap location data"},
    {0, "character to glyph mapping"},
    {0, "Control Value Table"},
    {0, "font program"},
    {0, "grid-fit and scan conv. proc.(grayscale)"},
    {0, "glyph data"},
    {0, "horizontal device metrics"},
    {0, "font header"},
    {0, "Apple bitmap only font header"},
    {0, "horizontal header"},
    {0, "horizontal metrics"},
    {0, "kerning"},
    {0, "index to location"},
    {0, "maximum profile"},
    {0, "metarmophosis table"},
    {0, "naming table"},
    {0, "PostStript information"},
    {0, "CVT program"},
    {0, "vertical header"},
    {0, "vertical metrics"},
};

// Parallel to gKnownTables. TTTag takes exactly four characters, so a shorter tag is padded with a
// space, as in "cvt ".
const uint32_t kKnownTags[kKnownTableCount] = {
    TTTag("EBDT"), TTTag("EBLC"), TTTag("EBSC"), TTTag("GDEF"), TTTag("GPOS"), TTTag("GSUB"), TTTag("LTSH"),
    TTTag("OS/2"), TTTag("PCLT"), TTTag("VDMX"), TTTag("bdat"), TTTag("bloc"), TTTag("cmap"), TTTag("cvt "),
    TTTag("fpgm"), TTTag("gasp"), TTTag("glyf"), TTTag("hdmx"), TTTag("head"), TTTag("bhed"), TTTag("hhea"),
    TTTag("hmtx"), TTTag("kern"), TTTag("loca"), TTTag("maxp"), TTTag("mort"), TTTag("name"), TTTag("post"),
    TTTag("prep"), TTTag("vhea"), TTTag("vmtx"),
};

// Its constructor fills in the tags while this unit's globals are set up. Static objects in other
// units may run earlier, which is why GetKnownTableEntry checks again.
struct KnownInit {
    KnownInit() { InitKnownTableTags(); }
} gKnownInit;

// Rows are found by position, not by weight: row 3 holds 400, "Normal". Code that has a weight
// must search the keys or work out the row, which here is weight / 100 - 1.
const TTKeyNameEntry kWeights[] = {{100, "Thin"},       {200, "Extra-light"}, {300, "Light"},
                                   {400, "Normal"},     {500, "Medium"},      {600, "Semi-bold"},
                                   {700, "Bold"},       {800, "Extra-bold"},  {900, "Black"}};
// The keys run from 1 to 9 while rows count from 0, so width class 5, "Medium", is row 4.
const TTKeyNameEntry kWidths[] = {{1, "Ultra-condensed"}, {2, "Extra-condensed"}, {3, "Condensed"},
                                  {4, "Semi-condensed"},  {5, "Medium"},          {6, "Semi-expanded"},
                                  {7, "Expanded"},        {8, "Extra-expanded"},  {9, "Ultra-expanded"}};
// Here key and row number agree, from 0 to 7. A new row has to keep that order if callers are to
// go on using an id as the row.
const TTKeyNameEntry kNameIds[] = {{0, "Copyright"},    {1, "FontFamily"}, {2, "FontSubfamily"},
                                   {3, "FontId"},       {4, "FullFontName"}, {5, "Version"},
                                   {6, "PostscriptName"}, {7, "Trademark"}};

// One family class before it is spread out into rows. The position in sub is the subclass number;
// the texts for 0 and 15 come from FamilyTable, so entries there would not be used.
struct FamilyClassDef {
    int cls;
    const char* name; // null: a single row
    const char* sub[16];
};

// Classes 0 to 14 in order. A null name makes a single row for the whole class. Lists shorter than
// 16 are filled up with null pointers, and a null between two names, as at 7 and 8 of "Sans
// Serifs", becomes a reserved row in its right place.
const FamilyClassDef kFamilyDefs[] = {
    {0, nullptr, {}},
    {1, "Oldstyle Serifs", {nullptr, "IBM Rounded Legibility", "Garalde", "Venetian", "Modified Venetian", "Dutch Modern", "Dutch Traditional", "Contemporary", "Calligraphic"}},
    {2, "Traditional Serifs", {nullptr, "Direct Line", "Script"}},
    {3, "Modern Serifs", {nullptr, "Italian", "Script"}},
    {4, "Clarendon Serifs", {nullptr, "Clarendon", "Modern", "Traditional", "Newspaper", "Stub Serif", "Monotone", "Typewriter"}},
    {5, "Slab Serifs", {nullptr, "Monotone", "Humanist", "Geometric", "Swiss", "Typewriter"}},
    {6, nullptr, {}},
    {7, "Freeform Serifs", {nullptr, "Modern"}},
    {8, "Sans Serifs", {nullptr, "IBM Neo-grotesque Gothic", "Humanist", "Low-x Round Geometric", "High-x Round Geometric", "Neo-grotesque Gothic", "Modified Neo-grotesque Gothic", nullptr, nullptr, "Typewriter Neo-grotesque Gothic", "Matrix"}},
    {9, "Ornamental", {nullptr, "Engraver", "Black Letter", "Decorative", "Three Dimensional"}},
    {10, "Scripts", {nullptr, "Uncial", "Brush Joined", "Formal Joined", "Monotone Joined", "Calligraphic", "Brush Unjoined", "Formal Unjoined", "Monotone Unjoined"}},
    {11, nullptr, {}},
    {12, "Symbolic", {nullptr, nullptr, nullptr, "Mixed Serif", nullptr, nullptr, "Oldstyle Serif", "Neo-grotesque Sans Serif"}},
    {13, nullptr, {}},
    {14, nullptr, {}},
};

// Spreads kFamilyDefs into flat rows. The rows point at text owned by names, so the two vectors
// must live together, and names must not change once the pointers are set. A copied FamilyTable
// would have rows that still point into the original, so it is handed out by reference.
struct FamilyTable {
    std::vector<std::string> names;
    std::vector<TTFamilyClassEntry> rows;
    FamilyTable()
    {
        // Five classes without a name give one row each and ten named ones give 16 each, 165 rows
        // in all. Class 0 is row 0, class 1 takes rows 1 to 16, and class 2 starts at row 17.
        for (const auto& d : kFamilyDefs) {
            if (!d.name) {
                names.push_back(d.cls == 0 ? "No Classification" : "reserved (" + std::to_string(d.cls) + ")");
                // The class sits in the high byte, so class 6 gives 0x0600. The name stays null
                // until the loop at the end of the constructor.
                rows.push_back({static_cast<uint16_t>(d.cls << 8), 0, nullptr});
                continue;
            }
            for (int s = 0; s < 16; ++s) {
                std::string sub;
                // Subclasses 0 and 15 have the same text in every named class, and gaps are
                // numbered: class 1 names 1 to 8, so its subclass 9 reads "Oldstyle Serifs,
                // reserved (9)". Subclasses 13 and 14 of class 1 have a tab instead of a space
                // before the bracket, which matters to code that compares or prints these texts.
                if (s == 0)
                    sub = "No Classification";
                else if (s == 15)
                    sub = "Miscellaneous";
                else if (d.sub[s])
                    sub = d.sub[s];
                else
                    sub = std::string("reserved") + ((d.cls == 1 && (s == 13 || s == 14)) ? "\t" : " ") + "(" +
                          std::to_string(s) + ")";
                names.push_back(std::string(d.name) + ", " + sub);
                // The class goes in the high byte and the subclass in the low one: class 8,
                // subclass 1 is 0x0801, "Sans Serifs, IBM Neo-grotesque Gothic".
                rows.push_back({static_cast<uint16_t>((d.cls << 8) | s), 0, nullptr});
            }
        }
        // The pointers are taken only after the last push_back. Growing the vector moves its
        // strings, and a short string can keep its characters inside the object itself, so a
        // pointer taken earlier could be left dangling.
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].name = names[i].c_str();
    }
};

// The table is built on the first call, and the language guarantees that this happens once even
// with several threads. It also lets other static objects ask for rows before this unit's own
// globals are ready.
const FamilyTable& Families()
{
    static const FamilyTable t;
    return t;
}

// One row for each of the ten PANOSE digits, in the order they are stored in the font. The digit's
// value is the index into the row's 16 names: in the third row, "Weight", a value of 8 gives
// "Bold".
const TTPanoseEntry kPanose[] = {
    {"Family Kind", {"Any", "No Fit", "Text and Display", "Script", "Decorative", "Pictorial", "", "", "", "", "", "", "", "", "", ""}},
    {"Serif Style", {"Any", "No Fit", "Cove", "Obtuse Cove", "Square Cove", "Obtuse Square Cove", "Square", "Thin", "Bone", "Exaggerated", "Triangle", "Normal Sans", "Obtuse Sans", "Perp sans", "Flared", "Rounded"}},
    {"Weight", {"Any", "No Fit", "Veru Light", "Light", "Thin", "Book", "Medium", "Demi", "Bold", "Heavy", "Black", "Nord", "", "", "", ""}},
    {"Proportion", {"Any", "No Fit", "Old Style", "Modern", "Even width", "Expanded", "Condensed", "Very Expanded", "Very Condensed", "Monospaced", "", "", "", "", "", ""}},
    {"Contrast", {"Any", "No Fit", "None", "Very Low", "Low", "Medium Low", "Medium", "Medium High", "High", "Very High", "", "", "", "", "", ""}},
    {"Stroke Variation", {"Any", "No Fit", "Gradual/Diagonal", "Gradual/Transitional", "Gradual/Vertical", "Gradual/Horizontal", "Rapid/Vertical", "Rapid/Horizontal", "Instant/Vertical", "", "", "", "", "", "", ""}},
    {"Arm Style", {"Any", "No Fit", "Straight Arms/Horizontal", "Straight Arms/Wedge", "Straight Arms/Vertical", "Straight Arms/Single Serif", "Straight Arms/Double Serif", "Non-Straight Arms/Horizontal", "Non-Straight Arms/Wedge", "Non-Straight Arms/Vertical", "Non-Straight Arms/Single Serif", "Non-Straight Arms/Double Serif", "", "", "", ""}},
    {"Letterform", {"Any", "No Fit", "Normal/Contact", "Normal/Weighted", "Normal/Boxed", "Normal/Flattened", "Normal/Rounded", "Normal/Off Center", "Normal/Square", "Oblique/Contact", "Oblique/Weighted", "Oblique/Boxed", "Oblique/Flattened", "Oblique/Rounded", "Oblique/Off Center", "Oblique/Square"}},
    {"Midline", {"Any", "No Fit", "Standard/Trimmed", "Standard/Pointed", "Standard/Serifed", "High/Trimmed", "High/Pointed", "High/Serifed", "Constant/Trimmed", "Constant/Pointed", "Constant/Serifed", "Low/Trimmed", "Low/Pointed", "Low/Serifed", "", ""}},
    {"X-height", {"Any", "No Fit", "Constant/Small", "Constant/Standard", "Constant/Large", "Ducking/Small", "Ducking/Standard", "Ducking/Large", "", "", "", "", "", "", "", ""}},
};

// The first column is the Unicode range bit, then come the first and last code points, both
// included. The row number isn't the bit: bit 8 has no row, so "Cyrillic", bit 9, is row 8. A bit
// can also have several rows, as 59 has six and 51 and 61 have two each. Rows aren't sorted by
// code point, so a search can't stop early, and 0xFFFF lies both in the row of bit 57 and in the
// last row, whose -1 stands for no bit.
const TTUnicodeRangeEntry kUnicodeRanges[] = {
    {0, 0x0000, 0x007F, "Basic Latin"}, {1, 0x0080, 0x00FF, "Latin-1 Supplement"}, {2, 0x0100, 0x017F, "Latin Extended-A"},
    {3, 0x0180, 0x024F, "Latin Extended-B"}, {4, 0x0250, 0x02AF, "IPA Extensions"}, {5, 0x02B0, 0x02FF, "Spacing Modifier Letters"},
    {6, 0x0300, 0x036F, "Combining Diacritical Marks"}, {7, 0x0370, 0x03FF, "Greek"}, {9, 0x0400, 0x04FF, "Cyrillic"},
    {10, 0x0530, 0x058F, "Armenian"}, {11, 0x0590, 0x05FF, "Hebrew"}, {13, 0x0600, 0x06FF, "Arabic"},
    {15, 0x0900, 0x097F, "Devanagari"}, {16, 0x0980, 0x09FF, "Bengali"}, {17, 0x0A00, 0x0A7F, "Gurmukhi"},
    {18, 0x0A80, 0x0AFF, "Gujarati"}, {19, 0x0B00, 0x0B7F, "Oriya"}, {20, 0x0B80, 0x0BFF, "Tamil"},
    {21, 0x0C00, 0x0C7F, "Telugu"}, {22, 0x0C80, 0x0CFF, "Kannada"}, {23, 0x0D00, 0x0D7F, "Malayalam"},
    {24, 0x0E00, 0x0E7F, "Thai"}, {25, 0x0E80, 0x0EFF, "Lao"}, {26, 0x10A0, 0x10FF, "Georgian"},
    {28, 0x1100, 0x11FF, "Hangul Jamo"}, {29, 0x1E00, 0x1EFF, "Latin Extended Additional"}, {30, 0x1F00, 0x1FFF, "Greek Extended"},
    {31, 0x2000, 0x206F, "General Punctuation"}, {32, 0x2070, 0x209F, "Superscripts and Subscripts"}, {33, 0x20A0, 0x20CF, "Currency Symbols"},
    {34, 0x20D0, 0x20FF, "Combining Marks for Symbols"}, {35, 0x2100, 0x214F, "Letterlike Symbols"}, {36, 0x2150, 0x218F, "Number Forms"},
    {37, 0x2190, 0x21FF, "Arrows"}, {38, 0x2200, 0x22FF, "Mathematical Operators"}, {39, 0x2300, 0x23FF, "Miscellaneous Technical"},
    {40, 0x2400, 0x243F, "Control Pictures"}, {41, 0x2440, 0x245F, "Optical Character Recognition"}, {42, 0x2460, 0x24FF, "Enclosed Alphanumerics"},
    {43, 0x2500, 0x257F, "Box Drawing"}, {44, 0x2580, 0x259F, "Block Elements"}, {45, 0x25A0, 0x25FF, "Geometric Shapes"},
    {46, 0x2600, 0x26FF, "Miscellaneous Symbols"}, {47, 0x2700, 0x27BF, "Dingbats"}, {48, 0x3000, 0x303F, "CJK Symbols and Punctuation"},
    {49, 0x3040, 0x309F, "Hiragana"}, {50, 0x30A0, 0x30FF, "Katakana"}, {51, 0x3100, 0x312F, "Bopomofo"},
    {52, 0x3130, 0x318F, "Hangul Compatibility Jamo"}, {51, 0x31A0, 0x31BF, "Bopomofo Extended"}, {54, 0x3200, 0x32FF, "Enclosed CJK Letters and Months"},
    {55, 0x3300, 0x33FF, "CJK Compatibility"}, {56, 0xAC00, 0xD7AF, "Hangul Syllables"}, {57, 0xFFFF, 0xFFFF, "Non-Plane 0"},
    {59, 0x4E00, 0x9FFF, "CJK Unified Ideographs"}, {59, 0x2E80, 0x2EFF, "CJK Radicals Supplement"}, {59, 0x2F00, 0x2FDF, "Kangxi Radicals"},
    {59, 0x2FF0, 0x2FFF, "Ideographic Description Characters"}, {59, 0x3400, 0x4DBF, "CJK Unified Ideograph Extension A"}, {59, 0x20000, 0x2A6DF, "CJK Unified Ideographs Extension B"},
    {60, 0xE000, 0xF8FF, "Private Use"}, {61, 0xF900, 0xFAFF, "CJK Compatibility Ideographs"}, {61, 0x2F800, 0x2FA1F, "CJK Compatibility Ideographs Supplement"},
    {62, 0xFB00, 0xFB4F, "Alphabetic Presentation Forms"}, {63, 0xFB50, 0xFDFF, "Arabic Presentation Forms-A"}, {64, 0xFE20, 0xFE2F, "Combining Half Marks"},
    {65, 0xFE30, 0xFE4F, "CJK Compatibility Forms"}, {66, 0xFE50, 0xFE6F, "Small Form Variants"}, {67, 0xFE70, 0xFEFE, "Arabic Presentation Forms-B"},
    {68, 0xFF00, 0xFFEF, "Halfwidth and Fullwidth Forms"}, {69, 0xFEFF, 0xFEFF, "Specials"}, {70, 0x0F00, 0x0FFF, "Tibetan"},
    {71, 0x0700, 0x074F, "Syriac"}, {72, 0x0780, 0x07BF, "Thaana"}, {73, 0x0D80, 0x0DFF, "Sinhala"},
    {74, 0x1000, 0x109F, "Myanmar"}, {75, 0x1200, 0x137F, "Ethiopic"}, {76, 0x13A0, 0x13FF, "Cherokee"},
    {77, 0x1400, 0x167F, "Canadian Aboriginal Syllabics"}, {78, 0x1680, 0x169F, "Ogham"}, {79, 0x16A0, 0x16FF, "Runic"},
    {80, 0x1780, 0x17FF, "Khmer"}, {81, 0x1800, 0x18AF, "Mongolian"}, {82, 0x2800, 0x28FF, "Braille Patterns"},
    {83, 0xA000, 0xA4CF, "Yi Syllables"}, {84, 0x1700, 0x177F, "Tagalog, Hanunoo, Buhid, Tagbanwa"}, {91, 0xFE00, 0xFE0F, "Variation Selectors"},
    {85, 0x10300, 0x1032F, "Old Italic"}, {86, 0x10330, 0x1034F, "Gothic"}, {87, 0x10400, 0x1044F, "Deseret"},
    {88, 0x1D000, 0x1D1FF, "Byzantine Musical Symbols, Musical Symbols"}, {89, 0x1D400, 0x1D7FF, "Mathematical Alphanumeric Symbols"}, {90, 0xF0000, 0x10FFFD, "Private Use (plane 15 and 16)"},
    {92, 0xE0000, 0xE007F, "Tags"}, {-1, 0xFFFE, 0xFFFF, "Reserved"},
};

// The position of a row counts, so reserved rows have to stay as place holders; "IBM Greek", for
// instance, is row 48. A page number of 0 means the row has none. It appears on the reserved rows
// and on the Macintosh and symbol rows alike, so 0 can't be used to search for a row.
const TTCodePageRangeEntry kCodePages[64] = {
    {1252, "Latin 1"}, {1250, "Latin 2: Eastern Europe"}, {1251, "Cyrillic"}, {1253, "Greek"}, {1254, "Turkish"},
    {1255, "Hebrew"}, {1256, "Arabic"}, {1257, "Windows Baltic"},
    {0, "Reserved for Alternate ANSI - 1"}, {0, "Reserved for Alternate ANSI - 2"}, {0, "Reserved for Alternate ANSI - 3"},
    {0, "Reserved for Alternate ANSI - 4"}, {0, "Reserved for Alternate ANSI - 5"}, {0, "Reserved for Alternate ANSI - 6"},
    {0, "Reserved for Alternate ANSI - 7"}, {0, "Reserved for Alternate ANSI - 8"}, {0, "Reserved for Alternate ANSI - 9"},
    {874, "Thai"}, {932, "JIS/Japan"}, {936, "Chinese: Simplified chars--PRC and Singapore"}, {949, "Korean Wansung"},
    {950, "Chinese: Traditional chars--Taiwan and Hong Kong"},
    {0, "Reserved for Alternate ANSI and OEM - 1"}, {0, "Reserved for Alternate ANSI and OEM - 2"},
    {0, "Reserved for Alternate ANSI and OEM - 3"}, {0, "Reserved for Alternate ANSI and OEM - 4"},
    {0, "Reserved for Alternate ANSI and OEM - 5"}, {0, "Reserved for Alternate ANSI and OEM - 6"},
    {0, "Reserved for Alternate ANSI and OEM - 7"}, {0, "Reserved for Alternate ANSI and OEM - 8"},
    {0, "Macintosh Character Set (Standard Roman)"}, {0, "Symbol Character Set"},
    {0, "Reserved for OEM - 1"}, {0, "Reserved for OEM - 2"}, {0, "Reserved for OEM - 3"}, {0, "Reserved for OEM - 4"},
    {0, "Reserved for OEM - 5"}, {0, "Reserved for OEM - 6"}, {0, "Reserved for OEM - 7"}, {0, "Reserved for OEM - 8"},
    {0, "Reserved for OEM - 9"}, {0, "Reserved for OEM - 10"}, {0, "Reserved for OEM - 11"}, {0, "Reserved for OEM - 12"},
    {0, "Reserved for OEM - 13"}, {0, "Reserved for OEM - 14"}, {0, "Reserved for OEM - 15"}, {0, "Reserved for OEM - 16"},
    {869, "IBM Greek"}, {866, "MS-DOS Russian"}, {865, "MS-DOS Nordic"}, {864, "Arabic"}, {863, "MS-DOS Canadian French"},
    {862, "Hebrew"}, {861, "MS-DOS Icelandic"}, {860, "MS-DOS Portuguese"}, {857, "IBM Turkish"},
    {855, "IBM Cyrillic; primarily Russian"}, {852, "Latin 2"}, {775, "MS-DOS Baltic"}, {737, "Greek; former 437 G"},
    {708, "Arabic; ASMO 708"}, {850, "WE/Latin 1"}, {437, "US"},
};

// Vendor ids are four characters padded with spaces, but "NEC" and "URW" are written with three.
// Compare ids through TTRecordKey, which supplies the missing space, and not as plain strings.
const TTVendorEntry kVendors[] = {
    {"AGFA", "AGFA Compugraphic"}, {"ADBE", "Adobe"}, {"APPL", "Apple"}, {"ALTS", "Altsys"}, {"B&H ", "Bigelow & Holmes"},
    {"BERT", "Berthold"}, {"BITS", "Bitstream"}, {"CANO", "Canon"}, {"DTC ", "Digital Typeface Corp."}, {"ELSE", "Elseware"},
    {"EPSN", "Epson"}, {"GLYF", "Glyph Systems"}, {"GPI ", "Gamma Productions, Inc."}, {"HP  ", "Hewlett-Packard"},
    {"HY  ", "HanYang System"}, {"IBM ", "IBM"}, {"IMPR", "Impress"}, {"KATF", "Kingsley/ATF"}, {"LANS", "Lanston Type Co., Ltd."},
    {"LETR", "Letraset"}, {"LINO", "Linotype"}, {"LTRX", "Lighttracks"}, {"MACR", "Macromedia"}, {"MONO", "Monotype"},
    {"MLGC", "Micrologic Software"}, {"MS  ", "Microsoft"}, {"NEC", "NEC"}, {"PRFS", "Production First Software"},
    {"QMSI", "QMS/Imagen"}, {"SFUN", "Soft Union"}, {"SWFT", "Swfte International"}, {"TILD", "SIA Tilde"}, {"URW", "URW"},
    {"ZSFT", "ZSoft"},
};

// Encoding numbers start again for each platform, so only the pair of the first two columns picks
// out a row: encoding 1 is "Unicode 1.1", "Japanese", "ISO 10646" or "Unicode" for platforms 0 to
// 3. Within the Microsoft rows encoding 4 stands before 3, so a position can't be worked out from
// the ids.
const TTPlatformEncodingEntry kPlatformEncodings[] = {
    {0, 0, 0, "Unicode", "Unicode 1.0"}, {0, 1, 0, "Unicode", "Unicode 1.1"}, {0, 2, 0, "Unicode", "ISO 10646:1993"},
    {0, 3, 0, "Unicode", "Unicode 2.0"}, {1, 0, 0, "Macintosh", "Roman"}, {1, 1, 0, "Macintosh", "Japanese"},
    {1, 2, 0, "Macintosh", "Chinese (traditional)"}, {1, 3, 0, "Macintosh", "Korean"}, {1, 4, 0, "Macintosh", "Arabic"},
    {1, 5, 0, "Macintosh", "Hebrew"}, {1, 6, 0, "Macintosh", "Greek"}, {1, 7, 0, "Macintosh", "Russian"},
    {1, 8, 0, "Macintosh", "RSymbol"}, {1, 9, 0, "Macintosh", "Devanagari"}, {1, 10, 0, "Macintosh", "Gurmukhi"},
    {1, 11, 0, "Macintosh", "Gujarati"}, {1, 12, 0, "Macintosh", "Oriya"}, {1, 13, 0, "Macintosh", "Bengali"},
    {1, 14, 0, "Macintosh", "Tamil"}, {1, 15, 0, "Macintosh", "Telugu"}, {1, 16, 0, "Macintosh", "Kannada"},
    {1, 17, 0, "Macintosh", "Malayalam"}, {1, 18, 0, "Macintosh", "Sinhalese"}, {1, 19, 0, "Macintosh", "Burmese"},
    {1, 20, 0, "Macintosh", "Khmer"}, {1, 21, 0, "Macintosh", "Thai"}, {1, 22, 0, "Macintosh", "Laotian"},
    {1, 23, 0, "Macintosh", "Georgian"}, {1, 24, 0, "Macintosh", "Armenian"}, {1, 25, 0, "Macintosh", "Chinese (simplified)"},
    {1, 26, 0, "Macintosh", "Tibetan"}, {1, 27, 0, "Macintosh", "Mongolian"}, {1, 28, 0, "Macintosh", "Geez"},
    {1, 29, 0, "Macintosh", "Slavic"}, {1, 30, 0, "Macintosh", "Vietnamese"}, {1, 31, 0, "Macintosh", "Sindhi"},
    {1, 32, 0, "Macintosh", "Uninterp"}, {2, 0, 0, "ISO", "7-bit ASCII"}, {2, 1, 0, "ISO", "ISO 10646"},
    {2, 2, 0, "ISO", "ISO 8859-1"}, {3, 0, 4, "Microsoft", "Symbol"}, {3, 1, 4, "Microsoft", "Unicode"},
    {3, 2, 2, "Microsoft", "ShiftJIS"}, {3, 4, 4, "Microsoft", "PRC"}, {3, 3, 4, "Microsoft", "Big5"},
    {3, 5, 2, "Microsoft", "Wansung"}, {3, 6, 4, "Microsoft", "Johab"}, {3, 10, 12, "Microsoft", "UCS4"},
};

// MAC and WIN expand to a braced row with the platform id and name filled in, so they fit only
// inside an initializer list. Both are undefined right after the table to keep such short names
// from reaching later code.
#define MAC(id, n) {1, id, "Macintosh", n}
#define WIN(id, n) {3, id, "Microsoft", n}
// Language ids have a meaning only together with their platform. Macintosh ids are small running
// numbers, while a Microsoft id holds the language in its low 10 bits and the regional variant
// above them: 1033 is 0x0409 and 2057 is 0x0809, both English (9), with variants 1 and 2.
const TTLanguageEntry kLanguages[] = {
    MAC(0, "English"), MAC(1, "French"), MAC(2, "German"), MAC(3, "Italian"), MAC(4, "Dutch"), MAC(5, "Swedish"),
    MAC(6, "Spanish"), MAC(7, "Danish"), MAC(8, "Portuguese"), MAC(9, "Norwegian"), MAC(10, "Hebrew"),
    MAC(11, "Japanese"), MAC(12, "Arabic"), MAC(13, "Finnish"), MAC(14, "Greek"), MAC(15, "Icelandic"),
    MAC(16, "Maltese"), MAC(17, "Turkish"), MAC(18, "Yugosalvian"), MAC(19, "Chinese"), MAC(20, "Urdu"),
    MAC(21, "Hindi"), MAC(22, "Thai"),
    WIN(1052, "Albanian"), WIN(1069, "Basque"), WIN(1059, "Byelorussian"), WIN(1026, "Bulgarian"), WIN(1027, "Catalan"),
    WIN(1050, "Croatian"), WIN(1029, "Czech"), WIN(1030, "Danish"), WIN(1043, "Dutch (Standard)"),
    WIN(2067, "Dutch (Flemish)"), WIN(1033, "English (American)"), WIN(2057, "English (British)"),
    WIN(3081, "English (Australian)"), WIN(4105, "English (Canadian)"), WIN(5129, "English (New Zealand)"),
    WIN(6153, "English (Ireland)"), WIN(1061, "Estonian"), WIN(1035, "Finnish"), WIN(1036, "French (Standard)"),
    WIN(2060, "French (Belgian)"), WIN(3084, "French (Canadian)"), WIN(4108, "French (Swiss)"),
    WIN(5132, "French (Luxembourg)"), WIN(1031, "German (Standard)"), WIN(2055, "German (Swiss)"),
    WIN(3079, "German (Austrian)"), WIN(4103, "German (Luxembourg)"), WIN(5127, "German (Liechtenstein)"),
    WIN(1032, "Greek"), WIN(1038, "Hungarian"), WIN(1039, "Icelandic"), WIN(1040, "Italian (Standard)"),
    WIN(2064, "Italian (Swiss)"), WIN(1062, "Latvian"), WIN(1063, "Lithuanian"), WIN(1071, "Macedonian"),
    WIN(1044, "Norwegian (Bokmal)"), WIN(2068, "Norwegian (Nynorsk)"), WIN(1045, "Polish"),
    WIN(1046, "Portuguese (Brazilian)"), WIN(2070, "Portuguese (Standard)"), WIN(1048, "Romanian"),
    WIN(1049, "Russian"), WIN(1051, "Slovak"), WIN(1060, "Slovenian"), WIN(1034, "Spanish (Traditional Sort)"),
    WIN(2058, "Spanish (Mexican)"), WIN(3082, "Spanish (Modern Sort)"), WIN(1053, "Swedish"), WIN(1055, "Turkish"),
    WIN(1058, "Ukrainian"), WIN(1041, "Japanese"), WIN(1028, "Chinese Taiwan"), WIN(2052, "Chinese PRC"),
    WIN(3076, "Chinese Hong-Kong"), WIN(4100, "Chinese Singapore"), WIN(5124, "Chinese Macau"), WIN(1042, "Korean"),
};
#undef MAC
#undef WIN

// Code points for bytes 0x80 to 0x9F, indexed by byte - 0x80. This differs from kWin1252High in
// three places: 0x80, 0x8E and 0x9E map to themselves here, but to the euro sign and the two forms
// of Z with caron there. The tables serve different functions, so they can't be merged without
// changing results.
const uint16_t kCp1252High[32] = {
    0x0080, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x008E, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178,
};
// Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character in Windows 1252 and map to the control
// code of the same value, so they survive a trip to Unicode and back.
const uint16_t kWin1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
// Code points for bytes 0x80 to 0xFF, indexed by byte - 0x80. Byte 0xDB is the euro sign, 0x20AC,
// and byte 0xF0 maps to 0xF8FF in the private use area.
const uint16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// The standard Macintosh glyph order, where the position of a name is its index, so rows can't be
// moved or inserted. Printable ASCII sits at its code minus 29: "A" is 65 - 29 = 36 and "a" is 97
// - 29 = 68. Mac Roman bytes from 0x80 follow at the byte minus 30, and "Lslash" at 226 starts the
// rest. The count must match the list, since a larger one would leave null entries that
// FindStandardGlyphName passes to strcmp.
const char* const kStandardNames[kStandardGlyphCount] = {
    ".notdef",
    ".null",
    "nonmarkingreturn",
    "space",
    "exclam",
    "quotedbl",
    "numbersign",
    "dollar",
    "percent",
    "ampersand",
    "quotesingle",
    "parenleft",
    "parenright",
    "asterisk",
    "plus",
    "comma",
    "hyphen",
    "period",
    "slash",
    "zero",
    "one",
    "two",
    "three",
    "four",
    "five",
    "six",
    "seven",
    "eight",
    "nine",
    "colon",
    "semicolon",
    "less",
    "equal",
    "greater",
    "question",
    "at",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "bracketleft",
    "backslash",
    "bracketright",
    "asciicircum",
    "underscore",
    "grave",
    "a",
    "b",
    "c",
    "d",
    "e",
    "f",
    "g",
    "h",
    "i",
    "j",
    "k",
    "l",
    "m",
    "n",
    "o",
    "p",
    "q",
    "r",
    "s",
    "t",
    "u",
    "v",
    "w",
    "x",
    "y",
    "z",
    "braceleft",
    "bar",
    "braceright",
    "asciitilde",
    "Adieresis",
    "Aring",
    "Ccedilla",
    "Eacute",
    "Ntilde",
    "Odieresis",
    "Udieresis",
    "aacute",
    "agrave",
    "acircumflex",
    "adieresis",
    "atilde",
    "aring",
    "ccedilla",
    "eacute",
    "egrave",
    "ecircumflex",
    "edieresis",
    "iacute",
    "igrave",
    "icircumflex",
    "idieresis",
    "ntilde",
    "oacute",
    "ograve",
    "ocircumflex",
    "odieresis",
    "otilde",
    "uacute",
    "ugrave",
    "ucircumflex",
    "udieresis",
    "dagger",
    "degree",
    "cent",
    "sterling",
    "section",
    "bullet",
    "paragraph",
    "germandbls",
    "registered",
    "copyright",
    "trademark",
    "acute",
    "dieresis",
    "notequal",
    "AE",
    "Oslash",
    "infinity",
    "plusminus",
    "lessequal",
    "greaterequal",
    "yen",
    "mu",
    "partialdiff",
    "summation",
    "product",
    "pi",
    "integral",
    "ordfeminine",
    "ordmasculine",
    "Omega",
    "ae",
    "oslash",
    "questiondown",
    "exclamdown",
    "logicalnot",
    "radical",
    "florin",
    "approxequal",
    "Delta",
    "guillemotleft",
    "guillemotright",
    "ellipsis",
    "nonbreakingspace",
    "Agrave",
    "Atilde",
    "Otilde",
    "OE",
    "oe",
    "endash",
    "emdash",
    "quotedblleft",
    "quotedblright",
    "quoteleft",
    "quoteright",
    "divide",
    "lozenge",
    "ydieresis",
    "Ydieresis",
    "fraction",
    "currency",
    "guilsinglleft",
    "guilsinglright",
    "fi",
    "fl",
    "daggerdbl",
    "periodcentered",
    "quotesinglbase",
    "quotedblbase",
    "perthousand",
    "Acircumflex",
    "Ecircumflex",
    "Aacute",
    "Edieresis",
    "Egrave",
    "Iacute",
    "Icircumflex",
    "Idieresis",
    "Igrave",
    "Oacute",
    "Ocircumflex",
    "apple",
    "Ograve",
    "Uacute",
    "Ucircumflex",
    "Ugrave",
    "dotlessi",
    "circumflex",
    "tilde",
    "macron",
    "breve",
    "dotaccent",
    "ring",
    "cedilla",
    "hungarumlaut",
    "ogonek",
    "caron",
    "Lslash",
    "lslash",
    "Scaron",
    "scaron",
    "Zcaron",
    "zcaron",
    "brokenbar",
    "Eth",
    "eth",
    "Yacute",
    "yacute",
    "Thorn",
    "thorn",
    "minus",
    "multiply",
    "onesuperior",
    "twosuperior",
    "threesuperior",
    "onehalf",
    "onequarter",
    "threequarters",
    "franc",
    "Gbreve",
    "gbreve",
    "Idotaccent",
    "Scedilla",
    "scedilla",
    "Cacute",
    "cacute",
    "Ccaron",
    "ccaron",
    "dcroat"
};

// Takes the table's length from its type, so adding rows needs no change here. The sign is tested
// before the cast, because -1 as a size_t would be a huge number. The nullptr past the last row is
// what ends the loops of the Find functions.
template <class R, size_t N>
const R* At(const R (&table)[N], int index)
{
    return index >= 0 && static_cast<size_t>(index) < N ? &table[index] : nullptr;
}

} // namespace

// Running it again stores the same values, so it does no harm that both the static initializer and
// GetKnownTableEntry may call it.
void InitKnownTableTags()
{
    for (int i = 0; i < kKnownTableCount; ++i)
        gKnownTables[i].tag = kKnownTags[i];
}

const TTKnownTableEntry* GetKnownTableEntry(int index)
{
    // The first tag is 0 only while the list hasn't been filled in, so this covers a call made
    // from another unit's static setup before gKnownInit has run.
    if (gKnownTables[0].tag == 0)
        InitKnownTableTags();
    return At(gKnownTables, index);
}
// The argument is a row, not a weight: 3 gives the entry for 400, while 400 itself gives nullptr.
const TTKeyNameEntry* GetWeightClassEntry(int index) { return At(kWeights, index); }
const TTKeyNameEntry* GetWidthClassEntry(int index) { return At(kWidths, index); }
// The rows are a vector filled at run time, so At can't be used and the bounds are tested here.
// Row 17 is class 2, subclass 0, with the value 0x0200.
const TTFamilyClassEntry* GetFamilyClassEntry(int index)
{
    const auto& rows = Families().rows;
    return index >= 0 && static_cast<size_t>(index) < rows.size() ? &rows[static_cast<size_t>(index)] : nullptr;
}
const TTPanoseEntry* GetPanoseEntry(int index) { return At(kPanose, index); }
// The argument is a row, not a range bit. To find the rows of a bit, walk from 0 until nullptr and
// compare, without stopping at the first match, since some bits have several rows.
const TTUnicodeRangeEntry* GetUnicodeRangeEntry(int index) { return At(kUnicodeRanges, index); }
const TTCodePageRangeEntry* GetCodePageRangeEntry(int index) { return At(kCodePages, index); }
const TTVendorEntry* GetVendorEntry(int index) { return At(kVendors, index); }
const TTPlatformEncodingEntry* GetPlatformEncodingEntry(int index) { return At(kPlatformEncodings, index); }
const TTLanguageEntry* GetLanguageEntry(int index) { return At(kLanguages, index); }
const TTKeyNameEntry* GetNameIdEntry(int index) { return At(kNameIds, index); }

// Packs the id into a number with its first character on top, as TTTag does, so the two can be
// compared. A terminator counts as a space: "NEC" gives 0x4E454320. All four positions are read,
// so an id has to have at least three characters before its terminator, as those in kVendors do.
// Returning 64 bits keeps the key from turning negative.
int64_t TTRecordKey(const TTVendorEntry& e)
{
    uint32_t k = 0;
    for (int i = 0; i < 4; ++i)
        k = (k << 8) | static_cast<unsigned char>(e.id[i] ? e.id[i] : ' ');
    return k;
}

// Only A to Z are folded, by adding 32, whatever the locale; bytes from 0x80 up must match
// exactly. A null pointer equals nothing, not even another null.
bool TTEqualNoCase(const char* a, const char* b)
{
    if (!a || !b)
        return false;
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        // The difference is tested before the end, so "ab" and "abc" part when the terminator
        // meets 'c'. Reaching the next test with a zero means that both texts end here.
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}

// Answers the row and not the range bit, so "Cyrillic" gives 8 although its bit is 9. Case counts,
// and a null name gives -1.
int FindUnicodeRangeByName(const char* name)
{
    for (int i = 0; const TTUnicodeRangeEntry* e = GetUnicodeRangeEntry(i); ++i)
        if (name && std::strcmp(e->name, name) == 0)
            return i;
    return -1;
}

// Both ids have to match: platform 3 with encoding 1 gives row 41, the Microsoft "Unicode" entry.
int FindPlatformEncoding(uint16_t platformID, uint16_t encodingID)
{
    for (int i = 0; const TTPlatformEncodingEntry* e = GetPlatformEncodingEntry(i); ++i)
        if (e->platformID == platformID && e->encodingID == encodingID)
            return i;
    return -1;
}

// The platform is part of the key: 1033 gives row 33 with platform 3, but -1 with platform 1.
int FindLanguage(uint16_t platformID, uint16_t languageID)
{
    for (int i = 0; const TTLanguageEntry* e = GetLanguageEntry(i); ++i)
        if (e->platformID == platformID && e->languageID == languageID)
            return i;
    return -1;
}

// Works from kCp1252High, so 0x80 stays 0x0080 while 0x82 becomes 0x201A. A value outside 0 to 255
// gives 0, the same answer as for byte 0, so callers that need to tell them apart must check the
// range first.
uint16_t CodePage1252Entry(int byte)
{
    if (byte < 0 || byte > 255)
        return 0;
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : static_cast<uint16_t>(byte);
}

// The inverse of CodePage1252Entry, found by trying every byte, so the two can't drift apart.
// 0x2022 gives 0x95, but the euro sign 0x20AC gives -1 because that table doesn't hold it;
// UnicodeToWindows1252 does find it.
int CodePage1252Index(uint32_t codePoint)
{
    for (int b = 0; b < 256; ++b)
        if (CodePage1252Entry(b) == codePoint)
            return b;
    return -1;
}

// Bytes outside 0x80 to 0x9F are the same in Unicode. Byte 0x80 gives the euro sign, 0x20AC,
// unlike in CodePage1252Entry.
uint16_t Windows1252ToUnicode(uint8_t byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kWin1252High[byte - 0x80] : byte;
}

// Units 0x80 to 0x9F aren't passed straight through, since most of those bytes mean something
// else: 0x0080 gives -1, while 0x20AC gives 0x80. The unassigned ones, such as 0x0081, are found
// in the table and come back as themselves.
int UnicodeToWindows1252(uint16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    for (int i = 0; i < 32; ++i)
        if (kWin1252High[i] == unit)
            return 0x80 + i;
    return -1;
}

// An 8-bit argument keeps the index between 0 and 127, so no range test is needed.
uint16_t MacRomanToUnicode(uint8_t byte) { return byte < 0x80 ? byte : kMacRomanHigh[byte - 0x80]; }

// Only ASCII is passed through. Latin-1 letters have other places in Mac Roman, so 0x00E9 has to
// be searched for and gives 0x8E; a unit with no place there, such as 0x00A4, gives -1.
int UnicodeToMacRoman(uint16_t unit)
{
    if (unit < 0x80)
        return unit;
    for (int i = 0; i < 128; ++i)
        if (kMacRomanHigh[i] == unit)
            return 0x80 + i;
    return -1;
}

// The text is static, so callers don't free it. A negative index, which TTGlyphName uses to mark a
// name of its own, gives nullptr.
const char* GetStandardGlyphName(int index)
{
    return index >= 0 && index < kStandardGlyphCount ? kStandardNames[index] : nullptr;
}

// Case counts, because "A" (36) and "a" (68) are different glyphs. The order isn't alphabetical,
// so the list is searched from the start, up to kStandardGlyphCount comparisons for a name it
// doesn't have.
int FindStandardGlyphName(const char* name)
{
    if (!name)
        return -1;
    for (int i = 0; i < kStandardGlyphCount; ++i)
        if (std::strcmp(kStandardNames[i], name) == 0)
            return i;
    return -1;
}
