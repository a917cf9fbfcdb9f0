/*
 * Edits the threshold settings (level, mode, colour) that turn a glyph into black and white, and
 * shows the result beside the original. LoadFromFontInfo copies the settings into members, the
 * controls change those members, and StoreToFontInfo copies them back into the set. Control and
 * slider messages read the controls first and then call Preview, which converts a fresh copy of
 * the sample glyph. The preview view works on raw pointers to the font's glyph and to m_converted,
 * so it is emptied before that copy is replaced.
 */
#include "metrics/fontinfo/CTTO_PQ_BlackWhite.h"

#include <algorithm>

#include "app/SAppOptions.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "editing/zoom/CPixMapView.h"
#include "fontdoc/CFontHandler.h"
#include "metrics/fontinfo/FontInfoPages.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapDIB.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "platform/CSliderCtrl.h"

const uint32_t* CTTO_PQ_BlackWhite::TransparentPixelFill()
{
    // As the editing views show transparent pixels: a grid of the chosen
    // size, or one colour.
    const SAppOptions* options = SAppOptions::Current();
    // The colour holds red in its lowest byte, so 0x0000FF splits into 255, 0, 0. Without options
    // the fill falls back to mode 0, size 0 and white.
    const uint32_t colour = options ? uint32_t(options->Background) : 0xFFFFFFu;
    return GetTransparencyPattern(options ? options->Mode : 0,
                                  std::clamp<int32_t>(options ? options->TransparencySize : 0, 0, 2),
                                  uint8_t(colour & 0xFF), uint8_t((colour >> 8) & 0xFF), uint8_t((colour >> 16) & 0xFF));
}

CTTO_PQ_BlackWhite::CTTO_PQ_BlackWhite(CWnd* parent) : CTTO_PQ_Core(kIdBlackWhitePage, parent) {}

// Takes the glyph pointers away from the view while its window still exists, before the converted
// copy is destroyed.
CTTO_PQ_BlackWhite::~CTTO_PQ_BlackWhite()
{
    if (m_preview && m_preview->GetSafeHwnd())
        m_preview->SetGlyphPair(nullptr, nullptr, nullptr);
}

void CTTO_PQ_BlackWhite::DoDataExchange(CDataExchange* pDX)
{
    CTTO_PQ_Core::DoDataExchange(pDX);
    // The exchange runs for reads as well as writes, so each button is attached only while it has
    // no window yet.
    if (GetDlgItem(kIdBlackWhiteColor) && !m_colorButton.GetSafeHwnd())
        DDX_Control(pDX, kIdBlackWhiteColor, m_colorButton);
    if (GetDlgItem(kIdBlackWhitePicker) && !m_picker.GetSafeHwnd())
        DDX_Control(pDX, kIdBlackWhitePicker, m_picker);
    DDX_Slider(pDX, kIdBlackWhiteSlider, m_level);
    DDX_PageInt(pDX, kIdBlackWhiteLevel, m_levelText);
    // m_mode counts from 1 and the list from 0: "Color" is row 2 and mode 3. A list with no
    // selection gives -1, and then m_mode keeps its value.
    int mode = m_mode - 1;
    DDX_CBIndex(pDX, kIdBlackWhiteMode, mode);
    if (pDX->m_bSaveAndValidate && mode >= 0)
        m_mode = mode + 1;
}

bool CTTO_PQ_BlackWhite::OnInitDialog()
{
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kIdBlackWhiteMode)))
        for (const char* item : {"Luminosity", "Opacity", "Color"})
            combo->AddString(item);
    if (auto* slider = dynamic_cast<CSliderCtrl*>(GetDlgItem(kIdBlackWhiteSlider)))
    {
        // The list and the slider range are set up before the first exchange, so that the row and
        // the level written later have something to land on.
        slider->SetRange(0, 100, TRUE);
        slider->SetTicFreq(1);
    }
    CDialog::OnInitDialog();
    LoadFromFontInfo();
    m_levelText = m_level;
    if (CWnd* placeholder = GetDlgItem(kIdBlackWhitePreview))
    {
        // The placeholder only supplies the rectangle. Odd sizes lose one pixel, so 281 × 109
        // becomes 280 × 108.
        CRect r = placeholder->GetWindowRect();
        ScreenToClient(&r);
        if (r.Width() % 2)
            r.right -= 1;
        if (r.Height() % 2)
            r.bottom -= 1;
        // The view takes over the placeholder's id, so the placeholder has to go before the view
        // is created.
        placeholder->DestroyWindow();
        m_preview = std::make_unique<CPixMapView>();
        if (!m_preview->Create(WS_CHILD | WS_VISIBLE, r, this, kIdBlackWhitePreview))
            m_preview.reset();
        else
            m_preview->SetPaintData(TransparentPixelFill());
    }
    WriteControls();
    if (m_picker.GetSafeHwnd() && m_colorButton.GetSafeHwnd())
        m_picker.SetColorSource(&m_colorButton);
    if (m_colorButton.GetSafeHwnd())
        m_colorButton.SetColor(m_color);
    ShowColorControls();
    ReadControlsQuietly();
    Preview();
    // Until this is set, WindowProc leaves slider messages to the base class, so set-up cannot
    // start a preview.
    m_initialised = 1;
    MarkLoaded();
    return true;
}

void CTTO_PQ_BlackWhite::LoadFromFontInfo()
{
    // With no set, or a set without threshold settings, the members keep the defaults of level 50
    // and mode 1.
    if (!m_set)
        return;
    if (const ThresholdSettings* t = m_set->threshold)
    {
        m_level = t->level;
        m_mode = t->mode;
        m_color = RGB(t->color[0], t->color[1], t->color[2]);
    }
    m_font = m_set->handler ? m_set->handler->GetLoadedFont() : nullptr;
    // Searches backwards and skips glyphs with no width or height: of five glyphs with the last
    // one empty, index 3 is taken. Without a font the loop starts at -1 and the sample stays null.
    m_sample = nullptr;
    // The last glyph with a picture.
    for (int32_t i = m_font ? m_font->GetGlyphCount() - 1 : -1; i >= 0; --i)
        if (const CGlyph* g = m_font->GetGlyph(i); g && g->GetWidth() > 0 && g->GetHeight() > 0)
        {
            m_sample = g;
            break;
        }
}

// Saves m_level rather than m_levelText; the edit handler and the slider handler bring the two
// together first.
void CTTO_PQ_BlackWhite::StoreToFontInfo()
{
    if (!m_set || !m_set->threshold)
        return;
    ThresholdSettings& t = *m_set->threshold;
    t.level = m_level;
    t.mode = m_mode;
    t.color[0] = GetRValue(m_color);
    t.color[1] = GetGValue(m_color);
    t.color[2] = GetBValue(m_color);
}

void CTTO_PQ_BlackWhite::Preview()
{
    if (!m_preview)
        return;
    // The view must let go of the old copy before reset() deletes it. With no font or sample it
    // then stays empty.
    m_preview->SetGlyphPair(nullptr, nullptr, nullptr);
    m_converted.reset();
    if (!m_sample || !m_font)
        return;
    // The conversion runs on a copy, so the font's own glyph is not altered.
    m_converted = std::make_unique<CGlyph>(m_sample, nullptr, nullptr, false, false);
    CPixMap work;
    m_font->SetupPixMap(work);
    // The pixmap takes the copy's bitmap and gives the converted one back.
    m_converted->GetPixMap(work, true);
    // Built from the members and not from the set, so the preview shows choices that have not been
    // stored yet.
    ThresholdSettings settings;
    settings.level = m_level;
    settings.mode = m_mode;
    settings.color[0] = GetRValue(m_color);
    settings.color[1] = GetGValue(m_color);
    settings.color[2] = GetBValue(m_color);
    work.ApplyThreshold(settings);
    m_converted->SetBitmap(work);
    m_preview->SetGlyphPair(m_font, m_sample, m_converted.get());
}

// A colour matters only in mode 3 ("Color"), so both colour buttons are hidden in modes 1 and 2.
void CTTO_PQ_BlackWhite::ShowColorControls()
{
    for (UINT id : {kIdBlackWhiteColor, kIdBlackWhitePicker})
        if (CWnd* w = GetDlgItem(int(id)))
            w->ShowWindow(m_mode == 3 ? SW_SHOW : SW_HIDE);
}

bool CTTO_PQ_BlackWhite::OnControl(UINT id, UINT code)
{
    if (id == kIdBlackWhiteMode && code == CBN_SELCHANGE)
    {
        ReadControlsQuietly();
        Preview();
        ShowColorControls();
        return true;
    }
    if (id == kIdBlackWhiteColor && code == BN_CLICKED)
    {
        ReadControlsQuietly();
        // The data exchange does not carry the colour, so it is fetched from the button here and
        // the edit is noted by hand.
        m_color = m_colorButton.GetColor();
        NoteEdited();
        Preview();
        ShowColorControls();
        return true;
    }
    if (id == kIdBlackWhiteLevel && code == EN_CHANGE)
    {
        // When the text cannot be read, the message still counts as handled but no new level is
        // taken from it.
        if (!ReadControlsQuietly())
            return true;
        // Typing 150 gives level 100; writing back then corrects the text and moves the slider to
        // match.
        m_level = std::clamp(m_levelText, 0, 100);
        m_levelText = m_level;
        WriteControls();
        Preview();
        return true;
    }
    if (code == BN_CLICKED && (id == kIdBlackWhiteZoomIn || id == kIdBlackWhiteZoomOut || id == kIdBlackWhiteZoom100))
    {
        if (m_preview)
        {
            if (id == kIdBlackWhiteZoom100)
                m_preview->SetZoom(1);
            else
                m_preview->ZoomBy(id == kIdBlackWhiteZoomIn ? 1 : -1);
            // The 100% button doubles as the zoom display: its caption becomes the view's current
            // zoom.
            SetDlgItemText(kIdBlackWhiteZoom100, m_preview->FormatZoom());
        }
        ReadControlsQuietly();
        Preview();
        return true;
    }
    if (id == kPixMapViewMovedCommand)
    {
        ReadControlsQuietly();
        Preview();
        return true;
    }
    return false;
}

LRESULT CTTO_PQ_BlackWhite::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Here the slider wins over the text: moved to 30 while the field says 50, it sets both to 30.
    // Scroll messages that arrive while m_writing is set go to the base class.
    if (message == WM_HSCROLL && m_initialised && !m_writing)
    {
        ReadControlsQuietly();
        m_levelText = m_level;
        WriteControls();
        Preview();
        return 0;
    }
    return CTTO_PQ_Core::WindowProc(message, wParam, lParam);
}

// The caller owns the returned page; the dialog keeps its pages in unique_ptr.
CTTO_PQ_Core* MakeBlackWhitePage(CWnd* parent) { return new CTTO_PQ_BlackWhite(parent); }

void RegisterBlackWhiteTemplate()
{
    using namespace FontInfoLayout;
    // The colour buttons start hidden until ShowColorControls has looked at the mode, and the
    // placeholder is never shown.
    RegisterDialogTemplate(FontInfoPageTemplate(
        kIdBlackWhitePage, "Black and white conversion defaults", 170,
        {Label("Threshold by:", 0, 2, 60), DropList(kIdBlackWhiteMode, 64, 0, 90),
         {DlgItemKind::Button, kIdBlackWhiteColor, "", 160, 0, 24, 13, DI_HIDDEN},
         {DlgItemKind::Button, kIdBlackWhitePicker, "", 188, 0, 18, 13, DI_HIDDEN},
         {DlgItemKind::Slider, kIdBlackWhiteSlider, "", 0, 18, 230, 16, 0}, Edit(kIdBlackWhiteLevel, 236, 20, 40),
         {DlgItemKind::Static, kIdBlackWhitePreview, "", 0, 40, 280, 108, DI_HIDDEN},
         Button(kIdBlackWhiteZoomIn, "+", 0, 152, 20), Button(kIdBlackWhiteZoom100, "100%", 22, 152, 36),
         Button(kIdBlackWhiteZoomOut, "-", 60, 152, 20)}));
}
