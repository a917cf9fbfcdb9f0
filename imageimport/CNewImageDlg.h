#pragma once
// New Image: the size of a new image and its colour mode, depth and colour
// table, optionally made from what the clipboard holds.
#include <cstdint>

#include "fontviews/CFontColorModeDialog.h"

constexpr UINT kNewImageTemplate = 27421;
constexpr UINT kIdNewImageFromClipboard = 1057;
constexpr UINT kIdNewImageLinked = 1174;
constexpr UINT kIdNewImageHeight = 1172;
constexpr UINT kIdNewImageWidth = 1171;
constexpr UINT kIdNewImageSizeLabel = 1944;
constexpr UINT kIdNewImageColorsLabel = 1945;

class CNewImageDlg : public CFontColorModeDialog<CDialog>
{
public:
    // Starts from the colour mode, depth and colour table of the options.
    CNewImageDlg();

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;

    int m_useClipboard = 0;
    int m_linked = 0;
    double m_ratio = 1.0;
    uint32_t m_newHeight = 480;
    uint32_t m_newWidth = 640;
    int m_clipboardAvailable = 0;
    uint32_t m_clipboardWidth = 0;
    uint32_t m_clipboardHeight = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnWidthChanged();
    void OnHeightChanged();
    void TakeClipboardSize();
};

void RegisterNewImageTemplate();
