/*
 * Sorts the pixels of a pixmap into 4-connected regions and paints, erases or copies those
 * regions. One mark byte per pixel carries the state: ClearMarks or MarkByColor classifies the
 * whole pixmap, Fill sets bit 7 on the pixels of one region, and the output methods read that bit.
 * Marking must therefore come before filling, and filling before output. NextRegion walks the
 * regions in scan order, wiping each before it seeks the next. Marks and the region rectangle
 * count from the pixmap's top left corner; m_bounds shifts them to the coordinates that callers
 * use.
 */
#include "pixmap/CPixMapFiller.h"

#include <algorithm>

#include "pixmap/CPixMap.h"

// Keeps a reference, so the pixmap must outlive the filler. An empty pixmap gets a width and
// height of 0, which makes the scans end before they touch a mark. m_marks and m_row are sized
// from m_width and m_height, so those must stay declared before them.
CPixMapFiller::CPixMapFiller(const CPixMap& pixmap, bool lookForWhite)
    : m_pixmap(pixmap), m_bounds(pixmap.Bounds()), m_width(pixmap.IsEmpty() ? 0 : pixmap.Width()),
      m_height(pixmap.IsEmpty() ? 0 : pixmap.Height()),
      m_marks(static_cast<size_t>(m_width) * static_cast<size_t>(m_height)), m_row(static_cast<size_t>(m_width)),
      m_lookForWhite(lookForWhite)
{
    m_regionRect = PixRect{};
}

void CPixMapFiller::ClearMarks()
{
    const bool alpha = m_pixmap.IsAlphaChannel();
    for (int32_t y = 0; y < m_height; ++y) {
        m_pixmap.ReadRowRGB(0, y, m_width, m_row.data());
        uint8_t* m = m_marks.data() + static_cast<size_t>(y) * m_width;
        for (int32_t x = 0; x < m_width; ++x) {
            const uint32_t v = m_row[static_cast<size_t>(x)];
            bool ink = alpha ? v != 0 : v != kTransparentWhite;
            // Swapping ink and background here lets the same fill code collect the holes instead
            // of the shapes.
            if (m_lookForWhite)
                ink = !ink;
            m[x] = ink ? 127 : 0;
        }
    }
    m_marksValid = true;
    m_regionCount = 0;
    m_regionRect = PixRect{};
}

void CPixMapFiller::MarkByColor(uint32_t seed, int16_t tolerance)
{
    // Exact matching compares stored pixel values, not colours. Taking zero and negative
    // tolerances here also keeps the division below away from a zero divisor.
    if (tolerance <= 0) {
        for (int32_t y = 0; y < m_height; ++y) {
            m_pixmap.ReadRowWithDefault(0, y, m_width, m_row.data(), 0);
            uint8_t* m = m_marks.data() + static_cast<size_t>(y) * m_width;
            for (int32_t x = 0; x < m_width; ++x)
                m[x] = m_row[static_cast<size_t>(x)] == seed ? 127 : 0;
        }
    } else {
        RGBAColor k;
        m_pixmap.ColorOfValue(k, seed);
        for (int32_t y = 0; y < m_height; ++y) {
            m_pixmap.ReadRowRGB(0, y, m_width, m_row.data());
            uint8_t* m = m_marks.data() + static_cast<size_t>(y) * m_width;
            for (int32_t x = 0; x < m_width; ++x) {
                const int32_t d = k.ColorDistance(RGBAColor(m_row[static_cast<size_t>(x)]));
                // The closer the colour, the higher the mark: with tolerance 32, a distance of 8
                // gives 24 * 127 / 32 = 95, and a distance of 0 gives 127. The scale stays below
                // 128, so bit 7 is left free for Take.
                m[x] = d < tolerance ? static_cast<uint8_t>((tolerance - d) * 127 / tolerance) : 0;
            }
        }
    }
    m_marksValid = true;
    m_regionCount = 0;
    m_regionRect = PixRect{};
}

bool CPixMapFiller::FindNextSeed(int32_t& x, int32_t& y) const
{
    for (int32_t row = std::max(0, y); row < m_height; ++row) {
        // Just the starting row begins at x; later rows begin at column 0. On failure x and y keep
        // their values.
        for (int32_t col = (row == y ? std::max(0, x) : 0); col < m_width; ++col)
            if (IsFree(col, row)) {
                x = col;
                y = row;
                return true;
            }
    }
    return false;
}

// Counts a pixel and widens the rectangle, whose right and bottom are exclusive. Callers test
// IsFree first, since taking a pixel twice would count it twice.
void CPixMapFiller::Take(int32_t x, int32_t y)
{
    m_marks[static_cast<size_t>(y) * m_width + x] |= 0x80;
    ++m_regionCount;
    m_regionRect.left = std::min(m_regionRect.left, x);
    m_regionRect.right = std::max(m_regionRect.right, x + 1);
    m_regionRect.top = std::min(m_regionRect.top, y);
    m_regionRect.bottom = std::max(m_regionRect.bottom, y + 1);
}

void CPixMapFiller::Push(int32_t row, int32_t first, int32_t last, int32_t step)
{
    m_stack.push_back(FillSegment{row, first, last, step});
    m_highWater = std::max(m_highWater, m_stack.size());
}

void CPixMapFiller::Fill(int32_t x, int32_t y)
{
    m_regionCount = 0;
    // An inside-out rectangle, so that the first Take sets all four sides through min and max.
    m_regionRect = PixRect{m_width, m_height, 0, 0};
    m_stack.clear();
    m_highWater = 0;
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || !IsFree(x, y)) {
        m_regionRect = PixRect{};
        return;
    }
    if (y + 1 < m_height)
        Push(y, x, x, +1);
    // Pushed last and so popped first: stepping back from y + 1 explores the seed's own row before
    // the row below it.
    Push(y + 1, x, x, -1);
    while (!m_stack.empty()) {
        const FillSegment s = m_stack.back();
        m_stack.pop_back();
        const int32_t r = s.row + s.step, dy = s.step, x1 = s.first, x2 = s.last;
        // Segments pushed backwards are not range-checked when pushed; a seed in the bottom row,
        // for one, points back at row m_height.
        if (r < 0 || r >= m_height)
            continue;
        int32_t cx = x1;
        while (cx >= 0 && IsFree(cx, r))
            Take(cx--, r);
        int32_t l;
        if (cx == x1)
            goto skip; // nothing taken at x1 itself
        l = cx + 1;
        // The run reaches further left than its parent segment, so the overhang may touch free
        // pixels in the row it came from. If a parent of 5..8 yields a run of 3..10, columns 3..4
        // go back here and 9..10 go back below.
        if (l < x1)
            Push(r, l, x1 - 1, -dy);
        cx = x1 + 1;
        for (;;) {
            while (cx < m_width && IsFree(cx, r))
                Take(cx++, r);
            if (r + dy >= 0 && r + dy < m_height)
                Push(r, l, cx - 1, dy);
            if (cx > x2 + 1)
                Push(r, x2 + 1, cx - 1, -dy);
        skip:
            // Steps over blocked pixels to the next run that still lies under the parent segment.
            // Past x2 nothing touches the parent, so the segment is finished.
            for (++cx; cx <= x2 && !IsFree(cx, r); ++cx) {
            }
            if (cx > x2)
                break;
            l = cx;
        }
    }
    if (m_regionRect.left >= m_regionRect.right || m_regionRect.top >= m_regionRect.bottom)
        m_regionRect = PixRect{};
}

void CPixMapFiller::ClearRegionMarks()
{
    for (int32_t y = m_regionRect.top; y < m_regionRect.bottom; ++y) {
        uint8_t* m = m_marks.data() + static_cast<size_t>(y) * m_width;
        // Taken pixels become 0 rather than free again, so FindNextSeed can't return the same
        // region twice. Other marks inside the rectangle belong to neighbouring regions and stay.
        for (int32_t x = m_regionRect.left; x < m_regionRect.right; ++x)
            if (m[x] & 0x80)
                m[x] = 0;
    }
    m_regionCount = 0;
    m_regionRect = PixRect{};
}

bool CPixMapFiller::NextRegion(int32_t& x, int32_t& y)
{
    // Later calls resume at the previous seed: everything before it in scan order is already used
    // up or was never a candidate. The caller must pass x and y back unchanged.
    if (m_marksValid)
        ClearRegionMarks();
    else {
        ClearMarks();
        x = y = 0;
    }
    if (!FindNextSeed(x, y))
        return false;
    Fill(x, y);
    return true;
}

void CPixMapFiller::FillFromPoint(PixPoint point, int16_t tolerance)
{
    uint32_t seed;
    if (m_pixmap.ContainsPoint(point.x, point.y) && !m_pixmap.IsEmpty())
        seed = m_pixmap.GetPixel(point.x, point.y);
    else
        seed = m_pixmap.IsAlphaChannel() ? 0 : kTransparentWhite;
    // A point outside the pixmap still marks by the background value, but Fill then rejects the
    // point and leaves the region empty.
    MarkByColor(seed, tolerance);
    Fill(point.x - m_bounds.left, point.y - m_bounds.top);
}

void CPixMapFiller::RegionBounds(PixRect& out) const
{
    if (m_regionCount == 0) {
        out = PixRect{};
        return;
    }
    out = PixRect{m_regionRect.left + m_bounds.left, m_regionRect.top + m_bounds.top,
                  m_regionRect.right + m_bounds.left, m_regionRect.bottom + m_bounds.top};
}

// Uses the same pixmap-relative positions in the target as in the marks, so the target must share
// the marked pixmap's geometry. Alpha channels take the value outright; other targets blend by
// match strength.
void CPixMapFiller::PaintRegion(CPixMap& target, uint32_t value) const
{
    if (m_regionCount == 0)
        return;
    const int32_t x0 = m_regionRect.left, w = m_regionRect.right - m_regionRect.left;
    std::vector<uint32_t> row(static_cast<size_t>(w));
    if (target.IsAlphaChannel()) {
        for (int32_t y = m_regionRect.top; y < m_regionRect.bottom; ++y) {
            target.ReadRowWithDefault(x0, y, w, row.data(), 0);
            const uint8_t* m = m_marks.data() + static_cast<size_t>(y) * m_width + x0;
            bool changed = false;
            for (int32_t i = 0; i < w; ++i)
                if (m[i] & 0x80) {
                    row[static_cast<size_t>(i)] = value;
                    changed = true;
                }
            if (changed)
                target.WriteRowValues(x0, y, w, row.data());
        }
        return;
    }
    RGBAColor paint;
    target.ColorOfValue(paint, value);
    for (int32_t y = m_regionRect.top; y < m_regionRect.bottom; ++y) {
        target.ReadRowRGB(x0, y, w, row.data());
        const uint8_t* m = m_marks.data() + static_cast<size_t>(y) * m_width + x0;
        bool changed = false;
        for (int32_t i = 0; i < w; ++i)
            if (m[i] & 0x80) {
                RGBAColor c(row[static_cast<size_t>(i)]);
                // Stretches the mark from 0..127 to 0..255: 127 becomes full coverage, 95 becomes
                // 190, so near matches are tinted rather than replaced.
                c.OverWithCoverage(paint, static_cast<uint8_t>((m[i] & 127) * 255 / 127));
                if (c.value != row[static_cast<size_t>(i)]) {
                    row[static_cast<size_t>(i)] = c.value;
                    changed = true;
                }
            }
        if (changed)
            target.WriteRowRGB(x0, y, w, row.data());
    }
}

void CPixMapFiller::EraseRegion(CPixMap& target) const
{
    for (int32_t y = m_regionRect.top; y < m_regionRect.bottom; ++y) {
        const uint8_t* m = m_marks.data() + static_cast<size_t>(y) * m_width;
        for (int32_t x = m_regionRect.left; x < m_regionRect.right; ++x)
            if (m[x] & 0x80)
                target.SetPixelClipped(x + m_bounds.left, y + m_bounds.top, 0);
    }
}

bool CPixMapFiller::RegionToPixMap(CPixMap& target, bool merge, bool keep) const
{
    if (m_regionCount == 0)
        return false;
    const PixRect rect{m_regionRect.left + m_bounds.left, m_regionRect.top + m_bounds.top,
                       m_regionRect.right + m_bounds.left, m_regionRect.bottom + m_bounds.top};
    const int32_t w = rect.right - rect.left;
    target.SetAlphaFlags(true);
    std::vector<uint8_t> row(static_cast<size_t>(w));
    // Without merge the target is made to cover exactly the region's rectangle; with merge its
    // bounds stay and the region is added to what is there.
    if (!merge) {
        if (target.IsEmpty()) {
            target.Clear();
            target.Init(rect, 1, 0, nullptr, nullptr, false);
        } else if (!(target.Bounds() == rect)) {
            if (!target.ResizeCanvas(rect.left, rect.top, rect.right, rect.bottom, 0, 1))
                return false;
        } else if (!keep)
            target.EraseToWhite();
    }
    const uint32_t ink = target.InkValue();
    for (int32_t y = m_regionRect.top; y < m_regionRect.bottom; ++y) {
        const uint8_t* m = m_marks.data() + static_cast<size_t>(y) * m_width + m_regionRect.left;
        // Goes through outer coordinates because a merge target may have a different origin from
        // the marked pixmap.
        const int32_t ty = y + m_bounds.top - target.Bounds().top;
        const int32_t tx = rect.left - target.Bounds().left;
        if (merge || target.Depth() == 1)
            target.ReadIndexRow(tx, ty, w, row.data());
        else
            std::fill(row.begin(), row.end(), uint8_t(0));
        for (int32_t i = 0; i < w; ++i)
            if (m[i] & 0x80)
                row[static_cast<size_t>(i)] = static_cast<uint8_t>(ink);
        target.WriteRowBytes(tx, ty, w, row.data());
    }
    return true;
}

// ---------------------------------------------------------------- pixmap operations

void CPixMap::FloodFill(PixPoint point, int16_t tolerance, PixRect& filled)
{
    // The marks are complete before painting starts, so writing into the pixmap being filled can't
    // change which pixels belong to the region.
    CPixMapFiller filler(*this, false);
    filler.FillFromPoint(point, tolerance);
    filler.PaintRegion(*this, PixelValueForColor(fForeColor));
    filler.RegionBounds(filled);
    if (!filled.IsEmpty()) {
        filled.right += 1;
        filled.bottom += 1;
    }
}

void CPixMap::MakeFillRegionMask(int32_t x, int32_t y, int16_t tolerance, CPixMap& mask, const CPixMap* other) const
{
    CPixMapFiller filler(*this, false);
    filler.FillFromPoint(PixPoint{x, y}, tolerance);
    // With keep false, a mask that already has the right bounds is wiped before the region is
    // written.
    filler.RegionToPixMap(mask, false, false);
    if (other)
        mask.IntersectMask(*other);
}

int CPixMap::SplitIntoShapes(uint32_t minimum, int depth, void (*sink)(CPixMap*, void*), void* context) const
{
    if (IsEmpty() || !sink)
        return 0;
    CPixMapFiller filler(*this, false);
    int handed = 0;
    int32_t x = 0, y = 0;
    while (filler.NextRegion(x, y)) {
        // Skipped regions need no cleanup here, as the next NextRegion call wipes their marks.
        if (static_cast<uint32_t>(filler.RegionCount()) < minimum)
            continue;
        PixRect r;
        filler.RegionBounds(r);
        // Ownership passes to the sink; nothing here deletes the shape.
        auto* shape = new CPixMap();
        shape->SetAlphaFlags(true);
        PixColorTable* table = depth == 8 ? const_cast<PixColorTable*>(GetAlphaGrayTable()) : nullptr;
        shape->Init(r, depth, 0, table, nullptr, false);
        filler.RegionToPixMap(*shape, false, true);
        sink(shape, context);
        ++handed;
    }
    return handed;
}

int SplitIntoShapes(const CPixMap& pixmap, uint32_t minimum, int depth, std::vector<CPixMap*>& out)
{
    // The lambda captures nothing, so it converts to the plain function pointer; the vector
    // travels through the context argument.
    pixmap.SplitIntoShapes(
        minimum, depth, [](CPixMap* shape, void* ctx) { static_cast<std::vector<CPixMap*>*>(ctx)->push_back(shape); },
        &out);
    return static_cast<int>(out.size());
}
