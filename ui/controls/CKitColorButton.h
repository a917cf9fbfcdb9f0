#pragma once
// The control kit's colour button: it shows one colour; a click drops down
// a palette of colours under it and, when the button has one, an
// "Other..." entry that opens the colour dialog. A colour chosen either way
// is set and reported to the parent as a click.
#include <array>
#include <memory>
#include <string>

#include "ui/controls/CCheckButton.h"

class CKitColorPopup;

// The palette of the drop-down, row by row (8 colours a row).
constexpr int kKitPaletteColumns = 8;
constexpr int kKitPaletteRows = 5;
const std::array<COLORREF, kKitPaletteColumns * kKitPaletteRows>& KitColorPalette();

class CKitColorButton : public COwnerDrawButton
{
public:
    CKitColorButton();
    ~CKitColorButton() override;

    COLORREF GetColor() const { return m_color; }
    // Repaints.
    void SetColor(COLORREF color);
    // Adds the entry that opens the colour dialog, with its text.
    void EnableOtherButton(const char* label);
    bool HasOtherButton() const { return !m_otherLabel.empty(); }
    const std::string& GetOtherLabel() const { return m_otherLabel; }

    // Drops the palette down under the button; false when it cannot be shown.
    bool OpenPalette();
    // The open palette, or null.
    CKitColorPopup* GetPalette() const { return m_popup.get(); }
    void ClosePalette();
    // The palette's entry at the index was chosen (set, told as a click).
    void ChoosePaletteColor(int index);
    // The "Other..." entry: the colour dialog from the present colour.
    void ChooseOtherColor();

    void DrawItem(SButtonDrawItem& item) override;

    // Told by the palette once it has closed: the chosen entry, or -1 for
    // none, or kOtherEntry.
    static constexpr int kOtherEntry = 1000;
    void OnPaletteClosed(int choice);

protected:
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);

    COLORREF m_color = RGB(0, 0, 0);
    std::string m_otherLabel;
    std::unique_ptr<CKitColorPopup> m_popup;
    // A closed palette lives until the next one opens: it may still be in
    // its own message when it tells the button.
    std::unique_ptr<CKitColorPopup> m_closedPopup;

    DECLARE_MESSAGE_MAP()
};

// The drop-down of a kit colour button: the palette's swatches, the current
// colour framed, and the "Other..." entry below them. It holds the mouse
// while open; a click outside or Escape closes it without a choice.
class CKitColorPopup : public CWnd
{
public:
    static constexpr int kCell = 18;
    static constexpr int kMargin = 4;
    static constexpr int kOtherHeight = 22;

    explicit CKitColorPopup(CKitColorButton* owner);
    // Creates the window at the screen point; false when it cannot be made.
    bool Open(CPoint screen);
    // The entry under a client point: a palette index, kOtherEntry or -1.
    int EntryAt(CPoint point) const;
    // The client rectangle of an entry.
    CRect EntryRect(int entry) const;
    // Closes, telling the button the choice.
    void Finish(int choice);

    void OnPaint();
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnCancelMode();
    DECLARE_MESSAGE_MAP()

private:
    int Width() const;
    int Height() const;

    CKitColorButton* m_owner;
    int m_hot = -1;
    bool m_finished = false;
};
