// Finishing a separation: merging pieces of one glyph, baselines per text
// row and the cells' common scale.
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "core/Rounding.h"
#include "imageimport/CShapesList.h"
#include "outline/bridge/COutlineContour.h"
#include "imageimport/separation/AutosplitOptions.h"
#include "imageimport/separation/SeparationRun.h"
#include "pixmap/CPixMap.h"

// Shared by all lists: SetScale and CommonScale both write it, so it belongs to whichever list
// called one of them last.
double gCurrentCellScale = 0;

namespace {

int64_t Area(const CShapesInfo& c)
{
    // Worked out in 64 bits, as a box of 70000 by 70000 already exceeds the 32-bit range.
    return (int64_t(c.bottom) - c.top) * (int64_t(c.right) - c.left);
}

// Indexes 0..n-1 ordered by left edge.
std::vector<int32_t> ByLeft(const CShapesList& list, const std::vector<int32_t>& which)
{
    // The indexes count from 0 and GetCell from 1, hence the + 1. The stable sort keeps cells with
    // the same left edge in the order given.
    std::vector<int32_t> order(which);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return list.GetCell(a + 1)->left < list.GetCell(b + 1)->left; });
    return order;
}

void SortPairs(std::vector<INTERSECTINGCELLPAIR>& pairs, size_t from)
{
    // Only the pairs from the given position on are sorted, so those of an earlier search stay in
    // front and are merged first.
    std::sort(pairs.begin() + static_cast<std::ptrdiff_t>(from), pairs.end(),
              [](const INTERSECTINGCELLPAIR& x, const INTERSECTINGCELLPAIR& y) {
                  return x.a != y.a ? x.a < y.a : x.b < y.b;
              });
}

// Pairs (k, l), k < l, of cells whose rectangles overlap by at least
// percent of the smaller one's area, in the order of a walk over k then l.
void FindOverlapPairs(const CShapesList& list, int32_t percent, std::vector<INTERSECTINGCELLPAIR>& pairs,
                      std::vector<bool>& paired)
{
    const int32_t n = list.GetCount();
    std::vector<int32_t> all(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        all[size_t(i)] = i;
    const std::vector<int32_t> order = ByLeft(list, all);
    const size_t from = pairs.size();
    for (size_t p = 0; p < order.size(); ++p) {
        const CShapesInfo& a = *list.GetCell(order[p] + 1);
        for (size_t q = p + 1; q < order.size(); ++q) {
            const CShapesInfo& b = *list.GetCell(order[q] + 1);
            // The cells are ordered by left edge, so once one begins at or beyond the right edge
            // of a, no later one can overlap it.
            if (b.left >= a.right)
                break;
            PixRect common;
            if (!IntersectPixRect(a.GetRect(), b.GetRect(), common))
                continue;
            const int64_t m = std::min(Area(a), Area(b));
            const int64_t overlap = int64_t(common.Width()) * common.Height();
            // Whole percent, rounded down. A cell of 10 by 10 that shares 5 by 10 with a larger
            // one gives 50 * 100 / 100 = 50. The test of m guards the division against empty
            // boxes.
            if (m > 0 && overlap * 100 / m >= percent) {
                const int32_t k = std::min(order[p], order[q]), l = std::max(order[p], order[q]);
                pairs.push_back(INTERSECTINGCELLPAIR{k, l});
                // Marks both cells so that the search for stacked pairs leaves them out in this
                // pass.
                paired[size_t(k)] = true;
                paired[size_t(l)] = true;
            }
        }
    }
    SortPairs(pairs, from);
}

// The row each detected row stacks onto: itself, or the nearer neighbour
// when it is less than half as high as that neighbour and lies closer to it
// than half the neighbour's height. The dots of i and j and accents often
// form such a row of their own, apart from their letters by more than their
// own height, so that row detection keeps them apart.
std::vector<int32_t> StackingRows(const CRowList& rows)
{
    const int32_t n = rows.GetPairCount();
    std::vector<int32_t> target(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        target[size_t(k)] = k;
        // Row k has its top at 2k and its bottom at 2k + 1 in the flat list.
        const int64_t h = int64_t(rows[2 * k + 1]) - rows[2 * k];
        int64_t bestGap = INT64_MAX;
        // The row below is tried first and the comparison of gaps is strict, so at equal distance
        // the row below wins.
        for (int32_t other : {k + 1, k - 1}) {
            if (other < 0 || other >= n)
                continue;
            const int64_t ho = int64_t(rows[2 * other + 1]) - rows[2 * other];
            const int64_t gap = other > k ? int64_t(rows[2 * other]) - rows[2 * k + 1]
                                          : int64_t(rows[2 * k]) - rows[2 * other + 1];
            // A dot row from 10 to 14 above letters from 20 to 40 has height 4 and gap 6. Both are
            // less than 10, half the letters' height, so the dots count with the letters.
            if (h < ho / 2 && gap < ho / 2 && gap < bestGap) {
                bestGap = gap;
                target[size_t(k)] = other;
            }
        }
    }
    return target;
}

// Pairs (j, i), j < i, of unpaired cells of one detected row (a thin row
// counting with the row it stacks onto) whose horizontal extents share at
// least percent of the narrower width.
void FindStackedPairs(const CShapesList& list, int32_t percent, std::vector<INTERSECTINGCELLPAIR>& pairs,
                      const std::vector<bool>& paired)
{
    const std::vector<int32_t> stacking = StackingRows(list.rows);
    std::map<int32_t, std::vector<int32_t>> byRow;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const int32_t row = list.GetCell(i + 1)->row;
        // Cells without a detected row, such as those with row -1, cannot be stacked and are left
        // out.
        if (!paired[size_t(i)] && row >= 0 && row < int32_t(stacking.size()))
            byRow[stacking[size_t(row)]].push_back(i);
    }
    const size_t from = pairs.size();
    for (const auto& [row, members] : byRow) {
        const std::vector<int32_t> order = ByLeft(list, members);
        for (size_t p = 0; p < order.size(); ++p) {
            const CShapesInfo& a = *list.GetCell(order[p] + 1);
            for (size_t q = p + 1; q < order.size(); ++q) {
                const CShapesInfo& b = *list.GetCell(order[q] + 1);
                if (b.left > a.right)
                    break;
                if (a.right < b.left || b.right < a.left)
                    continue;
                const int64_t f = std::min(int64_t(a.right) - a.left, int64_t(b.right) - b.left);
                // The shared width is compared with the narrower cell, so a dot from 12 to 16
                // above a stem from 10 to 18 counts as 4 of 4, or 100 percent, however wide the
                // stem is.
                const int64_t g = int64_t(std::min(a.right, b.right)) - std::max(a.left, b.left);
                if (f > 0 && g * 100 / f >= percent)
                    pairs.push_back(INTERSECTINGCELLPAIR{std::min(order[p], order[q]), std::max(order[p], order[q])});
            }
        }
    }
    SortPairs(pairs, from);
}

} // namespace

void CShapesList::FinishSeparation(const CPixMap& mask, bool areasMethod, int32_t separatorResult,
                                   const AutosplitOptions& options)
{
    if (IsEmpty())
        return;
    // Merging comes first because it changes the number of cells and their boxes, on which the
    // order, the baselines and the scale below depend.
    if (areasMethod && options.smartSplit)
        MergeCells(mask, options);
    SortCells(&mask, 1);
    // Baselines are set here only for a separator result of 0; with another result they stay as
    // they are.
    if (separatorResult == 0) {
        if (options.createBaselines)
            DetectBaselines(mask);
        else
            ResetBaselines();
    }
    // Comes after the baselines, since it is computed from their distance to the cells' tops. All
    // cells get the same whole number.
    const double s = std::trunc(AverageHeightScale(false));
    for (int32_t i = 1; i <= GetCount(); ++i)
        cells[i]->scale = s;
    SetModified();
}

void CShapesList::MergeCells(const CPixMap& image, const AutosplitOptions& options)
{
    // A limit of 100 percent or more switches that kind of merging off, even when its option is
    // set.
    const bool overlapping = options.mergeCells && options.intersectionArea < 100;
    const bool stacked = options.mergeUnderlaying && options.underlayingArea < 100;
    // A merged cell has a larger box that may now meet others, so the search is repeated until a
    // pass merges nothing. Each merge leaves fewer cells, which ends the loop.
    for (;;) {
        {
            // The rows are detected anew in each pass, because the stacked search relies on the
            // row of each current cell and a merge has changed the cells.
            std::unique_ptr<CPixMap> mask(MakeCellsMask(image.Bounds()));
            DetectRows(*mask, 1);
        }
        std::vector<INTERSECTINGCELLPAIR> pairs;
        std::vector<bool> paired(static_cast<size_t>(GetCount()), false);
        if (overlapping)
            FindOverlapPairs(*this, options.intersectionArea, pairs, paired);
        // Runs second, since it skips the cells that the overlap search has marked.
        if (stacked)
            FindStackedPairs(*this, options.underlayingArea, pairs, paired);
        const bool merged = MergeCellPairs(pairs);
        if (!merged)
            break;
    }
}

bool CShapesList::MergeCellPairs(std::vector<INTERSECTINGCELLPAIR>& pairs)
{
    bool merged = false;
    for (size_t p = 0; p < pairs.size(); ++p) {
        if (pairs[p].a == pairs[p].b)
            continue;
        // The higher index is merged into the lower one, which removes a cell and moves all cells
        // behind it down by one.
        const int32_t e = std::min(pairs[p].a, pairs[p].b), d = std::max(pairs[p].a, pairs[p].b);
        MergeTwoCells(e, d);
        merged = true;
        // Every later pair follows the cells' new indexes.
        for (size_t q = p + 1; q < pairs.size();) {
            // With pairs (0, 2) and (2, 3), merging 0 and 2 turns the second into (0, 2): index 2
            // is now cell 0, and 3 has moved down to 2. Redirecting must come before moving down,
            // or the removed index would no longer be recognised.
            INTERSECTINGCELLPAIR& later = pairs[q];
            if (later.a == d)
                later.a = e;
            else if (later.b == d)
                later.b = e;
            if (later.a > d)
                --later.a;
            if (later.b > d)
                --later.b;
            // Both ends now lie in the same merged cell, so nothing is left to merge. The last
            // pair takes the slot and q stays, so that this pair is adjusted too.
            if (later.a == later.b) {
                later = pairs.back();
                pairs.pop_back();
                continue;
            }
            ++q;
        }
    }
    return merged;
}

// Works in two passes: the first picks the cells of the band and the extent of their ink, the
// second draws those cells together so that one baseline can be found for the whole row.
void CShapesList::DetectRowBaseline(int32_t rowIndex, int32_t firstRow, int32_t endRow, bool selectedOnly,
                                    const CPixMap& image)
{
    const PixRect band{image.Bounds().left, firstRow, image.Bounds().right, endRow};
    if (band.IsEmpty())
        return;
    CPixMap bandMask(band, 1, nullptr, 0, nullptr, false);
    bandMask.SetAlphaFlags(true);
    std::vector<int32_t> collected;
    for (int32_t i = 1; i <= GetCount(); ++i) {
        const CShapesInfo& c = *cells[i];
        if (!(c.bottom >= firstRow && endRow >= c.top))
            continue;
        const int64_t t = std::max(c.top, firstRow), u = std::min(c.bottom, endRow);
        // A cell belongs to the band only with more than a third of its height inside: one 30
        // pixels high needs at least 11 rows. This keeps out neighbours that merely reach in.
        if (u - t <= (int64_t(c.bottom) - c.top) / 3)
            continue;
        PixRect ink{c.left, int32_t(t), c.right, int32_t(u)};
        if (!image.GetContentBounds(ink, 0))
            continue;
        collected.push_back(i);
        bandMask.AddInkRect(ink);
    }
    PixRect k;
    if (collected.empty() || !bandMask.GetContentBounds(k, 1))
        return;
    CPixMap glyphs(k, 1, nullptr, 0, nullptr, false);
    glyphs.SetAlphaFlags(true);
    for (int32_t i : collected) {
        const CShapesInfo& c = *cells[i];
        // Drawn with OR, so that overlapping boxes do not erase each other's ink, and through the
        // cell's mask, so that foreign ink in its box does not affect the baseline.
        glyphs.BlitRect(image, PixPoint{c.left, c.top}, c.GetRect(), c.mask, kTransferOr);
    }
    const int32_t y = glyphs.FindBaselineRow(k);
    for (int32_t i : collected) {
        // The row number is set for all collected cells, the baseline for the selected ones alone
        // when there is a selection. A cell collected by two bands keeps the later one's row.
        cells[i]->row = rowIndex;
        if (!selectedOnly || IsCellSelected(i))
            cells[i]->baseline = y;
    }
    SetModified();
}

void CShapesList::DetectBaselines(const CPixMap& image)
{
    const bool selectedOnly = CountSelected() > 0;
    // Cells that no band collects keep -1 and so belong to no row.
    for (int32_t i = 1; i <= GetCount(); ++i)
        cells[i]->row = -1;
    for (int32_t p = 0; p < rows.GetPairCount(); ++p)
        DetectRowBaseline(p, rows[2 * p], static_cast<int32_t>(std::min<int64_t>(int64_t(rows[2 * p + 1]) + 1, INT32_MAX)),
                          selectedOnly, image);
    SetModified();
}

void CShapesList::ResetBaselines()
{
    for (int32_t i = 1; i <= GetCount(); ++i)
        if (ActsOn(i))
            cells[i]->baseline = cells[i]->bottom;
    SetModified();
}

void CShapesList::RedetectBaselines(const CPixMap& image)
{
    // The mask is rebuilt from the threshold and inversion stored with the list, so baselines are
    // found on ink chosen by the list's own settings.
    std::unique_ptr<CPixMap> mask = MakeThresholdMask(image, threshold, inverted != 0);
    // Sorting precedes the baselines here as in FinishSeparation, because DetectBaselines walks
    // the list's rows.
    SortCells(mask.get(), 1);
    DetectBaselines(*mask);
}

// Gives each row one baseline by fitting the outline into the row's box. It groups cells by their
// row number, so rows must have been detected before. The selection plays no part.
void CShapesList::CreateGlobalBaselines(const COutlineContour& outline, double outlineScale)
{
    for (int32_t p = 0; p < rows.GetPairCount(); ++p) {
        std::vector<int32_t> members;
        PixRect box{};
        double scaleSum = 0;
        for (int32_t i = 1; i <= GetCount(); ++i)
            if (cells[i]->row == p) {
                box = members.empty() ? cells[i]->GetRect() : UnionPixRect(box, cells[i]->GetRect());
                scaleSum += cells[i]->scale;
                members.push_back(i);
            }
        if (members.empty() || box.IsEmpty())
            continue;
        const double meanScale = scaleSum / double(members.size());
        // The last member's baseline, cut to a whole number, is the starting value. It stays
        // uncorrected when the mean scale is not positive or no fitted outline comes back.
        double base = std::trunc(cells[members.back()]->baseline);
        if (meanScale > 0) {
            std::unique_ptr<COutlineContour> fitted(
                outline.FitIntoRect(outlineScale, box, meanScale, box.left, base, false, 1000));
            if (fitted)
                base += fitted->MeanYNearBaseline(meanScale);
        }
        for (int32_t i : members)
            cells[i]->baseline = base;
    }
    SetModified();
}

double CShapesList::AverageHeightScale(bool selectedOnly) const
{
    double sum = 0;
    int32_t n = 0;
    for (int32_t i = 1; i <= GetCount(); ++i)
        if (!selectedOnly || IsCellSelected(i)) {
            sum += cells[i]->baseline - cells[i]->top;
            ++n;
        }
    if (n == 0)
        return 0;
    // The scale is the mean height above the baseline times 10/7: heights of 70 and 84 average 77
    // and give 110. ResetScales uses the same ratio for single cells.
    return sum / n * 10 * (1.0 / 7);
}

void CShapesList::SetScale(double value)
{
    // Rounded to hundredths, so 1.236 becomes 1.24. An empty list keeps the value as its default,
    // which CommonScale then answers.
    const double v = RoundHalfDown(value * 100) * 0.01;
    if (GetCount() > 0) {
        for (int32_t i = 1; i <= GetCount(); ++i)
            if (ActsOn(i))
                cells[i]->scale = v;
    } else {
        defaultScale = v;
    }
    gCurrentCellScale = v;
    SetModified();
}

double CShapesList::CommonScale()
{
    if (GetCount() == 0) {
        commonScale = defaultScale;
    } else {
        // Value -> count; the most frequent wins, the smallest among equals.
        std::map<double, int32_t> counts;
        for (int32_t i = 1; i <= GetCount(); ++i)
            if (ActsOn(i))
                ++counts[cells[i]->scale];
        // Starting below any real count lets the first value in. The map runs upwards and the
        // comparison is strict, so a larger scale with the same count does not replace a smaller
        // one.
        int32_t best = -1;
        for (const auto& [value, count] : counts)
            if (count > best) {
                best = count;
                commonScale = value;
            }
    }
    statsDirty = 0;
    gCurrentCellScale = commonScale;
    return commonScale;
}

// Each cell first gets a scale from its own height, then the most frequent of these is set on all
// of them. Heights of 70, 70 and 84 give about 100, 100 and 120, and all three cells end at 100.
void CShapesList::ResetScales()
{
    for (int32_t i = 1; i <= GetCount(); ++i)
        if (ActsOn(i))
            cells[i]->scale = (cells[i]->baseline - cells[i]->top) * 1.4285714285714284;
    SetScale(CommonScale());
    SetModified();
}

// The rule shared by the editing methods: without a selection they act on the whole list,
// otherwise on the selected cells alone.
bool CShapesList::ActsOn(int32_t index) const
{
    return CountSelected() == 0 || IsCellSelected(index);
}
