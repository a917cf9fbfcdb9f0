// Bitmap fonts made from outline fonts as a user makes them: the font file
// opened, its outline font opened from the project with "rasterize" and the
// New Font dialog answered with a size; the glyphs then hold the ink
// FreeType gives them. Type 1 accents built with seac, a Type 1 font of 2000
// units per em, CFF2 fonts and the faces of a font collection.
#include <gtest/gtest.h>

#include <QApplication>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/CMsgDlg.h"
#include "app/Resources.h"
#include "app/application/COpenOutlineDlg.h"
#include "app/application/CPixmarque.h"
#include "app/application/WindowFactories.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/CDocumentStorage.h"
#include "core/CStorageManager.h"
#include "core/LDocument.h"
#include "fontdoc/CFamily.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CProjectStorage.h"
#include "fontviews/CNewFontDialog.h"
#include "formats/CTTFConverter.h"
#include "outline/bridge/COutlineContour.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/FontToolsGlyphs.h"
#include "tests/common/RunCommand.h"

namespace fs = std::filesystem;

namespace
{
using Ink = std::set<std::pair<int, int>>;

FT_Library FreeType()
{
    static FT_Library library = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return library;
}

// FreeType's unhinted 1-bit rendering: pixels (x, y up from the baseline).
Ink FreeTypeInk(FT_Face face, FT_UInt glyph)
{
    Ink ink;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING))
        return ink;
    const FT_Bitmap& bm = face->glyph->bitmap;
    for (unsigned r = 0; r < bm.rows; ++r)
        for (unsigned c = 0; c < bm.width; ++c)
            if (bm.buffer[static_cast<long>(r) * bm.pitch + c / 8] & (0x80 >> (c % 8)))
                ink.insert({face->glyph->bitmap_left + static_cast<int>(c),
                            face->glyph->bitmap_top - 1 - static_cast<int>(r)});
    return ink;
}

Ink InkOf(const CGlyph& g)
{
    Ink ink;
    if (!g.HasBitmap())
        return ink;
    const uint8_t* bits = g.GetBitmap();
    const int top = g.GetYOffset() + g.GetHeight();
    for (int r = 0; r < g.GetHeight(); ++r)
        for (int c = 0; c < g.GetWidth(); ++c)
            if (bits[r * g.GetRowBytes() + c / 8] & (0x80 >> (c % 8)))
                ink.insert({g.GetXOffset() + c, top - 1 - r});
    return ink;
}

const char* kPython = "/usr/bin/python3";

std::string Tool(const char* name) { return (fs::path(PM_SOURCE_DIR) / "tools" / name).string(); }
std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

class OutlineFontWindow : public ::testing::Test, protected RunningApp
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartApp(kAsTheProgramHidden));
        CDialog::SetModalHook([this](CDialog& d) {
            shown.push_back(d.GetTemplateId());
            if (auto* message = dynamic_cast<CMsgDlg*>(&d))
                messages.push_back(message->message);
            if (answer)
                answer(d);
            // The close prompt of a changed project: do not save.
            if (!d.IsEnded())
                d.EndDialog(d.GetTemplateId() == IDD_SAVECLOSE ? 1 : IDCANCEL);
        });
    }
    void TearDown() override { StopApp(); }

    // Opens the file as File > Open does; the project it opened.
    CFamilyDocument* Open(const fs::path& path)
    {
        const int32_t before = LDocument::AllDocuments().GetCount();
        EXPECT_EQ(t.App().OpenPath(path.string()), 1) << path;
        PumpAppEvents();
        CFamilyDocument* project = nullptr;
        for (int32_t i = before + 1; i <= LDocument::AllDocuments().GetCount() && !project; ++i)
            project = dynamic_cast<CFamilyDocument*>(LDocument::AllDocuments()[i]);
        EXPECT_NE(project, nullptr) << path;
        return project;
    }

    // The outline items of the project, in family, style and item order.
    static std::vector<SProjectPosition> OutlineItems(CFamilyDocument& project)
    {
        std::vector<SProjectPosition> items;
        CProjectStorage& storage = project.GetStorage();
        for (int32_t f = 1; f <= storage.GetCount(); ++f)
            for (int32_t s = 1; s <= storage.GetFamily(f)->GetCount(); ++s)
                for (int32_t i = 1; i <= storage.GetStyle(f, s)->GetCount(); ++i)
                    if (storage.GetFontHandler(SProjectPosition{f, s, i})->GetLocation().IsOutline())
                        items.push_back(SProjectPosition{f, s, i});
        return items;
    }

    // Opens the outline item as the project window does, answers "rasterize"
    // and the New Font dialog with the pixel size: the bitmap font made.
    const CBmpFont* MakeBitmapFont(CFamilyDocument& project, const SProjectPosition& item, int pixels)
    {
        answer = [pixels](CDialog& d) {
            if (d.GetTemplateId() == COpenOutlineDlg::kTemplateId)
            {
                d.CheckRadioButton(COpenOutlineDlg::kIdRasterize, COpenOutlineDlg::kIdLeaveBlank,
                                   COpenOutlineDlg::kIdRasterize);
                d.OnOK();
            }
            else if (dynamic_cast<CNewFontDialog*>(&d))
            {
                d.SetDlgItemText(kIdPixelSize, std::to_string(pixels).c_str());
                d.OnOK();
            }
        };
        shown.clear();
        LDocument* made = project.OpenItem(item);
        answer = nullptr;
        EXPECT_EQ(shown.size(), 2u) << "the rasterize question and the New Font dialog";
        if (!made)
            return nullptr;
        CProjectStorage& storage = project.GetStorage();
        for (int32_t f = 1; f <= storage.GetCount(); ++f)
            for (int32_t s = 1; s <= storage.GetFamily(f)->GetCount(); ++s)
                for (int32_t i = 1; i <= storage.GetStyle(f, s)->GetCount(); ++i)
                    if (CFontHandler* h = storage.GetFontHandler(SProjectPosition{f, s, i}); h->GetDocument() == made)
                        return h->GetLoadedFont();
        return nullptr;
    }

    std::vector<UINT> shown;
    std::vector<std::string> messages;
    std::function<void(CDialog&)> answer;
};

// Type 1 fonts assembled by t1asm from the source texts of the fixture
// generator (make_seac_type1.py).
fs::path AssembleType1(const fs::path& folder, const char* source)
{
    const fs::path text = fs::path(PM_TEST_DATA) / "outline" / "type1" / source;
    const fs::path pfb = folder / (fs::path(source).stem().string() + ".pfb");
    EXPECT_EQ(pmtest::RunCommand("t1asm -b " + Quote(text) + " " + Quote(pfb) + " 2>&1"), 0)
        << "t1asm (t1utils) failed on " << text;
    return pfb;
}

// Every glyph of the font against FreeType's rendering of the same glyph,
// found by name: the glyphs that differ, and those that have no ink.
struct Comparison
{
    int compared = 0;
    std::vector<std::string> different, blank;
};

Comparison CompareByName(const CBmpFont& font, FT_Face face)
{
    Comparison result;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
    {
        const CGlyph& g = *font.GetGlyph(i);
        const std::string name = g.GetName();
        if (name == ".notdef")
            continue;
        const FT_UInt gi = FT_Get_Name_Index(face, name.c_str());
        if (gi == 0)
        {
            result.different.push_back(name + " (not in FreeType's font)");
            continue;
        }
        ++result.compared;
        const Ink ours = InkOf(g);
        if (ours != FreeTypeInk(face, gi))
            result.different.push_back(name);
        if (ours.empty())
            result.blank.push_back(name);
    }
    return result;
}

std::string Join(const std::vector<std::string>& names)
{
    std::string s;
    for (const std::string& n : names)
        s += (s.empty() ? "" : " ") + n;
    return s;
}
} // namespace

// The fixture's 52 accented letters are all seac composites.
TEST_F(OutlineFontWindow, Type1AccentsBuiltWithSeacHaveFreeTypesInk)
{
    const fs::path pfb = AssembleType1(t.Folder().Path(), "seac-1000.t1asm");
    std::string listing;
    ASSERT_EQ(pmtest::RunCommand("t1disasm " + Quote(pfb), &listing), 0);
    int seacs = 0;
    for (size_t at = listing.find(" seac\n"); at != std::string::npos; at = listing.find(" seac\n", at + 1))
        ++seacs;
    ASSERT_EQ(seacs, 52);

    CFamilyDocument* project = Open(pfb);
    ASSERT_NE(project, nullptr);
    const std::vector<SProjectPosition> items = OutlineItems(*project);
    ASSERT_EQ(items.size(), 1u);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(FreeType(), pfb.c_str(), 0, &face), 0);
    for (const int pixels : {12, 16, 24})
    {
        SCOPED_TRACE(pixels);
        const CBmpFont* font = MakeBitmapFont(*project, items[0], pixels);
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(font->GetDepth(), 1);
        ASSERT_EQ(font->GetDimensions().GetPixelSize(false), pixels);
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)), 0);
        const Comparison c = CompareByName(*font, face);
        EXPECT_EQ(c.compared, face->num_glyphs - 1);
        EXPECT_EQ(Join(c.different), "");
        EXPECT_EQ(Join(c.blank), "");
        // An accented letter has the ink of its base and of its accent.
        const GlyphIndexEx eacute = font->FindByUnicode(0xE9);
        ASSERT_GE(eacute.glyph, 0);
        EXPECT_EQ(font->GetGlyph(eacute.glyph)->GetName(), std::string("eacute"));
    }
    FT_Done_Face(face);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// A Type 1 font of 2000 units per em (FontMatrix 0.0005): the glyphs keep
// their outlines at 1000 units per em, at the size FreeType draws them.
TEST_F(OutlineFontWindow, Type1FontOf2000UnitsPerEmRendersAtItsSize)
{
    const fs::path pfb = AssembleType1(t.Folder().Path(), "seac-2000.t1asm");
    CFamilyDocument* project = Open(pfb);
    ASSERT_NE(project, nullptr);
    const std::vector<SProjectPosition> items = OutlineItems(*project);
    ASSERT_EQ(items.size(), 1u);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(FreeType(), pfb.c_str(), 0, &face), 0);
    ASSERT_EQ(face->units_per_EM, 2000);
    for (const int pixels : {12, 24})
    {
        SCOPED_TRACE(pixels);
        const CBmpFont* font = MakeBitmapFont(*project, items[0], pixels);
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)), 0);
        const Comparison c = CompareByName(*font, face);
        EXPECT_EQ(c.compared, face->num_glyphs - 1);
        EXPECT_EQ(Join(c.different), "");
        for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
        {
            const CGlyph& g = *font->GetGlyph(i);
            const FT_UInt gi = FT_Get_Name_Index(face, std::string(g.GetName()).c_str());
            ASSERT_EQ(FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE), 0);
            const long units = face->glyph->metrics.horiAdvance;
            EXPECT_EQ(g.GetScalableWidth(), units / 2) << g.GetName();
            EXPECT_EQ(g.GetAdvance(), static_cast<int>(std::ceil(units * pixels / 2000.0 - 0.5))) << g.GetName();
            if (g.HasOutline())
            {
                EXPECT_EQ(g.GetOutline()->GetUnitsPerEm(), 1000.0) << g.GetName();
            }
        }
    }
    FT_Done_Face(face);
}

// CFF2 fonts: one without variations, and a variable one whose default lies
// inside its weight axis; the default's glyphs are drawn. And a CFF font
// whose accented letters endchar builds of a base and an accent (seac).
TEST_F(OutlineFontWindow, CFF2AndCFFSeacFontsRenderAsFreeTypeRendersThem)
{
    struct Case
    {
        const char* tool;
        const char* options;
        int inked; // the fixture's glyphs that draw something
    };
    for (const Case& c : {Case{"make_cff2_static_font.py", "", 3}, Case{"make_cff2_variable_font.py", "--interior", 4},
                          Case{"make_cff_seac_font.py", "", 8}})
    {
        SCOPED_TRACE(c.tool);
        const fs::path otf = t.Folder().Path() / (fs::path(c.tool).stem().string() + ".otf");
        ASSERT_EQ(pmtest::RunCommand(std::string(kPython) + " " + Tool(c.tool) + " " + c.options + " " + Quote(otf)), 0);
        CFamilyDocument* project = Open(otf);
        ASSERT_NE(project, nullptr);
        const std::vector<SProjectPosition> items = OutlineItems(*project);
        ASSERT_EQ(items.size(), 1u);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(FreeType(), otf.c_str(), 0, &face), 0);
        for (const int pixels : {12, 24})
        {
            SCOPED_TRACE(pixels);
            const CBmpFont* font = MakeBitmapFont(*project, items[0], pixels);
            ASSERT_NE(font, nullptr);
            ASSERT_EQ(font->GetGlyphCount(), face->num_glyphs);
            ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)), 0);
            int inked = 0;
            for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
            {
                const CGlyph& g = *font->GetGlyph(i);
                const Ink theirs = FreeTypeInk(face, static_cast<FT_UInt>(i));
                EXPECT_EQ(InkOf(g), theirs) << g.GetName();
                EXPECT_EQ(InkOf(g).empty(), theirs.empty()) << g.GetName();
                inked += !InkOf(g).empty();
                ASSERT_EQ(FT_Load_Glyph(face, static_cast<FT_UInt>(i), FT_LOAD_NO_SCALE), 0);
                EXPECT_EQ(g.GetScalableWidth(), face->glyph->metrics.horiAdvance) << g.GetName();
            }
            EXPECT_EQ(inked, c.inked);
        }
        FT_Done_Face(face);
        CloseAllDocuments();
    }
}

// A collection opens as a project of its faces; each face makes bitmap fonts
// of its own outlines, as the face saved alone does.
TEST_F(OutlineFontWindow, EveryFaceOfACollectionMakesItsOwnFonts)
{
    const fs::path ttc = t.Folder().Path() / "Two.ttc";
    const fs::path alone[] = {t.Folder().Path() / "face0.ttf", t.Folder().Path() / "face1.ttf"};
    ASSERT_EQ(pmtest::RunCommand(std::string(kPython) + " " + Tool("make_font_collection.py") + " " + Quote(ttc) +
                                 " " + Quote(alone[0]) + " " + Quote(alone[1]) + " 2>/dev/null"),
              0);
    CFamilyDocument* project = Open(ttc);
    ASSERT_NE(project, nullptr);
    std::vector<SProjectPosition> items = OutlineItems(*project);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(messages.empty()) << messages.front();
    const int pixels = 16;
    for (size_t face = 0; face < 2; ++face)
    {
        SCOPED_TRACE(face);
        CFontHandler* item = project->GetStorage().GetFontHandler(items[face]);
        EXPECT_EQ(item->GetLocation().fontId, static_cast<int32_t>(face));
        const CBmpFont* fromCollection = MakeBitmapFont(*project, items[face], pixels);
        ASSERT_NE(fromCollection, nullptr);

        FT_Face ft = nullptr;
        ASSERT_EQ(FT_New_Face(FreeType(), ttc.c_str(), static_cast<FT_Long>(face), &ft), 0);
        EXPECT_EQ(fromCollection->GetNaming().FAMILY_NAME, ft->family_name);
        ASSERT_EQ(fromCollection->GetGlyphCount(), ft->num_glyphs);
        // The glyphs FreeType inks at the size.
        ASSERT_EQ(FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixels)), 0);
        int theirInked = 0;
        for (FT_Long i = 0; i < ft->num_glyphs; ++i)
            theirInked += !FreeTypeInk(ft, static_cast<FT_UInt>(i)).empty();
        // The face's own widths: the bold face's differ from the other's.
        for (int32_t i = 0; i < fromCollection->GetGlyphCount(); ++i)
        {
            ASSERT_EQ(FT_Load_Glyph(ft, static_cast<FT_UInt>(i), FT_LOAD_NO_SCALE), 0);
            EXPECT_EQ(fromCollection->GetGlyph(i)->GetScalableWidth(),
                      static_cast<int>(std::ceil(ft->glyph->metrics.horiAdvance * 1000.0 / ft->units_per_EM - 0.5)))
                << i;
        }
        FT_Done_Face(ft);

        // The same face saved alone by fontTools gives the same glyphs.
        CFamilyDocument* single = Open(alone[face]);
        ASSERT_NE(single, nullptr);
        const std::vector<SProjectPosition> singleItems = OutlineItems(*single);
        ASSERT_EQ(singleItems.size(), 1u);
        const CBmpFont* fromFile = MakeBitmapFont(*single, singleItems[0], pixels);
        ASSERT_NE(fromFile, nullptr);
        ASSERT_EQ(fromFile->GetGlyphCount(), fromCollection->GetGlyphCount());
        int inked = 0;
        for (int32_t i = 0; i < fromFile->GetGlyphCount(); ++i)
        {
            EXPECT_EQ(InkOf(*fromCollection->GetGlyph(i)), InkOf(*fromFile->GetGlyph(i))) << i;
            EXPECT_EQ(std::string(fromCollection->GetGlyph(i)->GetName()), fromFile->GetGlyph(i)->GetName());
            inked += !InkOf(*fromFile->GetGlyph(i)).empty();
        }
        EXPECT_EQ(inked, theirInked);
    }
}

// A collection whose faces all lie outside the file is refused with the
// converter's message naming the file and the reason, and no project opens.
TEST_F(OutlineFontWindow, ACollectionWithoutReadableFacesIsRefused)
{
    const fs::path ttc = t.Folder().Path() / "Broken.ttc";
    ASSERT_EQ(pmtest::RunCommand(std::string(kPython) + " " + Tool("make_font_collection.py") + " " + Quote(ttc) +
                                 " 2>/dev/null"),
              0);
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(ttc, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(bytes.size(), 20u);
    for (size_t at : {size_t{12}, size_t{16}})
        for (size_t k = 0; k < 4; ++k)
            bytes[at + k] = 0xFF;
    {
        std::ofstream out(ttc, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const int before = LDocument::AllDocuments().GetCount();
    EXPECT_NE(t.App().OpenPath(ttc.string()), 1);
    PumpAppEvents();
    EXPECT_EQ(LDocument::AllDocuments().GetCount(), before);
    CDocumentStorage* converter = t.App().m_fontStorage.FindStorage(kTypeSfnt, kCanRead);
    ASSERT_NE(converter, nullptr);
    ASSERT_NE(converter->GetErrorLog(), nullptr);
    const std::string log = converter->GetErrorLog()->GetText();
    EXPECT_NE(log.find("Broken.ttc : Face 1 of 2 of the font collection is damaged; it was not read."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Broken.ttc : Face 2 of 2"), std::string::npos) << log;
}

// A bitmap font made of a held TrueType or Type 1 font keeps what the face
// gives: its characters beyond U+FFFF as their glyphs' codes, the real names
// of the glyphs that have no character, and a tenth of its weight class as
// its relative weight, as fontTools reads the face.
TEST_F(OutlineFontWindow, AMadeBitmapFontKeepsTheFacesCodesNamesAndWeight)
{
    const struct
    {
        fs::path file;
        size_t wide; // glyphs that only characters beyond U+FFFF reach
        int32_t weight;
    } cases[] = {{"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 63, 40},
                 // Weight (Light): 300.
                 {"/usr/share/fonts/X11/Type1/URWBookman-Light.pfb", 0, 30}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(fs::exists(c.file)) << "its font package is not installed";
        CFamilyDocument* project = Open(c.file);
        ASSERT_NE(project, nullptr);
        const std::vector<SProjectPosition> items = OutlineItems(*project);
        ASSERT_FALSE(items.empty());
        const CBmpFont* font = MakeBitmapFont(*project, items.front(), 16);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetStyle().GetRelativeWeight(), c.weight);
        std::map<std::string, const CGlyph*> byName;
        for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
            byName.emplace(font->GetGlyph(i)->GetName(), font->GetGlyph(i));
        if (c.file.extension() != ".ttf")
            continue;
        const pmtest::SFontToolsGlyphs reference = pmtest::ReadWithFontTools(c.file);
        size_t wide = 0;
        for (const auto& [name, codes] : reference.glyphs)
        {
            if (!codes.empty() && codes.front() <= 0xFFFF)
                continue;
            SCOPED_TRACE(name);
            const auto found = byName.find(name);
            ASSERT_NE(found, byName.end()) << "the glyph keeps its own name";
            EXPECT_FALSE(found->second->HasUnicode());
            EXPECT_EQ(found->second->GetCode(), codes.empty() ? -1 : int32_t(codes.front()));
            wide += !codes.empty();
        }
        EXPECT_EQ(wide, c.wide);
    }
}
