/*
 * Edits the sub- and superscript, small capital and strikeout values of the dimensions record.
 * LoadFrom and StoreInto convert between a record and the members, and the page's load, its store
 * and Recalculate all go through them. The strikeout line is the value that changes form: the
 * record holds its upper and lower edges, the page its middle and thickness.
 */
#include "metrics/fontinfo/CTTO_PQ_Superscript.h"

#include "bmpfont/CFontDimensions.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "platform/CDataExchange.h"

namespace
{
// The same ids stand as numbers in DoDataExchange and in the template below, so a changed id has
// to be changed in all three.
const UINT kEdits[] = {1284, 1285, 1286, 1287, 1288, 1289, 1111, 1103, 1105};
}

void CTTO_PQ_Superscript::DoDataExchange(CDataExchange* pDX)
{
    CTTO_PQ_Core::DoDataExchange(pDX);
    DDX_PageInt(pDX, 1284, m_subX);
    DDX_PageInt(pDX, 1285, m_subY);
    DDX_PageUInt(pDX, 1286, m_subSize);
    DDX_PageInt(pDX, 1287, m_superX);
    DDX_PageInt(pDX, 1288, m_superY);
    DDX_PageUInt(pDX, 1289, m_superSize);
    DDX_PageInt(pDX, 1111, m_smallCaps);
    DDX_PageInt(pDX, 1103, m_strikePosition);
    DDX_PageInt(pDX, 1105, m_strikeThickness);
}

bool CTTO_PQ_Superscript::OnInitDialog()
{
    SetAutoButton(kIdRecalculate);
    return CTTO_PQ_Core::OnInitDialog();
}

void CTTO_PQ_Superscript::LoadFrom(const CFontDimensions& d)
{
    m_subX = d.SUBSCRIPT_X;
    m_subY = d.SUBSCRIPT_Y;
    m_subSize = uint32_t(d.SUBSCRIPT_SIZE);
    m_superX = d.SUPERSCRIPT_X;
    m_superY = d.SUPERSCRIPT_Y;
    m_superSize = uint32_t(d.SUPERSCRIPT_SIZE);
    m_smallCaps = d.SMALL_CAP_SIZE;
    // An ascent of 10 and a descent of 7 give a thickness of 3 and, as 3 / 2 is 1, a position of
    // 9. The thickness comes first because the position needs it.
    m_strikeThickness = d.STRIKEOUT_ASCENT - d.STRIKEOUT_DESCENT;
    m_strikePosition = d.STRIKEOUT_ASCENT - m_strikeThickness / 2;
}

void CTTO_PQ_Superscript::StoreInto(CFontDimensions& d) const
{
    d.SUBSCRIPT_X = m_subX;
    d.SUBSCRIPT_Y = m_subY;
    d.SUBSCRIPT_SIZE = int32_t(m_subSize);
    d.SUPERSCRIPT_X = m_superX;
    d.SUPERSCRIPT_Y = m_superY;
    d.SUPERSCRIPT_SIZE = int32_t(m_superSize);
    d.SMALL_CAP_SIZE = m_smallCaps;
    // Adds back the truncated half that LoadFrom took off, so a load and store without edits
    // returns the old edges: 9 + 1 = 10, then 10 - 3 = 7. Rounding differently in just one of the
    // two would shift the line.
    d.STRIKEOUT_ASCENT = m_strikePosition + m_strikeThickness / 2;
    d.STRIKEOUT_DESCENT = d.STRIKEOUT_ASCENT - m_strikeThickness;
}

void CTTO_PQ_Superscript::LoadFromFontInfo()
{
    if (m_set && m_set->dimensions)
        LoadFrom(*m_set->dimensions);
}

void CTTO_PQ_Superscript::StoreToFontInfo()
{
    if (m_set && m_set->dimensions)
        StoreInto(*m_set->dimensions);
}

void CTTO_PQ_Superscript::Recalculate()
{
    if (!m_set || !m_set->dimensions || !ReadControls())
        return;
    // The typed values go into a copy and FillDefaults works on that, so the record itself doesn't
    // change before StoreToFontInfo.
    CFontDimensions copy = *m_set->dimensions;
    StoreInto(copy);
    copy.FillDefaults();
    LoadFrom(copy);
    WriteControls();
}

bool CTTO_PQ_Superscript::OnControl(UINT id, UINT code)
{
    if (id != kIdRecalculate || code != BN_CLICKED)
        return false;
    Recalculate();
    return true;
}

void CTTO_PQ_Superscript::ApplyTargetFormat(uint32_t type)
{
    const bool on = !TypeIsOneOf(type, {FontFormatCode("sfnt"), FontFormatCode("LMG "), FontFormatCode("SFP "),
                                        FontFormatCode("PDB "), FontFormatCode("FNT "), FontFormatCode("FON "),
                                        FontFormatCode("AFP "), FontFormatCode("KVt5")});
    // The listed formats turn the edits off, any other type turns them on.
    EnableItems(kEdits, on);
}

CTTO_PQ_Core* MakeSuperscriptPage(CWnd* parent) { return new CTTO_PQ_Superscript(parent); }

void RegisterSuperscriptTemplate()
{
    using namespace FontInfoLayout;
    RegisterDialogTemplate(FontInfoPageTemplate(
        kIdSuperscriptPage, "Additional vertical metrics", 167,
        {Label("X pos", 84, 0, 40), Label("Y pos", 130, 0, 40), Label("Size", 176, 0, 40),
         Label("Subscript:", 0, 14, 80), Edit(1284, 84, 12, 40), Edit(1285, 130, 12, 40), Edit(1286, 176, 12, 40),
         Label("Superscript:", 0, 32, 80), Edit(1287, 84, 30, 40), Edit(1288, 130, 30, 40), Edit(1289, 176, 30, 40),
         Label("Small capital size:", 0, 56, 80), Edit(1111, 84, 54, 40), Label("Strikeout position:", 0, 74, 80),
         Edit(1103, 84, 72, 40), Label("thickness:", 130, 74, 40), Edit(1105, 176, 72, 40),
         Button(kIdRecalculate, "Recalculate", 0, 96, 70)}));
}
