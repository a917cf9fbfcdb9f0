/*
 * Does colour arithmetic on 32-bit values with alpha in the top byte, then red, green and blue,
 * and manages the colour tables and random numbers that go with it. The "over" operations handle
 * fully transparent and fully opaque tops themselves and leave the rest to OverCore. Measures such
 * as darkness flatten a colour onto white through ColorOverWhite first, so transparency counts as
 * lightness. BlendColors builds its modes from these parts and from the HSL conversions. Shared
 * state consists of a linear-light table built once, the standard table slots, the random state
 * and a grey table created on demand, each guarded by a once flag, atomics or a mutex.
 */
#include "pixmap/RGBAColor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "core/Errors.h"
#include "core/Rounding.h"

namespace {

// Black at alpha 128 becomes 127 * 255 / 255 = 127. The sum is at most 255 * 255, so the result
// always fits a byte.
inline uint8_t OverWhiteChannel(uint32_t c, uint32_t a) { return static_cast<uint8_t>((c * a + (255 - a) * 255) / 255); }

// Steps 2 to 4 of "over" with the top's effective alpha a (0 < a < 255).
uint32_t OverCore(uint32_t bottom, uint32_t top, uint32_t a)
{
    RGBAColor B(bottom), T(top);
    // An opaque bottom keeps the result opaque, which reduces the formula to a plain weighted
    // mean.
    if (B.Alpha() == 255) {
        uint32_t r = (T.Red() * a + B.Red() * (255 - a)) / 255;
        uint32_t g = (T.Green() * a + B.Green() * (255 - a)) / 255;
        uint32_t b = (T.Blue() * a + B.Blue() * (255 - a)) / 255;
        return RGBAColor::Make(255, r, g, b);
    }
    // Nothing of an invisible bottom's colour may leak into the result, so the top's colour is
    // kept and only its alpha is replaced.
    if (B.Alpha() == 0)
        return (top & 0x00FFFFFF) | (a << 24);
    // d and e are the shares of top and bottom, scaled by 255. With a = 128 and a bottom alpha of
    // 128 they are 32640 and 16256: alpha becomes 48896 / 255 = 191, and 200 over 100 becomes 166.
    // Dividing by d + e undoes the alpha weighting, and the sum cannot be 0 because a > 0.
    uint32_t d = a * 255;
    uint32_t e = (255 - a) * B.Alpha();
    uint32_t alpha = (d + e) / 255;
    uint32_t r = (T.Red() * d + B.Red() * e) / (d + e);
    uint32_t g = (T.Green() * d + B.Green() * e) / (d + e);
    uint32_t b = (T.Blue() * d + B.Blue() * e) / (d + e);
    return RGBAColor::Make(alpha, r, g, b);
}

} // namespace

// This colour is the bottom layer and receives the result.
void RGBAColor::Over(const RGBAColor& top)
{
    uint32_t a = top.Alpha();
    if (a == 0)
        return;
    if (a == 255) {
        value = top.value;
        return;
    }
    value = OverCore(value, top.value, a);
}

void RGBAColor::OverWithCoverage(const RGBAColor& top, uint8_t coverage)
{
    if (coverage == 0)
        return;
    // The product is truncated, so a faint top can vanish: alpha 1 at coverage 254 gives 0 and
    // changes nothing. Only alpha 255 with coverage 255 reaches the plain copy below.
    uint32_t t = uint32_t(top.Alpha()) * coverage / 255;
    if (t == 0)
        return;
    if (t == 255) {
        value = top.value;
        return;
    }
    value = OverCore(value, top.value, t);
}

// The old value of this colour plays no part unless it is also passed as an argument; that works,
// since both inputs are read before value is stored.
void RGBAColor::SetOverWithOpacity(const RGBAColor& bottom, const RGBAColor& top, uint8_t opacity)
{
    uint32_t c = uint32_t(top.Alpha()) * opacity / 255;
    if (c == 0) {
        value = bottom.value;
        return;
    }
    if (c == 255) {
        value = top.value;
        return;
    }
    value = OverCore(bottom.value, top.value, c);
}

// The return value of ColorOverWhite can be ignored because it fills in white for a fully
// transparent colour too, which then becomes opaque white.
void RGBAColor::FlattenOverWhite()
{
    uint8_t r, g, b;
    ColorOverWhite(*this, r, g, b);
    value = Make(255, r, g, b);
}

// Returns false only for a fully transparent colour, but sets the three channels in either case.
bool ColorOverWhite(RGBAColor color, uint8_t& red, uint8_t& green, uint8_t& blue)
{
    uint32_t a = color.Alpha();
    if (a == 0) {
        red = green = blue = 255;
        return false;
    }
    red = OverWhiteChannel(color.Red(), a);
    green = OverWhiteChannel(color.Green(), a);
    blue = OverWhiteChannel(color.Blue(), a);
    return true;
}

uint8_t ColorDarkness(RGBAColor color)
{
    if (color.Alpha() == 0)
        return 0;
    uint8_t r, g, b;
    ColorOverWhite(color, r, g, b);
    // A grey stays grey over white, so a single channel is enough and the weighted sum is skipped.
    if (color.Red() == color.Green() && color.Green() == color.Blue())
        return static_cast<uint8_t>(255 - r);
    // The weights 28, 150 and 77 add up to 255, which keeps the result within 0 to 255. Opaque red
    // gives 255 - 77 = 178.
    return static_cast<uint8_t>(255 - (uint32_t(b) * 28 + uint32_t(g) * 150 + uint32_t(r) * 77) / 255);
}

bool IsDarkColor(RGBAColor color)
{
    if (color.value == kOpaqueBlack)
        return true;
    if (color.Alpha() == 0)
        return false;
    uint8_t r, g, b;
    ColorOverWhite(color, r, g, b);
    // Each term is truncated separately, which fixes the exact limit: grey 171 gives 42 + 85 + 21
    // = 148 and is dark, grey 172 gives 43 + 86 + 21 = 150 and is not.
    return r / 4 + g / 2 + b / 8 < 150;
}

uint16_t RGBAColor::ToRGB555() const
{
    // 0x7FFF stands for transparent, and Rgb555ToColor reads it back that way. A colour whose
    // flattened channels are all 248 or more packs to the same number.
    if (Alpha() == 0)
        return 0x7FFF;
    uint8_t r, g, b;
    ColorOverWhite(*this, r, g, b);
    return static_cast<uint16_t>((r / 8) * 1024 + (g / 8) * 32 + b / 8);
}

RGBAColor Rgb555ToColor(uint16_t v)
{
    if ((v & 0x7FFF) == 0x7FFF)
        return RGBAColor(kTransparentWhite);
    uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
    // Adding the top bits of the 5-bit value stretches it over the full byte range: 31 gives 248 +
    // 7 = 255 and 16 gives 128 + 4 = 132.
    return RGBAColor(RGBAColor::Make(255, r * 8 + r / 4, g * 8 + g / 4, b * 8 + b / 4));
}

void Rgb555ToColor(RGBAColor& out, uint32_t v) { out = Rgb555ToColor(static_cast<uint16_t>(v)); }

// With partial alpha the complement includes the alpha byte, so alpha 64 turns into 191. An opaque
// colour keeps its alpha, and a fully transparent one becomes opaque black.
void RGBAColor::Invert()
{
    uint32_t a = Alpha();
    if (a == 0)
        value = kOpaqueBlack;
    else if (a == 255)
        value ^= 0x00FFFFFF;
    else
        value = ~value;
}

void RGBAColor::ToHSL(double& hue, double& saturation, double& lightness, bool overWhite) const
{
    uint8_t R = Red(), G = Green(), B = Blue();
    if (overWhite)
        ColorOverWhite(*this, R, G, B);
    double r = R * 0.00392156862745098, g = G * 0.00392156862745098, b = B * 0.00392156862745098;
    double mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
    lightness = (mx + mn) * 0.500000000001;
    // Hue -1 marks a grey, which has no hue; SetFromHSL and AdjustHSL both test for it. The early
    // return also avoids dividing by d = 0.
    hue = -1;
    saturation = 0;
    if (mx == mn)
        return;
    double d = mx - mn;
    saturation = lightness <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    double h;
    // Comparing doubles for equality is sound here because mx and mn are copies of r, g or b. The
    // hue is counted in sixths of the circle, with green at 2 and blue at 4: (255, 128, 0) gives 1
    // - 127 / 255, about 0.5, midway between red and yellow.
    if (r == mx)
        h = (mn == g) ? 5 + (mx - b) / d : 1 - (mx - g) / d;
    else if (g == mx)
        h = (mn == b) ? 1 + (mx - r) / d : 3 - (mx - b) / d;
    else
        h = (mn == r) ? 3 + (mx - g) / d : 5 - (mx - r) / d;
    hue = h * 0.16666666666666666;
    // A pure red (green = blue below red) comes out as 6 sixths: that is hue 0.
    if (hue >= 1)
        hue -= 1;
}

void RGBAColor::SetFromHSL(double H, double S, double L, uint8_t alpha)
{
    // q is the largest and p the smallest channel of the result. L = 0.5 with S = 1 gives q = 1
    // and p = 0.
    double q = L <= 0.5 ? L * (S + 1) : L + S - L * S;
    double p = 2 * L - q;
    // Rounds to the nearest integer and keeps the low byte, so a value outside 0 to 1 would wrap;
    // AdjustHSL clamps S and L beforehand.
    auto chan = [](double v) { return static_cast<uint32_t>(static_cast<int32_t>(v * 255 + 0.5)) & 0xFF; };
    if (S == 0 || H == -1) {
        uint32_t v = chan(L);
        value = Make(alpha, v, v, v);
        return;
    }
    double h6 = H * 6;
    // The sector picks which channels hold q and p and which one moves between them. Hue 1 gives 6
    // % 6 = 0 with f = 0, the same as hue 0; hue 0.25 gives sector 1 with f = 0.5, that is, red
    // halfway between p and q.
    int k = static_cast<int>(h6) % 6;
    if (k < 0)
        k += 6;
    double f = h6 - std::floor(h6);
    double rising = p + (q - p) * f, falling = q - (q - p) * f;
    double r, g, b;
    switch (k) {
    case 0: r = q; g = rising; b = p; break;
    case 1: r = falling; g = q; b = p; break;
    case 2: r = p; g = q; b = rising; break;
    case 3: r = p; g = falling; b = q; break;
    case 4: r = rising; g = p; b = q; break;
    default: r = q; g = p; b = falling; break;
    }
    value = Make(alpha, chan(r), chan(g), chan(b));
}

// A setting of 100 is neutral for each argument. Saturation and lightness are percentages, while
// hue moves by (hue - 100) / 200 of the circle, so 0 and 200 are half a turn either way.
void RGBAColor::AdjustHSL(double hue, double saturation, double lightness)
{
    double H, S, L;
    ToHSL(H, S, L, false);
    L = std::clamp(L * lightness * 0.010000000001, 0.0, 1.0);
    S = std::clamp(S * saturation * 0.010000000001, 0.0, 1.0);
    // A grey must keep its -1, otherwise the shift would give it a hue.
    if (H != -1) {
        H += (hue - 100) * 0.0050000000010000005;
        if (H < 0)
            H += 1;
        else if (H > 1)
            H -= 1;
    }
    SetFromHSL(H, S, L, Alpha());
}

// The settings are percentages with 0 as neutral. Brightness is applied before contrast, and the
// order matters because the brightness step already clamps to 0 to 255.
void RGBAColor::AdjustBrightnessContrast(int16_t contrast, int16_t brightness, int16_t opacity)
{
    int32_t ch[3] = {Red(), Green(), Blue()};
    if (brightness != 0) {
        int32_t add = int32_t(brightness) * 255 / 100;
        for (int32_t& v : ch)
            v = std::clamp(v + add, 0, 255);
    }
    if (contrast != 0) {
        for (int32_t& v : ch) {
            int32_t w = v - 128;
            if (contrast > 0) {
                // Contrast spreads values around the middle, 128. Setting 50 gives k = 128 - 63 =
                // 65 and nearly doubles the distance; setting 100 gives k = 1. At 101 k reaches 0,
                // and the division is replaced by a jump to one of the extremes.
                int32_t k = 128 - int32_t(contrast) * 127 / 100;
                w = k != 0 ? w * 128 / k : (w < 0 ? -128 : 127);
            } else {
                // Negative contrast shrinks the distance from the middle; at -100 each channel
                // ends up at 128.
                w = w * (contrast + 100) / 100;
            }
            v = std::clamp(w, -128, 127) + 128;
        }
    }
    int32_t a = Alpha();
    // A positive setting lowers alpha: 50 takes off 127, so 255 becomes 128. A negative setting
    // raises it.
    if (opacity != 0)
        a = std::clamp(a - int32_t(opacity) * 255 / 100, 0, 255);
    value = Make(uint32_t(a), uint32_t(ch[0]), uint32_t(ch[1]), uint32_t(ch[2]));
}

// When this colour is fully transparent, its hidden channels are ignored and the other's alpha is
// the distance. The test looks at this side only, so swapping the two colours can change the
// result.
int32_t RGBAColor::ColorDistance(const RGBAColor& o) const
{
    if (Alpha() == 0)
        return o.Alpha();
    return (std::abs(Red() - o.Red()) + std::abs(Green() - o.Green()) + std::abs(Blue() - o.Blue()) +
            std::abs(Alpha() - o.Alpha())) /
           4;
}

// Uses the same weights as ColorDarkness, so the largest result is 255 * 255 = 65025. With raw
// set, the stored channels are compared and alpha is ignored.
int32_t RGBAColor::WeightedDistance(uint8_t red, uint8_t green, uint8_t blue, bool raw) const
{
    uint8_t R = Red(), G = Green(), B = Blue();
    if (!raw)
        ColorOverWhite(*this, R, G, B);
    return std::abs(R - red) * 77 + std::abs(G - green) * 150 + std::abs(B - blue) * 28;
}

namespace {

double gLinear[256];
std::once_flag gLinearOnce;

// Tabulates the sRGB decoding curve for each byte value, scaled to 0 to 100, so that converting a
// colour needs no pow call.
void BuildLinear()
{
    for (int i = 0; i < 256; ++i) {
        double c = i * 0.00392156862745098;
        double v = c > 0.04045 ? std::pow((c + 0.055) * 0.9478672985781991, 2.4) : c * 0.07739938080495357;
        gLinear[i] = v * 100;
    }
}

} // namespace

void ColorToHunterLab(uint8_t r, uint8_t g, uint8_t b, double& L, double& a, double& bb)
{
    // Lets concurrent first callers wait until the table is complete before reading it.
    std::call_once(gLinearOnce, BuildLinear);
    double R = gLinear[r], G = gLinear[g], B = gLinear[b];
    // Linear sRGB goes to XYZ first, and the Hunter formulas below then use Y as the lightness
    // source.
    double X = R * 0.4124 + G * 0.3576 + B * 0.1805;
    double Y = R * 0.2126 + G * 0.7152 + B * 0.0722;
    double Z = R * 0.0193 + G * 0.1192 + B * 0.9505;
    double sy = std::sqrt(Y);
    L = 10 * sy;
    // Black would divide by sy = 0 below; L is already 0 at this point.
    if (Y == 0) {
        a = bb = 0;
        return;
    }
    a = 17.5 * (1.02 * X - Y) / sy;
    bb = 7 * (Y - 0.847 * Z) / sy;
}

// L, a and b must be on the scale of ColorToHunterLab, because both sides get the same 0.55 factor
// and rounding. The squared distance is scaled and capped at 255: a lightness gap of 10 alone
// gives 100 * 255 * 0.0000434, or 1 after truncation.
int32_t RGBAColor::LabDifference(double L, double a, double b) const
{
    uint8_t R, G, B;
    ColorOverWhite(*this, R, G, B);
    double l2, a2, b2;
    ColorToHunterLab(R, G, B, l2, a2, b2);
    double dL = RoundHalfDown(0.55 * l2) - RoundHalfDown(0.55 * L);
    double da = RoundHalfDown(a2) - RoundHalfDown(a);
    double db = RoundHalfDown(b2) - RoundHalfDown(b);
    double v = (dL * dL + da * da + db * db) * 255 * 0.00004343105320304017;
    if (v >= 255)
        return 255;
    return static_cast<int32_t>(v);
}

// Blue stands in for the grey level, and the old alpha is ignored. Grey 64 becomes black with
// alpha 191.
void RGBAColor::GrayToInk()
{
    if ((value & 0x00FFFFFF) == 0x00FFFFFF)
        value = kTransparentWhite;
    else
        value = Make(255 - Blue(), 0, 0, 0);
}

void RGBAColor::SetFromTableIndex(const PixColorTable* table, uint32_t index)
{
    // Index 0 means transparent whatever the table holds, and only the low byte of the index is
    // used.
    if ((index & 0xFF) == 0 || table == nullptr)
        value = kTransparentWhite;
    else
        value = table->EntryColor(int(index & 0xFF));
}

void RGBAColor::SetWithOpacity(const RGBAColor& c, uint8_t opacity)
{
    // The copy must come first, since Alpha() below reads the alpha that has just been stored.
    value = c.value;
    if (opacity != 255)
        value = (value & 0x00FFFFFF) | ((uint32_t(Alpha()) * opacity / 255) << 24);
}

void RGBAColor::Fade(uint8_t a)
{
    if (a == 0)
        return;
    // As a is smaller than the alpha, the subtraction stays within the top byte and leaves the
    // colour alone. Otherwise the colour is reset along with the alpha.
    if (a < Alpha())
        value -= uint32_t(a) << 24;
    else
        value = kTransparentWhite;
}

void RGBAColor::SetErased(const RGBAColor& c)
{
    // The red channel of the current value is the erasing strength and must be read before value
    // is replaced. Strength 128 on alpha 200 removes 100 and leaves 100.
    uint32_t e = Red(), a = c.Alpha();
    uint32_t na = a - a * e / 255;
    value = na != 0 ? ((c.value & 0x00FFFFFF) | (na << 24)) : kTransparentWhite;
}

void RGBAColor::SetKeyAlpha(const RGBAColor& key)
{
    // Alpha is left out of the comparison, so a pixel matches the key by colour alone and becomes
    // transparent; any other becomes opaque.
    bool differs = (value & 0x00FFFFFF) != (key.value & 0x00FFFFFF);
    value = (value & 0x00FFFFFF) | (differs ? 0xFF000000u : 0u);
}

RGBAColor RGBAColor::FromSubpixelPattern(int order, uint8_t pattern)
{
    // Stripe colour of the left, middle, right pixel: 0 red, 1 green, 2 blue.
    static const int kStripes[7][3] = {{0, 1, 2}, {0, 1, 2}, {0, 2, 1}, {2, 0, 1}, {1, 0, 2}, {2, 1, 0}, {1, 2, 0}};
    // Row 0 of the table is never used, as an order outside 1 to 6 falls back to 1.
    if (order < 1 || order > 6)
        order = 1;
    uint32_t ch[3] = {255, 255, 255};
    // Bit 4 is the left pixel and bit 1 the right; a set bit darkens that stripe. Order 3 with
    // pattern 4 clears blue and gives yellow, pattern 7 gives black, and pattern 0 gives white.
    for (int i = 0; i < 3; ++i)
        if (pattern & (4 >> i))
            ch[kStripes[order][i]] = 0;
    return RGBAColor(Make(255, ch[0], ch[1], ch[2]));
}

// Rotates each value left by 8 bits, moving alpha from the top byte to the bottom: 0x80112233
// becomes 0x11223380. ColorsFromRGBA rotates back.
void ColorsToRGBA(uint32_t* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = (values[i] << 8) | (values[i] >> 24);
}

void ColorsFromRGBA(uint32_t* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = (values[i] >> 8) | (values[i] << 24);
}

RGBAColor BlendColors(int mode, RGBAColor bottom, RGBAColor top, uint8_t opacity)
{
    uint32_t e = uint32_t(top.Alpha()) * opacity / 255;
    if (bottom.Alpha() == 0 && e == 0)
        return RGBAColor(kTransparentWhite);
    // Folding the opacity into the top's alpha lets the modes below work without knowing about
    // opacity.
    top.value = (top.value & 0x00FFFFFF) | (e << 24);
    // Modes 5 and 6 are only selectors: the darkness of the flattened top decides between adding
    // (7) and subtracting (8), or between 4 and 3.
    if (mode == 5)
        mode = ColorDarkness(top) >= 128 ? 7 : 8;
    else if (mode == 6)
        mode = ColorDarkness(top) >= 128 ? 4 : 3;
    switch (mode) {
    case 1: {
        RGBAColor r = bottom;
        r.Over(top);
        return r;
    }
    case 2: {
        RGBAColor r = top;
        r.Over(bottom);
        return r;
    }
    // These modes work per channel on colours flattened over white, and the result takes the
    // combined alpha of both layers. Alphas of 128 and 128 give (32640 + 16256) / 255 = 191.
    case 3: case 4: case 7: case 8: case 11: {
        uint32_t alpha = (e * 255 + (255 - e) * bottom.Alpha()) / 255;
        uint8_t b[3], t[3];
        ColorOverWhite(bottom, b[0], b[1], b[2]);
        ColorOverWhite(top, t[0], t[1], t[2]);
        uint32_t out[3];
        for (int i = 0; i < 3; ++i) {
            int32_t bv = b[i], tv = t[i];
            int32_t v = 0;
            switch (mode) {
            case 3: v = bv * tv / 255; break;
            case 4: v = bv * (255 - tv) / 255; break;
            case 7: v = std::min(255, bv + tv); break;
            case 8: v = tv < bv ? bv - tv : 0; break;
            default: v = std::abs(bv - tv); break;
            }
            out[i] = uint32_t(v);
        }
        return RGBAColor(RGBAColor::Make(alpha, out[0], out[1], out[2]));
    }
    // Modes 9 and 10 return one input unchanged, the lighter or the darker. At equal darkness, 9
    // answers the top and 10 the bottom.
    case 9:
        return ColorDarkness(top) > ColorDarkness(bottom) ? bottom : top;
    case 10:
        return ColorDarkness(top) > ColorDarkness(bottom) ? top : bottom;
    // One of hue, saturation or lightness comes from the top flattened over white; the other two
    // and the alpha come from the unflattened bottom.
    case 12: case 13: case 14: {
        double bh, bs, bl, th, ts, tl;
        bottom.ToHSL(bh, bs, bl, false);
        top.ToHSL(th, ts, tl, true);
        if (mode == 12)
            bh = th;
        else if (mode == 13)
            bs = ts;
        else
            bl = tl;
        RGBAColor r;
        r.SetFromHSL(bh, bs, bl, bottom.Alpha());
        return r;
    }
    case 15: return RGBAColor((bottom.value & 0xFF00FFFF) | (top.value & 0x00FF0000));
    case 16: return RGBAColor((bottom.value & 0xFFFF00FF) | (top.value & 0x0000FF00));
    case 17: return RGBAColor((bottom.value & 0xFFFFFF00) | (top.value & 0x000000FF));
    // Keeps the bottom's colour and takes over only the top's effective alpha.
    case 18: return RGBAColor((bottom.value & 0x00FFFFFF) | (e << 24));
    default: return RGBAColor(kTransparentWhite);
    }
}

// ---- colour tables ----

PixColorTable* NewColorTable(int count)
{
    Assert(count >= 0 && count <= 0xFFFF);
    // Four bytes come ahead of the entries, followed by one entry more than count, so 256 colours
    // take 4 + 4 * 257 = 1032 bytes. SetColorTableEntry relies on that spare entry when it accepts
    // index == count.
    size_t bytes = 4 + 4 * (size_t(count) + 1);
    auto* raw = new uint8_t[bytes];
    std::memset(raw, 0, bytes);
    auto* t = reinterpret_cast<PixColorTable*>(raw);
    t->flags = 0x0300;
    t->count = static_cast<uint16_t>(count);
    return t;
}

// The table was allocated as a byte array, so it has to be deleted as one. Null is allowed.
void FreeColorTable(PixColorTable* table) { delete[] reinterpret_cast<uint8_t*>(table); }

int ColorTableCount(const PixColorTable* table) { return table ? table->count : 0; }

// Checks nothing, unlike SetColorTableEntry: the caller must pass a table and an index within it.
void ColorTableEntryAt(const PixColorTable* table, int index, uint8_t& red, uint8_t& green, uint8_t& blue)
{
    const uint8_t* e = table->Entries() + 4 * index;
    red = e[0];
    green = e[1];
    blue = e[2];
}

void SetColorTableEntry(PixColorTable* table, int index, const uint8_t entry[4])
{
    if (table && index >= 0 && index <= table->count)
        std::memcpy(table->Entries() + 4 * index, entry, 4);
}

void SetColorTableEntryRGB(PixColorTable* table, int index, uint8_t red, uint8_t green, uint8_t blue)
{
    const uint8_t e[4] = {red, green, blue, 0};
    SetColorTableEntry(table, index, e);
}

// Orders by entry count first and then by entry bytes, including the fourth byte of each entry. A
// null table sorts after any other, and two nulls are equal.
int CompareColorTables(const PixColorTable* a, const PixColorTable* b)
{
    if (a == b)
        return 0;
    if (!a)
        return 1;
    if (!b)
        return -1;
    if (a->count != b->count)
        return a->count < b->count ? -1 : 1;
    int c = std::memcmp(a->Entries(), b->Entries(), size_t(a->count) * 4);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A null table counts as having no entries, so it equals an empty colour list.
int32_t CompareColorTableWithColors(const PixColorTable* table, const uint32_t* colors, int count)
{
    int n = ColorTableCount(table);
    if (n != count)
        return n - count;
    for (int i = 0; i < n; ++i) {
        uint32_t c = table->EntryColor(i);
        if (c != colors[i])
            return static_cast<int32_t>(c - colors[i]);
    }
    return 0;
}

namespace {

// Indexed by grey kind and then by depth slot. The atomics protect the pointers only; storing a
// new table does not free the one it replaces.
std::atomic<PixColorTable*> gStandardTables[2][6];

int DepthSlot(int depth)
{
    if (depth <= 1)
        return 0;
    if (depth == 2)
        return 1;
    if (depth <= 4)
        return 2;
    if (depth <= 8)
        return 3;
    if (depth <= 16)
        return 4;
    return 5;
}

} // namespace

void SetStandardColorTable(PixColorTable* table, int depth, int grayKind)
{
    gStandardTables[grayKind ? 1 : 0][DepthSlot(depth)].store(table);
}

PixColorTable* GetStandardColorTable(int depth, int grayKind)
{
    return gStandardTables[grayKind ? 1 : 0][DepthSlot(depth)].load();
}

// Finds how many whole pixels fit into 0x7FFF bytes: depth 24 gives 10922 with remainder 1, depth
// 32 gives 8191 with remainder 3. Depths up to 8 get the full 0x7FFF.
int32_t MaxPixmapWidthForDepth(int depth, int32_t* remainder)
{
    int32_t w = 0x7FFF, r = 0;
    if (depth > 8) {
        int32_t bytes = depth / 8;
        w = 0x7FFF / bytes;
        r = 0x7FFF % bytes;
    }
    if (remainder)
        *remainder = r;
    return w;
}

namespace {
std::mutex gRandomMutex;
uint32_t gRandomState = 1;
} // namespace

void SeedPixRandom(uint32_t seed)
{
    std::lock_guard<std::mutex> lock(gRandomMutex);
    gRandomState = seed;
}

// A linear congruential generator that wraps modulo 2^32 and answers bits 16 to 30 of the state.
// State 1 becomes 2745024, which gives 41. The lock makes each step atomic, so threads share a
// single sequence.
int32_t PixRandom()
{
    std::lock_guard<std::mutex> lock(gRandomMutex);
    gRandomState = gRandomState * 214013u + 2531011u;
    return static_cast<int32_t>((gRandomState >> 16) & 0x7FFF);
}

int32_t RandomBelow(int32_t n) { return static_cast<int32_t>(int64_t(n) * PixRandom() / 0x7FFF); }

namespace {
std::mutex gAlphaGrayMutex;
PixColorTable* gAlphaGray = nullptr;
} // namespace

// Builds the table on first use, with entry i holding grey 255 - i: index 0 is white and 255 is
// black. The table stays owned here, so callers must not free it.
const PixColorTable* GetAlphaGrayTable()
{
    std::lock_guard<std::mutex> lock(gAlphaGrayMutex);
    if (!gAlphaGray) {
        gAlphaGray = NewColorTable(256);
        for (int i = 0; i < 256; ++i) {
            uint8_t v = static_cast<uint8_t>(255 - i);
            SetColorTableEntryRGB(gAlphaGray, i, v, v, v);
        }
    }
    return gAlphaGray;
}

// Pointers handed out earlier become invalid. Clearing the variable lets the next request build a
// new table.
void FreeAlphaGrayTable()
{
    std::lock_guard<std::mutex> lock(gAlphaGrayMutex);
    FreeColorTable(gAlphaGray);
    gAlphaGray = nullptr;
}
