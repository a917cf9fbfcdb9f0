/*
 * Shows one glyph of a font document as an editable image and writes the edited pixels, advance
 * and outline back to the font. SetGlyph and LoadGlyph bring a glyph in, StoreGlyph takes it out
 * with an undo record and a change message, and the document's messages keep the shown index in
 * step when glyphs are inserted, deleted or renumbered. The glyph index, its code and the advance
 * position are the shared state; index -1 means that no glyph is shown. Display flags, overlay
 * boxes, paste placement and the command handlers build on that state and on the ruler origin.
 */
#include "fontviews/CGlyphView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QRegion>
#include <QWidget>

#include "app/SAppOptions.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/Errors.h"
#include "core/LStream.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontIndex.h"
#include "fontviews/CGlyphMetricsHotLinesGroup.h"
#include "fontviews/CGlyphMetricsTool.h"
#include "fontviews/CZoomViewHotLine.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"
#include "platform/CContextMenuManager.h"
#include "platform/Clipboard.h"
#include "ui/canvas/CDrawCanvas.h"

namespace
{
// Defaults of the editor options when no options record exists.
constexpr int32_t kFitAscender = 85;
// Both fit values are percentages of the pixel size, measured from the baseline; the negative one
// lies below it.
constexpr int32_t kFitDescender = -25;
// Win32 colour order, with blue in the high byte: red 0x10, green 0x10, blue 0x80.
constexpr uint32_t kDefaultBoxColor = 0x801010;
constexpr uint32_t kDefaultContourColor = 0x0000AF;
constexpr int32_t kDefaultOutlineStyle = 1;

// The clipboard record of a copied picture's place relative to the origin.
constexpr const char* kRelativeOffsetFormat = "Pixmarque Relative Offset";
// Two 32-bit values, x and then y, each with its low byte first.
constexpr size_t kRelativeOffsetSize = 8;

SAppOptions* Options() { return SAppOptions::Current(); }

// The value passes through an unsigned type so that shifting a negative number is well defined: -2
// is stored as FE FF FF FF.
void PutInt32LE(uint8_t* p, int32_t v)
{
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(u >> (8 * i));
}

int32_t GetInt32LE(const uint8_t* p)
{
    // The bytes are joined as unsigned, because shifting a set top bit into a signed value is the
    // case to avoid; FE FF FF FF reads back as -2.
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(p[i]) << (8 * i);
    return int32_t(u);
}

} // namespace

BEGIN_MESSAGE_MAP(CGlyphView, CEditableZoomView)
    ON_WM_ERASEBKGND()
    ON_WM_SETFOCUS()
    ON_COMMAND_RANGE(kCmdShowGrid, kCmdShowTemplateBBox, OnViewCommandRange)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdShowGrid, kCmdShowTemplateBBox, OnUpdateBackgroundCommand)
    ON_COMMAND(kCmdMetricsTool, OnMetricsTool)
    ON_UPDATE_COMMAND_UI(kCmdMetricsTool, OnUpdateMetricsTool)
    ON_COMMAND(kCmdGlyphProperties, OnProperties)
    ON_UPDATE_COMMAND_UI(kCmdGlyphProperties, OnUpdateProperties)
    ON_COMMAND(kCmdNextGlyph, OnNextGlyph)
    ON_UPDATE_COMMAND_UI(kCmdNextGlyph, OnUpdateNextGlyph)
    ON_COMMAND(kCmdPreviousGlyph, OnPreviousGlyph)
    ON_UPDATE_COMMAND_UI(kCmdPreviousGlyph, OnUpdatePreviousGlyph)
    ON_COMMAND(kCmdOpenFontWindow, OnOpenFontWindow)
    ON_UPDATE_COMMAND_UI(kCmdOpenFontWindow, OnUpdateOpenFontWindow)
END_MESSAGE_MAP()

CGlyphView::CGlyphView() : CFontSubView(nullptr)
{
    // The font sub-view base was constructed with a null owner, so the window is handed to it
    // here.
    SetOwnerWindow(this);
    // The groups read their show flags through this view, and the member pointers refer to the
    // same objects that are appended to the hot lines below.
    m_glyphMetricsLines = new CGlyphMetricsHotLinesGroup(this);
    m_baselineLines = new CGlyphBaselineHotLinesGroup(this);
    m_fontMetricsLines = new CFontMetricsHotLinesGroup(this);
    m_hotLines.Append(m_glyphMetricsLines);
    m_hotLines.Append(m_baselineLines);
    m_hotLines.Append(m_fontMetricsLines);
}

CGlyphView::~CGlyphView()
{
    // The metrics tool lets go of the lines while the view is whole.
    ReleaseTool();
    m_name.clear();
    // The glyph must be released before the document is detached, because ReleaseShownGlyph calls
    // the document and does nothing without one.
    ReleaseShownGlyph();
    SetDocument(nullptr);
}

void CGlyphView::ReleaseShownGlyph()
{
    // The index is copied and the fields are cleared before the document is called, so a shown
    // query that arrives during the release no longer matches this view.
    const int32_t shown = m_currentGlyph;
    m_currentGlyph = -1;
    m_currentCode = 0;
    if (shown >= 0 && m_pDocument)
        m_pDocument->ReleaseGlyph(shown);
}

CBmpFont* CGlyphView::GetGlyphFont() const { return m_pDocument ? m_pDocument->GetFont() : nullptr; }

void CGlyphView::ListenToMessage(int32_t message, void* parameter)
{
    // The query is answered here and passed to neither base. A view only ever sets the answer to
    // true, so one visible view is enough and the others cannot undo it.
    if (message == kMsgGlyphShownQuery)
    {
        // Only a view the user can see counts (a collapsed pane does not).
        auto* query = static_cast<SGlyphShownQuery*>(parameter);
        QWidget* w = GetSafeHwnd();
        if (query && query->glyph >= 0 && query->glyph == m_currentGlyph && w && w->isVisible() &&
            !w->visibleRegion().isEmpty())
            query->shown = true;
        return;
    }
    // Both bases have a message handler of this name, so each message goes to just one of them,
    // chosen by its kind.
    if (IsFontDocumentMessage(message))
        CFontSubView::ListenToMessage(message, parameter);
    else
        CEditableZoomView::ListenToMessage(message, parameter);
}

// ---------------------------------------------------------------- the glyph

void CGlyphView::SetGlyph(int32_t glyph, int32_t code, bool force)
{
    // The same index is normally skipped; force reloads it when the glyph's data has changed under
    // an unchanged index.
    if (!force && glyph == m_currentGlyph)
        return;
    const int32_t left = m_currentGlyph;
    // The edit state is reset while the index still names the old glyph.
    ResetEditState();
    m_currentGlyph = glyph;
    m_currentCode = code;
    LoadGlyph();
    // The old glyph is released only after the load, and the test uses the index as LoadGlyph left
    // it: a rejected glyph turns into -1, and the old one is still released.
    if (left >= 0 && left != m_currentGlyph && m_pDocument)
        m_pDocument->ReleaseGlyph(left);
}

void CGlyphView::LoadGlyph()
{
    // Cleared first, so that a glyph without an outline does not keep the outline of the one shown
    // before.
    ClearOutline();
    CBmpFont* font = GetGlyphFont();
    // An index outside the font, or any index without a font, becomes -1. Everything below can
    // then rely on a valid index or take the empty path.
    if (m_currentGlyph != -1 && (!font || m_currentGlyph < 0 || m_currentGlyph >= font->GetGlyphCount())) {
        m_currentGlyph = -1;
        m_currentCode = 0;
    }
    CGlyph* glyph = m_currentGlyph >= 0 && font ? font->GetGlyph(m_currentGlyph) : nullptr;
    // The empty state: no name and a blank image. The image object itself is kept if there is one.
    if (!glyph) {
        m_currentGlyph = -1;
        m_name.clear();
        if (m_image)
            m_image->Clear();
        InvalidateClient(1);
        return;
    }
    const int32_t pixelSize = font->GetDimensions().GetPixelSize(true);
    // The scale is held to at least one pixel per em, which keeps a zero pixel size out of the
    // outline's scaling.
    if (glyph->HasOutline())
        SetOutline(glyph->GetOutline(), std::max<int32_t>(1, pixelSize));
    const SAppOptions* options = Options();
    // Without options the cell may be enlarged and has no minimum size.
    const bool enlarge = options ? options->CanvasSizeMode != 0 : true;
    const int32_t minWidth = options ? options->CanvasSizeWidth : 0;
    const int32_t minHeight = options ? options->CanvasSizeHeight : 0;
    const SCellGeometry cell = font->ComputeCellRect(glyph, enlarge, minWidth, minHeight);
    // The advance is kept as an x position in the image, not as a width: origin 4 and advance 10
    // give 14. Code that needs the width subtracts the origin again.
    m_advancePos = cell.originX + glyph->GetAdvance();
    const int depth = font->GetDepth();
    if (m_image && m_image->Depth() == depth) {
        // Same colour model: the glyph is drawn into the resized, blank image
        // (freeing its pixels here would leave the view without an image).
        ResizeImage(PixRect{0, 0, cell.width, cell.height}, cell.originX, cell.originY, 0, 0);
        m_image->EraseToWhite();
        font->RenderGlyphAt(m_currentGlyph, cell.originX, cell.originY, *m_image);
        // Loading is not an edit: the pixels now match the font, so nothing is pending.
        SetImageDirty(0);
    } else {
        // No image yet, or one of another depth: a new image is created with the font's colour
        // table before the glyph is drawn.
        if (m_image)
            m_image->Clear();
        CreateImage(cell.width, cell.height, cell.originX, cell.originY, depth, font->GetPixColorTable(), 0);
        font->RenderGlyphAt(m_currentGlyph, cell.originX, cell.originY, *m_image);
        SetImageDirty(0);
    }
    m_name = glyph->GetName();
    if (IsWindow()) {
        const int32_t fitAscender = options ? options->FitAscender : kFitAscender;
        const int32_t fitDescender = options ? options->FitDescender : kFitDescender;
        // The centre is half the advance across and midway between the two fit lines. With pixel
        // size 20, 85 and -25 percent give 17 and -5, so the point lies 6 pixels above the
        // baseline. Image y grows downwards, hence the subtraction.
        const PixPoint centre{cell.originX + glyph->GetAdvance() / 2,
                              cell.originY - (fitAscender * pixelSize / 100 + fitDescender * pixelSize / 100) / 2};
        ScrollToImagePoint(centre, nullptr);
    }
    InvalidateClient(1);
}

void CGlyphView::StoreGlyph()
{
    // Without a glyph, document or image there is nothing to store, and no undo record is made.
    if (m_currentGlyph == -1 || !m_pDocument || !m_image)
        return;
    CBmpFont* font = m_pDocument->GetFont();
    if (!font || m_currentGlyph >= font->GetGlyphCount())
        return;
    // The undo record has to be taken before the bitmap is stored, or it would hold the new state
    // instead of the old one.
    m_pDocument->SaveGlyphUndo(m_currentGlyph);
    const PixPoint origin = GetRulerOrigin();
    // Origin and advance position are both image coordinates, so the font can work out bearings
    // and advance from the same picture.
    font->StoreGlyphBitmap(*m_image, origin.x, origin.y, m_currentGlyph, m_advancePos);
    // The view's outline decides: if it has none, an outline still held by the glyph is deleted,
    // so clearing it in the editor reaches the font.
    if (CGlyph* glyph = font->GetGlyph(m_currentGlyph)) {
        if (HasOutline())
            glyph->SetOutlineFrom(GetOutline());
        else if (glyph->HasOutline())
            glyph->DeleteOutline();
    }
    SGlyphChangedMsg change;
    change.glyph = m_currentGlyph;
    change.code = static_cast<int16_t>(m_currentCode);
    // Sent after bitmap and outline are both stored, so that a view reloading through
    // OnGlyphChanged reads the finished glyph.
    NotifyGlyphChanged(change);
    m_pDocument->SetModified(true);
    m_pDocument->UpdateTitle();
    InvalidateClient(1);
}

void CGlyphView::RedrawGlyphImage()
{
    if (!m_image)
        return;
    // Draws the font's version over the present image at its present origin. Size, outline and
    // advance position stay as they are, unlike in LoadGlyph.
    m_image->Clear();
    CBmpFont* font = GetGlyphFont();
    if (font && m_currentGlyph >= 0) {
        const PixPoint origin = GetRulerOrigin();
        font->RenderGlyphAt(m_currentGlyph, origin.x, origin.y, *m_image);
    }
    InvalidateClient(1);
}

void CGlyphView::DropGlyph()
{
    // Setting the index to -1 makes LoadGlyph take its empty path. ReleaseGlyph is not called
    // here, in contrast to SetGlyph and ReleaseShownGlyph.
    ResetEditState();
    m_currentGlyph = -1;
    m_currentCode = 0;
    LoadGlyph();
}

void CGlyphView::ShiftOrigin(int32_t dx, int32_t dy, bool withOutline)
{
    if (withOutline && ShowsOutline() && HasOutline()) {
        // The pixels stay put while the origin moves, so relative to the origin the outline moves
        // the opposite way. With 1000 units and 20 pixels per em a pixel is 50 units: dx 2 and dy
        // 1 shift the outline by -100 and +50.
        const double unitsPerEm = GetOutlineUnitsPerEm();
        const double perPixel = unitsPerEm / double(std::max<int32_t>(1, GetOutlinePixelsPerEm()));
        // Outline y grows upwards.
        GetOutline()->Offset(int32_t(std::lround(-dx * perPixel)), int32_t(std::lround(dy * perPixel)));
    }
    OffsetOrigin(dx, dy);
    InvalidateClient(1);
}

void CGlyphView::InitView()
{
    CEditableZoomView::InitView();
    if (m_currentGlyph != -1)
        DropGlyph();
}

// ---------------------------------------------------------------- display commands

int32_t* CGlyphView::ShowFlagOf(UINT id)
{
    // Drawing the check mark and toggling both use this lookup, so they act on the same flag. The
    // grid is absent because its state is reached through GetShowGrid and the callers handle it
    // first; null sends a command on to the base.
    switch (id) {
    case kCmdShowOutline: return &m_showOutline;
    case kCmdShowGlyphMetrics: return &m_showGlyphMetrics;
    case kCmdShowFontMetrics: return &m_showFontMetrics;
    case kCmdShowBaseline: return &m_showBaseline;
    case kCmdShowFontBBox: return &m_showFontBBox;
    case kCmdShowTemplateBBox: return &m_showTemplateBBox;
    default: return nullptr;
    }
}

void CGlyphView::ReadBackgroundSettings()
{
    CEditableZoomView::ReadBackgroundSettings();
    const SAppOptions* options = Options();
    // Without options the flags keep the values they have.
    if (!options)
        return;
    m_showGlyphMetrics = options->GlyphMetrics;
    m_showBaseline = options->GlyphBaseline;
    m_showFontBBox = options->FontBBX;
    m_showFontMetrics = options->EditorAscent;
    m_showTemplateBBox = options->TemplateBBX;
    m_showOutline = options->EditorShowOutline;
}

void CGlyphView::OnUpdateBackgroundCommand(CCmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    const UINT id = cmdUI->m_nID;
    if (id == kCmdShowGrid) {
        cmdUI->SetCheck(GetShowGrid() ? 1 : 0);
        cmdUI->Enable(TRUE);
        return;
    }
    if (int32_t* flag = ShowFlagOf(id)) {
        cmdUI->SetCheck(*flag ? 1 : 0);
        cmdUI->Enable(TRUE);
        return;
    }
    CEditableZoomView::OnUpdateBackgroundCommand(cmdUI);
}

int CGlyphView::OnBackgroundCommand(UINT id)
{
    SAppOptions* options = Options();
    if (id == kCmdShowGrid) {
        SetShowGrid(!GetShowGrid());
        if (options)
            options->ShowGrid = GetShowGrid() ? 1 : 0;
        InvalidateClient(1);
        return 1;
    }
    int32_t* flag = ShowFlagOf(id);
    if (!flag)
        return CEditableZoomView::OnBackgroundCommand(id);
    *flag = *flag ? 0 : 1;
    // The new value is copied to the options as well, where ReadBackgroundSettings picks it up. A
    // flag added to ShowFlagOf needs a case here too, or its change stays in this view.
    if (options) {
        switch (id) {
        case kCmdShowOutline: options->EditorShowOutline = *flag; break;
        case kCmdShowGlyphMetrics: options->GlyphMetrics = *flag; break;
        case kCmdShowFontMetrics: options->EditorAscent = *flag; break;
        case kCmdShowBaseline: options->GlyphBaseline = *flag; break;
        case kCmdShowFontBBox: options->FontBBX = *flag; break;
        case kCmdShowTemplateBBox: options->TemplateBBX = *flag; break;
        default: break;
        }
    }
    InvalidateClient(1);
    return 1;
}

// ---------------------------------------------------------------- drawing

HBITMAP CGlyphView::DrawImageOverlay(CDrawCanvas& canvas, const CRect& clip, const CRect& viewRect,
                                     const PixRect& imageRect, HBITMAP bitmap)
{
    bitmap = CEditableZoomView::DrawImageOverlay(canvas, clip, viewRect, imageRect, bitmap);
    // The bitmap returned by the base picks the style: with one the boxes are tinted areas,
    // without one they are plain frames.
    const bool blend = bitmap != nullptr;
    const SAppOptions* options = Options();
    const COLORREF colour = options ? COLORREF(options->ColorsBBX) : kDefaultBoxColor;
    CRect visible = viewRect;
    // Nothing is blended outside the clipped view area, and an empty one ends the work here.
    visible &= clip;
    if (visible.IsRectEmpty())
        return bitmap;
    const PixPoint origin = GetRulerOrigin();
    CBmpFont* font = GetGlyphFont();
    auto frame = [&](const CRect& r) {
        HBRUSH brush = ::CreateSolidBrush(colour);
        canvas.FrameRectWithBrush(r, brush);
        ::DeleteObject(brush);
    };
    if (m_showFontBBox && font) {
        const SGlyphRect b = font->GetBoundsRect();
        // The font's bounds are relative to the glyph origin, so the origin is added before
        // converting to view coordinates.
        const CRect box = ImageToViewRect(
            PixRect{origin.x + b.left, origin.y + b.top, origin.x + b.right, origin.y + b.bottom});
        if (blend) {
            // The four bands of the visible area outside the box.
            const int32_t l = visible.left, t = visible.top, r = visible.right - 1, btm = visible.bottom - 1;
            if (box.top > t)
                canvas.BlendRect(l, t, r, std::min<int32_t>(box.top - 1, btm), colour, kBoxTintPercent);
            if (box.bottom <= btm)
                canvas.BlendRect(l, std::max<int32_t>(box.bottom, t), r, btm, colour, kBoxTintPercent);
            // The side bands cover only the rows of the box, so the corners are not tinted twice.
            // If the box lies wholly above or below the visible area, no rows remain and they are
            // skipped.
            const int32_t bandTop = std::max<int32_t>(box.top, t), bandBottom = std::min<int32_t>(box.bottom - 1, btm);
            if (bandTop <= bandBottom) {
                if (box.left > l)
                    canvas.BlendRect(l, bandTop, std::min<int32_t>(box.left - 1, r), bandBottom, colour,
                                     kBoxTintPercent);
                if (box.right <= r)
                    canvas.BlendRect(std::max<int32_t>(box.right, l), bandTop, r, bandBottom, colour,
                                     kBoxTintPercent);
            }
        } else {
            frame(box);
        }
    }
    if (m_showTemplateBBox && font && m_currentGlyph >= 0) {
        const int32_t advance = m_advancePos - origin.x;
        // Centres the square on the advance and stands it on the baseline. If the size were 32 and
        // the advance 20, it would start 6 pixels left of the origin and end 6 pixels past the
        // advance.
        const int32_t left = origin.x - (kTemplateBoxSize - advance) / 2;
        const CRect box =
            ImageToViewRect(PixRect{left, origin.y - kTemplateBoxSize, left + kTemplateBoxSize, origin.y});
        if (blend) {
            // Here the inside of the box is tinted, whereas the font box above tints the outside.
            CRect inside = box;
            inside &= visible;
            if (!inside.IsRectEmpty())
                canvas.BlendRect(inside.left, inside.top, inside.right - 1, inside.bottom - 1, colour,
                                 kBoxTintPercent);
        } else {
            frame(box);
        }
    }
    return bitmap;
}

void CGlyphView::GetOutlineColor(uint8_t rgb[3])
{
    const SAppOptions* options = Options();
    ColorRefToRgb(options ? uint32_t(options->Contour) : kDefaultContourColor, rgb);
}

int CGlyphView::GetOutlineStyle()
{
    const SAppOptions* options = Options();
    return options ? options->OutlineStyle : kDefaultOutlineStyle;
}

// TRUE tells Windows that the background is dealt with, so it is not erased before painting, which
// would flicker.
BOOL CGlyphView::OnEraseBkgnd(CDC*) { return TRUE; }

namespace
{
// The glyph view's context menu; its commands go through the window's routing.
const MENUITEMDEF kGlyphContextMenuItems[] = {
    {0, 0, "Glyph"},
    {1, 57634, "&Copy"},
    {1, 57637, "&Paste"},
    {1, 57632, "&Delete"},
    {1, 57642, "Select &All"},
    {1, 3405, "Select In&verse"},
    {1, 3407, "Deselect"},
    {1, 3409, "&Fill Selection"},
    {1, 0, "O&utline"},
    {2, 40512, "&Rasterize"},
    {2, 40513, "&Fill..."},
    {2, 40514, "&Trace Bitmap..."},
    {2, 40515, "Trace Pi&xels"},
    {2, 40516, "&Clear"},
    {1, 0, "&Tools"},
    {2, 40501, "Flip &Horizontal"},
    {2, 40502, "Flip &Vertical"},
    {2, 40505, "Rotate &180\u00B0"},
    {2, 40506, "Rotate &90\u00B0 CW"},
    {2, 40507, "Rotate 90\u00B0 &CCW"},
    {2, 40503, "&Scale..."},
    {2, 40508, "S&lant..."},
    {2, 40509, "Make &Bold..."},
    {2, 40510, "Sh&ift..."},
    {1, 0, nullptr},
    {1, 33026, "Open Font &Window"},
    {1, 3410, "P&roperties..."},
    {-1, 0, nullptr},
};
} // namespace

void CGlyphView::ShowContextMenu(CPoint point)
{
    // Menu 317 is shown by the toolbar kit's context-menu manager at the
    // point in screen coordinates.
    CContextMenuManager::RegisterMenuResource(UINT(kGlyphContextMenu), kGlyphContextMenuItems);
    // The point is a copy, so converting it in place does not affect the caller.
    ClientToScreen(&point);
    ++m_contextMenuRequests;
    CContextMenuManager::ShowForWindow(UINT(kGlyphContextMenu), QPoint(point.x, point.y), this);
}

// ---------------------------------------------------------------- view state

void CGlyphView::WriteState(LStream& stream)
{
    // The selection flag goes first because it decides the layout: the advance position follows
    // only when there is no selection. ReadState must read in this same order.
    const uint8_t selection = HasSelection() ? 1 : 0;
    stream.WriteUInt8(selection);
    if (!selection)
        stream.WriteInt32(m_advancePos);
    CEditableZoomView::WriteState(stream);
}

void CGlyphView::ReadState(LStream& stream)
{
    uint8_t selection = 0;
    stream.ReadUInt8(selection);
    // The view must be in the same selection state as the stored record; a mismatch raises an
    // error before the advance position or the base state is read.
    if ((selection != 0) != (HasSelection() != 0))
        ThrowAssert();
    if (!selection)
        stream.ReadInt32(m_advancePos);
    CEditableZoomView::ReadState(stream);
}

// ---------------------------------------------------------------- pasting and copying

void CGlyphView::GetPastePosition(const PixRect& pastedRect, PixPoint& out)
{
    // Gives the top left corner for the pasted picture. An unknown mode, or one whose image or
    // font is absent, leaves the caller's point as it was.
    const SAppOptions* options = Options();
    const int32_t mode = options ? options->Position : 0;
    const PixPoint origin = GetRulerOrigin();
    const int32_t width = pastedRect.right - pastedRect.left;
    const int32_t height = pastedRect.bottom - pastedRect.top;
    CBmpFont* font = GetGlyphFont();
    switch (mode) {
    case 0:
        // The picture's bottom edge rests on the baseline: with the baseline at 20 and a height of
        // 8 its top is at 12.
        out = PixPoint{origin.x, origin.y - height};
        break;
    case 1:
        // The picture's top edge is placed at the font's ascent, or on the baseline when there is
        // no font.
        out = PixPoint{origin.x, origin.y - (font ? font->GetDimensions().FONT_ASCENT : 0)};
        break;
    case 2:
        if (m_image) {
            // Centred in the whole image: a picture 10 wide in an image from 0 to 30 starts at 10.
            const PixRect b = m_image->Bounds();
            out = PixPoint{b.left + (b.right - b.left - width) / 2, b.top + (b.bottom - b.top - height) / 2};
        }
        break;
    case 3:
        if (font) {
            // Centred in the font's bounding box, which is relative to the origin. A picture
            // larger than the box gives a negative difference and overhangs on both sides.
            const SGlyphRect b = font->GetBoundsRect();
            const int32_t boxWidth = b.right - b.left, boxHeight = b.bottom - b.top;
            out = PixPoint{origin.x + b.left + (boxWidth - width) / 2, origin.y + b.top + (boxHeight - height) / 2};
        }
        break;
    default:
        break;
    }
}

void CGlyphView::WriteRelativeOffset()
{
    if (!m_image)
        return;
    const PixPoint origin = GetRulerOrigin();
    // The corner of the whole image is used unless there is a selection, whose own corner replaces
    // it.
    PixPoint at{m_image->Bounds().left, m_image->Bounds().top};
    if (HasSelection()) {
        const PixRect s = GetSelectionBounds();
        at = PixPoint{s.left, s.top};
    }
    uint8_t bytes[kRelativeOffsetSize];
    // Storing the distance from the origin makes the place portable between glyphs. A corner at 6,
    // 10 with the origin at 4, 20 is stored as 2, -10; in a glyph with its origin at 5, 25 it
    // comes back as 7, 15.
    PutInt32LE(bytes, at.x - origin.x);
    PutInt32LE(bytes + 4, at.y - origin.y);
    SetClipboardData(RegisterClipboardFormat(kRelativeOffsetFormat), bytes, sizeof bytes);
}

bool CGlyphView::ReadRelativeOffset(PixPoint& out)
{
    const UINT format = RegisterClipboardFormat(kRelativeOffsetFormat);
    if (!IsClipboardFormatAvailable(format))
        return false;
    // Readers do not open the clipboard here: opening is for writers, and
    // closing hands the (empty) pending data to the system clipboard. Data
    // that cannot be read gives no result.
    std::vector<uint8_t> data;
    // Outside data: a record of another size is taken as no record.
    if (GetClipboardData(format, data) && data.size() == kRelativeOffsetSize) {
        const PixPoint origin = GetRulerOrigin();
        out = PixPoint{GetInt32LE(data.data()) + origin.x, GetInt32LE(data.data() + 4) + origin.y};
    }
    return true;
}

bool CGlyphView::IsPastePointFixed(const PixPoint& point)
{
    // The paste point is the caller's own variable: a relative offset on the
    // clipboard moves it to the same place relative to this glyph's origin.
    return ReadRelativeOffset(const_cast<PixPoint&>(point));
}

// ---------------------------------------------------------------- tools and commands

CStEditTool* CGlyphView::CreateViewTool(int32_t id)
{
    // The tool attaches itself to this view's hot lines in its constructor, so creating it already
    // has an effect. Null means that the id is not one of this view's tools.
    if (id == kGlyphMetricsToolId)
        return new CGlyphMetricsTool(this, 0);
    return nullptr;
}

CStEditTool* CGlyphView::CreateCustomTool(int32_t id)
{
    // The view's own tools are tried first; other ids are left to the base.
    if (CStEditTool* tool = CreateViewTool(id))
        return tool;
    return CEditableZoomView::CreateCustomTool(id);
}

void CGlyphView::OnMetricsTool() { SelectTool(kGlyphMetricsToolId); }

void CGlyphView::OnUpdateMetricsTool(CCmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    // The tool is offered only when there is an image.
    cmdUI->Enable(m_image != nullptr);
    cmdUI->SetCheck(m_currentTool && m_currentTool->GetToolId() == kGlyphMetricsToolId ? 1 : 0);
}

void CGlyphView::OnUpdateProperties(CCmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    // While the document is busy the command is disabled outright; otherwise the sub-view's
    // general rule decides.
    if (m_pDocument && m_pDocument->IsBusy())
        cmdUI->Enable(FALSE);
    else
        OnUpdateGlyphProperties(cmdUI);
}

void CGlyphView::OnOpenFontWindow()
{
    if (m_pDocument)
        m_pDocument->BringToFront();
}

void CGlyphView::OnUpdateOpenFontWindow(CCmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    // The command needs a document that has a window to bring forward.
    cmdUI->Enable(m_pDocument && m_pDocument->GetWindow() != nullptr);
    cmdUI->SetCheck(0);
}

void CGlyphView::OnSetFocus(CWnd*)
{
    // Tells the document which of its sub-views now has the focus.
    if (m_pDocument)
        m_pDocument->SetActiveSubView(this);
}

// ---------------------------------------------------------------- font-document messages

void CGlyphView::SetWindowTitle(const std::string& text)
{
    // The title belongs to the frame two levels up, the parent of this view's parent; when either
    // is absent nothing is set.
    CWnd* parent = GetParent();
    CWnd* frame = parent ? parent->GetParent() : nullptr;
    if (frame)
        frame->SetWindowText(text.c_str());
}

void CGlyphView::SetCurrentGlyph(int32_t glyph, int32_t code)
{
    // The glyph is loaded before the base is told, so the view already shows it by then.
    SetGlyph(glyph, code, false);
    CFontSubView::SetCurrentGlyph(glyph, code);
}

void CGlyphView::OnGlyphsRenumbered(const GlyphIndexesArray& table)
{
    if (m_currentGlyph < 0)
        return;
    // The table maps old indexes to new ones: if entry 3 holds 7, a view showing 3 now shows 7.
    // The glyph's content is taken as unchanged, so nothing is reloaded; an index beyond the table
    // becomes -1.
    if (m_currentGlyph < table.GetCount())
        m_currentGlyph = table[m_currentGlyph];
    else
        m_currentGlyph = -1;
    m_currentCode = 0;
}

void CGlyphView::OnGlyphChanged(int32_t glyph, int32_t)
{
    // Index -1 stands for a change to all glyphs; a change to another glyph does not concern this
    // view.
    if (glyph != -1 && glyph != m_currentGlyph)
        return;
    // With no glyph a repaint is enough. Otherwise the load is forced, because the index is the
    // same and SetGlyph would return at once.
    if (m_currentGlyph == -1)
        InvalidateClient(1);
    else
        SetGlyph(m_currentGlyph, m_currentCode, true);
}

void CGlyphView::OnGlyphInserted(int32_t glyph)
{
    // A glyph inserted at or before the shown one pushes it up: shown 5 becomes 6 after an
    // insertion at 5, but stays 5 after one at 6.
    if (m_currentGlyph >= 0 && m_currentGlyph >= glyph)
        ++m_currentGlyph;
}

void CGlyphView::OnGlyphDeleted(int32_t glyph)
{
    if (m_currentGlyph < 0)
        return;
    // Deleting the shown glyph empties the view; deleting an earlier one moves the index down so
    // that it still names the same glyph.
    if (glyph == m_currentGlyph)
        DropGlyph();
    else if (glyph < m_currentGlyph)
        --m_currentGlyph;
}

void CGlyphView::OnGlyphsDeleted(const GlyphIndexesArray& list)
{
    if (m_currentGlyph < 0)
        return;
    // The list uses the numbering from before the deletion, so the index is corrected only after
    // the loop; changing it inside would spoil later comparisons. Shown 10 with 2, 7 and 12
    // deleted becomes 8. An index listed twice would be counted twice.
    int32_t below = 0;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        if (list[i] == m_currentGlyph) {
            DropGlyph();
            return;
        }
        if (list[i] < m_currentGlyph)
            ++below;
    }
    m_currentGlyph -= below;
}

void CGlyphView::OnDepthChanged()
{
    // The old pixels belong to the former colour model, so the dirty mark is cleared and the image
    // released; LoadGlyph then builds a new one from the font with its present depth and colour
    // table.
    SetImageDirty(0);
    ResetEditState();
    if (m_image)
        ReleaseImage();
    LoadGlyph();
}

void CGlyphView::OnFontClosing()
{
    // The view must let go of the glyph while the font is closing; a view already empty is left
    // alone.
    if (m_currentGlyph != -1)
        DropGlyph();
}

void CGlyphView::OnFlush()
{
    // Pending pixels go to the font now.
    OnDeferredUpdate();
}

bool CGlyphView::GetSelectedCells(BitSet& set)
{
    if (!m_pDocument)
        return false;
    // The set is emptied even when no glyph is shown, but is left untouched without a document.
    set.ClearAll();
    bool any = false;
    if (m_currentGlyph < 0)
        return false;
    CFontIndex& index = m_pDocument->GetIndex();
    // One glyph can stand in several cells of the index. Each search continues from the cell just
    // found, and a negative result ends the loop.
    for (int32_t cell = index.FindGlyph(m_currentGlyph); cell >= 0; cell = index.FindGlyphFrom(m_currentGlyph, cell)) {
        set.SetBit(cell);
        any = true;
    }
    return any;
}

GlyphIndexEx CGlyphView::GetCurrentEntry()
{
    GlyphIndexEx entry;
    entry.glyph = m_currentGlyph;
    // The code is narrowed to 16 bits, so only its low half survives: 0x10041 would become 0x0041.
    // With no glyph shown the entry's glyph is -1.
    entry.slot = static_cast<uint16_t>(m_currentCode);
    return entry;
}
