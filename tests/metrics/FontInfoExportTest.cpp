// What the Font Info pages set reaches the files written afterwards, as
// FreeType, fontconfig and the X font tools read them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_WINFONTS_H

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "formats/CBDFConverter.h"
#include "formats/CFNTConverter.h"
#include "formats/CPCFConverter.h"
#include "formats/CTTFConverter.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/MetricsFileCommands.h"
#include "bmpfont/CUnicodeMap.h"
#include "metrics/fontinfo/CTTO_PQ_Codepages.h"
#include "metrics/fontinfo/CTTO_PQ_Ident.h"
#include "metrics/fontinfo/CNewFontInfoDlg.h"
#include "metrics/fontinfo/CTTO_PQ_Cmap.h"
#include "metrics/fontinfo/CTTO_PQ_Copyright.h"
#include "metrics/fontinfo/CTTO_PQ_Dimensions.h"
#include "metrics/fontinfo/CTTO_PQ_Ident_HPSF.h"
#include "metrics/fontinfo/CTTO_PQ_EncodingMore.h"
#include "metrics/fontinfo/CTTO_PQ_Ident_FONFNT.h"
#include "metrics/fontinfo/CTTO_PQ_KeyNames.h"
#include "metrics/fontinfo/CTTO_PQ_Note.h"
#include "metrics/fontinfo/CTTO_PQ_OTNames.h"
#include "metrics/fontinfo/CTTO_PQ_Properties.h"
#include "metrics/fontinfo/CTTO_PQ_Superscript.h"
#include "metrics/fontinfo/CTTO_PQ_UPM.h"
#include "metrics/fontinfo/CTTO_PQ_Widths.h"
#include "platform/CComboBox.h"
#include "tests/common/RunCommand.h"
#include "tests/common/WindowTestSupport.h"

namespace fs = std::filesystem;

namespace
{
// Edits a font through the Font Info dialog, writes it to a file, and lets outside readers such as
// FreeType, fontconfig, the X font tools and ttx say what arrived there. SetUp imports a small
// BDF; RunOk opens the dialog on pointers into that font, runs the test's edits inside the modal
// hook and presses OK; Export or ExportFnt then writes the font. A test that wants another font
// must replace it before RunOk, because the dialog works on the font's own records. Hook,
// application services and remembered dialog state are shared by the whole process, so TearDown
// resets them.
class FontInfoExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        LoadTestCatalogues();
        previous = SetAppServices(&services);
        // Without this the dialog could open on the page an earlier test left, since that choice
        // outlives the dialog object.
        CNewFontInfoDlg::ResetRememberedState();
        CBDFConverter converter;
        font.reset(converter.ImportPath(fs::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf"));
        ASSERT_TRUE(font);
    }
    void TearDown() override
    {
        CDialog::SetModalHook(nullptr);
        SetAppServices(previous);
        CNewFontInfoDlg::ResetRememberedState();
        fs::remove_all(folder.Path() / "out");
    }
    // The pointers belong to the font and are taken afresh on every call, so a set is valid until
    // font is reset or released. It needs a font to be held.
    SFontInfoSet Set()
    {
        SFontInfoSet set;
        set.naming = &font->GetNaming();
        set.style = &font->GetStyle();
        set.format = &font->GetFormat();
        set.dimensions = &font->GetDimensions();
        set.comments = &font->GetComments();
        set.properties = &font->GetProperties();
        set.standAlone = 1;
        return set;
    }
    void RunOk(const std::function<void(CNewFontInfoDlg&)>& body)
    {
        // The hook captures the body by reference and casts without a check, so it is meant for
        // the one dialog opened below and is cleared right after it. OK is pressed here, after the
        // body, so bodies do not end the dialog themselves.
        CDialog::SetModalHook([&](CDialog& d) {
            body(static_cast<CNewFontInfoDlg&>(d));
            d.OnOK();
        });
        CNewFontInfoDlg dialog(Set(), nullptr);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        CDialog::SetModalHook(nullptr);
    }
    // Going to a page also leaves the one before, which hands its fields to the dialog's records.
    // The order of Page calls in a test is therefore the order in which its edits land.
    static CTTO_PQ_Core* Page(CNewFontInfoDlg& d, int32_t type)
    {
        const int32_t index = d.FindPageOfType(type);
        EXPECT_GE(index, 0) << type;
        EXPECT_TRUE(d.SwitchToPage(index)) << type;
        return d.GetPage(index);
    }
    fs::path Export()
    {
        fs::create_directories(folder.Path() / "out");
        const fs::path path = folder.Path() / "out" / "edited.bdf";
        CBDFConverter converter;
        EXPECT_EQ(converter.ExportFont(path, *font), 0);
        return path;
    }
    fs::path ExportFnt()
    {
        fs::create_directories(folder.Path() / "out");
        const fs::path path = folder.Path() / "out" / "edited.fnt";
        CFNTConverter converter;
        EXPECT_EQ(converter.ExportFont(path, *font), 0) << converter.GetLastExportError();
        return path;
    }

    std::unique_ptr<CBmpFont> font;
    RecordingServices services;
    IAppServices* previous = nullptr;
    TempFolder folder;
};

std::string Atom(FT_Face face, const char* key)
{
    BDF_PropertyRec prop;
    if (FT_Get_BDF_Property(face, key, &prop) != 0)
        return "<none>";
    if (prop.type == BDF_PROPERTY_TYPE_ATOM)
        return prop.u.atom ? prop.u.atom : "";
    if (prop.type == BDF_PROPERTY_TYPE_INTEGER)
        return std::to_string(prop.u.integer);
    return std::to_string(prop.u.cardinal);
}

std::string FontLine(const std::string& bdf)
{
    std::istringstream in(bdf);
    std::string line;
    // rfind with position 0 tests just the start of the line. The space in "FONT " keeps
    // FONTBOUNDINGBOX out, and the cut at 5 removes the keyword with that space.
    while (std::getline(in, line))
        if (line.rfind("FONT ", 0) == 0)
            return line.substr(5);
    return "";
}
} // namespace

TEST_F(FontInfoExport, EditedNamesMetricsAndPropertiesReachTheBdf)
{
    std::string xlfd;
    RunOk([&](CNewFontInfoDlg& d) {
        CTTO_PQ_Core* names = Page(d, kPageKeyNames);
        names->SetDlgItemText(kIdKeyNamesFamily, "Edited Family");
        names->SetDlgItemText(kIdKeyNamesWeight, "Bold");
        names->SetDlgItemText(kIdKeyNamesWidth, "Condensed");
        CTTO_PQ_Core* copyright = Page(d, kPageCopyright);
        copyright->SetDlgItemText(kIdCopyrightText, "Copyright (c) 2026, Tester.");
        CTTO_PQ_Core* sizes = Page(d, kPageUPM);
        // With the resolution locked the pixel size follows: 7 points at 75 dpi.
        sizes->SetDlgItemText(kIdUPMPointSize, "7.5");
        EXPECT_EQ(sizes->GetDlgItemText(kIdUPMPixelSize), "7");
        CTTO_PQ_Core* vertical = Page(d, kPageSuperscript);
        vertical->SetDlgItemText(1289, "4"); // superscript size
        vertical->SetDlgItemText(1103, "3"); // strikeout position
        vertical->SetDlgItemText(1105, "2"); // and thickness
        CTTO_PQ_Core* widths = Page(d, kPageWidths);
        widths->SetDlgItemText(1183, "3"); // normal space
        CTTO_PQ_Core* note = Page(d, kPageNote);
        note->SetDlgItemText(kIdNoteText, "first note line\n\nsecond note line\n");
        CTTO_PQ_Core* properties = Page(d, kPageProperties);
        properties->SetDlgItemText(kIdPropertiesText, "MY_EDITED_PROPERTY \"from the dialog\"\n");
        auto* bdf = static_cast<CTTO_PQ_OTNames*>(Page(d, kPageOTNames));
        bdf->SetDlgItemText(kIdOTNamesCodePage, "ISO10646-1");
        // The name is built while the code page text is still only in the field, and is copied out
        // because the control is gone once the dialog closes.
        bdf->BuildFontName();
        xlfd = bdf->GetDlgItemText(kIdOTNamesFontName);
    });
    // The X11 name follows the records as the other pages left them; the
    // code page text goes to the records only when the page stores.
    EXPECT_EQ(xlfd, "-Misc-Edited Family-Bold-R-Condensed--7-75-75-75-C-40-ISO8859-1");
    const fs::path path = Export();

    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
    EXPECT_EQ(Atom(face, "FAMILY_NAME"), "Edited Family");
    EXPECT_EQ(Atom(face, "WEIGHT_NAME"), "Bold");
    EXPECT_EQ(Atom(face, "SETWIDTH_NAME"), "Condensed");
    EXPECT_EQ(Atom(face, "COPYRIGHT"), "Copyright (c) 2026, Tester.");
    EXPECT_EQ(Atom(face, "POINT_SIZE"), "75");
    EXPECT_EQ(Atom(face, "PIXEL_SIZE"), "7");
    EXPECT_EQ(Atom(face, "SUPERSCRIPT_SIZE"), "4");
    EXPECT_EQ(Atom(face, "STRIKEOUT_ASCENT"), "4");
    EXPECT_EQ(Atom(face, "STRIKEOUT_DESCENT"), "2");
    EXPECT_EQ(Atom(face, "NORM_SPACE"), "3");
    EXPECT_EQ(Atom(face, "MY_EDITED_PROPERTY"), "from the dialog");
    EXPECT_EQ(Atom(face, "CHARSET_REGISTRY"), "ISO10646");
    EXPECT_EQ(Atom(face, "CHARSET_ENCODING"), "1");
    const char* encoding = nullptr;
    const char* registry = nullptr;
    // The two strings belong to the face, so they are read before FT_Done_Face below.
    ASSERT_EQ(FT_Get_BDF_Charset_ID(face, &encoding, &registry), 0);
    EXPECT_STREQ(registry, "ISO10646");
    EXPECT_STREQ(face->family_name, "Edited Family");
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("COMMENT first note line\n"), std::string::npos);
    EXPECT_NE(text.find("COMMENT second note line\n"), std::string::npos);
    // The set the page stored goes to the XLFD name as well.
    EXPECT_EQ(FontLine(text), xlfd.substr(0, xlfd.size() - std::string("ISO8859-1").size()) + "ISO10646-1");

    // fontconfig reads the same names and sizes.
    std::string query;
    // The single quotes keep the shell from touching the format, and the doubled backslash leaves
    // a \n for fc-query to turn into the line end expected below.
    ASSERT_EQ(pmtest::RunCommand("fc-query --format='%{family}|%{style}|%{pixelsize}|%{foundry}\\n' '" +
                                     path.string() + "'",
                                 &query),
              0);
    EXPECT_EQ(query, "Edited Family|Bold Condensed|7|Misc\n");
}

TEST_F(FontInfoExport, TheX11NameSurvivesBdftopcfAndPcf2bdf)
{
    RunOk([&](CNewFontInfoDlg& d) {
        Page(d, kPageKeyNames)->SetDlgItemText(kIdKeyNamesFamily, "Round Trip");
        auto* bdf = static_cast<CTTO_PQ_OTNames*>(Page(d, kPageOTNames));
        // A version goes in front of the name, so it begins with "+PQ-" instead of "-".
        bdf->SetDlgItemText(kIdOTNamesVersion, "PQ");
        bdf->BuildFontName();
    });
    // The name must be stored in the font when the dialog closes, because it is what the file's
    // FONT line is compared with after the trip through PCF.
    EXPECT_EQ(font->GetFormat().xlfdName, "+PQ-Misc-Round Trip-Medium-R-Normal--6-60-75-75-C-40-ISO8859-1");
    const fs::path bdf = Export();
    const fs::path pcf = bdf.parent_path() / "edited.pcf";
    ASSERT_EQ(pmtest::RunCommand("bdftopcf -o '" + pcf.string() + "' '" + bdf.string() + "'"), 0);
    std::string back;
    // Called without an output file, pcf2bdf writes the BDF to standard output, which is collected
    // in back.
    ASSERT_EQ(pmtest::RunCommand("pcf2bdf '" + pcf.string() + "'", &back), 0);
    EXPECT_EQ(FontLine(back), font->GetFormat().xlfdName);
    EXPECT_NE(back.find("FONTNAME_REGISTRY \"+PQ-\""), std::string::npos);
    EXPECT_NE(back.find("FAMILY_NAME \"Round Trip\""), std::string::npos);
}

TEST_F(FontInfoExport, WindowsFamilyPitchAndCharsetReachTheFnt)
{
    RunOk([&](CNewFontInfoDlg& d) {
        CTTO_PQ_Core* windows = Page(d, kPageFONFNT);
        ASSERT_NE(windows, nullptr);
        EXPECT_EQ(windows->GetDlgItemText(kIdFONFNTBreakChar), "0020");
        // The family goes into the high four bits and the pitch into the low ones: index 2 gives
        // 0x20, the variable pitch box adds 1, and the header must hold 0x21.
        static_cast<CComboBox*>(windows->GetDlgItem(kIdFONFNTFamily))->SetCurSel(2); // Swiss
        windows->CheckDlgButton(kIdFONFNTVariablePitch, 1);
        // The field is read as hexadecimal: "2D" becomes 0x2D, just as the space is shown as
        // "0020".
        windows->SetDlgItemText(kIdFONFNTBreakChar, "2D");
        CTTO_PQ_Core* more = Page(d, kPageEncodingMore);
        ASSERT_NE(more, nullptr);
        auto* charset = static_cast<CComboBox*>(more->GetDlgItem(kIdEncodingMoreCharset));
        // The entry is looked up by its text, with -1 to search from the start, so the test does
        // not depend on the order of the list.
        charset->SetCurSel(charset->FindStringExact(-1, "MS Windows 1250 Eastern European"));
    });
    EXPECT_EQ(font->GetFormat().PITCH_AND_FAMILY, 0x21);
    EXPECT_EQ(font->GetFormat().BREAK_CHAR, 0x2D);
    EXPECT_EQ(font->GetNaming().MS_CHARSET, 238);
    const fs::path path = ExportFnt();
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
    FT_WinFNT_HeaderRec h;
    ASSERT_EQ(FT_Get_WinFNT_Header(face, &h), 0);
    EXPECT_EQ(h.pitch_and_family, 0x21);
    EXPECT_EQ(h.charset, 238);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

namespace
{
// The OS/2 code-page range bit of each code page the program has a table
// of, with Python's codec of it (Thai 874, DOS Hebrew 862 and DOS Arabic
// 864 have no table: their bits are never set automatically).
const std::pair<int, const char*> kPythonCodePages[] = {
    {0, "cp1252"}, {1, "cp1250"}, {2, "cp1251"}, {3, "cp1253"},  {4, "cp1254"}, {5, "cp1255"},
    {6, "cp1256"}, {7, "cp1257"}, {8, "cp1258"}, {29, "mac_roman"}, {48, "cp869"}, {49, "cp866"},
    {50, "cp865"}, {52, "cp863"}, {54, "cp861"}, {55, "cp860"},  {56, "cp857"}, {57, "cp855"},
    {58, "cp852"}, {59, "cp775"}, {60, "cp737"}, {62, "cp850"},  {63, "cp437"}};

std::string Between(const std::string& text, const std::string& before, const std::string& after)
{
    const size_t a = text.find(before);
    if (a == std::string::npos)
        return "<none>";
    const size_t b = text.find(after, a + before.size());
    return text.substr(a + before.size(), b == std::string::npos ? std::string::npos : b - a - before.size());
}

uint32_t Bits(const std::string& ttxValue)
{
    uint32_t v = 0;
    for (char c : ttxValue)
        if (c == '0' || c == '1')
            v = (v << 1) | uint32_t(c - '0');
    return v;
}
} // namespace

TEST_F(FontInfoExport, AutomaticCodePagesAreThePythonCoverageAndReachTheSfntWithTheVendor)
{
    // A font of many scripts (xfonts-base).
    const fs::path pcf = folder.Path() / "5x8.pcf";
    // The font is unpacked into a file first, so that the import reads a plain PCF.
    ASSERT_EQ(pmtest::RunCommand("gunzip -c /usr/share/fonts/X11/misc/5x8.pcf.gz > '" + pcf.string() + "'"), 0);
    font.reset(CPCFConverter().ImportPath(pcf));
    ASSERT_TRUE(font);
    // The font's characters, as Python sees them.
    CUnicodeMap covered;
    font->GetEncodedUnicodes(covered);
    std::string list;
    // Writes the covered code points below 0x10000 as decimal numbers separated by spaces, the
    // form the script splits and puts into its set.
    for (uint32_t u = 0; u < 0x10000; ++u)
        if (covered.Test(u))
            list += std::to_string(u) + " ";
    const fs::path codes = folder.Path() / "codes.txt";
    {
        std::ofstream out(codes);
        out << list;
    }
    std::string script = "import sys\ncovered = set(int(x) for x in open(sys.argv[1]).read().split())\nbits = 0\n";
    script += "for bit, name in [";
    // Each pair becomes a Python tuple followed by a comma; Python accepts the comma left after
    // the last one.
    for (const auto& [bit, name] : kPythonCodePages)
        script += "(" + std::to_string(bit) + ", '" + name + "'),";
    // The count starts at 32 to credit the control characters, which the loop then leaves out by u
    // >= 0x20. A code page needs 0.85 x 256 = 217.6, so 218 in all, or 186 covered characters
    // beyond that credit. Bytes the codec does not define raise an exception and count as not
    // covered.
    script += "]:\n"
              "    count = 32\n"
              "    for b in range(256):\n"
              "        try:\n"
              "            u = ord(bytes([b]).decode(name))\n"
              "        except Exception:\n"
              "            continue\n"
              "        if u >= 0x20 and u in covered:\n"
              "            count += 1\n"
              "    if count / 256 >= 0.85:\n"
              "        bits |= 1 << bit\n"
              "print(bits)\n";
    const fs::path py = folder.Path() / "coverage.py";
    {
        std::ofstream out(py);
        out << script;
    }
    std::string pythonBits;
    ASSERT_EQ(pmtest::RunCommand("python3 '" + py.string() + "' '" + codes.string() + "'", &pythonBits), 0);
    // The mask reaches up to bit 63 (cp437), so it needs an unsigned 64-bit value.
    const uint64_t expected = std::stoull(pythonBits);
    // Guards the test itself: with no bit expected, the comparison below could pass without
    // measuring anything.
    ASSERT_NE(expected, 0u);

    // Ownership passes to the handler here and font is empty until TakeBitmapFont gives the font
    // back. Set() and RunOk read through font, so this test fills its own set from the handler's
    // font and runs the dialog itself.
    std::unique_ptr<CFontHandler> handlerOwner(CFontHandler::CreateForFont(font.release(), false));
    CFontHandler* handler = handlerOwner.get();
    ASSERT_NE(handler, nullptr);
    SFontInfoSet set;
    CBmpFont* f = handler->GetLoadedFont();
    set.naming = &f->GetNaming();
    set.style = &f->GetStyle();
    set.format = &f->GetFormat();
    set.dimensions = &f->GetDimensions();
    set.handler = handler;
    set.standAlone = 1;
    CDialog::SetModalHook([&](CDialog& dialog) {
        auto& d = static_cast<CNewFontInfoDlg&>(dialog);
        auto* pages = static_cast<CTTO_PQ_Codepages*>(Page(d, kPageCodepages));
        ASSERT_NE(pages, nullptr);
        // Auto must run before the switch to the next page, so that its result is stored when this
        // page is left.
        pages->Auto();
        CTTO_PQ_Core* ident = Page(d, kPageIdent);
        ASSERT_NE(ident, nullptr);
        // Six characters are typed, but the sfnt vendor field has room for four, so "PXMQ" is
        // expected both in the record and in the file.
        ident->SetDlgItemText(kIdIdentVendor, "PXMQUE");
        d.OnOK();
    });
    CNewFontInfoDlg dialog(set, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    CDialog::SetModalHook(nullptr);
    font.reset(handler->TakeBitmapFont());
    ASSERT_TRUE(font);

    const CCodepageRange& range = font->GetStyle().codePageRanges;
    // The mask holds the bits that the table above can judge. Within it the font must agree with
    // Python, and outside it no bit may be set.
    uint64_t mask = 0;
    for (const auto& [bit, name] : kPythonCodePages)
        mask |= uint64_t(1) << bit;
    // The second range word holds bits 32 to 63, so it is shifted up to line up with the bit
    // numbers of the table.
    const uint64_t got = (uint64_t(range.CP_RANGE_2) << 32) | range.CP_RANGE_1;
    EXPECT_EQ(got & mask, expected);
    EXPECT_EQ(got & ~mask, 0u);
    EXPECT_EQ(font->GetNaming().VENDOR, "PXMQ");

    // A bitmap-only sfnt carries both, as ttx reads them.
    fs::create_directories(folder.Path() / "out");
    const fs::path sfnt = folder.Path() / "out" / "edited.ttf";
    ASSERT_EQ(CTTFConverter::WriteFamilyFile(sfnt, {font.get()}, nullptr, font->GetNaming(), font->GetStyle()), 0);
    std::string os2;
    // With "-o -" ttx prints the table as XML to standard output; -q keeps its own messages down.
    ASSERT_EQ(pmtest::RunCommand("ttx -q -t OS/2 -o - '" + sfnt.string() + "'", &os2), 0);
    EXPECT_EQ(Between(os2, "<achVendID value=\"", "\""), "PXMQ");
    EXPECT_EQ(Bits(Between(os2, "<ulCodePageRange1 value=\"", "\"")), range.CP_RANGE_1);
    EXPECT_EQ(Bits(Between(os2, "<ulCodePageRange2 value=\"", "\"")), range.CP_RANGE_2);
}

namespace
{
// A face of a written file, opened by FreeType for the test's life.
class FreeTypeFace
{
public:
    // If either step fails the face stays null and the object tests false, so tests assert it
    // before use. The library is kept even when the face cannot be opened, and the destructor
    // still releases it.
    explicit FreeTypeFace(const fs::path& path)
    {
        if (FT_Init_FreeType(&mLibrary) == 0 && FT_New_Face(mLibrary, path.c_str(), 0, &mFace) != 0)
            mFace = nullptr;
    }
    // The face goes first, because FT_Done_FreeType destroys whatever the library still owns.
    ~FreeTypeFace()
    {
        if (mFace)
            FT_Done_Face(mFace);
        if (mLibrary)
            FT_Done_FreeType(mLibrary);
    }
    // The test for success is explicit while the conversion to FT_Face below is implicit, so the
    // object can be passed straight to FreeType calls and helpers such as Atom.
    explicit operator bool() const { return mFace != nullptr; }
    operator FT_Face() const { return mFace; }

private:
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
};
} // namespace

TEST_F(FontInfoExport, KeyDimensionsAndThePclTypefaceReachTheBdf)
{
    RunOk([&](CNewFontInfoDlg& d) {
        CTTO_PQ_Core* keys = Page(d, kPageDimensions);
        keys->SetDlgItemText(kIdDimensionsXHeight, "3");
        keys->SetDlgItemText(kIdDimensionsCapHeight, "4");
        keys->SetDlgItemText(kIdDimensionsUnderline, "-1");
        keys->SetDlgItemText(kIdDimensionsThickness, "2");
        // The BDF property is an integer, and the fraction is cut toward zero: -11.5 arrives as
        // -11, not -12.
        keys->SetDlgItemText(kIdDimensionsItalic, "-11.5");
        CTTO_PQ_Core* pcl = Page(d, kPageHPSF);
        // 20485 is 5 x 4096 + 5, or 0x5005, with the vendor in the top four bits.
        pcl->SetDlgItemText(kIdHPSFTypeface, "20485"); // vendor 5, Times Roman
    });
    FreeTypeFace face(Export());
    ASSERT_TRUE(face);
    EXPECT_EQ(Atom(face, "X_HEIGHT"), "3");
    EXPECT_EQ(Atom(face, "CAP_HEIGHT"), "4");
    EXPECT_EQ(Atom(face, "UNDERLINE_POSITION"), "-1");
    EXPECT_EQ(Atom(face, "UNDERLINE_THICKNESS"), "2");
    EXPECT_EQ(Atom(face, "ITALIC_ANGLE"), "-11");
    EXPECT_EQ(Atom(face, "PCL_TYPEFACE_FAMILY"), std::to_string(0x5005));
}

TEST_F(FontInfoExport, TheDefaultCharacterReachesTheFnt)
{
    RunOk([&](CNewFontInfoDlg& d) {
        CTTO_PQ_Core* encoding = Page(d, kPageCmap);
        ASSERT_NE(encoding, nullptr);
        encoding->SetDlgItemText(kIdCmapDefaultChar, "3f");
    });
    EXPECT_EQ(font->GetNaming().DEFAULT_CHAR, 0x3F);
    FreeTypeFace face(ExportFnt());
    ASSERT_TRUE(face);
    FT_WinFNT_HeaderRec h;
    // With a first character of 0x20, for example, the header would hold 0x1F for the 0x3F set on
    // the page, so the two fields are added before comparing.
    ASSERT_EQ(FT_Get_WinFNT_Header(face, &h), 0);
    // The format keeps it relative to the first character.
    EXPECT_EQ(h.default_char + h.first_char, 0x3F);
}

namespace
{
// How far a FreeType glyph's ink reaches above and below the baseline.
struct SFreeTypeInk
{
    bool inked = false;
    // Counted in pixel rows: top is the height of the highest inked row, and depth the number of
    // rows below the baseline, which stays 0 for a glyph that does not go below it.
    int top = 0, depth = 0;
};

// Measures ink, not the glyph's box, so blank rows in the bitmap do not count. A code the font
// lacks makes FreeType load the default glyph, whose ink would be returned instead; callers for
// which that matters check the character index first.
SFreeTypeInk InkOf(FT_Face face, FT_ULong code)
{
    SFreeTypeInk ink;
    if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_MONOCHROME) != 0)
        return ink;
    const FT_Bitmap& b = face->glyph->bitmap;
    // In a monochrome bitmap each byte holds eight pixels with the leftmost in the top bit, so
    // pixel x is bit 0x80 >> (x % 8) of byte x / 8 in its row.
    for (unsigned row = 0; row < b.rows; ++row)
        for (unsigned x = 0; x < b.width; ++x)
            if (b.buffer[row * unsigned(std::abs(b.pitch)) + x / 8] & (0x80 >> (x % 8)))
            {
                const int y = face->glyph->bitmap_top - int(row); // top of this row
                if (!ink.inked)
                    ink.top = y;
                ink.inked = true;
                // A row whose top is at y = 1 stands on the baseline and adds no depth. With
                // bitmap_top 9 and eleven inked rows the last has y = -1, which gives a depth of
                // 2.
                ink.depth = std::max(ink.depth, 1 - y);
                // One inked pixel settles the row, so this leaves the column loop and goes on with
                // the next row.
                break;
            }
    return ink;
}

// The BDF text with only the glyphs whose codes pass the test.
std::string KeepGlyphs(const std::string& bdf, const std::function<bool(int)>& keep)
{
    std::istringstream in(bdf);
    std::string out, glyph, line;
    int kept = 0;
    bool inGlyph = false, keepIt = false;
    while (std::getline(in, line))
    {
        // A glyph is gathered from STARTCHAR on because its code comes a line or more later.
        // keepIt starts false, so a glyph without an ENCODING line is dropped.
        if (line.rfind("STARTCHAR", 0) == 0)
            inGlyph = true, glyph.clear(), keepIt = false;
        if (!inGlyph)
        {
            // The old count is left out because the number of kept glyphs is known only at the
            // end. The space in "CHARS " lets property lines such as CHARSET_REGISTRY through.
            if (line.rfind("CHARS ", 0) != 0)
                out += line + "\n";
            continue;
        }
        if (line.rfind("ENCODING ", 0) == 0)
            keepIt = keep(std::atoi(line.c_str() + 9));
        glyph += line + "\n";
        if (line == "ENDCHAR")
        {
            inGlyph = false;
            if (keepIt)
                out += glyph, ++kept;
        }
    }
    // Puts the text together again as header, new CHARS line, glyphs and ENDFONT. The split is
    // made at the first STARTCHAR, so at least one glyph must have been kept; with none, substr
    // would throw.
    const size_t end = out.find("ENDFONT");
    std::string glyphs = out.substr(out.find("STARTCHAR"), end - out.find("STARTCHAR"));
    return out.substr(0, out.find("STARTCHAR")) + "CHARS " + std::to_string(kept) + "\n" + glyphs + "ENDFONT\n";
}

// A font of xfonts-base as pcf2bdf writes it, cut to the glyphs whose codes pass the test.
fs::path XFontBdf(const TempFolder& folder, const char* name, const std::function<bool(int)>& keep)
{
    const fs::path source = fs::path("/usr/share/fonts/X11/misc") / (std::string(name) + ".pcf.gz");
    // A font that is not installed gives an empty path, as does a failing tool further down.
    // Callers assert on that before importing.
    if (!fs::exists(source))
        return {};
    const fs::path pcf = folder.Path() / (std::string(name) + ".pcf"), bdf = folder.Path() / (std::string(name) + ".bdf");
    const fs::path cut = folder.Path() / (std::string(name) + "-cut.bdf");
    if (std::system(("gzip -dc '" + source.string() + "' > '" + pcf.string() + "'").c_str()) != 0 ||
        std::system(("pcf2bdf -o '" + bdf.string() + "' '" + pcf.string() + "'").c_str()) != 0)
        return {};
    // The stream closes when the function returns, so the caller gets the path of a complete file.
    std::ofstream out(cut, std::ios::binary);
    out << KeepGlyphs(ReadFile(bdf), keep);
    return cut;
}

// The line FreeType reads from a BDF, and whether every glyph's ink lies in
// it; the highest ink seen.
struct SLineCheck
{
    int ascent = 0, descent = 0, highest = 0, outside = 0;
};
SLineCheck CheckLine(FT_Face face)
{
    SLineCheck c;
    c.ascent = std::atoi(Atom(face, "FONT_ASCENT").c_str());
    c.descent = std::atoi(Atom(face, "FONT_DESCENT").c_str());
    FT_UInt index = 0;
    // FreeType reports the end of the characters by an index of 0, so the loop tests the index and
    // not the code.
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index))
    {
        const SFreeTypeInk ink = InkOf(face, code);
        if (!ink.inked)
            continue;
        c.highest = std::max(c.highest, ink.top);
        // Ascent and descent both count away from the baseline as positive numbers. With ascent 9,
        // a glyph whose ink reaches 11 is counted once, even if it also goes too low.
        if (ink.top > c.ascent || ink.depth > c.descent)
            ++c.outside;
    }
    return c;
}
} // namespace

// "Recalculate" on 6x13 of xfonts-base cut to capitals A to P and digits,
// none of which goes below the baseline: descender 0, the caps height the
// ink height of H, ascender and line gap from the ink, and the x height
// held before (no x, y, v or w to measure it by); checked against
// FreeType's reading of the saved BDF.
TEST_F(FontInfoExport, RecalculateMeasuresTheInkOfTheSavedGlyphs)
{
    const fs::path cut =
        XFontBdf(folder, "6x13-ISO8859-1", [](int code) { return (code >= 'A' && code <= 'P') || std::isdigit(code); });
    ASSERT_FALSE(cut.empty()) << "xfonts-base, gzip or pcf2bdf is missing";
    CBDFConverter converter;
    font.reset(converter.ImportPath(cut));
    ASSERT_TRUE(font);
    // Sixteen letters from A to P and ten digits; any other count means the cut went wrong and the
    // measurements below would not hold.
    ASSERT_EQ(font->GetGlyphCount(), 26);
    CFontDimensions& d = font->GetDimensions();
    d.owner = font.get();
    // Values that cannot be mistaken for measured ones: the caps height and descender must be
    // replaced by Recalculate, while the x height of 7 must survive.
    d.CAP_HEIGHT = 12;
    d.FONT_DESCENT = 5;
    d.X_HEIGHT = 7;
    RunOk([&](CNewFontInfoDlg& dialog) {
        CTTO_PQ_Core* keys = Page(dialog, kPageDimensions);
        keys->SendMessage(WM_COMMAND, MAKEWPARAM(kIdDimensionsRecalculate, BN_CLICKED), LPARAM(1));
        EXPECT_EQ(keys->GetDlgItemText(kIdDimensionsDescender), "0");
        EXPECT_EQ(keys->GetDlgItemText(kIdDimensionsXHeight), "7") << "nothing to measure: the held value stays";
    });
    FreeTypeFace face(Export());
    ASSERT_TRUE(face);
    int ascent = 0, caps = 0;
    for (FT_ULong code = 0; code < 128; ++code)
    {
        const SFreeTypeInk ink = InkOf(face, code);
        // strchr also finds the terminating zero of its string, so code 0 has to be ruled out
        // separately. The letters in both lists lie between A and P, so each has a glyph of its
        // own here.
        if (std::strchr("BDIJK", int(code)) && code)
            ascent = std::max(ascent, ink.top);
        if (std::strchr("HIKLBEF", int(code)) && code)
            caps = std::max(caps, ink.top);
    }
    const SFreeTypeInk h = InkOf(face, 'H');
    ASSERT_TRUE(h.inked);
    EXPECT_EQ(caps, h.top) << "H is the tallest of the caps-height letters";
    // The measured height must differ from the 12 put in beforehand, or the comparison after it
    // could pass without any recalculation.
    EXPECT_NE(h.top, 12);
    EXPECT_EQ(Atom(face, "CAP_HEIGHT"), std::to_string(h.top));
    EXPECT_EQ(Atom(face, "X_HEIGHT"), "7");
    const SLineCheck line = CheckLine(face);
    EXPECT_EQ(line.ascent, ascent);
    EXPECT_EQ(line.descent, 0) << "a glyph of the cut font descends";
    EXPECT_EQ(line.outside, 0);
    // The line gap is a fifth of ascent plus descent in integer arithmetic, so an ascent of 9
    // would give 180 / 100 = 1. The 0 stands for the descent.
    EXPECT_EQ(font->GetDimensions().LEADING, (ascent + 0) * 20 / 100);
}

// "Recalculate" measures the caps and x heights by letters the font may not
// have: a height with none of its letters keeps what was typed on the page,
// one with them takes the highest ink among them (as FreeType reads the
// cut font).
TEST_F(FontInfoExport, RecalculateKeepsTypedHeightsItCannotMeasure)
{
    const struct
    {
        const char* what;
        std::function<bool(int)> keep;
        bool capsMeasured, xMeasured;
    } cases[] = {
        {"digits only", [](int code) { return std::isdigit(code) != 0; }, false, false},
        {"capitals only", [](int code) { return code >= 'A' && code <= 'Z'; }, true, false},
        {"small letters only", [](int code) { return code >= 'a' && code <= 'z'; }, false, true},
        {"capitals without H I K L B E F, small letters without x y v w",
         [](int code) { return std::strchr("ACDGMNOacdgmno", code) && code; }, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path cut = XFontBdf(folder, "6x13-ISO8859-1", c.keep);
        ASSERT_FALSE(cut.empty()) << "xfonts-base, gzip or pcf2bdf is missing";
        // -1 means that none of the letters was found. The expected heights come from FreeType's
        // reading of the cut file, before the program's own import.
        int caps = -1, x = -1;
        {
            FreeTypeFace face(cut);
            ASSERT_TRUE(face);
            // A letter the font lacks would load the default glyph.
            const auto highest = [&](const char* letters, int& top) {
                // The index check keeps the default glyph from being measured in place of a
                // missing letter.
                for (const char* letter = letters; *letter; ++letter)
                    if (FT_Get_Char_Index(face, FT_ULong(*letter)) != 0)
                        if (const SFreeTypeInk ink = InkOf(face, FT_ULong(*letter)); ink.inked)
                            top = std::max(top, ink.top);
            };
            highest("HIKLBEF", caps);
            highest("xyvw", x);
        }
        // Checks the table against the font itself: if FreeType finds a letter the case says is
        // absent, the expectations below would be meaningless.
        ASSERT_EQ(caps >= 0, c.capsMeasured);
        ASSERT_EQ(x >= 0, c.xMeasured);
        CBDFConverter converter;
        font.reset(converter.ImportPath(cut));
        ASSERT_TRUE(font);
        // The font was replaced just above, so the owner pointer of the new dimensions is set
        // before the dialog opens.
        font->GetDimensions().owner = font.get();
        RunOk([&](CNewFontInfoDlg& dialog) {
            CTTO_PQ_Core* keys = Page(dialog, kPageDimensions);
            // Typed before Recalculate is pressed, so a field that still shows 4 or 3 afterwards
            // was left alone and one with a measured height was overwritten.
            keys->SetDlgItemText(kIdDimensionsCapHeight, "4");
            keys->SetDlgItemText(kIdDimensionsXHeight, "3");
            keys->SendMessage(WM_COMMAND, MAKEWPARAM(kIdDimensionsRecalculate, BN_CLICKED), LPARAM(1));
            EXPECT_EQ(keys->GetDlgItemText(kIdDimensionsCapHeight), c.capsMeasured ? std::to_string(caps) : "4");
            EXPECT_EQ(keys->GetDlgItemText(kIdDimensionsXHeight), c.xMeasured ? std::to_string(x) : "3");
        });
        EXPECT_EQ(font->GetDimensions().CAP_HEIGHT, c.capsMeasured ? caps : 4);
        EXPECT_EQ(font->GetDimensions().X_HEIGHT, c.xMeasured ? x : 3);
    }
}

// 8x13 of xfonts-base: a 13-pixel font whose capitals are 9 pixels tall and
// whose accented capitals reach 11 rows above the baseline. "Recalculate"
// takes the ascender from B, D, I, J, K (9) as the font's own; saved as BDF
// and as AFM, the files show the line that Font Info shows: FreeType and the
// X font tools (bdftopcf, then pcf2bdf) read FONT_ASCENT 9 and FONT_DESCENT
// 2, the accented capitals reaching past the line, and the AFM's ascender
// and descender are the same line at 1000 units an em.
TEST_F(FontInfoExport, TheSavedLineIsTheOneFontInfoShowsFor8x13)
{
    const fs::path whole = XFontBdf(folder, "8x13", [](int) { return true; });
    ASSERT_FALSE(whole.empty()) << "xfonts-base, gzip or pcf2bdf is missing";
    CBDFConverter converter;
    font.reset(converter.ImportPath(whole));
    ASSERT_TRUE(font);
    font->GetDimensions().owner = font.get();
    EXPECT_EQ(font->GetDimensions().FONT_ASCENT, 11) << "8x13's own line";
    // The shown texts are kept outside the dialog because the files are compared with them after
    // its controls are gone.
    std::string shownAscender, shownDescender;
    RunOk([&](CNewFontInfoDlg& dialog) {
        CTTO_PQ_Core* keys = Page(dialog, kPageDimensions);
        keys->SendMessage(WM_COMMAND, MAKEWPARAM(kIdDimensionsRecalculate, BN_CLICKED), LPARAM(1));
        shownAscender = keys->GetDlgItemText(kIdDimensionsAscender);
        shownDescender = keys->GetDlgItemText(kIdDimensionsDescender);
        // (9 + 2) x 20 / 100 is 2.2, which integer division makes 2.
        EXPECT_EQ(keys->GetDlgItemText(kIdDimensionsLineGap), "2");
        EXPECT_EQ(keys->GetDlgItemText(kIdDimensionsCapHeight), "9");
        EXPECT_EQ(keys->GetDlgItemText(kIdDimensionsXHeight), "6");
    });
    EXPECT_EQ(shownAscender, "9");
    EXPECT_EQ(shownDescender, "-2");
    EXPECT_EQ(font->GetDimensions().FONT_ASCENT, 9);
    const fs::path saved = Export();
    // Export must write the line as it stands and not widen it in the font to take in the taller
    // glyphs.
    EXPECT_EQ(font->GetDimensions().FONT_ASCENT, 9) << "saving changed the font";
    EXPECT_EQ(font->GetDimensions().FONT_DESCENT, 2);
    {
        FreeTypeFace face(saved);
        ASSERT_TRUE(face);
        const SLineCheck line = CheckLine(face);
        EXPECT_EQ(std::to_string(line.ascent), shownAscender);
        // The file holds the descent as a positive 2 and the page shows the descender as -2, so
        // the sign is turned before comparing.
        EXPECT_EQ(std::to_string(-line.descent), shownDescender);
        EXPECT_EQ(line.highest, 11) << "the accented capitals reach 11 rows up";
        EXPECT_GT(line.outside, 0) << "glyphs reach past the line";
    }
    const fs::path pcf = folder.Path() / "out" / "edited.pcf", back = folder.Path() / "out" / "back.bdf";
    ASSERT_EQ(std::system(("bdftopcf -o '" + pcf.string() + "' '" + saved.string() + "'").c_str()), 0);
    ASSERT_EQ(std::system(("pcf2bdf -o '" + back.string() + "' '" + pcf.string() + "'").c_str()), 0);
    const std::string text = ReadFile(back);
    // The line breaks on both sides make this match a whole line, so a value such as 90 would not
    // pass.
    EXPECT_NE(text.find("\nFONT_ASCENT 9\n"), std::string::npos);
    EXPECT_NE(text.find("\nFONT_DESCENT 2\n"), std::string::npos);

    const fs::path afm = folder.Path() / "out" / "edited.afm";
    std::string error;
    ASSERT_TRUE(ExportMetricsFile(*font, afm, error)) << error;
    const std::string metrics = ReadFile(afm);
    const auto value = [&](const std::string& key) {
        // The line break before the key and the space after it make the key match as a whole word
        // at the start of a line. Both are counted in the + 2 that leads to the value, and the
        // search for the line's end starts behind the first of them.
        const size_t at = metrics.find("\n" + key + " ");
        return at == std::string::npos ? std::string("<none>")
                                       : metrics.substr(at + key.size() + 2,
                                                        metrics.find_first_of("\r\n", at + 1) - (at + key.size() + 2));
    };
    // The line in AFM units: round(pixels x 1000 / 13), halves down.
    const auto units = [](int pixels) { return std::to_string(int(std::ceil(pixels * 1000.0 / 13 - 0.5))); };
    // 9 pixels are 692.31 units, and ceil(691.81) gives 692. 2 pixels are 153.85 units, and
    // ceil(153.35) gives 154, written as -154 for the descender.
    EXPECT_EQ(value("Ascender"), units(9));
    EXPECT_EQ(value("Descender"), "-" + units(2));
}
