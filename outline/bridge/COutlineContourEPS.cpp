// EPS paths into the outline kept with a bitmap glyph, and back out.
#include <cstdint>
#include <memory>
#include <sstream>

#include "core/Rounding.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/engine/CONTOUR.h"
#include "outline/files/EPSContours.h"
#include "outline/files/PSTokenStream.h"

namespace {

// Items a read may add, so that a hostile file cannot grow the list without end.
constexpr size_t kMaxEPSItems = 4'000'000;

// Subpaths gather in path_ and reach the target only on Paint, so a path that is discarded instead
// leaves no items behind.
class OutlineSink : public EPSPathSink
{
public:
    OutlineSink(COutlineContour& target, double units) : target_(target), path_(units), units_(units) {}
    bool MoveTo(double x, double y) override
    {
        open_ = true;
        return Add(kOutlineMove, {Convert(x, y)});
    }
    bool LineTo(double x, double y, bool) override { return Add(kOutlineLine, {Convert(x, y)}); }
    bool CurveTo(double x1, double y1, double x2, double y2, double x3, double y3, bool) override
    {
        // End point first, then the two controls: the order in which FillRasterOutline reads a
        // curve's three items.
        return Add(kOutlineCurve, {Convert(x3, y3), Convert(x1, y1), Convert(x2, y2)});
    }
    bool NoSubpath() const override { return !open_; }
    void MarkOpen(bool, bool) override {}
    void Paint() override
    {
        target_.Append(path_);
        Discard();
    }
    void Discard() override
    {
        path_.Clear();
        open_ = false;
    }

private:
    SIntPoint Convert(double x, double y) const
    {
        // Half the int32 range, so that the difference of two coordinates still fits: 1073741823 +
        // 1073741824 is 2147483647.
        return SIntPoint{static_cast<int32_t>(RoundHalfDownClamped(x * units_, INT32_MIN / 2, INT32_MAX / 2)),
                         static_cast<int32_t>(RoundHalfDownClamped(y * units_, INT32_MIN / 2, INT32_MAX / 2))};
    }
    bool Add(uint8_t type, std::initializer_list<SIntPoint> points)
    {
        // Painted and pending items count together. At 3,999,998 a line still fits, while a curve,
        // three items, would make 4,000,001 and is refused.
        if (static_cast<size_t>(target_.GetPointCount() + path_.GetPointCount()) + points.size() > kMaxEPSItems)
            return false;
        // Just a bare pointer goes along, so the number of points must match the type: one, or
        // three for a curve.
        path_.AddSegment(type, points.begin());
        return true;
    }

    COutlineContour& target_;
    COutlineContour path_;
    double units_;
    bool open_ = false;
};

} // namespace

void COutlineContour::ReadEPS(std::streambuf* file, int32_t unitsPerEm)
{
    Clear();
    SetUnitsPerEm(unitsPerEm);
    if (file == nullptr)
        return;
    ipsstream in(file);
    EPSHeader header;
    if (!ReadEPSHeader(in, 0, header))
        return;
    OutlineSink sink(*this, unitsPerEm);
    // A failed body also takes back the paths painted before the failure, so no partial outline
    // remains.
    if (ReadEPSBody(in, sink) < 0)
        Clear();
}

std::unique_ptr<std::stringstream> COutlineContour::WriteEPS() const
{
    // Callers get null for an empty outline as well as for a writer that returned 0.
    if (IsEmpty())
        return nullptr;
    CONTOUR contour(1);
    ToCONTOUR(&contour, fUnitsPerEm, true);
    auto text = std::make_unique<std::stringstream>();
    if (WriteContourEPS(text->rdbuf(), nullptr, &contour, 0) == 0)
        return nullptr;
    return text;
}
