// Drags of the image view's cell tools whose last motion falls short of the
// release: each ends where the button is let go, as the same drag with
// motions all the way does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/SAppOptions.h"
#include "editing/tools/CToolOptions.h"
#include "imageimport/CCellSelectTool.h"
#include "imageimport/CImgImportView.h"
#include "imageimport/CScaleTool.h"
#include "imageimport/CShapesInfo.h"
#include "imageimport/CShapesList.h"
#include "pixmap/CPixMap.h"
#include "platform/CWnd.h"
#include "tests/common/DragGesture.h"
#include "tests/common/WindowTestSupport.h"
#include "tests/imageimport/ThreeCellView.h"
#include "ui/canvas/CDrawResources.h"

namespace
{

// At this zoom one image pixel covers a 2 by 2 block of view pixels.
constexpr int kZoom = 2;

// The three cells at zoom 2.
class CellDragRelease : public ThreeCellViewTest
{
protected:
    void Make() { MakeView(kZoom); }
    // The client point inside an image pixel.
    LPARAM At(PixPoint image)
    {
        const PixPoint p = view->ImageToViewPoint(image);
        // Half the zoom, 1 view pixel here, is added to both coordinates so the point falls inside
        // the zoomed pixel and not on its top-left edge.
        return MAKELPARAM(p.x + kZoom / 2, p.y + kZoom / 2);
    }
    // A hover at the press point, then the gesture.
    void Drive(int gesture, PixPoint press, PixPoint part, PixPoint end)
    {
        view->SendMessage(WM_MOUSEMOVE, 0, At(press));
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(press));
        view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(part));
        // Without this motion the last one the tool sees is at part, so the release alone carries
        // the remaining distance.
        if (gesture == draggesture::kAllTheWay)
            view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(end));
        // The short release lets go at part, which gives the result of a drag that really stops
        // there; the other gestures let go at end.
        view->SendMessage(WM_LBUTTONUP, 0, At(gesture == draggesture::kShortRelease ? part : end));
    }
    std::string Cells()
    {
        std::string s;
        // Cell numbers start at 1, so the count itself is the last valid number.
        for (int32_t i = 1; i <= Shapes().GetCount(); ++i) {
            bool selected = false;
            const CShapesInfo* cell = Shapes().GetCell(i, &selected);
            const PixRect r = cell->GetRect();
            // Rectangle, baseline and selection all go into the text, so one string comparison
            // serves the selecting, moving and baseline drags alike.
            s += std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                 std::to_string(r.bottom) + " base " + std::to_string(cell->baseline) + (selected ? " selected" : "") +
                 "; ";
        }
        return s;
    }
};

} // namespace

TEST_F(CellDragRelease, CellDragsEndWhereTheButtonIsLetGo)
{
    const draggesture::SCase cases[] = {
        {"rectangle selecting cells",
         [&](int gesture) {
             // Each run makes its view anew, so no gesture starts from cells or a selection that
             // an earlier one changed.
             Make();
             view->SelectTool(kCellSelectToolId);
             Drive(gesture, {58, 28}, {55, 27}, {30, 10});
             return Cells();
         }},
        {"moved cell",
         [&](int gesture) {
             Make();
             view->SelectTool(kCellSelectToolId);
             Shapes().SelectCell(1, true, nullptr);
             // The motion at part has moved 1 pixel right, while the full drag is 5 right and 3
             // down, so stopping early shows in the rectangle.
             Drive(gesture, {9, 10}, {10, 10}, {14, 13});
             return Cells();
         }},
        {"baseline",
         [&](int gesture) {
             Make();
             view->OnLayerCommand(kCmdShowBaseline);
             view->SelectTool(kCellSelectToolId);
             Shapes().SelectCell(1, true, nullptr);
             // The press has to lie on the baseline, so its height is read from the cell and cut
             // to a whole pixel; the drag then goes 4 pixels up, with part only 1 up.
             const int32_t baseline = int32_t(Shapes().GetCell(1)->baseline);
             Drive(gesture, {9, baseline}, {9, baseline - 1}, {9, baseline - 4});
             return Cells();
         }},
        {"scale bar",
         [&](int gesture) {
             Make();
             view->SelectTool(kScaleToolId);
             auto* scale = dynamic_cast<CScaleTool*>(view->GetCurrentTool());
             if (!scale)
                 return std::string("no scale tool");
             scale->SetBarStart(10, 28, true);
             const SBarPoint at = scale->GetBarStart();
             // The press is taken 5 pixels above the bar's start, read back after it was set: from
             // a start of 10, 28 it is at 10, 23 and the drag ends at 16, 21.
             const PixPoint middle{int32_t(at.x), int32_t(at.y) - 5};
             Drive(gesture, middle, {middle.x + 1, middle.y}, {middle.x + 6, middle.y - 2});
             const SBarPoint moved = scale->GetBarStart();
             return std::to_string(moved.x) + "," + std::to_string(moved.y);
         }},
    };
    for (const draggesture::SCase& c : cases)
        draggesture::ExpectEndsWhereLetGo(c);
}
