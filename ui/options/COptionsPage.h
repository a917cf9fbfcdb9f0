#pragma once
// One page of the Options dialog: a panel that copies some fields of the
// dialog's working options record into its members and back; the data
// exchange moves the members to and from its controls.
#include <cstdint>
#include <initializer_list>

#include "app/SAppOptions.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "ui/controls/CPanelDlg.h"
#include "ui/controls/DialogUtilities.h"

// Control id of every page's caption text.
constexpr UINT IDC_OPTIONS_PAGE_CAPTION = 1171;

class COptionsPage : public CPanelDlg
{
public:
    COptionsPage(UINT templateId, CWnd* parent = nullptr);
    ~COptionsPage() override;

    void SetOptions(SAppOptions* options) { m_pOptions = options; }
    SAppOptions* GetOptions() const { return m_pOptions; }
    UINT GetPageTemplateId() const { return m_nPageTemplateId; }

    // Called after the page was stored and hidden.
    virtual void OnPageHidden() {}
    // Never called.
    virtual void OnPageReserved() {}
    // Fields of the record into the members.
    virtual void LoadFromOptions() {}
    // Called for every created page when the options are committed.
    virtual void OnOptionsCommitted() {}
    // Members back into the record.
    virtual void StoreToOptions() {}

    bool OnInitDialog() override;
    // Moves the members into the controls; the controls' change
    // notifications meanwhile leave the members alone.
    void LoadControls();
    bool IsLoadingControls() const { return m_loadingControls; }

    // Enter and Escape inside a page reach the dialog's OK and Cancel.
    void OnOK() override;
    void OnCancel() override;

    // A control's value changed: while the page is visible the controls'
    // values go into the members and the dialog's Apply button is enabled.
    void OnPageChanged();

protected:
    SAppOptions* m_pOptions = nullptr;
    UINT m_nPageTemplateId;
    bool m_loadingControls = false;
};

// Data exchange of a combo box whose selection index plus offset is the
// value: a value no entry stands for shows no selection, and no selection
// leaves the value as it is.
void DDX_CBIndexOffset(CDataExchange* pDX, int nIDC, int32_t& value, int offset);
// Data exchange of a radio group (first button nIDC): no checked button
// leaves the value as it is.
void DDX_RadioKeep(CDataExchange* pDX, int nIDC, int32_t& value);
// Data exchange of a check box with a 0/1 field.
void DDX_CheckField(CDataExchange* pDX, int nIDC, int32_t& value);
// Data exchange of a colour button (a colour reference 0x00BBGGRR); a
// button without a window keeps the value.
class CKitColorButton;
void DDX_ColorButton(CDataExchange* pDX, CKitColorButton& button, int32_t& color);
// Empties a combo box of a dialog and fills it with the texts.
void FillDlgComboBox(CWnd* dialog, int nIDC, std::initializer_list<const char*> texts);
// Enables or disables a control of a dialog by id (nothing when absent).
void EnableDlgControl(CWnd* dialog, int nIDC, bool enable);
