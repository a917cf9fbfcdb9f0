/*
 * Escapes, simplifies and resolves URIs, and converts them to and from file paths. In StURI, mText
 * holds the whole text and SplitParts cuts it into optional parts, so it must run after each
 * change of mText. ResolveAgainst joins its own parts with those of a base into a new text and
 * splits that again. ToString and ToURIString then build their answers from the parts alone.
 */
#include "core/StURI.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "core/TextUtilities.h"

namespace {

bool IsAcceptable(unsigned char c, uint32_t classMask)
{
    // These characters stand for themselves in every class; "+", "/" and ":" need a class that
    // allows them, and the rest is escaped.
    if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '@' || c == '_')
        return true;
    if (c == '+')
        return classMask & (kURIClassPlus | kURIClassPath | kURIClassPathColon);
    if (c == '/')
        return classMask & (kURIClassPath | kURIClassPathColon);
    if (c == ':')
        return classMask & kURIClassPathColon;
    return false;
}

// Appends c, escaped when needed; false (nothing appended) when it does not fit.
bool AppendEscaped(std::string& out, unsigned char c, uint32_t classMask, size_t maxLength)
{
    static const char kHex[] = "0123456789ABCDEF";
    // Bytes from 128 up are escaped without asking isalnum, whose answer for them depends on the
    // locale.
    if (c >= 32 && c < 128 && IsAcceptable(c, classMask)) {
        if (out.size() + 1 > maxLength)
            return false;
        out.push_back(static_cast<char>(c));
        return true;
    }
    // Room is checked for all three characters, so an escape is not cut in half at the limit.
    if (out.size() + 3 > maxLength)
        return false;
    out.push_back('%');
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
    return true;
}

std::string Lower(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return Lower(a) == Lower(b);
}

// Normalises the segments of a path: "." dropped, ".." climbs over the
// segment before it, leading ".." of a rooted path dropped, "//" joined.
std::string SimplifyPath(std::string_view path)
{
    const bool rooted = !path.empty() && path.front() == '/';
    std::vector<std::string> parts;
    size_t i = rooted ? 1 : 0;
    bool trailingSlash = false;
    // Runs once more at the very end, so that "a/" yields a last empty segment, which keeps the
    // trailing slash.
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos)
            j = path.size();
        const std::string_view seg = path.substr(i, j - i);
        const bool last = j >= path.size();
        // Reset for each segment, so that only the last one decides.
        trailingSlash = false;
        if (seg.empty()) {
            trailingSlash = last && !parts.empty();
        } else if (seg == ".") {
            trailingSlash = last;
        } else if (seg == "..") {
            // "a/b/.." becomes "a/". In a path without a root, ".." with nothing to climb over is
            // kept: "../../x" stays as it is.
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
                trailingSlash = last;
            } else if (!rooted) {
                parts.emplace_back(seg);
            } else {
                trailingSlash = last;
            }
        } else {
            parts.emplace_back(seg);
        }
        i = j + 1;
    }
    std::string out = rooted ? "/" : "";
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k)
            out += '/';
        out += parts[k];
    }
    // With no segments left, a rooted path already ends in its "/", and an unrooted one must stay
    // empty rather than become rooted.
    if (trailingSlash && !parts.empty())
        out += '/';
    return out;
}

} // namespace

// Both slashes become "/" whatever the class. At the first character that does not fit, the text
// simply ends, so a caller gets a shortened text and no sign of it.
std::string EscapeURIText(std::string_view text, size_t maxLength, uint32_t classMask)
{
    std::string out;
    for (char ch : text) {
        if (ch == '\\' || ch == '/') {
            if (out.size() + 1 > maxLength)
                break;
            out.push_back('/');
            continue;
        }
        if (!AppendEscaped(out, static_cast<unsigned char>(ch), classMask, maxLength))
            break;
    }
    return out;
}

std::string UnescapeURIText(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must be there, so a "%" near the end is copied as it is.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int value = std::max(0, HexDigit(text[i + 1])) * 16 + std::max(0, HexDigit(text[i + 2]));
            // "%00" stays as written, so that no escape can put a NUL into the text and end it
            // early as a C string.
            if (value != 0) {
                out.push_back(static_cast<char>(value));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string SimplifyURI(std::string_view text)
{
    std::string s(text);
    size_t start = 0;
    const size_t sep = s.find("://");
    if (sep != std::string::npos) {
        // Only the scheme is lowered; the case of host and path is kept.
        for (size_t k = 0; k < sep; ++k)
            s[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[k])));
        // The last "://" counts, so a URI nested behind another prefix has its own host skipped.
        start = s.rfind("://") + 3;
        // The host is not part of the path: ".." never climbs over it.
        const size_t slash = s.find('/', start);
        if (slash == std::string::npos)
            return s;
        start = slash;
    } else {
        // For "file:/a/../b" the path starts at the slash after the colon, giving "file:/b".
        const size_t colon = s.find(":/");
        if (colon != std::string::npos)
            start = colon + 1;
    }
    if (s.compare(start, 5, "news:") == 0) {
        // With an "@" only what follows it is lowered, so the part before keeps its case; without
        // one the whole name after "news:" is lowered.
        const size_t at = s.find('@', start);
        const size_t from = at != std::string::npos ? at + 1 : start + 5;
        for (size_t k = from; k < s.size(); ++k)
            s[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[k])));
        return s;
    }
    // Dots behind these characters are not path segments: "/a/../b?x=../y" becomes "/b?x=../y".
    size_t end = s.find_first_of(";?#", start);
    if (end == std::string::npos)
        end = s.size();
    return s.substr(0, start) + SimplifyPath(std::string_view(s).substr(start, end - start)) + s.substr(end);
}

// One colon at the start is dropped; each further one before the first name climbs a folder, and
// later ones separate names. So ":a:b" gives "a/b" and "::a" gives "../a".
std::string ColonPathToURIPath(std::string_view colonPath, size_t maxLength, uint32_t classMask)
{
    std::string out;
    size_t i = 0;
    if (i < colonPath.size() && colonPath[i] == ':')
        ++i;
    bool leading = true;
    for (; i < colonPath.size(); ++i) {
        const char ch = colonPath[i];
        if (ch == ':') {
            const char* piece = leading ? "../" : "/";
            // A piece goes in whole or not at all, so no half "../" is left at the limit.
            if (out.size() + std::strlen(piece) > maxLength)
                break;
            out += piece;
            continue;
        }
        leading = false;
        if (!AppendEscaped(out, static_cast<unsigned char>(ch), classMask, maxLength))
            break;
    }
    return out;
}

// From "/a/b/c.txt" to "/a/d/e.txt": the base is cut to "/a/b/", the texts share "/a/", the one
// slash left in the base gives "../", and the answer is "../d/e.txt".
std::string MakeRelativeURI(const std::filesystem::path& basePath, const std::filesystem::path& targetPath)
{
    std::string base = EscapeURIText(basePath.string(), kMaxFilePathLength * 3);
    const std::string target = EscapeURIText(targetPath.string(), kMaxFilePathLength * 3);
    const size_t lastSlash = base.rfind('/');
    // The base's file name goes, since only its folders count as steps up.
    base = lastSlash == std::string::npos ? std::string() : base.substr(0, lastSlash + 1);

    size_t common = 0;
    while (common < base.size() && common < target.size() && base[common] == target[common])
        ++common;
    // Back to a "/" that both texts have.
    size_t slash = std::string::npos;
    // The common part may end inside a name, as with "/a/bc/" and "/a/bd/", where the folder in
    // common is "/a/" and not "/a/b".
    for (size_t k = common; k-- > 0;)
        if (base[k] == '/' && target[k] == '/') {
            slash = k;
            break;
        }
    // Without a folder in common, as on two drives, no relative way exists and the full URI is
    // given.
    if (common == 0 || slash == std::string::npos)
        return "file://" + target;
    std::string out;
    for (size_t k = slash + 1; k < base.size(); ++k)
        if (base[k] == '/')
            out += "../";
    out += target.substr(slash + 1);
    return out;
}

void StURI::Parse(std::string_view text, bool isFilePath)
{
    // Escaping comes before splitting, so a "#", "?" or space in a file name is not taken for the
    // end of the path.
    if (isFilePath)
        mText = "file://" + EscapeURIText(text, kMaxFilePathLength * 3);
    else
        mText = std::string(text);
    SplitParts();
}

void StURI::SplitParts()
{
    mScheme.reset();
    mHost.reset();
    mAbsolutePath.reset();
    mRelativePath.reset();
    mFragment.reset();

    std::string text = mText;
    // The fragment is cut off first, since it may itself hold spaces, colons or slashes.
    const size_t hash = text.find('#');
    if (hash != std::string::npos) {
        mFragment = text.substr(hash + 1);
        text.resize(hash);
    }
    const size_t space = text.find(' ');
    if (space != std::string::npos)
        text.resize(space);

    // Scheme: whitespace is dropped up to the first "/", "#" or "?".
    std::string scanned;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '/' || ch == '?' || ch == '#')
            break;
        if (std::isspace(static_cast<unsigned char>(ch)))
            continue;
        if (ch == ':') {
            if (!EqualNoCase(scanned, "URL"))
                mScheme = scanned;
            scanned.clear();
            continue;
        }
        scanned.push_back(ch);
    }
    std::string rest = scanned + text.substr(i);
    if (rest.compare(0, 2, "//") == 0) {
        const size_t slash = rest.find('/', 2);
        if (slash == std::string::npos) {
            mHost = rest.substr(2);
        } else {
            mHost = rest.substr(2, slash - 2);
            mAbsolutePath = rest.substr(slash + 1);
        }
    } else if (!rest.empty() && rest.front() == '/') {
        mAbsolutePath = rest.substr(1);
    } else if (!rest.empty()) {
        mRelativePath = rest;
    }
}

void StURI::ResolveAgainst(const StURI& base)
{
    bool useHost = true, usePaths = true;
    // A different scheme rules out the base's host and paths, a different host only its paths. A
    // part missing on either side rules out nothing.
    if (mScheme && base.mScheme && !EqualNoCase(*mScheme, *base.mScheme))
        useHost = usePaths = false;
    if (mHost && base.mHost && *mHost != *base.mHost)
        usePaths = false;

    std::string result;
    const std::optional<std::string>& scheme = mScheme ? mScheme : base.mScheme;
    if (scheme)
        result += *scheme + "://";
    const std::optional<std::string> baseHost = useHost ? base.mHost : std::nullopt;
    const std::optional<std::string>& host = mHost ? mHost : baseHost;
    if (host)
        result += *host + "/";

    bool simplify = false;
    if (mAbsolutePath) {
        result += *mAbsolutePath;
    } else if (mRelativePath) {
        std::string basePath;
        if (usePaths)
            basePath = base.mAbsolutePath ? *base.mAbsolutePath : base.mRelativePath.value_or("");
        // The query goes before the last slash is looked for, as it may hold slashes too:
        // "a/b?x=c/d" must give "a/".
        const size_t query = basePath.find('?');
        if (query != std::string::npos)
            basePath.resize(query);
        const size_t slash = basePath.rfind('/');
        basePath = slash == std::string::npos ? std::string() : basePath.substr(0, slash + 1);
        result += basePath + *mRelativePath;
        simplify = true;
    } else if (usePaths) {
        if (base.mAbsolutePath)
            result += *base.mAbsolutePath;
        else if (base.mRelativePath)
            result += *base.mRelativePath;
    }
    // Done before the fragment is added, so that its text is left alone.
    if (simplify)
        result = SimplifyURI(result);

    if (mFragment)
        result += "#" + *mFragment;
    else if (usePaths && base.mFragment && mAbsolutePath)
        result += "#" + *base.mFragment;

    mText = result;
    SplitParts();
}

void StURI::ResolveAgainstPath(const std::filesystem::path& baseFilePath)
{
    // The path must be that of a file: its last name is dropped when a relative path is joined to
    // it, so a folder without a closing slash would lose its own name.
    ResolveAgainst(StURI(baseFilePath.string(), true));
}

void StURI::ResolveAgainstText(std::string_view baseText, bool isFilePath)
{
    ResolveAgainst(StURI(baseText, isFilePath));
}

// Answers a file path for a "file" URI or one without a scheme; for others it answers false with
// path empty. The fragment is left out.
bool StURI::ToString(std::string& path) const
{
    path.clear();
    if (mScheme && !EqualNoCase(*mScheme, "file"))
        return false;
    std::string text;
    if (mHost)
        text += *mHost + "/";
    if (mAbsolutePath)
        text += *mAbsolutePath;
    else if (mRelativePath)
        text += *mRelativePath;
    // Unescaped last, after the split, so that an escaped "#" or "/" in a name could not act as a
    // separator.
    path = UnescapeURIText(text);
    return !path.empty();
}

bool StURI::Format(char* buffer, size_t size) const
{
    if (!buffer || size == 0)
        return false;
    // On failure from here on the buffer holds an empty string.
    buffer[0] = '\0';
    // Asks for ten bytes more than the whole URI text: a buffer of 30 takes texts of up to 20
    // bytes, however short the path itself is.
    if (size < mText.size() + 10)
        return false;
    std::string path;
    if (!ToString(path) || path.size() + 1 > size)
        return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

std::string StURI::ToURIString() const
{
    std::string out;
    if (mScheme && !EqualNoCase(*mScheme, "file"))
        out += *mScheme + "://";
    if (mHost)
        out += *mHost + "/";
    if (mAbsolutePath)
        out += *mAbsolutePath;
    else if (mRelativePath)
        out += *mRelativePath;
    return out;
}
