#pragma once
// Set-up shared by the font-document tests.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CodePageArray.h"
#include "core/AppServices.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/FontCommandDialogs.h"
#include "tests/common/BuiltInCodePages.h"

// The ink pixels of a 1-bit glyph, x right and y up from its origin.
inline std::set<std::pair<int, int>> GlyphInkPoints(const CGlyph& g)
{
    std::set<std::pair<int, int>> ink;
    if (!g.HasBitmap())
        return ink;
    const uint8_t* bits = g.GetBitmap();
    const int top = g.GetYOffset() + g.GetHeight();
    for (int r = 0; r < g.GetHeight(); ++r)
        for (int c = 0; c < g.GetWidth(); ++c)
            if (bits[r * g.GetRowBytes() + c / 8] & (0x80 >> (c % 8)))
                ink.insert({g.GetXOffset() + c, top - 1 - r});
    return ink;
}

// A fresh empty folder under the system temporary folder.
inline std::filesystem::path ScratchFolder(const std::string& name)
{
    std::filesystem::path p =
        std::filesystem::temp_directory_path() / ("pm_fontdoc_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

// A 1-bit font of one 3x3 glyph for U+0041.
inline std::unique_ptr<CBmpFont> OneGlyphFont(const std::string& family)
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(1);
    font->GetNaming().FAMILY_NAME = family;
    auto* g = new CGlyph();
    g->SetBBox(3, 3, 3, 0);
    g->SetDepth(1);
    g->GetBitmap()[0] = 0xA0;
    g->AddUnicode(0x41);
    font->AppendGlyph(g);
    return font;
}

// The parameter dialogs of the font commands answered with OK (the current
// parameters stand) while the object lives: a command whose dialog is not
// installed is grey. Dialogs installed before are left as they are.
class StAcceptedDialogs
{
public:
    StAcceptedDialogs()
    {
        for (uint32_t id = 3400; id <= 40560; ++id)
            if (const char* name = FontCommandDialogName(id); name && !HasActionDialog(name))
            {
                RegisterActionDialog(name, [](const SActionDialogRequest&) { return kIdOk; });
                mNames.push_back(name);
            }
    }
    ~StAcceptedDialogs()
    {
        for (const std::string& name : mNames)
            UnregisterActionDialog(name);
    }
    StAcceptedDialogs(const StAcceptedDialogs&) = delete;
    StAcceptedDialogs& operator=(const StAcceptedDialogs&) = delete;

private:
    std::vector<std::string> mNames;
};
