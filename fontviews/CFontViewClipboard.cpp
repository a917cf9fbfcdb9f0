// The font view's glyph clipboard: Cut, Copy, Paste, Append, Paste Outline
// and Append Outline through the glyph clipboard actions, and the system
// clipboard those actions use.
#include "fontviews/CFontView.h"

#include <memory>

#include "app/SAppOptions.h"
#include "core/AppServices.h"
#include "core/CCmdUI.h"
#include "fontdoc/CClipboardExportAction.h"
#include "fontdoc/CClipboardImport.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/GlyphClipboard.h"
#include "platform/Clipboard.h"

namespace
{
// Each format name is a registered clipboard format; the standard bitmap is
// the PNG image other programs read.
UINT FormatOf(const std::string& name) { return name.empty() ? CF_BITMAP : RegisterClipboardFormat(name); }

// The glyph clipboard on top of the system clipboard: each block goes under its own format, so
// another program can take the one it understands.
class CSystemGlyphClipboard : public IGlyphClipboard
{
public:
    bool Put(const std::vector<SClipboardBlock>& blocks) override
    {
        if (!::OpenClipboard())
            return false;
        bool put = false;
        if (::EmptyClipboard()) {
            put = true;
            // The call stands before '&& put', so the remaining blocks are still offered after one
            // has failed, while a single failure makes the whole result false.
            for (const SClipboardBlock& block : blocks)
                put = ::SetClipboardData(FormatOf(block.format), block.bytes.data(), block.bytes.size()) && put;
        }
        // Closing comes first in the condition, so the clipboard is closed also when a block could
        // not be put.
        return ::CloseClipboard() && put;
    }
    bool Has(const std::string& format) override { return ::IsClipboardFormatAvailable(FormatOf(format)); }
    bool Get(const std::string& format, std::vector<uint8_t>& bytes) override
    {
        return ::GetClipboardData(FormatOf(format), bytes);
    }
};

CSystemGlyphClipboard gSystemClipboard;

// Without program options the answer is no.
bool KeepReplacedOption()
{
    const SAppOptions* options = SAppOptions::Current();
    return options && options->KeepReplaced != 0;
}
} // namespace

void CFontView::InstallSystemClipboard()
{
    // A clipboard that is already set stays in use, so calling this again changes nothing. The
    // object installed here is a global and outlives the views that use it.
    if (!GetGlyphClipboard())
        SetGlyphClipboard(&gSystemClipboard);
}

bool CFontView::CopySelectedCells()
{
    if (!m_pDocument || !m_pDocument->GetFont())
        return false;
    CClipboardExportAction action(false, m_pDocument->GetFont());
    action.Run();
    const bool put = action.WasPut();
    // A copy with nothing selected also reports false, but that is no error, so the message
    // appears only when at least one cell is selected. NextSetBit(-1) gives the first selected
    // cell, or a negative number if there is none.
    if (!put && m_pIndex && m_pIndex->GetSelection().NextSetBit(-1) >= 0)
        ShowMessageBox(0, "The glyphs could not be put on the clipboard.", kStrCaption, kMbOk | kMbIconStop);
    return put;
}

void CFontView::OnEditCopy() { CopySelectedCells(); }

void CFontView::OnEditCut()
{
    // The cells go only when the clipboard holds their glyphs.
    if (CopySelectedCells())
        DeleteSelectedCells();
}

// Pasting starts at the first selected cell, or at the current cell when nothing is selected.
int32_t CFontView::GetPastePosition() const
{
    const int32_t first = m_pIndex ? m_pIndex->GetSelection().NextSetBit(-1) : -1;
    return first >= 0 ? first : m_currentCell;
}

void CFontView::OnClipboardImport(UINT id)
{
    CBmpFont* font = m_pDocument ? m_pDocument->GetFont() : nullptr;
    if (!font)
        return;
    std::unique_ptr<CImportAction> action;
    // The two paste commands need a cell to start from; the two append commands take no position.
    // An unknown command ends here without an action.
    switch (id) {
    case ID_EDIT_PASTE: action = std::make_unique<CPasteGlyphs>(false, font, GetPastePosition()); break;
    case ID_EDIT_APPEND: action = std::make_unique<CClipboardImport>(false, font); break;
    case ID_PASTE_OUTLINE: action = std::make_unique<CPasteOutlines>(false, font, GetPastePosition()); break;
    case ID_APPEND_OUTLINE: action = std::make_unique<CClipboardImportOutlines>(false, font); break;
    default: return;
    }
    action->SetKeepReplacedOption(KeepReplacedOption());
    action->Run();
}

void CFontView::OnUpdatePaste(CCmdUI* ui) { ui->Enable(!IsBusy() && CClipboardImport::ClipboardHasGlyphs()); }
