/*
 * Shows the progress of a long operation in one shared dialog and lets the user stop it.
 * CreateStatusDialog comes first, then a pair of OpenStatusLevel and CloseStatusLevel for each
 * operation. Pairs may nest: the first level makes the window and the last destroys it. In
 * between, the position, range and text calls change the members, and Transfer copies them to the
 * controls. Stop only sets the flag behind m_cancel, so the operation itself has to look at it.
 */
#include "app/CStatusDlg.h"

#include <cmath>

#include <QApplication>
#include <QDialog>
#include <QProgressBar>
#include <QScreen>

#include "app/Resources.h"
#include "app/StringTable.h"
#include "core/StatusViewer.h"
#include "platform/CFrameWnd.h"
#include "platform/CWinApp.h"

CStatusDlg* StatusDialog = nullptr;
int32_t StatusLevelCount = 0;

constexpr UINT kProgressStateMessage = 2050;

BEGIN_MESSAGE_MAP(CStatusDlg, CDialog)
ON_COMMAND(1300, OnStop)
END_MESSAGE_MAP()

CStatusDlg::CStatusDlg(CWnd* parent) : CDialog(IDD_STATUS, parent), m_parent(parent) { RegisterAppDialogTemplates(); }

bool CStatusDlg::OnInitDialog()
{
    *m_cancel = 0;
    // The window is made anew for each outermost level, so its controls take over the values held
    // in the members.
    Transfer();
    return true;
}

// Escape or the close box stop the operation; the window stays for its level.
void CStatusDlg::OnCancel() { OnStop(); }

void CStatusDlg::OnStop() { *m_cancel = 1; }

void CStatusDlg::Transfer()
{
    SetDlgItemText(1301, m_percentText);
    SetDlgItemText(1302, m_caption);
    if (auto* bar = qobject_cast<QProgressBar*>(GetDlgItemWidget(1303)))
        bar->setValue(m_percent);
}

void CStatusDlg::SetPercent(int p)
{
    p = std::clamp(p, 0, 100);
    if (p == m_percent && m_percentText == std::to_string(p) + "%")
        return;
    m_percent = p;
    m_percentText = std::to_string(p) + "%";
    Transfer();
}

void CStatusDlg::SetPosition(int32_t pos)
{
    // An empty range would divide by zero below, so it shows 0 percent.
    if (m_rangeStart == m_rangeEnd) {
        if (m_percent != 0)
            SetPercent(0);
        return;
    }
    // Worked in double, so the differences cannot overflow int32_t. In a range of 0 to 200,
    // position 26 gives 13 percent, while 25 gives 12.5, which the ceil below turns into 12:
    // halves round down.
    double v = (double(pos) - double(m_rangeStart)) / (double(m_rangeEnd) - double(m_rangeStart)) * 100.0;
    double r = std::ceil(v - 0.5);
    // Limited first because a double outside the range of int must not be converted; SetPercent
    // then brings -1 and 101 to 0 and 100.
    SetPercent(int(std::clamp(r, -1.0, 101.0)));
}

void CStatusDlg::SetText(const char* text)
{
    m_caption = text ? text : "";
    Transfer();
}

CStatusDlg* CreateStatusDialog(CWnd* parent)
{
    if (!StatusDialog)
        StatusDialog = new CStatusDlg(parent);
    StatusDialog->m_parent = parent;
    StatusLevelCount = 0;
    return StatusDialog;
}

void DestroyStatusDialog()
{
    if (StatusDialog) {
        StatusDialog->DestroyWindow();
        delete StatusDialog;
    }
    StatusDialog = nullptr;
    StatusLevelCount = 0;
}

void OpenStatusLevel(int32_t* cancelFlag)
{
    if (!StatusDialog)
        return;
    if (StatusLevelCount == 0 && !StatusDialog->IsWindow())
        StatusDialog->Create(StatusDialog->m_parent);
    ++StatusLevelCount;
    // Remembered before show() below can take the focus away; CloseStatusLevel gives it back.
    StatusDialog->m_focusWindow = QApplication::focusWidget();
    // Without a flag from the caller, the one already in use stays.
    if (cancelFlag)
        StatusDialog->m_cancel = cancelFlag;
    *StatusDialog->m_cancel = 0;
    StatusDialog->m_activeWindow = QApplication::activeWindow();
    if (QWidget* w = StatusDialog->GetSafeHwnd()) {
        QWidget* owner = StatusDialog->m_parent ? StatusDialog->m_parent->GetSafeHwnd() : nullptr;
        QRect area = owner ? owner->frameGeometry() : (w->screen() ? w->screen()->availableGeometry() : QRect());
        if (area.isValid())
            w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
        w->show();
        w->raise();
    }
    if (StatusDialog->GetPercent() != 0)
        StatusDialog->SetPercent(0);
    StatusDialog->m_rangeStart = 0;
    StatusDialog->m_rangeEnd = 100;
    StatusDialog->SetPosition(0);
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(kProgressStateMessage, 1, reinterpret_cast<LPARAM>(StatusDialog));
}

void CloseStatusLevel()
{
    if (!StatusDialog || StatusLevelCount == 0)
        return;
    CWnd* main = AfxGetMainWnd();
    // The focus goes back, but not into a window that another one took
    // the activation from meanwhile (a window the operation opened).
    const auto* frame = dynamic_cast<CMDIFrameWnd*>(main);
    if (StatusDialog->m_focusWindow && (!frame || frame->KeepsActiveChild(StatusDialog->m_focusWindow)))
        StatusDialog->m_focusWindow->setFocus();
    // With two levels open, the first close only lowers the count to 1; the second destroys the
    // window.
    if (StatusLevelCount <= 1 && StatusDialog->IsWindow())
        StatusDialog->DestroyWindow();
    --StatusLevelCount;
    if (StatusDialog->m_activeWindow) {
        StatusDialog->m_activeWindow->raise();
        StatusDialog->m_activeWindow->activateWindow();
    } else if (main && main->GetSafeHwnd()) {
        main->GetSafeHwnd()->raise();
    }
    if (main)
        main->SendMessage(kProgressStateMessage, 0, 0);
}

void SetStatusPosition(int32_t pos)
{
    if (StatusDialog && StatusLevelCount > 0)
        StatusDialog->SetPosition(pos);
}

void SetStatusRange(int32_t start, int32_t end)
{
    if (!StatusDialog || StatusLevelCount <= 0)
        return;
    StatusDialog->m_rangeStart = start;
    StatusDialog->m_rangeEnd = end;
    StatusDialog->SetPosition(start);
}

void SetStatusText(const char* text)
{
    if (StatusDialog && StatusLevelCount > 0)
        StatusDialog->SetText(text);
}

void SetStatusTextId(int32_t id)
{
    // SetText copies the characters, so the temporary string may go at the end of this statement.
    if (StatusDialog && StatusLevelCount > 0)
        StatusDialog->SetText(LoadAppStringOrEmpty(id).c_str());
}

void PumpStatusMessages()
{
    // Lets the dialog repaint and a Stop click reach OnStop during the operation. AllEvents
    // includes user input, so handlers of other windows can run inside this call too.
    if (StatusDialog && StatusLevelCount > 0)
        QApplication::processEvents(QEventLoop::AllEvents);
}
