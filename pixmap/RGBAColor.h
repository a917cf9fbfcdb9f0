#pragma once
// The 32-bit colour of the raster library, 0xAARRGGBB with straight alpha,
// its compositing and conversions, and the colour-table record.
#include <cstdint>


class RGBAColor
{
public:
    RGBAColor() = default; // unset
    constexpr RGBAColor(uint32_t v) : value(v) {}

    constexpr operator uint32_t() const { return value; }

    constexpr uint8_t Alpha() const { return static_cast<uint8_t>(value >> 24); }
    constexpr uint8_t Red() const { return static_cast<uint8_t>(value >> 16); }
    constexpr uint8_t Green() const { return static_cast<uint8_t>(value >> 8); }
    constexpr uint8_t Blue() const { return static_cast<uint8_t>(value); }
    static constexpr uint32_t Make(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
    {
        return (a << 24) | (r << 16) | (g << 8) | b;
    }

    // Compositing.
    void Over(const RGBAColor& top);
    void SetOverWithOpacity(const RGBAColor& bottom, const RGBAColor& top, uint8_t opacity);
    void OverWithCoverage(const RGBAColor& top, uint8_t coverage);
    void FlattenOverWhite();

    // Conversions.
    uint16_t ToRGB555() const;
    void Invert();
    void ToHSL(double& hue, double& saturation, double& lightness, bool overWhite) const;
    void SetFromHSL(double hue, double saturation, double lightness, uint8_t alpha);
    void AdjustHSL(double hue, double saturation, double lightness);
    void AdjustBrightnessContrast(int16_t contrast, int16_t brightness, int16_t opacity);
    int32_t ColorDistance(const RGBAColor& other) const;
    int32_t WeightedDistance(uint8_t red, uint8_t green, uint8_t blue, bool raw) const;
    int32_t LabDifference(double L, double a, double b) const;
    void GrayToInk();
    void SetFromTableIndex(const struct PixColorTable* table, uint32_t index);

    // Further operators on the whole value.
    void SetWithOpacity(const RGBAColor& c, uint8_t opacity);
    bool NotEqual(uint32_t v) const { return value != v; }
    void Add(uint32_t v) { value = value + v; }
    void SubtractSaturated(uint32_t v) { value = v < value ? value - v : 0; }
    void Or(uint32_t v) { value |= v; }
    void And(uint32_t v) { value &= v; }
    void Xor(uint32_t v) { value ^= v; }
    bool HasAlpha() const { return Alpha() != 0; }
    bool IsNonZero() const { return value != 0; }
    void Fade(uint8_t a);
    void SetErased(const RGBAColor& c);
    void SetKeyAlpha(const RGBAColor& key);
    uint32_t ToRGBAValue() const { return (value << 8) | (value >> 24); }
    void RotateToRGBA() { value = ToRGBAValue(); }
    void RotateFromRGBA() { value = (value >> 8) | (value << 24); }

    // Subpixel stripes: the colour of a 3-pixel ink pattern (bit 2 leftmost) for an order 1-6.
    static RGBAColor FromSubpixelPattern(int order, uint8_t pattern);

    uint32_t value;
};

constexpr uint32_t kTransparentWhite = 0x00FFFFFF;
constexpr uint32_t kOpaqueBlack = 0xFF000000;

bool ColorOverWhite(RGBAColor color, uint8_t& red, uint8_t& green, uint8_t& blue);
uint8_t ColorDarkness(RGBAColor color);
bool IsDarkColor(RGBAColor color);
RGBAColor Rgb555ToColor(uint16_t v);
void Rgb555ToColor(RGBAColor& out, uint32_t v);
RGBAColor BlendColors(int mode, RGBAColor bottom, RGBAColor top, uint8_t opacity);
void ColorToHunterLab(uint8_t r, uint8_t g, uint8_t b, double& L, double& a, double& bb);
void ColorsToRGBA(uint32_t* values, int count);
void ColorsFromRGBA(uint32_t* values, int count);

struct RGBTriple
{
    uint8_t rgb[3];
    bool Equals(const uint8_t other[3]) const
    {
        return rgb[0] == other[0] && rgb[1] == other[1] && rgb[2] == other[2];
    }
    void Assign(const uint8_t other[3])
    {
        rgb[0] = other[0];
        rgb[1] = other[1];
        rgb[2] = other[2];
    }
};

// Colour-table record: 16-bit flags 0x0300, 16-bit count n, then n entries of
// red, green, blue, 0 (room for n + 1). Shared by pointer; never owned by a pixmap.
struct PixColorTable
{
    uint16_t flags;
    uint16_t count;
    uint8_t* Entries() { return reinterpret_cast<uint8_t*>(this) + 4; }
    const uint8_t* Entries() const { return reinterpret_cast<const uint8_t*>(this) + 4; }
    // Opaque colour of entry i (no check; index 0 is not special here).
    uint32_t EntryColor(int i) const
    {
        const uint8_t* e = Entries() + 4 * i;
        return 0xFF000000u | (uint32_t(e[0]) << 16) | (uint32_t(e[1]) << 8) | e[2];
    }
};

PixColorTable* NewColorTable(int count);
void FreeColorTable(PixColorTable* table);
int ColorTableCount(const PixColorTable* table);
void ColorTableEntryAt(const PixColorTable* table, int index, uint8_t& red, uint8_t& green, uint8_t& blue);
void SetColorTableEntry(PixColorTable* table, int index, const uint8_t entry[4]);
void SetColorTableEntryRGB(PixColorTable* table, int index, uint8_t red, uint8_t green, uint8_t blue);
int CompareColorTables(const PixColorTable* a, const PixColorTable* b);
int32_t CompareColorTableWithColors(const PixColorTable* table, const uint32_t* colors, int count);
void SetStandardColorTable(PixColorTable* table, int depth, int grayKind);
PixColorTable* GetStandardColorTable(int depth, int grayKind);
int32_t MaxPixmapWidthForDepth(int depth, int32_t* remainder = nullptr);

// Pseudo-random numbers 0..0x7FFF (private generator, seedable, thread-safe).
void SeedPixRandom(uint32_t seed);
int32_t PixRandom();
int32_t RandomBelow(int32_t n);

// The shared alpha grey table: 256 entries, entry i = 255 - i in each channel.
const PixColorTable* GetAlphaGrayTable();
void FreeAlphaGrayTable();
