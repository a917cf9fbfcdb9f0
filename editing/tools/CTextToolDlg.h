#pragma once
// CTextToolDlg: the content of the text tool's floating window: the text, a
// description of the font it is rendered in, and a font button.
#include <functional>
#include <string>

#include "platform/CDialog.h"
#include "platform/GDI.h"
#include "platform/LOGFONT.h"

class CEditableZoomView;

constexpr UINT IDD_TEXT_TOOL = 27432;
constexpr UINT IDC_TEXT_TOOL_TEXT = 1001;
constexpr UINT IDC_TEXT_TOOL_DESCRIPTION = 1189;
constexpr UINT IDC_TEXT_TOOL_FONT = 1011;

void RegisterTextToolTemplate();

class CTextToolDlg : public CDialog
{
public:
    explicit CTextToolDlg(CWnd* parent = nullptr);
    ~CTextToolDlg() override;

    // The view that receives the text; its text font becomes the dialog's.
    void SetTool(CEditableZoomView* view);
    CEditableZoomView* GetTool() const { return m_tool; }
    // The font's description: face, weight, style and pixel height.
    void UpdateDescription();
    const std::string& GetDescription() const { return m_description; }
    const LOGFONTA& GetTextFont() const { return m_textFont; }

    // The font chooser the Font button runs: true with the chosen font in
    // its argument. Tests replace it; the default shows the font dialog.
    using FontChooser = std::function<bool(LOGFONTA&)>;
    static void SetFontChooser(FontChooser chooser);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnTextChanged();
    void OnFont();

    DECLARE_MESSAGE_MAP()

protected:
    // Gives the chosen font to the view (its text font).
    virtual void ApplyFontToView(const LOGFONTA& font);

private:
    // The edit control's font: the text font at 24 pixels.
    void SetEditFont();

    LOGFONTA m_textFont{};
    CEditableZoomView* m_tool = nullptr;
    HFONT m_editFont = nullptr;
    std::string m_text;
    std::string m_description;
};
