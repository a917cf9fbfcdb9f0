#pragma once
// The "Remove Kerning" dialog: which kerning pairs to remove, with the pair
// limit and the size threshold of two of the choices.
#include <cstdint>

#include "platform/CDialog.h"

struct SRemoveKerningChoice;

class DRESET : public CDialog
{
public:
    static constexpr UINT kTemplate = 27481;
    explicit DRESET(CWnd* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;

    uint32_t m_pairLimit = 1000;
    uint32_t m_threshold = 10;
    int32_t m_choice = -1; // 0..5
    int32_t m_closing = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Runs the dialog for the document's kerning removal: false for Cancel.
bool RunRemoveKerningDialog(SRemoveKerningChoice& choice);
