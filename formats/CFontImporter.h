#pragma once
// The skeleton of an import that makes one bitmap font from an outline source
// at one point size: it creates the font, lets the subclass describe it and
// deliver glyph after glyph, appends the glyphs under a progress display the
// user can cancel, and hands the finished font back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"

class CBmpFont;
class CGlyph;
class StatusViewer;

// What the import dialog passes on: the chosen source font, whether glyphs
// keep their outlines, and the resolutions, depth and colour table the fonts
// are made with.
struct SFontImportChoice
{
    std::string fontName;
    int32_t sourceIndex = -1;
    bool keepOutlines = true;
    int32_t resolutionX = 72;
    int32_t resolutionY = 72;
    int32_t depth = 1;
    int32_t palette = 1; // 1-based standard colour table of the depth
};

constexpr const char* kTextRasterizingGlyphs = "Rasterizing glyphs (%d pixels)...";
constexpr const char* kTextNoGlyphsToImport = "No glyphs to import";

class CFontImporter
{
public:
    // A caption with "%d" for the pixel size; null takes "Rasterizing glyphs".
    explicit CFontImporter(const SFontImportChoice& choice, const char* caption = nullptr);
    CFontImporter(const CFontImporter&) = delete;
    CFontImporter& operator=(const CFontImporter&) = delete;
    virtual ~CFontImporter();

    virtual bool Open() { return true; }
    virtual bool Prepare(int32_t) { return true; }
    virtual bool ReadFontInfo(int32_t size, int32_t horizontal, int32_t vertical);
    virtual int32_t GetGlyphCount() { return 0; }
    virtual bool PreparePixMap();
    virtual void Finish() {}
    virtual void BeginGlyphs() {}
    virtual bool ImportGlyphs();
    virtual CGlyph* ReadGlyph(int32_t index) = 0;
    virtual void AfterGlyphs() {}

    // The font of one point size (the caller owns it), or null.
    std::unique_ptr<CBmpFont> BuildFont(int32_t size);

    bool IsCancelled() const { return mCancelled; }
    // Index in the font of each source glyph, -1 for one not added.
    const std::vector<int32_t>& GlyphMap() const { return mGlyphMap; }
    const SFontImportChoice& Choice() const { return mChoice; }

protected:
    SFontImportChoice mChoice;
    std::unique_ptr<CBmpFont> mFont;
    CPixMap mPixMap;
    std::string mCaption;
    int32_t mCurrent = 0;
    int32_t mCount = 0;
    std::unique_ptr<StatusViewer> mProgress;
    bool mCancelled = false;
    std::vector<int32_t> mGlyphMap;
};
