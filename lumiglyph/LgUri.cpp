/*
 * Splits a URI reference into its parts, joins a relative one to a base and writes the parts back
 * as text. Parse cuts the text from the outside in and leaves the path both as text and as
 * segments. Normalize and Resolve work on the segments and rebuild the path from them, and ToText
 * reads the segments, not the path. An opaque URI has no segments and is written from its opaque
 * part.
 */
#include "lumiglyph/LgUri.h"

namespace {
bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}
} // namespace

void lgUri::Parse(const std::string& text)
{
    *this = lgUri();
    source = text;
    std::string rest = text;
    // The fragment goes first, so that a colon or question mark inside it is not taken for a
    // scheme or a query.
    if (const size_t hash = rest.find('#'); hash != std::string::npos) {
        fragment = rest.substr(hash + 1);
        hasFragment = true;
        rest.resize(hash);
    }
    // The first colon ends the scheme whatever stands before it, so a drive letter counts as one:
    // "C:\x.png" gives the scheme "C" and the absolute path "x.png".
    if (const size_t colon = rest.find(':'); colon != std::string::npos) {
        scheme = rest.substr(0, colon);
        hasScheme = true;
        rest.erase(0, colon + 1);
        if (rest.empty() || !IsSeparator(rest[0])) {
            opaque = rest;
            isOpaque = true;
            return;
        }
    }
    if (const size_t q = rest.find('?'); q != std::string::npos) {
        query = rest.substr(q + 1);
        hasQuery = true;
        rest.resize(q);
    }
    if (rest.empty() || (!hasScheme && !IsSeparator(rest[0]))) {
        path = rest;
    } else if (rest.size() >= 2 && IsSeparator(rest[0]) && IsSeparator(rest[1])) {
        // Skips the two separators; "//host/a/b" gives the authority "host" and the path "a/b",
        // without its leading separator.
        size_t end = 2;
        while (end < rest.size() && !IsSeparator(rest[end]))
            ++end;
        authority = rest.substr(2, end - 2);
        hasAuthority = true;
        path = end < rest.size() ? rest.substr(end + 1) : std::string();
        absolutePath = true;
    } else {
        path = rest.substr(1);
        absolutePath = true;
    }
    SplitPath();
}

void lgUri::SplitPath()
{
    segments.clear();
    directory.clear();
    if (path.empty())
        return;
    size_t start = 0;
    // Runs one step past the end to store the last segment too: "a/b/" gives "a", "b" and an empty
    // segment, which keeps the trailing separator.
    for (size_t i = 0; i <= path.size(); ++i)
        if (i == path.size() || IsSeparator(path[i])) {
            segments.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    const size_t last = path.find_last_of("/\\");
    if (last != std::string::npos)
        directory = path.substr(0, last);
}

void lgUri::Normalize()
{
    std::vector<std::string> out;
    for (size_t i = 0; i < segments.size(); ++i) {
        const std::string& s = segments[i];
        const bool last = i + 1 == segments.size();
        if (s == ".") {
            if (last)
                out.emplace_back();
            continue;
        }
        // A ".." with nothing left to remove is kept, so "../a" stays as it is, while "a/b/../c"
        // becomes "a/c".
        if (s == ".." && !out.empty() && out.back() != "..") {
            out.pop_back();
            if (last)
                out.emplace_back();
            continue;
        }
        out.push_back(s);
    }
    segments = std::move(out);
    path.clear();
    for (size_t i = 0; i < segments.size(); ++i)
        path += (i ? "/" : "") + segments[i];
    const size_t last = path.rfind('/');
    directory = last == std::string::npos ? std::string() : path.substr(0, last);
}

lgUri lgUri::Resolve(const lgUri& base, const lgUri& reference)
{
    if (reference.hasScheme)
        return reference;
    lgUri r = base;
    // The fragment always comes from the reference. One that has nothing else takes neither branch
    // below and keeps the base's path and query.
    r.hasFragment = reference.hasFragment;
    r.fragment = reference.fragment;
    if (reference.absolutePath) {
        if (reference.hasAuthority) {
            r.authority = reference.authority;
            r.hasAuthority = true;
        }
        r.absolutePath = true;
        r.segments = reference.segments;
        r.hasQuery = reference.hasQuery;
        r.query = reference.query;
        r.Normalize();
    } else if (!reference.segments.empty() || reference.hasQuery) {
        // The base's last segment is its file name, which the reference replaces: "a/b.xml" with
        // "img/1.png" gives "a/img/1.png".
        if (!r.segments.empty())
            r.segments.pop_back();
        r.segments.insert(r.segments.end(), reference.segments.begin(), reference.segments.end());
        r.hasQuery = reference.hasQuery;
        r.query = reference.query;
        r.Normalize();
    }
    r.source = r.ToText();
    return r;
}

std::string lgUri::ToText() const
{
    std::string t;
    if (hasScheme)
        t += scheme + ":";
    if (isOpaque) {
        t += opaque;
    } else {
        if (hasAuthority)
            t += "//" + authority;
        if (absolutePath)
            t += "/";
        for (size_t i = 0; i < segments.size(); ++i)
            t += (i ? "/" : "") + segments[i];
        if (hasQuery)
            t += "?" + query;
    }
    if (hasFragment)
        t += "#" + fragment;
    return t;
}
