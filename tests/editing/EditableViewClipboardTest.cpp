// The editable view's data exchange: copy, cut, erase and paste through the
// platform clipboard, drops of images between two views, and the text tool's
// text measured and rendered into a floating selection.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <vector>

#include "app/SAppOptions.h"
#include "core/CCmdUI.h"
#include "core/LHandleStream.h"
#include "core/MemoryHandle.h"
#include "editing/tools/CStEditTool.h"
#include "editing/view/CEditableZoomView.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapSerializer.h"
#include "platform/CWnd.h"
#include "platform/GDI.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawResources.h"

namespace {

// The format of the program's own record, which Copy puts on the clipboard next to the PNG. The
// tests build and read clipboard data under the same name.
constexpr const char* kRecordMime = "application/x-pixmarque-cpixmap-data";

class ClipView : public CEditableZoomView
{
public:
    void FillNewImage(const PixRect&) override {}
    // Only the select tool: the tests look at the pixels, not at tools.
    CStEditTool* CreateCustomTool(int32_t) override { return nullptr; }
};

// Creates the application and the draw resources in a constructor, so that a fixture can have this
// done before its windows are constructed, simply by declaring it as an earlier member.
struct AppFirst
{
    AppFirst()
    {
        TestApp();
        InstallDrawResources(nullptr);
    }
};

uint32_t Colour(int x, int y, uint32_t salt = 0x40)
{
    // Position goes into red and green, the salt into blue: (2, 1) gives red 50, green 30, so
    // 0xFF321E40. Up to coordinate 12 (value 250) the positions have distinct colours. Beyond that
    // the extra bits are OR-ed into the next channel, as in the 60 x 40 image, but a call with the
    // same arguments still gives the same colour. The salt tells pixels of one image from those of
    // another.
    return 0xFF000000u | uint32_t(x * 20 + 10) << 16 | uint32_t(y * 20 + 10) << 8 | salt;
}

CPixMap* NewImage(int w, int h, uint32_t salt = 0x40)
{
    // The result is a raw pointer: callers either hand it to a view with SetImage or wrap it in a
    // unique_ptr.
    auto* image = new CPixMap(PixRect{0, 0, w, h}, 32, nullptr, 0, nullptr, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->SetPixel(x, y, Colour(x, y, salt));
    return image;
}

std::vector<uint32_t> Pixels(const CPixMap& p)
{
    // Row by row from the top-left of the bounds, so pixel (x, y) of an image at the origin has
    // index y * width + x. The bounds themselves are not part of the result; tests that care about
    // position check them separately.
    std::vector<uint32_t> out;
    for (int32_t y = p.Bounds().top; y < p.Bounds().bottom; ++y)
        for (int32_t x = p.Bounds().left; x < p.Bounds().right; ++x)
            out.push_back(p.GetPixel(x, y));
    return out;
}

QByteArray RecordBytes(const CPixMap& pixmap, const CPixMap* mask)
{
    LHandleStream stream;
    // EXPECT is used because an ASSERT can't return from a function that has a result.
    EXPECT_EQ(WritePixMapToStream(pixmap, stream, mask), 0);
    MemoryHandle* h = stream.GetDataHandle();
    // QByteArray copies the bytes, so the result stays valid after the stream has gone.
    return QByteArray(static_cast<const char*>(h->data), qsizetype(h->size));
}

QByteArray PngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void SetClipboard(const QByteArray* record, const QByteArray* png)
{
    // The clipboard takes ownership of the mime data, so it is not deleted here. A null argument
    // leaves its format out, and formats from an earlier call are gone, since the whole content is
    // replaced.
    auto* data = new QMimeData;
    if (record)
        data->setData(kRecordMime, *record);
    if (png)
        data->setData("image/png", *png);
    QGuiApplication::clipboard()->setMimeData(data);
}

QByteArray ClipboardBytes(const char* mime)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // A missing format gives an empty array, which is why the tests check isEmpty before reading
    // the first byte.
    return data && data->hasFormat(mime) ? data->data(mime) : QByteArray();
}

// Reads a pixmap record and its mask (the whole rectangle when it has none).
void ReadRecord(const QByteArray& bytes, CPixMap& image, CPixMap& mask)
{
    // The stream reads from a memory handle, so the clipboard bytes are copied into a new one
    // first.
    MemoryHandle* handle = AllocMemoryHandle(uint32_t(bytes.size()));
    memcpy(handle->data, bytes.constData(), size_t(bytes.size()));
    LHandleStream stream(handle);
    mask.SetAlphaFlags(true);
    ReadPixMapFromStream(image, stream, &mask);
}

// Two views can share one host window. Each test gets the first; the second is created just for
// the drag test. The clipboard, the undo limit and the views' program state outlive a test, so
// SetUp and TearDown bring them to a known state.
class EditableViewClipboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared state is reset before the first window is created, so the new view does not
        // start with leftovers of an earlier test.
        CEditableZoomView::ResetProgramState();
        CZoomView::SetCurrentDrawMode(0);
        // The limit is a shared value reached through a pointer. It is saved here and set to 50,
        // far above what these tests record, so no record drops out while they count; TearDown
        // writes the old value back.
        m_savedLevels = *UndoLimits::ViewLevels();
        *UndoLimits::ViewLevels() = 50;
        // The host is a real, visible window, because the paste and drop tests turn view points
        // into screen positions for the pointer.
        host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0);
        host.ShowWindow(SW_SHOW);
        Make(view, 10);
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        view.OnDestroyView();
        // Most tests leave the second view without a window, and then there is nothing to destroy.
        if (source.IsWindow())
            source.OnDestroyView();
        *UndoLimits::ViewLevels() = m_savedLevels;
        CEditableZoomView::ResetProgramState();
        QGuiApplication::clipboard()->clear();
    }
    void Make(ClipView& v, int left)
    {
        // Both views are 100 x 100. With left edges at 10 and 200 they don't overlap, so a pointer
        // position belongs to at most one of them.
        v.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(left, 10, left + 100, 110), &host, 3);
        // Sends the size explicitly, width in the low word and height in the high word, so the
        // view has its 100 x 100 client area before an image is set.
        v.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 100));
    }
    // Puts the pointer over a client point of a view.
    static void PointAt(ClipView& v, int x, int y)
    {
        // The pointer is set in screen coordinates, while the tests think in client points, hence
        // the conversion.
        CPoint p(x, y);
        v.ClientToScreen(&p);
        ::SetCursorPos(p.x, p.y);
    }
    // Puts the pointer over an image pixel of a view.
    static void PointAtPixel(ClipView& v, int px, int py)
    {
        // Uses the view's own mapping, so the tests need not know the zoom or where the image sits
        // in the window.
        const PixPoint c = v.ImageToViewPoint(PixPoint{px, py});
        PointAt(v, c.x, c.y);
    }
    int UndoCount() { return view.GetUndoList()->GetCount(); }
    bool Undo() { return view.GetUndoList()->Undo(); }

    // Members are constructed in the order of declaration and destroyed in reverse. The
    // application must come first and the host before its views; moving one of these lines changes
    // that order.
    AppFirst app;
    SAppOptions options;
    CWnd host;
    ClipView view;
    ClipView source;

private:
    int32_t m_savedLevels = 0;
};

} // namespace

TEST_F(EditableViewClipboard, CopyWithoutSelectionPutsTheWholeImage)
{
    view.SetImage(NewImage(6, 4), 0, 0, 1, 1);
    view.Copy();
    const QByteArray record = ClipboardBytes(kRecordMime);
    const QByteArray png = ClipboardBytes("image/png");
    ASSERT_FALSE(record.isEmpty());
    ASSERT_FALSE(png.isEmpty());

    // The standard bitmap, read by Qt's own PNG decoder.
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(png, "PNG"));
    ASSERT_EQ(decoded.width(), 6);
    ASSERT_EQ(decoded.height(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(decoded.pixel(x, y), Colour(x, y)) << x << "," << y;

    // The record is read back through the serializer and must match the view's image in place and
    // pixels, not just in size.
    CPixMap image, mask;
    ReadRecord(record, image, mask);
    EXPECT_EQ(image.Bounds(), (PixRect{0, 0, 6, 4}));
    EXPECT_EQ(Pixels(image), Pixels(*view.GetImage()));
    EXPECT_EQ(record[0], 0); // no mask follows

    CCmdUI ui(kEditCmdPaste);
    // Asks through the command route, as a menu would; the copied data alone must be enough to
    // enable Paste.
    view.OnCmdMsg(kEditCmdPaste, CN_UPDATE_COMMAND_UI, &ui);
    EXPECT_TRUE(ui.IsEnabled());
}

TEST_F(EditableViewClipboard, CopyWithSelectionPutsTheFloatingPixelsAndTheirMask)
{
    view.SetImage(NewImage(8, 8), 0, 0, 1, 1);
    view.SelectRect(PixRect{1, 2, 4, 5}, kCombineReplace);
    // The two rectangles share pixel (3, 4), and their union has the bounds {1, 2, 6, 6}. The
    // union is not a rectangle: (5, 2), for instance, lies within the bounds but is unselected, so
    // the mask has real work to do.
    view.SelectRect(PixRect{3, 4, 6, 6}, kCombineAdd);
    view.Copy();
    CPixMap image, mask;
    const QByteArray record = ClipboardBytes(kRecordMime);
    ASSERT_FALSE(record.isEmpty());
    EXPECT_EQ(record[0], 1); // a mask follows
    ReadRecord(record, image, mask);
    EXPECT_EQ(image.Bounds(), (PixRect{1, 2, 6, 6}));
    ASSERT_FALSE(mask.IsEmpty());
    EXPECT_EQ(mask.Bounds(), (PixRect{1, 2, 6, 6}));
    for (int y = 2; y < 6; ++y)
        for (int x = 1; x < 6; ++x) {
            const bool selected = (x < 4 && y < 5) || (x >= 3 && y >= 4);
            EXPECT_EQ(mask.GetPixel(x, y) != 0, selected) << x << "," << y;
            // Image pixels outside the mask are left unchecked, as their value is of no account
            // there.
            if (selected) {
                EXPECT_EQ(image.GetPixel(x, y), Colour(x, y)) << x << "," << y;
            }
        }
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(ClipboardBytes("image/png"), "PNG"));
    // The PNG has the size of the selection's bounds, 6 - 1 = 5 by 6 - 2 = 4, not that of the 8 x
    // 8 image.
    EXPECT_EQ(decoded.width(), 5);
    EXPECT_EQ(decoded.height(), 4);
}

TEST_F(EditableViewClipboard, PasteTakesTheRecordBeforeTheBitmapAtThePointer)
{
    view.SetImage(NewImage(10, 10), 0, 0, 1, 1);
    std::unique_ptr<CPixMap> piece(NewImage(3, 2, 0x99));
    const QByteArray record = RecordBytes(*piece, nullptr);
    // The bitmap differs from the record in size and colour. Pasted at (4, 5), it would give the
    // bounds {4, 5, 8, 9} instead of {4, 5, 7, 7}, so the result shows which format was used.
    QImage other(4, 4, QImage::Format_ARGB32);
    other.fill(0xFF0000FFu);
    const QByteArray png = PngBytes(other);
    SetClipboard(&record, &png);

    // With 0 the tool change stays pending after the paste, as checked below; the test with 1
    // expects it at once.
    options.Tool = 0;
    PointAtPixel(view, 4, 5);
    EXPECT_TRUE(view.OnCmdMsg(kEditCmdPaste, CN_COMMAND, nullptr));
    ASSERT_TRUE(view.HasSelection());
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{4, 5, 7, 7}));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(view.GetImage()->GetPixel(4 + x, 5 + y), Colour(x, y, 0x99)) << x << "," << y;
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_TRUE(view.IsImageDirty());
    EXPECT_TRUE(view.IsToolAfterPastePending());

    // One undo takes the paste away.
    ASSERT_TRUE(Undo());
    EXPECT_FALSE(view.HasSelection());
    // Colour depends on nothing but its arguments, so a fresh image serves as the reference for
    // the state before the paste.
    std::unique_ptr<CPixMap> original(NewImage(10, 10));
    EXPECT_EQ(Pixels(*view.GetImage()), Pixels(*original));
}

TEST_F(EditableViewClipboard, PasteWithThePointerOutsideGoesToTheVisibleTopLeft)
{
    view.SetImage(NewImage(10, 10), 0, 0, 1, 1);
    view.SetZoomCode(4);
    view.SetImage(NewImage(10, 10), 0, 0, 1, 1);
    std::unique_ptr<CPixMap> piece(NewImage(2, 2, 0x77));
    const QByteArray record = RecordBytes(*piece, nullptr);
    SetClipboard(&record, nullptr);
    ::SetCursorPos(-1000, -1000);
    view.Paste();
    ASSERT_TRUE(view.HasSelection());
    // The view itself says which image pixel is at its top-left corner, so the expected place
    // follows the zoom without a fixed number.
    const PixPoint corner = view.ViewToImagePoint(PixPoint{0, 0});
    const PixRect bounds = view.GetSelectionBounds();
    EXPECT_EQ(bounds.left, corner.x);
    EXPECT_EQ(bounds.top, corner.y);
    EXPECT_EQ(bounds.right - bounds.left, 2);
}

TEST_F(EditableViewClipboard, PasteOfAStandardBitmapWithItsToolAtOnce)
{
    view.SetImage(NewImage(10, 10), 0, 0, 1, 1);
    // Starts from another tool than the one expected at the end, so the check of the tool id can
    // fail if the paste switches nothing.
    view.SelectTool(3305);
    QImage picture(3, 2, QImage::Format_ARGB32);
    // The pixels are opaque and PNG is lossless, so exact equality can be asked for afterwards.
    // Pixel (2, 1), for example, has red 160, green 90 and blue 17.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.setPixel(x, y, 0xFF000000u | uint32_t(x * 80) << 16 | uint32_t(y * 90) << 8 | 0x11);
    const QByteArray png = PngBytes(picture);
    SetClipboard(nullptr, &png);
    CCmdUI ui(kEditCmdPaste);
    view.OnUpdatePaste(&ui);
    EXPECT_TRUE(ui.IsEnabled());

    options.Tool = 1;
    PointAtPixel(view, 2, 3);
    view.Paste();
    ASSERT_TRUE(view.HasSelection());
    // The 3 x 2 picture with its top-left at pixel (2, 3) ends at (5, 5).
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{2, 3, 5, 5}));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(view.GetImage()->GetPixel(2 + x, 3 + y), uint32_t(picture.pixel(x, y))) << x << "," << y;
    EXPECT_EQ(view.GetCurrentTool()->GetToolId(), 1436);
    EXPECT_FALSE(view.IsToolAfterPastePending());
    EXPECT_EQ(UndoCount(), 1);
}

TEST_F(EditableViewClipboard, DamagedOrMissingDataPastesNothing)
{
    view.SetImage(NewImage(6, 6), 0, 0, 1, 1);
    CCmdUI ui(kEditCmdPaste);
    view.OnUpdatePaste(&ui);
    EXPECT_FALSE(ui.IsEnabled());
    // Paste is called although the command is disabled; the method has to cope with an empty
    // clipboard itself.
    view.Paste();
    EXPECT_FALSE(view.HasSelection());

    std::unique_ptr<CPixMap> piece(NewImage(3, 3));
    const QByteArray whole = RecordBytes(*piece, nullptr);
    // The cases are a record cut in half, its first byte alone, 40 bytes of 0xFF, and three bytes
    // whose first announces a mask. The last one passes its length, because the zero in the middle
    // would otherwise end the string.
    const QByteArray damaged[] = {
        whole.left(whole.size() / 2),
        whole.left(1),
        QByteArray(40, char(0xFF)),
        QByteArray("\x01\x00\x20", 3),
    };
    for (const QByteArray& bytes : damaged) {
        SetClipboard(&bytes, nullptr);
        view.Paste();
        EXPECT_FALSE(view.HasSelection());
        // A failed paste must not leave an empty record; the view is shared by all the cases, so a
        // record from one would show up in the next as well.
        EXPECT_EQ(UndoCount(), 0);
    }
    // The format is present but can't be decoded, unlike the empty clipboard above, where no
    // format is offered.
    const QByteArray notPng("not a picture");
    SetClipboard(nullptr, &notPng);
    view.Paste();
    EXPECT_FALSE(view.HasSelection());
    EXPECT_EQ(UndoCount(), 0);
}

TEST_F(EditableViewClipboard, CutOfASelectionErasesItsPixelsAndOneUndoBringsThemBack)
{
    view.SetImage(NewImage(8, 8), 0, 0, 1, 1);
    const std::vector<uint32_t> before = Pixels(*view.GetImage());
    view.SelectRect(PixRect{2, 2, 5, 6}, kCombineReplace);
    // Read after the selection was made, so the difference of one below belongs to the cut alone.
    const int records = UndoCount();
    view.OnCmdMsg(kEditCmdCut, CN_COMMAND, nullptr);
    ASSERT_FALSE(ClipboardBytes(kRecordMime).isEmpty());
    ASSERT_TRUE(view.HasSelection());
    // Cutting empties the selected pixels but keeps the selection itself, with the same bounds.
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{2, 2, 5, 6}));
    EXPECT_EQ(UndoCount(), records + 1);
    const CPixMap& image = *view.GetImage();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 2 && y < 6;
            if (inside) {
                // The test asks for a changed pixel without fixing the erased value; outside the
                // selection the pixels must be exactly as before.
                EXPECT_NE(image.GetPixel(x, y), before[size_t(y * 8 + x)]) << x << "," << y;
            } else {
                EXPECT_EQ(image.GetPixel(x, y), before[size_t(y * 8 + x)]) << x << "," << y;
            }
        }
    ASSERT_TRUE(Undo());
    EXPECT_TRUE(view.HasSelection());
    EXPECT_EQ(Pixels(*view.GetImage()), before);
}

TEST_F(EditableViewClipboard, EraseOfTheWholeImageWithUndo)
{
    view.SetImage(NewImage(5, 4), 0, 0, 1, 1);
    const std::vector<uint32_t> before = Pixels(*view.GetImage());
    // Without a selection the command applies to the whole image.
    view.OnCmdMsg(kEditCmdErase, CN_COMMAND, nullptr);
    for (uint32_t p : Pixels(*view.GetImage()))
        ASSERT_EQ(p & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_TRUE(view.IsImageDirty());
    EXPECT_EQ(UndoCount(), 1);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Pixels(*view.GetImage()), before);
}

TEST_F(EditableViewClipboard, ImagesDropFromAnotherViewAtThePointerClamped)
{
    Make(source, 200);
    source.SetImage(NewImage(8, 8, 0x55), 0, 0, 1, 1);
    view.SetImage(NewImage(10, 10), 0, 0, 1, 1);

    // The view accepts kinds 1007 and 1002 and answers 0 to 1006, the same kind that is dropped at
    // the end without effect.
    EXPECT_EQ(view.SendMessage(WM_DRAG_QUERY, 1007, 0), DRAG_ACCEPT);
    EXPECT_EQ(view.SendMessage(WM_DRAG_QUERY, 1002, 0), DRAG_ACCEPT);
    EXPECT_EQ(view.SendMessage(WM_DRAG_QUERY, 1006, 0), 0);
    // Nothing selected in the source: nothing to hand over.
    EXPECT_EQ(source.SendMessage(WM_DRAG_INFO, 1011, 0), 0);
    // Just the address of this variable matters: the source must hand it back unchanged for 1001
    // and 1, and 0 for 2.
    int marker = 0;
    source.SetDragData(0, &marker);
    EXPECT_EQ(source.SendMessage(WM_DRAG_INFO, 1001, 0), reinterpret_cast<LRESULT>(&marker));
    EXPECT_EQ(source.SendMessage(WM_DRAG_INFO, 1, 0), reinterpret_cast<LRESULT>(&marker));
    EXPECT_EQ(source.SendMessage(WM_DRAG_INFO, 2, 0), 0);

    source.SelectRect(PixRect{1, 1, 3, 4}, kCombineReplace);
    // Names the source window to the view before the drop. The pointer is cast to CWnd* first,
    // because an LPARAM carries no type and a base class pointer may differ from the object's own
    // address.
    view.SendMessage(WM_DRAG_END, 0, reinterpret_cast<LPARAM>(static_cast<CWnd*>(&source)));
    PointAtPixel(view, 6, 2);
    view.SendMessage(WM_DRAG_DROP, 1007, 0);
    ASSERT_TRUE(view.HasSelection());
    // The source selection is 2 x 3 pixels; put down at (6, 2) it ends at (8, 5). The salt 0x55
    // below proves that the pixels are the source's, starting at its pixel (1, 1).
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{6, 2, 8, 5}));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(view.GetImage()->GetPixel(6 + x, 2 + y), Colour(1 + x, 1 + y, 0x55)) << x << "," << y;
    EXPECT_EQ(UndoCount(), 1);

    // Far outside the image the point is clamped into it.
    view.SaveSelectionUndo();
    // Client point (99, 99) is the last one of the 100 x 100 view and lies beyond the 10 x 10
    // image. Clamping gives pixel (9, 9), and the dropped piece may stick out over the edge.
    PointAt(view, 99, 99);
    view.SendMessage(WM_DRAG_DROP, 1007, 0);
    ASSERT_TRUE(view.HasSelection());
    const PixRect bounds = view.GetSelectionBounds();
    EXPECT_EQ(bounds.left, 9);
    EXPECT_EQ(bounds.top, 9);

    // Other kinds drop nothing.
    view.SaveSelectionUndo();
    // Read after SaveSelectionUndo, since that call may add a record of its own, which must not be
    // blamed on the drop.
    const int records = UndoCount();
    view.SendMessage(WM_DRAG_DROP, 1006, 0);
    EXPECT_FALSE(view.HasSelection());
    EXPECT_EQ(UndoCount(), records);
}

TEST_F(EditableViewClipboard, TextMeasuresByLinesAndTheWidestCharacter)
{
    LOGFONTA lf{};
    lf.SetFace("DejaVu Sans");
    // A negative height asks GDI for the character height without the internal leading; the
    // resulting line height is read from the metrics below.
    lf.lfHeight = -14;
    HFONT font = ::CreateFontIndirectA(&lf);
    ASSERT_NE(font, nullptr);
    TEXTMETRICA tm{};
    HDC dc = ::CreateCompatibleDC(nullptr);
    // The previous font is kept so that it can be selected back: a font should not be deleted
    // while it is selected in a device context.
    HGDIOBJ old = ::SelectObject(dc, font);
    ::GetTextMetricsA(dc, &tm);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ASSERT_GT(tm.tmHeight, 0);
    ASSERT_GT(tm.tmMaxCharWidth, 0);
    // The expected sizes are built from the metrics of the font actually created, so the test does
    // not depend on one font file.
    const int32_t lh = tm.tmHeight, mw = tm.tmMaxCharWidth;

    // The width is twice the longest line's character count times the widest character, or 2
    // without characters. "\r" and "\n" each break a line, so "ab\r\ncd" is three lines high. A
    // break at the very end adds none: "a\nbcde\n" has two lines, the longer with 4 characters.
    // Empty text still gets one line.
    const struct
    {
        const char* text;
        int32_t width, height;
    } rows[] = {
        {"ab\ncd", 2 * 2 * mw, 2 * lh},  {"ab\r\ncd", 2 * 2 * mw, 3 * lh}, {"", 2, lh},
        {"abc", 2 * 3 * mw, lh},         {"a\nbcde\n", 2 * 4 * mw, 2 * lh}, {"\n\n", 2, 2 * lh},
    };
    for (const auto& row : rows) {
        int32_t lineHeight = 0;
        const PixRect r = CEditableZoomView::MeasureText(row.text, font, lineHeight);
        EXPECT_EQ(lineHeight, lh) << row.text;
        EXPECT_EQ(r, (PixRect{0, 0, row.width, row.height})) << row.text;
    }
    ::DeleteObject(font);
}

TEST_F(EditableViewClipboard, TextRendersInTheCurrentColourAboveTheAnchor)
{
    view.SetImage(NewImage(60, 40), 0, 0, 1, 1);
    LOGFONTA lf{};
    lf.SetFace("DejaVu Sans");
    lf.lfHeight = -12;
    view.SetTextFont(lf);
    // The test never sets lfQuality, so this value comes from SetTextFont.
    EXPECT_EQ(view.GetTextLogFont().lfQuality, ANTIALIASED_QUALITY);
    view.SetCurrentColor(0xFFE01010, true);
    view.SetTextAnchor(PixPoint{5, 30});

    // With true the text is just scheduled: the timer runs and no selection exists yet. The call
    // with false renders at once and stops the timer.
    view.RenderText("HH", true);
    EXPECT_TRUE(view.IsTextTimerOn());
    EXPECT_FALSE(view.HasSelection());
    view.RenderText("HH", false);
    EXPECT_FALSE(view.IsTextTimerOn());
    ASSERT_TRUE(view.HasSelection());
    EXPECT_EQ(UndoCount(), 1);
    const PixRect bounds = view.GetSelectionBounds();
    EXPECT_GE(bounds.left, 5);
    // The bottom edge is excluded, so a value below 31 means that the lowest row of text is at
    // most 29, above the anchor's row 30.
    EXPECT_LT(bounds.bottom, 31);
    EXPECT_GT(bounds.right - bounds.left, 2);
    // The ink is the current colour; the rest of the image is untouched.
    int ink = 0;
    std::unique_ptr<CPixMap> original(NewImage(60, 40));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const uint32_t p = view.GetImage()->GetPixel(x, y);
            // The background has blue 0x40 at every position and the ink has 0x10, so no
            // background pixel can be counted as ink. Blended pixels at the edges of the letters
            // fall through both branches when they are within the bounds.
            if (p == 0xFFE01010u) {
                ++ink;
            } else if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom) {
                EXPECT_EQ(p, original->GetPixel(x, y)) << x << "," << y;
            }
        }
    // A low minimum, because the number of fully covered pixels depends on how the font is drawn.
    EXPECT_GE(ink, 4);

    // A new text replaces the floating one where it is, without a new record.
    view.RenderText("H", false);
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(view.GetSelectionBounds().left, bounds.left);
    EXPECT_EQ(view.GetSelectionBounds().top, bounds.top);
    // One "H" is narrower than two, so with left and top unchanged the right edge must move in.
    EXPECT_LT(view.GetSelectionBounds().right, bounds.right);

    // A font change renders the text at once.
    view.RenderText("HH", true);
    lf.lfHeight = -20;
    view.SetTextFont(lf);
    EXPECT_FALSE(view.IsTextTimerOn());
    EXPECT_GT(view.GetSelectionBounds().right, bounds.right);

    // One undo of the paste record takes the text away.
    view.SaveSelectionUndo();
    // The list held one record after the texts, and two undos must succeed here, so a second one
    // was added on top. The first call takes that one back, the second the record of the first
    // rendering.
    ASSERT_TRUE(Undo());
    ASSERT_TRUE(Undo());
    view.SaveSelectionUndo();
    EXPECT_EQ(Pixels(*view.GetImage()), Pixels(*original));
}
