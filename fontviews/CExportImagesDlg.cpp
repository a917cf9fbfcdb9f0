/*
 * Runs the dialog that edits the shared image export options, then asks for the target folder.
 * Install registers the template and the runner; the runner shows the dialog modally and, after
 * OK, has a folder chosen, which is stored back only when that choice succeeds. The data exchange
 * works straight on the object returned by ExportImagesOptions. Whether a picture writer hook is
 * set decides both the list of formats and the way its index is read, so these two places must
 * agree.
 */
#include "fontviews/CExportImagesDlg.h"

#include <utility>
#include <vector>

#include "core/AppServices.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CPNGExportAction.h"
#include "fontdoc/PictureFileHooks.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "platform/FileDialogs.h"
#include "ui/controls/DialogUtilities.h"

using namespace ActionDialogLayout;

namespace
{
CExportImagesDlg::FolderChooser& ChooserOverride()
{
    static CExportImagesDlg::FolderChooser chooser;
    return chooser;
}

bool ChooseFolder(std::filesystem::path& folder)
{
    // An installed chooser replaces the folder dialog completely, and its result is passed on
    // unchanged.
    if (const CExportImagesDlg::FolderChooser& chooser = ChooserOverride())
        return chooser(folder);
    const std::filesystem::path chosen = RunFolderDialog(nullptr, "Open folder");
    // An empty path means Cancel; folder then keeps the value it came with.
    if (chosen.empty())
        return false;
    folder = chosen;
    return true;
}

// A 1-based option through its combo box index.
void ExchangeOneBased(CDataExchange* pDX, UINT id, int32_t& value)
{
    // A stored 2 selects index 1, and index 1 is read back as 2. An index of -1, no selection,
    // leaves the stored value alone.
    int index = value - 1;
    DDX_CBIndex(pDX, static_cast<int>(id), index);
    if (pDX->m_bSaveAndValidate && index >= 0)
        value = index + 1;
}

void RegisterTemplate()
{
    // Both Install and the constructor come here, so the flag prevents a second registration.
    static bool done = false;
    if (done)
        return;
    done = true;
    const int16_t cx = 220, cy = 120;
    RegisterDialogTemplate(DLGTEMPLATEDEF{
        CExportImagesDlg::kTemplateId,
        "Export a Set of Images",
        cx,
        cy,
        {Label("&Left sidebearing:", 10, 12, 80), Edit(CExportImagesDlg::kIdLeftBearing, 95, 10, 40),
         Label("&Right sidebearing:", 10, 30, 80), Edit(CExportImagesDlg::kIdRightBearing, 95, 28, 40),
         Label("File &names:", 10, 48, 80), Combo(CExportImagesDlg::kIdNaming, 95, 46, 115),
         Label("&Format:", 10, 66, 80), Combo(CExportImagesDlg::kIdFormat, 95, 64, 115),
         Check(kIdWholeFontCheck, "Export entire &font", 10, int16_t(cy - 22), 90),
         {DlgItemKind::DefButton, IDOK, "Export", int16_t(cx - 112), int16_t(cy - 22), 50, 14, 0},
         Button(IDCANCEL, "Cancel", int16_t(cx - 57), int16_t(cy - 22), 50, 14)}});
}

int RunExportImagesDialog(const SActionDialogRequest& request)
{
    if (!request.fontAction)
        return kNoActionDialog;
    CExportImagesDlg dialog(nullptr);
    if (dialog.DoModal() != IDOK)
        return kIdCancel;
    // The choice works on a local copy, so cancelling it leaves the stored base folder as it was.
    std::filesystem::path folder = ExportImagesOptions().baseFolder;
    if (!ChooseFolder(folder))
        return kIdCancel;
    ExportImagesOptions().baseFolder = folder;
    return kIdOk;
}
} // namespace

CExportImagesDlg::CExportImagesDlg(CWnd* parent) : CSimpleWholeFontDialog(kTemplateId, parent)
{
    RegisterTemplate();
}

void CExportImagesDlg::Install()
{
    RegisterTemplate();
    RegisterActionDialog("CExportImagesDlg", &RunExportImagesDialog);
}

void CExportImagesDlg::SetFolderChooser(FolderChooser chooser) { ChooserOverride() = std::move(chooser); }

bool CExportImagesDlg::OnInitDialog()
{
    // BMP sets need the application's picture writer.
    std::vector<const char*> formats{"PNG Image"};
    // With the writer, BMP is index 0 and so format 1, and PNG is index 1 and so format 2.
    if (PictureFileHooks().save)
        formats.insert(formats.begin(), "Windows Bitmap (BMP)");
    for (auto [id, texts] : {std::pair<UINT, std::vector<const char*>>{kIdNaming, {"Name of the glyph", "Unicode index of the glyph"}},
                             {kIdFormat, formats}})
        if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(id))) {
            combo->ResetContent();
            for (const char* text : texts)
                combo->AddString(text);
        }
    // The lists are filled before the base call, so that a selection made during it finds its
    // entries.
    return CSimpleWholeFontDialog::OnInitDialog();
}

void CExportImagesDlg::DoDataExchange(CDataExchange* pDX)
{
    CSimpleWholeFontDialog::DoDataExchange(pDX);
    SExportImagesOptions& options = ExportImagesOptions();
    DDX_TextInt(pDX, kIdLeftBearing, options.leftBearing);
    DDX_TextInt(pDX, kIdRightBearing, options.rightBearing);
    ExchangeOneBased(pDX, kIdNaming, options.naming);
    if (PictureFileHooks().save) {
        ExchangeOneBased(pDX, kIdFormat, options.format);
        return;
    }
    // Without the writer only PNG sets are written: the one entry stands for format 2.
    int format = 0;
    // The index goes into a throwaway variable: read as a 1-based option, the single entry at
    // index 0 would give 1, the BMP format.
    DDX_CBIndex(pDX, static_cast<int>(kIdFormat), format);
    options.format = 2;
}
