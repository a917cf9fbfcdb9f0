/*
 * Collects the size and colour settings of a new image, with the clipboard's picture size as a
 * possible starting point. The base class handles the colour controls, while this class adds the
 * two size fields, the Linked box and the clipboard box. WindowProc sends edits and clicks to
 * handlers that read the controls into the members, adjust them and show the result through
 * ShowColorData. The caller fills the clipboard members before opening the dialog and reads the
 * members back after OK.
 */
#include "imageimport/CNewImageDlg.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QWidget>

#include "app/SAppOptions.h"
#include "fontviews/CActionDialogs.h"
#include "fontviews/ImageDimensionsCheck.h"
#include "platform/CDataExchange.h"
#include "platform/ControlNotify.h"
#include "pixmap/RGBAColor.h"
#include "ui/controls/DialogUtilities.h"

using namespace ActionDialogLayout;

namespace
{
// Height has one fixed limit, whereas the width limit depends on the colour depth.
constexpr uint32_t kLargestHeight = 32767;
} // namespace

CNewImageDlg::CNewImageDlg() : CFontColorModeDialog<CDialog>(kNewImageTemplate, nullptr)
{
    RegisterNewImageTemplate();
}

void CNewImageDlg::DoDataExchange(CDataExchange* pDX)
{
    CFontColorModeDialog<CDialog>::DoDataExchange(pDX);
    DDX_Check(pDX, kIdNewImageFromClipboard, m_useClipboard);
    DDX_Check(pDX, kIdNewImageLinked, m_linked);
    DDX_TextULong(pDX, kIdNewImageHeight, m_newHeight);
    DDX_TextULong(pDX, kIdNewImageWidth, m_newWidth);
    // Runs only when members are written to the controls: the clipboard box is greyed when there
    // is nothing to take from it.
    if (!pDX->m_bSaveAndValidate)
        if (CWnd* box = GetDlgItem(kIdNewImageFromClipboard))
            box->EnableWindow(m_clipboardAvailable ? TRUE : FALSE);
}

void CNewImageDlg::TakeClipboardSize()
{
    m_newWidth = m_clipboardWidth;
    m_newHeight = m_clipboardHeight;
    // The ratio follows the new size, so later linked typing keeps the clipboard picture's shape:
    // 200 by 150 gives 0.75, and a width of 300 then gives a height of 225. A width of 0 leaves
    // the ratio alone.
    if (m_newWidth)
        m_ratio = double(m_newHeight) / double(m_newWidth);
}

bool CNewImageDlg::OnInitDialog()
{
    // These members are set before the base call at the end, which brings them into the controls.
    // With a clipboard picture, its size replaces whatever size the caller had set.
    if (m_clipboardAvailable) {
        TakeClipboardSize();
        m_useClipboard = 1;
        m_linked = 1;
    }
    for (UINT id : {kIdNewImageSizeLabel, kIdNewImageColorsLabel})
        if (QWidget* label = GetDlgItemWidget(id)) {
            QFont bold = label->font();
            bold.setWeight(QFont::Bold);
            label->setFont(bold);
        }
    return CFontColorModeDialog<CDialog>::OnInitDialog();
}

void CNewImageDlg::OnWidthChanged()
{
    UpdateData(TRUE);
    const uint32_t before = m_newWidth;
    // The limit belongs to the current depth, so a width accepted at one depth may be cut at
    // another. OnOK checks size and depth together once more.
    const uint32_t limit = uint32_t(MaxPixmapWidthForDepth(m_depth));
    m_newWidth = std::clamp<uint32_t>(m_newWidth, 1, limit);
    if (m_linked)
        m_newHeight = uint32_t(std::trunc(m_ratio * double(m_newWidth)));
    // An unlinked value within range is left as typed; the controls are written again only when a
    // number may have changed.
    if (m_linked || m_newWidth != before)
        ShowColorData();
}

void CNewImageDlg::OnHeightChanged()
{
    UpdateData(TRUE);
    const uint32_t before = m_newHeight;
    m_newHeight = std::clamp<uint32_t>(m_newHeight, 1, kLargestHeight);
    // A ratio of 0, which a height of 0 produces when the box is ticked, would otherwise divide by
    // zero.
    if (m_linked && m_ratio > 0)
        m_newWidth = uint32_t(std::trunc(double(m_newHeight) / m_ratio));
    if (m_linked || m_newHeight != before)
        ShowColorData();
}

LRESULT CNewImageDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages sent while the controls are being set up or written by the program go to the base
    // class, so they do not start another round of adjusting.
    if (message == WM_COMMAND && m_colorReady && !IsWritingControls()) {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kIdNewImageWidth && code == EN_CHANGE) {
            OnWidthChanged();
            return 1;
        }
        if (id == kIdNewImageHeight && code == EN_CHANGE) {
            OnHeightChanged();
            return 1;
        }
        if (id == kIdNewImageFromClipboard && code == BN_CLICKED) {
            UpdateData(TRUE);
            // Ticking the box loads the clipboard's size; clearing it keeps the numbers now shown.
            if (m_useClipboard)
                TakeClipboardSize();
            ShowColorData();
            return 1;
        }
        if (id == kIdNewImageLinked && code == BN_CLICKED) {
            UpdateData(TRUE);
            // Sizes typed while the box was off set the new proportion.
            if (m_linked && m_newWidth)
                m_ratio = double(m_newHeight) / double(m_newWidth);
            return 1;
        }
    }
    return CFontColorModeDialog<CDialog>::WindowProc(message, wParam, lParam);
}

void CNewImageDlg::OnOK()
{
    // The choice holds until the next colour-mode dialog; the options keep theirs.
    if (!UpdateData(TRUE))
        return;
    // The mode controls are settled before the check, which depends on depth and colour mode. If
    // the check fails, the dialog stays open with its entries.
    UpdateModeControls();
    if (!CheckImageDimensions(m_depth, m_newWidth, m_newHeight, m_colorMode == 2))
        return;
    EndDialog(IDOK);
}

void RegisterNewImageTemplate()
{
    // Each constructed dialog calls this, but the template is registered only once.
    static bool done = false;
    if (done)
        return;
    done = true;
    std::vector<DLGITEMDEF> items{Label("New image dimensions:", 10, 8, 120, kIdNewImageSizeLabel),
                                  Label("&Width:", 18, 24, 40),
                                  Edit(kIdNewImageWidth, 60, 22, 50),
                                  Label("&Height:", 18, 42, 40),
                                  Edit(kIdNewImageHeight, 60, 40, 50),
                                  Check(kIdNewImageLinked, "&Linked", 120, 31, 60),
                                  Check(kIdNewImageFromClipboard, "Create new image using Clipboar&d contents", 18, 58,
                                        170),
                                  Label("Colors and grays:", 10, 78, 120, kIdNewImageColorsLabel),
                                  Label("&Mode:", 18, 94, 50),
                                  ActionDialogLayout::Combo(kIdColorModeCombo, 78, 92, 110),
                                  Label("Colors:", 18, 112, 55, kIdColorDepthLabel),
                                  ActionDialogLayout::Combo(kIdColorDepthCombo, 78, 110, 110),
                                  Label("Color table:", 18, 130, 55, kIdColorTableLabel),
                                  ActionDialogLayout::Combo(kIdColorTableCombo, 78, 128, 110),
                                  {DlgItemKind::DefButton, IDOK, "OK", 200, 8, 50, 14, 0},
                                  Button(IDCANCEL, "Cancel", 200, 26, 50, 14)};
    RegisterDialogTemplate(DLGTEMPLATEDEF{kNewImageTemplate, "New Image", 258, 150, std::move(items)});
}
