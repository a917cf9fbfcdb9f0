/*
 * Writes a font's metrics as AFM with INF, PFM or MMM files and brings such files back into the
 * font. Export fills a METRICSFILE record from the font at chosen weights, sets its names and
 * hands it to the writers. Import goes the other way: a reader fills a fresh record, and Apply
 * passes it to the font only when the reading succeeded. Fonts of two or more masters branch off
 * early to the MMM functions, which work on the font directly. FindAndImportMetrics only looks for
 * the files and leaves the reading to the others.
 */
#include "core/CSafeFileWriter.h"
#include "outline/files/MetricFileSet.h"

#include <sstream>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "outline/files/AfmFile.h"
#include "outline/files/MetricFileText.h"
#include "outline/files/MultipleMasterMetrics.h"
#include "outline/files/PfmFile.h"
#include "outline/font/FONT.h"
#include "outline/font/METRICSFILE.h"
#include "outline/font/NameUtilities.h"

namespace
{

// Answers a reference to one of the given strings or to the fallback, so the fallback must outlive
// the result; the callers pass a static string.
const std::string& FirstPresent(std::initializer_list<const std::string*> texts, const std::string& fallback)
{
    for (const std::string* t : texts)
        if (!t->empty())
            return *t;
    return fallback;
}

// The record's options applied on import: names the font lacks and the
// glyphs' metrics and kerning.
constexpr int32_t kImportOptions = 272;
constexpr double kImportTolerance = 0.1;

// Empties the menu and Mac names first, so the font holds neither when ImportMetrics runs. A
// negative mode, which elsewhere asks for an MMM file, is passed on as 0.
int32_t Apply(FONT& font, METRICSFILE& m, int32_t mode)
{
    font.info.menuName.clear();
    font.info.macName.clear();
    font.ImportMetrics(&m, kImportOptions, kImportTolerance, mode < 0 ? 0 : mode);
    return 0;
}

} // namespace

// Builds the text with CR LF line ends and answers 0 when saved, 1 when not. Names that are empty
// get no line, but FontName and the menu names fall back to "Untitled".
int32_t WriteINF(const METRICSFILE& m, const std::filesystem::path& path, int32_t mode, bool cyrillicAsZero)
{
    // Built in memory, then saved whole through the safe writer.
    std::ostringstream out;
    const FONTINFO& info = m.info;
    auto line = [&](const std::string& text) { out << text << "\r\n"; };
    line("FontName (" + MetricFilePostScriptName(info) + ")");
    if (!info.fullName.empty())
        line("FullName (" + info.fullName + ")");
    const std::string& family = !info.familyName.empty() ? info.familyName : info.preferredFamily;
    if (!family.empty())
        line("FamilyName (" + family + ")");
    if (!info.versionText.empty())
        line("Version (" + info.versionText + ")");
    line(std::string("isFixedPitch ") + (info.fixedPitch ? "true" : "false"));
    // Matters for character set 0 alone: with mode 2 and encoding 1 the file claims isoadobe, with
    // mode 0 it falls to the custom branch with "Pi false".
    const bool standard = StandardEncodingFlag(m.encodingId, mode);
    const int32_t charset = info.windowsCharset;
    if (charset == 0 && standard) {
        line("CharacterSet (isoadobe)");
        line("Encoding (StandardEncoding)");
        line("Pi false");
    } else if (charset == 204) {
        line((info.styleFlags & 1) ? "CharacterSet (cyrillicit.cs)" : "CharacterSet (cyrillicreg.cs)");
        line("Encoding (cyrillic.enc)");
        line("Pi true");
    } else if (charset == 238) {
        line("CharacterSet (ce.cs)");
        line("Encoding (ce.enc)");
        line("Pi true");
    } else {
        line("CharacterSet (custom)");
        line("Encoding (SpecificEncoding)");
        line(charset != 0 ? "Pi true" : "Pi false");
    }
    char angle[32] = "0";
    // Two significant digits: -9.46 becomes "-9.5" and -15.6 becomes "-16". Zero keeps the preset
    // "0", which also spares a negative zero its sign.
    if (info.italicAngle != 0)
        std::snprintf(angle, sizeof angle, "%.2g", info.italicAngle);
    line(std::string("ItalicAngle ") + angle);
    line("CapHeight " + std::to_string(m.values.capHeight));
    line("UnderlinePosition " + std::to_string(info.underlinePosition));
    line("UnderlineThickness " + std::to_string(info.underlineThickness));
    if (info.blueCounts[MASTERVALUES::kStemSnapV] > 0)
        line("StemWidth " + std::to_string(m.values.Value(MASTERVALUES::kStemSnapV, 0)));
    line(info.panose[1] >= 2 && info.panose[1] <= 10 ? "Serif true" : "Serif false");
    const std::string& apple = !info.macName.empty() ? info.macName : info.fontName;
    if (!apple.empty())
        line("AppleName (" + apple + ")");
    static const std::string untitled = "Untitled";
    const std::string menu = ShortenName(
        FirstPresent({&info.menuName, &info.familyName, &info.preferredFamily, &info.fontName}, untitled).c_str(), 27);
    line("MSMenuName (" + menu + ")");
    line("VPMenuName (" + menu + ")");
    line("WORDMenuName (" + menu + ")");
    if (info.macFondId != 0)
        line("AppleFONDID " + std::to_string(info.macFondId));
    const bool bold = (info.styleFlags & 0x20) != 0;
    const bool italic = (info.styleFlags & 1) != 0;
    // Style flags 0x21 hold both bits and give "T"; 0x20 alone gives "B" and 1 alone "I".
    line(std::string("VPStyle (") + (bold && italic ? "T" : bold ? "B" : italic ? "I" : "N") + ")");
    // Only this number changes with cyrillicAsZero; the CharacterSet line above still follows the
    // real value 204.
    line("WindowsCharSet " + std::to_string(cyrillicAsZero && charset == 204 ? 0 : charset));
    line("WindowsFirstChar 32");
    line("WindowsLastChar 255");
    out.flush();
    const std::string bytes = out.str();
    return CSafeFileWriter::WriteFile(path, bytes.data(), bytes.size()) ? 0 : 1;
}

int32_t ExportMetricFiles(FONT& font, const std::filesystem::path& path, int32_t flags, int32_t master)
{
    const std::filesystem::path base = path.empty() ? std::filesystem::path(font.sourceFile) : path;
    // The file-kind flags start at 0x10000, so a smaller number asks for no file; negative flags
    // are refused too.
    if (flags < kExportPfm || base.empty())
        return -1;
    if (!(flags & kExportNoMmm) && font.GetMasterCount() >= 2)
        return WriteMMM(font, std::filesystem::path(base).replace_extension(".mmm"), flags);
    static const std::string untitled = "Untitled";
    const FONTINFO& fi = font.info;
    std::string family =
        FirstPresent({&fi.menuName, &fi.familyName, &fi.preferredFamily, &fi.fontName}, untitled);
    std::string fontName = FirstPresent({&fi.fontName, &fi.familyName, &fi.preferredFamily}, untitled);
    MMWEIGHTS weights = font.weights;
    if (master < 0) {
        // The current weights of a multiple-master font describe an instance, so the instance
        // suffix is added to both names. A chosen master below keeps the plain names and gets
        // weights that select it alone.
        if (font.GetMasterCount() > 1) {
            const std::string suffix = font.axes.MakeInstanceFileName("", weights, "_");
            family += suffix;
            fontName += suffix;
        }
    } else {
        weights.Init(font.GetMasterCount());
        weights.SelectMaster(master);
    }
    METRICSFILE m(&font, &weights, 1);
    // Set after the record is built from the font, so that the names chosen above replace those it
    // took over.
    m.info.menuName = family;
    m.info.fontName = fontName;
    int32_t result = -1;
    if (flags & kExportAfmInf) {
        // The INF file is written only after a successful AFM. When PFM is asked for as well, its
        // result replaces this one, so flags 0x30000 answer the PFM writer's result.
        result = WriteAFM(m, std::filesystem::path(base).replace_extension(".afm"), flags);
        if (result == 0)
            result = WriteINF(m, std::filesystem::path(base).replace_extension(".inf"), flags);
    }
    if (flags & kExportPfm)
        result = WritePFM(m, std::filesystem::path(base).replace_extension(".pfm"), 0, &font);
    return result;
}

// A PFM path takes precedence over an AFM path. A reader's failure is returned before Apply, which
// leaves the font as it was.
int32_t ImportMetricFiles(FONT& font, const std::filesystem::path& afm, const std::filesystem::path& pfm,
                          const std::filesystem::path& inf, int32_t mode)
{
    // A multiple-master font takes its metrics from an MMM file.
    if (mode < 0 && font.GetMasterCount() >= 2 && !afm.empty())
        return ReadMMM(font, afm, kMmmNames | kMmmKerning);
    if (!pfm.empty()) {
        METRICSFILE m;
        // PFM data goes by character code, so the record gets the font's names for the codes
        // before the reader runs.
        if (font.encoding)
            m.encoding.SetNames(font.encoding.get());
        const int32_t r = ReadPFM(m, pfm);
        return r != 0 ? r : Apply(font, m, mode);
    }
    if (afm.empty())
        return -1;
    METRICSFILE m;
    int32_t r = ReadAFM(m, afm);
    // An INF file that does not exist is no error; one that exists is read after the AFM file,
    // into the same record.
    if (r == 0 && !inf.empty() && std::filesystem::exists(inf))
        r = m.info.ReadInfoFile(inf);
    return r != 0 ? r : Apply(font, m, mode);
}

// The first file found decides, even when its reader then fails. The font's folder is searched for
// .afm and .pfm before the subfolder, so a PFM beside the font comes before an AFM in "pfm".
int32_t FindAndImportMetrics(FONT& font, const std::filesystem::path& fontPath, int32_t mode)
{
    const std::filesystem::path path = fontPath.empty() ? std::filesystem::path(font.sourceFile) : fontPath;
    if (path.empty())
        return -1;
    const std::filesystem::path folder = path.parent_path();
    const std::filesystem::path stem = path.stem();
    if (mode < 0 && font.GetMasterCount() >= 2) {
        for (const std::filesystem::path& dir : {folder, folder / "pfm"}) {
            // The extension is appended, not replaced: the stem "Font.v2" must give "Font.v2.mmm",
            // where replacing would give "Font.mmm".
            std::filesystem::path candidate = dir / stem;
            candidate += ".mmm";
            std::error_code ec;
            if (std::filesystem::is_regular_file(candidate, ec))
                return ReadMMM(font, candidate, kMmmNames | kMmmKerning);
        }
        // No MMM file was found. Left negative, the mode would make ImportMetricFiles read the
        // .afm file as an MMM file.
        mode = 0;
    }
    for (const std::filesystem::path& dir : {folder, folder / "pfm"}) {
        for (const char* extension : {".afm", ".pfm"}) {
            std::filesystem::path candidate = dir / stem;
            candidate += extension;
            std::error_code ec;
            if (!std::filesystem::is_regular_file(candidate, ec))
                continue;
            if (std::string(extension) == ".pfm")
                return ImportMetricFiles(font, {}, candidate, {}, mode);
            return ImportMetricFiles(font, candidate, {}, std::filesystem::path(candidate).replace_extension(".inf"),
                                     mode);
        }
    }
    return -1;
}
