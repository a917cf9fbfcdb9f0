#pragma once
// A parsed URI reference of the Lumiglyph library, with resolution of
// relative references against a base ("/" and "\" both separate segments).
#include <string>
#include <vector>

class lgUri
{
public:
    void Parse(const std::string& text);
    // Drops "." segments and each segment followed by "..".
    void Normalize();
    static lgUri Resolve(const lgUri& base, const lgUri& reference);
    std::string ToText() const;

    std::string source;
    std::string scheme, authority, path, directory, query, fragment, opaque;
    bool absolutePath = false, hasScheme = false, hasAuthority = false, hasQuery = false, hasFragment = false,
         isOpaque = false;
    std::vector<std::string> segments;

private:
    void SplitPath();
};
