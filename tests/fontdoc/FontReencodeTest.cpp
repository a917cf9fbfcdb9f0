// Glyph > Reencode: the dialog is asked by the window's arrangement; a font
// of Windows 1252 re-encoded to DOS 437 gives each glyph the value glibc's
// iconv gives its code; encodings rename and Unicode ranges renumber by the
// window's cells; one undo record gives the font back byte for byte.
#include "tests/fontdoc/GlyphInfoTestSupport.h"

#include "bmpfont/CCodePage.h"
#include "bmpfont/CEncodingArray.h"
#include "bmpfont/CUnicodeRangeArray.h"
#include "bmpfont/CodePageArray.h"
#include "fontdoc/FindGlyphCommand.h"
#include "fontdoc/FontReencodeCommand.h"

using namespace glyphinfotest;

namespace
{
class ReencodeFixture : public GlyphInfoFixture
{
protected:
    void TearDown() override
    {
        UnregisterActionDialog("CReencodeFontDialog");
        GlyphInfoFixture::TearDown();
    }
    // The dialog records what it was asked and chooses the target.
    void Choose(int32_t target, int32_t readingOrder = 0)
    {
        RegisterActionDialog("CReencodeFontDialog", [this, target, readingOrder](const SActionDialogRequest& r) {
            asked = *static_cast<SReencodeRequest*>(r.extra);
            auto* request = static_cast<SReencodeRequest*>(r.extra);
            request->selection = target - 1;
            request->readingOrder = readingOrder;
            return kIdOk;
        });
    }
    static int32_t CodePage(const char* name) { return CodePageArray::Global()->FindIndexByName(name, true); }

    SReencodeRequest asked;
};

// The Unicode values glibc's iconv gives these codes of the charset.
std::vector<uint16_t> IconvValues(const fs::path& dir, const char* charset, const std::vector<int32_t>& codes)
{
    const fs::path in = dir / "bytes.bin", out = dir / "ucs2.bin";
    {
        std::ofstream file(in, std::ios::binary);
        for (int32_t c : codes)
            file.put(static_cast<char>(c));
    }
    std::vector<uint16_t> values;
    if (!Shell(std::string("iconv -f ") + charset + " -t UCS-2LE '" + in.string() + "' > '" + out.string() + "'"))
        return values;
    const std::string bytes = ReadText(out);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        values.push_back(uint16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
    return values;
}

TEST_F(ReencodeFixture, Windows1252ToDos437FollowsIconv)
{
    const int32_t from = CodePage("MS Windows 1252 Latin 1");
    const int32_t to = CodePage("MS DOS 437 Latin US");
    ASSERT_GT(from, 0);
    ASSERT_GT(to, 0);
    // One glyph for each code 0x20..0xFF that 1252 defines, in reverse
    // order, so that glyph numbers and codes differ.
    const CCodePage* page = CodePageArray::Global()->GetCodePage(from);
    std::vector<int32_t> codes;
    for (int32_t c = 0xFF; c >= 0x20; --c)
    {
        // Codes 1252 leaves undefined stand as their own C1 control value.
        const uint16_t value = page->CodeToUnicode(c);
        if (value != 0xFFFF && c != 0x7F && !(value == c && c >= 0x80 && c <= 0x9F))
            codes.push_back(c);
    }
    const std::vector<uint16_t> dos = IconvValues(mDir, "CP437", codes);
    ASSERT_EQ(codes.size(), dos.size()) << "glibc's iconv is needed";
    const std::vector<uint16_t> windows = IconvValues(mDir, "CP1252", codes);
    ASSERT_EQ(codes.size(), windows.size());
    CBmpFont* f = MakeFont(int32_t(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i)
    {
        CGlyph* g = f->GetGlyph(int32_t(i));
        g->ClearNameAndUnicodes();
        g->AddUnicode(page->CodeToUnicode(codes[i]));
    }
    f->GetNaming().SetCodePage(from, false);
    OpenDoc(f, kArrangeCodePage);
    doc->SetArrangementParameter(from);
    const std::string before = FontBytes(*font);

    Choose(to);
    ASSERT_TRUE(Command(kCmdReencode));
    EXPECT_EQ(kReencodeCodePage, asked.kind);
    EXPECT_EQ(from, asked.source);
    for (size_t i = 0; i < codes.size(); ++i)
    {
        const int32_t c = codes[i];
        // The font was laid out by the values glibc gives 1252 too.
        ASSERT_EQ(windows[i], page->CodeToUnicode(c)) << std::hex << c;
        EXPECT_EQ((std::vector<uint16_t>{dos[i]}), Values(int32_t(i))) << "code " << std::hex << c;
        EXPECT_EQ(CNameTable::Global()->GetGlyphName(dos[i]), Name(int32_t(i)));
    }
    EXPECT_TRUE(doc->IsModified());
    const std::string after = FontBytes(*font);
    ASSERT_TRUE(Command(kCmdEditUndo));
    EXPECT_EQ(before, FontBytes(*font));
    ASSERT_TRUE(Command(kCmdEditRedo));
    EXPECT_EQ(after, FontBytes(*font));
}

// The window's code page lays the glyphs out, not the font's own.
TEST_F(ReencodeFixture, CellsOfTheWindowsCodePage)
{
    const int32_t latin = CodePage("MS Windows 1252 Latin 1");
    const int32_t cyrillic = CodePage("MS Windows 1251 Cyrillic");
    const int32_t dos = CodePage("MS DOS 437 Latin US");
    CBmpFont* f = MakeFont(1);
    f->GetGlyph(0)->ClearNameAndUnicodes();
    f->GetGlyph(0)->AddUnicode(0x0410); // code 0xC0 of 1251
    f->GetNaming().SetCodePage(latin, false);
    OpenDoc(f, kArrangeCodePage);
    doc->SetArrangementParameter(cyrillic);
    Choose(dos);
    ASSERT_TRUE(Command(kCmdReencode));
    EXPECT_EQ(cyrillic, asked.source);
    EXPECT_EQ((std::vector<uint16_t>{0x2514}), Values(0)); // 437 code 0xC0
}

// A font's values are its codes when the set it is read in is of the ISO
// 10646 family: the set of its XLFD name where the program knows it, else
// its properties'. Such a font keeps its values through a re-encoding to a
// code page; any other takes the target's value of its code.
TEST_F(ReencodeFixture, TheSetOfTheFontNameDecidesWhetherValuesAreCodes)
{
    const int32_t latin = CodePage("MS Windows 1252 Latin 1");
    const int32_t cyrillic = CodePage("MS Windows 1251 Cyrillic");
    const std::string head = "-Test-Sets-Medium-R-Normal--8-80-75-75-C-80-";
    struct SCase
    {
        std::string xlfd, registry, encoding, unicode;
    } cases[] = {
        {head + "iso10646.indian-1", "MuleIndian", "1", "iso10646.indian-1"},
        {head + "ISO10646-1", "ISO8859", "1", "ISO10646-1"},
        {head + "Acme-Private", "ISO10646", "1", "ISO10646-1"},
        {"", "ISO10646.indian", "1", "ISO10646.indian-1"},
        {head + "ISO8859-1", "ISO10646", "1", ""},
        {head + "KOI8-R", "", "", ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.xlfd + " / " + c.registry + "-" + c.encoding);
        CBmpFont* f = MakeFont(1);
        f->GetGlyph(0)->ClearNameAndUnicodes();
        f->GetGlyph(0)->AddUnicode(0x00C0); // code 0xC0 of 1252
        f->GetNaming().SetCodePage(latin, false);
        f->GetFormat().xlfdName = c.xlfd;
        f->GetFormat().CHARSET_REGISTRY = c.registry;
        f->GetFormat().CHARSET_ENCODING = c.encoding;
        OpenDoc(f, kArrangeCodePage);
        doc->SetArrangementParameter(latin);
        Choose(cyrillic);
        ASSERT_TRUE(Command(kCmdReencode));
        EXPECT_EQ(asked.unicodeCharset, c.unicode);
        EXPECT_EQ((std::vector<uint16_t>{c.unicode.empty() ? uint16_t(0x0410) : uint16_t(0x00C0)}), Values(0));
        // The properties stay as the font declared them.
        EXPECT_EQ(font->GetFormat().CHARSET_REGISTRY, c.registry);
        CloseDoc();
    }
}

TEST_F(ReencodeFixture, ByReadingOrderAndOtherKinds)
{
    // Reading order: glyph n takes code n of the target.
    CBmpFont* f = MakeFont(3);
    OpenDoc(f, kArrangeGlyphIndex);
    Choose(CodePage("MS DOS 437 Latin US"), 1);
    ASSERT_TRUE(Command(kCmdReencode));
    EXPECT_EQ(kReencodeCodePage, asked.kind);
    EXPECT_EQ(f->GetNaming().codePageIndex, asked.source);
    EXPECT_EQ((std::vector<uint16_t>{0x0000}), Values(0));
    EXPECT_EQ((std::vector<uint16_t>{0x0001}), Values(1));
    CloseDoc();

    // A Unicode range: the glyphs placed by Basic Latin values get the
    // values at the same places of the Cyrillic range; names stay.
    CUnicodeRangeArray& ranges = *CUnicodeRangeArray::Global();
    const int32_t basic = ranges.FindContaining(0x41, false);
    const int32_t cyrillic = ranges.FindContaining(0x410, false);
    ASSERT_GT(basic, 0);
    ASSERT_GT(cyrillic, 0);
    const uint16_t basicFirst = ranges.Find(basic, false)->first;
    const uint16_t cyrillicFirst = ranges.Find(cyrillic, false)->first;
    f = MakeFont(2); // g0 U+0041, g1 U+0042
    f->GetGlyph(1)->AddUnicode(0x20AC);
    OpenDoc(f, kArrangeUnicodeRange);
    doc->SetArrangementParameter(basic);
    Choose(cyrillic);
    ASSERT_TRUE(Command(kCmdReencode));
    EXPECT_EQ(kReencodeUnicodeRange, asked.kind);
    EXPECT_EQ(basic, asked.source);
    EXPECT_EQ((std::vector<uint16_t>{uint16_t(cyrillicFirst + 0x41 - basicFirst)}), Values(0));
    EXPECT_EQ((std::vector<uint16_t>{uint16_t(cyrillicFirst + 0x42 - basicFirst), 0x20AC}), Values(1));
    EXPECT_EQ("g0", Name(0));
    CloseDoc();

    // An encoding: the glyphs placed by one encoding's names take the names
    // at the same positions of another; values stay.
    CEncodingArray& encodings = *CEncodingArray::Global();
    const int32_t win1252 = encodings.FindByName("Windows Latin 1 (1252)");
    const int32_t win1251 = encodings.FindByName("Windows Cyrillic (1251)");
    ASSERT_GT(win1252, 0);
    ASSERT_GT(win1251, 0);
    f = MakeFont(2);
    f->GetGlyph(0)->SetName("A");
    f->GetGlyph(1)->SetName("Euro");
    OpenDoc(f, kArrangeEncoding);
    doc->SetArrangementParameter(win1252);
    Choose(win1251);
    ASSERT_TRUE(Command(kCmdReencode));
    EXPECT_EQ(kReencodeEncoding, asked.kind);
    EXPECT_EQ(win1252, asked.source);
    const CEncoding* target = encodings.GetItem(win1251);
    EXPECT_STREQ(target->GetGlyphName(0x41), Name(0).c_str());
    EXPECT_STREQ(target->GetGlyphName(0x80), Name(1).c_str());
    EXPECT_EQ((std::vector<uint16_t>{0x41}), Values(0));
}

// By reading order an encoding's names go to the glyphs one after the
// other, its empty positions passed over.
TEST_F(ReencodeFixture, EncodingByReadingOrder)
{
    CEncodingArray& encodings = *CEncodingArray::Global();
    const int32_t win1252 = encodings.FindByName("Windows Latin 1 (1252)");
    const CEncoding* encoding = encodings.GetItem(win1252);
    ASSERT_NE(nullptr, encoding);
    int32_t first = 0;
    while (first < encoding->GetCount() && !*encoding->GetGlyphName(first))
        ++first;
    ASSERT_GT(first, 0) << "the encoding starts with empty positions";
    OpenDoc(MakeFont(2), kArrangeEncoding);
    Choose(win1252, 1);
    ASSERT_TRUE(Command(kCmdReencode));
    EXPECT_STREQ(encoding->GetGlyphName(first), Name(0).c_str());
    EXPECT_EQ((std::vector<uint16_t>{0x41}), Values(0));
}

// Cancel, or OK without a target, changes nothing and records nothing.
TEST_F(ReencodeFixture, NoTargetNoChange)
{
    OpenDoc(MakeFont(2), kArrangeCodePage);
    const std::string before = FontBytes(*font);
    Choose(0);
    ASSERT_TRUE(Command(kCmdReencode));
    EXPECT_EQ(before, FontBytes(*font));
    EXPECT_FALSE(doc->GetUndoList().CanUndo());
    RegisterActionDialog("CReencodeFontDialog", [](const SActionDialogRequest&) { return kIdCancel; });
    ASSERT_TRUE(Command(kCmdReencode));
    EXPECT_FALSE(doc->GetUndoList().CanUndo());
}
} // namespace

// Edit > Find Glyph: OK goes to the glyph's cell; "Select" selects the
// cells of every found glyph, the first made current.
namespace
{
class SelectingChart : public FakeChart
{
public:
    void SelectCell(int32_t cell) override { selected.push_back(cell); }
    void SetCurrentCell(int32_t cell) override { current = cell; }
    std::vector<int32_t> selected;
    int32_t current = -1;
};

class FindGlyphFixture : public GlyphInfoFixture
{
protected:
    void TearDown() override
    {
        UnregisterActionDialog("CGetGlyphDlg");
        GlyphInfoFixture::TearDown();
    }
};

TEST_F(FindGlyphFixture, GoToOrSelect)
{
    CBmpFont* f = MakeFont(3); // U+0041..U+0043
    f->GetGlyph(1)->AddUnicode(0x61);
    OpenDoc(f, kArrangeCodePage);
    SelectingChart selecting;
    doc->SetChart(&selecting);
    RegisterActionDialog("CGetGlyphDlg", [&](const SActionDialogRequest& r) {
        auto* request = static_cast<SFindGlyphRequest*>(r.extra);
        EXPECT_EQ(doc, request->document);
        request->glyph = 2;
        return kIdOk;
    });
    ASSERT_TRUE(Command(kCmdFindGlyph));
    EXPECT_EQ((std::vector<int32_t>{0x43}), selecting.selected);

    RegisterActionDialog("CGetGlyphDlg", [&](const SActionDialogRequest& r) {
        auto* request = static_cast<SFindGlyphRequest*>(r.extra);
        request->found = {1, 2};
        request->selectFound = true;
        return kIdCancel;
    });
    ASSERT_TRUE(Command(kCmdFindGlyph));
    std::vector<int32_t> cells;
    for (int32_t cell = 0; cell < doc->GetIndex().GetCount(); ++cell)
        if (doc->GetIndex().IsSelected(cell))
            cells.push_back(cell);
    EXPECT_EQ((std::vector<int32_t>{0x42, 0x43, 0x61}), cells);
    EXPECT_EQ(0x42, selecting.current);
    doc->SetChart(nullptr);
}
} // namespace
