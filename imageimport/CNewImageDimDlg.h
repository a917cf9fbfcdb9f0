#pragma once
// Open Image: the pixel size at which vector data (EPS) is rasterised.
#include <cstdint>

#include "platform/CDialog.h"

constexpr UINT kNewImageDimTemplate = 27422;
constexpr int32_t kStrImageWidthLimit = 50450;
constexpr const char* kTextImageWidthLimit =
    "The image width exceeded the limit. Please set the width value to less than %d pixels.";

class CNewImageDimDlg : public CDialog
{
public:
    explicit CNewImageDimDlg(CWnd* parent = nullptr);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;

    double m_ratio = 1.0; // height / width
    uint32_t m_newHeight = 480;
    uint32_t m_newWidth = 640;

    // The Linked box, one setting for the whole program.
    static int& Linked();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnWidthChanged();
    void OnHeightChanged();
    void Write();

    bool m_ready = false;
    int m_writing = 0;
};

void RegisterNewImageDimTemplate();
