#pragma once
// The hostile outline fonts of one face, which the hostile-file test takes
// on every path a font file takes into the program and the hostile-font
// benchmark times, and where each is found.
#include <cstddef>
#include <filesystem>
#include <iterator>

namespace pmtest
{
enum class EHostileFontWhere
{
    kHostile, // tests/data/hostile
    kFuzzed,  // the Open Installed fuzz target's own inputs
    kMade,    // made by tools/make_hostile_files.py --large
};

struct SHostileOutlineFont
{
    const char* file;
    EHostileFontWhere where;
    bool cffOrType1 = false; // read through the outline library
};

inline constexpr SHostileOutlineFont kHostileOutlineFonts[] = {
    {"composite-self.ttf", EHostileFontWhere::kHostile},
    {"composite-limits.ttf", EHostileFontWhere::kHostile},
    {"composite-lattice.ttf", EHostileFontWhere::kHostile},
    {"lattice-empty.ttf", EHostileFontWhere::kHostile},
    {"regress-lattice-over-an-empty-glyph.ttf", EHostileFontWhere::kFuzzed},
    {"regress-glyphs-reaching-far-past-their-em.ttf", EHostileFontWhere::kFuzzed},
    {"rows-crowded.ttf", EHostileFontWhere::kHostile},
    {"pictures-far-past-the-em.ttf", EHostileFontWhere::kHostile},
    {"components-2k.ttf", EHostileFontWhere::kHostile},
    {"regress-components-past-the-font-budget.ttf", EHostileFontWhere::kFuzzed},
    {"components-65k.ttf", EHostileFontWhere::kMade},
    {"subrs-points.otf", EHostileFontWhere::kHostile, true},
    {"subrs-points.pfa", EHostileFontWhere::kHostile, true},
    {"subrs-recursive.otf", EHostileFontWhere::kHostile, true},
    {"subrs-recursive.pfa", EHostileFontWhere::kHostile, true},
    {"glyphs-64k.ttf", EHostileFontWhere::kHostile},
    {"maxp-plus-one.ttf", EHostileFontWhere::kHostile},
};

inline constexpr size_t kHostileOutlineFontCount = std::size(kHostileOutlineFonts);

// The font's path under the source folder, or in `made` for a made one.
inline std::filesystem::path HostileFontPath(const std::filesystem::path& source, const SHostileOutlineFont& font,
                                             const std::filesystem::path& made)
{
    switch (font.where)
    {
    case EHostileFontWhere::kHostile: return source / "tests" / "data" / "hostile" / font.file;
    case EHostileFontWhere::kFuzzed: return source / "fuzz" / "corpus" / "formats_installed_font" / font.file;
    case EHostileFontWhere::kMade: return made / font.file;
    }
    return {};
}
} // namespace pmtest
