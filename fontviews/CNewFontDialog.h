#pragma once
// "New Font": the name, style, encoding and spacing of a new bitmap font,
// its dimensions (sizes, resolutions, ascender and descender) and its colour
// mode, depth and colour table. The depths offered follow the file format
// the font will be saved in. The project-family variant shows the family's
// name, style and encoding without letting them change.
#include <cstdint>
#include <string>
#include <vector>

#include "fontviews/CFontDimensionsLogic.h"
#include "platform/CDialog.h"

constexpr UINT kIdNewFontTemplate = 142;
constexpr UINT kIdNewFontPlaceTemplate = 27480; // no colour section; "&Family name:"
constexpr UINT kIdNewFontName = 1218;
constexpr UINT kIdNewFontStyle = 1220;
constexpr UINT kIdNewFontEncoding = 1222;
constexpr UINT kIdNewFontSpacing = 1224;
constexpr UINT kIdNewFontAscender = 1216;
constexpr UINT kIdNewFontDescender = 1217;
constexpr UINT kIdNewFontGeneralLabel = 1944;
constexpr UINT kIdNewFontDimensionsLabel = 1945;
constexpr UINT kIdNewFontColorsLabel = 1946;

class CNewFontDialog : public CDialog
{
public:
    // A null or empty name shows "Untitled"; style -1 is Plain; code page -1
    // is the "EncodingVector" option's. A template other than 142 has no
    // colour section.
    CNewFontDialog(const char* name, int style, int codePage, CWnd* parent = nullptr,
                   UINT templateId = kIdNewFontTemplate);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;

    // Whether the target format can hold fonts of the depth.
    virtual bool IsDepthAllowed(int depth, bool gray);

    // Set before DoModal: the type code of the format the font is saved in
    // ('????' allows every depth).
    uint32_t m_targetFormat;

    // The choice, read after OK.
    std::string m_name;
    int32_t m_style;    // 1 Plain ... 4 Bold Italic
    int32_t m_codePage; // 1-based into the code-page list
    int32_t m_spacing;  // 8 proportional, 16 monospaced, 32 character cell
    SFontDimensionsValues m_dims;
    int32_t m_ascender = 0, m_descender = 0;
    int32_t m_colorMode = 1; // 1 black and white, 2 grays, 3 colours
    int32_t m_depth = 1;
    int32_t m_tableIndex = 1; // standard table of the depth, 1-based

    // The depths the colour mode lists.
    static const std::vector<int32_t>& DepthsOf(int32_t mode);
    bool IsBlackAndWhiteOnly() const { return m_bwOnly; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL Write();
    void AscenderFromPixelSize();
    // The colour section.
    void AdjustDepthToAllowed();
    void FillDepthCombo();
    void FillPaletteCombo();
    void UpdateModeControls();
    // The colour modes the mode combo lists, in its order.
    std::vector<int32_t> m_modes{1, 2, 3};

    bool m_hasColorControls;
    bool m_bwOnly = false;
    bool m_formatFlagsRead = false;
    uint32_t m_formatFlags = 0;
    int32_t m_quality = 2;
    int32_t m_depthPosition = 0;
    int32_t m_tablePosition = 0;
    std::vector<int32_t> m_tableIndexes;
    bool m_ready = false;
    int m_writing = 0;
};

// The project-family variant: name, style and encoding are the family's.
class CNewFamilyFontDialog : public CNewFontDialog
{
public:
    CNewFamilyFontDialog(const char* familyName, int style, int codePage, CWnd* parent = nullptr);
    bool OnInitDialog() override;
};

void RegisterNewFontTemplates();
