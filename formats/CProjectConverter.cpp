/*
 * Turns a line-based text project, in which each line is a keyword and a value, into an
 * SProjectFileData record and back. Reading runs from ReadFamily through ReadProject, which loads
 * the bytes and unpacks gzip, to ReadProjectText, which fills the record; the family services then
 * add it to the storage. Writing goes the other way: the services build the record,
 * FormatProjectText lays out the text and WriteProject puts it on disk. The parser is a state
 * machine, so the formatter must keep the sections in the order the parser expects. The member
 * font type is shared by all converter objects, while mErrorLine belongs to the object that read
 * last.
 */
#include "formats/CompressedFontFile.h"
#include "formats/CProjectConverter.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string_view>

#include <algorithm>
#include <climits>

#include "core/AppServices.h"
#include "core/CSafeFileWriter.h"
#include "core/CStorageManager.h"
#include "core/Errors.h"
#include "core/StURI.h"
#include "formats/CFontFileConverter.h"
#include "formats/PropertyText.h"

namespace
{

// 64 MB, passed as the size limit when a project's bytes are loaded, both to identify it and to
// read it.
constexpr uintmax_t kMaxProjectFile = 64u << 20;
// The most memory the entries of a project may take once read: each line
// costs what it becomes in the project (a family, a style or a font item
// of the project window costs far more than its line of text).
constexpr uint64_t kMaxProjectMemory = uint64_t{256} << 20;
// Estimates, not exact sizes; the length of the stored text is added to the family, font and
// comment costs. At 4096 bytes each, 65,536 families without names use up the whole 256 MB.
constexpr uint64_t kFamilyCost = 4096;
constexpr uint64_t kStyleCost = 2048;
constexpr uint64_t kFontCost = 1024;
constexpr uint64_t kCommentCost = 64;
constexpr size_t kMaxFontName = 255;
// Room for any location the writer makes: a path the system allows,
// escaped (three characters a byte), after its "../" steps.
constexpr size_t kMaxLocation = 16384;

// A prefix test, so "FAMILYX" also matches "FAMILY". A line shorter than the key simply compares
// unequal. In the parser's chains no keyword begins with another one; a new keyword that does must
// be tested before the shorter one.
bool StartsWith(const std::string& line, const char* key) { return line.compare(0, std::strlen(key), key) == 0; }

// The words after the keyword, joined by one blank.
std::string ValueOf(const std::string& line, const char* key)
{
    // The min keeps substr from throwing when the line is shorter than the key. Extraction by
    // words drops blanks at both ends and shrinks inner runs: "FAMILY  My   Font" gives "My Font",
    // and a bare keyword gives an empty string.
    std::istringstream words(line.substr(std::min(line.size(), std::strlen(key))));
    std::string word, out;
    while (words >> word)
    {
        if (!out.empty())
            out += ' ';
        out += word;
    }
    return out;
}

// Gives 0 when the value is missing or does not start with a number; text after the digits is
// ignored. Parsing as long long first lets a value outside 32 bits be clamped instead of wrapped:
// 3000000000 becomes 2147483647.
int32_t IntOf(const std::string& line, const char* key)
{
    const std::string v = ValueOf(line, key);
    long long n = 0;
    if (std::sscanf(v.c_str(), "%lld", &n) != 1)
        return 0;
    return static_cast<int32_t>(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
}

std::string Fmt(const char* pattern, long a)
{
    // Enough for a keyword and a 64-bit number of up to 20 characters; a longer result would be
    // cut by snprintf.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a);
    return buffer;
}

} // namespace

std::string ProjectPropertyKey(const std::string& line)
{
    // Without a blank, find_first_of returns npos and the min turns that into the whole line. Keys
    // are cut at 2048 bytes, so lines whose first words differ only after that share a key.
    const size_t end = std::min(line.find_first_of(" \t\r\n"), line.size());
    return line.substr(0, std::min<size_t>(end, 2048));
}

void SetProjectPropertyLine(CKeyedLines& lines, const std::string& line)
{
    if (line.empty())
        return;
    // The same key word, not a line that merely starts with its bytes:
    // FOUNDRY never replaces FOUNDRY_URL.
    std::string key = ProjectPropertyKey(line);
    // COMMENT lines may repeat, so each one is appended; any other key goes through Replace. The
    // key is compared before it is moved into the call.
    if (key == "COMMENT")
        lines.Append(line, std::move(key));
    else
        lines.Replace(line, std::move(key));
}

// Makes one file name component from free text, for example " ..a/b " becomes "a_b". Bytes from
// 0x80 up pass unchanged, so UTF-8 letters are kept.
std::string SanitizedFontFileName(const std::string& text)
{
    std::string out;
    for (unsigned char c : text)
    {
        // The control character test must come first: strchr also finds the terminating zero,
        // though here a zero byte is already caught by c < 0x20.
        if (c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c))
            out += '_';
        else
            out += static_cast<char>(c);
    }
    // No hidden files, no "." or ".." and no leading or trailing blanks.
    while (!out.empty() && (out.front() == '.' || out.front() == ' '))
        out.erase(out.begin());
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    if (out.size() > 200)
        out.resize(200);
    // Text made up only of dots and blanks, such as "..", has been stripped to nothing by now and
    // needs a substitute name.
    return out.empty() ? std::string("Untitled") : out;
}

CProjectConverter::CProjectConverter()
    : CFamilyFileConverter(kStrProjectName, kTypeProject, kStrProjectExtension,
                           kCanRead | kCanWrite | kHoldsSeveralFonts, "Pixmarque Font Project", ".fnp")
{
}

// Looks for the signature anywhere in the first 10000 bytes, not just at the start, because
// comment lines may stand before it. A compressed file is unpacked first, so the search sees the
// same text either way.
bool CProjectConverter::IdentifyFile(const std::filesystem::path& path)
{
    constexpr size_t kHead = 10000;
    // Every byte looked at is read first: the buffer is not cleared.
    const std::unique_ptr<char[]> head = std::make_unique_for_overwrite<char[]>(kHead);
    size_t n = 0;
    if (IsGzipFile(path))
    {
        // Filled by the loader but not shown: a file that cannot be unpacked is simply not
        // recognized.
        std::string error;
        const std::shared_ptr<const std::vector<uint8_t>> data =
            ReadFontFileBytes(path, error, static_cast<size_t>(kMaxProjectFile));
        if (!data)
            return false;
        n = std::min(data->size(), kHead);
        std::copy(data->begin(), data->begin() + static_cast<std::ptrdiff_t>(n), head.get());
    }
    else
        n = ReadFileHead(path, reinterpret_cast<uint8_t*>(head.get()), kHead);
    // Also keeps n - 1 below from wrapping around when nothing was read.
    if (n < 2)
        return false;
    // The last byte read is not looked at.
    return std::string_view(head.get(), n - 1).find("STARTPROJECT 1.0") != std::string_view::npos;
}

namespace
{
// One setting for the whole process, not one per converter: a change through any object affects
// the next WriteFamily of every other.
uint32_t gMemberFontType = 0x50514220; // 'PQB '
}

uint32_t CProjectConverter::GetMemberFontType() const { return gMemberFontType; }

void CProjectConverter::SetMemberFontType(uint32_t typeCode) { gMemberFontType = typeCode; }

int16_t CProjectConverter::ReadFamily(const std::filesystem::path& path, CProjectStorage& storage)
{
    CFamilyServices* services = GetFamilyServices();
    if (!services)
        return kStatusWrongDocument;
    SProjectFileData data;
    // Only -20, when the bytes could not be loaded, stops here. After a parse error the user has
    // already been told, and the entries gathered up to that line are still added.
    if (ReadProject(path, data) == -20)
        return -20;
    services->AddProjectFileData(storage, data);
    return 0;
}

int16_t CProjectConverter::WriteFamily(const std::filesystem::path& path, CProjectStorage& storage)
{
    CFamilyServices* services = GetFamilyServices();
    if (!services)
        return kStatusWrongDocument;
    const uint32_t member = GetMemberFontType();
    CStorageManager* manager = GetFontManager();
    // The member type must belong to a registered storage that can write. This is checked before
    // the project record is built, so a bad setting stops the save before the project file is
    // touched.
    if (!manager || !manager->FindStorage(member, kCanWrite))
        ThrowAssert();
    SProjectFileData data;
    services->MakeProjectFileData(storage, path, member, data);
    return WriteProject(path, data);
}

int16_t CProjectConverter::ReadProject(const std::filesystem::path& path, SProjectFileData& data)
{
    SetFileNameFromPath(path);
    // The whole text, unpacked when it is gzip-compressed.
    std::string error;
    std::shared_ptr<const std::vector<uint8_t>> bytes =
        ReadFontFileBytes(path, error, static_cast<size_t>(kMaxProjectFile));
    // Covers a file that cannot be read as well as one over the size limit. ReadProjectText is not
    // reached, so mErrorLine keeps its earlier value.
    if (!bytes)
        return -20;
    std::string text(bytes->begin(), bytes->end());
    // Drops this reference to the raw bytes before parsing, so that they need not stay in memory
    // beside the text copy.
    bytes.reset();
    return ReadProjectText(text, path, data);
}

// Works through the text line by line and stops at the first non-zero result. Entries are stored
// in data as they are met, so after an error it holds what came before. Returns 0 or a negative
// code.
int16_t CProjectConverter::ReadProjectText(const std::string& text, const std::filesystem::path& projectPath,
                                           SProjectFileData& data)
{
    mErrorLine = 0;
    // The header leads to the properties at STARTPROPERTIES, and ENDPROPERTIES leads on to the
    // families. A FAMILIES line in the header skips the properties altogether.
    enum
    {
        kHeader,
        kProperties,
        kFamilies
    } handler = kHeader;
    // inProject is set by STARTPROJECT and cleared by ENDPROJECT; if it is still set at the end,
    // the text was cut short. afterFamilies records that the FAMILIES line was seen, which the
    // kFamilies state alone does not tell.
    bool inProject = false, afterFamilies = false;
    // These point into vectors that grow while parsing, and growth can move the elements. Each
    // pointer is therefore taken again right after its emplace_back, and a new family clears
    // style.
    SProjectFamilyRecord* family = nullptr;
    SProjectStyleRecord* style = nullptr;
    SProjectFontRecord font;
    CKeyedLines properties;
    uint64_t entries = 0; // memory of the families, styles, fonts and comments
    int16_t result = 0;
    int32_t lineNumber = 0;
    size_t at = 0;
    while (at < text.size() && result == 0)
    {
        // Checked before each line, so the total can pass the limit by what one line adds.
        // Properties are counted by their own container, everything else in entries.
        if (entries + properties.Bytes() > kMaxProjectMemory)
        {
            ReportError("[line " + std::to_string(lineNumber) + "] The project's entries take more than " +
                        std::to_string(kMaxProjectMemory >> 20) + " MB: the rest of the file was not read.\n");
            result = -100;
            break;
        }
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        ++lineNumber;
        at = end + 1;
        // Both \r and \n end a line, so a CR LF pair yields an empty line, which is dropped here.
        if (line.empty() || line[0] == '#' || line[0] == 26)
            continue;
        if (handler == kHeader)
        {
            // Comments are accepted even before STARTPROJECT, but only in the header: among the
            // families a COMMENT line is an error.
            if (StartsWith(line, "COMMENT"))
            {
                data.comments.push_back(ValueOf(line, "COMMENT"));
                entries += kCommentCost + data.comments.back().size();
                continue;
            }
            if (!inProject)
            {
                if (!StartsWith(line, "STARTPROJECT"))
                    result = -1;
                inProject = true;
            }
            else if (StartsWith(line, "STARTPROPERTIES"))
                handler = kProperties;
            else if (StartsWith(line, "PROJECT"))
                data.project = ValueOf(line, "PROJECT");
            else if (StartsWith(line, "COPYRIGHT"))
                data.copyright = ValueOf(line, "COPYRIGHT");
            else if (StartsWith(line, "NOTICE"))
                data.notice = ValueOf(line, "NOTICE");
            else if (StartsWith(line, "FOUNDRY"))
                data.foundry = ValueOf(line, "FOUNDRY");
            else if (StartsWith(line, "VERSION"))
                data.version = ValueOf(line, "VERSION");
            else if (StartsWith(line, "LONGVERSION"))
                data.longVersion = ValueOf(line, "LONGVERSION");
            else if (StartsWith(line, "VERSINFO"))
            {
                int a = 0, b = 0, c = 0, d = 0;
                char stage = 0;
                // Offset 8 skips the keyword. "VERSINFO 2.1.0b3" gives 2, 1, 0, stage 'b' (stored
                // as 3) and build 3. With fewer than five fields nothing is stored; a stage letter
                // other than a, b or d counts as 4.
                if (std::sscanf(line.c_str() + 8, "%d.%d.%d%c%d", &a, &b, &c, &stage, &d) == 5)
                {
                    data.versMajor = a;
                    data.versMinor = b;
                    data.versFix = c;
                    data.versBuild = d;
                    data.versStage = (stage == 'a' || stage == 'A') ? 2
                                     : (stage == 'b' || stage == 'B') ? 3
                                     : (stage == 'd' || stage == 'D') ? 1
                                                                      : 4;
                }
            }
            else if (StartsWith(line, "COUNTRYCODE"))
                data.countryCode = IntOf(line, "COUNTRYCODE");
            else if (StartsWith(line, "FAMILIES"))
            {
                // The numbers after FAMILIES are not read, just like the one after
                // STARTPROPERTIES; the lists grow by what actually follows.
                afterFamilies = true;
                handler = kFamilies;
            }
            else
                result = -100;
            continue;
        }
        if (handler == kProperties)
        {
            if (StartsWith(line, "ENDPROPERTIES"))
                handler = kFamilies;
            else
                SetProjectPropertyLine(properties, line);
            continue;
        }
        if (!afterFamilies)
        {
            // After ENDPROPERTIES the next line that is not skipped must be FAMILIES; header
            // keywords are no longer accepted there.
            if (StartsWith(line, "FAMILIES"))
                afterFamilies = true;
            else
            {
                ReportError("[line " + std::to_string(lineNumber) + "] Missing \"FAMILIES\" line.\n");
                result = -5;
            }
            continue;
        }
        if (StartsWith(line, "FAMILY"))
        {
            data.families.emplace_back();
            family = &data.families.back();
            family->name = ValueOf(line, "FAMILY");
            style = nullptr;
            entries += kFamilyCost + family->name.size();
            continue;
        }
        // Tested before the check for an open family, so a project without families can end
        // properly.
        if (StartsWith(line, "ENDPROJECT"))
        {
            inProject = false;
            continue;
        }
        if (!family)
        {
            result = -100;
            continue;
        }
        // The keywords up to FONDID set the family even after a STYLE line. EXPANDED depends on
        // its place: before the first STYLE it belongs to the family, afterwards to the current
        // style.
        if (StartsWith(line, "ENCODING"))
            family->encoding = ValueOf(line, "ENCODING");
        else if (StartsWith(line, "MSCHARSET"))
            family->msCharset = IntOf(line, "MSCHARSET");
        else if (StartsWith(line, "PCLCHARSET"))
            family->pclCharset = ValueOf(line, "PCLCHARSET");
        else if (StartsWith(line, "FONDID"))
            family->fondId = IntOf(line, "FONDID");
        else if (StartsWith(line, "EXPANDED"))
            (style ? style->expanded : family->expanded) = IntOf(line, "EXPANDED");
        else if (StartsWith(line, "STYLE"))
        {
            family->styles.emplace_back();
            style = &family->styles.back();
            style->style = IntOf(line, "STYLE");
            entries += kStyleCost;
        }
        else if (!style)
            result = -100;
        else if (StartsWith(line, "FONT"))
        {
            // Starts from a fresh record so that a field left out of this font does not keep the
            // previous font's value. The record joins the style only at ENDFONT.
            font = SProjectFontRecord();
            font.name = ValueOf(line, "FONT").substr(0, kMaxFontName);
        }
        else if (StartsWith(line, "LOCATION"))
        {
            // A value that begins with a colon is converted to URI form first. The URI is then
            // resolved against the project file's path, so relative locations follow the project
            // when it is moved. If no local path comes out, the font is kept with an empty path.
            std::string value = ValueOf(line, "LOCATION");
            if (!value.empty() && value[0] == ':')
                value = ColonPathToURIPath(value, kMaxLocation);
            // The min means resize can only shorten the value; resize alone would pad a short one
            // with zero bytes.
            value.resize(std::min(value.size(), kMaxLocation));
            StURI uri(value, false);
            uri.ResolveAgainstPath(projectPath);
            std::string local;
            font.path = uri.ToString(local) ? std::filesystem::path(local) : std::filesystem::path();
        }
        else if (StartsWith(line, "NFNTINFO"))
        {
            long a = 0, b = 0, c = 0;
            // All three numbers or none: a partial line leaves the fields at their defaults. The
            // order, second index before index, must match the one in FormatProjectText.
            if (std::sscanf(line.c_str() + 8, "%ld %ld %ld", &a, &b, &c) == 3)
            {
                font.secondIndex = static_cast<int32_t>(a);
                font.index = static_cast<int32_t>(b);
                font.kind = static_cast<int32_t>(c);
            }
        }
        else if (StartsWith(line, "TYPE"))
            font.type = static_cast<uint32_t>(IntOf(line, "TYPE"));
        else if (StartsWith(line, "SIZE"))
            font.size = static_cast<int16_t>(IntOf(line, "SIZE"));
        else if (StartsWith(line, "COLORS"))
            font.colors = IntOf(line, "COLORS");
        else if (StartsWith(line, "GRAYSCALED"))
            font.gray = IntOf(line, "GRAYSCALED") != 0;
        else if (StartsWith(line, "EMBEDDED"))
            font.embedded = IntOf(line, "EMBEDDED");
        else if (StartsWith(line, "ENDFONT"))
        {
            style->fonts.push_back(font);
            entries += kFontCost + font.name.size() + font.path.native().size();
        }
        else
            result = -100;
    }
    // Runs after errors too, so the properties read before the failing line are kept.
    data.properties = properties.Lines();
    if (result < 0)
    {
        mErrorLine = lineNumber;
        char message[100];
        std::snprintf(message, sizeof message, "An error occured during loading (line %d).", lineNumber);
        ShowMessageBox(0, message, 51566, 0);
    }
    else if (inProject)
    {
        // The text ended before ENDPROJECT. This is reported to the user, but result stays 0 and
        // the caller gets the entries that were read.
        mErrorLine = lineNumber;
        if (ShouldReportErrors())
            ReportError("[line " + std::to_string(lineNumber) +
                        (afterFamilies ? "] Project entries are corrupted or have missing fields.\n"
                                       : "] Project header is corrupted or has missing fields.\n"));
        char message[100];
        std::snprintf(message, sizeof message, "An error occured during loading (line %d).", lineNumber);
        ShowMessageBox(0, message, 51566, 0);
    }
    return result;
}

// Builds the whole text in memory without touching the disk; projectPath serves only to make the
// font locations relative.
std::string CProjectConverter::FormatProjectText(const SProjectFileData& data,
                                                 const std::filesystem::path& projectPath, const char* lineEnd)
{
    std::string out;
    // A value holds no line break: each run of them becomes a blank.
    auto put = [&](const std::string& line) { out += SingleLineText(line) + lineEnd; };
    put("STARTPROJECT 1.0");
    // A comment of several lines becomes as many comment lines.
    for (const std::string& c : data.comments)
        for (const std::string& piece : SplitTextLines(c))
            put("COMMENT " + piece);
    put("PROJECT " + data.project);
    put("COPYRIGHT " + data.copyright);
    put("NOTICE " + data.notice);
    put("FOUNDRY " + data.foundry);
    put("VERSION " + data.version);
    put("LONGVERSION " + data.longVersion);
    // Indexed by versStage and the reverse of the letters read from VERSINFO: 1 is d, 2 is a, 3 is
    // b and 4 is r. The clamp keeps an out-of-range stage inside the table.
    static const char kStages[] = {' ', 'd', 'a', 'b', 'r'};
    char versinfo[120];
    std::snprintf(versinfo, sizeof versinfo, "VERSINFO %d.%d.%d%c%d", data.versMajor, data.versMinor, data.versFix,
                  kStages[std::clamp(data.versStage, 0, 4)], data.versBuild);
    put(versinfo);
    put(Fmt("COUNTRYCODE %ld", data.countryCode));
    long properties = 0;
    // Lines that begin with COMMENT are written but not counted: two properties and one comment
    // give "STARTPROPERTIES 2".
    for (const std::string& p : data.properties)
        properties += p.compare(0, 7, "COMMENT") != 0;
    put(Fmt("STARTPROPERTIES %ld", properties));
    for (const std::string& p : data.properties)
        put(p);
    put("ENDPROPERTIES");
    // The second number on the FAMILIES line is the total over all families and styles, so it has
    // to be summed before the first family is written.
    long fonts = 0;
    for (const SProjectFamilyRecord& f : data.families)
        for (const SProjectStyleRecord& s : f.styles)
            fonts += static_cast<long>(s.fonts.size());
    char families[80];
    std::snprintf(families, sizeof families, "FAMILIES %ld %ld", static_cast<long>(data.families.size()), fonts);
    put(families);
    for (const SProjectFamilyRecord& f : data.families)
    {
        put("FAMILY " + f.name);
        put("ENCODING " + f.encoding);
        put(Fmt("MSCHARSET %ld", f.msCharset));
        put("PCLCHARSET " + f.pclCharset);
        put(Fmt("FONDID %ld", f.fondId));
        // Has to stand before the first STYLE line, or the reader would assign it to a style.
        put(Fmt("EXPANDED %ld", f.expanded));
        for (const SProjectStyleRecord& s : f.styles)
        {
            put(Fmt("STYLE %ld", s.style));
            put(Fmt("EXPANDED %ld", s.expanded));
            for (const SProjectFontRecord& font : s.fonts)
            {
                put("FONT " + font.name);
                put("LOCATION " + MakeRelativeURI(projectPath, font.path));
                char info[100];
                std::snprintf(info, sizeof info, "NFNTINFO %ld %ld %ld", static_cast<long>(font.secondIndex),
                              static_cast<long>(font.index), static_cast<long>(font.kind));
                put(info);
                put(Fmt("TYPE %ld", static_cast<long>(font.type)));
                put(Fmt("SIZE %ld", font.size));
                put(Fmt("COLORS %ld", font.colors));
                put(Fmt("GRAYSCALED %ld", font.gray ? 1 : 0));
                put(Fmt("EMBEDDED %ld", font.embedded));
                put("ENDFONT");
            }
        }
    }
    put("ENDPROJECT");
    return out;
}

int16_t CProjectConverter::WriteProject(const std::filesystem::path& path, const SProjectFileData& data)
{
    SetFileNameFromPath(path);
    // Formatted before the writer is opened, so an exception while building the text leaves the
    // target file alone.
    const std::string text = FormatProjectText(data, path, "\r\n");
    CSafeFileWriter writer(path);
    if (!writer.IsOpen())
        return -20;
    // Commit is tried only when WriteBlock returned 0. If either step fails, the output is
    // abandoned and the caller gets the same -20 as for a file that could not be opened.
    if (writer.Stream().WriteBlock(text.data(), static_cast<int32_t>(text.size())) != 0 || !writer.Commit())
    {
        writer.Abandon();
        return -20;
    }
    return 0;
}
