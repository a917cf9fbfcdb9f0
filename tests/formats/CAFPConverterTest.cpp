// AFP font resources: field framing, records, reading, writing and companions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FormatsTestUtil.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CFormatSpecificInfo.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CNameTable.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontNamingInfo.h"
#include "core/Errors.h"
#include "core/LHandleStream.h"
#include "formats/AFPField.h"
#include "formats/CAFPConverter.h"
#include "formats/CAFPFieldData.h"
#include "formats/CAFPResource.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// Frames data the way the reader expects it: the marker 0x5A, a 16-bit length, a 24-bit
// identifier, flags, a sequence number fixed at 1, then the optional extension and the data.
Bytes Field(uint32_t id, const Bytes& data, uint8_t flags = 0, const Bytes& extension = {})
{
    Bytes out;
    // The length counts everything after the marker, so the rest of the header gives 8. Three data
    // bytes make it 11 in a field of 12 bytes; an extension adds its own bytes and one for its
    // length.
    size_t length = 8 + data.size() + ((flags & 1) ? 1 + extension.size() : 0);
    out.push_back(0x5A);
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(length));
    out.push_back(static_cast<uint8_t>(id >> 16));
    out.push_back(static_cast<uint8_t>(id >> 8));
    out.push_back(static_cast<uint8_t>(id));
    out.push_back(flags);
    out.push_back(0);
    out.push_back(1);
    if (flags & 1)
    {
        out.push_back(static_cast<uint8_t>(extension.size()));
        out.insert(out.end(), extension.begin(), extension.end());
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Rewinds after writing so that a reader starts at the first byte. An empty vector is not written,
// as its data pointer may be null.
void Fill(LHandleStream& s, const Bytes& bytes)
{
    if (!bytes.empty())
        s.WriteBlock(bytes.data(), static_cast<int32_t>(bytes.size()));
    s.SetPosition(0);
}

// Reads from the start whatever the position was and leaves the stream at its end; a caller that
// reads on has to rewind first.
Bytes StreamToBytes(LStream& s)
{
    Bytes out(static_cast<size_t>(s.GetLength()));
    s.SetPosition(0);
    if (!out.empty())
        s.ReadBlock(out.data(), static_cast<int32_t>(out.size()));
    return out;
}

// Gives only the record's data, without the framing; Field adds that.
Bytes RecordBytes(const CAFPFieldData& record)
{
    LHandleStream s;
    record.Write(s);
    return StreamToBytes(s);
}

// Converts one character to one byte and pads nothing, so fixed-width names need their blanks in
// the text.
Bytes Ebcdic(const std::string& text)
{
    Bytes out;
    for (char c : text)
        out.push_back(Latin1ToEbcdic(static_cast<uint8_t>(c)));
    return out;
}

// Fields of a written resource.
struct SParsedField
{
    uint32_t id;
    uint16_t sequence;
    Bytes data;
};

// Splits written output back into fields. It steps over the flags without reading them, so an
// extension would show up as part of the data.
std::vector<SParsedField> ParseFields(const Bytes& bytes)
{
    std::vector<SParsedField> out;
    size_t at = 0;
    // A header takes 9 bytes with its marker; a shorter rest ends the loop and is caught by the
    // position check below.
    while (at + 9 <= bytes.size())
    {
        EXPECT_EQ(bytes[at], 0x5A);
        size_t length = (bytes[at + 1] << 8) | bytes[at + 2];
        SParsedField f;
        f.id = (static_cast<uint32_t>(bytes[at + 3]) << 16) | (bytes[at + 4] << 8) | bytes[at + 5];
        f.sequence = static_cast<uint16_t>((bytes[at + 7] << 8) | bytes[at + 8]);
        // The data follow the 9 header bytes and end at marker plus length: a length of 11 gives
        // bytes 9 to 11 of the field. The length must be at least 8.
        f.data.assign(bytes.begin() + static_cast<long>(at + 9), bytes.begin() + static_cast<long>(at + 1 + length));
        out.push_back(f);
        at += 1 + length;
    }
    // Fails if bytes are left over after the last field or if its length runs past the end.
    EXPECT_EQ(at, bytes.size());
    return out;
}

// A glyph from rows of '#' (ink) and '.'.
CGlyph* MakeGlyph(CBmpFont& font, const char* name, int16_t x, int16_t y, double advance,
                  const std::vector<std::string>& rows)
{
    CGlyph* g;
    // No rows make a glyph without a bitmap, like a space, through a different constructor.
    if (rows.empty())
        g = new CGlyph(static_cast<uint16_t>(1));
    else
    {
        SGlyphBox box;
        // The first row sets the width, so all rows must be equally long.
        box.width = static_cast<int16_t>(rows[0].size());
        box.height = static_cast<int16_t>(rows.size());
        box.xOffset = x;
        box.yOffset = y;
        // Rows are padded to whole bytes: 5 columns take one byte, 9 take two.
        const size_t rowBytes = (rows[0].size() + 7) / 8;
        Bytes bits(rowBytes * rows.size(), 0);
        // The leftmost column is the highest bit, so column 9 sets 0x40 in the second byte of its
        // row.
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                if (rows[r][c] == '#')
                    bits[r * rowBytes + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
        g = new CGlyph(box, 1, static_cast<uint16_t>(rowBytes), bits.data(), static_cast<uint32_t>(bits.size()), 0);
    }
    // A null name leaves the glyph unnamed, which the writer tests rely on.
    if (name)
        g->SetName(name);
    // The font is needed only for this call; the glyph is not added to it. Callers pass the
    // returned pointer to AppendGlyph.
    g->SetAdvance(font, advance);
    return g;
}

// Covers the shapes that matter to the writer: a glyph without a bitmap, one on the baseline, one
// with negative offsets and a single pixel. The metrics differ from one another, so that mixed-up
// fields are noticed.
std::unique_ptr<CBmpFont> SampleFont(int16_t dpi)
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(1);
    font->GetDimensions().SetResolution(dpi, dpi);
    font->GetDimensions().SetPointSize(10, 100);
    font->GetNaming().SetFamilyName("Sample Printer Face");
    CFontDimensions& d = font->GetDimensions();
    d.FONT_ASCENT = 31;
    d.FONT_DESCENT = 7;
    d.X_HEIGHT = 14;
    d.CAP_HEIGHT = 21;
    d.UNDERLINE_POSITION = 3;
    d.UNDERLINE_THICKNESS = 2;
    font->AppendGlyph(MakeGlyph(*font, "space", 0, 0, 4, {}));
    font->AppendGlyph(MakeGlyph(*font, "A", 0, 0, 6, {"..#..", ".#.#.", "#####", "#...#"}));
    font->AppendGlyph(MakeGlyph(*font, "g", -1, -2, 5, {"####", "#..#", "####", "...#", "###."}));
    font->AppendGlyph(MakeGlyph(*font, "dot", 1, 0, 3, {"#"}));
    return font;
}

// The written bytes next to the font read from them, so a test can check the file and its meaning.
struct SReadBack
{
    Bytes bytes;
    std::unique_ptr<CBmpFont> font;
};

// Writes and reads with the same converter and keeps the bytes in between.
SReadBack WriteAndRead(CBmpFont& font)
{
    CAFPConverter converter;
    LHandleStream out;
    converter.WriteFont(out, font, 0);
    SReadBack r;
    r.bytes = StreamToBytes(out);
    // StreamToBytes left the stream at its end.
    out.SetPosition(0);
    r.font.reset(converter.ReadFont(out));
    return r;
}

// Reads a font from memory. A converter without an error log yields an empty string, so tests can
// search the text without checking for null.
std::unique_ptr<CBmpFont> ReadBytesAsFont(const Bytes& bytes, std::string* log = nullptr)
{
    CAFPConverter converter;
    LHandleStream s;
    Fill(s, bytes);
    std::unique_ptr<CBmpFont> font(converter.ReadFont(s));
    if (log)
        *log = converter.GetErrorLog() ? converter.GetErrorLog()->GetText() : std::string();
    return font;
}

// A raster character set around the given groups and patterns.
struct SCharSet
{
    CAFPFieldFNC fnc;
    CAFPFieldFND fnd;
    CAFPFieldFNM fnm;
    CAFPFieldFNO fno;
    CAFPFieldFNI fni;
    CAFPFieldFNP fnp;
    // Cleared by a test to leave the FNP field out of the built file.
    bool withFnp = true;
    Bytes patterns;

    // The smallest set that reads as a font: a nominal size of 10 points, in tenths, and one
    // default group each in FNO and FNP.
    SCharSet()
    {
        fnd.mNominalVerticalSize = 100;
        fno.mGroups.emplace_back();
        fnp.mGroups.emplace_back();
    }
    // Adds a matching pair of FNM and FNI groups. Width and height are given as one less than the
    // box size: 7 and 1 describe 8 columns and 2 rows.
    void AddGlyph(const char* gcgid, uint16_t w1, uint16_t h1, uint32_t offset, uint16_t increment)
    {
        SFNMGroup m{w1, h1, offset};
        fnm.mGroups.push_back(m);
        SFNIGroup g;
        // Copies at most the 8 bytes of the field and no terminator.
        std::memcpy(g.gcgid, gcgid, std::min<size_t>(8, std::strlen(gcgid)));
        g.increment = increment;
        // Points at the FNM group pushed above, so that push has to come first.
        g.fnmIndex = static_cast<uint16_t>(fnm.mGroups.size() - 1);
        // The baseline offset equals the number of rows, which puts the whole box on the baseline.
        g.baselineOffset = static_cast<uint16_t>(h1 + 1);
        fni.mGroups.push_back(g);
    }
    // Joins the fields in the writer's order. Records are serialised only here, so a test can
    // still change the members after adding glyphs.
    Bytes Build() const
    {
        Bytes out = Join({Field(kAFPFieldBFN, Bytes(8, 0x40)), Field(kAFPFieldFND, RecordBytes(fnd)),
                          Field(kAFPFieldFNC, RecordBytes(fnc)), Field(kAFPFieldFNM, RecordBytes(fnm)),
                          Field(kAFPFieldFNO, RecordBytes(fno))});
        if (withFnp)
            out = Join({out, Field(kAFPFieldFNP, RecordBytes(fnp))});
        out = Join({out, Field(kAFPFieldFNI, RecordBytes(fni))});
        // Empty patterns leave out the FNG field altogether instead of writing one without data.
        if (!patterns.empty())
            out = Join({out, Field(kAFPFieldFNG, patterns)});
        return Join({out, Field(kAFPFieldEFN, Bytes(8, 0x40))});
    }
};
} // namespace

// ---------------------------------------------------------------- EBCDIC

TEST(AFPText, CodePage500MatchesPythonCodec)
{
    const std::string script = std::string(PM_SOURCE_DIR) + "/tools/printerfonts_cp500.py";
    // A missing interpreter is a failure and not a skip, so the comparison cannot drop out
    // unnoticed.
    if (!fs::exists("/usr/bin/python3"))
        GTEST_FAIL() << "no /usr/bin/python3";
    // The quotes keep a source path with spaces in one piece.
    FILE* pipe = popen(("/usr/bin/python3 '" + script + "' --plain").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<int> expected;
    int v = 0;
    // Reading stops at the first thing that is not a number. If the script fails, fewer values
    // arrive and the count check below reports it.
    while (std::fscanf(pipe, "%d", &v) == 1)
        expected.push_back(v);
    pclose(pipe);
    ASSERT_EQ(expected.size(), 256u);
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ(EbcdicToLatin1(static_cast<uint8_t>(i)), expected[static_cast<size_t>(i)]) << i;
        // The round trip over all 256 codes shows that the mapping is one to one in both
        // directions.
        EXPECT_EQ(Latin1ToEbcdic(EbcdicToLatin1(static_cast<uint8_t>(i))), i);
    }
    // A few fixed pairs that do not depend on the script's output.
    EXPECT_EQ(EbcdicToLatin1(0x40), 0x20);
    EXPECT_EQ(Latin1ToEbcdic(0x20), 0x40);
    EXPECT_EQ(EbcdicToLatin1(0xC1), 'A');
}

// ---------------------------------------------------------------- records

TEST(AFPRecords, DefaultControlAndDescriptorBytes)
{
    // 0x0960 is 2400 and appears twice for the units and twice for the shape resolution, both in
    // units per 10 inches, which is 240 dpi. Unit base 0 stands at bytes 4 and 5.
    const Bytes fnc = {0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x09, 0x60, 0x09, 0x60, 0x00, 0x00, 0x00, 0x00,
                       0x1A, 0x1C, 0x00, 0x00, 0x00, 0x00, 0x16, 0x08, 0x00, 0x00, 0x09, 0x60, 0x09, 0x60};
    EXPECT_EQ(RecordBytes(CAFPFieldFNC()), fnc);
    // The name field is 32 EBCDIC blanks; past the two bytes after it, the record is zero up to
    // its 80 bytes.
    Bytes fnd(32, 0x40);
    fnd.push_back(0x05);
    fnd.push_back(0x05);
    fnd.resize(80, 0x00);
    EXPECT_EQ(RecordBytes(CAFPFieldFND()), fnd);
}

TEST(AFPRecords, ShortAndLongFields)
{
    {
        LHandleStream s;
        Fill(s, Ebcdic("ABCDE"));
        CAFPFieldBCF bcf(s, 5);
        EXPECT_EQ(Bytes(bcf.mName, bcf.mName + 8), Bytes(8, 0)); // a text block is read whole or not at all
    }
    {
        // One FNI group takes 28 bytes; the 2 bytes left over do not make a second one.
        LHandleStream s;
        Fill(s, Bytes(30, 0x40));
        CAFPFieldFNI fni(s, 30);
        EXPECT_EQ(fni.mGroups.size(), 1u);
    }
    {
        // Twelve bytes follow the 28 of the basic record and form three triplets of 6, 5 and 1
        // bytes. The first byte of a triplet is its length and counts itself.
        Bytes data = RecordBytes(CAFPFieldFNC());
        for (uint8_t b : {0x06, 0x01, 0x01, 0x02, 0x03, 0x04, 0x05, 0x02, 0x03, 0x04, 0x04, 0x01})
            data.push_back(b);
        LHandleStream s;
        Fill(s, data);
        CAFPFieldFNC fnc(s, 40);
        EXPECT_EQ(fnc.mFNNGroupLength, 12);
        // The additional bytes were read as triplets and not as an outline count.
        EXPECT_EQ(fnc.mOutlineDataCount, 0u);
        ASSERT_EQ(fnc.mTriplets.size(), 3u);
        EXPECT_EQ(fnc.mTriplets[0].length, 6);
        // Length and type come before the data, so the sixth byte of the first triplet is data[3].
        EXPECT_EQ(fnc.mTriplets[0].data[3], 0x04);
        EXPECT_EQ(RecordBytes(fnc).size(), 28u); // triplets are never written
    }
    {
        // With two complete records in one field, the values come from the first.
        CAFPFieldCFI first, second;
        std::memcpy(first.mCodePageName, "T1V10500", 8);
        std::memcpy(second.mCodePageName, "T1000037", 8);
        Bytes data = Join({RecordBytes(first), RecordBytes(second)});
        LHandleStream s;
        Fill(s, data);
        CAFPFieldCFI cfi(s, static_cast<int32_t>(data.size()));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(cfi.mCodePageName), 8), "T1V10500");
    }
}

TEST(AFPRecords, TripletsStayInsideTheirField)
{
    // The triplet announces 200 bytes but its field holds 3: the next field
    // is still found and the triplet is cut at its field's end.
    Bytes bfn = Join({Ebcdic("C0TEST  "), Bytes{200, 0x01, 0xAA, 0xBB, 0xCC}});
    Bytes file = Join({Field(kAFPFieldBFN, bfn), Field(kAFPFieldEFN, Ebcdic("C0TEST  "))});
    LHandleStream s;
    Fill(s, file);
    uint8_t marker = 0;
    // The reader starts behind the marker, so the caller consumes the 0x5A first. The other reader
    // tests do the same.
    s.ReadBlock(&marker, 1);
    CAFPFieldReader reader(s, false);
    auto* record = dynamic_cast<CAFPFieldBFN*>(reader.GetField());
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->mTriplets.size(), 1u);
    // The three bytes present arrive as AA BB CC, and what the announced length lacks stays zero.
    EXPECT_EQ(record->mTriplets[0].data[2], 0xCC);
    EXPECT_EQ(record->mTriplets[0].data[3], 0x00);
    // The next byte being a marker shows that the stream stopped exactly at the end of the first
    // field, in spite of the announced 200 bytes.
    s.ReadBlock(&marker, 1);
    EXPECT_EQ(marker, 0x5A);
    // The same reader object is used again for the following field.
    reader.Read(s, false);
    EXPECT_EQ(reader.mIdentifier, kAFPFieldEFN);
}

// ---------------------------------------------------------------- fields

TEST(AFPFields, ReaderCases)
{
    // One field per case, with the position at which the reader must leave the stream. A field
    // with an unknown identifier is still passed over in full, 9 header and 4 data bytes, but
    // yields no record.
    struct SCase
    {
        const char* what;
        Bytes file;
        uint32_t id;
        uint16_t dataLength;
        bool record;
        int32_t endPosition; // -1: end of stream
    };
    // Takes 20 bytes: 9 of header, one extension length, two extension bytes and 8 of data. The
    // reader must report a data length of 8, without the extension.
    Bytes ext = Field(kAFPFieldEFN, Ebcdic("NAME1234"), 0x01, Bytes{0xE1, 0xE2});
    std::vector<SCase> cases = {
        {"empty field", Field(kAFPFieldBCF, {}), kAFPFieldBCF, 0, true, 9},
        {"identifier zero", Field(0, {}), 0, 0, true, 9},
        {"unknown identifier", Field(0xD3FFFF, Bytes(4, 1)), 0xD3FFFF, 4, false, 13},
        {"extension", Join({ext, Field(kAFPFieldBCF, {})}), kAFPFieldEFN, 8, true,
         static_cast<int32_t>(ext.size())},
        {"length below 8 wraps", Join({Bytes{0x5A, 0x00, 0x04, 0xD3, 0xA8, 0x8A, 0, 0, 0}, Field(kAFPFieldECF, {})}),
         kAFPFieldBCF, 65532, true, -1},
        {"shorter than a header", Bytes{0x5A, 0x00, 0x10, 0xD3}, 0, 0, false, 1},
    };
    // In the case of length 4, subtracting the 8 header bytes wraps to 65532 in 16 bits, so the
    // read runs to the end of the stream and swallows the next field. An incomplete header leaves
    // the position just behind the marker.
    for (const SCase& c : cases)
    {
        LHandleStream s;
        Fill(s, c.file);
        uint8_t marker = 0;
        s.ReadBlock(&marker, 1);
        CAFPFieldReader reader(s, false);
        EXPECT_EQ(reader.mIdentifier, c.id) << c.what;
        EXPECT_EQ(reader.mDataLength, c.dataLength) << c.what;
        EXPECT_EQ(reader.GetField() != nullptr, c.record) << c.what;
        EXPECT_EQ(s.GetPosition(), c.endPosition < 0 ? s.GetLength() : c.endPosition) << c.what;
    }
}

TEST(AFPFields, ExtensionDataStartAfterTheExtension)
{
    Bytes file = Field(kAFPFieldEFN, Ebcdic("NAME1234"), 0x01, Bytes{0xE1, 0xE2, 0xE3});
    LHandleStream s;
    Fill(s, file);
    uint8_t marker = 0;
    s.ReadBlock(&marker, 1);
    CAFPFieldReader reader(s, false);
    // Counts the extension bytes only, not the length byte before them.
    EXPECT_EQ(reader.mExtensionLength, 3);
    EXPECT_EQ(reader.mExtension[2], 0xE3);
    auto* efn = dynamic_cast<CAFPFieldEFN*>(reader.GetField());
    ASSERT_NE(efn, nullptr);
    // If the extension were not passed over, the name would begin with its bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(efn->mName), 8), "NAME1234");
}

TEST(AFPFields, HeadersOnlyAndRegistry)
{
    CAFPFieldReader first; // fills the registry
    EXPECT_EQ(AFPFieldTableCount(), 21);
    // 56 bytes would make two FNI groups.
    Bytes file = Field(kAFPFieldFNI, Bytes(56, 0x40));
    LHandleStream s;
    Fill(s, file);
    uint8_t marker = 0;
    s.ReadBlock(&marker, 1);
    CAFPFieldReader reader(s, true);
    auto* fni = dynamic_cast<CAFPFieldFNI*>(reader.GetField());
    ASSERT_NE(fni, nullptr);
    // With headers only, the record object is created but left unfilled, and its data are skipped
    // all the same.
    EXPECT_TRUE(fni->mGroups.empty());
    EXPECT_EQ(s.GetPosition(), s.GetLength());

    // The table is shared by the whole process, so the real factory is kept and put back at the
    // end. The checks in between use EXPECT, which lets the test reach that step.
    const AFPFieldFactory original = FindAFPField(kAFPFieldNOP)->factory;
    RegisterAFPField(kAFPFieldNOP, [](LStream&, int32_t) -> CAFPFieldData* { return nullptr; });
    // Registering a known identifier replaces its entry, so the count stays the same.
    EXPECT_EQ(AFPFieldTableCount(), 21);
    EXPECT_NE(FindAFPField(kAFPFieldNOP)->factory, original);
    RegisterAFPField(kAFPFieldNOP, original);
}

TEST(AFPFields, WriterFramingAndLimit)
{
    LHandleStream s;
    Bytes data = {1, 2, 3};
    WriteAFPField(kAFPFieldFNC, 0, 0x0102, data.data(), 3, s);
    // The length 0x0B is 8 header bytes plus 3 data bytes, and the sequence number is stored high
    // byte first.
    EXPECT_EQ(StreamToBytes(s), (Bytes{0x5A, 0x00, 0x0B, 0xD3, 0xA7, 0x89, 0x00, 0x01, 0x02, 1, 2, 3}));

    LHandleStream big;
    // One byte more than the writer takes in a field. The error is thrown as a plain int32_t.
    Bytes block(32001, 0);
    try
    {
        WriteAFPField(kAFPFieldFNG, 0, 1, block.data(), 32001, big);
        FAIL() << "no exception";
    }
    catch (int32_t e)
    {
        EXPECT_EQ(e, kErrAssert);
    }
    // The size is checked before the first byte goes out, so no partial field is left behind.
    EXPECT_EQ(big.GetLength(), 0);
}

// ---------------------------------------------------------------- conversions

TEST(AFPResource, UnitConversions)
{
    CAFPResource r;
    r.mFNC = std::make_unique<CAFPFieldFNC>();
    r.mFND = std::make_unique<CAFPFieldFND>();
    r.mFND->mNominalVerticalSize = 100;
    // Units per 10 inches: values are pixels.
    EXPECT_EQ(r.ToPixels(750, false), 750);
    // Base 2 makes the units relative to the em. At 10 points and 240 dpi an em is 33.3 pixels,
    // and 750 thousandths of it are 25.
    r.mFNC->mXUnitBase = r.mFNC->mYUnitBase = 2;
    r.mFNC->mXUnits = r.mFNC->mYUnits = 1000;
    EXPECT_EQ(r.ToPixels(750, false), 25); // 25.5 truncated
    // 3000 units per 10 inches are 300 dpi. The em is then 41.7 pixels and one pixel is 24 units,
    // so 31 pixels give 744.
    r.mFNC->mShapeYUnits = 3000;
    r.mFNC->mShapeXUnits = 3000;
    EXPECT_EQ(r.FromPixels(31, false), 744);
    EXPECT_EQ(r.ToPixels(744, false), 31);
    // Small and negative values must come back unchanged: -1 becomes -24 units and then -1 again.
    // Rounding that works only for positive numbers would fail here.
    for (int v : {-7, -2, -1, 1, 2, 9})
        EXPECT_EQ(r.ToPixels(r.FromPixels(v, true), true), v) << v;
    // Zero units or sizes never divide.
    r.mFNC->mYUnits = 0;
    // Without usable units the value is returned as it came.
    EXPECT_EQ(r.ToPixels(750, false), 750);
    r.mFND->mNominalVerticalSize = 0;
    EXPECT_EQ(r.FromPixels(31, true), 31);
}

// ---------------------------------------------------------------- writing

TEST(AFPWriter, FieldOrderAndRelativeMetrics)
{
    auto font = SampleFont(300);
    CAFPConverter converter;
    LHandleStream out;
    converter.WriteFont(out, *font, 0);
    std::vector<SParsedField> fields = ParseFields(StreamToBytes(out));
    // The FNI field appears four times, but only the first carries data; the other three are
    // empty.
    const std::vector<uint32_t> ids = {kAFPFieldBFN, kAFPFieldFND, kAFPFieldFNC, kAFPFieldFNM, kAFPFieldFNO,
                                       kAFPFieldFNP, kAFPFieldFNI, kAFPFieldFNI, kAFPFieldFNI, kAFPFieldFNI,
                                       kAFPFieldFNG, kAFPFieldEFN};
    ASSERT_EQ(fields.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
    {
        EXPECT_EQ(fields[i].id, ids[i]) << i;
        // The sequence numbers run without gaps and start at 2.
        EXPECT_EQ(fields[i].sequence, i + 2) << i;
    }
    EXPECT_EQ(fields[0].data, Bytes(8, 0));
    EXPECT_EQ(fields[11].data, Bytes(8, 0));
    // One FNM group of 8 bytes for each of the four glyphs; the FNI groups below take 28 bytes
    // each.
    EXPECT_EQ(fields[3].data.size(), 8u * 4);
    EXPECT_EQ(fields[4].data, Bytes(26, 0));
    EXPECT_EQ(fields[6].data.size(), 28u * 4);
    for (int i = 7; i <= 9; ++i)
        EXPECT_TRUE(fields[static_cast<size_t>(i)].data.empty());
    // FNC: relative units, 1000 per em, shape resolution 3000.
    const Bytes& fnc = fields[2].data;
    EXPECT_EQ(fnc[4], 2);
    EXPECT_EQ(fnc[5], 2);
    EXPECT_EQ((fnc[6] << 8) | fnc[7], 1000);
    EXPECT_EQ((fnc[24] << 8) | fnc[25], 3000);
    // FNP: an ascent of 31 pixels at 10 points and 300 dpi is 744 units.
    const Bytes& fnp = fields[5].data;
    EXPECT_EQ((fnp[6] << 8) | fnp[7], 744);
    EXPECT_EQ(fnp[15], 1);
    // FND: the family name in EBCDIC, blank padded, nominal size 100.
    const Bytes& fnd = fields[1].data;
    EXPECT_EQ(fnd[0], Latin1ToEbcdic('S'));
    // The family name has 19 characters, so the last byte of the 32-byte field is an EBCDIC blank.
    EXPECT_EQ(fnd[31], 0x40);
    EXPECT_EQ((fnd[36] << 8) | fnd[37], 100);
}

TEST(AFPWriter, At240DpiMetricsArePixels)
{
    auto font = SampleFont(240);
    CAFPConverter converter;
    LHandleStream out;
    converter.WriteFont(out, *font, 0);
    std::vector<SParsedField> fields = ParseFields(StreamToBytes(out));
    ASSERT_GE(fields.size(), 7u);
    const Bytes& fnc = fields[2].data;
    // Base 0 with 2400 units per 10 inches makes one unit one pixel, so the ascent of 31 is stored
    // unchanged, unlike the 744 at 300 dpi.
    EXPECT_EQ(fnc[4], 0);
    EXPECT_EQ((fnc[6] << 8) | fnc[7], 2400);
    const Bytes& fnp = fields[5].data;
    EXPECT_EQ((fnp[6] << 8) | fnp[7], 31);
    // The space: a one-pixel box at its own blank row, C-space = its advance.
    const Bytes& fnm = fields[3].data;
    // Width and height are stored less one, so eight zero bytes mean a box of one pixel at pattern
    // offset 0.
    EXPECT_EQ(Bytes(fnm.begin(), fnm.begin() + 8), (Bytes{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ((fnm[12] << 24) | (fnm[13] << 16) | (fnm[14] << 8) | fnm[15], 1); // 'A' starts after that row
    const Bytes& fni = fields[6].data;
    // The 8-byte glyph name comes first in the group, so the increment stands at bytes 8 and 9.
    EXPECT_EQ((fni[8] << 8) | fni[9], 4);
    EXPECT_EQ((fni[22] << 8) | fni[23], 4);
}

TEST(AFPWriter, PatternDataSplitIntoPieces)
{
    CBmpFont font;
    font.SetDepth(1);
    font.GetDimensions().SetResolution(240, 240);
    font.GetDimensions().SetPointSize(10, 100);
    std::vector<std::string> rows(1000, std::string(160, '.'));
    // Ink in two opposite corners makes the inked area as large as the whole bitmap.
    rows.front().front() = rows.back().back() = '#';
    font.AppendGlyph(MakeGlyph(font, "big", 0, 0, 160, rows)); // 20 bytes x 1000 rows
    CAFPConverter converter;
    LHandleStream out;
    converter.WriteFont(out, font, 0);
    std::vector<size_t> sizes;
    for (const SParsedField& f : ParseFields(StreamToBytes(out)))
        if (f.id == kAFPFieldFNG)
            sizes.push_back(f.data.size());
    // The 20000 pattern bytes are cut into pieces of 8192, and 3616 remain.
    EXPECT_EQ(sizes, (std::vector<size_t>{8192, 8192, 3616}));
}

TEST(AFPWriter, TooManyGlyphsFailWithoutTouchingTheTarget)
{
    fs::path dir = ScratchDir("afp_big");
    fs::path target = dir / "old.afp";
    WriteFileBytes(target, "old contents");
    CBmpFont font;
    font.SetDepth(1);
    // 1200 FNI groups of 28 bytes are 33600 bytes, more than the writer takes in one field.
    for (int i = 0; i < 1200; ++i)
        font.AppendGlyph(MakeGlyph(font, nullptr, 0, 0, 1, {"#"}));
    CAFPConverter converter;
    // The failure comes back as a non-zero result and not as an exception.
    EXPECT_NE(converter.ExportFont(target, font), 0);
    EXPECT_EQ(ReadFileBytes(target), "old contents");
    fs::remove_all(dir);
}

TEST(AFPWriter, GlyphNamesFromTheRegistryOrUntitled)
{
    // A registry of two names for this test.
    fs::path dir = ScratchDir("afp_gcgid");
    // A small registry that maps two names to the characters 0x41 and 0x42.
    WriteFileBytes(dir / "reg.dat", "%%KEROVIA GCGID REGISTRY\nLA020000 0x0041\nLB020000 0x0042\n");
    CNameTable::Global()->LoadGcgidRegistry(dir / "reg.dat");
    fs::remove_all(dir);

    CBmpFont font;
    font.SetDepth(1);
    font.GetDimensions().SetResolution(240, 240);
    font.GetDimensions().SetPointSize(10, 100);
    font.AppendGlyph(MakeGlyph(font, "LA020000", 0, 0, 2, {"#"}));
    // The name "bee" is not in the registry, but the character 0x42 is, so the glyph is written as
    // LB020000.
    CGlyph* b = MakeGlyph(font, "bee", 0, 0, 2, {"#"});
    b->AddUnicode(0x42);
    font.AppendGlyph(b);
    // With neither a name nor a character, the writer has to make a name up.
    font.AppendGlyph(MakeGlyph(font, nullptr, 0, 0, 2, {"#"}));
    font.AppendGlyph(MakeGlyph(font, nullptr, 0, 0, 2, {"#"}));
    font.AppendGlyph(MakeGlyph(font, "averylongname", 0, 0, 2, {"#"}));
    SReadBack r = WriteAndRead(font);
    ASSERT_TRUE(r.font);
    // Names are cut to the 8 characters of a GCGID: Untitled1 and Untitled2 both become "Untitled".
    const std::vector<std::string> names = {"LA020000", "LB020000", "Untitled", "Untitled", "averylon"};
    ASSERT_EQ(r.font->GetGlyphCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r.font->GetGlyph(i)->GetName(), names[static_cast<size_t>(i)]);
    // No character was set on this glyph before writing, so the 0x41 comes from the registry when
    // the name is read.
    EXPECT_EQ(r.font->GetGlyph(0)->GetFirstUnicode(), 0x41);
    EXPECT_EQ(r.font->GetGlyph(1)->GetFirstUnicode(), 0x42);
    EXPECT_FALSE(r.font->GetGlyph(2)->HasUnicode());
    // The shipped registry is empty: the other tests see it so.
    CNameTable::Global()->ClearGcgidRegistry();
}

// ---------------------------------------------------------------- round trip

TEST(AFPRoundTrip, CharacterSetsSurviveWriteAndRead)
{
    // The two resolutions take different paths through the writer: pixels as units at 240 dpi,
    // relative units at 300.
    for (int16_t dpi : {240, 300})
    {
        auto font = SampleFont(dpi);
        font->GetStyle().SetSpacing(true, true);
        font->GetStyle().SetMacFontStyle(2);
        SReadBack r = WriteAndRead(*font);
        ASSERT_TRUE(r.font) << dpi;
        const CFontDimensions& d = r.font->GetDimensions();
        EXPECT_EQ(d.RESOLUTION_X, static_cast<uint32_t>(dpi));
        EXPECT_EQ(d.POINT_SIZE, 100u);
        EXPECT_EQ(d.FONT_ASCENT, 31);
        EXPECT_EQ(d.FONT_DESCENT, 7);
        EXPECT_EQ(d.X_HEIGHT, 14);
        EXPECT_EQ(d.CAP_HEIGHT, 21);
        EXPECT_EQ(d.UNDERLINE_POSITION, 3);
        EXPECT_EQ(d.UNDERLINE_THICKNESS, 2);
        EXPECT_EQ(r.font->GetNaming().FAMILY_NAME, "Sample Printer Face");
        EXPECT_TRUE(r.font->GetStyle().IsFixedPitch());
        EXPECT_EQ(r.font->GetStyle().MAC_FONT_STYLE & 2, 2);
        EXPECT_EQ(r.font->GetDepth(), 1);
        ASSERT_EQ(r.font->GetGlyphCount(), font->GetGlyphCount());
        for (int i = 0; i < font->GetGlyphCount(); ++i)
        {
            EXPECT_EQ(r.font->GetGlyph(i)->GetName(), font->GetGlyph(i)->GetName()) << dpi << " " << i;
            // The ink is compared and not the box, because the space goes into the file as a
            // one-pixel box.
            EXPECT_EQ(Describe(InkOf(*r.font->GetGlyph(i))), Describe(InkOf(*font->GetGlyph(i))))
                << dpi << " " << i;
        }
        // Writing what was read gives the same bytes.
        SReadBack again = WriteAndRead(*r.font);
        // Byte equality shows that converting pixels to units and back does not drift with
        // repeated saving.
        EXPECT_EQ(again.bytes, r.bytes) << dpi;
    }
}

// ---------------------------------------------------------------- reading

TEST(AFPReader, BlankGlyphDoesNotBorrowTheNextPattern)
{
    // As written by older writers: the space's one-pixel box points at the
    // first row of the next glyph. Our writer gives it its own blank row.
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(1);
    font->GetDimensions().SetResolution(240, 240);
    font->GetDimensions().SetPointSize(10, 100);
    font->AppendGlyph(MakeGlyph(*font, "space", 0, 0, 4, {}));
    font->AppendGlyph(MakeGlyph(*font, "bar", 0, 0, 2, {"#", "#"}));
    SReadBack r = WriteAndRead(*font);
    ASSERT_TRUE(r.font);
    // The one-pixel box of the space must be read back as no bitmap at all, although the next
    // glyph has ink in its first row.
    EXPECT_FALSE(r.font->GetGlyph(0)->HasBitmap());
    EXPECT_TRUE(InkOf(*r.font->GetGlyph(0)).pixels.empty());
}

TEST(AFPReader, HostileCharacterSets)
{
    // States whether a font is returned, how many glyphs it has and whether the first one still
    // has ink.
    struct SCase
    {
        const char* what;
        std::function<void(SCharSet&)> change;
        bool font;
        int glyphs;
        bool firstInk;
    };
    // Each case changes one thing in a valid set. Unsupported structure gives no font; a box that
    // does not fit the pattern data keeps its glyph but loses the ink; an FNM index without a
    // group drops only that glyph. Without patterns a font is returned, but with no glyphs.
    std::vector<SCase> cases = {
        {"valid", [](SCharSet&) {}, true, 2, true},
        {"index number 5", [](SCharSet& c) { c.fno.mGroups[0].controlFlags = 5; }, false, 0, false},
        {"rotated only", [](SCharSet& c) { c.fno.mGroups[0].rotation = 90; }, false, 0, false},
        {"no FNP", [](SCharSet& c) { c.withFnp = false; }, true, 2, true},
        {"rows past the patterns", [](SCharSet& c) { c.fnm.mGroups[0].offset = 0xFFFFFFF0u; }, true, 2, false},
        {"huge box", [](SCharSet& c) { c.fnm.mGroups[0].boxHeight = 0xFFFF; }, true, 2, false},
        {"8-byte rows past the end", [](SCharSet& c) { c.fnc.mAlignment = 3; }, true, 2, false},
        {"FNM index past the groups", [](SCharSet& c) { c.fni.mGroups[1].fnmIndex = 9; }, true, 1, true},
        {"no patterns", [](SCharSet& c) { c.patterns.clear(); }, true, 0, false},
        {"outline technology", [](SCharSet& c) { c.fnc.mPatternTechnology = 0x1E; }, false, 0, false},
        {"zero units per em", [](SCharSet& c) { c.fnc.mXUnitBase = c.fnc.mYUnitBase = 2; c.fnc.mXUnits = c.fnc.mYUnits = 0; },
         true, 2, true},
    };
    for (const SCase& c : cases)
    {
        SCharSet set;
        // The first glyph is 8 by 2 on the bytes FF 81, the second 8 by 1 on the byte F0 at offset
        // 2. Together they use the three pattern bytes exactly, so a larger box or a wider row
        // runs past the end.
        set.AddGlyph("LA020000", 7, 1, 0, 9);
        set.AddGlyph("LB020000", 7, 0, 2, 9);
        set.patterns = {0xFF, 0x81, 0xF0};
        c.change(set);
        auto font = ReadBytesAsFont(set.Build());
        ASSERT_EQ(font != nullptr, c.font) << c.what;
        if (!font)
            continue;
        EXPECT_EQ(font->GetGlyphCount(), c.glyphs) << c.what;
        // The case without patterns yields a font that has no first glyph to look at.
        if (font->GetGlyphCount() > 0)
        {
            EXPECT_EQ(!InkOf(*font->GetGlyph(0)).pixels.empty(), c.firstInk) << c.what;
        }
    }
}

TEST(AFPReader, DuplicateSingleFieldFailsTheRead)
{
    SCharSet set;
    set.AddGlyph("LA020000", 0, 0, 0, 1);
    set.patterns = {0x80};
    // The second FNC stands behind the end field and still makes the read fail.
    Bytes file = Join({set.Build(), Field(kAFPFieldFNC, RecordBytes(CAFPFieldFNC()))});
    CAFPConverter converter;
    LHandleStream s;
    Fill(s, file);
    EXPECT_THROW(converter.ReadFont(s), int32_t);
    // A fifth FNI too.
    Bytes fni = Field(kAFPFieldFNI, {});
    // Up to four FNI fields are normal, as the writer itself produces four; the fifth is one too
    // many.
    LHandleStream t;
    Fill(t, Join({fni, fni, fni, fni, fni}));
    EXPECT_THROW(converter.ReadFont(t), int32_t);
}

TEST(AFPReader, StrayBytesAndUnknownFieldsAreReported)
{
    SCharSet set;
    set.AddGlyph("LA020000", 0, 0, 0, 1);
    set.patterns = {0x80};
    // Mixes line ends, an unknown field and a stray 0x41 with a valid set, none of which may
    // prevent the font from being read.
    Bytes file = Join({Bytes{0x0D, 0x0A}, Field(0xD3FFFF, Bytes(3, 0)), Bytes{0x41}, set.Build(),
                       Field(kAFPFieldNOP, Ebcdic("made by hand")), Bytes{0x0D, 0x0A}});
    std::string log;
    auto font = ReadBytesAsFont(file, &log);
    ASSERT_TRUE(font);
    EXPECT_NE(log.find("Unknown field D3FFFF has been skipped (length: 3)."), std::string::npos) << log;
    EXPECT_NE(log.find("Unknown data: 41."), std::string::npos) << log;
    // Line end bytes between fields are passed over without a report, unlike the 0x41.
    EXPECT_EQ(log.find("Unknown data: 0D."), std::string::npos) << log;
    EXPECT_NE(log.find("There are 1 unknown fields encountered in the file."), std::string::npos) << log;
    // The text of the NOP field is converted from EBCDIC and becomes a comment line of the font.
    ASSERT_EQ(font->GetComments().GetCount(), 1);
    EXPECT_STREQ(font->GetComments().GetLine(1), "made by hand");
}

TEST(AFPReader, Identify)
{
    CAFPConverter converter;
    struct SCase
    {
        Bytes file;
        bool yes;
    };
    // A complete first field with a known identifier is needed. Identifier zero is refused here
    // although the field reader accepts it, and a marker that is not the very first byte does not
    // count.
    const std::vector<SCase> cases = {
        {Field(kAFPFieldBFN, Bytes(8, 0x40)), true},
        {Field(0, {}), false},
        {Bytes{0x41, 0x5A}, false},
        {{}, false},
        {Bytes{0x5A, 0, 8}, false},
    };
    for (const SCase& c : cases)
    {
        LHandleStream s;
        Fill(s, c.file);
        EXPECT_EQ(converter.IdentifyStream(s), c.yes);
    }
}

// ---------------------------------------------------------------- companions

TEST(AFPCompanions, CodedFontBesideTheCharacterSetNamesTheCodePage)
{
    fs::path dir = ScratchDir("afp_companions");
    SCharSet set;
    set.AddGlyph("LA020000", 0, 0, 0, 1);
    set.patterns = {0x80};
    Bytes charSet = set.Build();
    WriteFileBytes(dir / "C0H20000", std::string(charSet.begin(), charSet.end()));
    CAFPFieldCFI cfi;
    // Both names have exactly 8 characters and fill their fields without padding.
    std::memcpy(cfi.mCharacterSetName, "C0H20000", 8);
    std::memcpy(cfi.mCodePageName, "T1V10500", 8);
    Bytes coded = Join({Field(kAFPFieldBCF, Ebcdic("X0H20000")), Field(kAFPFieldCFC, RecordBytes(CAFPFieldCFC())),
                        Field(kAFPFieldCFI, RecordBytes(cfi)), Field(kAFPFieldECF, Ebcdic("X0H20000"))});
    // The coded font has the same name as the character set except for X0 in place of C0, and an
    // extension of its own.
    WriteFileBytes(dir / "X0H20000.CDF", std::string(coded.begin(), coded.end()));

    CAFPConverter converter;
    std::unique_ptr<CBmpFont> font(converter.ImportPath(dir / "C0H20000"));
    ASSERT_TRUE(font);
    const CodePageArray* pages = CodePageArray::Global();
    ASSERT_NE(pages, nullptr);
    // The folder gets no file named T1V10500, so the code page has to follow from the name found
    // in the coded font.
    const int32_t ibm500 = pages->FindIndexByName("IBM-500", false);
    ASSERT_GE(ibm500, 0);
    EXPECT_EQ(font->GetNaming().codePage, pages->GetCodePage(ibm500));
    EXPECT_EQ(font->GetFormat().FCS_NAME, "C0H20000");

    // Without the "C0" prefix no companion is looked for.
    fs::copy_file(dir / "C0H20000", dir / "H20000.afp");
    std::unique_ptr<CBmpFont> alone(converter.ImportPath(dir / "H20000.afp"));
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->GetFormat().FCS_NAME, "");
    fs::remove_all(dir);
}

TEST(AFPCompanions, CodePageNamesFromFilesStayInTheFolder)
{
    fs::path dir = ScratchDir("afp_names");
    fs::create_directories(dir / "inner");
    // This file exists one level above the font, so refusing "../secret" below cannot be mistaken
    // for a missing file.
    WriteFileBytes(dir / "secret", "x");
    WriteFileBytes(dir / "inner" / "T1PAGE", "x");
    fs::path found;
    // The search takes the folder from the font's path and the file name from the font's data.
    EXPECT_TRUE(FindCodePageFile(dir / "inner" / "C0FONT", "T1PAGE", found));
    EXPECT_EQ(found, dir / "inner" / "T1PAGE");
    // Separators of both kinds, the dot names and the empty name must be turned down by the name
    // check and by the search.
    for (const char* name : {"../secret", "..", ".", "", "a/b", "..\\secret"})
    {
        EXPECT_FALSE(IsPlainFileName(name)) << name;
        EXPECT_FALSE(FindCodePageFile(dir / "inner" / "font.afp", name, found)) << name;
    }
    EXPECT_TRUE(IsPlainFileName("T1V10500"));
    fs::remove_all(dir);
}

TEST(AFPCompanions, FixtureWithCodedFontAndCodePageFiles)
{
    // Made by tools/printerfonts_make_corpus.py (texts through Python's cp500 codec).
    const fs::path dir = fs::path(PM_TEST_DATA) / "formats" / "afp";
    CAFPConverter converter;
    EXPECT_TRUE(converter.RecognizeFile(dir / "C0SEED"));
    std::unique_ptr<CBmpFont> font(converter.ImportPath(dir / "C0SEED"));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetNaming().FAMILY_NAME, "Seed Face");
    EXPECT_EQ(font->GetFormat().FCS_NAME, "C0SEED");
    const CodePageArray* pages = CodePageArray::Global();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(font->GetNaming().codePage, pages->GetCodePage(pages->FindIndexByName("IBM-500", false)));
    // The log is null, not just empty, when there was nothing to report.
    EXPECT_EQ(converter.GetErrorLog(), nullptr);
    ASSERT_EQ(font->GetGlyphCount(), 2);
    EXPECT_EQ(font->GetGlyph(0)->GetName(), "LA020000");
    // FF has 8 bits set and 81 has 2, which makes 10 pixels.
    EXPECT_EQ(InkOf(*font->GetGlyph(0)).pixels.size(), 10u); // rows FF 81
    EXPECT_EQ(InkOf(*font->GetGlyph(1)).pixels.size(), 4u);  // row F0
    EXPECT_EQ(font->GetGlyph(0)->GetAdvance(), 8);
    EXPECT_EQ(font->GetDimensions().FONT_ASCENT, 8);
    EXPECT_EQ(font->GetDimensions().X_HEIGHT, 5);
}

TEST(AFPReader, SharedPatternsAreBoundedByTheData)
{
    // 300 characters on one 4096-byte pattern: the bitmaps made from it stay
    // within a few times the pattern data.
    SCharSet set;
    // Each box is 64 by 512, which is 8 bytes times 512 rows, so each one covers the whole
    // pattern. Separate copies for all of them would take 1228800 bytes.
    for (int i = 0; i < 300; ++i)
        set.AddGlyph("LA020000", 63, 511, 0, 64);
    set.patterns.assign(4096, 0);
    // Ink in the first and last byte keeps the pattern from being blank and reaches from one end
    // to the other.
    set.patterns.front() = 0x80;
    set.patterns.back() = 0x01;
    auto font = ReadBytesAsFont(set.Build());
    ASSERT_TRUE(font);
    ASSERT_EQ(font->GetGlyphCount(), 300);
    uint64_t total = 0;
    int inked = 0;
    for (int i = 0; i < 300; ++i)
    {
        total += font->GetGlyph(i)->GetBitmapSize();
        inked += font->GetGlyph(i)->HasBitmap() ? 1 : 0;
    }
    // Some glyphs must get their bitmap and some must not; those beyond the limit stay in the font
    // without one, so the count is still 300.
    EXPECT_GT(inked, 0);
    EXPECT_LT(inked, 300);
    // The bound is 294912 bytes, enough for 72 of the 300 bitmaps.
    EXPECT_LE(total, 4u * (2 * 4096 + 65536));
}

TEST(AFPReader, NominalSizesBeyondTheSignedRangeAreLimitedWithAWarning)
{
    struct SCase
    {
        uint16_t nominal;
        uint32_t decipoints;
        bool warned;
    };
    // 32767 is the largest size kept as it is; from 32768 on the value is lowered to it and a
    // warning is logged.
    const SCase cases[] = {{56321, 32767, true}, {65535, 32767, true}, {32768, 32767, true}, {32767, 32767, false},
                           {100, 100, false}};
    for (const SCase& c : cases)
    {
        SCharSet set;
        set.fnd.mNominalVerticalSize = c.nominal;
        // Relative units make the pixel metrics depend on the nominal size: at 32767 tenths of a
        // point and 300 dpi, an increment of 500 is about 6826 pixels.
        set.fnc.mXUnitBase = set.fnc.mYUnitBase = 2;
        set.fnc.mXUnits = set.fnc.mYUnits = 1000;
        set.fnc.mShapeXUnits = set.fnc.mShapeYUnits = 3000;
        set.AddGlyph("LA020000", 7, 1, 0, 500);
        set.patterns = {0xFF, 0x81};
        std::string log;
        auto font = ReadBytesAsFont(set.Build(), &log);
        ASSERT_TRUE(font) << c.nominal;
        EXPECT_EQ(font->GetDimensions().POINT_SIZE, c.decipoints) << c.nominal;
        EXPECT_EQ(log.find("Nominal font size") != std::string::npos, c.warned) << c.nominal << ": " << log;
        // Written back, the size and every increment stay within their fields.
        SReadBack back = WriteAndRead(*font);
        ASSERT_TRUE(back.font) << c.nominal;
        EXPECT_EQ(back.font->GetDimensions().POINT_SIZE, c.decipoints) << c.nominal;
        std::vector<SParsedField> fields = ParseFields(back.bytes);
        ASSERT_GE(fields.size(), 2u);
        // The nominal size is stored in bytes 36 and 37 of the FND field and must survive
        // unchanged.
        EXPECT_EQ((fields[1].data[36] << 8) | fields[1].data[37], static_cast<int>(c.decipoints)) << c.nominal;
    }
}

TEST(AFPWriter, SizesAndIncrementsAreClampedToTheirFields)
{
    // The increment is that of the second glyph; 0 means that it is not checked.
    struct SCase
    {
        const char* what;
        uint32_t pointSize;
        double advance;
        int nominal;
        int increment;
    };
    // At 300 dpi and 10 points a pixel is 24 units: 2731 pixels and more do not fit 16 bits.
    const SCase cases[] = {
        {"negative size squeezed into the unsigned field", 0xFFFFDC01u, 6, 100, 144},
        {"size above the signed range", 70000, 6, 32767, 0},
        {"advance beyond the increment field", 100, 30000, 100, 65535},
        {"ordinary", 100, 6, 100, 144},
    };
    // The ordinary advance of 6 pixels gives 6 times 24, or 144 units. 30000 pixels would be
    // 720000 units and are held at 65535. A size that is negative as a signed number is written as
    // 100, or 10 points.
    for (const SCase& c : cases)
    {
        auto font = SampleFont(300);
        // Set on the field directly, so that the unusual value reaches the writer as it is.
        font->GetDimensions().POINT_SIZE = c.pointSize;
        font->GetGlyph(1)->SetAdvance(*font, c.advance);
        CAFPConverter converter;
        LHandleStream out;
        converter.WriteFont(out, *font, 0);
        std::vector<SParsedField> fields = ParseFields(StreamToBytes(out));
        ASSERT_GE(fields.size(), 7u) << c.what;
        EXPECT_EQ((fields[1].data[36] << 8) | fields[1].data[37], c.nominal) << c.what;
        const Bytes& fni = fields[6].data;
        // Two groups of 28 bytes must be present before the second one is read.
        ASSERT_GE(fni.size(), 56u) << c.what;
        if (c.increment)
        {
            // The second group starts at byte 28, and its increment follows the 8-byte name.
            EXPECT_EQ((fni[28 + 8] << 8) | fni[28 + 9], c.increment) << c.what;
        }
    }
}
