/*
 * Declares seven option pages that share one pattern: int32_t fields with working copies of the
 * options, a load and a store against the options object, and an exchange between the fields and
 * the controls. The number each constructor hands to COptionsPage is the id of a template
 * registered in OptionsTemplates.cpp, and the two must agree.
 */
#pragma once
// The pages of font import and export: import, the default storage format,
// BDF/ABF, OpenType SBIT, Lumiglyph, HP soft font and the unlisted Mac
// suitcase page.
#include <vector>

#include "ui/options/COptionsPage.h"

class CFontsImportOptionsPage : public COptionsPage
{
public:
    CFontsImportOptionsPage() : COptionsPage(125) {}
    void LoadFromOptions() override;
    void StoreToOptions() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The fields of this page are check box states, filled from slots 0 to 2 of BDFDefaults.
    int32_t m_CorrectMetrics = 0;
    // Checked stores 0 into the warnings value.
    int32_t m_QuietMode = 0;
    int32_t m_KeepComments = 0;

    DECLARE_MESSAGE_MAP()
};

class CGeneralExportOptionsPage : public COptionsPage
{
public:
    CGeneralExportOptionsPage() : COptionsPage(27470) {}
    bool OnInitDialog() override;
    void LoadFromOptions() override;
    void StoreToOptions() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // A four-character type code held as a signed number; it is cast to uint32_t when compared
    // with m_typeCodes.
    int32_t m_DefaultFontFormat = 0;
    // The type codes of the combo's lines, in order.
    std::vector<uint32_t> m_typeCodes;

    DECLARE_MESSAGE_MAP()
};

class CFontsExportBDFOptionsPage : public COptionsPage
{
public:
    CFontsExportBDFOptionsPage() : COptionsPage(27465) {}
    bool OnInitDialog() override;
    void LoadFromOptions() override;
    void StoreToOptions() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int32_t m_GlyphRanges = 0;
    int32_t m_PadCells = 0;
    int32_t m_GenerateEncoding = 0;
    // Position in the combo plus 1, so 1 to 3 for a selected line; the initial 0 matches no line.
    int32_t m_LineTerminator = 0;

    DECLARE_MESSAGE_MAP()
};

class CFontsExportTTOptionsPage : public COptionsPage
{
public:
    CFontsExportTTOptionsPage() : COptionsPage(27463) {}
    bool OnInitDialog() override;
    void LoadFromOptions() override;
    void StoreToOptions() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int32_t m_TTAppendToExisting = 0;
    int32_t m_TTExportByGlyphOrder = 0;
    int32_t m_TTAlwaysGenerate = 0;
    // Position in the combo plus 1: 1 to 3.
    int32_t m_TTShape = 0;
    int32_t m_TTMinEBSCBounds = 0;
    int32_t m_TTMaxEBSCBounds = 0;

    DECLARE_MESSAGE_MAP()
};

class CFontsExportLMGOptionsPage : public COptionsPage
{
public:
    CFontsExportLMGOptionsPage() : COptionsPage(27464) {}
    bool OnInitDialog() override;
    void LoadFromOptions() override;
    void StoreToOptions() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // 1 means inside the font file, which disables the cropping and spacing controls.
    int32_t m_Embedded = 0;
    // 1 means separate images, the only layout in which cropping can be chosen.
    int32_t m_Separated = 0;
    int32_t m_LumiglyphBBX = 0;
    int32_t m_ExtraSpace = 0;

protected:
    // Handles both layout combos, as either one can change which controls apply.
    void OnSelChangeLayout();
    void EnableControls();

    DECLARE_MESSAGE_MAP()
};

class CFontsExportHPSFOptionsPage : public COptionsPage
{
public:
    CFontsExportHPSFOptionsPage() : COptionsPage(27466) {}
    bool OnInitDialog() override;
    void LoadFromOptions() override;
    void StoreToOptions() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The six values of the HP soft font defaults.
    int32_t m_HPSFDefaults[6] = {};

    DECLARE_MESSAGE_MAP()
};

// Needs no OnInitDialog, having one check box and no combo.
class CFontsExportSuitcaseOptionsPage : public COptionsPage
{
public:
    CFontsExportSuitcaseOptionsPage() : COptionsPage(27467) {}
    void LoadFromOptions() override;
    void StoreToOptions() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int32_t m_MakeDFont = 0;

    DECLARE_MESSAGE_MAP()
};
