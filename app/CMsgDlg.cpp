/*
 * Fills a message dialog from the public members and leaves the final check box states in them.
 * The caller sets texts and flags before the dialog opens, since OnInitDialog reads them once and
 * arranges the buttons to suit. The handlers for OK, Cancel, All and No each go through ReadBack
 * before the dialog ends.
 */
#include "app/CMsgDlg.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "app/Resources.h"

BEGIN_MESSAGE_MAP(CMsgDlg, CDialog)
ON_COMMAND(6, OnAll)
ON_COMMAND(7, OnNo)
END_MESSAGE_MAP()

CMsgDlg::CMsgDlg(CWnd* parent, UINT templateId) : CDialog(templateId, parent) {}

bool CMsgDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(1413, message);
    SetDlgItemText(1526, question);
    CheckDlgButton(1759, check1);
    CheckDlgButton(1760, check2);
    if (!caption.empty())
        SetWindowText(caption);
    if (QWidget* all = GetDlgItemWidget(6)) {
        all->setVisible(showAllButton);
        all->setEnabled(showAllButton);
    }
    // An empty text hides its button, whatever the flag says.
    if (okText.empty())
        showOkButton = false;
    if (cancelText.empty())
        showCancelButton = false;
    QWidget* ok = GetDlgItemWidget(1);
    QWidget* cancel = GetDlgItemWidget(2);
    QWidget* no = GetDlgItemWidget(7);
    if (showNoButton && no && ok && cancel) {
        // Yes, No, Cancel from left to right.
        int gap = cancel->x() - ok->x();
        // With OK at x 200 and Cancel at 290 the gap is 90: No goes to 200 and OK to 110.
        no->move(ok->x(), ok->y());
        ok->move(ok->x() - gap, ok->y());
        no->setVisible(true);
        no->setEnabled(true);
    }
    // OK moves until its right edge meets that of the hidden Cancel, so the row leaves no hole
    // there.
    if (!showCancelButton && ok && cancel)
        ok->move(ok->x() + (cancel->geometry().right() - ok->geometry().right()), ok->y());
    if (ok)
        ok->setVisible(showOkButton);
    if (cancel)
        cancel->setVisible(showCancelButton);
    SetDlgItemText(1, okText);
    SetDlgItemText(2, cancelText);
    SetDlgItemText(6, allText);
    SetDlgItemText(7, noText);
    SetDlgItemText(1759, check1Text);
    SetDlgItemText(1760, check2Text);
    if (auto* icon = qobject_cast<QLabel*>(GetDlgItemWidget(1317)))
        icon->setPixmap(MessageIcon(iconId));
    // Without a question its label is hidden, the controls below move up by its height and the
    // dialog shrinks by the same amount.
    if (question.empty()) {
        QWidget* q = GetDlgItemWidget(1526);
        int h = q ? q->height() : 0;
        if (q)
            q->setVisible(false);
        for (UINT id : {1u, 2u, 6u, 7u, 1759u, 1760u})
            OffsetDlgItem(id, 0, -h);
        if (QDialog* dlg = Dialog())
            dlg->setFixedSize(dlg->width(), dlg->height() - h);
        m_questionShift = h;
    }
    return true;
}

void CMsgDlg::ReadBack()
{
    // Read before the dialog ends, while the check boxes can still be asked.
    check1 = IsDlgButtonChecked(1759);
    check2 = IsDlgButtonChecked(1760);
}

void CMsgDlg::OnOK()
{
    ReadBack();
    CDialog::OnOK();
}

void CMsgDlg::OnCancel()
{
    ReadBack();
    CDialog::OnCancel();
}

void CMsgDlg::OnAll()
{
    ReadBack();
    EndDialog(6);
}

void CMsgDlg::OnNo()
{
    ReadBack();
    EndDialog(IDNO);
}
