#pragma once
// A line of sample text drawn in a face of a font file by the import's own
// means (FreeType, with the glyphs the import's limits leave out known from
// the composite walk before any glyph is loaded), never by the toolkit's
// font engine, which follows a face's composites without bound. A sample
// that needs a glyph the import would leave out is not drawn at all.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/CompositeLimits.h"

class CFreeTypeFace;

// Rows from the top, a byte a pixel: 0 paper to 255 ink.
struct SInstalledSample
{
    int32_t width = 0, height = 0;
    int32_t ascent = 0; // rows above the baseline
    std::vector<uint8_t> coverage;
};

class CInstalledFontSampler
{
public:
    // The most characters of a sample, and the tallest row drawn.
    static constexpr size_t kMaxCharacters = 64;
    static constexpr int32_t kMaxPixels = 256;

    // Opens the face and walks its composites (once for every sample).
    CInstalledFontSampler(const std::filesystem::path& file, int32_t faceIndex);
    ~CInstalledFontSampler();
    CInstalledFontSampler(const CInstalledFontSampler&) = delete;
    CInstalledFontSampler& operator=(const CInstalledFontSampler&) = delete;

    // Draws the text (UTF-8, its first kMaxCharacters characters) at the
    // pixel size (at most kMaxPixels), in black and white or in greys, at
    // most maxWidth pixels wide, as the import renders its glyphs. False,
    // with the reason in Refusal(), when the face cannot be read or a glyph
    // of the text is one the import leaves out.
    bool Render(std::string_view text, int32_t pixels, bool antialiased, int32_t maxWidth, SInstalledSample& out);
    const std::string& Refusal() const { return mRefusal; }

private:
    std::unique_ptr<CFreeTypeFace> mFace;
    std::optional<COutlineAccount> mPlan;
    std::string mRefusal;
};

// The message of a sample that is not drawn because its glyphs pass the
// import's limits.
extern const char* const kSampleGlyphsPastLimits;
// The message of a face that cannot be read.
extern const char* const kSampleFaceUnreadable;
