/*
 * Asks for a width and height in pixels and can keep the two in proportion. Each edit of a field
 * arrives in WindowProc, which passes it to OnWidthChanged or OnHeightChanged; these read the
 * controls, clamp the typed side, derive the other from m_ratio and write both back. Two guards,
 * m_ready and m_writing, keep the dialog's own writing from being taken for typing. OnOK tests the
 * final size before the dialog closes.
 */
#include "imageimport/CNewImageDimDlg.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <QFont>
#include <QWidget>

#include "fontviews/CActionDialogs.h"
#include "imageimport/CImageFileConverter.h"
#include "imageimport/CNewImageDlg.h"
#include "platform/CDataExchange.h"
#include "platform/ControlNotify.h"
#include "ui/controls/DialogUtilities.h"

using namespace ActionDialogLayout;

namespace
{
// A typed width is held at the widest image of any depth; the height at the 1-bit limit.
constexpr uint32_t kTypedWidthLimit = 8191;
constexpr uint32_t kSideLimit = 32767;
} // namespace

// DoDataExchange writes straight into this static, so a changed box is remembered by the next
// dialog even after Cancel.
int& CNewImageDimDlg::Linked()
{
    static int linked = 1;
    return linked;
}

CNewImageDimDlg::CNewImageDimDlg(CWnd* parent) : CDialog(kNewImageDimTemplate, parent)
{
    RegisterNewImageDimTemplate();
}

void CNewImageDimDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, kIdNewImageLinked, Linked());
    DDX_TextULong(pDX, kIdNewImageHeight, m_newHeight);
    DDX_TextULong(pDX, kIdNewImageWidth, m_newWidth);
}

bool CNewImageDimDlg::OnInitDialog()
{
    if (QWidget* label = GetDlgItemWidget(kIdNewImageSizeLabel)) {
        QFont bold = label->font();
        bold.setWeight(QFont::Bold);
        label->setFont(bold);
    }
    const bool focus = CDialog::OnInitDialog();
    // Set only after the base class has filled the controls; change messages sent during that
    // filling are thus not handled as typing.
    m_ready = true;
    return focus;
}

void CNewImageDimDlg::Write()
{
    // Filling an edit field sends EN_CHANGE again. Without this count the handlers would call
    // themselves through WindowProc.
    ++m_writing;
    UpdateData(FALSE);
    --m_writing;
}

void CNewImageDimDlg::OnWidthChanged()
{
    UpdateData(TRUE);
    const uint32_t before = m_newWidth;
    m_newWidth = std::clamp<uint32_t>(m_newWidth, 1, kTypedWidthLimit);
    // At a ratio of 0.75, a width of 641 gives 480.75 and so a height of 480.
    if (Linked())
        m_newHeight = static_cast<uint32_t>(std::trunc(static_cast<double>(m_newWidth) * m_ratio));
    if (Linked() || m_newWidth != before)
        Write();
}

void CNewImageDimDlg::OnHeightChanged()
{
    UpdateData(TRUE);
    const uint32_t before = m_newHeight;
    m_newHeight = std::clamp<uint32_t>(m_newHeight, 1, kSideLimit);
    // The ratio is the divisor here, so zero is kept out. At 0.75, a height of 300 gives a width
    // of 400.
    if (Linked() && m_ratio > 0)
        m_newWidth = static_cast<uint32_t>(std::trunc(static_cast<double>(m_newHeight) / m_ratio));
    if (Linked() || m_newHeight != before)
        Write();
}

LRESULT CNewImageDimDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && m_ready && m_writing == 0) {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kIdNewImageWidth && code == EN_CHANGE) {
            OnWidthChanged();
            return 1;
        }
        if (id == kIdNewImageHeight && code == EN_CHANGE) {
            OnHeightChanged();
            return 1;
        }
        if (id == kIdNewImageLinked && code == BN_CLICKED) {
            UpdateData(TRUE);
            // Ticking the box takes the proportion of the sizes now shown. With a width of 0 the
            // earlier ratio stays.
            if (Linked() && m_newWidth != 0)
                m_ratio = static_cast<double>(m_newHeight) / static_cast<double>(m_newWidth);
            return 1;
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CNewImageDimDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // A linked side is derived without a clamp, so both are tested here: a height of 32767 at a
    // ratio of 0.5 gives a width of 65534.
    if (m_newWidth > kSideLimit || m_newHeight > kSideLimit) {
        // The message says "less than", hence the limit plus one.
        ShowPictureError(kStrImageWidthLimit, kTextImageWidthLimit, {std::to_string(kSideLimit + 1)});
        return;
    }
    EndDialog(IDOK);
}

void RegisterNewImageDimTemplate()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    std::vector<DLGITEMDEF> items{Label("Image dimensions:", 10, 8, 120, kIdNewImageSizeLabel),
                                  Label("&Width:", 18, 24, 40),
                                  Edit(kIdNewImageWidth, 60, 22, 50),
                                  Label("&Height:", 18, 42, 40),
                                  Edit(kIdNewImageHeight, 60, 40, 50),
                                  Check(kIdNewImageLinked, "&Linked", 120, 31, 60),
                                  {DlgItemKind::DefButton, IDOK, "OK", 200, 8, 50, 14, 0},
                                  Button(IDCANCEL, "Cancel", 200, 26, 50, 14)};
    RegisterDialogTemplate(DLGTEMPLATEDEF{kNewImageDimTemplate, "Open Image", 258, 64, std::move(items)});
}
