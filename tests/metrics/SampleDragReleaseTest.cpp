// Drags in the sample view whose last motion falls short of the release:
// each ends where the button is let go, as with motions all the way.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editing/zoom/CHotLine.h"
#include "tests/common/DragGesture.h"
#include "tests/metrics/SampleViewFixture.h"

using namespace draggesture;
using namespace metricstest;

namespace {

// Plays each kind of drag on a newly opened view and returns the state it leaves as a string, so
// that a selection, a scroll position and a font dimension can all be compared in one way. Each
// case takes the gesture to play and passes it to Send with the press point, a short motion and
// the release point.
class SampleDragRelease : public SampleViewTest
{
protected:
    // The view goes first, then its parent, and only then is the document closed. A new font each
    // time matters because the ascender drag changes the font itself.
    void Reopen(int width, int height)
    {
        mView.reset();
        mParent.reset();
        if (mDocument)
            mDocument->CloseDocument();
        mDocument = nullptr;
        Open(MakeFont(3), width, height);
    }
};

} // namespace

TEST_F(SampleDragRelease, DragsEndWhereTheButtonIsLetGo)
{
    const SCase cases[] = {
        {"text selection",
         [&](int gesture) {
             Reopen(300, 120);
             mView->SetTextFromString("ABCABC");
             mView->SetCaret(0);
             // Between items k - 1 and k at font x 12 k, inside the line.
             auto boundary = [&](int k) { return CPoint(mView->FontToView(12 * k, 0) + 1, 28); };
             // The boundaries lie at font x 12, 24 and 60; a selection that followed only the
             // motion would stop at 24.
             Send(*mView, gesture, boundary(1), boundary(2), boundary(5));
             return std::to_string(mView->GetSelStart()) + ".." + std::to_string(mView->GetSelEnd()) + " caret " +
                    std::to_string(mView->GetCaret());
         }},
        {"hand scroll",
         [&](int gesture) {
             // The small window leaves the text room to scroll. The release is 30 left and 20 up
             // from the press, the motion only 4 and 2.
             Reopen(60, 40);
             mView->SetTextFromString("ABCABCABC\\nA\\nB\\nC");
             mView->SetMode(kSampleModePreview, false, true);
             Send(*mView, gesture, {50, 30}, {46, 28}, {20, 10});
             return std::to_string(mView->GetScroll().x) + "," + std::to_string(mView->GetScroll().y);
         }},
        {"ascender line",
         [&](int gesture) {
             Reopen(300, 120);
             mView->m_showMetrics = true;
             mView->SetTextFromString("AB");
             mView->SetCaret(0);
             mView->SetMode(kSampleModeMetrics, false, true);
             RECT legend;
             mView->HotLines().GetGroup(1)->GetLine(1)->GetLegendRect(mView->GetClientRect(), legend);
             // The middle of the legend is where the line is grabbed; x then stays fixed and only
             // the height changes.
             const CPoint on((legend.left + legend.right) / 2, (legend.top + legend.bottom) / 2);
             Send(*mView, gesture, on, CPoint(on.x, on.y - 1), CPoint(on.x, on.y - 4));
             return std::to_string(Font()->GetDimensions().FONT_ASCENT);
         }},
    };
    for (const SCase& c : cases)
        ExpectEndsWhereLetGo(c);
}
