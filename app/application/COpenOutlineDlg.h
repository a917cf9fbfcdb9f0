#pragma once
// "Make bitmap font from outline font?": asked when an outline font of a
// project is opened; the project then makes a bitmap font from it, with the
// outlines rasterized or with blank bitmaps.
#include <cstdint>

#include "platform/CDialog.h"

class COpenOutlineDlg : public CDialog
{
public:
    static constexpr UINT kTemplateId = 429;
    static constexpr UINT kIdRasterize = 1249;
    static constexpr UINT kIdLeaveBlank = 1250;

    explicit COpenOutlineDlg(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;

    // 0 rasterize the outlines, 1 leave the bitmaps blank.
    int m_choice = 0;
};

// The program-wide choice of the dialog: true to rasterize (the first button).
bool& OutlineRasterizeChoice();
