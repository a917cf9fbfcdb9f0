#pragma once
// The image view the cell tool tests work on: a 60 x 30 white image with
// three cells (x 2-16, 22-36, 42-56, y 2-26) of a black bar each, in a
// 200 x 150 child window of the host.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "app/SAppOptions.h"
#include "imageimport/CImgImportView.h"
#include "imageimport/CShapesList.h"
#include "pixmap/CPixMap.h"
#include "platform/CWnd.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawResources.h"

// Zoom 0 keeps the view's own.
inline std::unique_ptr<CImgImportView> MakeThreeCellView(CWnd& host, int zoom = 0)
{
    auto view = std::make_unique<CImgImportView>();
    view->CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150), &host, 3);
    view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 150));
    auto* image = new CPixMap(PixRect{0, 0, 60, 30}, 32, nullptr, 0, nullptr, false);
    image->EraseToWhite();
    view->SetImage(image, 0, 0, 0, 1);
    if (zoom != 0)
    {
        view->SetZoomCode(zoom);
        view->OnZoomChanged(zoom);
    }
    for (int i = 0; i < 3; ++i)
    {
        const PixRect r{i * 20 + 2, 2, i * 20 + 16, 26};
        for (int32_t y = 6; y < 22; ++y)
            for (int32_t x = r.left + 4; x < r.right - 4; ++x)
                view->GetImage()->SetPixel(x, y, 0xFF000000u);
        view->AddCellFromRect(r, false, false);
    }
    return view;
}

// A host window and the application's services for the view's tests.
class ThreeCellViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        previous = SetAppServices(&services);
        host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 400, 400), nullptr, 0);
        host.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        CloseView();
        SetAppServices(previous);
    }
    // A new view in place of the last one.
    void MakeView(int zoom = 0)
    {
        CloseView();
        owned = MakeThreeCellView(host, zoom);
        view = owned.get();
    }
    void CloseView()
    {
        if (view)
            view->SelectTool(3305);
        owned.reset();
        view = nullptr;
    }
    CShapesList& Shapes() { return view->GetShapesList(); }

    SAppOptions options;
    RecordingServices services;
    IAppServices* previous = nullptr;
    CWnd host;
    std::unique_ptr<CImgImportView> owned;
    CImgImportView* view = nullptr;
};
