/*
 * Holds a font's place on disk and answers whether the file exists, asking the file system once
 * until the path changes.
 */
#include "bmpfont/SFontLocation.h"

#include <string>
#include <system_error>

void SFontLocation::Set(const std::filesystem::path& p, int32_t secondary, int32_t font, int32_t k)
{
    path = p;
    secondaryId = secondary;
    fontId = font;
    kind = k;
    resolved = false;
    missing = false;
}

void SFontLocation::Set(const char* p, int32_t secondary, int32_t font, int32_t k)
{
    Set(std::filesystem::path(p ? p : ""), secondary, font, k);
}

void SFontLocation::Resolve()
{
    resolved = true;
    std::error_code ec;
    // The error_code overload doesn't throw, so a path that can't be queried counts as missing.
    missing = path.empty() || !std::filesystem::is_regular_file(path, ec);
}

bool SFontLocation::IsAvailable()
{
    if (!resolved)
        Resolve();
    return !missing;
}

void SFontLocation::ReplaceFileName(const char* name)
{
    resolved = false;
    const std::string text = path.string();
    // Either slash ends the folder: "fonts/a.fon" with "b.fon" gives "fonts/b.fon".
    const size_t slash = text.find_last_of("/\\");
    path = (slash == std::string::npos ? std::string() : text.substr(0, slash + 1)) + (name ? name : "");
}
