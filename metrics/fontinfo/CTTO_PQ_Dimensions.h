#pragma once
// The "Key dimensions" page: ascender, descender, line gap, cap and x
// heights, italic angle and underline of the dimensions record, with a
// preview of a reference glyph whose guide line follows the metric being
// edited (and may be dragged) and a mark at the value measured from the
// font's glyphs. "Recalculate" measures ascender, descender, line gap, caps
// and x height from the ink of the glyphs.
#include <string>

#include "fontviews/CGlyphViewPane.h"
#include "metrics/fontinfo/CTTO_PQ_Core.h"

class CBmpFont;
class CFontDimensions;

constexpr UINT kIdDimensionsPage = 27442;
constexpr UINT kIdDimensionsAscender = 40700;
constexpr UINT kIdDimensionsDescender = 1249;
constexpr UINT kIdDimensionsLineGap = 1250;
constexpr UINT kIdDimensionsCapHeight = 1251;
constexpr UINT kIdDimensionsXHeight = 1252;
constexpr UINT kIdDimensionsRecalculate = 1253;
constexpr UINT kIdDimensionsItalic = 1254;
constexpr UINT kIdDimensionsUnderline = 1255;
constexpr UINT kIdDimensionsThickness = 1256;
constexpr UINT kIdDimensionsBBox = 1257;
constexpr UINT kIdDimensionsPreview = 1258;

class CTTO_PQ_Dimensions : public CTTO_PQ_Core
{
public:
    // Reference glyphs, by role.
    enum { kGeneral, kAscender, kDescender, kCapHeight, kXHeight, kReferences };

    explicit CTTO_PQ_Dimensions(CWnd* parent) : CTTO_PQ_Core(kIdDimensionsPage, parent) {}
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void LoadFromFontInfo() override;
    void StoreToFontInfo() override;
    void ApplyTargetFormat(uint32_t type) override;

    // The glyph indices of the five references for the font (-1 none).
    static void ChooseReferences(const CBmpFont* font, int32_t references[kReferences]);
    void Recalculate();
    // The guide line of a field (0: none), as focus or typing there shows it.
    void ShowMetric(UINT field);
    // The preview's guide line moved to a position (pixels, y down).
    void OnMarkerMoved(int32_t position);

    CGlyphViewPane& GetPreview() { return m_preview; }
    int32_t GetReference(int role) const { return m_references[role]; }
    UINT GetCurrentMetric() const { return m_currentMetric; }

    CBmpFont* m_font = nullptr;
    int32_t m_ascender = 0;
    int32_t m_capHeight = 0;
    int32_t m_descender = 0;
    double m_italicAngle = 0;
    int32_t m_lineGap = 0;
    int32_t m_xHeight = 0;
    std::string m_bbox;
    int32_t m_underline = 0;
    uint32_t m_thickness = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnControl(UINT id, UINT code) override;

private:
    void ShowGeneral();
    // The page's eight values from and into a dimensions record.
    void TakeFrom(const CFontDimensions& d);
    void PutInto(CFontDimensions& d) const;

    CGlyphViewPane m_preview;
    int32_t m_references[kReferences] = {-1, -1, -1, -1, -1};
    UINT m_currentMetric = 0;
    int32_t m_updating = 0;
};
