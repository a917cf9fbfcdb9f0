/*
 * Holds the program-wide preferences record behind one file-level pointer, gives it fixed defaults
 * and copies it field by field. InitEnginePreferences creates the record on demand and then
 * overlays two values from the options. The adapter at the end lets the outline library read and
 * write the font-creation defaults inside whichever record the pointer names. Until a record
 * exists, the adapter's reads give default values and its writes are dropped.
 */
#include "app/SEnginePreferences.h"

#include <cstring>

#include "app/SAppOptions.h"

namespace {
SEnginePreferences* gPrefs = nullptr;

// Clears all 80 bytes first and copies at most 79, so the last byte stays zero and a longer name
// is cut but still terminated.
void SetFace(char (&dst)[80], const char* face)
{
    std::memset(dst, 0, sizeof dst);
    std::strncpy(dst, face, sizeof dst - 1);
}
} // namespace

SEnginePreferences* EnginePreferences() { return gPrefs; }

// Swaps the pointer only: the former record is not deleted here. After null, the next
// InitEnginePreferences allocates a fresh record.
void SetEnginePreferences(SEnginePreferences* prefs) { gPrefs = prefs; }

void InitEnginePreferences(const SAppOptions& options)
{
    // An existing record keeps its other settings; a repeated call refreshes just the two visual
    // values.
    if (!gPrefs)
        gPrefs = new SEnginePreferences;
    // With FitAscender 100 and FitDescender -40 this gives 1000 and -400, the same values as
    // SetDefaults.
    gPrefs->visualAscender = options.FitAscender * 10;
    gPrefs->visualDescender = options.FitDescender * 10;
}

SEnginePreferences::SEnginePreferences()
{
    engineShorts[0] = engineShorts[1] = 0;
    drawZeroWords = {};
    // SetDefaults does not touch drawTailShorts, so their initial zeros are set here.
    std::memset(drawTailShorts, 0, sizeof drawTailShorts);
    SetDefaults();
}

SEnginePreferences::~SEnginePreferences() = default;

// Also puts the visual ascender and descender back to fixed numbers, so after a later call
// InitEnginePreferences must run again to restore the values from the options.
void SEnginePreferences::SetDefaults()
{
    engineWords = {0, 0, 0, 0, 1};
    engineOptions = 0x30943811;
    engineNumbers = {15, 1536, 256, 0, 16, 0, 0, 200, 50, 0};
    // Five bytes take in the terminating zero after the four letters.
    std::memcpy(creator, "kvmq", 5);
    engineByte = 0;
    engineShorts[0] = 100;
    engineShorts[1] = 100;
    metricWords = {1, 0, 0};
    metricScale = 0.75;
    visualAscender = 1000;
    visualDescender = -400;
    metricNumbers = {5, 8, 65, 1};
    metricShort = 0;
    metricLast = 50;
    drawSizes = {30, 30, 10, 60, 60, 20, 20, 250, 250};
    drawReals[0] = drawReals[1] = 2.0;
    drawWords = {1, 0};
    drawShort = 0;
    drawMarks = {-1, -1, 0};
    drawSwitches = {1, 1, 1, 1, 1, 1, 1, 1};
    drawNumbers = {2, 72, 2, 3, 3, 40};
    drawZeroWords = {0, 0, 0, 0};
    drawTail = {1, 3, 0, 0, 0, 1000, 0, 300};
    flags = 0x000009F3;
    // Sizes are in tenths of a point, so 60 means 6 pt. The loop below runs over fonts.size(), so
    // this table needs a row for every element of fonts.
    static const struct
    {
        const char* face;
        int32_t size;
    } kFonts[9] = {{"Small Fonts", 60},          {"Arial", 180},
                   {"Small Fonts", 60},          {"Small Fonts", 70},
                   {"Microsoft Sans Serif", 80}, {"Small Fonts", 60},
                   {"Microsoft Sans Serif", 70}, {"Microsoft Sans Serif", 70},
                   {"Microsoft Sans Serif", 70}};
    for (size_t i = 0; i < fonts.size(); ++i) {
        SetFace(fonts[i].face, kFonts[i].face);
        fonts[i].tenthsOfPoint = kFonts[i].size;
    }
    metricFileSwitch = 0;
    SetFace(monoFace, "Lucida Console");
    SetFace(courierFace, "Courier New");
    std::memset(buffer128, 0, sizeof buffer128);
    textBuffer.fill(0);
    // Matches the length of textBuffer; change both together.
    textBufferCapacity = 2048;
    furtherNumbers = {1, 3, 2, 3, 2, 0, 9, 25, 2, 2, 0};
    furtherReal = 10.0;
    sizeLists = {"5-36, 38, 40, 42, 48", "5-36, 38, 40, 42, 48", "8-24"};
    furtherTail = {350, 0, 0, 1};
    templatePath.clear();
    sampleText = "ABRaeg123";
    fontDefaults = FONTPARAMS();
    codePageName.clear();
    modelColour = 0x804040;
    modelSwitch = 1;
    guidePenStyle = PS_DASH;
    auxPenStyle = PS_DOT;
    // Red is in the low byte: 0xFF0000 is blue and 0x0000FF is red.
    colours = {0x808080, 0x808040, 0x008000, 0xFFFFFF, 0xFFF0FF, 0xF0FFFF, 0x000000,
               0xC0C0C0, 0xC0C0FF, 0x000000, 0xC8B8B8, 0x808080, 0x8C8C8C, 0x8C8C8C,
               0xE0E0E0, 0x404040, 0xC8C8C8, 0xFF0000, 0x0000FF};
}

// Serves both the copy constructor and the assignment operator. The unique_ptr member rules out a
// compiler-generated copy, so a field added to the record must be added here by hand or copies
// will miss it.
void SEnginePreferences::CopyFrom(const SEnginePreferences& o)
{
    // Keeps memcpy from being given the same buffer as source and destination, which is undefined.
    if (this == &o)
        return;
    engineWords = o.engineWords;
    engineOptions = o.engineOptions;
    engineNumbers = o.engineNumbers;
    std::memcpy(creator, o.creator, sizeof creator);
    engineByte = o.engineByte;
    std::memcpy(engineShorts, o.engineShorts, sizeof engineShorts);
    metricWords = o.metricWords;
    metricScale = o.metricScale;
    visualAscender = o.visualAscender;
    visualDescender = o.visualDescender;
    metricNumbers = o.metricNumbers;
    metricShort = o.metricShort;
    metricLast = o.metricLast;
    drawSizes = o.drawSizes;
    std::memcpy(drawReals, o.drawReals, sizeof drawReals);
    drawWords = o.drawWords;
    drawShort = o.drawShort;
    drawMarks = o.drawMarks;
    drawSwitches = o.drawSwitches;
    drawNumbers = o.drawNumbers;
    drawZeroWords = o.drawZeroWords;
    drawTail = o.drawTail;
    std::memcpy(drawTailShorts, o.drawTailShorts, sizeof drawTailShorts);
    flags = o.flags;
    fonts = o.fonts;
    metricFileSwitch = o.metricFileSwitch;
    std::memcpy(monoFace, o.monoFace, sizeof monoFace);
    std::memcpy(courierFace, o.courierFace, sizeof courierFace);
    std::memcpy(buffer128, o.buffer128, sizeof buffer128);
    textBuffer = o.textBuffer;
    textBufferCapacity = o.textBufferCapacity;
    furtherNumbers = o.furtherNumbers;
    furtherReal = o.furtherReal;
    sizeLists = o.sizeLists;
    furtherTail = o.furtherTail;
    templatePath = o.templatePath;
    sampleText = o.sampleText;
    modelColour = o.modelColour;
    fontDefaults = o.fontDefaults;
    codePageName = o.codePageName;
    modelSwitch = o.modelSwitch;
    guidePenStyle = o.guidePenStyle;
    auxPenStyle = o.auxPenStyle;
    colours = o.colours;
    // Duplicates the string itself, so two records never share or double-delete one text.
    if (o.ownedText && !o.ownedText->empty())
        ownedText = std::make_unique<std::string>(*o.ownedText);
    else
        ownedText.reset();
}

namespace {
// Looks up gPrefs on each call and stores nothing itself, so it follows a replaced record at once.
class PreferencesFontDefaults final : public FontCreationDefaults
{
public:
    FONTPARAMS Get() const override { return gPrefs ? gPrefs->fontDefaults : FONTPARAMS(); }
    void Set(const FONTPARAMS& values) override
    {
        if (gPrefs)
            gPrefs->fontDefaults = values;
    }
    std::string CodePageName() const override { return gPrefs ? gPrefs->codePageName : std::string(); }
    void SetCodePageName(const std::string& name) override
    {
        // Keeps at most kMaxCodePageName characters; a shorter name is stored whole.
        if (gPrefs)
            gPrefs->codePageName = name.substr(0, kMaxCodePageName);
    }
};
} // namespace

FontCreationDefaults& EngineFontCreationDefaults()
{
    static PreferencesFontDefaults defaults;
    return defaults;
}
