// The data exchange of the editable view: copy, cut, paste and erase through
// the clipboard ("CPixMap Data" and the standard bitmap format), image drops
// between editable views, and the rendering of the text tool's text into a
// floating selection.
#include "editing/view/CEditableZoomView.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "app/AppShell.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "core/CCmdUI.h"
#include "core/LHandleStream.h"
#include "core/MemoryHandle.h"
#include "editing/actions/CImageUndoOperations.h"
#include "fontdoc/CFontIndex.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapSerializer.h"
#include "platform/CFrameWnd.h"
#include "platform/Clipboard.h"
#include "platform/GDI.h"
#include "ui/canvas/PixMapDisplay.h"
#include "ui/windows/CFontSubView.h"
#include "ui/windows/UiMessages.h"

namespace {

// The registered pixmap format (registered at start-up; the same name gives
// the same id when asked again).
UINT PixMapFormat()
{
    if (cfPixMapData != 0)
        return cfPixMapData;
    return RegisterClipboardFormat("CPixMap Data");
}

// The PNG bytes of a device bitmap; empty when it cannot be encoded.
QByteArray PngOfBitmap(HBITMAP bitmap)
{
    QByteArray bytes;
    const QImage image = ImageFromBitmap(bitmap);
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        bytes.clear();
    return bytes;
}

// A pixmap record and its mask read from bytes (a damaged record throws).
// The mask is left empty when the record has none.
void ReadPixMapRecord(MemoryHandle* handle, CPixMap& image, CPixMap& mask)
{
    LHandleStream stream(handle);
    ReadPixMapFromStream(image, stream, &mask);
}

// A copy of the bytes in a memory block of our own.
MemoryHandle* HandleOfBytes(const std::vector<uint8_t>& bytes)
{
    MemoryHandle* handle = AllocMemoryHandle(uint32_t(bytes.size()));
    if (!bytes.empty())
        std::memcpy(handle->data, bytes.data(), bytes.size());
    return handle;
}

} // namespace

// ---------------------------------------------------------------- clipboard

void CEditableZoomView::OnUpdatePaste(CCmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->Enable(IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(PixMapFormat()));
}

void CEditableZoomView::Copy()
{
    if (!m_image)
        return;
    if (!::OpenClipboard())
        return;
    HBITMAP bitmap = nullptr;
    try {
        if (::EmptyClipboard()) {
            OnBeforeCopy();
            LHandleStream stream;
            if (HasSelection()) {
                m_selection.WriteClipboardRecord(stream);
                bitmap = m_selection.CreateBitmap();
            } else {
                if (const int16_t error = WritePixMapToStream(*m_image, stream, nullptr))
                    throw error;
                bitmap = CreatePixMapBitmap(*m_image);
            }
            PutHandleOnClipboard(PixMapFormat(), stream.GetDataHandle());
            if (bitmap) {
                const QByteArray png = PngOfBitmap(bitmap);
                if (!png.isEmpty())
                    ::SetClipboardData(CF_BITMAP, png.constData(), size_t(png.size()));
            }
        }
    } catch (...) {
        if (bitmap)
            ::DeleteObject(bitmap);
        ::CloseClipboard();
        throw;
    }
    if (bitmap)
        ::DeleteObject(bitmap);
    ::CloseClipboard();
}

void CEditableZoomView::Cut()
{
    Copy();
    Erase();
}

void CEditableZoomView::Erase()
{
    if (!m_image)
        return;
    if (HasSelection()) {
        AddUndoOperation(new CSelectionOperation(this, true));
        m_selection.EraseFloating();
    } else {
        AddUndoOperation(new CFullImageOperation(this));
        m_image->EraseToWhite();
        InvalidateImageRect(m_image->Bounds());
    }
    SetImageDirty(1);
}

// The image pixel under the pointer: the client point under the cursor (the
// client's top left when the cursor is outside), moved into the zoomed image.
static PixPoint PointerImagePixel(CEditableZoomView& view)
{
    CPoint cursor(0, 0);
    if (view.IsWindow()) {
        ::GetCursorPos(&cursor);
        view.ScreenToClient(&cursor);
        const CRect client = view.GetClientRect();
        if (!client.PtInRect(cursor))
            cursor = CPoint(client.left, client.top);
    }
    return view.ViewToImageSize(view.ClientToZoomed(ToPixPoint(cursor)));
}

void CEditableZoomView::Paste()
{
    // Pasting places a floating selection, which needs an image.
    if (!m_image)
        return;
    PixPoint point = PointerImagePixel(*this);
    const bool fixed = IsPastePointFixed(point);
    const UINT format = PixMapFormat();
    if (IsClipboardFormatAvailable(format)) {
        // The clipboard is only read here: our bytes are copied out of it at once.
        std::vector<uint8_t> bytes;
        // A record beyond what a memory block can hold is refused.
        if (!GetClipboardData(format, bytes) || bytes.empty() || bytes.size() > 0x7FFFFFFFu)
            return;
        CPixMap image;
        CPixMap mask;
        mask.SetAlphaFlags(true);
        try {
            ReadPixMapRecord(HandleOfBytes(bytes), image, mask);
        } catch (...) {
            // A damaged record: the paste is abandoned.
            return;
        }
        if (image.IsEmpty())
            return;
        if (!fixed) {
            PixRect bounds = image.Bounds();
            AdjustPastePosition(bounds, point);
        }
        PasteImage(image, point, mask.IsEmpty() ? nullptr : &mask);
        SetImageDirty(1);
        return;
    }
    if (IsClipboardFormatAvailable(CF_BITMAP)) {
        std::vector<uint8_t> bytes;
        if (!GetClipboardData(CF_BITMAP, bytes) || bytes.empty() || bytes.size() > 0x7FFFFFFFu)
            return;
        QImage decoded;
        if (!decoded.loadFromData(bytes.data(), int(bytes.size()), "PNG") ||
            decoded.isNull())
            return;
        HBITMAP bitmap = CreateBitmapFromImage(decoded.convertToFormat(QImage::Format_ARGB32));
        if (!bitmap)
            return;
        PixRect bounds{0, 0, decoded.width(), decoded.height()};
        AdjustPastePosition(bounds, point);
        try {
            PasteBitmap(bitmap, point);
        } catch (...) {
            ::DeleteObject(bitmap);
            throw;
        }
        ::DeleteObject(bitmap);
        SetImageDirty(1);
    }
}

void CEditableZoomView::PasteImage(const CPixMap& image, const PixPoint& point, const CPixMap* mask)
{
    if (!m_image)
        return;
    AddUndoOperation(new CPasteOperation(this));
    m_selection.PlaceFloating(image, point, mask, false, false, false);
    SetImageDirty(1);
    m_toolAfterPastePending = 1;
}

void CEditableZoomView::PasteBitmap(HBITMAP bitmap, const PixPoint& point)
{
    if (!bitmap || !m_image)
        return;
    AddUndoOperation(new CPasteOperation(this));
    m_selection.PlaceBitmap(bitmap, point);
    SetImageDirty(1);
    const int32_t tool = GetToolAfterPaste();
    if (tool != 0) {
        m_savedToolId = 0;
        SelectTool(tool);
    }
}

// ---------------------------------------------------------------- drag and drop

LRESULT CEditableZoomView::OnDragAccept(WPARAM kind, LPARAM)
{
    return int(kind) == kDragKindEditImage || int(kind) == kDragKindGlyph ? DRAG_ACCEPT : 0;
}

LRESULT CEditableZoomView::OnDragEnter(WPARAM, LPARAM)
{
    // The view's frame comes to the front (an MDI child is activated).
    if (auto* child = dynamic_cast<CMDIChildWnd*>(GetParentFrame()))
        child->MDIActivate();
    return 0;
}

LRESULT CEditableZoomView::OnDragGetData(WPARAM query, LPARAM)
{
    switch (query) {
    case 1:
    case 1001: return reinterpret_cast<LRESULT>(m_dragData[0]);
    case 2:
    case 1002: return reinterpret_cast<LRESULT>(m_dragData[1]);
    case 3:
    case 1003: return reinterpret_cast<LRESULT>(m_dragData[2]);
    case kDragQuerySelectionData: {
        if (!HasSelection())
            return 0;
        LHandleStream stream;
        m_selection.WriteClipboardRecord(stream);
        // The receiver owns and frees the block.
        return reinterpret_cast<LRESULT>(stream.DetachDataHandle());
    }
    default: return 0;
    }
}

// The bitmap of the first glyph a font view drags, in the source font's
// depth and colours; null for a cell without a glyph or an empty bitmap.
static std::unique_ptr<CPixMap> DraggedGlyphPixMap(CWnd* source)
{
    auto* view = dynamic_cast<CFontSubView*>(source);
    const CFontIndex* index = view ? view->GetFontIndex() : nullptr;
    CBmpFont* font = index ? index->GetFont() : nullptr;
    const std::vector<int32_t>& block = CFontSubView::GlyphDragList();
    if (!font || block.size() < 4 || block[2] <= 0)
        return nullptr;
    const int32_t number = index->GetEntry(block[3]).glyph;
    if (number < 0 || number >= font->GetGlyphCount())
        return nullptr;
    const CGlyph* glyph = font->GetGlyph(number);
    if (!glyph || glyph->GetWidth() == 0 || glyph->GetHeight() == 0)
        return nullptr;
    const SGlyphRect r = glyph->GetBoundsRect();
    auto pixmap = std::make_unique<CPixMap>(PixRect{0, 0, glyph->GetWidth(), glyph->GetHeight()}, font->GetDepth(),
                                            font->GetPixColorTable(), 0, nullptr, false);
    font->RenderGlyphAt(number, -r.left, -r.top, *pixmap);
    return pixmap;
}

// The image pixel under the pointer, kept inside the image.
static PixPoint DropPoint(CEditableZoomView& view, const CPixMap& image)
{
    PixPoint point = PointerImagePixel(view);
    point.x = std::clamp(point.x, 0, std::max(0, image.Width() - 1));
    point.y = std::clamp(point.y, 0, std::max(0, image.Height() - 1));
    return point;
}

LRESULT CEditableZoomView::OnDrop(WPARAM kind, LPARAM)
{
    if (!m_image || !m_dragPartner)
        return 0;
    if (int(kind) == kDragKindGlyph) {
        std::unique_ptr<CPixMap> glyph = DraggedGlyphPixMap(m_dragPartner);
        if (glyph) {
            PasteImage(*glyph, DropPoint(*this, *m_image), nullptr);
            if (IsWindow())
                SetFocus();
        }
        return 0;
    }
    if (int(kind) != kDragKindEditImage)
        return 0;
    auto* handle = reinterpret_cast<MemoryHandle*>(
        m_dragPartner->SendMessage(WM_DRAG_INFO, kDragQuerySelectionData, reinterpret_cast<LPARAM>(this)));
    if (!handle)
        return 0;
    CPixMap image;
    CPixMap mask;
    mask.SetAlphaFlags(true);
    try {
        ReadPixMapRecord(handle, image, mask);
    } catch (...) {
        return 0;
    }
    if (image.IsEmpty())
        return 0;
    PasteImage(image, DropPoint(*this, *m_image), mask.IsEmpty() ? nullptr : &mask);
    if (IsWindow())
        SetFocus();
    return 0;
}

// ---------------------------------------------------------------- text of the text tool

void CEditableZoomView::SetTextFont(const LOGFONTA& logFont)
{
    m_textLogFont = logFont;
    m_textLogFont.lfQuality = ANTIALIASED_QUALITY;
    if (m_textFont)
        ::DeleteObject(m_textFont);
    m_textFont = ::CreateFontIndirectA(&m_textLogFont);
    if (!m_text.empty()) {
        if (m_textTimerOn) {
            KillTimer(kEditTextTimer);
            m_textTimerOn = 0;
        }
        RenderText(m_text, false);
    }
}

void CEditableZoomView::RerenderText()
{
    if (!m_text.empty())
        RenderText(m_text, false);
}

PixRect CEditableZoomView::MeasureText(const std::string& text, HFONT font, int32_t& lineHeight)
{
    TEXTMETRICA metrics{};
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    ::GetTextMetricsA(dc, &metrics);
    if (old)
        ::SelectObject(dc, old);
    ::DeleteDC(dc);
    lineHeight = std::max<int32_t>(1, metrics.tmHeight);

    // Carriage return and line feed each end a line; a last line without
    // a break counts too.
    int64_t lines = 0, longest = 0, current = 0;
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            ++lines;
            longest = std::max(longest, current);
            current = 0;
        } else {
            ++current;
        }
    }
    if (current > 0) {
        ++lines;
        longest = std::max(longest, current);
    }
    const int64_t width = std::max<int64_t>(1, longest * int64_t(std::max<LONG>(0, metrics.tmMaxCharWidth))) * 2;
    const int64_t height = std::max<int64_t>(std::max<int64_t>(lines * lineHeight, lineHeight), 1);
    constexpr int64_t kLimit = 0x7FFFFFFF;
    return PixRect{0, 0, int32_t(std::min(width, kLimit)), int32_t(std::min(height, kLimit))};
}

void CEditableZoomView::RenderText(const std::string& text, bool deferred)
{
    m_text = text;
    if (deferred) {
        if (m_textTimerOn)
            KillTimer(kEditTextTimer);
        StartTextTimer();
        return;
    }
    if (m_textTimerOn) {
        KillTimer(kEditTextTimer);
        m_textTimerOn = 0;
    }
    if (!m_image)
        return;
    int32_t lineHeight = 1;
    const PixRect measured = MeasureText(text, m_textFont, lineHeight);

    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = m_textFont ? ::SelectObject(dc, m_textFont) : nullptr;
    RECT calc{0, 0, measured.right, measured.bottom};
    if (!text.empty())
        ::DrawTextA(dc, text.c_str(), int(text.size()), &calc, DT_CALCRECT | DT_NOPREFIX);
    const int32_t width = std::clamp<int32_t>(calc.right - calc.left, 1, 0x4000);
    const int32_t height = std::clamp<int32_t>(calc.bottom - calc.top, 1, 0x4000);
    HBITMAP bitmap = ::CreateBitmap(width, height, 1, 32, nullptr);
    std::unique_ptr<CPixMap> pixels;
    if (bitmap) {
        HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
        ::PatBlt(dc, 0, 0, width, height, WHITENESS);
        ::SetTextColor(dc, RGB(0, 0, 0));
        ::SetBkMode(dc, TRANSPARENT);
        RECT box{0, 0, width, height};
        if (!text.empty())
            ::DrawTextA(dc, text.c_str(), int(text.size()), &box, DT_NOPREFIX);
        ::SelectObject(dc, oldBitmap);
        pixels.reset(NewPixMapFromBitmap(bitmap, true, true));
        ::DeleteObject(bitmap);
    }
    if (oldFont)
        ::SelectObject(dc, oldFont);
    ::DeleteDC(dc);
    if (!pixels)
        return;

    // Ink of the current colour, its darkness as coverage.
    CPixMap ink(pixels->Bounds(), 32, nullptr, 0, nullptr, false);
    ink.CopyConvertedFrom(*pixels, RGBAColor(kTransparentWhite));
    ink.fForeColor = GetCurrentColor();
    ink.MakeAlphaFromInk(1);

    PixPoint position;
    if (HasSelection()) {
        const PixRect bounds = GetSelectionBounds();
        position = PixPoint{bounds.left, bounds.top};
    } else {
        position = PixPoint{m_textAnchor.x, m_textAnchor.y - lineHeight};
        AddUndoOperation(new CPasteOperation(this));
    }
    m_selection.PlaceFloating(ink, position, nullptr, true, true, true);
    SetImageDirty(1);
}
