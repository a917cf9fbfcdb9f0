#pragma once
// The parameter dialogs of the glyph-name, Unicode and metrics commands:
// Generate Names, Assign Unicode, Adjust Sidebearings, Adjust Width and
// Generate Metrics. The metrics dialogs preview on the sample glyph.
#include <cstdint>

#include "fontviews/CActionDialogs.h"
#include "ui/controls/CCheckButton.h"

class CMakeNamesFromUnicodeDialog : public CWholeFontDialog
{
public:
    explicit CMakeNamesFromUnicodeDialog(CFontAction* action);
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};

class CAssignUnicodeDialog : public CWholeFontDialog
{
public:
    explicit CAssignUnicodeDialog(CFontAction* action);
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    // 1-based position of the chosen range among the listed ranges.
    int32_t m_rangePosition = 1;

protected:
    bool OnControlCommand(UINT id, UINT code) override;

private:
    int32_t m_updating = 0;
};

class CSidebearingsAdjustDialog : public CWholeFontDialog
{
public:
    explicit CSidebearingsAdjustDialog(CFontAction* action);
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

protected:
    bool OnControlCommand(UINT id, UINT code) override;
};

class CWidthAdjustDialog : public CWholeFontDialog
{
public:
    explicit CWidthAdjustDialog(CFontAction* action);
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

protected:
    bool OnControlCommand(UINT id, UINT code) override;
};

class CMetricsGenerateDialog : public CWholeFontDialog
{
public:
    explicit CMetricsGenerateDialog(CFontAction* action);
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

protected:
    bool OnControlCommand(UINT id, UINT code) override;

private:
    // Opens Font Info on the black-and-white conversion of a font deeper
    // than one bit (hidden for others).
    CCheckButton m_conversion;
};

void RegisterGlyphInfoDialogTemplates();
// Installs the five dialogs by class name for the actions.
void RegisterGlyphInfoDialogs();
