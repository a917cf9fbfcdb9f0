#pragma once
// The one record of user settings. Every subsystem reads its fields
// directly; it loads and saves itself through the application's profile
// operations, which also serve the options file.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/LOGFONT.h"

class CWinApp;

// The font of the chart captions (face and size in tenths of a point).
struct SCaptionFont
{
    std::string face;
    int32_t tenthsOfPoint = 0;
};

struct SAppOptions
{
    static constexpr int32_t kDefaultFontFormat = 0x50514220; // 'PQB '
    static constexpr const char* kDefaultCodePage = "MS Windows 1252 Western (ANSI)";

    SAppOptions();
    SAppOptions(const SAppOptions& other);
    SAppOptions& operator=(const SAppOptions& other) = default;
    ~SAppOptions();

    // The options record of the program (the first record constructed).
    static SAppOptions* Current();

    void SetDefaults();
    void Load(CWinApp& app);
    void Save(CWinApp& app) const;
    // Every persisted field and EditorLinkText, not the caption font.
    void CopyFrom(const SAppOptions& other);
    void RebuildCaptionFont();

    // 1
    SCaptionFont CaptionFont;
    // 2
    int32_t BDFDefaults[11] = {};
    int32_t HPSFDefaults[6] = {};
    // 3 AutoTracer, then Tracer
    int32_t AutoTracerTolerance = 0;
    float AutoTracerCurveFit = 0;
    int32_t AutoTracerStraightenAngle = 0, AutoTracerCurveDegree = 0, AutoTracerExtremePoints = 0,
            AutoTracerCurves = 0, AutoTracerPresetMode = 0, AutoTracerThreshold = 50, AutoTracerThrMode = 1,
            AutoTracerThrColor = 0;
    int32_t TracerTolerance = 0;
    float TracerCurveFit = 0;
    int32_t TracerStraightenAngle = 0, TracerCurveDegree = 0, TracerExtremePoints = 0, TracerCurves = 0,
            TracerPresetMode = 0, TracerThreshold = 50, TracerThrMode = 1, TracerThrColor = 0;
    // 4 General
    std::string MultiPointSizes;
    int32_t CreateAtStartup = 0, EnableToolTips = 0, UndoLevels = 0, ColorMode = 0, GeneralQuality = 0,
            THR_Mode = 0, VerticalScaleBar = 0, ImgConvertersMode = 0, UseTEC = 0, HideInactiveWindows = 0,
            HideInactiveFontWindows = 0, HideInactiveGlyphWindows = 0, TTShape = 0, GenerateEncoding = 0,
            TTMinEBSCBounds = 0, TTMaxEBSCBounds = 0, TTAppendToExisting = 0, TTExportByGlyphOrder = 0,
            TTAlwaysGenerate = 0, DefaultFontFormat = 0, MakeDFont = 0, ForceEmbedded = 0;
    // 5 Editor
    int32_t ShowGrid = 0, GridZoom = 0, CanvasSizeMode = 0, CanvasSizeWidth = 0, CanvasSizeHeight = 0,
            OnePixelWideLine = 0, GlyphMetrics = 0, GlyphBaseline = 0, FontBBX = 0, EditorAscent = 0,
            TemplateBBX = 0;
    LOGFONTA LastTextFont;
    int32_t LeftBorder = 0, RightBorder = 0, ColorTable = 0;
    std::string EncodingVector;
    int32_t EditorShowOutline = 0, ShowNodes = 0, OutlineStyle = 0, FitAscender = 0, FitDescender = 0;
    // 6 KVServer
    int32_t ServerMode = 0, ActivateKV = 0, SaveZNB = 0;
    std::string EditorLinkText;
    // 7 FontChart
    int32_t SampleSize = 0;
    int32_t CaptionContentForMode[5] = {};
    std::string sCaptionFont;
    int32_t CaptionFontSize = 0, FontMode = 0, ShowTemplate = 0, FontChartShowOutline = 0, SmallZoom = 0,
            SmallZoomLimit = 0, KeepReplaced = 0, ResampleGlyphs = 0, ResampleMethod = 0, OpenInNewWindow = 0,
            GenerateEmptyGlyphFirst = 0;
    // 8 Wacom
    int32_t Transparency = 0, Hardness = 0, Diameter = 0, WacomColor = 0, Palette = 0;
    // 9 Lumiglyph
    int32_t Embedded = 0, Separated = 0, LumiglyphBBX = 0, ExtraSpace = 0;
    // 10 Pasting
    int32_t Position = 0, PastingSize = 0, Tool = 0, PastingColor = 0, AllowDepthSwitch = 0, PastingMethod = 0,
            PastingQuality = 0;
    // 11 FileList
    int32_t AutoMark = 0, Sizes = 0, Styles = 0;
    std::string DefaultCP;
    // 12 Transparency and Colors
    int32_t Mode = 0, Background = 0, TransparencySize = 0, SampleBackground = 0, ChartBackground = 0;
    int32_t Metrics = 0, Grids = 0, ColorsBBX = 0, ColorsAscent = 0, Contour = 0, Cell = 0, SelCell = 0,
            CellMask = 0;
    // 13 ImageImport
    int32_t AutoAssign = 0, SkipEmpty = 0, Replace = 0, DontAskAgain = 0, AskEachTime = 0, OutlineMode = 0;
    std::string Prefix, Suffix, NameRange;
    int32_t NameIndexStartFrom = 0, NameIndexNumericBase = 0, NameIndexDigits = 0, AssignMode = 0,
            StartUnicodesFrom = 0, ShowCells = 0, ShowMask = 0, MetricsGenerationMode = 0, MetricsLSB = 0,
            MetricsRSB = 0, MetricsDontScaleBitmaps = 0;
    // 14 Autosplit
    struct AutosplitOptions_t
    {
        int32_t SmartSplit = 0, SkipNoise = 0, NoiseArea = 0, MergeCells = 0, IntersectionArea = 0,
                MergeUnderlaying = 0, UnderlayingArea = 0, CreateBaselines = 0, AutosplitMethod = 0,
                AutosplitThreshold = 50, AutosplitThrMode = 1, AutosplitThrColor = 0, AdjustScale = 0;
    } AutosplitOptions;
};

// LastTextFont as text: "face, height, weight, italic, underline, strike-out, charset".
std::string FormatIntList(const LOGFONTA& font);
// Empty text or one without a comma changes nothing.
void ParseIntList(const std::string& text, LOGFONTA& font);
// Reads exactly count integers in the form "%d, %d, ..."; false otherwise.
bool ParseCommaIntegers(const std::string& text, int32_t* values, int count);
std::string FormatCommaIntegers(const int32_t* values, int count);

// One persisted value of the record, in the order Save writes them.
struct SOptionValue
{
    std::string section;
    std::string name;
    bool isText;
    int32_t number;
    std::string text;
};
// The values that Save writes ("OptionsVersion" first), for tests and the export.
std::vector<SOptionValue> ListOptionValues(const SAppOptions& options);
