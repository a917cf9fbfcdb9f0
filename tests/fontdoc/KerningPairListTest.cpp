// Auto Kerning over pair-list files: the lists found in the data folders
// (the user's list of a name wins), the glyph text of their lines, the
// lines as the generation reads them, and the kerning they give.
#include "tests/fontdoc/GlyphInfoTestSupport.h"

#include "bmpfont/CKerningList.h"
#include "fontdoc/KerningPairLists.h"

using namespace glyphinfotest;

namespace
{
// Shared by the tests below, which rely on the glyph order of its font: A is 0, V is 1, W is 2 and
// bar is 3.
class PairListFixture : public GlyphInfoFixture
{
protected:
    void TearDown() override
    {
        // The hooks are set on the class, not on a document, so they would outlive the test. The
        // one set below holds references to that test's local variables and must not be called
        // after it ends.
        CFontDocument::SetEditingHooks({});
        GlyphInfoFixture::TearDown();
    }
    void Write(const fs::path& path, const std::string& text)
    {
        // Binary mode keeps the \r\n of the test texts as written, and the temporary stream closes
        // at the end of its statement, so the file is complete before it is read.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Glyphs A, V, W, slash-named "bar": 2 pixels of ink at the left of an
    // advance of 10, so that every pair is 8 pixels apart before kerning.
    CBmpFont* WideFont()
    {
        CBmpFont* f = MakeFont(4);
        const char* names[] = {"A", "V", "W", "bar"};
        const uint16_t values[] = {'A', 'V', 'W', '|'};
        for (int32_t i = 0; i < 4; ++i)
        {
            CGlyph* g = f->GetGlyph(i);
            g->ClearNameAndUnicodes();
            g->SetName(names[i]);
            g->AddUnicode(values[i]);
            g->SetBBox(2, 6, 6, 0);
            // 0xC0 is 11000000 in binary, the two pixels of ink. The box is set first because the
            // loop runs over the bitmap size.
            for (uint32_t b = 0; b < g->GetBitmapSize(); ++b)
                g->GetBitmap()[b] = 0xC0;
            g->SetAdvance(*f, 10);
        }
        return f;
    }
};

TEST_F(PairListFixture, TheUsersListOfANameWins)
{
    // Nothing is written under shared, so the search also meets a folder that has no lists.
    const fs::path machine = mDir / "machine", shared = mDir / "shared", user = mDir / "user";
    Write(machine / "kerning" / "b.txt", "Latin pairs\nAV\n");
    Write(machine / "kerning" / "a.txt", "Capitals\nAA\n");
    // Has the name of a real list but another extension, so it must not be found, while mine.TXT
    // must be, despite its capitals.
    Write(machine / "kerning" / "notes.doc", "Latin pairs\nVV\n");
    Write(user / "kerning" / "mine.TXT", "Latin pairs\nAW\n");
    Write(user / "kerning" / "z.txt", "Own list\r\nWA\r\n");
    // Four .txt files give three lists, because the user folder, passed last, replaces the
    // machine's "Latin pairs".
    const std::vector<SKerningPairList> lists = FindKerningPairLists({machine, shared, user});
    ASSERT_EQ(3u, lists.size());
    EXPECT_EQ("Capitals", lists[0].name);
    EXPECT_EQ(machine / "kerning" / "a.txt", lists[0].path);
    EXPECT_EQ("Latin pairs", lists[1].name);
    EXPECT_EQ(user / "kerning" / "mine.TXT", lists[1].path);
    EXPECT_EQ("Own list", lists[2].name);

    // Kerning by the list found: A-W, not the machine's A-V.
    OpenDoc(WideFont(), kArrangeCodePage);
    SFontEditingHooks hooks;
    // Answers in place of the dialog; the captured lists must live until AutoKerning returns.
    hooks.runAutoKerningDialog = [&](SAutoKerningChoice& choice) {
        choice.scope = SAutoKerningChoice::kList;
        choice.listFile = lists[1].path;
        choice.spacing = 1;
        choice.maxPairs = 100;
        choice.smallestKern = 1;
        return true;
    };
    CFontDocument::SetEditingHooks(hooks);
    const std::string before = FontBytes(*font);
    GlyphIndexesArray none;
    doc->AutoKerning(none, -1);
    // The gap is 8 and the spacing asked for is 1, so a kern near 1 - 8 = -7 is expected; the test
    // accepts anything below -5.
    EXPECT_LT(font->GetGlyphs().GetKerning(0, 2), -5);
    EXPECT_EQ(0, font->GetGlyphs().GetKerning(0, 1));
    EXPECT_EQ(1, font->GetGlyphs().GetKerningList().GetCount(true));
    // A single undo must bring back the font byte for byte.
    ASSERT_TRUE(Command(kCmdEditUndo));
    EXPECT_EQ(before, FontBytes(*font));
}

TEST_F(PairListFixture, LinesAsTheGenerationReadsThem)
{
    const std::string longLine(130, 'A');
    // The first line of each text is the list's name, so it is missing from the expected lines.
    const struct
    {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"plain and CRLF lines", "name\r\nAV\r\nWA\n", {"AV", "WA"}},
        {"a last line without its end", "name\nAV\nVA", {"AV", "VA"}},
        {"a long line is cut and ends the list", "name\n" + longLine + "\nAV\n", {std::string(126, 'A')}},
        {"a long name leaves no pairs", longLine + "\nAV\n", {}},
        {"an empty file", "", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path path = mDir / "list.txt";
        Write(path, c.text);
        std::vector<std::string> lines;
        int64_t last = 0;
        EXPECT_TRUE(ReadKerningPairLines(path, [&](const std::string& line, int64_t position) {
            lines.push_back(line);
            // Positions must grow strictly from 0, so even the first pair line reports one past
            // the start of the file.
            EXPECT_GT(position, last);
            last = position;
            return true;
        }));
        EXPECT_EQ(c.lines, lines);
    }
    // An unreadable path gives false, whereas the empty file above gives true with no lines.
    EXPECT_FALSE(ReadKerningPairLines(mDir / "missing.txt", [](const std::string&, int64_t) { return true; }));
}

TEST_F(PairListFixture, GlyphText)
{
    OpenDoc(WideFont(), kArrangeCodePage);
    // The codes lead to glyphs by value: hexadecimal 0057 is W, index 2; 0041 is A, index 0;
    // decimal 86 is V, index 1.
    const struct
    {
        const char* what;
        const char* text;
        int32_t current;
        // With 1, \n gives the entry -2; with 0, neither it nor the V after it gives an entry.
        uint32_t flags;
        std::vector<int32_t> glyphs;
    } cases[] = {
        {"characters", "AVW", -1, 0, {0, 1, 2}},
        {"names after a slash, the blank consumed", "A/bar /W", -1, 0, {0, 3, 2}},
        {"a code point after slash and number sign", "/#0057A", -1, 0, {2}},
        {"a code point after backslash u, the blank consumed", "\\u0041 V", -1, 0, {0, 1}},
        {"a line break with the flag", "A\\nV", -1, 1, {0, -2, 1}},
        {"no line break without it", "A\\nV", -1, 0, {0}},
        {"the current glyph", "@A", 1, 0, {1, 0}},
        {"an at sign is a character without a current glyph", "@A", -1, 0, {0}},
        {"unknown names and characters are skipped", "/nothing x A", -1, 0, {0}},
        {"a decimal code", "/86", -1, 0, {1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        int32_t values[8] = {};
        // One longer than values, since the entry after the last glyph holds the end position.
        int32_t positions[9] = {};
        const int32_t n = doc->ParseGlyphTextNarrow(values, 8, c.text, positions, c.current, c.flags);
        EXPECT_EQ(c.glyphs, std::vector<int32_t>(values, values + n));
        // The whole text must be consumed, even where its tail gives no glyph.
        EXPECT_EQ(int32_t(std::strlen(c.text)), positions[n]);
    }
    // At most maxCount entries.
    int32_t values[2] = {};
    // Four characters meet room for two, and the positions may be left out with a null pointer.
    EXPECT_EQ(2, doc->ParseGlyphTextNarrow(values, 2, "AVWA", nullptr, -1, 0));
}
} // namespace
