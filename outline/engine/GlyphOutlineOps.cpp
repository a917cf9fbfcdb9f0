// Whole-outline operations of a glyph: overlap removal keeping the remover's
// other result set, adding a shape, copying into the second layer, fitting
// the background image to the outline, and the clean-up after a change.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/OVERLAP.h"
#include "outline/engine/SIMPLE_ITERATOR.h"

namespace {

// The built-in shape, in 1/1024 of the size.
constexpr int32_t kBuiltInShape[][3] = {
    {1, -11, 64},   {1, 0, 74},     {1, 64, 10},  {1, 122, 69}, {1, 0, 191},   {1, -191, 0},
    {1, -133, -58}, {1, -64, 10},   {1, 0, -53},  {1, 53, 0},   {-1, 0, 0},    {1, 0, -191},
    {1, 191, 0},    {1, 133, 58},   {1, 0, -74},  {1, -64, -11}, {1, -122, -69}, {-2, 0, 0},
};

// A shape list is read up to its end mark, or this many entries.
constexpr int32_t kMaxShapeEntries = 65536;

// Contours that take part (all with the flag or without a selection, else
// those with a selected node; never open ones), and the others in order.
void SplitForOverlap(const GLYPH& g, int32_t flags, CONTOUR& part, CONTOUR& untouched)
{
    const bool all = (flags & GLYPH::kOverlapAllContours) != 0 || g.HasSelected() == 0;
    for (int32_t s = 0; s < g.count;) {
        const int32_t e = g.FindContourEnd(s);
        const bool open = (Node::Header(g.GetNode(s)) & kContourMark) != 0;
        const bool takes = !open && (all || g.ContourHasSelected(s) != 0);
        (takes ? part : untouched).AppendNodesFrom(&g, s, e - s + 1);
        s = e + 1;
    }
}

// Masters are united one at a time into single-master outlines, which MergeMasterOutlines then
// joins into one node list. The glyph's nodes stay as they were until TakeBuffer, so an early
// return leaves them unchanged. The result is 0 on success or with nothing to do, else the
// remover's code, kOverlapMastersDiffer or kOverlapNoMemory.
int32_t RemoveOverlapSets(GLYPH& g, int32_t flags, bool both)
{
    if (g.count == 0)
        return 0;
    OUTLINEEDIT bracket(&g);
    CONTOUR part(g.masters), untouched(g.masters);
    SplitForOverlap(g, flags, part, untouched);
    // With part empty, for instance when the contours are open, there is nothing to unite and the
    // glyph stays as it is.
    if (part.count == 0)
        return 0;
    std::vector<std::unique_ptr<CONTOUR>> results;
    for (int32_t m = 0; m < g.masters; ++m) {
        OVERLAP remover;
        part.Walk(&remover, m, 0, 0);
        const int32_t code = remover.RemoveOverlaps(0);
        if (code != 0)
            return code;
        auto out = std::make_unique<CONTOUR>(1);
        SIMPLE_ITERATOR writer(out.get());
        if (both)
            remover.kept.Walk(&writer);
        CONTOUR second(1);
        SIMPLE_ITERATOR secondWriter(&second);
        remover.removed.Walk(&secondWriter);
        // When both sets are wanted the second one is turned round before it follows the kept one;
        // on its own it keeps the direction the remover gave it.
        if (both)
            second.Reverse();
        out->AppendNodesFrom(&second, 0, second.count);
        results.push_back(std::move(out));
    }
    std::vector<const CONTOUR*> parts;
    for (const auto& r : results)
        parts.push_back(r.get());
    CONTOUR merged(g.masters);
    if (!MergeMasterOutlines(parts, merged))
        return GLYPH::kOverlapMastersDiffer;
    // Results go behind the untouched contours, so the order can change: with closed contours A
    // selected and B not, the glyph ends as B followed by the result of A.
    untouched.AppendNodesFrom(&merged, 0, merged.count);
    // Checked before TakeBuffer, so an outline with a failed append does not replace the glyph's.
    if (untouched.error != 0)
        return kOverlapNoMemory;
    g.TakeBuffer(&untouched);
    g.ResetHinting();
    g.MarkSmoothNodes(0);
    return 0;
}

// The shape written for one master, centred on its half advance.
void WriteShape(const int32_t (*shape)[3], int32_t size, int32_t advance, CONTOUR& out)
{
    SIMPLE_ITERATOR writer(&out);
    // With size 1000 and advance 600 the scale is 0.9765625, dx 300 and dy 350, so the entry {1,
    // 64, 10} lands at 362.5, 359.77 and is truncated to (362, 359).
    const double scale = size * 2.0 / 2048;
    const int32_t dx = static_cast<int32_t>(std::trunc(advance * 0.5));
    const int32_t dy = static_cast<int32_t>(std::trunc(std::clamp(size * 0.7 * 0.5, -1e6, 1e6)));
    // Truncated toward zero, and kept within the node coordinates.
    auto coordinate = [](double v) { return static_cast<int32_t>(std::trunc(std::clamp(v, -32768.0, 32767.0))); };
    auto at = [&](const int32_t* e) { return LPOINT{coordinate(e[1] * scale + dx), coordinate(e[2] * scale + dy)}; };
    writer.Begin();
    bool started = false;
    for (int32_t k = 0; k < kMaxShapeEntries; ++k) {
        const int32_t* e = shape[k];
        if (e[0] == GLYPH::kShapeEndContour || e[0] == GLYPH::kShapeEnd) {
            if (started)
                writer.CloseContour();
            started = false;
            if (e[0] == GLYPH::kShapeEnd)
                break;
            continue;
        }
        if (e[0] < 0)
            continue; // no such kind
        // The first entry of a contour becomes its move whatever its kind; later ones are lines,
        // with a kind above 0 passed on as 1.
        if (!started) {
            writer.MoveTo(at(e), 0);
            started = true;
        } else {
            writer.LineToEx(at(e), e[0] > 0 ? 1 : 0);
        }
    }
    // A list cut off at the entry limit still gets its last contour closed.
    if (started)
        writer.CloseContour();
    writer.End();
}

} // namespace

int32_t GLYPH::RemoveOverlapBothSets(int32_t master, int32_t flags)
{
    (void)master; // every master on its own
    return RemoveOverlapSets(*this, flags, true);
}

int32_t GLYPH::RemoveOverlapSecondSet(int32_t master, int32_t flags)
{
    (void)master;
    return RemoveOverlapSets(*this, flags, false);
}

void GLYPH::AddShape(const int32_t (*shape)[3], int32_t size)
{
    if (!HasOnlyKnownNodes())
        return;
    if (shape == nullptr)
        shape = kBuiltInShape;
    ResetHinting();
    std::vector<std::unique_ptr<CONTOUR>> perMaster;
    for (int32_t m = 0; m < masters; ++m) {
        perMaster.push_back(std::make_unique<CONTOUR>(1));
        WriteShape(shape, size, advances[m].x, *perMaster.back());
    }
    std::vector<const CONTOUR*> parts;
    for (const auto& p : perMaster)
        parts.push_back(p.get());
    CONTOUR added(masters);
    if (!MergeMasterOutlines(parts, added) || added.count == 0)
        return;
    OUTLINEEDIT bracket(this);
    // With several masters the shape is appended without a union; with one it goes through the
    // remover.
    if (masters > 1) {
        AppendNodesFrom(&added, 0, added.count);
        return;
    }
    // One master: the closed contours and the shape are united.
    CONTOUR base(1);
    {
        SIMPLE_ITERATOR writer(&base);
        Walk(&writer, 0, 0, kWalkSkipMarked);
    }
    base.AppendNodesFrom(&added, 0, added.count);
    if (base.error != 0)
        return;
    OVERLAP remover;
    base.Walk(&remover, 0, 0, kWalkSkipMarked);
    CONTOUR united(1);
    // The non-zero rule: a shape over the outline is united with it, not cut out.
    if (remover.RemoveOverlaps(OVERLAP_ORIENT) == 0) {
        SIMPLE_ITERATOR writer(&united);
        remover.kept.Walk(&writer);
    }
    // Without a result the shape is added as it is.
    TakeBuffer(united.count > 0 && united.error == 0 ? &united : &base);
}

void GLYPH::CopyToSecondLayer(const int32_t* master, int32_t useMaster)
{
    // A null or out-of-range master index is not an error: each master then keeps its own points
    // and advance in the copy.
    const bool oneMaster = useMaster != 0 && master != nullptr && *master >= 0 && *master < masters;
    EditLayerWeights().count = std::min(masters, MAXMASTERS);
    if (secondLayer == nullptr) {
        secondLayer = new CONTOUR(masters);
    } else if (secondLayer->masters != masters) {
        // A layer with another master count is rebuilt through a temporary with this glyph's
        // count, so that the nodes appended below match it.
        CONTOUR converted(masters);
        converted.AssignMaster(secondLayer, 0);
        secondLayer->Copy(converted);
    }
    std::unique_ptr<CONTOUR> source(HasSelected() != 0 ? ExtractSelection(1) : new CONTOUR(this));
    if (source == nullptr || source->masters != masters)
        return;
    if (oneMaster)
        source->CopyMasterToAll(*master);
    secondLayer->AppendNodesFrom(source.get(), 0, source->count);
    for (int32_t m = 0; m < masters && m < MAXMASTERS; ++m)
        secondAdvances[m] = oneMaster ? advances[*master] : advances[m];
}

void GLYPH::FitImageToOutline(int32_t master, const GLYPHLIST* glyphs, int32_t height)
{
    if (image.IsEmpty() || master < 0 || master >= masters)
        return;
    const int32_t w = image.width, h = image.height;
    // An empty box to start with: the first ink pixel, one of value 0, replaces all four sides,
    // and x1 still at -1 afterwards means no ink was found.
    int32_t x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (image.GetPixel(x, y) == 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    LPOINT inkCorner{0, 0};
    if (x1 < 0) {
        x0 = 0;
        x1 = w - 1;
        y0 = 0;
        y1 = h - 1;
    } else {
        // Image rows count downwards and outline y upwards, so the ink's bottom is flipped: with h
        // 100 and y1 89 it is 10 above the lower edge.
        inkCorner = LPOINT{x0, h - 1 - y1};
    }
    // At least 1, as ink a single pixel wide has x1 equal to x0 and would divide by zero.
    const int32_t inkWidth = std::max(1, x1 - x0), inkHeight = std::max(1, y1 - y0);
    LPOINT target{0, 0};
    double scale = static_cast<double>(height) / inkHeight;
    SRECT box;
    if (HasParts(0x4000) != 0)
        box = GetMasterBounds(master, glyphs, 0);
    if (HasParts(0x4000) != 0 && !box.IsEmpty()) {
        target = LPOINT{box.xMin, box.yMin};
        // The smaller ratio keeps the ink inside the box both ways: a 500 by 700 box and ink of
        // 100 by 200 give 5 and 3.5, so 3.5 is used.
        scale = std::min(static_cast<double>(box.xMax - box.xMin) / inkWidth,
                         static_cast<double>(box.yMax - box.yMin) / inkHeight);
    }
    // In doubles and clamped: a hostile height or image size cannot overflow.
    auto clamp = [](double v) { return static_cast<int16_t>(std::clamp(v, -32767.0, 32767.0)); };
    scale = std::clamp(scale, 0.0, 65536.0);
    auto scaled = [scale](int32_t v) { return RoundNearestHalfDown(v * scale); };
    // The image is moved back by the scaled ink margin so that the ink's corner, not the image's,
    // meets the target: target x 50, margin 10 and scale 3.5 give minX 15.
    const double minX = target.x - scaled(inkCorner.x), minY = target.y - scaled(inkCorner.y);
    imageBox.xMin = clamp(minX);
    imageBox.yMin = clamp(minY);
    imageBox.xMax = clamp(minX + scaled(w - 1));
    imageBox.yMax = clamp(minY + scaled(h - 1));
}

int32_t GLYPH::OutlineChanged()
{
    ResetHinting();
    MarkSmoothNodes(0);
    return 0;
}
