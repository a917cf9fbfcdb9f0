#pragma once
// Import Metrics: widths, side bearings and kerning of the glyphs of a bitmap
// font taken from an AFM or PFM file, with a report of how the file's
// metrics compare with the font's.
#include <cstdint>
#include <filesystem>
#include <functional>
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

// What the open-file step of the import asks of the windows.
struct SMetricsOpenRequest
{
    std::string title;
    std::string filter;           // "Name|*.a;*.b|...||"
    std::string defaultExtension; // without its dot
    std::string profileName;      // the folder remembered under "Directories"
    std::filesystem::path lastPath;
};
// Runs the open-file dialog: true with the chosen file and the 1-based index
// of the filter it was chosen under; false on Cancel. Installed by the
// application; without one the import has no file to ask for.
using MetricsOpenRunner = std::function<bool(const SMetricsOpenRequest&, std::filesystem::path& chosen, int32_t& kind)>;
void SetMetricsOpenRunner(MetricsOpenRunner runner);
bool HasMetricsOpenRunner();

// The name under which the "Import Metrics File" dialog registers (see
// ActionDialogs.h); it reads GetResultsText and answers through SetOptions.
constexpr const char* kMetricsImportDialogName = "DAFM";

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
    // The 1-based filter index of the open-file dialog.
    int32_t GetFileKind() const { return mFileKind; }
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
    int32_t mFileKind = 1;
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
