#pragma once
// A shown editable view over a small 32-bit image for the selection and
// undo-record tests, with the program-wide state put back afterwards.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <vector>

#include "app/SAppOptions.h"
#include "editing/view/CEditableZoomView.h"
#include "pixmap/CPixMap.h"
#include "platform/CDC.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"

namespace selection_test {

class SelView : public CEditableZoomView
{
public:
    void FillNewImage(const PixRect&) override {}
    // No tools: the tests drive the selection directly.
    void SelectTool(int32_t) override {}
    void CommitImage() override { ++commits; }
    void OnPaint()
    {
        CPaintDC dc(this);
        CDrawCanvas canvas;
        canvas.SetPaintStruct(dc.m_ps);
        PaintView(canvas);
    }
    int commits = 0;

    DECLARE_MESSAGE_MAP()
};

// Pixel (x, y) of the test image: opaque, different everywhere.
inline uint32_t Colour(int x, int y) { return 0xFF000000u | uint32_t(x * 20) << 16 | uint32_t(y * 20) << 8 | 0x40; }

inline CPixMap* NewImage(int w, int h)
{
    auto* image = new CPixMap(PixRect{0, 0, w, h}, 32, nullptr, 0, nullptr, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->SetPixel(x, y, Colour(x, y));
    return image;
}

// Every pixel value of a pixmap, row by row.
inline std::vector<uint32_t> Pixels(const CPixMap& p)
{
    std::vector<uint32_t> out;
    for (int32_t y = p.Bounds().top; y < p.Bounds().bottom; ++y)
        for (int32_t x = p.Bounds().left; x < p.Bounds().right; ++x)
            out.push_back(p.GetPixel(x, y));
    return out;
}

inline bool Selected(const CPixMap& mask, int x, int y)
{
    return mask.Data() && mask.ContainsPoint(x, y) && mask.GetPixel(x, y) != 0;
}

// Made before the views: they load cursors, which needs the application.
struct AppBeforeViews
{
    AppBeforeViews()
    {
        TestApp();
        InstallDrawResources(nullptr);
    }
};

class SelectionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        CEditableZoomView::ResetProgramState();
        CZoomView::SetCurrentDrawMode(0);
        m_savedLevels = *UndoLimits::ViewLevels();
        *UndoLimits::ViewLevels() = 50;
        host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 300, 300), nullptr, 0);
        host.ShowWindow(SW_SHOW);
        view.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 110), &host, 3);
        view.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 100));
    }
    void TearDown() override
    {
        view.StopTracking();
        *UndoLimits::ViewLevels() = m_savedLevels;
        CEditableZoomView::ResetProgramState();
        CZoomView::SetCurrentDrawMode(0);
    }
    void Attach(int w = 8, int h = 8)
    {
        view.SetImage(NewImage(w, h), 0, 0, 1, 1);
        original = Pixels(*view.GetImage());
    }
    CPixMap& Image() { return *view.GetImage(); }
    CEditViewSelection& Sel() { return view.GetSelection(); }
    int UndoCount() { return view.GetUndoList()->GetCount(); }
    bool Undo() { return view.GetUndoList()->Undo(); }
    bool Redo() { return view.GetUndoList()->Redo(); }

    AppBeforeViews app;
    SAppOptions options;
    CWnd host;
    SelView view;
    std::vector<uint32_t> original;

private:
    int32_t m_savedLevels = 0;
};

} // namespace selection_test
