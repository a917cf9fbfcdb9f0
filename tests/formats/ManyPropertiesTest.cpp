// Fonts and projects of 100,000 property lines, each key twice, made here:
// the BDF, PCF and project readers keep the last line of each key in the
// order the keys last came, with a number of key comparisons in proportion
// to the lines. A PCF whose records share one long text is refused for the
// memory the copies would take.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CKeyedLines.h"
#include "formats/CBDFConverter.h"
#include "formats/CPCFConverter.h"
#include "formats/CProjectConverter.h"
#include "formats/PCFFile.h"
#include "FormatsTestUtil.h"
#include "PCFBuilder.h"

namespace
{

constexpr int kLines = 100000;

std::string Key(int i) { return "P" + std::to_string(i % (kLines / 2)); }

std::string Line(int i) { return Key(i) + " \"value " + std::to_string(i) + "\""; }

// The lines a list keeps of them: the second line of each key, in order.
std::string CheckKept(const std::vector<std::string>& lines)
{
    if (lines.size() != static_cast<size_t>(kLines / 2))
        return "kept " + std::to_string(lines.size()) + " lines";
    for (int k = 0; k < kLines / 2; ++k)
        if (lines[static_cast<size_t>(k)] != Line(k + kLines / 2))
            return "line " + std::to_string(k) + " is " + lines[static_cast<size_t>(k)];
    return "";
}

std::vector<std::string> LinesOf(const CBmpFont& font)
{
    std::vector<std::string> out;
    for (int32_t i = 1; i <= font.GetProperties().GetCount(); ++i)
        out.emplace_back(font.GetProperties().GetItem(i));
    return out;
}

} // namespace

TEST(ManyProperties, BdfPcfAndProjectReadThemWithWorkInProportion)
{
    const fs::path scratch = ScratchDir("many_properties");
    std::string properties;
    for (int i = 0; i < kLines; ++i)
        properties += Line(i) + "\n";

    // BDF.
    const fs::path bdf = scratch / "many.bdf";
    WriteFileBytes(bdf, "STARTFONT 2.1\nFONT -x-many-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\n"
                        "FONTBOUNDINGBOX 8 1 0 0\nSTARTPROPERTIES 100002\nFONT_ASCENT 1\nFONT_DESCENT 0\n" +
                            properties +
                            "ENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 1000 0\nDWIDTH 8 0\n"
                            "BBX 8 1 0 0\nBITMAP\nFF\nENDCHAR\nENDFONT\n");
    uint64_t before = CKeyedLines::Comparisons();
    CBDFConverter bdfReader;
    std::unique_ptr<CBmpFont> fromBdf(bdfReader.ImportPath(bdf));
    ASSERT_TRUE(fromBdf);
    EXPECT_LE(CKeyedLines::Comparisons() - before, uint64_t{4} * kLines) << "BDF";
    EXPECT_EQ(CheckKept(LinesOf(*fromBdf)), "") << "BDF";
    EXPECT_EQ(fromBdf->GetGlyphCount(), 1);

    // PCF.
    pcftest::PCFSpec spec;
    for (int i = 0; i < kLines; ++i)
        spec.stringProperties.emplace_back(Key(i), "value " + std::to_string(i));
    const fs::path pcf = scratch / "many.pcf";
    const std::vector<uint8_t> pcfBytes = pcftest::BuildPCF(spec);
    WriteFileBytes(pcf, std::string(pcfBytes.begin(), pcfBytes.end()));
    before = CKeyedLines::Comparisons();
    CPCFConverter pcfReader;
    std::unique_ptr<CBmpFont> fromPcf(pcfReader.ImportPath(pcf));
    ASSERT_TRUE(fromPcf) << pcfReader.GetLastReadError();
    EXPECT_LE(CKeyedLines::Comparisons() - before, uint64_t{4} * kLines) << "PCF";
    std::vector<std::string> lines = LinesOf(*fromPcf);
    // The builder's own FAMILY_NAME and CHARSET_REGISTRY are taken by the font.
    std::erase_if(lines, [](const std::string& l) { return l.rfind("P", 0) != 0; });
    EXPECT_EQ(CheckKept(lines), "") << "PCF";

    // Project.
    std::string project = "STARTPROJECT 1.0\r\nPROJECT Many\r\nSTARTPROPERTIES 100000\r\n";
    for (int i = 0; i < kLines; ++i)
        project += Line(i) + "\r\n";
    project += "ENDPROPERTIES\r\nFAMILIES 0 0\r\nENDPROJECT\r\n";
    before = CKeyedLines::Comparisons();
    CProjectConverter projectReader;
    SProjectFileData data;
    EXPECT_EQ(projectReader.ReadProjectText(project, scratch / "many.fnp", data), 0);
    EXPECT_LE(CKeyedLines::Comparisons() - before, uint64_t{4} * kLines) << "project";
    EXPECT_EQ(CheckKept(data.properties), "") << "project";
    fs::remove_all(scratch);
}

// 300 properties whose values all name one text of 1 MB: each copy is
// counted, and the font is refused as too large before 256 MB of copies.
TEST(ManyProperties, PcfRecordsSharingALongTextAreRefusedForTheirCopies)
{
    pcftest::PCFSpec spec;
    spec.stringProperties.clear();
    spec.stringProperties.emplace_back("LONG", std::string(1 << 20, 'x'));
    const std::vector<uint8_t> one = pcftest::BuildPCF(spec);
    std::string error;
    CPCFTables tables;
    ASSERT_TRUE(tables.Parse(one.data(), one.size(), error)) << error;
    // The same file with 300 records of that text: the first record repeated
    // (the table's count and records, its pool unchanged).
    pcftest::PCFSpec many = spec;
    for (int i = 1; i < 300; ++i)
        many.stringProperties.emplace_back("LONG", "");
    many.sharedStringValues = true;
    const std::vector<uint8_t> shared = pcftest::BuildPCF(many);
    ASSERT_LT(shared.size(), size_t{2} << 20);
    CPCFMemorySource source(shared.data(), shared.size());
    bool tooLarge = false;
    EXPECT_FALSE(tables.Parse(source, error, &tooLarge));
    EXPECT_TRUE(tooLarge);
    EXPECT_EQ(error, "the properties of the font take more than 256 MB");
}
