#pragma once
// The table beside the sample view in the Metrics window: the metrics of
// every glyph (one row a glyph) or every kerning pair (one row a pair), in
// sortable columns. Values are edited in place for all selected rows at once;
// pairs are copied, cut, pasted and deleted; the table follows the font
// document's broadcasts and shows the selected glyph or pair in the sample
// view.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/controls/CListCtrlEx.h"
#include "ui/windows/CFontSubView.h"

class CBmpFont;
class CGlyph;
class CFontSampleView;

class CKerningView : public CListCtrlEx, public CFontSubView
{
public:
    static constexpr UINT kCellEditId = 51595;
    static constexpr int kMetricsColumns = 8;
    static constexpr int kKerningColumns = 3;
    // Commands of the table.
    static constexpr UINT ID_DESELECT = 3407;
    static constexpr UINT ID_DELETE_PAIRS = 57632;
    static constexpr UINT ID_COPY_PAIRS = 57634;
    static constexpr UINT ID_CUT_PAIRS = 57635;
    static constexpr UINT ID_PASTE_PAIRS = 57637;
    // Values a cell takes: the glyph fields hold 16 bits.
    static constexpr int32_t kMinValue = -32768, kMaxValue = 32767;

    CKerningView();
    ~CKerningView() override;

    // The list window with its header.
    bool CreateTable(const CRect& rect, CWnd* parent, UINT id);

    void SetTableMode(int mode, bool sampleInTextMode);
    int GetTableMode() const { return m_mode; }
    void FillRows();
    void SortByColumn(int column);
    int GetSortColumn() const { return m_sortColumn; }

    // Rows: a glyph (metrics) or a pair (kerning) as item data.
    static uintptr_t PairKey(int32_t left, int32_t right) { return (uintptr_t(uint32_t(left)) << 32) | uint32_t(right); }
    static int32_t KeyLeft(uintptr_t key) { return int32_t(uint32_t(key >> 32)); }
    static int32_t KeyRight(uintptr_t key) { return int32_t(uint32_t(key)); }
    std::string GetCellText(int row, int column) const override;

    // ---- in-place edit ------------------------------------------------------
    bool IsCellEditable(int column) const;
    void BeginCellEdit(int row, int column);
    void CloseCellEdit();
    CLCtrlEdit* GetCellEdit() const { return m_cellEdit.get(); }
    int GetEditRow() const { return m_editRow; }
    int GetEditColumn() const { return m_editColumn; }
    // The end of the edit the editor reported: 0 or 13 store the text (a
    // text that is no number in range is refused with a message and the
    // editor stays), 9 moves to the next (Shift: previous) editable column,
    // 27 closes without storing.
    void EndCellEdit(WPARAM code);
    // Each answers false, changing nothing, for a text that is not one
    // integer from kMinValue to kMaxValue.
    bool ApplyKerningEdit(const std::string& text);
    // A refused value in range of the text but not of the metric sets the
    // range message into refusal.
    bool ApplyMetricsEdit(int column, const std::string& text, std::string* refusal = nullptr);
    static bool ReadCellValue(const std::string& text, int32_t& value);
    // The message for a text the editor refuses.
    static constexpr const char* kBadNumber = "Please enter an integer.";

    // ---- pairs ------------------------------------------------------------------
    // The selected pairs as clipboard text (1/1000 em).
    std::string SelectedPairsText() const;
    // Puts the selected pairs on the clipboard in both formats; false, with
    // a message, when the clipboard did not take them (or none is selected).
    bool CopyPairs();
    // Cut: the pairs go only once the clipboard holds them.
    void CutPairs();
    // Writes pair text to the clipboard; tests put their own in its place.
    static std::function<bool(const std::string&)>& PairClipboardWriter();
    void DeletePairs();
    void PastePairs();
    void ReadPairs(std::string_view text);
    void DeselectAll();

    // The table's stored widths are named after its kind 'KVsf'.
    int32_t GetPlacementKind(const char* name) override;
    void OnRowSelected(int row) override;
    void OnColumnClick(int column) override;
    void RememberColumnWidths();
    bool AllowColumnMenu() override { return m_mode == 2; }

    CFontSampleView* m_pSampleView = nullptr;

    // ---- commands -------------------------------------------------------------------
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    bool RunCommand(UINT id);
    bool UpdateCommand(CCmdUI& ui);

    // ---- document broadcasts -----------------------------------------------------
    void SetDocument(CFontDocument* document) override;
    void OnGlyphChanged(int32_t glyph, int32_t code) override;
    void OnGlyphInserted(int32_t glyph) override;
    void OnGlyphDeleted(int32_t glyph) override;
    void OnGlyphsRenumbered(const GlyphIndexesArray& table) override;
    void OnFontClosing() override;
    void OnCurrentGlyphChanged(const SCurrentGlyphMsg& record) override;
    void OnKerningPairAdded(int32_t left, int32_t right, int32_t value) override;
    void OnKerningPairRemoved(int32_t left, int32_t right) override;
    void OnKerningPairChanged(int32_t left, int32_t right, int32_t value) override;
    void OnCurrentKerningPairChanged(int32_t left, int32_t right) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CBmpFont* Font() const;
    const CGlyph* GlyphOf(int32_t glyph) const;
    // Selects one row alone, quietly, and scrolls it into view.
    void SelectOnlyRow(int row);
    // Whether row a sorts before row b in the current mode and column.
    bool RowLess(uintptr_t a, uintptr_t b, int column) const;
    int32_t MetricValue(int32_t glyph, int column) const;
    void ReadWidths();
    void WriteWidths();
    // Rows of pairs that name the glyph (either side), or of the glyph.
    bool RowShowsGlyph(int row, int32_t glyph) const;

    int m_mode = -1;
    int m_sampleInTextMode = 0;
    int m_sortColumn = 0;
    int m_quietSelect = 0;
    int32_t m_metricsWidths[kMetricsColumns] = {40, 20, 20, 20, 20, 20, 20, 20};
    int32_t m_kerningWidths[kKerningColumns] = {40, 40, 20};
    bool m_metricsWidthsDefault = true;
    bool m_kerningWidthsDefault = true;
    std::unique_ptr<CLCtrlEdit> m_cellEdit;
    // Closed editors, deleted once their own messages are done.
    std::vector<std::unique_ptr<CLCtrlEdit>> m_closedEdits;
    // An edit's end is being handled (its message box may run others).
    bool m_endingEdit = false;
    int m_editRow = -1, m_editColumn = -1;
    std::string m_editOldText;
};
