/*
 * Edits a font's vertical metrics, italic angle and underline as page members that sit between the
 * dialog fields and a CFontDimensions record. LoadFromFontInfo and StoreToFontInfo copy between
 * members and record, DoDataExchange between members and fields, and Recalculate replaces members
 * with values measured from the glyphs. Focus or typing in a field goes through OnControl to
 * ShowMetric, which moves the preview's guide line; dragging that line comes back through
 * WindowProc to OnMarkerMoved, which rewrites the fields. The m_updating counter keeps these two
 * directions from answering each other. OnInitDialog has to set m_font and create the preview
 * before either can work.
 */
#include "metrics/fontinfo/CTTO_PQ_Dimensions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iterator>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "metrics/fontinfo/KeyDimensions.h"
#include "platform/CDataExchange.h"

namespace
{
// The formats keep these metrics in 16 bits.
constexpr int32_t kLargestMetric = 32767;
constexpr double kLargestAngle = 90;

// Earlier names win, so a list is an order of preference; -1 means that the font has none of them.
int32_t FindFirst(const CBmpFont* font, std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        const int32_t glyph = font->FindGlyphByName(name, true).glyph;
        if (glyph >= 0)
            return glyph;
    }
    return -1;
}

// Tries A to Z, then a to z, then the first glyph with a non-zero width and height, and gives -1
// when all of that fails. A letter found by name is taken without a look at its size.
int32_t Fallback(const CBmpFont* font)
{
    for (char first : {'A', 'a'})
        for (char c = first; c < first + 26; ++c)
        {
            const char name[2] = {c, 0};
            const int32_t glyph = font->FindGlyphByName(name, false).glyph;
            if (glyph >= 0)
                return glyph;
        }
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
        if (const CGlyph* g = font->GetGlyph(i); g && g->GetWidth() != 0 && g->GetHeight() != 0)
            return i;
    return -1;
}

// What the guide line of a field shows: the reference role, the line and the mark.
struct SGuide
{
    int role;
    // Both are preview positions in pixels, y down from the baseline, so a height of 12 is -12.
    int32_t line, mark;
};
} // namespace

void CTTO_PQ_Dimensions::ChooseReferences(const CBmpFont* font, int32_t references[kReferences])
{
    const int32_t fallback = font ? Fallback(font) : -1;
    // Filled before the null check, so a null font leaves -1 in all five roles, and a role whose
    // names are all absent keeps the fallback.
    for (int role = 0; role < kReferences; ++role)
        references[role] = fallback;
    if (!font)
        return;
    // Indexed by role: the rows must keep the order of the enum in the header.
    const std::initializer_list<const char*> names[kReferences] = {
        {"I", "H", "T", "one", "Iota", "afii10026"},
        {"b", "d", "afii10066", "delta"},
        {"g", "eta", "afii10085"},
        {"H", "I", "K", "L", "afii10031", "E", "Epsilon"},
        {"x", "y", "v", "w", "kappa", "afii10087"},
    };
    for (int role = 0; role < kReferences; ++role)
        if (const int32_t glyph = FindFirst(font, names[role]); glyph >= 0)
            references[role] = glyph;
}

void CTTO_PQ_Dimensions::DoDataExchange(CDataExchange* pDX)
{
    CTTO_PQ_Core::DoDataExchange(pDX);
    DDX_PageIntRange(pDX, kIdDimensionsAscender, m_ascender, -kLargestMetric, kLargestMetric);
    DDX_PageIntRange(pDX, kIdDimensionsCapHeight, m_capHeight, -kLargestMetric, kLargestMetric);
    // The descender shows above the baseline as negative.
    int32_t descender = m_descender == INT32_MIN ? INT32_MAX : -m_descender;
    // A depth of 3 shows as -3, and a typed -3 is negated back to 3 below. INT32_MIN has no
    // positive counterpart in 32 bits, so it is replaced before the exchange and not negated.
    DDX_PageIntRange(pDX, kIdDimensionsDescender, descender, -kLargestMetric, kLargestMetric);
    m_descender = -descender;
    DDX_PageIntRange(pDX, kIdDimensionsLineGap, m_lineGap, -kLargestMetric, kLargestMetric);
    DDX_PageIntRange(pDX, kIdDimensionsXHeight, m_xHeight, -kLargestMetric, kLargestMetric);
    DDX_PageDoubleRange(pDX, kIdDimensionsItalic, m_italicAngle, -kLargestAngle, kLargestAngle);
    DDX_PageIntRange(pDX, kIdDimensionsUnderline, m_underline, -kLargestMetric, kLargestMetric);
    // The exchange works on signed values, so the unsigned member passes through a local copy,
    // with 0 as the lower limit.
    int32_t thickness = int32_t(m_thickness);
    DDX_PageIntRange(pDX, kIdDimensionsThickness, thickness, 0, kLargestMetric);
    m_thickness = uint32_t(thickness);
    DDX_Text(pDX, kIdDimensionsBBox, m_bbox);
}

bool CTTO_PQ_Dimensions::OnInitDialog()
{
    // Without a record or an owner the font is null; ChooseReferences then gives -1 for the roles
    // and ShowMetric does nothing.
    m_font = m_set && m_set->dimensions ? m_set->dimensions->owner : nullptr;
    // The template's static only reserves a rectangle; the glyph view is created there under the
    // same id. An empty rectangle leaves the page without a preview, which ShowGeneral and
    // ShowMetric check for.
    if (const CRect place = TakePlaceholder(kIdDimensionsPreview); !place.IsRectEmpty())
        m_preview.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, place, this, kIdDimensionsPreview);
    ChooseReferences(m_font, m_references);
    ShowGeneral();
    SetAutoButton(kIdDimensionsRecalculate);
    return CTTO_PQ_Core::OnInitDialog();
}

// Goes back to the general reference glyph without a marker. Clearing m_currentMetric makes
// OnMarkerMoved ignore positions until a field with a guide line is chosen again, so it happens
// even when there is no preview window.
void CTTO_PQ_Dimensions::ShowGeneral()
{
    m_currentMetric = 0;
    if (!m_preview.IsWindow())
        return;
    m_preview.ClearMarker();
    m_preview.SetGlyph(m_references[kGeneral], 0, m_font);
}

void CTTO_PQ_Dimensions::LoadFromFontInfo()
{
    if (!m_set || !m_set->dimensions)
        return;
    const CFontDimensions& d = *m_set->dimensions;
    ChooseReferences(m_font, m_references);
    TakeFrom(d);
    m_bbox.clear();
    if (d.owner)
    {
        // The second corner is offset plus size: offset (0, -2) with size 8 by 12 reads (0, -2) -
        // (8, 10).
        const SFontBounds b = d.owner->GetGlyphs().GetBounds();
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d) - (%d, %d)", b.xOffset, b.yOffset, b.xOffset + b.width,
                      b.yOffset + b.height);
        m_bbox = text;
    }
}

void CTTO_PQ_Dimensions::StoreToFontInfo()
{
    if (!m_set || !m_set->dimensions)
        return;
    ChooseReferences(m_font, m_references);
    PutInto(*m_set->dimensions);
}

void CTTO_PQ_Dimensions::TakeFrom(const CFontDimensions& d)
{
    m_ascender = d.FONT_ASCENT;
    m_descender = d.FONT_DESCENT;
    m_xHeight = d.X_HEIGHT;
    m_capHeight = d.CAP_HEIGHT;
    m_italicAngle = d.ITALIC_ANGLE;
    m_underline = d.UNDERLINE_POSITION;
    m_thickness = uint32_t(d.UNDERLINE_THICKNESS);
    m_lineGap = d.LEADING;
}

void CTTO_PQ_Dimensions::PutInto(CFontDimensions& d) const
{
    d.FONT_ASCENT = m_ascender;
    d.FONT_DESCENT = m_descender;
    d.X_HEIGHT = m_xHeight;
    d.CAP_HEIGHT = m_capHeight;
    // The record takes a whole number, cut toward zero: 12.7 becomes 12 and -12.7 becomes -12.
    d.ITALIC_ANGLE = int32_t(std::trunc(m_italicAngle));
    d.UNDERLINE_POSITION = m_underline;
    d.UNDERLINE_THICKNESS = int32_t(m_thickness);
    d.LEADING = m_lineGap;
}

// Reads the fields into the members first, so the line follows what is being typed; input that
// cannot be read leaves the preview as it was. With an ascender of 12 and a measured ascent of 11,
// the line goes to -12 and the mark to -11.
void CTTO_PQ_Dimensions::ShowMetric(UINT field)
{
    if (!m_font || !m_preview.IsWindow() || m_updating)
        return;
    if (!ReadControlsQuietly())
        return;
    // Raised while the preview changes, so a marker message sent from inside these calls is
    // dropped by OnMarkerMoved.
    ++m_updating;
    SGuide guide{kGeneral, 0, 0};
    bool lines = true;
    // The marks are what "Recalculate" would take (the baseline for what it
    // cannot measure).
    const SKeyDimensions measured = MeasureKeyDimensions(*m_font);
    const int32_t capHeight = std::max(measured.capHeight, 0);
    const int32_t xHeight = std::max(measured.xHeight, 0);
    switch (field)
    {
    case kIdDimensionsAscender: guide = {kAscender, -m_ascender, -std::max(measured.ascent, 0)}; break;
    // The measured depth lies below the baseline, where the line of the
    // descender is.
    case kIdDimensionsDescender: guide = {kDescender, m_descender, std::max(measured.descent, 0)}; break;
    case kIdDimensionsLineGap: guide = {kDescender, -m_lineGap, -m_lineGap}; break;
    case kIdDimensionsCapHeight: guide = {kCapHeight, -m_capHeight, -capHeight}; break;
    case kIdDimensionsXHeight: guide = {kXHeight, -m_xHeight, -xHeight}; break;
    case kIdDimensionsUnderline: guide = {kDescender, -m_underline, -m_underline}; break;
    default: lines = false; break;
    }
    // A repeat for the same field moves the line but keeps glyph and mark, so typing 13 over 12
    // leaves the mark where it was when the field was chosen.
    if (!lines)
        ShowGeneral();
    else if (field == m_currentMetric)
        m_preview.SetMarker(guide.line, m_preview.GetMarkerDefault(), 1);
    else
    {
        m_currentMetric = field;
        m_preview.SetGlyph(m_references[guide.role], 0, m_font);
        m_preview.SetMarker(guide.line, guide.mark, 1);
    }
    --m_updating;
}

// Undoes the signs of ShowMetric: positions above the baseline are negative, so -14 gives an
// ascender of 14, while 3 gives a descender of 3 directly. A new field with a guide line needs a
// case in both methods.
void CTTO_PQ_Dimensions::OnMarkerMoved(int32_t position)
{
    if (m_currentMetric == 0 || m_updating)
        return;
    switch (m_currentMetric)
    {
    case kIdDimensionsDescender: m_descender = position; break;
    case kIdDimensionsLineGap: m_lineGap = -position; break;
    case kIdDimensionsCapHeight: m_capHeight = -position; break;
    case kIdDimensionsXHeight: m_xHeight = -position; break;
    case kIdDimensionsUnderline: m_underline = -position; break;
    case kIdDimensionsAscender: m_ascender = -position; break;
    default: return;
    }
    // WriteControls changes the edit fields, and their EN_CHANGE could otherwise lead back into
    // ShowMetric in the middle of a drag.
    ++m_updating;
    WriteControls();
    --m_updating;
}

// Works on a copy, so the record itself is left alone until StoreToFontInfo. The page's values go
// in first and measured ones replace them, which keeps unsaved typing in the other fields. PutInto
// cuts the angle, so a typed 12.5 comes back as 12.
void CTTO_PQ_Dimensions::Recalculate()
{
    if (!m_set || !m_set->dimensions || !ReadControls())
        return;
    CFontDimensions scratch(*m_set->dimensions);
    PutInto(scratch);
    // From the ink of the glyphs; what cannot be measured (no ink, no
    // inked reference letter) keeps the page's value.
    if (const CBmpFont* font = scratch.owner)
    {
        const SKeyDimensions measured = MeasureKeyDimensions(*font);
        // Ascender, descender and line gap are replaced together or not at all, so the three stay
        // consistent with one another.
        if (measured.ascent >= 0 && measured.descent >= 0)
        {
            scratch.FONT_ASCENT = measured.ascent;
            scratch.FONT_DESCENT = measured.descent;
            scratch.LEADING = measured.lineGap;
        }
        if (measured.capHeight >= 0)
            scratch.CAP_HEIGHT = measured.capHeight;
        if (measured.xHeight >= 0)
            scratch.X_HEIGHT = measured.xHeight;
    }
    TakeFrom(scratch);
    ++m_updating;
    WriteControls();
    --m_updating;
    ShowGeneral();
}

// Returns true for what is handled here. Focus on italic or thickness passes 0 to ShowMetric,
// which goes back to the general glyph because neither has a guide line; typing an angle just
// refreshes the member.
bool CTTO_PQ_Dimensions::OnControl(UINT id, UINT code)
{
    if (id == kIdDimensionsRecalculate && code == BN_CLICKED)
    {
        Recalculate();
        return true;
    }
    const bool lined = id == kIdDimensionsAscender || id == kIdDimensionsDescender || id == kIdDimensionsLineGap ||
                       id == kIdDimensionsCapHeight || id == kIdDimensionsXHeight || id == kIdDimensionsUnderline;
    if (code == EN_SETFOCUS && (lined || id == kIdDimensionsItalic || id == kIdDimensionsThickness))
    {
        ShowMetric(lined ? id : 0);
        return true;
    }
    if (code == EN_CHANGE && lined)
    {
        // Descender and line gap both follow the descender's reference.
        ShowMetric(id);
        return true;
    }
    if (code == EN_CHANGE && id == kIdDimensionsItalic)
    {
        ReadControlsQuietly();
        return true;
    }
    return false;
}

LRESULT CTTO_PQ_Dimensions::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kMsgMarkerMoved)
    {
        OnMarkerMoved(int32_t(lParam));
        return 0;
    }
    return CTTO_PQ_Core::WindowProc(message, wParam, lParam);
}

void CTTO_PQ_Dimensions::ApplyTargetFormat(uint32_t type)
{
    // Ascender, caps, descender, italic, gap, x height, underline, thickness.
    static const UINT kFields[] = {kIdDimensionsAscender, kIdDimensionsCapHeight, kIdDimensionsDescender,
                                   kIdDimensionsItalic,   kIdDimensionsLineGap,   kIdDimensionsXHeight,
                                   kIdDimensionsUnderline, kIdDimensionsThickness};
    // Element i of on belongs to kFields[i], so the two must change together. The row that starts
    // with FON, for instance, leaves ascender, descender and line gap enabled.
    struct SRule
    {
        std::initializer_list<uint32_t> types;
        bool on[8];
    };
    static const SRule kRules[] = {
        {{FontFormatCode("KVt5")}, {false, false, false, false, false, false, false, false}},
        {{FontFormatCode("AFP ")}, {true, true, true, false, true, true, true, true}},
        {{FontFormatCode("SFP ")}, {true, false, false, false, false, true, true, true}},
        {{FontFormatCode("FON "), FontFormatCode("FNT "), FontFormatCode("PDB "), FontFormatCode("LMG ")},
         {true, false, true, false, true, false, false, false}},
    };
    for (const SRule& rule : kRules)
        if (TypeIsOneOf(type, rule.types))
        {
            for (size_t i = 0; i < std::size(kFields); ++i)
                EnableItem(kFields[i], rule.on[i]);
            return;
        }
    // A type without a row enables all eight fields.
    EnableItems(kFields, true);
}

CTTO_PQ_Core* MakeDimensionsPage(CWnd* parent) { return new CTTO_PQ_Dimensions(parent); }

void RegisterDimensionsTemplate()
{
    using namespace FontInfoLayout;
    // The bounding box is read-only because it is computed from the glyphs and StoreToFontInfo
    // does not write it.
    RegisterDialogTemplate(FontInfoPageTemplate(
        kIdDimensionsPage, "Most important font dimensions", 170,
        {Label("Ascender:", 0, 2, 56), Edit(kIdDimensionsAscender, 58, 0, 40), Label("Descender:", 0, 18, 56),
         Edit(kIdDimensionsDescender, 58, 16, 40), Label("LineGap:", 0, 34, 56), Edit(kIdDimensionsLineGap, 58, 32, 40),
         Label("Caps height:", 0, 50, 56), Edit(kIdDimensionsCapHeight, 58, 48, 40), Label("x height:", 0, 66, 56),
         Edit(kIdDimensionsXHeight, 58, 64, 40), Button(kIdDimensionsRecalculate, "Recalculate", 0, 82, 98),
         Label("Italic angle:", 0, 104, 56), Edit(kIdDimensionsItalic, 58, 102, 40), Label("Underline:", 0, 120, 56),
         Edit(kIdDimensionsUnderline, 58, 118, 40), Label("Thickness:", 0, 136, 56),
         Edit(kIdDimensionsThickness, 58, 134, 40), Label("Font BBox:", 0, 154, 56),
         Edit(kIdDimensionsBBox, 58, 152, 120, DI_READONLY),
         {DlgItemKind::Static, kIdDimensionsPreview, "", 110, 0, 170, 146, 0}}));
}
