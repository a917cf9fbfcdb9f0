#pragma once
// The "Find Glyph" dialog: searches the glyphs of a font document by name,
// Unicode index or a metric, lists the found glyphs with their code points,
// and either goes to one glyph (OK) or selects them all ("Select").
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fontviews/CGlyphViewPane.h"
#include "platform/CDialog.h"
#include "platform/CListCtrl.h"

class CBmpFont;
class CFontDocument;
struct SFindGlyphRequest;

// The result list of Find Glyph: a left-aligned name column and a
// right-aligned code column; item data is the glyph index. It tells its
// owner when the selected row changes and when a row is double-clicked.
class CFoundGlyphsList : public CListCtrl
{
public:
    // Appends a row; its index.
    int AddRow(const std::string& name, const std::string& code, int32_t glyph);
    void RemoveRows();
    // The text of a row's column (0 name, 1 code).
    std::string ColumnText(int row, int column) const;
    std::function<void(int row)> onSelect;
    std::function<void()> onDoubleClick;

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnReflectedNotify(UINT code, NMLISTVIEW* info) override;
    void DrawItem(SListDrawItem* item) override;

private:
    void TellSelection();
    std::vector<std::string> m_codes;
    int m_selected = -1;
};

class CGetGlyphDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 342;
    CGetGlyphDlg(CFontDocument* document, CWnd* parent);

    bool OnInitDialog() override;
    void OnOK() override;

    // The glyph of the current row, -1 for none.
    int32_t GetCurrentGlyph() const;
    const std::vector<int32_t>& GetFound() const { return m_found; }
    bool IsSelectChosen() const { return m_select; }

    // The process-wide choices of the two combos (start 0).
    static int32_t s_field;
    static int32_t s_comparison;
    // The client height to give the dialog when it opens again (-1: its own).
    static int32_t s_clientHeight;

    CFoundGlyphsList& GetList() { return m_list; }
    CGlyphViewPane& GetPreview() { return m_preview; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FillComparisons();
    void Search();
    void UpdateButtons();
    // The list's two columns: the code column as wide as "MMMMMM", the name
    // column the rest of the client width beside the scroll bar.
    void SizeColumns();
    // Centred on the mouse, kept on the screen.
    void PlaceAtCursor();
    // Only the height changes: the list grows, the buttons follow its bottom.
    void OnHeightChanged(int clientHeight);

    CFontDocument* m_document;
    CBmpFont* m_font = nullptr;
    int32_t m_currentRow = -1;
    std::vector<int32_t> m_found;
    bool m_select = false;
    CFoundGlyphsList m_list;
    CGlyphViewPane m_preview;
    int32_t m_lastClientHeight = 0;
    bool m_ready = false;
};

void RegisterGetGlyphDialog();
