#pragma once
// Plays the role of the dialog class: a QDialog laid out from a template
// described in dialog units (converted with the UI font's dialog-unit size).
// Every template item is a control window (CButton, CEdit, CComboBox,
// CListBox, CScrollBar, CTreeCtrl, CStatic, ...) owned by the dialog and
// found with GetDlgItem. Buttons send their ids as commands; IDOK and
// IDCANCEL end the dialog through OnOK and OnCancel, which Enter, Escape and
// the close box also reach. A template with WS_CHILD, or Create(id, parent)
// with a parent, makes a child dialog embedded in the parent's client area.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/CWnd.h"

class QDialog;
class CDataExchange;

enum class DlgItemKind : uint8_t
{
    Static,
    Icon,
    Button,
    DefButton,
    CheckBox,
    Edit,
    MultiEdit,
    Progress,
    Frame,
    RadioButton,  // auto radio button; WS_GROUP on an item starts a new group
    GroupBox,
    EtchedHorz,   // a horizontal etched line
    EtchedFrame,
    ComboDropList,
    ComboDropDown,
    ListBox,
    ScrollBar,    // horizontal; SBS_VERT in style makes it vertical
    Tree,
    Spin,
    Slider,
    Custom,       // a control of the window class named by className
};

// Control flags of a template item.
constexpr uint32_t DI_HIDDEN = 1;
constexpr uint32_t DI_DISABLED = 2;
constexpr uint32_t DI_BOLD = 4;
constexpr uint32_t DI_READONLY = 8;
constexpr uint32_t DI_RIGHT = 16;
constexpr uint32_t DI_NUMBER = 32;   // an edit that takes digits only
constexpr uint32_t DI_GROUP = 64;    // the item starts a group (WS_GROUP)
constexpr uint32_t DI_NOTABSTOP = 128;

// Dialog styles.
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;

// Dialog messages.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;
constexpr UINT WM_NEXTDLGCTL = 0x0028;

struct DLGITEMDEF
{
    DlgItemKind kind;
    UINT id;
    const char* text;
    int16_t x, y, cx, cy;
    uint32_t flags;
    // Further style bits of the control (WS_GROUP, WS_TABSTOP, ES_NUMBER,
    // SBS_VERT, CBS_SORT, TVS_HASLINES, UDS_AUTOBUDDY, ...).
    DWORD style = 0;
    // The window class of a custom control ("Button", "Edit", "Static",
    // "ComboBox", "ListBox", "ScrollBar", "SysTreeView32",
    // "msctls_updown32", "msctls_trackbar32", "msctls_progress32",
    // "SysListView32"; any other name makes an empty placeholder window for
    // SubclassDlgItem).
    const char* className = nullptr;
};

struct DLGTEMPLATEDEF
{
    UINT id;
    const char* caption;
    int16_t cx, cy;
    std::vector<DLGITEMDEF> items;
    // WS_CHILD makes the dialog a child window of its parent, WS_POPUP a
    // top-level one even with Create(id, parent).
    DWORD style = 0;
};

// The dialog templates of the program, registered by the application.
void RegisterDialogTemplate(const DLGTEMPLATEDEF& def);
const DLGTEMPLATEDEF* FindDialogTemplate(UINT id);
// The ids of the registered templates, in ascending order.
std::vector<UINT> RegisteredDialogTemplateIds();
// The ids registered again with another caption or other controls: two
// dialogs that claim one template.
std::vector<UINT> ConflictingDialogTemplateIds();

// The text of a control widget (button, label, line or text edit, editable
// combo box); false for a widget without such a text.
bool SetControlWidgetText(QWidget* widget, const std::string& text);
bool GetControlWidgetText(const QWidget* widget, std::string& text);
// WM_GETTEXT: copies at most size - 1 bytes of the text and a terminating
// zero into the buffer; answers the bytes copied (0 without a buffer).
LRESULT CopyTextToMessageBuffer(const std::string& text, WPARAM size, LPARAM buffer);
// WM_SETTEXT, WM_GETTEXTLENGTH and WM_GETTEXT over the control widget's
// text; false for other messages.
bool HandleControlTextMessage(QWidget* widget, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

class CDialog : public CWnd
{
public:
    using CWnd::Create;
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);
    ~CDialog() override;

    // Modal run: creates the window, runs OnInitDialog and the event loop;
    // answers the id EndDialog was given (-1 when the template is missing).
    virtual intptr_t DoModal();
    // Modeless creation; true when the window exists.
    bool Create(CWnd* parent = nullptr);
    // Modeless creation from a template (a child of the parent unless the
    // template says WS_POPUP).
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd);
    // Runs the base: UpdateData(FALSE); true gives the default focus.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);
    int GetResult() const { return m_nModalResult; }
    bool IsEnded() const { return m_ended; }

    // ---- Data exchange -----------------------------------------------------------
    virtual void DoDataExchange(CDataExchange* pDX);
    // TRUE reads the controls into the variables (FALSE when a routine
    // failed: the focus is then on the bad control), FALSE fills the
    // controls from the variables.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // ---- Controls ------------------------------------------------------------------
    using CWnd::GetDlgItem;
    // The widget of a control (null when there is none).
    QWidget* GetDlgItemWidget(UINT id) const;
    void SetDlgItemText(UINT id, const std::string& text);
    std::string GetDlgItemText(UINT id) const;
    void SetDlgItemInt(int id, UINT value, BOOL bSigned = TRUE);
    // The number in a control's text; *lpTrans false when it is none.
    UINT GetDlgItemInt(int id, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    int IsDlgButtonChecked(UINT id) const;
    void CheckDlgButton(UINT id, int check);
    // Checks nIDCheckButton and unchecks the other buttons from first to last.
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    // The checked button's id between first and last, 0 when none.
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;
    // The default button: Enter presses it (IDOK when none was set).
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    // The next (or previous) control with WS_TABSTOP after pWndCtl.
    CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    // Dialog units to pixels in place.
    void MapDialogRect(LPRECT lpRect) const;
    // Moves a control by dx, dy pixels (position only).
    void OffsetDlgItem(UINT id, int dx, int dy);
    QDialog* Dialog() const;
    UINT GetTemplateId() const { return m_templateId; }
    // Pixels per dialog unit of the UI font (x per 4, y per 8 units).
    static void DialogUnitsToPixels(int& x, int& y);
    // Places a control at a rectangle given in dialog units.
    static void PlaceControl(QWidget* control, int x, int y, int cx, int cy);
    // Whether the dialog is a child window (a page or panel).
    bool IsChildDialog() const { return m_child; }

    // Makes pWnd take the place of the control nID of pParent: pWnd creates
    // its own window with the control's rectangle, id, text, style and
    // state, and the template's control goes. False when there is no such
    // control or pWnd already has a window.
    static BOOL ReplaceDlgItem(CWnd* pWnd, UINT nID, CWnd* pParent);

    bool OnCommand(UINT id) override;

    // Tests: called in place of the modal event loop; the hook presses
    // buttons (or not) and the dialog answers what it was ended with.
    using ModalHook = std::function<void(CDialog&)>;
    static void SetModalHook(ModalHook hook);

    // Enter and Escape of the dialog's keyboard (child dialogs included).
    void HandleDialogKey(int vk);

protected:
    bool TranslateEvent(QEvent* event) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CWnd* m_pParentWnd;
    UINT m_templateId;
    int m_nModalResult = -1;
    bool m_ended = false;

private:
    bool BuildFromTemplate(CWnd* parent, bool child);
    bool CreateFromTemplate(CWnd* parent, bool child);
    CWnd* MakeControl(const DLGITEMDEF& item, QWidget* dlg);
    std::vector<std::unique_ptr<CWnd>> m_controls;
    UINT m_defId = 0;
    bool m_child = false;
};
