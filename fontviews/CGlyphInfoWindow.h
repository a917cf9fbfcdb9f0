#pragma once
// The modal "Glyph Properties" dialog: edits one glyph's name, Unicode values,
// sidebearings, advance, scalable width and vertical offset, with a preview,
// the name and the value derived from each other through the glyph-name
// table, and steps to the previous or next glyph of the font window's
// arrangement. Each glyph's edits are committed as one undo step; a name or
// value that the font cannot keep is refused with a message and nothing of
// that glyph is stored.
#include <cstdint>
#include <string>

#include "fontviews/CGlyphViewPane.h"
#include "platform/CDialog.h"
#include "ui/controls/CComboBoxCS.h"
#include "ui/windows/CFontSubView.h"

class CBmpFont;
class CFontDocument;
class CGlyph;

class CGlyphInfoWindow : public CDialog, public CFontSubView
{
public:
    static constexpr UINT kTemplate = 27431;
    static constexpr UINT kUnicode = 1206, kBody = 1207, kLeft = 1208, kRight = 1209, kVerticalOffset = 1210;
    static constexpr UINT kWidth = 1211, kScalableWidth = 1212, kName = 1214;
    static constexpr UINT kNameFromUnicode = 1066, kUnicodeFromName = 1213, kWidthAuto = 1215;
    static constexpr UINT kPrevious = 1216, kNext = 1217, kPreview = 1523;
    // The longest glyph name kept (the PostScript limit).
    static constexpr size_t kMaxNameLength = 63;

    explicit CGlyphInfoWindow(CFontDocument* document, CWnd* parent = nullptr);
    ~CGlyphInfoWindow() override;

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;

    // Loads a glyph's values into the fields and the controls.
    void ShowGlyph(int32_t glyph);
    // Reads the controls and commits the fields to the current glyph with
    // one undo record; false (with a message shown) when a field cannot be
    // kept, and then nothing is stored.
    virtual bool ApplyChanges();
    void FillNameCombo();

    // The message that refuses the fields for the glyph, empty when they
    // can be kept.
    std::string CheckFields() const;

    // CFontSubView
    void SetCurrentGlyph(int32_t glyph, int32_t code) override;
    GlyphIndexEx GetCurrentEntry() override;
    bool GetSelectedCells(BitSet& set) override;
    void OnGlyphsRenumbered(const GlyphIndexesArray& table) override;
    void OnGlyphChanged(int32_t glyph, int32_t code) override;
    void OnGlyphInserted(int32_t glyph) override;
    void OnGlyphDeleted(int32_t glyph) override;
    void OnGlyphsDeleted(const GlyphIndexesArray& list) override;
    void OnCurrentGlyphChanged(const SCurrentGlyphMsg& record) override;
    void OnFontClosing() override;

    int32_t GetShownGlyph() const { return m_current; }
    CGlyphViewPane& GetPreview() { return m_preview; }
    CComboBoxCS& GetNameCombo() { return m_nameCombo; }

    // Fields, as the controls show them.
    std::string m_name;
    std::string m_unicodeText;
    int32_t m_left = 0;
    int32_t m_right = 0;
    int32_t m_verticalOffset = 0;
    std::string m_bodyText = "empty";
    int32_t m_bodyWidth = 0;
    int32_t m_width = 0;
    int32_t m_scalableWidth = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CBmpFont* GetFont() const;
    CGlyph* GetShownGlyphObject() const;
    // Reads the fields from the controls.
    void ReadFields();
    // Writes the fields into the controls, except the one being typed in.
    void UpdateControls(UINT except = 0);
    void UpdateButtons();
    bool OnControl(UINT id, UINT code);
    void Step(int32_t direction);
    void WidthFromScalable();
    void ScalableFromWidth();

    int32_t m_current = -1;
    int32_t m_updating = 0;
    bool m_hasBitmap = false;
    CComboBoxCS m_nameCombo;
    CGlyphViewPane m_preview;
};

// Registers the dialog's template and installs it as the window that the
// Properties command of the font views runs.
void RegisterGlyphInfoWindow();
