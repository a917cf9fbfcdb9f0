// X fonts of 8-bit character sets written as Windows fonts (FNT, and FON
// sets): FreeType reads the character set the X font names, and under each
// code of it the picture the X font has for that character (glibc iconv
// gives the X code's character and its Windows code); a glyph that the
// Windows set cannot hold is counted in one message.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H

#include <memory>
#include <string>

#include "FormatsTestUtil.h"
#include "XCharsetIconv.h"
#include "bmpfont/CBmpFont.h"
#include "formats/CFNTConverter.h"
#include "formats/CFONConverter.h"
#include "formats/CPCFConverter.h"

namespace
{

// The one byte of a Windows code page that iconv gives a character; -1 for
// none, -2 when iconv lacks the code page.
int WindowsCode(const char* codePage, uint32_t value)
{
    std::string bytes;
    const int found = xcs::IconvBytesOfValue(codePage, value, bytes);
    return found < 0 ? -2 : found == 0 || bytes.size() != 1 ? -1 : static_cast<unsigned char>(bytes[0]);
}

int CharsetOf(const fs::path& file)
{
    FT_Face face = nullptr;
    if (FT_New_Face(FreeTypeLibrary(), file.c_str(), 0, &face))
        return -1;
    FT_WinFNT_HeaderRec header;
    const int charset = FT_Get_WinFNT_Header(face, &header) == 0 ? header.charset : -1;
    FT_Done_Face(face);
    return charset;
}

int Count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

struct SCase
{
    const char* font;     // of xfonts-base
    const char* encoding; // ISO 8859 part
    const char* windows;  // iconv's name of the Windows code page
    int charset;
};

} // namespace

TEST(WinCharsetsOfXFonts, EveryGlyphTheWindowsSetHoldsIsWrittenUnderItsCode)
{
    const SCase cases[] = {
        {"10x20-ISO8859-11", "11", "CP874", 222}, // Thai
        {"10x20-ISO8859-2", "2", "CP1250", 238},  // Latin 2
        {"10x20-ISO8859-8", "8", "CP1255", 177},  // Hebrew
        {"10x20-ISO8859-9", "9", "CP1254", 162},  // Turkish
        {"10x20-ISO8859-3", "3", "CP1254", 162},  // Latin 3
        {"10x20-ISO8859-16", "16", "CP1250", 238}, // Latin 10
    };
    const fs::path dir = ScratchDir("win_charsets");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.font);
        const fs::path source = fs::path("/usr/share/fonts/X11/misc") / (std::string(c.font) + ".pcf.gz");
        ASSERT_TRUE(fs::exists(source)) << "xfonts-base is not installed";
        SFreeTypeFont reference;
        ASSERT_TRUE(LoadWithFreeType(source, reference, true));
        ASSERT_GT(reference.charmap.size(), 150u);

        CPCFConverter pcf;
        std::unique_ptr<CBmpFont> font(pcf.ImportPath(source));
        ASSERT_TRUE(font);

        const fs::path fnt = dir / (std::string(c.font) + ".fnt");
        CFNTConverter fntWriter;
        ASSERT_EQ(fntWriter.ExportFont(fnt, *font), 0) << fntWriter.GetLastExportError();
        const fs::path fon = dir / (std::string(c.font) + ".fon");
        CFONConverter fonWriter;
        const SFonMember member{c.font, font.get(), &font->GetNaming(), &font->GetStyle(), false};
        ASSERT_EQ(fonWriter.WriteFonts(fon, "Set", {member}), 0);

        const xcs::SIconvSet set = xcs::IconvSetOf("ISO8859", c.encoding);
        for (const auto& [file, writer] :
             {std::pair<fs::path, const CDocumentStorage*>{fnt, &fntWriter}, {fon, &fonWriter}})
        {
            SCOPED_TRACE(file.filename().string());
            EXPECT_EQ(CharsetOf(file), c.charset);
            SFreeTypeFont written;
            ASSERT_TRUE(LoadWithFreeType(file, written, true));
            int held = 0, notHeld = 0, wrong = 0;
            for (const auto& [code, index] : reference.charmap)
            {
                const uint32_t value = xcs::IconvCode(set, code);
                const int windows = value == xcs::kUndefined ? -1 : WindowsCode(c.windows, value);
                ASSERT_NE(windows, -2) << "iconv lacks " << c.windows;
                if (windows < 0)
                {
                    ++notHeld;
                    continue;
                }
                ++held;
                const auto at = written.charmap.find(static_cast<uint32_t>(windows));
                const SInk& want = reference.glyphs[index];
                if (at == written.charmap.end() || !(written.glyphs[at->second] == want))
                    if (++wrong <= 5)
                        ADD_FAILURE() << "code " << code << " (U+" << std::hex << value << ") at Windows code "
                                      << windows << std::dec << ": "
                                      << (at == written.charmap.end() ? std::string("missing")
                                                                      : Describe(written.glyphs[at->second]))
                                      << " instead of " << Describe(want);
            }
            EXPECT_EQ(wrong, 0) << held << " glyphs held";
            EXPECT_GT(held, 150);
            const std::string log = writer->GetErrorLog() ? writer->GetErrorLog()->GetText() : std::string();
            if (notHeld == 0)
                EXPECT_EQ(Count(log, "left out"), 0) << log;
            else
            {
                EXPECT_EQ(Count(log, "left out"), 1) << log;
                EXPECT_NE(log.find(std::to_string(notHeld) + (notHeld == 1 ? " glyph is" : " glyphs are")),
                          std::string::npos)
                    << log;
            }
        }
    }
}
