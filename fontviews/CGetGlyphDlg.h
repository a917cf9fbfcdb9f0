#pragma once
// The "Find Glyph" dialog: searches the glyphs of a font document by name,
// Unicode index or a metric, lists the found glyphs with their code points,
// and either goes to one glyph (OK) or selects them all ("Select").
#include <cstdint>
#include <string>
#include <vector>

#include "platform/CDialog.h"

class CBmpFont;
class CFontDocument;
struct SFindGlyphRequest;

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

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FillComparisons();
    void Search();
    void UpdateButtons();

    CFontDocument* m_document;
    CBmpFont* m_font = nullptr;
    int32_t m_currentRow = -1;
    std::vector<int32_t> m_found;
    bool m_select = false;
};

void RegisterGetGlyphDialog();
