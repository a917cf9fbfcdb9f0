#pragma once
// The base of every Font Info page: a child dialog that loads its fields
// from the dialog's SFontInfoSet, exchanges them with its controls and
// stores them back, and enables the controls that a target format stores.
// Enter and Escape inside a page act on the whole dialog.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "fontdoc/SFontInfoSet.h"
#include "platform/CDialog.h"

// The hidden static of every page template holding the page's caption.
constexpr UINT kIdPageCaption = 1171;
// The "Auto" buttons' picture and tooltip.
constexpr UINT kAutoPicture = 476;
constexpr const char* kAutoTooltip = "Auto";
// The picture of the buttons that reset or clear a list.
constexpr UINT kResetPicture = 475;

// Four-character type codes of the target formats.
constexpr uint32_t FontFormatCode(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

class CTTO_PQ_Core : public CDialog
{
public:
    CTTO_PQ_Core(UINT templateId, CWnd* parent);

    SFontInfoSet* m_set = nullptr;
    UINT m_pageTemplate;

    virtual void OnDeactivate() {}
    virtual void LoadFromFontInfo() {}
    virtual void StoreToFontInfo() {}
    // type 0: all target formats.
    virtual void ApplyTargetFormat(uint32_t type) { (void)type; }

    void EnableItem(UINT id, bool enable);
    void EnableItems(const UINT* ids, int count, bool enable);
    template <size_t N>
    void EnableItems(const UINT (&ids)[N], bool enable)
    {
        EnableItems(ids, int(N), enable);
    }

    // Loads the page and shows the values.
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // The data exchange in either direction; reading answers false (with
    // the message shown and the focus on the field) when a field holds no
    // value of its kind.
    bool ReadControls();
    void WriteControls();
    // Remembers what the controls show as the page's loaded state, and
    // whether the user changed any control since.
    void MarkLoaded();
    bool ControlsChanged() const;
    // The same read without the message (while a field is being typed).
    bool ReadControlsQuietly();
    bool IsQuiet() const { return m_quiet != 0; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A control's notification (not sent while the page writes its controls).
    virtual bool OnControl(UINT id, UINT code)
    {
        (void)id, (void)code;
        return false;
    }
    // For edits the controls' texts do not show (list contents).
    void NoteEdited() { m_edited = true; }
    // Hides a placeholder static and answers its rectangle, where the page
    // creates a control of its own (empty when there is no such static).
    CRect TakePlaceholder(UINT id);
    // Shows a picture on a button, with a tooltip when one is given.
    void SetButtonPicture(UINT id, UINT picture, const char* tooltip = nullptr);
    // Gives a button the "Auto" picture and tooltip.
    void SetAutoButton(UINT id) { SetButtonPicture(id, kAutoPicture, kAutoTooltip); }

    int32_t m_writing = 0;
    int32_t m_quiet = 0;

private:
    std::vector<std::string> ControlState() const;
    std::vector<std::string> m_loaded;
    bool m_edited = false;
};

inline bool TypeIsOneOf(uint32_t type, std::initializer_list<uint32_t> codes)
{
    for (uint32_t code : codes)
        if (type == code)
            return true;
    return false;
}

// Number fields of the pages: a text that is no number of the kind shows
// "Please enter an integer." (signed), "Please enter a positive integer."
// (unsigned) or "Please enter a number." and fails the exchange.
void DDX_PageInt(CDataExchange* pDX, int id, int32_t& value);
// The same for a field whose record keeps a narrower value: a number
// outside lowest..highest shows "Please enter an integer between lowest
// and highest." and fails the exchange.
void DDX_PageIntRange(CDataExchange* pDX, int id, int32_t& value, int32_t lowest, int32_t highest);
void DDX_PageDoubleRange(CDataExchange* pDX, int id, double& value, double lowest, double highest);
// A hexadecimal field of a 16-bit code: empty leaves the value as it is;
// a text that is no hexadecimal number up to FFFF shows "Please enter a
// hexadecimal number between 0 and FFFF." and fails the exchange.
void DDX_PageHex16(CDataExchange* pDX, int id, std::string& text, uint16_t& value);
std::string FormatHex16(uint32_t value);
// Whole-text hexadecimal (blanks around, an optional 0x); false when the
// text is no such number or is above the limit.
bool ParsePageHex(const std::string& text, uint32_t limit, uint32_t& value);
void DDX_PageUInt(CDataExchange* pDX, int id, uint32_t& value);
void DDX_PageDouble(CDataExchange* pDX, int id, double& value);
// The text of an editable combo box; writing it selects no item (an empty
// text stays empty).
void DDX_PageComboText(CDataExchange* pDX, int id, std::string& value);
// A 1-based value exchanged as a combo selection (0 shows the first item);
// reading gives the selection + 1.
void DDX_PageRow(CDataExchange* pDX, int id, int& value);
// Strict parse of a whole real number; false when the text is none.
bool ParsePageReal(const std::string& text, double& value);
