#pragma once
// Import Metrics: widths, side bearings and kerning of the glyphs of a bitmap
// font taken from an AFM or PFM file, with a report of how the file's
// metrics compare with the font's.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fontdoc/CFontAction.h"

class CFullMetricsOperation;
class METRICSFILE;

constexpr int32_t kImportMetricsTitle = 50445; // "Import Metrics"

// Option bits of the import.
enum : int32_t
{
    kImportReplaceAllWidths = 0x01,
    kImportReplaceNarrower = 0x02, // the file's width is smaller
    kImportReplaceWider = 0x04,    // the file's width is larger
    kImportReplaceClose = 0x08,    // within the tolerance
    kImportReplaceKerning = 0x10,  // the glyph's pairs removed first
    kImportAddKerning = 0x20,
};

class CFontMetricsImportAction : public CFontAction
{
public:
    CFontMetricsImportAction(bool detached, CBmpFont* font);
    ~CFontMetricsImportAction() override;

    // The file and the choices, for callers that run the import without the
    // dialogs (percent: the allowed difference, capped at 100 %).
    void SetFile(const std::string& path) { mPath = path; }
    void SetOptions(int32_t options, double percent);
    const std::string& GetPath() const { return mPath; }
    // The report the dialog shows: the success line and the statistics.
    const std::string& GetResultsText() const { return mResults; }
    const std::string& GetError() const { return mError; }
    int32_t GetOptions() const { return mOptions; }
    double GetTolerance() const { return mTolerance; }

    bool UsesWholeFont(bool) override { return true; }
    bool ConfirmWholeFont() override { return true; }
    bool VisitsEveryCell() override { return false; }
    bool RunDialog() override;
    bool Prepare() override;
    void BeginUndo() override;
    void EndUndo() override;
    void BeginGlyphs() override;
    int32_t ChangeGlyph(bool alreadyDone) override;

private:
    void ComputeStatistics();
    // The glyph a character of the file stands for; -1 for none.
    int32_t GlyphOfCharacter(int32_t character) const;

    std::unique_ptr<METRICSFILE> mFile;
    std::string mPath;
    std::string mResults;
    std::string mError;
    double mFileFactor = 1.0;  // 1000 / the file's units per em
    double mPixelFactor = 1.0; // 1000 / the font's pixel size
    std::vector<int32_t> mGlyphToMetric;
    std::vector<int32_t> mMetricToGlyph;
    int32_t mOptions = 0;
    double mTolerance = 0.1;
    CFullMetricsOperation* mUndo = nullptr;
};
