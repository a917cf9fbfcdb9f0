#pragma once
// "New Font": the name, style, encoding and spacing of a new bitmap font,
// its dimensions (sizes, resolutions, ascender and descender) and its colour
// mode, depth and colour table. The depths offered follow the file format
// the font will be saved in. The project-family variant shows the family's
// name, style and encoding without letting them change.
#include <cstdint>
#include <string>
#include <vector>

#include "fontviews/CFontDimensionsADDialog.h"

constexpr UINT kIdNewFontTemplate = 142;
constexpr UINT kIdNewFontPlaceTemplate = 27480; // no colour section; "&Family name:"
constexpr UINT kIdNewFontName = 1218;
constexpr UINT kIdNewFontStyle = 1220;
constexpr UINT kIdNewFontEncoding = 1222;
constexpr UINT kIdNewFontSpacing = 1224;
constexpr UINT kIdNewFontGeneralLabel = 1944;
constexpr UINT kIdNewFontDimensionsLabel = 1945;
constexpr UINT kIdNewFontColorsLabel = 1946;

class CNewFontDialog : public CFontDimensionsADDialog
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
    bool IsDepthAllowed(int depth, bool gray) override;

    // Set before DoModal: the type code of the format the font is saved in
    // ('????' allows every depth).
    uint32_t m_targetFormat;

    // The choice, read after OK.
    std::string m_name;
    int32_t m_style;    // 1 Plain ... 4 Bold Italic
    int32_t m_codePage; // 1-based into the code-page list
    int32_t m_spacing;  // 8 proportional, 16 monospaced, 32 character cell

protected:
    bool m_formatFlagsRead = false;
    uint32_t m_formatFlags = 0;
};

// The project-family variant: name, style and encoding are the family's.
class CNewFamilyFontDialog : public CNewFontDialog
{
public:
    CNewFamilyFontDialog(const char* familyName, int style, int codePage, CWnd* parent = nullptr);
    bool OnInitDialog() override;
};

void RegisterNewFontTemplates();
