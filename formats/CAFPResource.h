#pragma once
// The fields of one AFP font resource (coded font, code page and font
// character set, with the raster patterns and comments), collected from files
// and turned into a bitmap font, or built from a font and written.
#include <cstdint>
#include <memory>
#include <string>

#include "core/LHandleStream.h"
#include "formats/CAFPFieldData.h"

class CBmpFont;
class CGlyph;
class CFontDimensions;
class CAFPFieldReader;

// The advance of a glyph as a real number, from its scalable width (the
// whole advance when the scalable width only restates it, or when the font
// has no size to scale by).
double GlyphAdvanceReal(const CGlyph& glyph, const CFontDimensions& dimensions);

// The largest nominal size (decipoints) a font takes from or gives to a file:
// the font's size fields are signed 16-bit values.
constexpr uint16_t kAFPMaxNominalSize = 32767;

class CAFPResource
{
public:
    CAFPResource() = default;
    // Built from a font, ready to be written.
    explicit CAFPResource(CBmpFont& font);
    CAFPResource(const CAFPResource&) = delete;
    CAFPResource& operator=(const CAFPResource&) = delete;

    // Takes the reader's record into its slot; a second record of a
    // single-slot kind or a fifth FNI throws 'asrt'.
    void AddField(CAFPFieldReader& reader);
    bool HasCodedFont() const;
    bool HasCodePage() const;
    // The code page named by the coded font's index, or "" without one.
    std::string GetCodePageName() const;
    void ResolveCodePage();
    // The FNI slot of the unrotated orientation, or -1.
    int32_t GetFontIndexNumber() const;
    int64_t ToPixels(int64_t value, bool horizontal) const;
    // Relative units from pixels (the inverse of ToPixels).
    int64_t FromPixels(int64_t value, bool horizontal) const;
    // Brings a nominal size above kAFPMaxNominalSize down to it; true when it did.
    bool LimitNominalSize();
    CBmpFont* GetBmpFont();
    CBmpFont* MakeBmpFont();
    void BuildCharacterSet(CBmpFont& font);
    void Write(LStream& stream) const;

    // Coded font.
    std::unique_ptr<CAFPFieldBCF> mBCF;
    std::unique_ptr<CAFPFieldCFC> mCFC;
    std::unique_ptr<CAFPFieldCFI> mCFI;
    std::unique_ptr<CAFPFieldECF> mECF;
    // Code page.
    std::unique_ptr<CAFPFieldBCP> mBCP;
    std::unique_ptr<CAFPFieldCPD> mCPD;
    std::unique_ptr<CAFPFieldCPC> mCPC;
    std::unique_ptr<CAFPFieldCPI> mCPI;
    std::unique_ptr<CAFPFieldECP> mECP;
    // Font character set.
    std::unique_ptr<CAFPFieldBFN> mBFN;
    std::unique_ptr<CAFPFieldFND> mFND;
    std::unique_ptr<CAFPFieldFNC> mFNC;
    std::unique_ptr<CAFPFieldFNM> mFNM;
    std::unique_ptr<CAFPFieldFNO> mFNO;
    std::unique_ptr<CAFPFieldFNP> mFNP;
    std::unique_ptr<CAFPFieldFNI> mFNI[4];
    std::unique_ptr<CAFPFieldFNN> mFNN;
    std::unique_ptr<CAFPFieldEFN> mEFN;
    LHandleStream mPatterns;
    LHandleStream mComments;
    uint16_t mCPIGroupLength = 0;
    // Glyphs whose rows lie outside the pattern data (left blank).
    int32_t mGlyphsOutsidePatterns = 0;
};
