#pragma once
// The parameter dialogs of the font and image actions with a live preview.
// One dialog class serves both kinds of action: built with a CFontAction it
// previews the action on a sample glyph of the font, built with a
// CImageAction it previews the action on the shown part of the bitmap.
//
// CSimpleWholeFontDialog    the "Apply to all glyphs in the font" box (1353)
// CSampledActionDialog<B>   adds the preview view (in place of 1368), the
//                           zoom buttons (1394, 1229, 1225) and the timing
// CWholeFontDialog          the two constructors and the zoom commands
// CWholeFontOutlineDialog   adds "Apply to outline layer too" (1312)
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/CButton.h"
#include "platform/CDialog.h"
#include "platform/ControlNotify.h"

class CBmpFont;
class CFontAction;
class CGlyph;
class CImageAction;
class CPixMap;
class CPixMapView;

// Control ids shared by the dialogs of the family.
constexpr UINT kIdWholeFontCheck = 1353;
constexpr UINT kIdOutlineCheck = 1312;
constexpr UINT kIdPreviewFrame = 1368;
constexpr UINT kIdZoomIn = 1225;
constexpr UINT kIdZoomOut = 1394;
constexpr UINT kIdZoomLabel = 1229;
// The command the preview view sends when the user lets go of the moved image.
constexpr UINT kIdPreviewMoved = 1036;
// The template used when a dialog is told it has no template of its own.
constexpr UINT kIdDefaultActionTemplate = 287;
// The timer that polls for a due preview while one is pending.
constexpr UINT kPreviewPollTimer = 0x5150;
// Quiet time before a preview is computed, in milliseconds.
constexpr DWORD kPreviewDelay = 30;

// The pictures of a preview's zoom buttons, a plus and a minus.
constexpr UINT kZoomInPicture = 432;
constexpr UINT kZoomOutPicture = 823;
// Shows the plus and minus pictures, without text, on a dialog's zoom-in and
// zoom-out buttons, with the tooltips "Zoom In" and "Zoom Out".
void SetZoomButtonPictures(CWnd* dialog, UINT zoomIn, UINT zoomOut);

// Registers the dialog templates of every action dialog (once).
void RegisterActionDialogTemplates();
// Registers the templates and installs every action dialog by class name in
// fontdoc/ActionDialogs.h, so that the actions find them.
void RegisterActionDialogs();

class CSimpleWholeFontDialog : public CDialog
{
public:
    CSimpleWholeFontDialog(UINT templateId, CWnd* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    int32_t m_showWholeFontCheck = 1;
    int32_t m_wholeFontCheckEnabled = 0;
    CButton m_wholeFontCheck;

protected:
    // Writes the zoom of the view into the "100%" button; no view, nothing.
    void UpdateZoomLabel(CPixMapView* view);
};

// The preview part, over a dialog base with a (template, parent) constructor.
template <class Base>
class CSampledActionDialog : public Base
{
public:
    CSampledActionDialog(UINT templateId, CWnd* parent) : Base(templateId, parent) {}
    ~CSampledActionDialog() override;

    void DoDataExchange(CDataExchange* pDX) override { Base::DoDataExchange(pDX); }
    bool OnInitDialog() override;

    // Recomputes the preview when one is pending, the dialog is ready, more
    // than the quiet time has passed since the last change and the left
    // mouse button is up.
    virtual void CheckPreviewDue(DWORD now);
    virtual void UpdatePreview();
    // Reads the controls and asks for a new preview.
    void NoteChange();

    CPixMapView* GetPreviewView() const { return m_previewView; }
    CGlyph* GetPreviewGlyph() const { return m_previewGlyph; }
    CPixMap* GetPreviewImage() const { return m_previewImage; }
    CGlyph* GetSampleGlyph() const { return m_sampleGlyph; }
    bool IsPreviewPending() const { return m_previewPending != 0; }
    bool IsFontMode() const { return m_fontMode != 0; }
    CFontAction* GetFontAction() const { return m_fontAction; }
    CImageAction* GetImageAction() const { return m_imageAction; }
    // Works on a font action: its font and sample glyph feed the preview.
    void SetAction(CFontAction* action);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ZoomCommand(UINT id);
    // The control changes of the derived dialogs: id and notification code.
    virtual bool OnControlCommand(UINT id, UINT code)
    {
        (void)id;
        (void)code;
        return false;
    }
    virtual bool OnHScroll(HWND control)
    {
        (void)control;
        return false;
    }
    void DeletePreview();

    CImageAction* m_imageAction = nullptr;
    CFontAction* m_fontAction = nullptr;
    int32_t m_fontMode = 0;
    CBmpFont* m_sampleFont = nullptr;
    CGlyph* m_sampleGlyph = nullptr;
    CGlyph* m_previewGlyph = nullptr;
    CPixMap* m_sourceImage = nullptr;
    CPixMap* m_previewImage = nullptr;
    int32_t m_previewPending = 0;
    CPixMapView* m_previewView = nullptr;
    DWORD m_lastChange = 0;
    int32_t m_ready = 0;
    CButton m_zoomIn;
    CButton m_zoomOut;
    // Set while the controls are written, so that the edits' change
    // notifications of the write are not taken for the user's.
    int32_t m_writing = 0;

public:
    // UpdateData that marks the write direction.
    BOOL Exchange(BOOL save)
    {
        if (save)
            return this->UpdateData(TRUE);
        ++m_writing;
        const BOOL ok = this->UpdateData(FALSE);
        --m_writing;
        return ok;
    }
    // An edit changed: the field, read from the controls and clamped into
    // lo..hi, becomes the process-wide value and is written back; the
    // preview follows.
    void TakeEditedValue(int32_t& field, int32_t lo, int32_t hi, int32_t& value)
    {
        Exchange(TRUE);
        field = std::clamp(field, lo, hi);
        value = field;
        Exchange(FALSE);
        NoteChange();
    }
    // A slider set the process-wide value: the edit shows it.
    void ShowSliderValue(int32_t& field, int32_t value)
    {
        Exchange(TRUE);
        field = value;
        Exchange(FALSE);
        NoteChange();
    }
};

class CWholeFontDialog : public CSampledActionDialog<CSimpleWholeFontDialog>
{
public:
    CWholeFontDialog(CFontAction* action, UINT templateId, BOOL ownTemplate, CWnd* parent);
    CWholeFontDialog(CImageAction* action, UINT templateId, BOOL ownTemplate, CWnd* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    // Cancel puts back the parameters the dialog found, so that a cancelled
    // dialog leaves no trace in the next one.
    void OnCancel() override;

protected:
    virtual void RestoreParameters();
    // Remembers a parameter's present value for Cancel.
    template <class T>
    void KeepOnCancel(T* value)
    {
        const T saved = *value;
        m_restore.push_back([value, saved]() { *value = saved; });
    }
    int32_t m_savedWholeFont = 0;
    std::vector<std::function<void()>> m_restore;
};

class CWholeFontOutlineDialog : public CWholeFontDialog
{
public:
    CWholeFontOutlineDialog(CFontAction* action, UINT templateId, BOOL ownTemplate, CWnd* parent);
    CWholeFontOutlineDialog(CImageAction* action, UINT templateId, BOOL ownTemplate, CWnd* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    CButton m_outlineCheck;

protected:
    bool OnControlCommand(UINT id, UINT code) override;
    void RestoreParameters() override;
    // The outline flag of the dialog's kind of action.
    int32_t m_applyToOutline = 1;
    int32_t m_savedOutline = 1;
};

// ---- template helpers shared by the dialogs' template tables ----
namespace ActionDialogLayout
{
// The frame of every dialog of the family: preview, zoom buttons, the
// whole-font box, OK and Cancel; the own controls follow.
DLGTEMPLATEDEF Frame(UINT id, const char* caption, std::vector<DLGITEMDEF> own, bool outlineCheck,
                     int16_t cx = 330, int16_t cy = 161);
DLGITEMDEF Label(const char* text, int16_t x, int16_t y, int16_t cx, UINT id = 0xFFFF, uint32_t flags = 0);
DLGITEMDEF Slider(UINT id, int16_t x, int16_t y, int16_t cx, uint32_t flags = 0);
DLGITEMDEF Edit(UINT id, int16_t x, int16_t y, int16_t cx, uint32_t flags = 0);
DLGITEMDEF Combo(UINT id, int16_t x, int16_t y, int16_t cx, uint32_t flags = 0);
DLGITEMDEF Check(UINT id, const char* text, int16_t x, int16_t y, int16_t cx, uint32_t flags = 0);
DLGITEMDEF Button(UINT id, const char* text, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t flags = 0);
// A label, a slider and its edit in one row (the label above).
void SliderRow(std::vector<DLGITEMDEF>& items, const char* label, UINT slider, UINT edit, int16_t y,
               UINT labelId = 0xFFFF);
} // namespace ActionDialogLayout

#include "fontviews/CSampledActionDialog.inl"
