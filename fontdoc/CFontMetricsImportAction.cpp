/*
 * Matches the glyphs of a font by name with the characters of a metric file and applies the file's
 * widths, left bearings and kerning to them. RunDialog settles the path; Prepare reads the file,
 * sets the two scale factors, builds the match tables and the report, and then shows the dialog
 * with the report. ChangeGlyph works from those tables, so it does nothing unless Prepare has
 * loaded a file. One metrics snapshot taken in BeginUndo covers the whole run.
 */
#include "fontdoc/CFontMetricsImportAction.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontUndo.h"
#include "outline/files/MetricFileKind.h"
#include "outline/font/METRICSFILE.h"

namespace
{

// Values of a file may lie beyond 32 bits once scaled: they are held there.
int32_t Round(double x) { return static_cast<int32_t>(std::clamp(std::ceil(x - 0.5), -2147483648.0, 2147483647.0)); }

// A width of a file may be any number; the glyph holds 16 bits.
int16_t ClampToInt16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// The metric files there are readers for; the reader is chosen by content.
const char* const kOpenFilter = "All Metrics Files|*.afm;*.pfm|Adobe Font Metrics (*.afm)|*.afm|"
                                "Printer Font Metrics (*.pfm)|*.pfm|All Files|*.*||";

// A function static is built on first use, so a runner can be installed even from another file's
// static initialiser.
MetricsOpenRunner& OpenRunner()
{
    static MetricsOpenRunner runner;
    return runner;
}

std::filesystem::path& LastPath()
{
    static std::filesystem::path path;
    return path;
}

} // namespace

void SetMetricsOpenRunner(MetricsOpenRunner runner) { OpenRunner() = std::move(runner); }

bool HasMetricsOpenRunner() { return static_cast<bool>(OpenRunner()); }

CFontMetricsImportAction::CFontMetricsImportAction(bool detached, CBmpFont* font)
    : CFontAction(detached, font, kImportMetricsTitle)
{
}

CFontMetricsImportAction::~CFontMetricsImportAction() { delete mUndo; }

void CFontMetricsImportAction::SetOptions(int32_t options, double percent)
{
    mOptions = options;
    // 10 percent becomes 0.1; values below 0 or above 100 percent are held at 0 and 1.
    mTolerance = std::clamp(percent * 0.01, 0.0, 1.0);
}

bool CFontMetricsImportAction::RunDialog()
{
    // A caller that named the file already is not asked again.
    if (!mPath.empty())
        return true;
    const MetricsOpenRunner& runner = OpenRunner();
    if (!runner)
        return false;
    SMetricsOpenRequest request;
    request.title = "Import Metrics";
    request.filter = kOpenFilter;
    request.defaultExtension = "afm";
    request.profileName = "MetricsOpen";
    request.lastPath = LastPath();
    std::filesystem::path chosen;
    int32_t kind = 1;
    if (!runner(request, chosen, kind) || chosen.empty())
        return false;
    mPath = chosen.string();
    mFileKind = kind;
    // Remembered only after a choice, so Cancel keeps the earlier path.
    LastPath() = chosen;
    return true;
}

bool CFontMetricsImportAction::Prepare()
{
    std::error_code ec;
    if (!mFont || mPath.empty() || !std::filesystem::is_regular_file(mPath, ec)) {
        mError = "The metrics file does not exist.";
        return false;
    }
    // The reader is chosen by the file's content, whatever filter was used.
    mFile = std::make_unique<METRICSFILE>();
    if (ReadMetricFile(*mFile, mPath, &mError) != 0) {
        if (mError.empty())
            mError = "The metrics file could not be read.";
        mFile.reset();
        return false;
    }
    const int32_t unitsPerEm = mFile->info.unitsPerEm > 0 ? mFile->info.unitsPerEm : 1000;
    // Brings file units to 1/1000 em: with 2048 units per em the factor is about 0.488, and a
    // width of 1024 becomes 500.
    mFileFactor = 1000.0 / unitsPerEm;
    const int16_t pixels = mFont->GetDimensions().GetPixelSize(false);
    // 1/1000 em per pixel: 50 at 20 pixels, so a width of 500 is 10 pixels. A size of 0 or less
    // counts as 1, which keeps the divisor above zero.
    mPixelFactor = 1000.0 / (pixels > 0 ? pixels : 1);
    // The tables must exist before the statistics, which walk them.
    BeginGlyphs();
    ComputeStatistics();
    // The report and the choices: the "Import Metrics File" dialog.
    if (!RunNamedDialog(kMetricsImportDialogName)) {
        mFile.reset();
        return false;
    }
    return true;
}

// The record snapshots the metrics as it is constructed, so this has to run before the first glyph
// changes. A record already open is kept.
void CFontMetricsImportAction::BeginUndo()
{
    if (mDocument && mFont && !mUndo)
        mUndo = new CFullMetricsOperation(mFont);
}

void CFontMetricsImportAction::EndUndo()
{
    if (!mUndo)
        return;
    // Cleared before the hand-over, so the destructor cannot delete a record the document now
    // holds.
    CFullMetricsOperation* record = mUndo;
    mUndo = nullptr;
    if (mDocument && HasChanged())
        mDocument->AddUndoOperation(record);
    else
        delete record;
}

void CFontMetricsImportAction::BeginGlyphs()
{
    if (!mFile || !mFont)
        return;
    const int32_t glyphs = mFont->GetGlyphCount();
    // Both tables start again at -1, meaning no match, so a second call leaves nothing of the
    // first.
    mGlyphToMetric.assign(static_cast<size_t>(glyphs), -1);
    mMetricToGlyph.assign(mFile->characters.size(), -1);
    for (int32_t g = 0; g < glyphs; ++g) {
        const CGlyph* glyph = mFont->GetGlyph(g);
        if (!glyph)
            continue;
        const std::string name = glyph->GetName();
        int32_t at = -1;
        if (!name.empty() && mFile->FindCharMetric(name.c_str(), at)) {
            mGlyphToMetric[static_cast<size_t>(g)] = at;
            // Several glyphs may share a name: each gets the metric, but kerning partners resolve
            // to the first of them.
            if (mMetricToGlyph[static_cast<size_t>(at)] < 0)
                mMetricToGlyph[static_cast<size_t>(at)] = g;
        }
    }
}

// Indexes outside the table count as unmatched, so a kerning pair with such a right side is
// skipped.
int32_t CFontMetricsImportAction::GlyphOfCharacter(int32_t character) const
{
    return character >= 0 && static_cast<size_t>(character) < mMetricToGlyph.size()
               ? mMetricToGlyph[static_cast<size_t>(character)]
               : -1;
}

void CFontMetricsImportAction::ComputeStatistics()
{
    int32_t found = 0, wider = 0, narrower = 0, equal = 0, pairs = 0, newPairs = 0;
    int64_t sum = 0;
    double absolute = 0, absoluteFile = 0;
    for (size_t g = 0; g < mGlyphToMetric.size(); ++g) {
        const int32_t at = mGlyphToMetric[g];
        if (at < 0)
            continue;
        const CHARMETRIC& c = mFile->characters[static_cast<size_t>(at)];
        const int64_t fileWidth = Round(c.width * mFileFactor);
        const int64_t width = mFont->GetGlyph(static_cast<int32_t>(g))->GetScalableWidth();
        ++found;
        sum += fileWidth - width;
        absolute += static_cast<double>(std::abs(fileWidth - width));
        absoluteFile += static_cast<double>(std::abs(fileWidth));
        if (fileWidth > width)
            ++wider;
        else if (fileWidth < width)
            ++narrower;
        else
            ++equal;
        for (const CHARKERN& k : c.kerning) {
            const int32_t right = GlyphOfCharacter(k.right);
            if (right < 0)
                continue;
            ++pairs;
            if (mFont->GetKerning(static_cast<int32_t>(g), right) == 0)
                ++newPairs;
        }
    }
    // Example: file widths 500 and 300 against 450 and 300 differ by 50 out of 800, giving 1 -
    // 0.0625, shown as 93.8 %. With no file widths to compare it is 0.
    const double similarity = absoluteFile > 0 ? std::clamp(1.0 - absolute / absoluteFile, 0.0, 1.0) : 0.0;
    char text[1024];
    std::snprintf(text, sizeof text, "Import of metrics file %s was successful", mPath.c_str());
    mResults = text;
    std::snprintf(text, sizeof text,
                  "\r\n\r\nGlyphs found in the file: %d\r\nSum of width differences: %lld (average %.1f)\r\n"
                  "Similarity of widths: %.1f%%\r\nWider in the file: %d, narrower: %d, equal: %d\r\n"
                  "Kerning pairs of existing glyphs: %d, not yet in the font: %d",
                  found, static_cast<long long>(sum), found > 0 ? static_cast<double>(sum) / found : 0.0,
                  similarity * 100.0, wider, narrower, equal, pairs, newPairs);
    mResults += text;
}

int32_t CFontMetricsImportAction::ChangeGlyph(bool)
{
    CGlyph* glyph = GetCurrentGlyph();
    const int32_t g = GetCurrentGlyphNumber();
    if (!mFile || !glyph || g < 0 || g >= static_cast<int32_t>(mGlyphToMetric.size()))
        return 0;
    int32_t changed = 0;
    CGlyphsList& list = mFont->GetGlyphs();
    // Done before the lookup, so glyphs the file does not have lose their pairs too.
    if (mOptions & kImportReplaceKerning) {
        list.RemoveKerningPair(g, -1);
        changed = 1;
    }
    const int32_t at = mGlyphToMetric[static_cast<size_t>(g)];
    if (at < 0)
        return changed;
    const CHARMETRIC& c = mFile->characters[static_cast<size_t>(at)];
    const bool validBox = c.box.xMax >= c.box.xMin && c.box.yMax >= c.box.yMin;
    // An inverted box gives no usable left edge; the bearing is then 0.
    const int32_t left = validBox ? Round(c.box.xMin * mFileFactor) : 0;
    const int32_t width = Round(c.width * mFileFactor);
    const int32_t current = glyph->GetScalableWidth();
    // Each option alone can trigger the replacement. For the close test, 540 against 500 differs
    // by 0.08 and passes at a tolerance of 0.1; a current width of 0 is excluded because it is the
    // divisor.
    const bool replace = (mOptions & kImportReplaceAllWidths) || ((mOptions & kImportReplaceNarrower) && width < current) ||
                         ((mOptions & kImportReplaceWider) && current < width) ||
                         ((mOptions & kImportReplaceClose) && current != 0 &&
                          std::abs(static_cast<int64_t>(width) - current) / static_cast<double>(std::abs(current)) <=
                              mTolerance);
    if (replace) {
        // The bitmap and the outline move so that the left side bearing
        // becomes the file's.
        const double pixelSize = 1000.0 / mPixelFactor;
        // With a bearing of 100, 50 per pixel and a current offset of 5, the shift is 2 - 5 = -3
        // pixels.
        glyph->Offset(Round(left / mPixelFactor) - glyph->GetXOffset(), 0, pixelSize, true);
        glyph->SetWidths(ClampToInt16(width), ClampToInt16(Round(width / mPixelFactor)));
        changed = 1;
    }
    if (mOptions & (kImportReplaceKerning | kImportAddKerning)) {
        for (const CHARKERN& k : c.kerning) {
            const int32_t right = GlyphOfCharacter(k.right);
            if (right < 0)
                continue;
            // Rounded to 1/1000 em and then to whole pixels: -100 at 2048 units per em is -49,
            // which at 20 pixels becomes -1.
            list.SetKerning(g, right, Round(Round(k.amount * mFileFactor) / mPixelFactor));
            changed = 1;
        }
    }
    return changed;
}
