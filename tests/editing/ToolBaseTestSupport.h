#pragma once
// An editable view in a host window for the tool tests: a 10 x 10 image at
// zoom 4 in a 100 x 100 client area (zoomed-image origin at client (30, 30)),
// and tools made by the test through the view's custom-tool hook.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QImage>

#include "app/SAppOptions.h"
#include "editing/tools/CDrawBrush.h"
#include "editing/tools/CStEditTool.h"
#include "editing/tools/CToolOptions.h"
#include "editing/view/CEditableZoomView.h"
#include "pixmap/CPixMap.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawResources.h"

class ToolTestView : public CEditableZoomView
{
public:
    std::function<CStEditTool*(CEditableZoomView*, int32_t)> maker;
    std::vector<UINT> viewKeys;

    CStEditTool* CreateCustomTool(int32_t id) override { return maker ? maker(this, id) : nullptr; }
    void FillNewImage(const PixRect&) override {}
    int OnViewKey(UINT key, UINT repeat, UINT flags) override
    {
        viewKeys.push_back(key);
        return CEditableZoomView::OnViewKey(key, repeat, flags);
    }
};

class ToolViewTest : public ::testing::Test
{
protected:
    static constexpr int kOrigin = 30; // client position of image pixel (0, 0)
    static constexpr int kZoom = 4;

    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        CEditableZoomView::ResetProgramState();
        host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 300, 300), nullptr, 0);
        host.ShowWindow(SW_SHOW);
        view.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &host, 3);
        view.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 100));
        view.SetZoomCode(kZoom);
        auto* image = new CPixMap(PixRect{0, 0, 10, 10}, 32, nullptr, 0, nullptr, false);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                image->SetPixel(x, y, 0xFF000000u | uint32_t(x * 20) << 16 | uint32_t(y * 20) << 8 | 0x80);
        view.SetImage(image, 0, 0, 1, 1);
    }
    void TearDown() override
    {
        view.OnDestroyView();
        view.StopTracking();
        CEditableZoomView::ResetProgramState();
    }

    // Makes tools with the maker and selects one.
    template <typename Tool>
    Tool* Select(int32_t id = 1)
    {
        Tool* made = nullptr;
        view.maker = [&made](CEditableZoomView* v, int32_t) {
            made = new Tool(v);
            return made;
        };
        view.SelectTool(id);
        view.maker = nullptr;
        return made;
    }

    // Mouse messages at the client point of an image pixel (plus an offset
    // inside the zoomed pixel).
    void Mouse(UINT message, int px, int py, UINT flags = 0, int inside = 1)
    {
        view.SendMessage(message, flags, MAKELPARAM(kOrigin + px * kZoom + inside, kOrigin + py * kZoom + inside));
    }
    void MoveTo(int px, int py, UINT flags = 0) { Mouse(WM_MOUSEMOVE, px, py, flags); }
    void Down(int px, int py, UINT flags = MK_LBUTTON) { Mouse(WM_LBUTTONDOWN, px, py, flags); }
    void Up(int px, int py, UINT flags = 0) { Mouse(WM_LBUTTONUP, px, py, flags); }

    QImage Surface() { return view.GetSurface().copy(); }
    void Paint() { view.SendMessage(WM_PAINT); }

    // The application exists before the view is made.
    struct AppFirst
    {
        AppFirst() { TestApp(); }
    } appFirst;
    SAppOptions options;
    CWnd host;
    ToolTestView view;
};

inline std::string PointText(const char* what, const PixPoint& p, uint32_t flags)
{
    return std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(flags);
}

// The tool view with the tool options and the brush at their defaults before
// and after each test.
class DefaultToolOptionsTest : public ToolViewTest
{
protected:
    void SetUp() override
    {
        ToolViewTest::SetUp();
        ResetToolOptions();
        CurrentDrawBrush() = CDrawBrush();
    }
    void TearDown() override
    {
        ToolViewTest::TearDown();
        ResetToolOptions();
        CurrentDrawBrush() = CDrawBrush();
    }
};
