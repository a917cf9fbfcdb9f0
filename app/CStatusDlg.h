/*
 * Keeps the range, percentage and texts in the dialog object, not in its window, so they outlast a
 * window that comes and goes with the levels.
 */
#pragma once
// The receiving side of the progress message: the single modeless progress
// dialog with nested levels, and the functions the main frame drives it with.
#include <string>

#include "platform/CDialog.h"

class CStatusDlg : public CDialog
{
public:
    explicit CStatusDlg(CWnd* parent);
    bool OnInitDialog() override;
    void OnCancel() override;
    void SetPercent(int p);
    void SetPosition(int32_t pos);
    void SetText(const char* text);
    int GetPercent() const { return m_percent; }
    const std::string& GetPercentText() const { return m_percentText; }
    const std::string& GetCaptionText() const { return m_caption; }

    int32_t m_privateCancel = 0;
    // Points at the dialog's own flag until a caller passes one, so OnStop has somewhere to write
    // from the start.
    int32_t* m_cancel = &m_privateCancel;
    int32_t m_rangeStart = 0;
    int32_t m_rangeEnd = 100;
    CWnd* m_parent = nullptr;
    // QPointer turns null when its widget is deleted, so CloseStatusLevel can test it before
    // restoring.
    QPointer<QWidget> m_activeWindow;
    QPointer<QWidget> m_focusWindow;

    void OnStop();

private:
    void Transfer();
    int m_percent = 0;
    std::string m_percentText = "0%";
    std::string m_caption;
    DECLARE_MESSAGE_MAP()
};

extern CStatusDlg* StatusDialog;
// At 0 no level is open, and the position, range and text functions do nothing.
extern int32_t StatusLevelCount;

CStatusDlg* CreateStatusDialog(CWnd* parent);
void DestroyStatusDialog();
void OpenStatusLevel(int32_t* cancelFlag);
void CloseStatusLevel();
void SetStatusPosition(int32_t pos);
void SetStatusRange(int32_t start, int32_t end);
void SetStatusText(const char* text);
void SetStatusTextId(int32_t id);
void PumpStatusMessages();
