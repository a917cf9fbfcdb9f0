#include "outline/font/MASTERVALUES.h"

#include <algorithm>
#include <cmath>

namespace
{
int32_t Round(double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); }
} // namespace

void MASTERVALUES::Init(int32_t units)
{
    const double u = units * 0.001;
    fontMatrix = {0.001, 0, 0, 0.001, 0, 0};
    forceBold = 0;
    for (auto& a : arrays)
        a.fill(0);
    blueScale = 0.039625;
    blueShift = 7;
    blueFuzz = 1;
    stdHW = Round(u * 100);
    stdVW = Round(u * 50);
    averageWidth = 0;
    maxAdvance = 0;
    referenceValue = Round(u * 500);
    ascender = Round(u * 750);
    descender = Round(u * -250);
    xHeight = Round(u * 500);
    capHeight = Round(u * 700);
}

void MASTERVALUES::InitEmpty()
{
    fontBox = SRECT{0x7FFF, 0x7FFF, -32767, -32767};
    Init(1000);
}

int32_t* MASTERVALUES::MetricField(int32_t type)
{
    switch (type) {
    case kAscender: return &ascender;
    case kDescender: return &descender;
    case kXHeight: return &xHeight;
    case kCapHeight: return &capHeight;
    default: return nullptr;
    }
}

int32_t MASTERVALUES::Metric(int32_t type) const
{
    const int32_t* p = const_cast<MASTERVALUES*>(this)->MetricField(type);
    return p ? *p : 0;
}

int32_t ClampedCount(int32_t count, MASTERVALUES::Array a)
{
    return std::clamp(count, 0, MASTERVALUES::kRoom[a]);
}
