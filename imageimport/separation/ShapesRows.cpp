// Text rows of a shapes list and the reading order of its cells.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Rounding.h"
#include "imageimport/CShapesList.h"
#include "pixmap/CPixMap.h"

namespace {

// The cell's rectangle, with x and y exchanged for orientation 0.
PixRect Extent(const CShapesInfo& cell, int32_t orientation)
{
    // PixRect runs left, top, right, bottom, so a cell 10 wide and 30 high comes out 30 wide and
    // 10 high, and columns can be handled as rows.
    if (orientation == 0)
        return PixRect{cell.top, cell.left, cell.bottom, cell.right};
    return cell.GetRect();
}

// Fills every cell's rectangle (shrunk by one on each side when larger
// than 1 x 1), with x and y exchanged for orientation 0, within the mask's
// bounds. The rows are filled directly: the mask may be larger than a
// canvas that the pixmap's growing operations accept.
void PaintCells(const CShapesList& list, CPixMap& mask, int32_t orientation)
{
    if (mask.IsEmpty())
        return;
    const uint32_t ink = mask.InkValue();
    for (int32_t i = 1; i <= list.GetCount(); ++i) {
        PixRect r = Extent(*list.GetCell(i), orientation);
        // The shrinking keeps touching cells apart: cells 0..10 and 10..20 are painted 1..9 and
        // 11..19, so pixels 9 and 10 stay blank. Without that gap adjoining lines would run into
        // one row.
        if (int64_t(r.right) - r.left > 1 && int64_t(r.bottom) - r.top > 1)
            r = PixRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        if (!IntersectPixRect(r, mask.Bounds(), r))
            continue;
        for (int32_t y = r.top; y < r.bottom; ++y)
            mask.FillRowSpan(r.left, r.right - 1, y, ink);
    }
}

// A row in mask coordinates: first lies inside, end is one past it, so end - first is the height.
struct RowPair
{
    int32_t first;
    int32_t end;
};

// Joins a thin row to a thick neighbour lying close to it (accents above a
// line of capitals, for example).
void MergeThinRows(std::vector<RowPair>& pairs)
{
    // A row is thin when its height is below half its neighbour's, and close when the gap is below
    // both that half and its own height. Row 10..14 above 17..37 has height 4 and gap 3 against a
    // half of 10, so they become 10..37. Each turn erases a pair or moves k on, so the loop ends.
    size_t k = 0;
    while (k < pairs.size()) {
        const int64_t h = int64_t(pairs[k].end) - pairs[k].first;
        bool mergeNext = false, mergePrev = false;
        int64_t gn = 0, gp = 0;
        if (k + 1 < pairs.size()) {
            const int64_t hn = int64_t(pairs[k + 1].end) - pairs[k + 1].first;
            gn = int64_t(pairs[k + 1].first) - pairs[k].end;
            mergeNext = h < hn / 2 && gn < hn / 2 && gn < h;
        }
        if (k > 0) {
            const int64_t hp = int64_t(pairs[k - 1].end) - pairs[k - 1].first;
            gp = int64_t(pairs[k].first) - pairs[k - 1].end;
            mergePrev = h < hp / 2 && gp < hp / 2 && gp < h;
        }
        // When both neighbours fit, the nearer one wins; an equal gap goes to the row before.
        if (mergeNext && mergePrev) {
            if (gn < gp)
                mergePrev = false;
            else
                mergeNext = false;
        }
        if (mergeNext) {
            pairs[k].end = pairs[k + 1].end;
            pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(k + 1));
            // Steps back one pair, because the row before now has a taller neighbour and may
            // itself count as thin.
            k = k >= 1 ? k - 1 : 0;
        } else if (mergePrev) {
            pairs[k - 1].end = pairs[k].end;
            pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(k));
            k = k >= 2 ? k - 2 : 0;
        } else {
            ++k;
        }
    }
}

} // namespace

CPixMap* CShapesList::MakeCellsMask(const PixRect& rect) const
{
    auto mask = std::make_unique<CPixMap>(rect, 1, nullptr, 0, nullptr, false);
    mask->SetAlphaFlags(true);
    PaintCells(*this, *mask, 1);
    return mask.release();
}

// A mean in two passes: the second counts only heights between half and one and a half times the
// first mean, so a few odd cells do not shift it. Heights 20, 20, 20 and 100 give 40, then the
// band 20..60, then 20. With no cell in the band the result is 0, and DetectRows then weighs no
// cell by height.
int32_t CShapesList::AverageCellHeight() const
{
    const int32_t n = GetCount();
    if (n == 0)
        return 0;
    int64_t sum = 0;
    for (int32_t i = 1; i <= n; ++i)
        sum += int64_t(cells[i]->bottom) - cells[i]->top;
    const double mean = double(sum) / n;
    int64_t inSum = 0, inCount = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const int64_t h = int64_t(cells[i]->bottom) - cells[i]->top;
        if (h >= mean * 0.5 && h <= mean * 1.5) {
            inSum += h;
            ++inCount;
        }
    }
    if (inCount == 0)
        return 0;
    const int64_t average = inSum / inCount;
    // Raised to 1, so that 0 keeps its meaning of no typical height.
    return average == 0 ? 1 : static_cast<int32_t>(std::min<int64_t>(average, INT32_MAX));
}

// Gives each mask line a share of cells and a share of ink, combines the two, and turns unbroken
// runs of non-zero lines into rows. The mask must be painted with the same orientation, as Extent
// turns the cells to match it.
void CShapesList::DetectRows(const CPixMap& mask, int32_t orientation)
{
    rows.RemoveAll();
    PixRect r;
    if (!mask.GetContentBounds(r, 1))
        return;
    int32_t blankColumns = 0, blankRows = 0;
    const int64_t ink = mask.ColumnInkMask(r, blankColumns, blankRows);
    const double width = double(int64_t(r.Width()) - blankColumns);
    const double area = double(int64_t(r.Height()) - blankRows) * width;
    const double density = area > 0 ? double(ink) / area : 0;
    const int32_t typical = AverageCellHeight();

    const int32_t n = r.Height();
    std::vector<int32_t> count(static_cast<size_t>(n), 0), percent(static_cast<size_t>(n), 0);
    // Cells by top, so that each image row visits only the cells crossing it.
    std::vector<PixRect> extents;
    for (int32_t i = 1; i <= GetCount(); ++i) {
        const PixRect e = Extent(*cells[i], orientation);
        if (e.left < r.right && e.right > r.left && e.top < e.bottom)
            extents.push_back(e);
    }
    std::sort(extents.begin(), extents.end(), [](const PixRect& a, const PixRect& b) { return a.top < b.top; });
    std::vector<PixRect> active;
    size_t next = 0;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        // A sweep over the sorted cells: active holds those with top <= y < bottom. Cells starting
        // above the mask's content enter on the first line.
        while (next < extents.size() && extents[next].top <= y)
            active.push_back(extents[next++]);
        std::erase_if(active, [y](const PixRect& e) { return e.bottom <= y; });
        double s = 0;
        for (const PixRect& e : active) {
            const int32_t x1 = std::max(e.left, r.left), x2 = std::min(e.right, r.right);
            double c = mask.CountInkPixels(x1, x2, y, true);
            const int64_t h = int64_t(e.bottom) - e.top;
            // A cell lower than typical counts in proportion: height 5 against 20 gives a quarter
            // of its ink, so small marks hardly fill the gap between lines.
            if (typical > 0 && h < typical)
                c *= double(h) / typical;
            s += c;
        }
        const size_t i = static_cast<size_t>(y - r.top);
        count[i] = static_cast<int32_t>(active.size());
        int32_t p = 0;
        // Ink relative to an average line: 40 in a width of 100 at density 0.8 is 50 percent.
        if (width > 0 && density > 0)
            p = static_cast<int32_t>(RoundHalfDownClamped(s / width / density * 100, 0, 100));
        percent[i] = p < 5 ? 0 : p;
    }
    const int32_t largest = n > 0 ? *std::max_element(count.begin(), count.end()) : 0;
    if (largest > 0) {
        for (int32_t& c : count) {
            // Scaled so that the busiest line has 100. With 10 cells there, a line crossed by one
            // cell gets 10 and drops to 0, while one crossed by two keeps 20.
            c = static_cast<int32_t>(int64_t(c) * 100 / largest);
            if (c < 20)
                c = 0;
        }
        // Smooths with weights 1, 2, 1 in place: percent[i - 1] is already smoothed when line i
        // reads it. The first and last lines keep their values.
        for (int32_t i = 1; i + 1 < n; ++i)
            percent[size_t(i)] = RoundHalfDownToInt(
                (double(percent[size_t(i - 1)]) + 2.0 * percent[size_t(i)] + percent[size_t(i + 1)]) * 0.25);
        for (int32_t i = 0; i < n; ++i) {
            // The geometric mean is 0 when either share is 0, so a line needs both cells and ink;
            // 25 and 64 give 40.
            const int32_t v = RoundHalfDownToInt(std::sqrt(double(count[size_t(i)]) * percent[size_t(i)]));
            percent[size_t(i)] = v < 20 ? 0 : v;
        }
        std::vector<RowPair> pairs;
        for (int32_t i = 0; i < n;) {
            if (percent[size_t(i)] == 0) {
                ++i;
                continue;
            }
            const int32_t first = i;
            while (i < n && percent[size_t(i)] != 0)
                ++i;
            pairs.push_back(RowPair{r.top + first, i >= n ? r.bottom : r.top + i});
        }
        MergeThinRows(pairs);
        for (const RowPair& pair : pairs) {
            rows.Add(pair.first);
            rows.Add(pair.end);
        }
    }
    AssignRows(orientation);
}

void CShapesList::AssignRows(int32_t orientation)
{
    for (int32_t i = 1; i <= GetCount(); ++i)
        cells[i]->row = -1;
    const int32_t pairs = rows.GetPairCount();
    for (int32_t p = 0; p < pairs; ++p) {
        const int64_t b = rows[2 * p], f = int64_t(rows[2 * p + 1]) + 1;
        for (int32_t i = 1; i <= GetCount(); ++i) {
            const PixRect e = Extent(*cells[i], orientation);
            const int64_t top = e.top, bottom = e.bottom;
            const int64_t g = std::min(bottom, f) - std::max(top, b);
            // A cell belongs to a row that holds it wholly, or when the overlap g reaches half the
            // row or half the cell. Row 100..120 gives b 100 and f 121: a cell 80..112 overlaps by
            // 12, below its own half of 16 but above the row's 11, so it is in. When several rows
            // match, the last one stays.
            if (g > 0 && ((top >= b && f >= bottom) || g >= (f - b + 1) / 2 || g >= (bottom - top + 1) / 2))
                cells[i]->row = p;
        }
    }
    SetModified();
}

void CShapesList::SortCells(const CPixMap* image, int32_t orientation)
{
    if (image) {
        const PixRect b = image->Bounds();
        if (orientation == 0) {
            // The cells' mask with x and y exchanged: columns become rows.
            auto mask = std::make_unique<CPixMap>(PixRect{b.top, b.left, b.bottom, b.right}, 1, nullptr, 0, nullptr,
                                                  false);
            mask->SetAlphaFlags(true);
            PaintCells(*this, *mask, 0);
            DetectRows(*mask, 0);
        } else {
            std::unique_ptr<CPixMap> mask(MakeCellsMask(b));
            DetectRows(*mask, 1);
        }
    } else {
        // Without an image the rows found earlier stay, and the cells are numbered against them
        // again.
        AssignRows(1);
    }
    const int32_t n = GetCount();
    if (n <= 1)
        return;
    // The reading order of the row collection, sorted at once rather than
    // inserted one by one (equal cells keep no particular order either way).
    CSymbolPosList order(orientation);
    std::vector<SYMBOLPOSINFO> items;
    items.reserve(static_cast<size_t>(n));
    for (int32_t i = n; i >= 1; --i) {
        const CShapesInfo* c = cells[i];
        SYMBOLPOSINFO info;
        info.cell = cells[i];
        info.centerX = static_cast<int32_t>((int64_t(c->left) + c->right) / 2);
        info.centerY = static_cast<int32_t>((int64_t(c->top) + c->bottom) / 2);
        // Selection goes by index, and the indices change below, so it travels with the item.
        info.selected = IsCellSelected(i) ? 1 : 0;
        items.push_back(info);
    }
    std::stable_sort(items.begin(), items.end(),
                     [&](const SYMBOLPOSINFO& a, const SYMBOLPOSINFO& b) { return order.Compare(a, b) < 0; });
    // The items still point to the cells and put them back right after, so removal must not
    // destroy them.
    RemoveCells(n, 1);
    for (const SYMBOLPOSINFO& item : items) {
        const int32_t index = AppendCell(item.cell);
        if (item.selected)
            SetCellSelected(index, true);
    }
}
