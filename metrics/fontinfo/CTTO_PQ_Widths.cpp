/*
 * Edits eight width values of the dimensions record by way of tables. kEdits, kFields and m_values
 * share an index, so the exchange, the load, the store and Recalculate are loops over the same
 * eight slots. The load copies the record's fields into m_values, DoDataExchange carries them to
 * and from the edits, and the store copies them back.
 */
#include "metrics/fontinfo/CTTO_PQ_Widths.h"

#include "bmpfont/CFontDimensions.h"
#include "metrics/fontinfo/CTTO_PQ_Superscript.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "platform/CDataExchange.h"

namespace
{
// Slot 0 pairs edit 1185, labelled "Min:", with MIN_SPACE, and slot 7 pairs 1158 with
// FIGURE_WIDTH. Reordering one table alone would send values to the wrong fields. The template
// repeats these ids as numbers.
const UINT kEdits[8] = {1185, 1183, 1190, 1187, 1160, 1162, 1193, 1158};
// Pointers to members let one loop reach differently named fields, in the record or in a copy of
// it.
int32_t CFontDimensions::*const kFields[8] = {
    &CFontDimensions::MIN_SPACE,         &CFontDimensions::NORM_SPACE,          &CFontDimensions::MAX_SPACE,
    &CFontDimensions::END_SPACE,         &CFontDimensions::AVG_CAPITAL_WIDTH,   &CFontDimensions::AVG_LOWERCASE_WIDTH,
    &CFontDimensions::QUAD_WIDTH,        &CFontDimensions::FIGURE_WIDTH};
} // namespace

void CTTO_PQ_Widths::DoDataExchange(CDataExchange* pDX)
{
    CTTO_PQ_Core::DoDataExchange(pDX);
    for (int i = 0; i < 8; ++i)
        DDX_PageInt(pDX, int(kEdits[i]), m_values[i]);
}

bool CTTO_PQ_Widths::OnInitDialog()
{
    SetAutoButton(kIdRecalculate);
    return CTTO_PQ_Core::OnInitDialog();
}

void CTTO_PQ_Widths::LoadFromFontInfo()
{
    if (m_set && m_set->dimensions)
        for (int i = 0; i < 8; ++i)
            m_values[i] = m_set->dimensions->*kFields[i];
}

void CTTO_PQ_Widths::StoreToFontInfo()
{
    if (m_set && m_set->dimensions)
        for (int i = 0; i < 8; ++i)
            m_set->dimensions->*kFields[i] = m_values[i];
}

void CTTO_PQ_Widths::Recalculate()
{
    // ReadControls is tested last, so without a record the controls aren't read, and a failed read
    // recalculates nothing.
    if (!m_set || !m_set->dimensions || !ReadControls())
        return;
    CFontDimensions copy = *m_set->dimensions;
    for (int i = 0; i < 8; ++i)
        copy.*kFields[i] = m_values[i];
    // Works on the copy that holds the typed values, so the record keeps its numbers until
    // StoreToFontInfo.
    copy.FillDefaults();
    for (int i = 0; i < 8; ++i)
        m_values[i] = copy.*kFields[i];
    WriteControls();
}

bool CTTO_PQ_Widths::OnControl(UINT id, UINT code)
{
    if (id != kIdRecalculate || code != BN_CLICKED)
        return false;
    Recalculate();
    return true;
}

void CTTO_PQ_Widths::ApplyTargetFormat(uint32_t type)
{
    // The soft-font format stores none of them either.
    const bool on = !TypeIsOneOf(type, {FontFormatCode("sfnt"), FontFormatCode("LMG "), FontFormatCode("PDB "),
                                        FontFormatCode("AFP "), FontFormatCode("KVt5"), FontFormatCode("FNT "),
                                        FontFormatCode("FON "), FontFormatCode("SFP ")});
    // One flag switches all eight edits: off for the listed formats, on for any other type.
    EnableItems(kEdits, on);
}

CTTO_PQ_Core* MakeWidthsPage(CWnd* parent) { return new CTTO_PQ_Widths(parent); }

void RegisterWidthsTemplate()
{
    using namespace FontInfoLayout;
    RegisterDialogTemplate(FontInfoPageTemplate(
        kIdWidthsPage, "Additional horizontal metrics", 150,
        {Group("Space widths:", 0, 0, 136, 80), Label("Min:", 6, 14, 60), Edit(1185, 70, 12, 56),
         Label("Normal:", 6, 30, 60), Edit(1183, 70, 28, 56), Label("Max:", 6, 46, 60), Edit(1190, 70, 44, 56),
         Label("End:", 6, 62, 60), Edit(1187, 70, 60, 56), Group("Other widths: ", 142, 0, 138, 80),
         Label("Capital width:", 148, 14, 64), Edit(1160, 216, 12, 56), Label("Lowercase width:", 148, 30, 64),
         Edit(1162, 216, 28, 56), Label("Quad:", 148, 46, 64), Edit(1193, 216, 44, 56),
         Label("Figure width:", 148, 62, 64), Edit(1158, 216, 60, 56), Button(kIdRecalculate, "Recalculate", 0, 88, 70)}));
}
