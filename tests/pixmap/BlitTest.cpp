// Blits: every pair of pixel kinds, the eight transfer modes, with and without
// a mask, against a slow per-pixel reference written from the definitions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pixmap/CAlphaChannel.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapRowBuffer.h"
#include "pixmap/ThresholdSettings.h"

namespace {

// Copies and combines pixels between pixmaps and checks the outcome against a second computation
// or against fixed numbers. In the large test MakeFixture fills source and destination with random
// pixels, Reference works out the expected values from the untouched destination, and BlitRect
// then changes the real one. Reference fetches each source pixel as a stored value or as a colour,
// combines it by mode and mask, and turns the result into the destination's form. Fixtures take
// their colour tables from one Tables object, so two maps of the same kind share a table and can
// exchange stored values directly.
struct Kind
{
    const char* name;
    int depth;
    bool alpha;
    int table; // 0 none, 1 four colours, 2 sixteen greys, 3 random 256 colours
};

const Kind kKinds[] = {
    {"1", 1, false, 0}, {"2", 2, false, 1}, {"4", 4, false, 2}, {"8", 8, false, 3},
    {"16", 16, false, 0}, {"32", 32, false, 0}, {"alpha8", 8, true, 0},
};

// Owns the three tables and frees them at the end, so it must be declared before the fixtures that
// use them. Entry 0 is white in all three, which the reference relies on when it treats index 0 as
// white.
struct Tables
{
    PixColorTable* four;
    PixColorTable* grays;
    PixColorTable* random;
    Tables()
    {
        four = NewColorTable(4);
        SetColorTableEntryRGB(four, 0, 255, 255, 255);
        SetColorTableEntryRGB(four, 1, 200, 30, 30);
        SetColorTableEntryRGB(four, 2, 30, 30, 200);
        SetColorTableEntryRGB(four, 3, 0, 0, 0);
        grays = NewColorTable(16);
        // Steps of 17 run exactly from white at index 0 to black at index 15, since 17 * 15 = 255.
        // Index 5 is the grey 170.
        for (int i = 0; i < 16; ++i)
            SetColorTableEntryRGB(grays, i, uint8_t(255 - 17 * i), uint8_t(255 - 17 * i), uint8_t(255 - 17 * i));
        random = NewColorTable(256);
        std::mt19937 g(99);
        for (int i = 0; i < 256; ++i)
            SetColorTableEntryRGB(random, i, uint8_t(g()), uint8_t(g()), uint8_t(g()));
        // Must follow the random fill, which gives entry 0 some other colour.
        SetColorTableEntryRGB(random, 0, 255, 255, 255);
    }
    ~Tables()
    {
        FreeColorTable(four);
        FreeColorTable(grays);
        FreeColorTable(random);
    }
    PixColorTable* For(int t) const { return t == 1 ? four : t == 2 ? grays : t == 3 ? random : nullptr; }
};

// Fills a map with random values weighted towards the special cases of its depth, because uniform
// random numbers would seldom hit white or full opacity.
std::unique_ptr<CPixMap> MakeFixture(const Kind& k, const Tables& t, PixRect bounds, std::mt19937& g)
{
    std::unique_ptr<CPixMap> p;
    if (k.alpha)
        p = std::make_unique<CAlphaChannel>(bounds, 0, nullptr, false, false);
    else
        p = std::make_unique<CPixMap>(bounds, k.depth, t.For(k.table), 0, nullptr, false);
    for (int32_t y = bounds.top; y < bounds.bottom; ++y)
        for (int32_t x = bounds.left; x < bounds.right; ++x) {
            uint32_t v = g();
            if (k.depth == 32) {
                // About a third of the pixels get alpha 0, a third become opaque and the rest keep
                // a random alpha. A top byte of 7 leaves remainder 1 and becomes 0xFF.
                uint32_t a = (v >> 24) % 3;
                v = (v & 0x00FFFFFF) | (a == 0 ? 0u : a == 1 ? 0xFF000000u : (v & 0xFF000000u));
                if ((g() & 7) == 0)
                    v = 0x00FFFFFF;
            } else if (k.depth == 16) {
                // Bit 15 stays random, so copies of stored values must carry it along while
                // conversions to colour have to ignore it.
                v &= 0xFFFF;
                if ((g() & 7) == 0)
                    v = 0x7FFF;
            } else {
                v &= (1u << k.depth) - 1;
                if ((g() & 3) == 0)
                    v = 0;
            }
            p->SetPixel(x, y, v);
        }
    return p;
}

// ---- the reference, pixel by pixel ----

uint32_t RefMax(const CPixMap& p) { return p.Depth() == 32 ? 0xFFFFFFFFu : (1u << p.Depth()) - 1; }

// The stored value for "nothing here": 0 for indexes and coverage, all fifteen colour bits set at
// depth 16, white with alpha 0 at depth 32.
uint32_t RefWhite(const CPixMap& p)
{
    if (p.Depth() <= 8 || p.IsAlphaChannel())
        return 0;
    return p.Depth() == 16 ? 0x7FFF : 0x00FFFFFF;
}

bool RefInside(const CPixMap& p, int32_t x, int32_t y)
{
    const PixRect& b = p.Bounds();
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
}

// Reading outside the source gives white, so a blit that reaches past the source writes white
// there and does not leave the destination as it was.
uint32_t RefRaw(const CPixMap& p, int32_t x, int32_t y) { return RefInside(p, x, y) ? p.GetPixel(x, y) : RefWhite(p); }

// Gives a pixel as a 32-bit colour with alpha in the top byte. White comes out transparent,
// 0x00FFFFFF, whatever the depth it came from, and for an alpha channel the plain coverage value
// is returned.
uint32_t RefColor(const CPixMap& p, int32_t x, int32_t y)
{
    if (p.IsAlphaChannel() || p.Depth() == 32)
        return RefRaw(p, x, y);
    if (!RefInside(p, x, y))
        return 0x00FFFFFF;
    uint32_t v = p.GetPixel(x, y);
    if (p.Depth() == 1)
        return v ? 0xFF000000 : 0x00FFFFFF;
    if (p.Depth() == 16) {
        if ((v & 0x7FFF) == 0x7FFF)
            return 0x00FFFFFF;
        // Widens five bits to eight so that both ends are reached: 31 gives 248 + 7 = 255, and 16
        // gives 128 + 4 = 132.
        uint32_t r = (v >> 10) & 31, gg = (v >> 5) & 31, b = v & 31;
        return 0xFF000000 | ((r * 8 + r / 4) << 16) | ((gg * 8 + gg / 4) << 8) | (b * 8 + b / 4);
    }
    if (v == 0)
        return 0x00FFFFFF;
    return p.ColorTable()->EntryColor(int(v));
}

bool RefAllGrey(const PixColorTable* t)
{
    for (int i = 0; i < t->count; ++i) {
        uint32_t c = t->EntryColor(i);
        if (((c >> 16) & 0xFF) != ((c >> 8) & 0xFF) || ((c >> 8) & 0xFF) != (c & 0xFF))
            return false;
    }
    return true;
}

// Finds the table entry for a colour. A table of greys is searched by darkness, another one by
// weighted distance between the channels. Both comparisons are strict, so of two equally near
// entries the lower index wins.
uint32_t RefIndex(const PixColorTable* t, uint32_t color)
{
    uint8_t r, g, b;
    ColorOverWhite(RGBAColor(color), r, g, b);
    if (RefAllGrey(t)) {
        int j = ColorDarkness(RGBAColor(color));
        int best = 0;
        long bestD = -1;
        // Squares the difference between the entry's darkness and the colour's. In the sixteen
        // greys a darkness of 100 picks index 6, whose darkness is 102, and not index 5 with 85.
        for (int k = 0; k < t->count; ++k) {
            long d = 255 - long((t->EntryColor(k) >> 16) & 0xFF) - j;
            d *= d;
            if (bestD < 0 || d < bestD) {
                bestD = d;
                best = k;
            }
        }
        return uint32_t(best);
    }
    if (color == 0x00FFFFFF)
        return 0;
    int best = 0;
    // The weights 77, 150 and 28 add up to 255, so this is the distance from black to white, 255 *
    // 255 * 255, the largest there is. If no entry is nearer than that, index 0 remains.
    long bestD = 16581375;
    for (int k = 0; k < t->count; ++k) {
        uint32_t e = t->EntryColor(k);
        long R = (e >> 16) & 0xFF, G = (e >> 8) & 0xFF, B = e & 0xFF;
        long d = 77 * (R - r) * (R - r) + 150 * (G - g) * (G - g) + 28 * (B - b) * (B - b);
        if (d < bestD) {
            bestD = d;
            best = k;
        }
    }
    return uint32_t(best);
}

// Brings a combined value back into the range of the depth. Index and coverage values stop at the
// maximum, so 9 + 9 in four bits gives 15, whereas depth 16 drops the higher bits and 0xFFFF + 1
// becomes 0.
uint32_t RefLimit(const CPixMap& p, uint32_t v)
{
    switch (p.Depth()) {
    case 1: return v ? 1 : 0;
    case 16: return v & 0xFFFF;
    case 32: return v;
    default: return std::min(v, RefMax(p));
    }
}

// The way back from RefColor. For an alpha channel or 32 bits the argument already is the stored
// value and is merely limited.
uint32_t RefValueOfColor(const CPixMap& p, uint32_t c)
{
    if (p.IsAlphaChannel() || p.Depth() == 32)
        return RefLimit(p, c);
    switch (p.Depth()) {
    case 1: return IsDarkColor(RGBAColor(c)) ? 1 : 0;
    case 16: return RGBAColor(c).ToRGB555();
    default: return std::min(RefIndex(p.ColorTable(), c), RefMax(p));
    }
}

// Combines two stored values or two colours; the caller decides which, but both must be of the
// same sort. Coverage 0 keeps the destination in every mode. Partial coverage has a graded effect
// in mode 1 alone, and elsewhere any other coverage counts as full.
uint32_t RefCombine(uint32_t d, uint32_t s, int mode, bool dstAlpha, int m, bool hasMask)
{
    if (hasMask && m == 0)
        return d;
    switch (mode) {
    case 0: return s;
    case 1: {
        if (dstAlpha)
            return d;
        RGBAColor c(d);
        if (hasMask)
            c.OverWithCoverage(RGBAColor(s), uint8_t(m));
        else
            c.Over(RGBAColor(s));
        return c.value;
    }
    // Copies all but white, where white is 0 in an alpha channel and 0x00FFFFFF among colours.
    // Opaque white is a different value and is copied.
    case 2: return s == (dstAlpha ? 0u : 0x00FFFFFFu) ? d : s;
    case 3: return d & s;
    case 4: return d | s;
    case 5: return d ^ s;
    // Adds the whole 32-bit value, so a carry passes from one channel into the next and the top
    // one is lost.
    case 6: return d + s;
    case 7: return d > s ? d - s : 0;
    }
    return d;
}

// Outside its bounds a mask covers nothing, and a set bit in a one-bit mask counts as full
// coverage, 255.
int RefCoverage(const CPixMap& m, int32_t x, int32_t y)
{
    if (!RefInside(m, x, y))
        return 0;
    uint32_t v = m.GetPixel(x, y);
    switch (m.Depth()) {
    case 1: return v ? 255 : 0;
    default: return int(v);
    }
}

// Tells whether stored values mean the same in both maps. Tables are compared by address, not by
// content, so two equal tables would still send the pixels through colours.
bool RefSameModel(const CPixMap& a, const CPixMap& b)
{
    if (a.Depth() != b.Depth())
        return false;
    if (a.IsAlphaChannel() && b.IsAlphaChannel())
        return true;
    if (a.Depth() > 8)
        return true;
    bool ca = a.Depth() > 1 && a.ColorTable(), cb = b.Depth() > 1 && b.ColorTable();
    if (!ca && !cb)
        return true;
    return a.ColorTable() == b.ColorTable();
}

// Expected destination after BlitRect(S, sp, rect, M, mode), computed on a copy of the raw values.
std::vector<uint32_t> Reference(const CPixMap& D, const CPixMap& S, PixPoint sp, PixRect rect, const CPixMap* M, int mode)
{
    const PixRect db = D.Bounds();
    std::vector<uint32_t> out;
    for (int32_t y = db.top; y < db.bottom; ++y)
        for (int32_t x = db.left; x < db.right; ++x)
            out.push_back(D.GetPixel(x, y));
    // Finds a pixel in the flat list, which runs row by row from the top left. With bounds
    // starting at (0, 1) and a width of 9, pixel (2, 3) is entry 2 * 9 + 2 = 20.
    auto at = [&](int32_t x, int32_t y) -> uint32_t& { return out[size_t((y - db.top) * db.Width() + (x - db.left))]; };
    PixRect r;
    if (!IntersectPixRect(rect, db, r))
        return out;
    if (M && !IntersectPixRect(r, M->Bounds(), r))
        return out;
    // Taken from the rectangle before clipping, so cutting off its left or top edge does not shift
    // the image. With sp (-3, 1) and a corner at (-2, 0), destination (0, 1) reads source (-1, 2).
    int32_t dx = sp.x - rect.left, dy = sp.y - rect.top;
    bool raw = RefSameModel(D, S);
    bool grayToInk = D.Depth() == 32 && !S.IsAlphaChannel() && S.Depth() >= 2 && S.Depth() <= 8 && RefAllGrey(S.ColorTable());
    for (int32_t y = r.top; y < r.bottom; ++y) {
        // A plain copy needs no old destination pixel. It is also the one case in which greys turn
        // into ink.
        if (mode == 0 && !M) {
            for (int32_t x = r.left; x < r.right; ++x) {
                if (raw) {
                    at(x, y) = RefRaw(S, x + dx, y + dy);
                } else {
                    uint32_t c = RefColor(S, x + dx, y + dy);
                    // A grey from a table becomes black ink whose alpha is its darkness: 0x40
                    // gives 0xBF000000, and white becomes transparent white.
                    if (grayToInk)
                        c = (c & 0x00FFFFFF) == 0x00FFFFFF ? 0x00FFFFFF : (255 - (c & 0xFF)) << 24;
                    at(x, y) = RefValueOfColor(D, c);
                }
            }
            continue;
        }
        // Modes 1 and 2 work on colours even between maps of the same kind, since blending two
        // table indexes has no meaning.
        bool rawMode = raw && mode != 1 && mode != 2;
        // An uncovered row must be left alone here. Working through it would still take its pixels
        // to colours and back, which can change a stored value though nothing is drawn. Modes 3 to
        // 7 do not skip such rows.
        if (M && mode <= 2) {
            bool any = false;
            for (int32_t x = r.left; x < r.right; ++x)
                any |= RefCoverage(*M, x, y) != 0;
            if (!any)
                continue;
        }
        for (int32_t x = r.left; x < r.right; ++x) {
            uint32_t s = rawMode ? RefRaw(S, x + dx, y + dy) : RefColor(S, x + dx, y + dy);
            int m = M ? RefCoverage(*M, x, y) : 255;
            // At depth 32 the old value is already a colour and the result fits as it is, so
            // neither conversion nor limit follows.
            if (D.Depth() == 32) {
                at(x, y) = RefCombine(at(x, y), s, mode, D.IsAlphaChannel(), m, M != nullptr);
                continue;
            }
            uint32_t d = rawMode ? at(x, y) : RefColor(D, x, y);
            uint32_t v = RefCombine(d, s, mode, D.IsAlphaChannel(), m, M != nullptr);
            // Three ways back into the destination: stored values are limited, colours drawn into
            // an alpha channel become their darkness, and other colours are matched to the depth
            // or table. A darkness of 128 is stored as 128 in an 8-bit channel.
            if (rawMode)
                at(x, y) = RefLimit(D, v);
            else if (D.IsAlphaChannel() && !S.IsAlphaChannel())
                at(x, y) = RefLimit(D, uint32_t(uint64_t(RefMax(D)) * ColorDarkness(RGBAColor(v)) / 255));
            else
                at(x, y) = RefValueOfColor(D, v);
        }
    }
    return out;
}

// Uses the same row order as Reference, so the two lists can be compared directly.
std::vector<uint32_t> Pixels(const CPixMap& p)
{
    std::vector<uint32_t> out;
    for (int32_t y = p.Bounds().top; y < p.Bounds().bottom; ++y)
        for (int32_t x = p.Bounds().left; x < p.Bounds().right; ++x)
            out.push_back(p.GetPixel(x, y));
    return out;
}

} // namespace

TEST(BlitTest, EveryKindPairModeAndMaskAgreesWithTheReference)
{
    Tables tables;
    std::mt19937 g(2026);
    // Masks: a 1-bit mask with an empty row and an 8-bit coverage mask.
    CPixMap mask1(PixRect{1, 2, 9, 9}, 1, nullptr, 0, nullptr, false);
    CAlphaChannel mask8(PixRect{0, 1, 8, 8}, 0, nullptr, false, false);
    for (int32_t y = 1; y < 9; ++y)
        for (int32_t x = 0; x < 9; ++x) {
            // Row 4 here and row 5 in the other mask stay empty, which reaches the rule for rows
            // without coverage. The bounds are tested first because the loops cover more than
            // either mask.
            if (mask1.ContainsPoint(x, y) && y != 4)
                mask1.SetPixel(x, y, g() & 1);
            if (mask8.ContainsPoint(x, y) && y != 5)
                mask8.SetPixel(x, y, (g() % 3 == 0) ? 0 : g() & 0xFF);
        }
    const CPixMap* masks[3] = {nullptr, &mask1, &mask8};
    int compared = 0;
    for (const Kind& dk : kKinds)
        for (const Kind& sk : kKinds)
            for (int mode = 0; mode < 8; ++mode)
                for (const CPixMap* m : masks) {
                    auto S = MakeFixture(sk, tables, PixRect{-1, 0, 6, 6}, g);
                    auto D = MakeFixture(dk, tables, PixRect{0, 1, 9, 8}, g);
                    // Reaches past the destination at the left and top and leaves its last column
                    // and last row untouched. With this source point it also reads beyond the
                    // right and bottom of the source, so clipping and white filling occur in the
                    // same call.
                    PixRect rect{-2, 0, 8, 7};
                    PixPoint sp{-3, 1};
                    // Has to come before BlitRect, because the expected values start from the
                    // destination's old pixels.
                    auto expected = Reference(*D, *S, sp, rect, m, mode);
                    D->BlitRect(*S, sp, rect, m, mode);
                    ASSERT_EQ(Pixels(*D), expected) << "dest " << dk.name << " source " << sk.name << " mode " << mode
                                                    << " mask " << (m == nullptr ? "none" : m == &mask1 ? "1-bit" : "8-bit");
                    ++compared;
                }
    // Makes sure all 1176 combinations ran, so a shortened list of kinds or masks cannot pass
    // unnoticed.
    EXPECT_EQ(compared, 7 * 7 * 8 * 3);
}

// Source and destination have the same kind and table here, so stored values must arrive
// unchanged, including alpha and bit 15.
TEST(BlitTest, SharedTablesCopyStoredValues)
{
    Tables tables;
    std::mt19937 g(5);
    for (const Kind& k : kKinds) {
        auto S = MakeFixture(k, tables, PixRect{0, 0, 11, 4}, g);
        auto D = MakeFixture(k, tables, PixRect{0, 0, 11, 4}, g);
        D->BlitWithMode(PixRect{0, 0, 11, 4}, 2, 1, *S, nullptr, 0);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 11; ++x) {
                // The source is read two columns to the right and one row down. Destination
                // columns 9 and 10 and row 3 therefore fall outside it and become white.
                uint32_t expected = (x + 2 < 11 && y + 1 < 4) ? S->GetPixel(x + 2, y + 1) : D->WhiteValue();
                ASSERT_EQ(D->GetPixel(x, y), expected) << k.name << " " << x << "," << y;
            }
    }
}

TEST(BlitTest, TransferModeEdgeCases)
{
    uint32_t d[1] = {0xFFFFFFFF};
    const uint32_t s[1] = {0xFF000001};
    // The sum carries out of the top byte: 0xFFFFFFFF + 0xFF000001 leaves 0xFF000000.
    CombinePixelRow(d, s, 1, false, 6, nullptr);
    EXPECT_EQ(d[0], 0xFF000000u);
    d[0] = 5;
    const uint32_t big[1] = {9};
    // 5 - 9 stops at 0 and does not wrap round.
    CombinePixelRow(d, big, 1, false, 7, nullptr);
    EXPECT_EQ(d[0], 0u);
    d[0] = 0x10;
    const uint32_t half[1] = {0xFF000000};
    CombinePixelRow(d, half, 1, true, 1, nullptr);
    EXPECT_EQ(d[0], 0x10u);
    // A mode beyond the eight known ones leaves the row as it was, just as mode 1 does on an alpha
    // row above.
    CombinePixelRow(d, half, 1, false, 8, nullptr);
    EXPECT_EQ(d[0], 0x10u);
}

TEST(BlitTest, CopyAllButWhiteFromGreyIndexesIntoColour)
{
    PixColorTable* greys = NewColorTable(256);
    // Index and grey run in opposite directions: index 255 is black, and index 128 is 127, the
    // 0x7F expected below.
    for (int i = 0; i < 256; ++i)
        SetColorTableEntryRGB(greys, i, uint8_t(255 - i), uint8_t(255 - i), uint8_t(255 - i));
    CPixMap S(PixRect{0, 0, 3, 1}, 8, greys, 0, nullptr, false);
    S.SetPixel(1, 0, 255);
    S.SetPixel(2, 0, 128);
    CPixMap D(PixRect{0, 0, 3, 1}, 32, nullptr, 0, nullptr, false);
    for (int x = 0; x < 3; ++x)
        D.SetPixel(x, 0, 0xFF112233);
    // In mode 2 a grey keeps its colour and arrives opaque. The change into black ink with alpha
    // belongs to the plain copy.
    D.BlitRect(S, PixPoint{0, 0}, D.Bounds(), nullptr, 2);
    EXPECT_EQ(D.GetPixel(0, 0), 0xFF112233u); // index 0 skipped
    EXPECT_EQ(D.GetPixel(1, 0), 0xFF000000u);
    EXPECT_EQ(D.GetPixel(2, 0), 0xFF7F7F7Fu);
    FreeColorTable(greys);
}

TEST(BlitTest, ConvertedCopyFlattensOverTheBackground)
{
    CPixMap S(PixRect{0, 0, 2, 1}, 32, nullptr, 0, nullptr, false);
    S.SetPixel(0, 0, 0x80000000);
    CPixMap D16(PixRect{0, 0, 2, 1}, 16, nullptr, 0, nullptr, false);
    D16.CopyConvertedFrom(S, RGBAColor(0xFFFF0000));
    // Black with alpha 0x80 over red leaves 255 - 128 = 127 of the red, hence 0xFF7F0000 before it
    // is cut to five bits a channel.
    EXPECT_EQ(D16.GetPixel(0, 0), RGBAColor(0xFF7F0000).ToRGB555());
    // The source pixel nobody set is transparent white and stays white; the red background does
    // not show through. Bit 15 is left out of the comparison.
    EXPECT_EQ(D16.GetPixel(1, 0) & 0x7FFF, 0x7FFFu);
    CPixMap bits(PixRect{0, 0, 2, 1}, 1, nullptr, 0, nullptr, false);
    bits.SetPixel(0, 0, 1);
    CPixMap D32(PixRect{0, 0, 2, 1}, 32, nullptr, 0, nullptr, false);
    D32.CopyConvertedFrom(bits, RGBAColor(0x00FFFFFF));
    EXPECT_EQ(D32.GetPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(D32.GetPixel(1, 0), 0x00FFFFFFu);
}

TEST(BlitTest, MaskedCopyConstructorCopiesOnlyUnderTheMask)
{
    CPixMap S(PixRect{0, 0, 4, 1}, 32, nullptr, 0, nullptr, false);
    for (int x = 0; x < 4; ++x)
        S.SetPixel(x, 0, 0xFF000000u + uint32_t(x));
    // The mask is narrower than the source, and the copy takes the mask's bounds.
    CPixMap M(PixRect{1, 0, 3, 1}, 1, nullptr, 0, nullptr, false);
    M.SetPixel(1, 0, 1);
    CPixMap byMask(S, &M, true);
    EXPECT_EQ(byMask.Bounds(), (PixRect{1, 0, 3, 1}));
    EXPECT_EQ(byMask.GetPixel(1, 0), 0xFF000001u);
    // Inside the mask's bounds but not set in it, so the pixel is transparent white and not the
    // source colour.
    EXPECT_EQ(byMask.GetPixel(2, 0), 0x00FFFFFFu);
    // Sticks out above and to the right of the source. The copy keeps what overlaps, and the other
    // pixels read as transparent white.
    PixRect r{2, -1, 6, 1};
    CPixMap part(S, &r, true);
    EXPECT_EQ(part.GetPixel(3, 0), 0xFF000003u);
    EXPECT_EQ(part.GetPixel(4, 0), 0x00FFFFFFu);
    EXPECT_EQ(part.GetPixel(2, -1), 0x00FFFFFFu);
}

TEST(BlitTest, BlendWithGrowsToTheUnion)
{
    CPixMap bottom(PixRect{0, 0, 2, 2}, 32, nullptr, 0, nullptr, false);
    bottom.SetPixel(0, 0, 0xFFFF0000);
    CPixMap top(PixRect{3, 3, 4, 4}, 32, nullptr, 0, nullptr, false);
    top.SetPixel(3, 3, 0xFF0000FF);
    bottom.BlendWith(top, 1, 1, 0, 255);
    // The lower map has moved one column to the right, which puts it at columns 1 and 2. Its union
    // with the pixel at (3, 3) gives these bounds, and the area belonging to neither is
    // transparent white.
    EXPECT_EQ(bottom.Bounds(), (PixRect{1, 0, 4, 4}));
    EXPECT_EQ(bottom.GetPixel(1, 0), 0xFFFF0000u);
    EXPECT_EQ(bottom.GetPixel(3, 3), 0xFF0000FFu);
    EXPECT_EQ(bottom.GetPixel(3, 0), 0x00FFFFFFu);
}

TEST(BlitTest, EraseByCoverageAndAlphaFromInk)
{
    CPixMap p(PixRect{0, 0, 3, 1}, 32, nullptr, 0, nullptr, false);
    for (int x = 0; x < 3; ++x)
        p.SetPixel(x, 0, 0xFF102030);
    CAlphaChannel k(PixRect{0, 0, 3, 1}, 0, nullptr, false, false);
    k.SetPixel(0, 0, 100);
    k.SetPixel(1, 0, 255);
    // A separate copy serves as the source, so the erase does not read pixels it has already
    // changed.
    CPixMap src(p, true);
    p.EraseByCoverage(src, k, p.Bounds());
    // Coverage 100 leaves alpha 255 - 100 = 155, which is 0x9B, and keeps the colour. Full
    // coverage gives the standard transparent white, not the old colour with alpha 0.
    EXPECT_EQ(p.GetPixel(0, 0), 0x9B102030u);
    EXPECT_EQ(p.GetPixel(1, 0), 0x00FFFFFFu);
    EXPECT_EQ(p.GetPixel(2, 0), 0xFF102030u);

    CPixMap g(PixRect{0, 0, 2, 1}, 32, nullptr, 0, nullptr, false);
    g.SetPixel(0, 0, 0xFF404040);
    // Must be set before the call, which takes the colour of the result from here and its alpha
    // from the darkness of the old pixel.
    g.fForeColor = 0xFF0000FF;
    g.MakeAlphaFromInk(1);
    EXPECT_EQ(g.GetPixel(0, 0), 0xBF0000FFu); // 255 - 64
    EXPECT_EQ(g.GetPixel(1, 0), 0x00FFFFFFu);
}

TEST(BlitTest, MappedCopyThresholdsIntoOneBit)
{
    CPixMap src(PixRect{0, 0, 3, 1}, 32, nullptr, 0, nullptr, false);
    src.SetPixel(0, 0, 0xFF000000);
    src.SetPixel(1, 0, 0xFFF0F0F0);
    CPixMap dst(PixRect{0, 0, 3, 1}, 1, nullptr, 0, nullptr, false);
    ThresholdSettings settings; // luminosity, level 50
    // Despite its name the call reads from src and writes into the map passed to it. The light
    // grey and the pixel never set both come out as 0.
    src.CopyMappedFrom(dst, settings);
    EXPECT_EQ(dst.GetPixel(0, 0), 1u);
    EXPECT_EQ(dst.GetPixel(1, 0), 0u);
    EXPECT_EQ(dst.GetPixel(2, 0), 0u);
}
