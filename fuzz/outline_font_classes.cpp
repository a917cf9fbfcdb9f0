// Fuzz target of the outline font's classes text: any text reads without a
// crash or a hang, and what a font holds after reading writes a classes text
// that reads back to the same classes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"

namespace
{

void AddGlyphs(FONT& font)
{
    for (const char* n : {"A", "Agrave", "V", "W", "a", "b", "space"}) {
        auto* g = new GLYPH(1);
        g->SetName(n, 1);
        font.glyphs.push_back(g);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    FONT font(0);
    AddGlyphs(font);
    font.ReadClasses(text, [](std::vector<std::string>& names) { return names.size() % 2 ? 6 : 1; });
    std::vector<int32_t> members;
    for (const std::string& c : font.classes)
        font.ResolveClass(members, c.c_str());
    font.GetKerningClassFlags(nullptr);
    std::vector<FONT::FLATPAIR> pairs;
    font.FlattenKerning(pairs, 0, 0, nullptr, 0, nullptr, 0);

    // Classes whose names hold no separator, colon or keyword survive a
    // write and a read unchanged.
    FONT clean(0);
    AddGlyphs(clean);
    for (const std::string& c : font.classes) {
        const size_t colon = c.find(':');
        if (colon == std::string::npos || colon == 0 || c.compare(colon, 2, ": ") != 0)
            continue;
        const std::string name = c.substr(0, colon);
        if (name.size() > 254 || name.find_first_of(" \t\r\n:") != std::string::npos || name.rfind("%%", 0) == 0)
            continue;
        const std::string rest = c.substr(colon + 2);
        if (rest.empty() || rest.front() == ' ' || rest.back() == ' ' || rest.find_first_of("\t\r\n") != std::string::npos ||
            rest.find("  ") != std::string::npos || rest.find("%%") != std::string::npos || clean.FindClass(name.c_str()) >= 0)
            continue;
        clean.classes.push_back(c);
    }
    std::ostringstream first;
    clean.WriteClasses(first);
    FONT again(0);
    AddGlyphs(again);
    if (again.ReadClasses(first.str(), nullptr) != 0 || again.classes != clean.classes)
        __builtin_trap();
    return 0;
}
