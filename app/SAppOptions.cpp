/*
 * Keeps the program's options and moves them to and from the application's profile. One table
 * describes each stored value by section, name, kind, accessor and default; SetDefaults, Load and
 * ListOptionValues walk that same table, and Save writes what ListOptionValues returns, so a plain
 * number or text option needs just a field and a row. Lists, curve fits and the text font have
 * kinds of their own, with a case in each walk. CaptionFont is not stored: RebuildCaptionFont
 * derives it from the caption face and size.
 */
#include "app/SAppOptions.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/CWinApp.h"

namespace {

// Points at the options object that Current gives out, without owning it; the object clears the
// pointer when it is destroyed.
SAppOptions* gOptions = nullptr;

// Int and Caption rows are reached through intRef and Text rows through textRef. The other kinds
// leave both accessors null, and the switches name their fields directly, so a new kind needs a
// case in SetDefaults, Load and ListOptionValues.
enum class VKind : uint8_t { Int, Text, Font, TracerFit, AutoTracerFit, BDF, HPSF, Caption };

struct SOptionDef
{
    const char* section;
    const char* name;
    VKind kind;
    // Returns a reference, so one accessor serves both reading and writing. It is a plain function
    // pointer, which the macros' lambdas convert to because they capture nothing.
    int32_t& (*intRef)(SAppOptions&);
    std::string& (*textRef)(SAppOptions&);
    int32_t intDefault;
    // Must not be null in a Text row, since SetDefaults assigns it to a std::string.
    const char* textDefault;
};

#define OI(sec, nm, field, def) {sec, nm, VKind::Int, [](SAppOptions& o) -> int32_t& { return o.field; }, nullptr, def, nullptr}
#define OT(sec, nm, field, def) {sec, nm, VKind::Text, nullptr, [](SAppOptions& o) -> std::string& { return o.field; }, 0, def}
#define OS(sec, nm, kind) {sec, nm, kind, nullptr, nullptr, 0, nullptr}
// Modes count from 1 and the array from 0: OC(3, 2) makes the key "CaptionContentForMode3", refers
// to element 2 and gives it the default 2.
#define OC(n, def) {"FontChart", "CaptionContentForMode" #n, VKind::Caption, [](SAppOptions& o) -> int32_t& { return o.CaptionContentForMode[n - 1]; }, nullptr, def, nullptr}

// Every persisted value in the order Save writes it.
const SOptionDef kOptionDefs[] = {
    OI("FileList", "AutoMark", AutoMark, 1),
    OI("FileList", "Sizes", Sizes, 0),
    OI("FileList", "Styles", Styles, 7),
    OT("FileList", "DefaultCP", DefaultCP, SAppOptions::kDefaultCodePage),
    OI("Pasting", "Position", Position, 0),
    OI("Pasting", "Size", PastingSize, 0),
    OI("Pasting", "Tool", Tool, 0),
    OI("Pasting", "Color", PastingColor, 0),
    OI("Pasting", "AllowDepthSwitch", AllowDepthSwitch, 1),
    OI("Pasting", "Method", PastingMethod, 0),
    OI("Pasting", "Quality", PastingQuality, 10),
    OI("Lumiglyph", "Embedded", Embedded, 1),
    OI("Lumiglyph", "Separated", Separated, 1),
    OI("Lumiglyph", "BBX", LumiglyphBBX, 2),
    OI("Lumiglyph", "ExtraSpace", ExtraSpace, 50),
    OI("General", "VerticalScaleBar", VerticalScaleBar, 0),
    OI("General", "ImgConvertersMode", ImgConvertersMode, 0),
    OI("Wacom", "Transparency", Transparency, 1),
    OI("Wacom", "Hardness", Hardness, 1),
    OI("Wacom", "Diameter", Diameter, 1),
    OI("Wacom", "Color", WacomColor, 0),
    OI("Wacom", "Palette", Palette, 1),
    OT("General", "MultiPointSizes", MultiPointSizes, "9 12 18"),
    OI("General", "CreateAtStartup", CreateAtStartup, 0),
    OI("General", "EnableToolTips", EnableToolTips, 1),
    OI("General", "UndoLevels", UndoLevels, 101),
    OI("General", "ColorMode", ColorMode, 1),
    OI("General", "Quality", GeneralQuality, 2),
    OI("General", "THR_Mode", THR_Mode, 0),
    OI("General", "UseTEC", UseTEC, 0),
    OI("General", "HideInactiveWindows", HideInactiveWindows, 0),
    OI("General", "HideInactiveFontWindows", HideInactiveFontWindows, 1),
    OI("General", "HideInactiveGlyphWindows", HideInactiveGlyphWindows, 1),
    OI("General", "TTShape", TTShape, 2),
    OI("General", "GenerateEncoding", GenerateEncoding, 0),
    OI("General", "TTMinEBSCBounds", TTMinEBSCBounds, 7),
    OI("General", "TTMaxEBSCBounds", TTMaxEBSCBounds, 0),
    OI("General", "TTAppendToExisting", TTAppendToExisting, 1),
    OI("General", "TTExportByGlyphOrder", TTExportByGlyphOrder, 0),
    OI("General", "TTAlwaysGenerate", TTAlwaysGenerate, 0),
    OI("General", "DefaultFontFormat", DefaultFontFormat, SAppOptions::kDefaultFontFormat),
    OI("General", "MakeDFont", MakeDFont, 0),
    OI("General", "ForceEmbedded", ForceEmbedded, 0),
    OI("Editor", "ShowGrid", ShowGrid, 1),
    OI("Editor", "GridZoom", GridZoom, 5),
    OS("Editor", "LastTextFont", VKind::Font),
    OI("Editor", "CanvasSizeMode", CanvasSizeMode, 1),
    OI("Editor", "CanvasSizeWidth", CanvasSizeWidth, 128),
    OI("Editor", "CanvasSizeHeight", CanvasSizeHeight, 128),
    OI("Editor", "FontBBX", FontBBX, 1),
    OI("Editor", "TemplateBBX", TemplateBBX, 0),
    OI("Editor", "Ascent", EditorAscent, 1),
    OI("Editor", "OnePixelWideLine", OnePixelWideLine, 1),
    OI("Editor", "GlyphMetrics", GlyphMetrics, 1),
    OI("Editor", "GlyphBaseline", GlyphBaseline, 1),
    OI("Editor", "LeftBorder", LeftBorder, 0),
    OI("Editor", "RightBorder", RightBorder, 1),
    OI("Editor", "ShowOutline", EditorShowOutline, 1),
    OI("Editor", "ShowNodes", ShowNodes, 0),
    OI("Editor", "OutlineStyle", OutlineStyle, 1),
    OI("Editor", "FitAscender", FitAscender, 85),
    OI("Editor", "FitDescender", FitDescender, -25),
    OI("ImageImport", "AutoAssign", AutoAssign, 1),
    OI("ImageImport", "Replace", Replace, 0),
    OI("ImageImport", "SkipEmpty", SkipEmpty, 0),
    OI("ImageImport", "ShowCells", ShowCells, 1),
    OI("ImageImport", "ShowMask", ShowMask, 1),
    OT("ImageImport", "Prefix", Prefix, "uni"),
    OT("ImageImport", "Suffix", Suffix, ""),
    OT("ImageImport", "NameRange", NameRange, ""),
    OI("ImageImport", "NameIndexStartFrom", NameIndexStartFrom, 1),
    OI("ImageImport", "NameIndexNumericBase", NameIndexNumericBase, 3),
    OI("ImageImport", "NameIndexDigits", NameIndexDigits, 4),
    OI("ImageImport", "AssignMode", AssignMode, 2),
    OI("ImageImport", "StartUnicodesFrom", StartUnicodesFrom, 65),
    OI("ImageImport", "DontAskAgain", DontAskAgain, 0),
    OI("ImageImport", "AskEachTime", AskEachTime, 1),
    OI("ImageImport", "OutlineMode", OutlineMode, 0),
    OI("ImageImport", "MetricsGenerationMode", MetricsGenerationMode, 0),
    OI("ImageImport", "MetricsLSB", MetricsLSB, 0),
    OI("ImageImport", "MetricsRSB", MetricsRSB, 0),
    OI("ImageImport", "MetricsDontScaleBitmaps", MetricsDontScaleBitmaps, 0),
    OI("Autosplit", "SkipNoise", AutosplitOptions.SkipNoise, 1),
    OI("Autosplit", "NoiseArea", AutosplitOptions.NoiseArea, 16),
    OI("Autosplit", "SmartSplit", AutosplitOptions.SmartSplit, 1),
    OI("Autosplit", "MergeCells", AutosplitOptions.MergeCells, 1),
    OI("Autosplit", "MergeUnderlaying", AutosplitOptions.MergeUnderlaying, 1),
    OI("Autosplit", "IntersectionArea", AutosplitOptions.IntersectionArea, 50),
    OI("Autosplit", "UnderlayingArea", AutosplitOptions.UnderlayingArea, 50),
    OI("Autosplit", "CreateBaselines", AutosplitOptions.CreateBaselines, 1),
    OI("Autosplit", "AdjustScale", AutosplitOptions.AdjustScale, 0),
    OI("Autosplit", "Threshold", AutosplitOptions.AutosplitThreshold, 50),
    OI("Autosplit", "ThrMode", AutosplitOptions.AutosplitThrMode, 1),
    OI("Autosplit", "ThrColor", AutosplitOptions.AutosplitThrColor, 0),
    OI("Autosplit", "Method", AutosplitOptions.AutosplitMethod, 4),
    OI("KVServer", "ActivateKV", ActivateKV, 1),
    OI("KVServer", "ServerMode", ServerMode, 0),
    OI("KVServer", "SaveZNB", SaveZNB, 0),
    OI("FontChart", "SampleSize", SampleSize, 2),
    OC(1, 1),
    OC(2, 2),
    OC(3, 2),
    OC(4, 3),
    OC(5, 2),
    OT("FontChart", "sCaptionFont", sCaptionFont, "Arial"),
    OI("FontChart", "CaptionFontSize", CaptionFontSize, 7),
    OI("FontChart", "FontMode", FontMode, 3),
    OI("FontChart", "ShowTemplate", ShowTemplate, 1),
    OI("FontChart", "ShowOutline", FontChartShowOutline, 0),
    OI("FontChart", "SmallZoom", SmallZoom, 1),
    OI("FontChart", "SmallZoomLimit", SmallZoomLimit, 2),
    OI("FontChart", "KeepReplaced", KeepReplaced, 1),
    OI("FontChart", "OpenInNewWindow", OpenInNewWindow, 1),
    OI("FontChart", "GenerateEmptyGlyphFirst", GenerateEmptyGlyphFirst, 0),
    OI("FontChart", "ResampleGlyphs", ResampleGlyphs, 1),
    OI("FontChart", "ResampleMethod", ResampleMethod, 2),
    OI("Tracer", "Curves", TracerCurves, 1),
    OI("Tracer", "ExtremePoints", TracerExtremePoints, 1),
    OI("Tracer", "Tolerance", TracerTolerance, 1),
    OI("Tracer", "StraightenAngle", TracerStraightenAngle, 3),
    OS("Tracer", "CurveFit", VKind::TracerFit),
    OI("Tracer", "PresetMode", TracerPresetMode, 2),
    OI("Tracer", "CurveDegree", TracerCurveDegree, 3),
    OI("Tracer", "Threshold", TracerThreshold, 50),
    OI("Tracer", "ThrMode", TracerThrMode, 1),
    OI("Tracer", "ThrColor", TracerThrColor, 0),
    OI("AutoTracer", "Curves", AutoTracerCurves, 1),
    OI("AutoTracer", "ExtremePoints", AutoTracerExtremePoints, 1),
    OI("AutoTracer", "Tolerance", AutoTracerTolerance, 1),
    OI("AutoTracer", "StraightenAngle", AutoTracerStraightenAngle, 3),
    OS("AutoTracer", "CurveFit", VKind::AutoTracerFit),
    OI("AutoTracer", "CurveDegree", AutoTracerCurveDegree, 3),
    OI("AutoTracer", "Threshold", AutoTracerThreshold, 50),
    OI("AutoTracer", "ThrMode", AutoTracerThrMode, 1),
    OI("AutoTracer", "ThrColor", AutoTracerThrColor, 0),
    OI("AutoTracer", "PresetMode", AutoTracerPresetMode, 2),
    OS("BDF", "Defaults", VKind::BDF),
    OS("HPSF", "Defaults", VKind::HPSF),
    OT("Editor", "EncodingVector", EncodingVector, SAppOptions::kDefaultCodePage),
    OI("Editor", "ColorTable", ColorTable, 0),
    OI("Transparency", "Mode", Mode, 1),
    OI("Transparency", "Background", Background, 0xFFFFFF),
    OI("Transparency", "SampleBackground", SampleBackground, 0xFFFFFF),
    OI("Transparency", "ChartBackground", ChartBackground, 0xFFFFFF),
    OI("Transparency", "Size", TransparencySize, 2),
    OI("Colors", "Metrics", Metrics, 0x8C8C8C),
    OI("Colors", "BBX", ColorsBBX, 0x801010),
    OI("Colors", "Ascent", ColorsAscent, 0x808080),
    OI("Colors", "Grids", Grids, 0xF0CAA6),
    OI("Colors", "Cell", Cell, 0xFF0000),
    OI("Colors", "SelCell", SelCell, 0x0000FF),
    OI("Colors", "Contour", Contour, 0x0000AF),
    OI("Colors", "CellMask", CellMask, 0x00AF00),
};

#undef OI
#undef OT
#undef OS
#undef OC

// The lengths 11 and 6 are repeated as plain numbers in Load and ListOptionValues. A changed
// length has to be changed there and in the fields, and text stored with fewer numbers will then
// be refused and replaced by these defaults.
constexpr int32_t kBDFDefaults[11] = {1, 1, 1, 0, 8, 12, 72, 72, 1, 1, 0};
constexpr int32_t kHPSFDefaults[6] = {64, 0, 2, 0, 4, 14};
constexpr float kDefaultCurveFit = 1.0f;

// Stored as the value x 10 cut to an integer; the small bias keeps values
// loaded as n x 0.1 (which floats hold slightly below n/10) at n.
int32_t CurveFitToInt(float value) { return int32_t(std::trunc(double(value) * 10.0 + 1e-4)); }
// A stored 7 becomes 0.7f, about 0.69999999. Times ten that is just under 7 and would be cut to 6,
// but with the bias CurveFitToInt gives 7 again, so repeated loading and saving does not wear the
// value down.
float CurveFitFromInt(int32_t value) { return float(value * 0.1); }

// The quality is not part of the stored text and ParseIntList leaves it alone, so after Load it is
// the 2 set here.
void DefaultLastTextFont(LOGFONTA& f)
{
    f = LOGFONTA{};
    f.lfHeight = 24;
    f.lfQuality = 2;
    f.SetFace("Arial");
}

} // namespace

SAppOptions::SAppOptions()
{
    // The first object built this way becomes the current one; later ones, such as temporary sets,
    // do not displace it.
    if (!gOptions)
        gOptions = this;
    SetDefaults();
}

// Copies the values without touching gOptions, so a copy does not become the current object, and
// its destruction leaves the pointer as it was.
SAppOptions::SAppOptions(const SAppOptions& other) = default;

SAppOptions::~SAppOptions()
{
    if (gOptions == this)
        gOptions = nullptr;
}

// Null before the first object is built and after that object is gone; another object still alive
// does not take its place.
SAppOptions* SAppOptions::Current() { return gOptions; }

// Leaves LastTextFont and CaptionFont as they are. A caller that wants the caption font to follow
// the restored face and size has to call RebuildCaptionFont afterwards.
void SAppOptions::SetDefaults()
{
    for (const SOptionDef& d : kOptionDefs) {
        switch (d.kind) {
        case VKind::Int:
        case VKind::Caption: d.intRef(*this) = d.intDefault; break;
        case VKind::Text: d.textRef(*this) = d.textDefault; break;
        case VKind::TracerFit: TracerCurveFit = kDefaultCurveFit; break;
        case VKind::AutoTracerFit: AutoTracerCurveFit = kDefaultCurveFit; break;
        case VKind::BDF: std::copy(std::begin(kBDFDefaults), std::end(kBDFDefaults), BDFDefaults); break;
        case VKind::HPSF: std::copy(std::begin(kHPSFDefaults), std::end(kHPSFDefaults), HPSFDefaults); break;
        case VKind::Font: break; // belongs to Load
        }
    }
}

// Expects an object that already holds sensible values, as the constructor leaves it, because a
// number or text missing from the profile keeps what the field holds. The font is read first, then
// the version decides whether the table is read at all, and the repairs at the end run after the
// last value is in.
void SAppOptions::Load(CWinApp& app)
{
    // The defaults go in first because ParseIntList changes nothing when the text is empty or has
    // no comma.
    DefaultLastTextFont(LastTextFont);
    ParseIntList(app.GetProfileString("Editor", "LastTextFont", ""), LastTextFont);
    // Done before the version check so that the caption font is right even when Load returns
    // early.
    RebuildCaptionFont();
    // Save writes version 1, so a missing key, read as 0, means that no options were saved.
    // Everything below is then skipped, the repairs too.
    if (app.GetProfileInt("General", "OptionsVersion", 0) <= 0)
        return;
    for (const SOptionDef& d : kOptionDefs) {
        switch (d.kind) {
        case VKind::Int: d.intRef(*this) = app.GetProfileInt(d.section, d.name, d.intRef(*this)); break;
        // Falls back to the table's default, while an Int row falls back to the field's present
        // value; the two differ when Load runs on an object that was changed.
        case VKind::Caption: d.intRef(*this) = app.GetProfileInt(d.section, d.name, d.intDefault); break;
        case VKind::Text: d.textRef(*this) = app.GetProfileString(d.section, d.name, d.textRef(*this)); break;
        case VKind::TracerFit:
            // The fallback goes through the stored form as well: 1.0 is offered as 10 and comes
            // back as 1.0 when the key is missing.
            TracerCurveFit = CurveFitFromInt(app.GetProfileInt(d.section, d.name, CurveFitToInt(TracerCurveFit)));
            break;
        case VKind::AutoTracerFit:
            AutoTracerCurveFit =
                CurveFitFromInt(app.GetProfileInt(d.section, d.name, CurveFitToInt(AutoTracerCurveFit)));
            break;
        case VKind::BDF:
            // A failed parse leaves the array untouched, so the defaults are copied in to keep old
            // values from passing for loaded ones.
            if (!ParseCommaIntegers(app.GetProfileString(d.section, d.name, ""), BDFDefaults, 11))
                std::copy(std::begin(kBDFDefaults), std::end(kBDFDefaults), BDFDefaults);
            break;
        case VKind::HPSF:
            if (!ParseCommaIntegers(app.GetProfileString(d.section, d.name, ""), HPSFDefaults, 6))
                std::copy(std::begin(kHPSFDefaults), std::end(kHPSFDefaults), HPSFDefaults);
            break;
        case VKind::Font: break; // read above
        }
    }
    // The loop may have changed the face or the size that the caption font is made from.
    RebuildCaptionFont();
    // A key stored with an empty text overrides the default, and these two code pages must not be
    // empty. Other texts, such as Suffix, may be.
    if (DefaultCP.empty())
        DefaultCP = kDefaultCodePage;
    if (EncodingVector.empty())
        EncodingVector = kDefaultCodePage;
    // A stored 0 or negative area becomes 1, not the default 16.
    if (AutosplitOptions.NoiseArea <= 0)
        AutosplitOptions.NoiseArea = 1;
    // Brings stored numbers into range: a zoom of 0 becomes 2 and one of 20 becomes 8. The preset
    // modes may go down to -1.
    GridZoom = std::clamp(GridZoom, 2, 8);
    TracerPresetMode = std::clamp(TracerPresetMode, -1, 4);
    AutoTracerPresetMode = std::clamp(AutoTracerPresetMode, -1, 4);
}

// Gives the stored form of the options without touching the profile: the version first, then the
// table's rows in their order.
std::vector<SOptionValue> ListOptionValues(const SAppOptions& constOptions)
{
    // The accessors take a non-const object, so the const is cast away; the code below must go on
    // just reading through it.
    SAppOptions& o = const_cast<SAppOptions&>(constOptions);
    std::vector<SOptionValue> out;
    // Must stay above 0, or Load would ignore what Save wrote.
    out.push_back({"General", "OptionsVersion", false, 1, {}});
    for (const SOptionDef& d : kOptionDefs) {
        SOptionValue v{d.section, d.name, false, 0, {}};
        switch (d.kind) {
        case VKind::Int:
        case VKind::Caption: v.number = d.intRef(o); break;
        case VKind::Text: v.isText = true; v.text = d.textRef(o); break;
        case VKind::TracerFit: v.number = CurveFitToInt(o.TracerCurveFit); break;
        case VKind::AutoTracerFit: v.number = CurveFitToInt(o.AutoTracerCurveFit); break;
        case VKind::BDF: v.isText = true; v.text = FormatCommaIntegers(o.BDFDefaults, 11); break;
        case VKind::HPSF: v.isText = true; v.text = FormatCommaIntegers(o.HPSFDefaults, 6); break;
        case VKind::Font: v.isText = true; v.text = FormatIntList(o.LastTextFont); break;
        }
        out.push_back(std::move(v));
    }
    return out;
}

void SAppOptions::Save(CWinApp& app) const
{
    for (const SOptionValue& v : ListOptionValues(*this)) {
        if (v.isText)
            app.WriteProfileString(v.section, v.name, v.text);
        else
            app.WriteProfileInt(v.section, v.name, v.number);
    }
}

// Takes over the values but keeps this object's own CaptionFont. If the copied face or size
// differs, the caption font follows them at the next RebuildCaptionFont.
void SAppOptions::CopyFrom(const SAppOptions& other)
{
    SCaptionFont keep = CaptionFont;
    *this = other;
    CaptionFont = keep;
}

void SAppOptions::RebuildCaptionFont()
{
    CaptionFont.face = sCaptionFont;
    // In tenths of a point: the default size 7 gives 70.
    CaptionFont.tenthsOfPoint = CaptionFontSize * 10;
}

std::string FormatIntList(const LOGFONTA& f)
{
    // One byte longer than the 32 copied and filled with zeros, so a face name that uses all 32
    // bytes still ends.
    char face[33] = {};
    std::memcpy(face, f.lfFaceName, 32);
    // The default font gives "Arial, 24, 0, 0, 0, 0, 0". ParseIntList reads the numbers by
    // position, so their order here must match its array.
    return std::string(face) + ", " + std::to_string(f.lfHeight) + ", " + std::to_string(f.lfWeight) + ", " +
           std::to_string(f.lfItalic) + ", " + std::to_string(f.lfUnderline) + ", " +
           std::to_string(f.lfStrikeOut) + ", " + std::to_string(f.lfCharSet);
}

namespace {
// Reads "%d" then ", %d" repeatedly as the C reader does; answers how many
// integers were read.
int ScanCommaIntegers(const std::string& text, size_t pos, int32_t* values, int count)
{
    int read = 0;
    const char* p = text.data() + pos;
    const char* end = text.data() + text.size();
    for (; read < count; ++read) {
        // The comma must follow the number directly: "24 ,700" stops after 24, while "24, 700"
        // gives both.
        if (read > 0) {
            if (p >= end || *p != ',')
                break;
            ++p;
        }
        // from_chars does not skip blanks or accept a plus sign as the C reader does, so both are
        // stepped over by hand.
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f'))
            ++p;
        const char* start = p;
        if (p < end && *p == '+')
            ++p;
        int32_t v = 0;
        auto [next, err] = std::from_chars(p, end, v);
        // Text that is no number, or a number too large for 32 bits, ends the scan. Its slot and
        // the later ones keep what the caller put there.
        if (err != std::errc() || next == start)
            break;
        values[read] = v;
        p = next;
    }
    return read;
}
} // namespace

void ParseIntList(const std::string& text, LOGFONTA& f)
{
    if (text.empty())
        return;
    size_t comma = text.find(',');
    if (comma == std::string::npos)
        return;
    // Cut to 31 characters, which leaves room for the closing zero in the 32 bytes of the face
    // name.
    f.SetFace(text.substr(0, std::min<size_t>(comma, 31)).c_str());
    // Filled with the present values so that a short text changes just what it gives: "Arial, 30"
    // sets the height to 30 and keeps the weight and the styles. The last slot starts at 0, which
    // stands for a character set not given.
    int32_t v[6] = {f.lfHeight, f.lfWeight, f.lfItalic, f.lfUnderline, f.lfStrikeOut, 0};
    ScanCommaIntegers(text, comma + 1, v, 6);
    f.lfHeight = v[0];
    f.lfWeight = v[1];
    f.lfItalic = uint8_t(v[2]);
    f.lfUnderline = uint8_t(v[3]);
    f.lfStrikeOut = uint8_t(v[4]);
    // A stored 0 cannot be told from a missing number, so either one keeps the present character
    // set.
    if (v[5] != 0)
        f.lfCharSet = uint8_t(v[5]);
    f.lfOutPrecision = 0;
    f.lfClipPrecision = 0;
}

// Takes the list whole or not at all: with a count of 6, "64, 0, 2" answers false and values stays
// as it was. Text after the last number needed is ignored.
bool ParseCommaIntegers(const std::string& text, int32_t* values, int count)
{
    if (text.empty())
        return false;
    // Scanned into a scratch list first, because the scan stores numbers before it knows whether
    // there are enough.
    std::vector<int32_t> tmp(size_t(count), 0);
    if (ScanCommaIntegers(text, 0, tmp.data(), count) != count)
        return false;
    std::copy(tmp.begin(), tmp.end(), values);
    return true;
}

// Writes what ParseCommaIntegers reads back, since the scan skips the blank after a comma: the
// HPSF defaults become "64, 0, 2, 0, 4, 14". A count of 0 gives an empty text, which the parser
// refuses.
std::string FormatCommaIntegers(const int32_t* values, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ", ";
        out += std::to_string(values[i]);
    }
    return out;
}
