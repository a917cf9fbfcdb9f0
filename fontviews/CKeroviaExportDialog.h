#pragma once
// "Export as Outline Font" (template 356): how Export > Outline Font gets
// its outlines (trace when missing, always trace, existing outlines only),
// the tracing options, and whether the settings stand for the document.
#include <cstdint>

#include "platform/CDialog.h"

class CKeroviaExportDialog : public CDialog
{
public:
    static constexpr UINT kTemplateId = 356;
    static constexpr UINT kIdTraceMissing = 1093;
    static constexpr UINT kIdAlwaysTrace = 1250;
    static constexpr UINT kIdExistingOnly = 1251;
    static constexpr UINT kIdTraceOptions = 1175;
    static constexpr UINT kIdAlwaysApply = 1449;

    explicit CKeroviaExportDialog(CWnd* parent);
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    int32_t m_traceMode = 0;
    int32_t m_alwaysApply = 0;
    bool m_deepFont = false;
    class CFontAction* m_action = nullptr; // the export, shown in the tracing options

    // Installs the dialog under its class name for the export action.
    static void Install();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
