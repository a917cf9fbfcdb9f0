// HP soft fonts: escapes, symbol sets, headers, characters, write and read.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FormatsTestUtil.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontNamingInfo.h"
#include "core/LHandleStream.h"
#include "formats/CSFPConverter.h"

namespace
{
using Bytes = std::string;

// Builds an escape sequence from its parts: Esc(")s", 64, 'W') is the escape byte followed by
// ")s64W". A negative n is written with its minus sign, which the malformed length case uses.
std::string Esc(const char* prefix, int n, char terminator)
{
    return "\033" + std::string(prefix) + std::to_string(n) + terminator;
}

// Rewinds after writing, because the converter reads from the current position. Empty input skips
// the write and leaves a stream of length 0.
void FillStream(LHandleStream& s, const Bytes& bytes)
{
    if (!bytes.empty())
        s.WriteBlock(bytes.data(), static_cast<int32_t>(bytes.size()));
    s.SetPosition(0);
}

// Returns the whole stream whatever its position was, and leaves the position at the end.
Bytes StreamText(LStream& s)
{
    Bytes out(static_cast<size_t>(s.GetLength()), '\0');
    s.SetPosition(0);
    if (!out.empty())
        s.ReadBlock(out.data(), static_cast<int32_t>(out.size()));
    return out;
}

// Big-endian 16 bits, as the soft font fields are stored: 22272 is 0x5700 and gives the bytes 57
// 00. Values up to 65535 fit, including those above the signed range; higher bits are cut.
Bytes Word(int v) { return Bytes{static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }

// A 64-byte header of font type 2 (codes 0-255) named "Hand".
Bytes Header(int size = 64)
{
    // Offsets the tests rely on: type at 3, baseline 10 at 6, symbol set 14 at 14, height 48 at
    // 18, x-height 20 at 20, first code at 36, last code at 38 and the name at 48. Heights are in
    // quarter dots, so 48 means 12 pixels. Adding or dropping a byte shifts all later fields.
    Bytes h = Word(size) + Bytes(1, 0) + Bytes(1, 2) + Bytes(2, 0) + Word(10) + Word(8) + Word(12) + Bytes(1, 0) +
              Bytes(1, 1) + Word(14) + Word(0) + Word(48) + Word(20) + Bytes(10, 0) + Word(0) + Word(0) + Word(0) +
              Word(255) + Bytes(4, 0) + Bytes(4, 0) + "Hand" + Bytes(12, ' ');
    // Sizes above 64 are filled with zeros; a 68-byte header thus has room for the two resolution
    // words at offset 64. Smaller sizes change the size field but still yield 64 bytes.
    h.resize(static_cast<size_t>(std::max(size, 64)), '\0');
    return h;
}

// A portrait character block.
Bytes CharBlock(int width, int height, int left, int top, int deltaX, const Bytes& data)
{
    // The descriptor is 16 bytes long, and the announced length covers it and the data. The size
    // isn't checked against width and height, so tests can pass too little or no data. deltaX is
    // in quarter dots: 24 is an advance of 6.
    Bytes d = Bytes{4, 0, 14, 1, 0, 0} + Word(left) + Word(top) + Word(width) + Word(height) + Word(deltaX) + data;
    return Esc("(s", static_cast<int>(d.size()), 'W') + d;
}

// Reads a file held in memory. The caller owns the font, and a null result from the converter
// comes through as an empty pointer.
std::unique_ptr<CBmpFont> Read(const Bytes& file, CRecordingServices* services = nullptr)
{
    (void)services;
    CSFPConverter converter;
    LHandleStream s;
    FillStream(s, file);
    return std::unique_ptr<CBmpFont>(converter.ReadFont(s));
}

// Draws a glyph from text rows in which '#' is ink. No rows gives a glyph without a bitmap, like a
// space. The first row sets the width, so no row may be longer than it. The caller takes the
// returned pointer and normally passes it to AppendGlyph.
CGlyph* MakeGlyph(CBmpFont& font, uint16_t unicode, int16_t x, int16_t y, double advance,
                  const std::vector<std::string>& rows)
{
    CGlyph* g;
    if (rows.empty())
        g = new CGlyph(static_cast<uint16_t>(1));
    else
    {
        SGlyphBox box;
        box.width = static_cast<int16_t>(rows[0].size());
        box.height = static_cast<int16_t>(rows.size());
        box.xOffset = x;
        box.yOffset = y;
        // Rows are padded to bytes here: 300 columns take (300 + 7) / 8 = 38 bytes. Column 10 sets
        // bit 0x80 >> 2 = 0x20 in byte 1 of its row.
        const size_t rowBytes = (rows[0].size() + 7) / 8;
        std::vector<uint8_t> bits(rowBytes * rows.size(), 0);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                if (rows[r][c] == '#')
                    bits[r * rowBytes + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
        g = new CGlyph(box, 1, static_cast<uint16_t>(rowBytes), bits.data(), static_cast<uint32_t>(bits.size()), 0);
    }
    g->AddUnicode(unicode);
    g->SetAdvance(font, advance);
    return g;
}

// The common source of the writer tests. Its values are chosen to be recognisable in the output,
// so changing one means changing the expected bytes in HeaderFields and the round trip.
std::unique_ptr<CBmpFont> SampleFont()
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(1);
    font->GetDimensions().SetResolution(300, 300);
    font->GetDimensions().SetPixelSize(12, 120);
    font->GetNaming().SetPclCharsetAndCodePage("  0N");
    font->GetNaming().SetFamilyName("Sample");
    font->GetNaming().PCL_TYPEFACE_FAMILY = 4101;
    font->GetStyle().WEIGHT_NAME = "Bold";
    font->GetStyle().ADD_STYLE_NAME = "Serif Line";
    font->GetStyle().SETWIDTH_NAME = "Condensed";
    // The two bytes differ because the header stores them apart: 0x01 at offset 4 and 0x02 at
    // offset 23. Equal bytes would hide a swap.
    font->GetStyle().SLANT = 0x0102;
    CFontDimensions& d = font->GetDimensions();
    d.FONT_ASCENT = 10;
    d.X_HEIGHT = 5;
    d.UNDERLINE_POSITION = -2;
    d.UNDERLINE_THICKNESS = 1;
    // The three glyphs cover no bitmap, a bitmap on the baseline, and negative offsets with a part
    // below the baseline. Their codes 0x20 and 0x67 become the first and last code of the header.
    font->AppendGlyph(MakeGlyph(*font, 0x20, 0, 0, 4, {}));
    font->AppendGlyph(MakeGlyph(*font, 0x41, 0, 0, 6, {"..#..", ".#.#.", "#####", "#...#"}));
    font->AppendGlyph(MakeGlyph(*font, 0x67, -1, -2, 5, {"####", "#..#", "####", "...#", "###."}));
    font->GetComments().AddLine("first");
    return font;
}

Bytes Written(CBmpFont& font)
{
    CSFPConverter converter;
    LHandleStream out;
    converter.WriteFont(out, font, 0);
    return StreamText(out);
}

// The header defaults are static in the converter and outlive any one instance. The guard copies
// the six values and puts them back at the end of the scope, also when an ASSERT returns early.
struct SDefaultsGuard
{
    int32_t saved[6];
    SDefaultsGuard() { std::memcpy(saved, CSFPConverter::GetHeaderDefaults(), sizeof saved); }
    ~SDefaultsGuard() { CSFPConverter::SetHeaderDefaults(saved); }
};
} // namespace

TEST(SFPTables, SymbolSets)
{
    struct SCase
    {
        const char* text;
        uint16_t value;
        const char* formatted;
    };
    // The value is the number times 32 plus the letter's position in the alphabet: 8U is 8 * 32 +
    // 21 = 277 and 0N is 14. Formatting pads on the left to four characters, and parsing accepts
    // that padding, as the "  8U" case shows.
    const SCase cases[] = {
        {"8U", 277, "  8U"}, {"10U", 341, " 10U"}, {"0N", 14, "  0N"}, {"579L", 579 * 32 + 12, "579L"},
        {"  8U", 277, "  8U"}, {"19U", 629, " 19U"},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(ParsePCLSymbolSet(c.text), c.value) << c.text;
        EXPECT_EQ(FormatPCLSymbolSet(c.value), c.formatted) << c.text;
    }
    EXPECT_EQ(ParsePCLSymbolSet("99999999999999999999U"), ParsePCLSymbolSet("99999999999999999999U")); // no overflow trap
}

TEST(SFPTables, NameIndexes)
{
    // Lookups ignore case. An unknown name gives 0, the same index as "Normal" in the width table,
    // so the result can't tell the two apart. In the other direction, an index without an entry
    // gives an empty string rather than null.
    EXPECT_EQ(PCLStrokeWeightIndex("Bold"), 3);
    EXPECT_EQ(PCLStrokeWeightIndex("bold"), 3);
    EXPECT_EQ(PCLStrokeWeightIndex("Thin"), -6);
    EXPECT_EQ(PCLStrokeWeightIndex("Nothing"), 0);
    EXPECT_EQ(PCLSerifStyleIndex("Serif Line"), 2);
    EXPECT_EQ(PCLWidthTypeIndex("Condensed"), -2);
    EXPECT_EQ(PCLWidthTypeIndex("Normal"), 0);
    EXPECT_STREQ(PCLStrokeWeightName(3), "Bold");
    EXPECT_STREQ(PCLStrokeWeightName(8), "");
    EXPECT_STREQ(PCLTypefaceName(4101), "CG Times Ver. 0");
    EXPECT_STREQ(PCLTypefaceName(71), "");
}

TEST(SFPEscapes, IdentifyWithinTheLimit)
{
    CSFPConverter converter;
    struct SCase
    {
        const char* what;
        Bytes file;
        bool yes;
    };
    const Bytes header = Esc(")s", 64, 'W') + Header();
    // The pair of 2047 and 2048 plain bytes pins the search limit from both sides. The later cases
    // break one part of the escape at a time: its terminator, the length of its prefix, the digits
    // of its number.
    const SCase cases[] = {
        {"at the start", header, true},
        {"after 2047 bytes", Bytes(2047, 'x') + header, true},
        {"after 2048 bytes", Bytes(2048, 'x') + header, false},
        {"escapes do not count", "\033E" + Esc("*c", 5, 'D') + Bytes(2000, 'x') + Esc("&l", 1, 'O') + header, true},
        {"printer reset right before", Bytes(2000, 'x') + "\033E" + header, true},
        {"wrong terminator", Esc(")s", 64, 'V') + Header(), false},
        {"prefix too long", "\033abcdefghijk64W", false},
        {"number without digits", "\033)s-W", false},
        {"empty", "", false},
    };
    for (const SCase& c : cases)
    {
        LHandleStream s;
        FillStream(s, c.file);
        EXPECT_EQ(converter.IdentifyStream(s), c.yes) << c.what;
    }
}

TEST(SFPHeader, CommentsAndShortHeaders)
{
    {
        // Size 64, 80 bytes announced: the last 16 bytes are the comment.
        Bytes body = Header(64) + "sixteen bytes.." + Bytes(1, '\0');
        LHandleStream s;
        FillStream(s, body);
        SPCLFontDescriptor d;
        // The last argument is the length announced by the escape, while the descriptor carries
        // its own size of 64. The difference of 80 - 64 = 16 bytes is the comment: 15 characters
        // and a zero byte that doesn't show up in the text.
        ReadPCLFontDescriptor(s, d, 80);
        EXPECT_EQ(d.comment, "sixteen bytes..");
        EXPECT_EQ(std::string(d.name, 4), "Hand");
    }
    {
        // Font type 0 and a 30-byte descriptor: default codes, the name after byte 25.
        Bytes body = Header(64).substr(0, 26) + "ABCD";
        // The size field becomes 30 and the type 0. The body ends before offset 36, so the code
        // range can't come from the file and 32 to 127 is expected. The four name bytes are padded
        // with spaces to 16.
        body[0] = 0;
        body[1] = 30;
        body[3] = 0;
        LHandleStream s;
        FillStream(s, body);
        SPCLFontDescriptor d;
        ReadPCLFontDescriptor(s, d, 30);
        EXPECT_EQ(d.firstCode, 32);
        EXPECT_EQ(d.lastCode, 127);
        EXPECT_EQ(std::string(d.name, 16), "ABCD            ");
    }
}

TEST(SFPReader, CharactersContinuationsAndEmptyCodes)
{
    Bytes rowA = Bytes{static_cast<char>(0xF0), static_cast<char>(0x90)};
    // The box is 4 by 4 but this block brings two rows, F0 and 90. The glyph is complete once the
    // continuation, marked by the bytes 4 and 1, has been added.
    Bytes file = Esc(")s", 64, 'W') + Header() + Esc("*c", 65, 'E') +
                 CharBlock(4, 4, 1, 4, 24, Bytes{static_cast<char>(0xF0), static_cast<char>(0x90)});
    // The continuation brings the last two rows.
    Bytes more = Bytes{4, 1} + Bytes{static_cast<char>(0x90), static_cast<char>(0xF0)};
    file += Esc("(s", static_cast<int>(more.size()), 'W') + more;
    // A code with no character block after it still yields a glyph, without a bitmap and with
    // advance 0.
    file += Esc("*c", 66, 'E');
    auto font = Read(file);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->GetGlyphCount(), 2);
    SInk ink = InkOf(*font->GetGlyph(0));
    // The rows F0, 90, 90, F0 form a hollow square: 4 + 2 + 2 + 4 = 12 pixels. Missing
    // continuation rows would leave 6.
    EXPECT_EQ(ink.pixels.size(), 12u);
    EXPECT_EQ(ink.advance, 6);
    EXPECT_EQ(font->GetGlyph(0)->GetXOffset(), 1);
    EXPECT_EQ(font->GetGlyph(0)->GetHeight(), 4);
    EXPECT_FALSE(font->GetGlyph(1)->HasBitmap());
    EXPECT_EQ(font->GetGlyph(1)->GetAdvance(), 0);
    EXPECT_EQ(font->GetNaming().FAMILY_NAME, "Hand");
    // A 64-byte header has no resolution words, so 300 is assumed. The x-height of 20 quarter dots
    // comes out as 5 below.
    EXPECT_EQ(font->GetDimensions().RESOLUTION_X, 300u);
    EXPECT_EQ(font->GetDimensions().FONT_ASCENT, 10);
    EXPECT_EQ(font->GetDimensions().X_HEIGHT, 5);
}

TEST(SFPReader, HostileInput)
{
    struct SCase
    {
        const char* what;
        Bytes body; // after the header
        bool message;
        int glyphs;
    };
    // 200 continuations of 1000 data bytes each, aimed at a glyph of 8 by 2 pixels that needs 2
    // bytes.
    Bytes flood;
    for (int i = 0; i < 200; ++i)
        flood += Esc("(s", 1002, 'W') + Bytes{4, 1} + Bytes(1000, static_cast<char>(0xFF));
    // Two kinds of outcome: a block length that is negative or runs past the end of the file gives
    // the error message and no glyph, while a block with odd contents but a length that fits gives
    // one glyph and no message.
    const SCase cases[] = {
        {"block shorter than its descriptor", Esc("*c", 65, 'E') + Esc("(s", 10, 'W') + Bytes(10, 1), false, 1},
        {"block past the end", Esc("*c", 65, 'E') + Esc("(s", 2000000000, 'W') + Bytes(20, 0), true, 0},
        {"negative length", Esc("*c", 65, 'E') + Esc("(s", -5, 'W') + Bytes(20, 0), true, 0},
        {"height zero with data", Esc("*c", 65, 'E') + CharBlock(8, 0, 0, 0, 4, Bytes(8, 1)), false, 1},
        {"huge box without data", Esc("*c", 65, 'E') + CharBlock(32767, 32767, 0, 0, 4, Bytes{}), false, 1},
        {"continuation flood", Esc("*c", 65, 'E') + CharBlock(8, 2, 0, 2, 4, Bytes(1, 1)) + flood, false, 1},
        {"continuation first", Esc("*c", 65, 'E') + Esc("(s", 4, 'W') + Bytes{4, 1, 1, 1}, false, 1},
    };
    for (const SCase& c : cases)
    {
        // A recorder per case starts empty, so a message from an earlier case can't count for this
        // one. It must exist before Read runs.
        CRecordingServices services;
        auto font = Read(Esc(")s", 64, 'W') + Header() + c.body);
        ASSERT_TRUE(font) << c.what;
        EXPECT_EQ(!services.messages.empty(), c.message) << c.what;
        if (c.message)
        {
            EXPECT_EQ(services.messages[0], "An error occured during loading HP Soft Font");
        }
        EXPECT_EQ(font->GetGlyphCount(), c.glyphs) << c.what;
        // The bitmap has to follow the data that is really usable, not the claims: neither the
        // 32767 by 32767 box nor the flood may leave more than 64 bytes.
        for (int i = 0; i < font->GetGlyphCount(); ++i)
            EXPECT_LE(font->GetGlyph(i)->GetBitmapSize(), 64u) << c.what;
    }
}

TEST(SFPReader, LastCodeBelowFirstIsAnError)
{
    Bytes h = Header();
    // First code 100 at offset 36 and last code 50 at offset 38, both big-endian.
    h[36] = 0;
    h[37] = 100;
    h[38] = 0;
    h[39] = 50;
    CRecordingServices services;
    auto font = Read(Esc(")s", 64, 'W') + h + Esc("*c", 65, 'E') + CharBlock(1, 1, 0, 1, 4, Bytes(1, 1)));
    // The error doesn't discard the font: the name from the header is kept, and the character
    // after it isn't read.
    ASSERT_TRUE(font);
    EXPECT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(font->GetGlyphCount(), 0);
    EXPECT_EQ(font->GetNaming().FAMILY_NAME, "Hand");
}

TEST(SFPReader, NoHeaderGivesNoFont)
{
    CRecordingServices services;
    // Text without a font header is not an error for the reader; the result is null and nothing is
    // reported.
    EXPECT_FALSE(Read("plain text"));
    EXPECT_TRUE(services.messages.empty());
}

TEST(SFPWriter, HeaderFields)
{
    auto font = SampleFont();
    Bytes out = Written(*font);
    const Bytes start = Esc(")s", 64 + 7, 'W'); // the descriptor and "first\r" with its zero byte
    ASSERT_EQ(out.compare(0, start.size(), start), 0) << out.substr(0, 8);
    // Unsigned bytes, so that the words put together below aren't spoiled by sign extension.
    // Signed fields are cast back one by one.
    const unsigned char* h = reinterpret_cast<const unsigned char*>(out.data() + start.size());
    EXPECT_EQ((h[0] << 8) | h[1], 64);
    EXPECT_EQ(h[3], 2);
    EXPECT_EQ(h[4], 0x01); // slant high byte
    EXPECT_EQ(h[23], 0x02);
    EXPECT_EQ((h[6] << 8) | h[7], 10);
    EXPECT_EQ(h[13], 1); // proportional
    EXPECT_EQ((h[14] << 8) | h[15], 14);
    // 12 pixels in quarter dots.
    EXPECT_EQ((h[18] << 8) | h[19], 48);
    // The width type "Condensed", -2 in the name table. The same value at offset 30 is the
    // underline position.
    EXPECT_EQ(static_cast<int8_t>(h[22]), -2);
    EXPECT_EQ(h[24], 3);
    // The typeface is split with its low byte first, unlike the words around it: 4101 is 0x1005,
    // so offset 25 holds 0x05 and offset 26 holds 0x10.
    EXPECT_EQ((h[26] << 8) | h[25], 4101);
    EXPECT_EQ(h[27], 2);
    EXPECT_EQ(static_cast<int8_t>(h[30]), -2);
    EXPECT_EQ((h[36] << 8) | h[37], 0x20);
    EXPECT_EQ((h[38] << 8) | h[39], 0x67);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + 48), 16), "Sample          ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + 64), 7), Bytes("first\r") + Bytes(1, '\0'));
}

TEST(SFPWriter, ResolutionsWithALargerDescriptor)
{
    SDefaultsGuard guard;
    // With 80 in the first slot the writer produces a 68-byte descriptor, the 64 common bytes and
    // two resolution words. The guard must be in place before these values are set.
    const int32_t defaults[6] = {80, 0, 2, 0, 4, 14};
    CSFPConverter::SetHeaderDefaults(defaults);
    for (int16_t dpi : {300, 600})
    {
        auto font = SampleFont();
        font->GetDimensions().SetResolution(dpi, dpi);
        // Without comment text the length in the escape equals the descriptor size, so the start
        // can be compared with a plain 68.
        font->GetComments().Clear();
        Bytes out = Written(*font);
        const Bytes start = Esc(")s", 68, 'W');
        ASSERT_EQ(out.compare(0, start.size(), start), 0);
        const unsigned char* h = reinterpret_cast<const unsigned char*>(out.data() + start.size());
        EXPECT_EQ((h[0] << 8) | h[1], 68);
        // A resolution of 300 is written as 0 and 600 as itself. The reader turns the 0 back into
        // 300, which the checks on the font read back confirm.
        EXPECT_EQ((h[64] << 8) | h[65], dpi == 300 ? 0 : dpi);
        auto back = Read(out);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetDimensions().RESOLUTION_X, static_cast<uint32_t>(dpi));
        EXPECT_EQ(back->GetDimensions().RESOLUTION_Y, static_cast<uint32_t>(dpi));
    }
}

TEST(SFPWriter, LargeCharacterGoesInTwoBlocks)
{
    CBmpFont font;
    font.SetDepth(1);
    font.GetDimensions().SetResolution(300, 300);
    font.GetDimensions().SetPixelSize(900, 9000);
    std::vector<std::string> rows(900, std::string(300, '.'));
    // Ink in two opposite corners and in the middle. The last pixel lies in the second block, so a
    // lost, repeated or shifted continuation changes the picture.
    rows.front().front() = rows.back().back() = '#';
    rows[450][150] = '#';
    font.AppendGlyph(MakeGlyph(font, 0x41, 0, 0, 300, rows));
    Bytes out = Written(font);
    // 300 columns take 38 bytes, and 900 rows make 34200 bytes. The first block holds 32700 of
    // them after its 16-byte descriptor, the second the remaining 1500 after two bytes. The cut
    // falls inside a row, as 32700 isn't a multiple of 38.
    const Bytes first = Esc("(s", 32700 + 16, 'W');
    const Bytes second = Esc("(s", 1500 + 2, 'W');
    const size_t a = out.find(first);
    ASSERT_NE(a, Bytes::npos);
    // The search starts behind the data of the first block, so bitmap bytes can't be taken for the
    // escape. The equality below then shows that the second block follows with no gap.
    const size_t b = out.find(second, a + first.size() + 16 + 32700);
    EXPECT_EQ(b, a + first.size() + 16 + 32700);
    EXPECT_EQ(out[b + second.size()], 4);
    EXPECT_EQ(out[b + second.size() + 1], 1);
    // Nothing is written after the second block's data.
    EXPECT_EQ(out.size(), b + second.size() + 2 + 1500);
    auto back = Read(out);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetGlyphCount(), 1);
    EXPECT_EQ(Describe(InkOf(*back->GetGlyph(0))), Describe(InkOf(*font.GetGlyph(0))));
}

TEST(SFPRoundTrip, FontsSurviveWriteAndRead)
{
    for (int32_t orientation : {0, 1})
    {
        SDefaultsGuard guard;
        // The fourth slot is the orientation. The same font is written both ways, and the ink read
        // back must be equal, so the reader has to undo the turn the writer makes.
        int32_t defaults[6] = {64, 0, 2, orientation, 4, 14};
        CSFPConverter::SetHeaderDefaults(defaults);
        auto font = SampleFont();
        Bytes out = Written(*font);
        auto back = Read(out);
        ASSERT_TRUE(back) << orientation;
        // The comment lines come back as one text, each line ended by a carriage return.
        ASSERT_EQ(back->GetComments().GetCount(), 1);
        EXPECT_STREQ(back->GetComments().GetLine(1), "first\r");
        // Comments come back with a carriage return added, so the two fonts would differ in that
        // text. Both are cleared and the source is written again, which makes the byte comparison
        // at the end of the loop fair.
        back->GetComments().Clear();
        font->GetComments().Clear();
        out = Written(*font);
        EXPECT_EQ(back->GetNaming().FAMILY_NAME, "Sample");
        EXPECT_EQ(back->GetNaming().PCL_CHARSET, "  0N");
        EXPECT_EQ(back->GetStyle().WEIGHT_NAME, "Bold");
        EXPECT_EQ(back->GetStyle().ADD_STYLE_NAME, "Serif Line");
        EXPECT_EQ(back->GetStyle().SETWIDTH_NAME, "Condensed");
        EXPECT_EQ(back->GetStyle().FACE_NAME, "Times Roman"); // typeface 4101 & 0xFFF
        EXPECT_EQ(back->GetStyle().SLANT, 0x0102);
        EXPECT_EQ(back->GetDimensions().FONT_ASCENT, 10);
        EXPECT_EQ(back->GetDimensions().X_HEIGHT, 5);
        EXPECT_EQ(back->GetDimensions().UNDERLINE_POSITION, -2);
        EXPECT_EQ(back->GetDimensions().PIXEL_SIZE, 12);
        ASSERT_EQ(back->GetGlyphCount(), font->GetGlyphCount()) << orientation;
        for (int i = 0; i < font->GetGlyphCount(); ++i)
        {
            EXPECT_EQ(back->GetGlyph(i)->GetFirstUnicode(), font->GetGlyph(i)->GetFirstUnicode()) << i;
            EXPECT_EQ(Describe(InkOf(*back->GetGlyph(i))), Describe(InkOf(*font->GetGlyph(i))))
                << orientation << " " << i;
        }
        // Goes further than the field checks: writing the font that was read must give the same
        // bytes, so a field that gets lost or rounded on the way shows up even if it isn't checked
        // by name.
        EXPECT_EQ(Written(*back), out) << orientation;
    }
}

TEST(SFPRoundTrip, FileThroughTheSafeWriter)
{
    fs::path dir = ScratchDir("sfp_file");
    auto font = SampleFont();
    // An empty family leaves the header without a name, which makes ImportPath fall back on the
    // file name.
    font->GetNaming().SetFamilyName("");
    CSFPConverter converter;
    ASSERT_EQ(converter.ExportFont(dir / "handset.sfp", *font), 0);
    std::unique_ptr<CBmpFont> back(converter.ImportPath(dir / "handset.sfp"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetNaming().FAMILY_NAME, "handset"); // from the file name when the header has none
    EXPECT_TRUE(converter.RecognizeFile(dir / "handset.sfp"));
    fs::remove_all(dir);
}

TEST(SFPReader, FixtureWithBothOrientationsAndAContinuation)
{
    // Made by tools/printerfonts_make_corpus.py.
    const fs::path path = fs::path(PM_TEST_DATA) / "formats" / "sfp" / "seed.sfp";
    CSFPConverter converter;
    EXPECT_TRUE(converter.RecognizeFile(path));
    std::unique_ptr<CBmpFont> font(converter.ImportPath(path));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetNaming().FAMILY_NAME, "Seed");
    ASSERT_EQ(font->GetComments().GetCount(), 1);
    EXPECT_STREQ(font->GetComments().GetLine(1), "seed\r");
    ASSERT_EQ(font->GetGlyphCount(), 4);
    // Ink per glyph in file order. The third has none, so the empty glyph must be kept in its
    // place for the fourth to line up.
    const size_t inks[] = {10, 9, 0, 10};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(InkOf(*font->GetGlyph(i)).pixels.size(), inks[i]) << i;
    EXPECT_EQ(font->GetGlyph(1)->GetWidth(), 4); // landscape: four data rows are four columns
    EXPECT_EQ(font->GetGlyph(1)->GetHeight(), 3);
    EXPECT_EQ(font->GetGlyph(0)->GetFirstUnicode(), 0x41);
}

TEST(SFPReader, SizesBeyondTheFontsFieldsAreLimitedWithAWarning)
{
    struct SCase
    {
        const char* what;
        int height, baseline, resolution;
        int pixels;
        bool warned;
    };
    // Heights are quarter dots: 13107 / 4 = 3276.75 rounds to 3277 without a warning, while 22272
    // / 4 = 5568 is cut to the same 3277 with one. With no height, the baseline of 40000 gives
    // 32767, the signed 16-bit maximum. In the last case the size stays 48 / 4 = 12, and it is the
    // resolution that causes the warning.
    const SCase cases[] = {
        {"height of 22272 quarter dots", 22272, 10, 0, 3277, true},
        {"largest height that fits", 13107, 10, 0, 3277, false},
        {"baseline of 40000 without height", 0, 40000, 0, 32767, true},
        {"resolution of 40000", 48, 10, 40000, 12, true},
    };
    for (const SCase& c : cases)
    {
        // A resolution needs the longer header, whose words start at offset 64. The other cases
        // use 64 bytes and get the default. Offset 18 is the height and 6 the baseline.
        Bytes h = Header(c.resolution ? 68 : 64);
        h.replace(18, 2, Word(c.height));
        h.replace(6, 2, Word(c.baseline));
        if (c.resolution)
            h.replace(64, 4, Word(c.resolution) + Word(c.resolution));
        // The converter is kept here instead of calling Read, since its error log is examined
        // after the font has been read.
        CSFPConverter converter;
        LHandleStream s;
        FillStream(s, Esc(")s", static_cast<int>(h.size()), 'W') + h + Esc("*c", 65, 'E') +
                          CharBlock(1, 1, 0, 1, 4, Bytes(1, 1)));
        std::unique_ptr<CBmpFont> font(converter.ReadFont(s));
        ASSERT_TRUE(font) << c.what;
        const CFontDimensions& d = font->GetDimensions();
        EXPECT_GE(static_cast<int32_t>(d.POINT_SIZE), 0) << c.what;
        EXPECT_GT(static_cast<int32_t>(d.RESOLUTION_Y), 0) << c.what;
        EXPECT_EQ(d.PIXEL_SIZE, c.pixels) << c.what;
        // The log pointer may be null when nothing was reported; an empty text then counts as no
        // warning.
        const std::string log = converter.GetErrorLog() ? converter.GetErrorLog()->GetText() : std::string();
        EXPECT_EQ(log.find("sizes out of range") != std::string::npos, c.warned) << c.what << ": " << log;
        // The font writes back within its fields.
        EXPECT_NO_THROW(Written(*font)) << c.what;
    }
}

TEST(SFPWriter, AdvancesBeyondTheDeltaFieldAreClamped)
{
    // The field holds quarter dots in 16 signed bits. 8191 * 4 = 32764 still fits, 8192 * 4 =
    // 32768 is one too many, and 30000 is far beyond; the last two must both give 32767 and not
    // wrap to a negative advance.
    for (double advance : {8191.0, 8192.0, 30000.0})
    {
        auto font = SampleFont();
        font->GetGlyph(1)->SetAdvance(*font, advance);
        const Bytes out = Written(*font);
        const size_t code = out.find(Esc("*c", 0x41, 'E'));
        ASSERT_NE(code, Bytes::npos);
        // The next 'W' after the character code ends the escape of the character block, so the
        // descriptor begins one byte later. Its delta sits at offsets 14 and 15, the last word of
        // the 16 bytes.
        const size_t block = out.find('W', code + 5);
        ASSERT_NE(block, Bytes::npos);
        const unsigned char* d = reinterpret_cast<const unsigned char*>(out.data() + block + 1);
        const int deltaX = static_cast<int16_t>((d[14] << 8) | d[15]);
        EXPECT_EQ(deltaX, advance * 4 > 32767 ? 32767 : static_cast<int>(advance * 4)) << advance;
    }
}
