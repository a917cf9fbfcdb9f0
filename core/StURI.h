#pragma once
// URIs through which project files store font locations relative to
// themselves, and the escaping helpers they use.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Classes of acceptable characters for escaping, one bit each.
constexpr uint32_t kURIClassPlain = 1;     // letters, digits and * - . @ _
constexpr uint32_t kURIClassPlus = 2;      // the same and +
constexpr uint32_t kURIClassPath = 4;      // the same and + /
constexpr uint32_t kURIClassPathColon = 8; // the same and + / :

// File paths escaped for a URI are at most this long (before escaping).
constexpr size_t kMaxFilePathLength = 259;

// Path separators become "/"; every byte below 32, from 128 up, or not
// acceptable in the class becomes "%" and two upper-case hex digits. The result
// holds at most maxLength characters and never ends inside an escape.
std::string EscapeURIText(std::string_view text, size_t maxLength, uint32_t classMask = kURIClassPlain);
// "%" and two hexadecimal digits become the byte they give (a non-hex digit
// counts as 0). A "%" without two following characters, and "%00", are kept
// as they are.
std::string UnescapeURIText(std::string_view text);
// Lower-cases the scheme, removes "." segments, climbs ".." segments (never
// above the start of the path or past the host) and joins runs of "/".
std::string SimplifyURI(std::string_view text);
// ":Fonts:a.bdf" gives "Fonts/a.bdf", "::Fonts:a.bdf" gives "../Fonts/a.bdf";
// other bytes are escaped. At most maxLength characters.
std::string ColonPathToURIPath(std::string_view colonPath, size_t maxLength, uint32_t classMask = kURIClassPlain);
// The reference from the folder of basePath to targetPath: "../" per level to
// climb, then the rest of the target; "file://" and the escaped target when
// the two have no common beginning.
std::string MakeRelativeURI(const std::filesystem::path& basePath, const std::filesystem::path& targetPath);

class StURI
{
public:
    StURI() = default;
    StURI(std::string_view text, bool isFilePath) { Parse(text, isFilePath); }
    StURI(const StURI&) = default;
    StURI& operator=(const StURI&) = default;
    virtual ~StURI() = default;

    void Assign(const StURI& other) { *this = other; }

    // A file path is escaped and prefixed with "file://"; any other text is
    // taken as it is.
    void Parse(std::string_view text, bool isFilePath);

    void ResolveAgainst(const StURI& base);
    void ResolveAgainstPath(const std::filesystem::path& baseFilePath);
    void ResolveAgainstText(std::string_view baseText, bool isFilePath);

    // A "file" URI (or one without scheme) as a local path; false for another
    // scheme or an empty result.
    bool ToString(std::string& path) const;
    bool Format(char* buffer, size_t size) const;
    // The URI text.
    std::string ToURIString() const;

    const std::optional<std::string>& Scheme() const { return mScheme; }
    const std::optional<std::string>& Host() const { return mHost; }
    const std::optional<std::string>& AbsolutePath() const { return mAbsolutePath; }
    const std::optional<std::string>& RelativePath() const { return mRelativePath; }
    const std::optional<std::string>& Fragment() const { return mFragment; }
    size_t Length() const { return mText.size(); }

private:
    void SplitParts();

    std::string mText;
    std::optional<std::string> mScheme, mHost, mAbsolutePath, mRelativePath, mFragment;
};
