#pragma once
// Set-up of the glyph-name, Unicode, metrics and re-encoding command tests:
// a font document over a font of the test's making or an installed X11
// font, with the font model's catalogues, a chart whose selection the test
// sets, and the commands run as the font window runs them.
#include "tests/fontdoc/FontDocumentTestFixture.h"
#include "tests/fontdoc/FontIndexTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "fontdoc/ActionDialogs.h"
#include "fontdoc/ActionParameters.h"
#include "fontdoc/CFontAction.h"
#include "fontdoc/CFontDocumentEditing.h"
#include "fontdoc/CFontIndex.h"
#include "fontdoc/GlyphInfoParameters.h"
#include "formats/CPCFConverter.h"

namespace glyphinfotest
{
using namespace fontdoctest;

using FakeChart = SelectionChart;

// Runs a shell command; false when it fails.
inline bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

inline std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GlyphInfoFixture : public DocumentFixture
{
protected:
    static void SetUpTestSuite() { fontindex_test::CataloguesSuite::SetUpTestSuite(); }
    static void TearDownTestSuite() { fontindex_test::CataloguesSuite::TearDownTestSuite(); }

    void SetUp() override
    {
        DocumentFixture::SetUp();
        ResetActionParameters();
        ResetGlyphInfoParameters();
        gApplyToOutlineLayer = 1;
    }
    void TearDown() override
    {
        for (const char* name : kDialogs)
            UnregisterActionDialog(name);
        CloseDoc();
        ResetActionParameters();
        ResetGlyphInfoParameters();
        DocumentFixture::TearDown();
    }
    void OpenDoc(CBmpFont* f, int32_t mode = kArrangeGlyphIndex)
    {
        doc = OpenNew(f);
        ASSERT_NE(nullptr, doc);
        font = doc->GetFont();
        doc->SetArrangementMode(mode);
        doc->SetChart(&chart);
    }
    void CloseDoc()
    {
        if (!doc)
            return;
        doc->SetChart(nullptr);
        doc->CloseDocument();
        doc = nullptr;
        font = nullptr;
    }
    // Selects these cells (none: the command asks about the whole font and
    // is answered yes).
    void Select(std::initializer_list<int32_t> cells)
    {
        chart.selection = BitSet(doc->GetIndex().GetCount());
        doc->GetIndex().ClearSelection();
        for (int32_t c : cells)
        {
            chart.selection.SetBit(c);
            doc->GetIndex().SelectCell(c, true);
        }
        mApp.messageAnswer = kIdYes;
    }
    bool Command(uint32_t id) { return doc->ExecuteCommand(id, 0); }
    // The command's dialog answers OK after setting the parameters.
    template <class Set>
    void Answer(const char* dialog, Set set)
    {
        RegisterActionDialog(dialog, [set](const SActionDialogRequest&) {
            set();
            return kIdOk;
        });
    }
    CGlyph& Glyph(int32_t n) { return *font->GetGlyph(n); }
    std::string Name(int32_t n) { return Glyph(n).HasName() ? Glyph(n).GetRawName() : ""; }
    std::vector<uint16_t> Values(int32_t n)
    {
        const auto& values = Glyph(n).GetUnicodes().values;
        return {values.begin(), values.end()};
    }

    // An installed X11 font read through the PCF converter.
    CBmpFont* LoadXFont(const char* file)
    {
        const fs::path source = fs::path("/usr/share/fonts/X11/misc") / file;
        const fs::path pcf = mDir / "font.pcf";
        if (!fs::exists(source) || !Shell("gzip -dc '" + source.string() + "' > '" + pcf.string() + "'"))
            return nullptr;
        CPCFConverter converter;
        return converter.ImportPath(pcf);
    }

    static constexpr const char* kDialogs[] = {
        "CAssignUnicodeDialog", "CMakeNamesFromUnicodeDialog", "CShiftGlyphsDialog", "CSidebearingsAdjustDialog",
        "CWidthAdjustDialog",   "CMetricsGenerateDialog"};

    // The dialogs a test does not answer itself take the parameters as set.
    StAcceptedDialogs dialogs;
    FakeChart chart;
    CFontDocument* doc = nullptr;
    CBmpFont* font = nullptr;
};
} // namespace glyphinfotest
