#pragma once
// The program-wide list of palettes: four built-in colour strips.
#include "bmpfont/CPixMapPalette.h"
#include "bmpfont/CatalogueMessages.h"
#include "core/LazyLoad.h"

#include <memory>
#include <string>
#include <vector>

class CPaletteArray
{
public:
    static constexpr int32_t kFirstCommand = 51481;

    CPaletteArray() = default;
    virtual ~CPaletteArray() = default;
    CPaletteArray(const CPaletteArray&) = delete;
    CPaletteArray& operator=(const CPaletteArray&) = delete;

    // Replaces the list by the built-in palettes; the folder is not read.
    void LoadPalettes(const std::string& folderPattern);
    // The same, done when the list is first asked for.
    void LoadPalettesOnFirstUse(const std::string& folderPattern);
    void DeleteAll();
    void Append(std::unique_ptr<CPixMapPalette> p);
    int32_t GetCount() const;
    const CPixMapPalette* GetItem(int32_t index) const;
    // One plain item per palette, commands 51481, 51482, ... in list order.
    std::vector<CatalogueMenuItem> MenuItems() const;
    int32_t IndexOfName(const char* name) const;
    // The name at a 0-based index; empty outside the list.
    std::string NameAt(int32_t index) const;

    // Runs a load put off till first use, if any.
    void EnsureLoaded() const { deferred_.Ensure(); }

private:
    void Fill();

    mutable LazyLoad deferred_;
    std::vector<std::unique_ptr<CPixMapPalette>> items_;
};

// The built-in strips (512 x 8, 32 bits a pixel).
std::unique_ptr<CPixMap> MakeSpectrumStrip();
std::unique_ptr<CPixMap> MakeBlackWhiteStrip();
std::unique_ptr<CPixMap> MakeGrayscaleStrip();
