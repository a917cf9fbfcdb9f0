/*
 * Runs the Find Glyph dialog and applies its answer to the font's cell index and chart. The
 * request struct lives on FindGlyph's stack and carries the answer back.
 */
#include "fontdoc/FindGlyphCommand.h"

#include "core/AppServices.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontDocumentEditing.h"
#include "fontdoc/CFontIndex.h"

int32_t SelectGlyphCells(CFontDocument& document, const std::vector<int32_t>& glyphs)
{
    CFontIndex& index = document.GetIndex();
    index.ClearSelection();
    int32_t first = -1, count = 0;
    for (int32_t glyph : glyphs)
        for (int32_t cell = index.FindGlyph(glyph); cell >= 0; cell = index.FindGlyphFrom(glyph, cell))
        {
            index.SelectCell(cell, true);
            // The lowest cell wins, not the first glyph listed: cells 40 and then 12 make 12
            // current.
            if (first < 0 || cell < first)
                first = cell;
            ++count;
        }
    if (CFontChartLink* chart = document.GetChart())
    {
        if (first >= 0)
            chart->SetCurrentCell(first);
        chart->RepaintSelectedCells();
    }
    return count;
}

void FindGlyph(CFontDocument& document)
{
    SFindGlyphRequest request;
    request.document = &document;
    SActionDialogRequest dialog;
    dialog.dialogName = "CGetGlyphDlg";
    dialog.extra = &request;
    const int answer = RunActionDialog(dialog);
    // Tested before the answer code, so "Select" works whatever the dialog returned; an empty
    // result clears the selection.
    if (request.selectFound)
    {
        SelectGlyphCells(document, request.found);
        return;
    }
    if (answer != kIdOk || request.glyph < 0)
        return;
    const int32_t cell = document.GetIndex().FindGlyph(request.glyph);
    if (cell >= 0)
        if (CFontChartLink* chart = document.GetChart())
            chart->SelectCell(cell);
}
