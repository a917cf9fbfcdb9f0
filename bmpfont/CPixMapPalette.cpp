/*
 * Paints colours into eight-row strips and keeps a list of named ones for menus and look-up.
 * Strips start in NewStrip, which gives null when the pixmap cannot be made, and FillColumn paints
 * them one column at a time; a palette then owns its strip. The list can be armed to fill itself
 * later, so the accessors reach items_ through GetCount, which runs the waiting load first.
 */
#include "bmpfont/CPixMapPalette.h"
#include "bmpfont/CPaletteArray.h"

#include "pixmap/CPixMap.h"
#include "pixmap/RGBAColor.h"

#include <cstring>

namespace
{
std::unique_ptr<CPixMap> NewStrip(int32_t width)
{
    PixRect r;
    r.right = width;
    r.bottom = 8;
    try
    {
        // Row bytes are four a pixel and must fit 16 bits: 512 columns give 2048, and 16383
        // columns are the most that fit.
        return std::make_unique<CPixMap>(r, 32, nullptr, static_cast<uint16_t>(width * 4), nullptr, false);
    }
    catch (...)
    {
        return nullptr;
    }
}

void FillColumn(CPixMap& strip, int32_t x, uint32_t argb)
{
    uint32_t v = strip.PixelValueForColor(RGBAColor(argb));
    for (int32_t y = 0; y < 8; ++y)
        strip.SetPixel(x, y, v);
}

uint32_t Opaque(int r, int g, int b)
{
    return 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}
} // namespace

CPixMapPalette::CPixMapPalette(const char* name, std::unique_ptr<CPixMap> strip) : strip_(std::move(strip))
{
    // strncpy adds no terminator to a name that fills the limit; the zeroed last byte of name_
    // ends it.
    std::strncpy(name_, name ? name : "", sizeof name_ - 1);
}

CPixMapPalette::CPixMapPalette(const char* name, const PixColorTable* table)
{
    std::strncpy(name_, name ? name : "", sizeof name_ - 1);
    int32_t n = table ? table->count : 2;
    strip_ = n > 0 ? NewStrip(n) : nullptr;
    if (!strip_)
        return;
    for (int32_t i = 0; i < n; ++i)
    {
        uint32_t c;
        if (table)
        {
            const uint8_t* e = table->Entries() + 4 * i;
            c = Opaque(e[0], e[1], e[2]);
        }
        else
            c = i == 0 ? Opaque(255, 255, 255) : Opaque(0, 0, 0);
        FillColumn(*strip_, i, c);
    }
}

CPixMapPalette::~CPixMapPalette() = default;

std::unique_ptr<CPixMap> MakeSpectrumStrip()
{
    // Black, magenta, blue, cyan, green, yellow, red, white, evenly spread.
    static const int kStops[8][3] = {{0, 0, 0},   {255, 0, 255}, {0, 0, 255},   {0, 255, 255},
                                     {0, 255, 0}, {255, 255, 0}, {255, 0, 0}, {255, 255, 255}};
    auto strip = NewStrip(512);
    if (!strip)
        return nullptr;
    for (int32_t x = 0; x < 512; ++x)
    {
        double t = x * 7.0 / 511.0;
        // The stops lie 73 columns apart. Column 511 gives t = 7, and the cap at 6 lets it end on
        // white with f = 1 instead of reading past the last stop. Column 100 gives s = 1 and f =
        // 0.37, so (161, 0, 255).
        int s = std::min(6, static_cast<int>(t));
        double f = t - s;
        int c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = static_cast<int>(kStops[s][k] + (kStops[s + 1][k] - kStops[s][k]) * f + 0.5);
        FillColumn(*strip, x, Opaque(c[0], c[1], c[2]));
    }
    return strip;
}

std::unique_ptr<CPixMap> MakeBlackWhiteStrip()
{
    auto strip = NewStrip(512);
    if (!strip)
        return nullptr;
    for (int32_t x = 0; x < 512; ++x)
        FillColumn(*strip, x, x < 256 ? Opaque(255, 255, 255) : Opaque(0, 0, 0));
    return strip;
}

std::unique_ptr<CPixMap> MakeGrayscaleStrip()
{
    auto strip = NewStrip(512);
    if (!strip)
        return nullptr;
    for (int32_t x = 0; x < 512; ++x)
    {
        // Adding 255, half of 511, rounds to the nearest level: column 0 gives 255, column 256
        // gives 127 and column 511 gives 0.
        int v = 255 - (x * 255 + 255) / 511;
        FillColumn(*strip, x, Opaque(v, v, v));
    }
    return strip;
}

void CPaletteArray::LoadPalettes(const std::string&)
{
    deferred_.Cancel();
    Fill();
}

void CPaletteArray::LoadPalettesOnFirstUse(const std::string&)
{
    items_.clear();
    deferred_.Arm([this] { Fill(); });
}

void CPaletteArray::DeleteAll()
{
    // A load still waiting would otherwise bring the palettes back at the next access.
    deferred_.Cancel();
    items_.clear();
}

void CPaletteArray::Append(std::unique_ptr<CPixMapPalette> p)
{
    // Fill clears the list, so a waiting load has to run before the new item goes in, or it would
    // drop it. The item must not be null, since MenuItems and the name look-ups dereference it.
    deferred_.Ensure();
    items_.push_back(std::move(p));
}

int32_t CPaletteArray::GetCount() const
{
    deferred_.Ensure();
    return static_cast<int32_t>(items_.size());
}

void CPaletteArray::Fill()
{
    items_.clear();
    // The order fixes the menu commands, from 51481 for Default to 51484 for Spectrum. A strip
    // that could not be made leaves its palette in the list with a null strip.
    items_.push_back(std::make_unique<CPixMapPalette>("Default", MakeSpectrumStrip()));
    items_.push_back(std::make_unique<CPixMapPalette>("Black&White", MakeBlackWhiteStrip()));
    items_.push_back(std::make_unique<CPixMapPalette>("Grayscale", MakeGrayscaleStrip()));
    items_.push_back(std::make_unique<CPixMapPalette>("Spectrum", MakeSpectrumStrip()));
}

const CPixMapPalette* CPaletteArray::GetItem(int32_t index) const
{
    // Indexes are 1-based here, matching IndexOfName, while NameAt counts from 0.
    if (index < 1 || index > GetCount())
        return nullptr;
    return items_[static_cast<size_t>(index - 1)].get();
}

std::vector<CatalogueMenuItem> CPaletteArray::MenuItems() const
{
    std::vector<CatalogueMenuItem> v;
    for (int32_t i = 0; i < GetCount(); ++i)
        v.push_back({items_[static_cast<size_t>(i)]->GetName(), kFirstCommand + i, {}});
    return v;
}

int32_t CPaletteArray::IndexOfName(const char* name) const
{
    if (name)
        for (int32_t i = 0; i < GetCount(); ++i)
            if (std::strcmp(items_[static_cast<size_t>(i)]->GetName(), name) == 0)
                return i + 1;
    // A null or unknown name falls back to the first palette.
    return 1;
}

std::string CPaletteArray::NameAt(int32_t index) const
{
    if (index < 0 || index >= GetCount())
        return "";
    return items_[static_cast<size_t>(index)]->GetName();
}
