/*
 * Asks which font an export goes into and reports the answer as a number. OnInitDialog reads the
 * editor's fonts into a list of targets, which the dialog owns, and fills the combo box with "New
 * font..." followed by their names. The choice is kept outside the dialog, in
 * KeroviaTargetIndex(), as a position counted from 1: 1 is the new font and n is target n - 1.
 */
#include "fontviews/CKeroviaTargetDialog.h"

#include <cstring>
#include <string>

#include "core/AppServices.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/KeroviaExport.h"
#include "formats/CKeroviaFontImporter.h"
#include "platform/CDataExchange.h"

using namespace ActionDialogLayout;

namespace
{
constexpr const char* kTextNewFont = "New font...";

void RegisterTemplate()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const int16_t cx = 230, cy = 74;
    RegisterDialogTemplate(DLGTEMPLATEDEF{
        CKeroviaTargetDialog::kTemplateId,
        "Export as Outline Font",
        cx,
        cy,
        {Label("&Place into:", 10, 12, 50), Combo(CKeroviaTargetDialog::kIdPlaceInto, 62, 10, 158),
         Check(kIdWholeFontCheck, "Export entire &font", 10, int16_t(cy - 22), 90),
         {DlgItemKind::DefButton, IDOK, "Export", int16_t(cx - 112), int16_t(cy - 22), 50, 14, 0},
         Button(IDCANCEL, "Cancel", int16_t(cx - 57), int16_t(cy - 22), 50, 14)}});
}

int RunTargetDialog(const SActionDialogRequest& request)
{
    auto* choice = static_cast<SKeroviaTargetChoice*>(request.extra);
    if (!choice)
        return kNoActionDialog;
    CKeroviaTargetDialog dialog(nullptr);
    if (dialog.DoModal() != IDOK)
        return kIdCancel;
    const CKVImportTarget* target = dialog.GetTarget();
    // The result is built from the font's own index, not its place in the list: 1 means a new
    // font, index 0 gives 2 and index 3 gives 5.
    choice->target = target ? target->index + 2 : 1;
    return kIdOk;
}
} // namespace

CKeroviaTargetDialog::CKeroviaTargetDialog(CWnd* parent) : CSimpleWholeFontDialog(kTemplateId, parent)
{
    RegisterTemplate();
}

CKeroviaTargetDialog::~CKeroviaTargetDialog() { FreeTargets(); }

void CKeroviaTargetDialog::Install()
{
    RegisterTemplate();
    RegisterActionDialog("CKeroviaTargetDialog", &RunTargetDialog);
}

void CKeroviaTargetDialog::FreeTargets()
{
    // The list counts from 1 and holds plain pointers, so the targets are deleted before their
    // entries are removed.
    for (int32_t i = 1; i <= m_targets.GetCount(); ++i)
        delete m_targets[i];
    m_targets.RemoveItems(m_targets.GetCount(), 1);
}

bool CKeroviaTargetDialog::OnInitDialog()
{
    // The base class comes first because its data exchange attaches m_combo, which FillCombo
    // needs.
    CSimpleWholeFontDialog::OnInitDialog();
    RefillTargets();
    FillCombo();
    return true;
}

void CKeroviaTargetDialog::RefillTargets()
{
    FreeTargets();
    CKeroviaFontListSource source;
    source.Refill();
    for (int32_t i = 0; i < source.GetCount(); ++i)
    {
        const char* name = source.GetName(i);
        auto* target = new CKVImportTarget{};
        std::strncpy(target->name, name ? name : "", sizeof target->name - 1);
        // strncpy adds no terminator when a name fills the buffer, so longer names are cut and
        // closed here.
        target->name[sizeof target->name - 1] = 0;
        target->index = source.GetFontIndex(i);
        m_targets.Append(target);
    }
}

void CKeroviaTargetDialog::FillCombo()
{
    std::string first = kTextNewFont;
    // An entry already in the combo box keeps its text through the reset; the constant serves only
    // when there is none.
    if (m_combo.GetSafeHwnd() && m_combo.GetCount() > 0)
        m_combo.GetLBText(0, first);
    int32_t& index = KeroviaTargetIndex();
    const int32_t count = m_targets.GetCount();
    // The remembered position may come from a longer list: with three targets 7 becomes 4, and
    // with none it becomes 1.
    if (count == 0 || index < 1)
        index = 1;
    else if (index > count + 1)
        index = count + 1;
    if (m_combo.GetSafeHwnd())
    {
        m_combo.ResetContent();
        m_combo.AddString(first.c_str());
        for (int32_t i = 1; i <= count; ++i)
            m_combo.AddString(m_targets[i]->name);
        m_combo.EnableWindow(count > 0);
    }
    // Selects the remembered entry, which is possible only now that the list is filled.
    UpdateData(FALSE);
}

void CKeroviaTargetDialog::DoDataExchange(CDataExchange* pDX)
{
    CSimpleWholeFontDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kIdPlaceInto, m_combo);
    int32_t& index = KeroviaTargetIndex();
    int selection = index - 1;
    DDX_CBIndex(pDX, kIdPlaceInto, selection);
    // Without a selection the value is -1, and the remembered position stays.
    if (pDX->m_bSaveAndValidate && selection >= 0)
        index = selection + 1;
}

const CKVImportTarget* CKeroviaTargetDialog::GetTarget() const
{
    const int32_t index = KeroviaTargetIndex();
    if (index < 2 || index - 1 > m_targets.GetCount())
        return nullptr;
    // Position 2 is the first target, m_targets[1]. The dialog keeps ownership, so the pointer is
    // valid only until the next refill or the dialog's end.
    return m_targets[index - 1];
}
