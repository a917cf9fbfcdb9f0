#pragma once
// The pages of the General group: interface, other options and the
// unlisted window management page.
#include "ui/options/COptionsPage.h"

class CGeneralInterfaceOptionsPage : public COptionsPage
{
public:
    CGeneralInterfaceOptionsPage() : COptionsPage(27468) {}
    // "Create a new font at start-up" is grey while File > New > Font has no handler.
    bool OnInitDialog() override;
    void LoadFromOptions() override;
    void StoreToOptions() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int32_t m_CreateAtStartup = 0;
    int32_t m_EnableToolTips = 0;

    DECLARE_MESSAGE_MAP()
};

class CGeneralOptionsPage : public COptionsPage
{
public:
    CGeneralOptionsPage() : COptionsPage(128) {}
    bool OnInitDialog() override;
    void LoadFromOptions() override;
    void StoreToOptions() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int32_t m_UndoLevels = 0;
    int32_t m_VerticalScaleBar = 0;
    int32_t m_ImgConvertersMode = 0;
    int32_t m_UseTEC = 0;

protected:
    // Clamps the undo levels to 1..999 and writes the clamped value back.
    void OnChangeUndoLevels();

    DECLARE_MESSAGE_MAP()
};

class CGeneralWindowsOptionsPage : public COptionsPage
{
public:
    CGeneralWindowsOptionsPage() : COptionsPage(27469) {}
    void LoadFromOptions() override;
    void StoreToOptions() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int32_t m_HideInactiveWindows = 0;
    int32_t m_HideInactiveFontWindows = 0;
    int32_t m_HideInactiveGlyphWindows = 0;

    DECLARE_MESSAGE_MAP()
};

// The undo levels as the page keeps them: 0 or less becomes 1, 1000 or more 999.
int32_t ClampUndoLevels(int32_t levels);
