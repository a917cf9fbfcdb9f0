/*
 * Re-encodes a font from the arrangement its window shows to a target picked in a dialog.
 * ReencodeRequestFor turns the index's mode into a kind and a source, ReencodeFont runs the dialog
 * on that request and applies the answer, and the index, modified flag and views are brought up to
 * date afterwards. LayOutCells supplies the cell layout of a given arrangement without touching
 * the window's own index; the re-encoding calls receive the document it belongs to.
 */
#include "fontdoc/FontReencodeCommand.h"

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFormatSpecificInfo.h"
#include "core/AppServices.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontIndex.h"
#include "fontdoc/CFontUndo.h"
#include "fontdoc/UnicodeCharset.h"

SReencodeRequest ReencodeRequestFor(CFontDocument& document)
{
    SReencodeRequest request;
    CFontIndex& index = document.GetIndex();
    const CBmpFont* font = document.GetFont();
    switch (index.GetMode())
    {
    case kArrangeEncoding:
        request.kind = kReencodeEncoding;
        request.source = index.GetParameter(kArrangeEncoding);
        break;
    case kArrangeUnicodeRange:
        request.kind = kReencodeUnicodeRange;
        request.source = index.GetParameter(kArrangeUnicodeRange);
        break;
    // The kind is not set here or in the default case, because a new request already starts as
    // kReencodeCodePage.
    case kArrangeCodePage:
        // The code page the window shows.
        request.source = index.GetParameter(kArrangeCodePage);
        break;
    default:
        // Glyph-number and sorted cells: from the font's own code page.
        request.source = font ? font->GetNaming().codePageIndex : 1;
        break;
    }
    // Sources are 1-based, so a 0 or a negative index from either the arrangement or the font
    // becomes 1.
    if (request.source < 1)
        request.source = 1;
    // Encoding and Unicode-range requests leave the character set empty, as does a document
    // without a font.
    if (request.kind == kReencodeCodePage && font)
        request.unicodeCharset = UnicodeCharsetName(font->GetFormat());
    return request;
}

void ReencodeFont(CFontDocument& document)
{
    CBmpFont* font = document.GetFont();
    if (!font)
        return;
    SReencodeRequest request = ReencodeRequestFor(document);
    SActionDialogRequest dialog;
    dialog.dialogName = "CReencodeFontDialog";
    dialog.extra = &request;
    if (RunActionDialog(dialog) != kIdOk || request.selection < 0)
        return;
    // The undo record is built from the font before any glyph is re-encoded, while the old values
    // are still there. Cancelling or choosing no target returns earlier and adds no record.
    document.AddUndoOperation(new CFontEncodingOperation(font));
    // The dialog answers from 0 while the re-encoding calls count from 1, so selection 0 becomes
    // target 1 and selection 4 becomes target 5.
    const int32_t target = request.selection + 1;
    const bool byOrder = request.readingOrder != 0;
    switch (request.kind)
    {
    case kReencodeEncoding:
        font->ReencodeToEncoding(&document, target, byOrder, false, request.source);
        break;
    case kReencodeUnicodeRange:
        font->ReencodeToUnicodeRange(&document, target, byOrder, false, request.source);
        break;
    default:
        ReencodeToCodePageBySet(*font, &document, target, byOrder, false, request.source);
        break;
    }
    // The index is rebuilt before the change is announced, so whoever reacts to the notification
    // finds cells that match the new values.
    document.RefreshGlyphIndex(false, true);
    document.SetModified(true);
    document.NotifyFontChanged();
}

bool CFontDocument::LayOutCells(int32_t mode, int32_t parameter, GlyphIndexesArrayEx& cells, int32_t& fixedCount)
{
    CBmpFont* font = GetFont();
    if (!font || (mode != kArrangeEncoding && mode != kArrangeUnicodeRange && mode != kArrangeCodePage))
        return false;
    // Zero or a negative parameter asks for the one the window's index holds for this mode.
    if (parameter <= 0)
        parameter = mIndex.GetParameter(mode);
    CFontIndex index;
    try
    {
        // The layout is built in a local index, which leaves mIndex and so the window's
        // arrangement alone.
        index.SetArrangement(font, mode, parameter);
    }
    catch (...)
    {
        // A parameter that names nothing: no layout.
        return false;
    }
    // The caller's array is emptied only after the arrangement has succeeded; on every false
    // return cells and fixedCount are unchanged.
    cells.RemoveAll();
    for (int32_t cell = 0; cell < index.GetCount(); ++cell)
        cells.Add(index.GetEntry(cell));
    fixedCount = index.GetTemplateCount();
    return true;
}
