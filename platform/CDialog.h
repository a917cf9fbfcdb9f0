#pragma once
// Plays the role of the dialog class: a QDialog laid out from a template
// described in dialog units (converted with the UI font's dialog-unit size).
// Buttons send their ids as commands; IDOK and IDCANCEL end the dialog
// through OnOK and OnCancel, which Escape and the close box also reach.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/CWnd.h"

class QDialog;

enum class DlgItemKind : uint8_t { Static, Icon, Button, DefButton, CheckBox, Edit, MultiEdit, Progress, Frame };

// Control flags of a template item.
constexpr uint32_t DI_HIDDEN = 1;
constexpr uint32_t DI_DISABLED = 2;
constexpr uint32_t DI_BOLD = 4;
constexpr uint32_t DI_READONLY = 8;
constexpr uint32_t DI_RIGHT = 16;

struct DLGITEMDEF
{
    DlgItemKind kind;
    UINT id;
    const char* text;
    int16_t x, y, cx, cy;
    uint32_t flags;
};

struct DLGTEMPLATEDEF
{
    UINT id;
    const char* caption;
    int16_t cx, cy;
    std::vector<DLGITEMDEF> items;
};

// The dialog templates of the program, registered by the application.
void RegisterDialogTemplate(const DLGTEMPLATEDEF& def);
const DLGTEMPLATEDEF* FindDialogTemplate(UINT id);

class CDialog : public CWnd
{
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Modal run: creates the window, runs OnInitDialog and the event loop;
    // answers the id EndDialog was given (-1 when the template is missing).
    virtual intptr_t DoModal();
    // Modeless creation; true when the window exists.
    bool Create(CWnd* parent = nullptr);
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);
    int GetResult() const { return m_nModalResult; }
    bool IsEnded() const { return m_ended; }

    QWidget* GetDlgItem(UINT id) const;
    void SetDlgItemText(UINT id, const std::string& text);
    std::string GetDlgItemText(UINT id) const;
    int IsDlgButtonChecked(UINT id) const;
    void CheckDlgButton(UINT id, int check);
    // Moves a control by dx, dy pixels (position only).
    void OffsetDlgItem(UINT id, int dx, int dy);
    QDialog* Dialog() const;
    UINT GetTemplateId() const { return m_templateId; }
    // Pixels per dialog unit of the UI font (x per 4, y per 8 units).
    static void DialogUnitsToPixels(int& x, int& y);
    // Places a control at a rectangle given in dialog units.
    static void PlaceControl(QWidget* control, int x, int y, int cx, int cy);

    bool OnCommand(UINT id) override;

    // Tests: called in place of the modal event loop; the hook presses
    // buttons (or not) and the dialog answers what it was ended with.
    using ModalHook = std::function<void(CDialog&)>;
    static void SetModalHook(ModalHook hook);

protected:
    bool TranslateEvent(QEvent* event) override;
    CWnd* m_pParentWnd;
    UINT m_templateId;
    int m_nModalResult = -1;
    bool m_ended = false;

private:
    bool BuildFromTemplate(CWnd* parent);
    std::map<UINT, QWidget*> m_items;
};
