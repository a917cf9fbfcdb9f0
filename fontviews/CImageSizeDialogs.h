#pragma once
// Image Size and Canvas Size: the new size of an image in pixels or percent
// of the old, kept proportional when asked; Image Size adds the resampling
// method and its parameter, Canvas Size the anchor the old image keeps. No
// preview; the size is checked before OK closes.
#include <cstdint>

#include "platform/CDialog.h"
#include "ui/controls/CZipSliderCtl.h"

class CImageAction;
struct SImageSizeDialogInfo;

constexpr UINT kIdSizeWidth = 1306;
constexpr UINT kIdSizeHeight = 1307;
constexpr UINT kIdSizeProportional = 1308;
constexpr UINT kIdSizeWidthUnit = 249;
constexpr UINT kIdSizeHeightUnit = 261;
constexpr UINT kIdSizeMethod = 245;
constexpr UINT kIdSizeParameterSlider = 1265;
constexpr UINT kIdSizeParameterEdit = 1378;
constexpr UINT kIdSizeParameterLabel = 1309;
constexpr UINT kIdFirstAnchor = 40000;
// The largest canvas side the Canvas Size dialog lets through.
constexpr uint32_t kLargestCanvasSide = 32768;

// The size exchange both dialogs share.
class CSizeDialogBase : public CDialog
{
public:
    CSizeDialogBase(UINT templateId, CImageAction* action, SImageSizeDialogInfo* info, int32_t* widthUnit,
                    int32_t* heightUnit, int32_t* proportional);

    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    uint32_t NewWidth() const { return m_newWidth; }
    uint32_t NewHeight() const { return m_newHeight; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual bool OnControlCommand(UINT id, UINT code);
    virtual bool OnHScroll() { return false; }
    BOOL Write();
    // The edits keep showing the same sizes in the new unit.
    void UnitChanged();

    CImageAction* m_action;
    SImageSizeDialogInfo* m_info;
    int32_t* m_widthUnit;
    int32_t* m_heightUnit;
    int32_t* m_proportional;
    uint32_t m_oldWidth, m_oldHeight, m_newWidth, m_newHeight;
    double m_aspect;
    bool m_ready = false;
    int m_writing = 0;
};

class CImageSizeDialog : public CSizeDialogBase
{
public:
    CImageSizeDialog(CImageAction* action, SImageSizeDialogInfo* info);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

protected:
    bool OnControlCommand(UINT id, UINT code) override;
    bool OnHScroll() override;
    void ShowParameterControls();

    int32_t m_parameterEdit = 0;
    CZipSliderCtl m_slider;
};

class CCanvasSizeDialog : public CSizeDialogBase
{
public:
    CCanvasSizeDialog(CImageAction* action, SImageSizeDialogInfo* info);

    bool OnInitDialog() override;
    // The picture of anchor button j for the anchor: 808 a dot, 800 to 807
    // the arrow from the anchor towards a neighbour.
    static int32_t AnchorImage(int32_t anchor, int32_t button);
    int32_t ShownAnchorImage(int32_t button) const { return m_images[button]; }

protected:
    bool OnControlCommand(UINT id, UINT code) override;
    void ShowAnchor();

    int32_t m_images[9] = {};
};

// The templates of the two dialogs (318, 319).
void RegisterImageSizeDialogTemplates();
// Installs both dialogs by class name for the image actions.
void InstallImageSizeDialogs();
