#include "bmpfont/SFontLocation.h"

#include <filesystem>
#include <system_error>

void SFontLocation::Set(const char* p, int32_t na, int32_t nb, int32_t nc)
{
    resolved = false;
    path = p ? p : "";
    a = na;
    b = nb;
    c = nc;
}

void SFontLocation::Resolve()
{
    resolved = true;
    std::error_code ec;
    missing = path.empty() || !std::filesystem::is_regular_file(std::filesystem::path(path), ec);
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
    size_t slash = path.find_last_of("/\\");
    // Without a separator the whole path is the file name.
    path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + (name ? name : "");
}
