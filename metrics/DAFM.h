#pragma once
// The "Import Metrics File" dialog: the report of the metrics import, and
// what to do with the file's glyph metrics and kerning pairs.
#include <cstdint>
#include <string>

#include "platform/CDialog.h"

struct SActionDialogRequest;

class DAFM : public CDialog
{
public:
    static constexpr UINT kTemplate = 191;
    static constexpr UINT kResultsId = 1228;
    static constexpr UINT kMetricsId = 1235;
    static constexpr UINT kKerningId = 1236;
    static constexpr UINT kOtherId = 1237;
    static constexpr UINT kDifferenceId = 1301;

    explicit DAFM(CWnd* parent = nullptr);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id) override;

    // The import's bits (kImportReplaceAllWidths ...), added on OK.
    uint16_t m_importFlags = 0;
    // Percent.
    UINT m_allowedDifference = 10;
    int32_t m_kerningChoice = 0;
    int32_t m_metricsChoice = 0;
    // Set by the caller before the dialog shows.
    std::string m_importResults;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ChooseCloseMetrics();
    bool m_choosing = false;
};

// The dialog step of Import Metrics (the action of the request): shows the
// action's report and hands it the chosen options. IDOK or IDCANCEL.
int RunMetricsImportDialog(const SActionDialogRequest& request);
