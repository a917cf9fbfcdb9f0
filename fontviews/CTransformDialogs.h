#pragma once
// The parameter dialogs of the geometric commands: Shift, Scale, Rotate,
// Slant and Make Bold. Each can also apply to the outline layer.
#include <cstdint>

#include "fontviews/CActionDialogs.h"
#include "platform/CSliderCtrl.h"
#include "ui/controls/CHorizontalButton.h"

class CShiftGlyphsDialog : public CWholeFontOutlineDialog
{
public:
    explicit CShiftGlyphsDialog(CFontAction* action);
    explicit CShiftGlyphsDialog(CImageAction* action);
    void DoDataExchange(CDataExchange* pDX) override;

protected:
    bool OnControlCommand(UINT id, UINT code) override;
};

class CScaleDialog : public CWholeFontOutlineDialog
{
public:
    explicit CScaleDialog(CFontAction* action);
    explicit CScaleDialog(CImageAction* action);
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    int32_t m_parameterEdit = 0;
    CSliderCtrl m_parameterSlider;

protected:
    bool OnControlCommand(UINT id, UINT code) override;
    bool OnHScroll(HWND control) override;
    void ShowParameterControls();
};

// Slant and Rotate: a double angle in an edit and a slider in whole degrees.
class CAngleDialog : public CWholeFontOutlineDialog
{
public:
    CAngleDialog(CFontAction* action, UINT templateId, double* angle, int32_t minimum, int32_t maximum);
    CAngleDialog(CImageAction* action, UINT templateId, double* angle, int32_t minimum, int32_t maximum);
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    double m_editAngle = 0.0;
    CSliderCtrl m_slider;

protected:
    bool OnControlCommand(UINT id, UINT code) override;
    bool OnHScroll(HWND control) override;

    double* m_angle;
    int32_t m_min, m_max;
};

class CItalizeDialog : public CAngleDialog
{
public:
    explicit CItalizeDialog(CFontAction* action);
    explicit CItalizeDialog(CImageAction* action);
};

class CRotateDialog : public CAngleDialog
{
public:
    explicit CRotateDialog(CFontAction* action);
    explicit CRotateDialog(CImageAction* action);
    void DoDataExchange(CDataExchange* pDX) override;

    CHorizontalButton m_straighten;
    // The straightening button's report: the angle of the dragged line.
    void OnLineMeasured(double lineAngle);

protected:
    bool OnControlCommand(UINT id, UINT code) override;
};

class CMakeBoldDialog : public CWholeFontOutlineDialog
{
public:
    explicit CMakeBoldDialog(CFontAction* action);
    explicit CMakeBoldDialog(CImageAction* action);
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    int32_t m_boldEdit = 0;
    CSliderCtrl m_slider;

protected:
    bool OnControlCommand(UINT id, UINT code) override;
    bool OnHScroll(HWND control) override;
};

// Templates of the transform dialogs.
void RegisterTransformDialogTemplates();
