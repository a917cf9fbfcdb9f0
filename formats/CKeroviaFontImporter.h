#pragma once
// The fonts open in the outline editor as bitmap fonts: the list of the
// editor's fonts, and the importer that receives one font's glyphs over the
// link and rasterises them at each point size.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/CFontImporter.h"

class CRasterWork;
class CRasterizer;
class GLYPH;
struct KVLinkHandle;

constexpr const char* kTextUntitled = "Untitled";
constexpr const char* kTextGettingOutlines = "Getting outlines...";
constexpr const char* kTextGlyphImportError = "An unknown error occured while importing glyphs";
constexpr const char* kTextFontImportError = "The font '%s' cannot be imported because an unknown error occured.";

// Shows the message of a link code for a failed import.
void ReportImportError(int code);
// The message ReportImportError shows for a code.
const char* ImportErrorText(int code);

// A list of fonts an outside program offers.
class CFontListSource
{
public:
    virtual ~CFontListSource() = default;
    virtual bool Update() { return false; }
    virtual void Refill() = 0;
    virtual int32_t GetCount() const = 0;
    // Null past the end.
    virtual const char* GetName(int32_t index, int32_t ignored = 0) const = 0;
    // -1 past the end.
    virtual int32_t GetFontIndex(int32_t index, int32_t ignored = 0) const = 0;
};

// The outline editor's open fonts, in the editor's order; named by their face,
// font, family or menu name, else "Untitled 1", "Untitled 2" ...
class CKeroviaFontListSource : public CFontListSource
{
public:
    bool Update() override;
    void Refill() override;
    int32_t GetCount() const override { return static_cast<int32_t>(mNames.size()); }
    const char* GetName(int32_t index, int32_t ignored = 0) const override;
    int32_t GetFontIndex(int32_t index, int32_t ignored = 0) const override;
    // The link code of the last refill (0 when the editor answered).
    int GetLastError() const { return mLastError; }

private:
    std::vector<std::string> mNames;
    int mLastError = 0;
};

class CKeroviaFontImporter : public CFontImporter
{
public:
    explicit CKeroviaFontImporter(const SFontImportChoice& choice);
    ~CKeroviaFontImporter() override;

    bool Open() override;
    int32_t GetGlyphCount() override { return mEditorCount; }
    bool ReadFontInfo(int32_t size, int32_t horizontal, int32_t vertical) override;
    void BeginGlyphs() override;
    CGlyph* ReadGlyph(int32_t index) override;
    void AfterGlyphs() override;
    // The warning naming the glyphs left empty, at each size, because
    // drawing them would cost more than outlines of the font's size may;
    // empty for none.
    std::string DescribeOverworked() const;

    // True once a failure was shown with its own message.
    bool HasReported() const { return mReported; }
    double Scale() const { return mScale; }
    int32_t UnitsPerEm() const { return mUnitsPerEm; }
    const CRasterizer* Rasterizer() const { return mRasterizer.get(); }

private:
    KVLinkHandle* mLink = nullptr;
    std::vector<GLYPH*> mGlyphs;
    // The drawing of the size being built, within what the outlines read so
    // far may cost at it, and the glyphs (with their sizes) it refused.
    std::unique_ptr<CRasterWork> mDrawing;
    uint64_t mDrawnPoints = 0;
    std::vector<std::string> mOverworked;
    int32_t mEditorCount = 0;
    double mScale = 1.0;
    int32_t mUnitsPerEm = 1000;
    std::unique_ptr<CRasterizer> mRasterizer;
    bool mReported = false;
};
