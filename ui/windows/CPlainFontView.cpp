/*
 * Runs the cell chart according to the choices made in the bottom bar. Arrangement, template and
 * caption go into the document or its index, and the bar is then refilled from the index, so the
 * index holds the current state. Caption and arrangement changes end in SetCellSize, which
 * recomputes the cell height and lays the chart out again.
 */
#include "ui/windows/CPlainFontView.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "bmpfont/CatalogueMessages.h"
#include "fontdoc/CFontDocument.h"
#include "ui/windows/CFontBottomDlg.h"
#include "ui/windows/CFontDocView.h"

CPlainFontView::CPlainFontView() = default;

CPlainFontView::~CPlainFontView() = default;

void CPlainFontView::SetCellSize(int index)
{
    // An index out of range takes the nearest size: 9 becomes 6, which is 128 pixels.
    m_cellSizeIndex = std::clamp(index, 0, kFontCellSizeCount - 1);
    const int size = kFontCellSizes[m_cellSizeIndex];
    m_captionHeight = (m_pIndex && m_pIndex->GetCaptionMode() != kCaptionNone) ? kCaptionHeight : 0;
    // Two pixels are added each way. Index 2 with captions on gives cells 34 wide and 32 + 12 + 2
    // = 46 high.
    CFontCellChart::SetCellSize(size + 2, size + m_captionHeight + 2);
    if (IsWindow())
        Invalidate(TRUE);
    if (m_pBottomBar)
        m_pBottomBar->CheckCellSize(m_cellSizeIndex);
    if (auto* host = dynamic_cast<CFontDocView*>(GetParent()))
        host->Refresh();
    else
        RecalcLayout();
}

void CPlainFontView::SetCaptionMode(int mode)
{
    if (m_pIndex)
        m_pIndex->SetCaptionMode(m_pIndex->GetMode(), std::clamp(mode, 0, int(kCaptionCodePointCount)));
    UpdateBottomBar();
    SetCellSize(m_cellSizeIndex);
}

int CPlainFontView::GetIndexMode() const { return m_pIndex ? m_pIndex->GetMode() : 0; }

void CPlainFontView::SetIndexMode(int mode)
{
    if (!m_pDocument || mode < kArrangeEncoding || mode > kArrangeGlyphIndex)
        return;
    m_pDocument->SetArrangementMode(mode);
    UpdateBottomBar();
    // The caption mode is stored per arrangement, so a new arrangement can switch the caption
    // strip on or off and change the cell height.
    SetCellSize(m_cellSizeIndex);
}

void CPlainFontView::SelectTemplateItem(UINT id)
{
    if (!m_pDocument || id < UINT(kParameterMenuFirst) || id > CFontBottomDlg::ID_TEMPLATE_LAST)
        return;
    m_pDocument->SetArrangementParameter(int32_t(id) - kParameterMenuBase);
    UpdateBottomBar();
}

void CPlainFontView::RecalcLayout()
{
    if (IsWindow())
        LayoutCells();
}

void CPlainFontView::UpdateBottomBar()
{
    if (!m_pBottomBar || !m_pIndex)
        return;
    const int mode = m_pIndex->GetMode();
    // Arrangement modes count from 1 and the bar's from 0, so mode 4 is sent as 3.
    m_pBottomBar->SetMappingMode(mode - 1);
    std::vector<CatalogueMenuItem> items;
    m_pIndex->FillParameterMenu(items);
    CBevelButton& button = m_pBottomBar->m_btnTemplate;
    button.ClearMenu();
    std::string current;
    const int32_t parameter = m_pIndex->GetParameter(mode);
    // Submenus are shown flat: the button has one level.
    std::vector<const CatalogueMenuItem*> flat;
    // A std::function lets the lambda call itself. Command 0 marks a submenu, whose items are
    // gathered in its place; the pointers stay valid because items is not changed afterwards.
    std::function<void(const std::vector<CatalogueMenuItem>&)> gather = [&](const auto& list) {
        for (const CatalogueMenuItem& item : list)
            if (item.command == 0)
                gather(item.submenu);
            else
                flat.push_back(&item);
    };
    gather(items);
    for (const CatalogueMenuItem* item : flat) {
        const bool chosen = item->command - kParameterMenuBase == parameter;
        button.AppendMenuA(chosen ? CBevelButton::MF_CHECKED : CBevelButton::MF_STRING, UINT(item->command),
                           item->text.c_str());
        if (chosen)
            current = item->text;
    }
    // When no item matches the parameter, the text is empty and the button loses its old caption.
    button.SetWindowText(current);
    button.EnableWindow(mode != kArrangeGlyphIndex);
    m_pBottomBar->ShowCaptionMode(m_pIndex->GetCaptionMode());
    m_pBottomBar->Refresh();
}
