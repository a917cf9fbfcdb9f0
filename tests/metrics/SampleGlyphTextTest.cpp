// The sample's text forms: characters, the font document's glyph-text
// escapes (\XXXX, /name, \\) and line breaks, in sample lines and in pasted
// text (UTF-8, or single-byte text of other programs), on an xfonts-base
// font, judged by a plain reading of pcf2bdf's BDF of the same font.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "formats/CBDFConverter.h"
#include "metrics/SampleTextForms.h"
#include "platform/Clipboard.h"
#include "tests/common/PlainBdf.h"
#include "tests/metrics/SampleViewFixture.h"
#include "tests/common/ReferenceCounts.h"

namespace fs = std::filesystem;
using namespace metricstest;

namespace
{
std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// A glyph as the BDF says: its STARTCHAR name and ENCODING.
struct SPlainGlyph
{
    std::string name;
    int32_t code = -1;
    bool operator==(const SPlainGlyph&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SPlainGlyph& g) { return out << g.name << "/" << g.code; }

class SampleGlyphText : public SampleViewTest
{
protected:
    // 6x13 of xfonts-base (ISO 8859-1), through pcf2bdf; our reading of that BDF.
    void OpenXFont()
    {
        const fs::path source = "/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz";
        ASSERT_TRUE(fs::exists(source)) << "xfonts-base is not installed";
        const fs::path pcf = mFolder.Path() / "font.pcf", bdf = mFolder.Path() / "font.bdf";
        ASSERT_EQ(std::system(("gzip -dc " + Quote(source) + " > " + Quote(pcf)).c_str()), 0) << "gzip failed";
        ASSERT_EQ(std::system(("pcf2bdf -o " + Quote(bdf) + " " + Quote(pcf)).c_str()), 0) << "pcf2bdf failed";
        mPlain = plainbdf::Read(bdf);
        ASSERT_EQ(int(mPlain.glyphs.size()), pmtest::BdfCharsCount(bdf));
        CBDFConverter converter;
        Open(converter.ImportPath(bdf), 400, 120);
        ASSERT_NE(Font(), nullptr);
    }
    SPlainGlyph ByName(const std::string& name) const
    {
        const plainbdf::SGlyph* g = mPlain.ByName(name);
        return g ? SPlainGlyph{g->name, g->code} : SPlainGlyph{};
    }
    SPlainGlyph ByCode(int32_t code) const
    {
        const plainbdf::SGlyph* g = mPlain.ByCode(code);
        return g ? SPlainGlyph{g->name, g->code} : SPlainGlyph{};
    }
    // The sample's items as the font names and codes them; a line break as "|".
    std::vector<SPlainGlyph> Shown() const
    {
        std::vector<SPlainGlyph> shown;
        for (const SSampleItem& item : mView->GetItems())
        {
            if (item.glyph < 0)
            {
                shown.push_back({"|", -1});
                continue;
            }
            const CGlyph* g = mDocument->GetFont()->GetGlyph(item.glyph);
            shown.push_back(g ? SPlainGlyph{g->GetName(), g->GetFirstUnicode()} : SPlainGlyph{});
        }
        return shown;
    }
    // "A", then "Aring" by name and by code, the backslash, a line break, "B".
    std::vector<SPlainGlyph> Expected() const
    {
        return {ByCode('A'), ByName("Aring"), ByCode(0xC5), ByCode('\\'), {"|", -1}, ByCode('B')};
    }

    TempFolder mFolder;
    plainbdf::SFont mPlain;
};

void PutOnClipboard(const std::string& bytes)
{
    ASSERT_TRUE(OpenClipboard());
    EmptyClipboard();
    PutTextOnClipboard(bytes, CF_TEXT);
    ASSERT_TRUE(CloseClipboard());
}
} // namespace

TEST(SampleTextForms, UnicodeOrSingleByteTextLinesAndStoredBreaks)
{
    LoadTestCatalogues();
    const struct
    {
        const char* bytes;
        std::u16string text;
    } decoded[] = {
        {"A\xC3\x85", u"A\u00C5"},      // UTF-8
        {"A\xC5", u"A\u00C5"},          // a single byte of the default code page
        {"\x80\x41", u"\u20AC\u0041"},  // Windows-1252, not Latin-1
        {"\xF0\x9F\x98\x80x", u"x"},    // beyond U+FFFF: left out
        {"\xED\xA0\x80", u"\u00ED\u00A0\u20AC"}, // an encoded surrogate is no UTF-8
    };
    for (const auto& c : decoded)
        EXPECT_EQ(DecodeSampleText(c.bytes, AnsiCodePageCharacter), c.text) << c.bytes;

    using Lines = std::vector<std::u16string>;
    EXPECT_EQ(SplitSampleLines(u"", 10), Lines{});
    EXPECT_EQ(SplitSampleLines(u"a\r\nb\nc\rd", 10), (Lines{u"a", u"b", u"c", u"d"}));
    EXPECT_EQ(SplitSampleLines(u"ab\r\n", 10), (Lines{u"ab", u""}));
    EXPECT_EQ(SplitSampleLines(u"abcdef\ng", 4), (Lines{u"abcd", u"g"}));

    // The bytes of the first lines: what SplitSampleLines would give them. A
    // break that ends the text stays with its last line.
    const struct
    {
        const char* text;
        size_t maxLines;
        size_t prefix;
    } prefixes[] = {
        {"", 1, 0},          {"ab", 1, 2},          {"a\r\nb\nc", 2, 4}, {"a\r\nb\nc", 3, 6},
        {"a\n", 1, 2},       {"a\n", 2, 2},         {"\r\r\n\n", 2, 1},  {"\n\n\n", 0, 0},
        {"\xC3\x85\nb", 1, 2}, {"a\r\n", 1, 3},      {"a\r", 1, 2},       {"a\nb\n", 2, 4},
        {"a\n\n", 1, 1},     {"a\r\n\r\n", 1, 1},
    };
    for (const auto& c : prefixes)
        EXPECT_EQ(SampleLinesPrefix(c.text, c.maxLines), c.prefix) << c.text << " " << c.maxLines;

    // Backslash-n is a line break; an escaped backslash before "n" is not.
    EXPECT_EQ(SampleLineBreaks(u"A\\nB"), u"A\rB");
    EXPECT_EQ(SampleLineBreaks(u"\\\\n\\\\\\n"), u"\\\\n\\\\\r");
    EXPECT_EQ(SampleLineBreaks(u"\\00C5"), u"\\00C5");
}

TEST_F(SampleGlyphText, ASampleLineGivesTheGlyphsTheBdfNamesAndCodes)
{
    OpenXFont();
    EXPECT_EQ(ByName("Aring").code, 0xC5);
    EXPECT_EQ(ByCode('\\').name, "backslash");
    // A preview-text line: A/Aring\00C5\\ then a line break and B.
    mView->SampleLines() = {"nothing", "A/Aring\\00C5\\\\\\nB"};
    mView->SetTextFromLine(1);
    EXPECT_EQ(Shown(), Expected());
    // Doubled slashes and names the font lacks.
    mView->SetTextFromString("//x/nosuchglyph\\FFFE B");
    EXPECT_EQ(Shown(), (std::vector<SPlainGlyph>{ByCode('/'), ByCode('x'), ByCode('B')}));
}

TEST_F(SampleGlyphText, PastedTextIsGlyphTextInUtf8OrSingleBytes)
{
    OpenXFont();
    // The same glyph text from the clipboard, its lines ending in LF.
    PutOnClipboard("A/Aring\\00C5\\\\\nB");
    mView->OnCommand(ID_SAMPLE_PASTE);
    EXPECT_EQ(Shown(), Expected());
    // Backslash-n is a line break in pasted text too.
    mView->ClearText(false);
    PutOnClipboard("A/Aring\\00C5\\\\\\nB");
    mView->OnCommand(ID_SAMPLE_PASTE);
    EXPECT_EQ(Shown(), Expected());
    // Å in UTF-8, and as the single byte another program may put there; the
    // paste goes in at the caret.
    mView->SetTextFromString("AB");
    mView->SetCurrentItem(1);
    PutOnClipboard("\xC3\x85");
    mView->OnCommand(ID_SAMPLE_PASTE);
    PutOnClipboard("\x80\xC5");
    mView->OnCommand(ID_SAMPLE_PASTE);
    EXPECT_EQ(Shown(), (std::vector<SPlainGlyph>{ByCode('A'), ByName("Aring"), ByName("Aring"), ByCode('B')}))
        << "the euro sign of Windows-1252 is not in the font";
    EXPECT_EQ(mView->GetCaret(), 3);
}

// The program's own sample line of figures and punctuation is glyph text
// too: its slash and backslash are doubled, and every character is a glyph.
TEST_F(SampleGlyphText, TheShippedPunctuationLineShowsEveryCharacter)
{
    OpenXFont();
    mView->SampleLines() = CFontSampleView::ReadSampleLines(fs::path(PM_SOURCE_DIR) / "data" / "data" / "Preview.txt");
    const std::string figures = "0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    int32_t line = -1;
    for (size_t i = 0; i < mView->SampleLines().size(); ++i)
        if (mView->SampleLines()[i].rfind("0123456789", 0) == 0)
            line = int32_t(i);
    ASSERT_GE(line, 0);
    mView->SetTextFromLine(line);
    std::vector<SPlainGlyph> expected;
    for (char c : figures)
        expected.push_back(ByCode(static_cast<unsigned char>(c)));
    EXPECT_EQ(Shown(), expected);
}
