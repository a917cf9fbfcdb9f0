#pragma once
// "Export as Outline Font" (template 27436): where the exports to the
// outline editor put the font, a new font or one of the editor's open
// fonts, and the whole-font box. The list of open fonts is fetched from the
// editor each time the dialog opens; the chosen entry is kept for the run.
#include <cstdint>

#include "core/TArray.h"
#include "fontviews/CActionDialogs.h"
#include "platform/CComboBox.h"

// One open font of the outline editor.
struct CKVImportTarget
{
    char name[256]; // at most 255 characters and a NUL
    int32_t index;  // in the editor
};

class CKeroviaTargetDialog : public CSimpleWholeFontDialog
{
public:
    static constexpr UINT kTemplateId = 27436;
    static constexpr UINT kIdPlaceInto = 1197;

    explicit CKeroviaTargetDialog(CWnd* parent);
    ~CKeroviaTargetDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    // The editor's open fonts, through a fresh connection of its font list.
    virtual void RefillTargets();
    // The combo box: "New font..." and the fonts; the entry kept within them.
    virtual void FillCombo();

    // Null for "New font...", else the chosen font.
    const CKVImportTarget* GetTarget() const;
    int32_t GetTargetCount() const { return m_targets.GetCount(); }

    static void Install();

protected:
    void FreeTargets();

    CComboBox m_combo;
    TArray<CKVImportTarget*> m_targets; // owned, in the editor's order
};
