// Random sequences of pixmap operations on every pixel kind, with extreme
// rectangles and coordinates: nothing may crash or touch memory outside the
// pixels (the sanitizer build checks that), and the pixmap invariants hold.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "pixmap/CAlphaChannel.h"
#include "pixmap/CPixMap.h"
#include "pixmap/PixMapZoom.h"

namespace {

// Owns the three colour tables that the random pixmaps are built with, and frees them at the end.
// Pass it by reference, because a copy would free the same tables again.
struct Env
{
    PixColorTable* four;
    PixColorTable* sixteen;
    PixColorTable* full;
    Env()
    {
        four = NewColorTable(4);
        sixteen = NewColorTable(16);
        full = NewColorTable(256);
        // One loop fills all three tables, the smaller ones while i is in range. The 16-entry
        // table is a grey ramp from 255 down to 0 in steps of 17; in the full table the products
        // wrap at 256, so i = 40 gives green 280 - 256 = 24.
        for (int i = 0; i < 256; ++i) {
            if (i < 4)
                SetColorTableEntryRGB(four, i, uint8_t(i * 80), uint8_t(255 - i * 80), uint8_t(i * 40));
            if (i < 16)
                SetColorTableEntryRGB(sixteen, i, uint8_t(255 - i * 17), uint8_t(255 - i * 17), uint8_t(255 - i * 17));
            SetColorTableEntryRGB(full, i, uint8_t(i), uint8_t(i * 7), uint8_t(i * 13));
        }
    }
    ~Env()
    {
        FreeColorTable(four);
        FreeColorTable(sixteen);
        FreeColorTable(full);
    }
};

// Six draws in eight land in -8..15, near the pixmaps, so that operations really touch pixels. One
// in eight spans -32..31 and one reaches about a million either way, to strain clipping and
// arithmetic.
int32_t Coord(std::mt19937& g)
{
    switch (g() % 8) {
    case 0: return int32_t(g() % 2000000) - 1000000;
    case 1: return int32_t(g() % 64) - 32;
    default: return int32_t(g() % 24) - 8;
    }
}

std::unique_ptr<CPixMap> Random(std::mt19937& g, const Env& e)
{
    static const int depths[] = {1, 2, 4, 8, 16, 32};
    PixRect b{int32_t(g() % 16) - 8, int32_t(g() % 16) - 8, 0, 0};
    // Sides run from 0 to 13, so pixmaps without any pixels turn up as well.
    b.right = b.left + int32_t(g() % 14);
    b.bottom = b.top + int32_t(g() % 14);
    if (g() % 7 == 0)
        return std::make_unique<CAlphaChannel>(b, 0, nullptr, false, false);
    int depth = depths[g() % 6];
    PixColorTable* t = depth == 2 ? e.four : depth == 4 ? e.sixteen : depth == 8 ? e.full : nullptr;
    auto p = std::make_unique<CPixMap>(b, depth, t, 0, nullptr, false);
    // About half the pixels are written, with full 32-bit values even at low depths, so SetPixel
    // has to bring them into range.
    for (int32_t y = b.top; y < b.bottom; ++y)
        for (int32_t x = b.left; x < b.right; ++x)
            if (g() & 1)
                p->SetPixel(x, y, g());
    return p;
}

// An ASSERT leaves just this function, so the caller has to test HasFatalFailure to stop the run.
void CheckInvariants(const CPixMap& p)
{
    // Data may be missing, but a pixmap with empty bounds must not hold any.
    if (p.Bounds().IsEmpty() || p.Data() == nullptr) {
        ASSERT_TRUE(p.Data() == nullptr || !p.Bounds().IsEmpty());
        return;
    }
    // Widened to 64 bits so that the product of width and depth cannot wrap and pass by accident.
    ASSERT_GE(uint64_t(p.RowBytes()) * 8, uint64_t(p.Width()) * uint64_t(p.Depth()));
    // Every pixel is readable and every row reads back through the row reader.
    std::vector<uint32_t> row(size_t(p.Width()) + 4);
    // Rows count from 0 at the top edge, not from Bounds().top. Each read hangs over by two pixels
    // on both sides, which is why the buffer has Width() + 4 entries.
    for (int32_t y = 0; y < p.Height(); ++y)
        p.ReadRowRGB(-2, y, p.Width() + 4, row.data());
}

} // namespace

TEST(PixMapRandomOpsTest, OperationsKeepPixmapsSound)
{
    // Declared before the pixmaps so that the tables outlive them.
    Env env;
    // The fixed seed makes a failure repeatable, though C++ leaves the order of calls to g()
    // within one argument list open, so another toolchain may run another sequence.
    std::mt19937 g(424242);
    for (int round = 0; round < 800; ++round) {
        auto a = Random(g, env);
        auto b = Random(g, env);
        auto m = Random(g, env);
        for (int step = 0; step < 12; ++step) {
            // The four sides are drawn independently, so inverted and empty rectangles are common.
            PixRect r{Coord(g), Coord(g), Coord(g), Coord(g)};
            switch (g() % 22) {
            case 0: a->BlitRect(*b, PixPoint{Coord(g), Coord(g)}, r, (g() & 1) ? m.get() : nullptr, int(g() % 9)); break;
            case 1: a->BlitWithMode(r, Coord(g), Coord(g), *b, (g() & 1) ? m.get() : nullptr, int(g() % 8)); break;
            // The remainder keeps the sign, giving -299..299, which limits the memory a far
            // coordinate could ask for.
            case 2: a->ResizeCanvas(r.left % 300, r.top % 300, r.right % 300, r.bottom % 300, 0, int(g() & 1)); break;
            case 3: a->FlipHorizontal(); a->FlipVertical(); break;
            case 4: (g() & 1) ? a->RotateQuarterA() : a->RotateQuarterB(); break;
            case 5: a->FreeRotate(Coord(g) / 2.0, Coord(g) / 2.0, (int32_t(g() % 700) - 350) / 100.0); break;
            case 6: a->Slant((int32_t(g() % 300) - 150) / 100.0, int(g() & 1)); break;
            case 7: a->EmboldenHorizontally(int(g() % 4)); break;
            case 8: a->ScaleBy((g() % 30 + 1) / 10.0, (g() % 30 + 1) / 10.0, int(g() % 7), int32_t(g() % 201) - 100); break;
            case 9: a->DrawLine(Coord(g), Coord(g), Coord(g) / 1000, Coord(g) / 1000, g(), 1); break;
            case 10: {
                PixPoint pts[6];
                for (PixPoint& p : pts)
                    p = PixPoint{Coord(g) % 40, Coord(g) % 40};
                // The count runs from 0 to 6, from no points to the whole array.
                a->FillPolygon(pts, int(g() % 7), int(g() & 1), g());
                break;
            }
            case 11: a->DrawEllipse(r.left % 50, r.top % 50, r.right % 50, r.bottom % 50, int(g() & 1)); break;
            case 12: a->TrimToContent(int(g() & 1)); break;
            case 13: a->CropTo(r); break;
            case 14: a->InflateCanvas(int32_t(g() % 5) - 2, int32_t(g() % 5) - 2); break;
            case 15: a->FillUnderMask((g() & 1) ? m.get() : nullptr, int(g() & 1)); break;
            case 16: a->EraseUnderMask((g() & 1) ? m.get() : nullptr, int(g() & 1)); break;
            case 17: a->BlendWith(*b, int(g() % 19), Coord(g) % 20, Coord(g) % 20, uint8_t(g())); break;
            case 18: a->CopyConvertedFrom(*b, RGBAColor(g())); break;
            case 19: {
                CPixMap view(PixRect{0, 0, 17, 13}, 32, nullptr, 0, nullptr, false);
                const int32_t origin[2] = {Coord(g) % 20, Coord(g) % 20};
                int32_t zoom = int32_t(g() % 9) - 4;
                // Zoom is drawn from -4..4, and 0 is replaced before the calls.
                if (zoom == 0)
                    zoom = 3;
                ZoomPixMapInto(*a, view, origin, zoom, r);
                std::vector<uint32_t> pattern(256, 0xFFC0C0C0);
                ZoomCompositeIntoDIB(*a, view, origin, zoom, r, PixRect{0, 0, 17, 13}, (g() & 1) ? pattern.data() : nullptr);
                break;
            }
            case 20: a->ToSubpixelColors(int(g() % 6) + 1); break;
            default: a->CompositeMasked(*b, *m, r); break;
            }
            // Checked after every step, since a carries its state through all twelve and a later
            // operation could hide the damage.
            CheckInvariants(*a);
            if (HasFatalFailure())
                return;
        }
    }
}
