// The metrics file of a BDF font: every glyph of the font's code page sits
// at its code, also where the standard name of the code's value is one the
// glyph does not carry (², ³ and ¹ are named uni00B2, uni00B3, uni00B9 by
// the glyph-name table), and the descender lies below the baseline, as
// fontTools' afmLib reads the file.
#include <gtest/gtest.h>

#include <memory>

#include "bmpfont/CBmpFont.h"
#include "formats/CBDFConverter.h"
#include "outline/files/AfmFile.h"
#include "outline/font/METRICSFILE.h"
#include "outline/font/NAMETABLE.h"
#include "tests/common/RunCommand.h"
#include "FormatsTestUtil.h"

namespace
{

std::string Glyph(const char* name, int code)
{
    return std::string("STARTCHAR ") + name + "\nENCODING " + std::to_string(code) +
           "\nSWIDTH 500 0\nDWIDTH 5 0\nBBX 3 4 1 3\nBITMAP\nE0\n20\n40\nE0\nENDCHAR\n";
}

} // namespace

TEST(MetricsFileCodes, SuperscriptsAtTheirCodesAndADescenderBelowTheBaseline)
{
    // The outline library's glyph names, as the program loads them at start-up.
    static NAMETABLE names;
    if (GlobalNameTable == nullptr)
    {
        ASSERT_TRUE(names.ReadFile(fs::path(PM_SOURCE_DIR) / "data" / "mapping" / "STANDARD.NAM"));
        GlobalNameTable = &names;
    }
    const fs::path dir = ScratchDir("metrics_codes");
    std::string bdf = "STARTFONT 2.1\nFONT -Test-Sup-Medium-R-Normal--10-100-72-72-P-50-ISO8859-1\n"
                      "SIZE 10 72 72\nFONTBOUNDINGBOX 5 10 0 -2\nSTARTPROPERTIES 5\nFONT_ASCENT 8\n"
                      "FONT_DESCENT 2\nPIXEL_SIZE 10\nCHARSET_REGISTRY \"ISO8859\"\nCHARSET_ENCODING \"1\"\n"
                      "ENDPROPERTIES\nCHARS 4\n";
    bdf += Glyph("A", 65) + Glyph("twosuperior", 178) + Glyph("threesuperior", 179) + Glyph("onesuperior", 185);
    bdf += "ENDFONT\n";
    WriteFileBytes(dir / "sup.bdf", bdf);
    CBDFConverter converter;
    std::unique_ptr<CBmpFont> font(converter.ImportPath(dir / "sup.bdf"));
    ASSERT_TRUE(font);
    std::unique_ptr<METRICSFILE> metrics(font->BuildMetricsFile());
    ASSERT_EQ(WriteAFM(*metrics, dir / "sup.afm", 0), 0);

    const std::string read =
        pmtest::CommandOutput("/usr/bin/python3 -c \"import sys; from fontTools import afmLib; "
                              "a = afmLib.AFM(sys.argv[1]); "
                              "print('Descender', a.Descender); "
                              "[print('C', n, c[0]) for n, c in sorted(a._chars.items())]\" " +
                              (dir / "sup.afm").string());
    // 2 pixels of a 10-pixel em below the baseline: -200 units.
    EXPECT_NE(read.find("Descender -200\n"), std::string::npos) << read;
    EXPECT_NE(read.find("C A 65\n"), std::string::npos) << read;
    EXPECT_NE(read.find("C twosuperior 178\n"), std::string::npos) << read;
    EXPECT_NE(read.find("C threesuperior 179\n"), std::string::npos) << read;
    EXPECT_NE(read.find("C onesuperior 185\n"), std::string::npos) << read;
    fs::remove_all(dir);
}
