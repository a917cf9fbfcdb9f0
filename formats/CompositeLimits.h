#pragma once
// What flattening each glyph of a TrueType ('glyf') font costs, worked out
// once per glyph from the glyph headers and component records alone, and
// what an import leaves out so that no font costs without bound:
// - composites that lose components when flattened: components nested
//   deeper than kMaxComponentDepth, more than kMaxComponentVisits component
//   references in one glyph (or more than kMaxComponentWork points times
//   references), or a component that refers back to the glyph;
// - glyphs whose flattened outline holds more than kMaxGlyphOutlinePoints;
// - the glyphs past the font's budget, the points and component references
//   that its flattened outlines may hold in all (FontOutlineBudget).
// The user is told which glyphs these are.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "outline/font/OutlineBudget.h"

class TTF;

// The glyphs' names (or "glyph N" for one without a name), at most 20, then
// how many more.
std::string GlyphNameList(const std::vector<uint32_t>& glyphs, const std::function<std::string(uint32_t)>& name);

// The most points one glyph's outline holds (FreeType's outlines hold no more).
constexpr uint32_t kMaxGlyphOutlinePoints = 32767;
// The most points times component references of one composite: FreeType
// makes room for a composite's points component by component, copying those
// gathered so far, so its work is their product (real composites stay in
// the thousands).
constexpr uint64_t kMaxComponentWork = uint64_t{1} << 22;
// The budget of what one font's outlines may hold in all (FontOutlineBudget)
// is the outline library's, which its Type 1 and CFF readers keep as well.

// The bytes of every glyph of a 'glyf' table.
class CGlyfBytes
{
public:
    CGlyfBytes() = default;
    // From the tables as a file holds them: 'loca' of short or long offsets
    // for glyphCount glyphs. A glyph whose range runs backwards or past
    // 'glyf' has no bytes.
    CGlyfBytes(std::vector<uint8_t> glyf, std::span<const uint8_t> loca, bool longOffsets, uint32_t glyphCount);
    // The same over bytes held elsewhere, for as long as they live.
    CGlyfBytes(std::span<const uint8_t> glyf, std::span<const uint8_t> loca, bool longOffsets, uint32_t glyphCount);
    // The glyphs of a font read by the sfnt library from its stream; none
    // without 'glyf'.
    explicit CGlyfBytes(TTF& font);

    uint32_t GlyphCount() const { return static_cast<uint32_t>(mRanges.size()); }
    std::span<const uint8_t> Glyph(uint32_t g) const;

private:
    void ReadRanges(std::span<const uint8_t> loca, bool longOffsets, uint32_t glyphCount);

    std::vector<uint8_t> mOwned;
    std::span<const uint8_t> mGlyf;
    std::vector<std::pair<uint32_t, uint32_t>> mRanges; // [begin, end) in mGlyf
};

// What flattening one glyph meets below it.
struct SGlyphFlattening
{
    bool cut = false;    // components lost to the limits
    uint32_t points = 0; // of the whole flattened outline, capped at 2^31
    uint32_t visits = 1; // component references resolved, the glyph's own included, capped past the limit

    // What the glyph's outline costs an import: its points and the
    // references to its components.
    uint64_t Cost() const { return uint64_t{points} + visits - 1; }
};

// One per glyph. Every glyph's components are read once, whatever the font
// asks for: the work is linear in the component references.
std::vector<SGlyphFlattening> MeasureGlyphFlattening(const CGlyfBytes& glyphs);

// Why a glyph comes without its outline.
enum class EOutlineLeftOut : uint8_t
{
    kKept,
    kCut,            // loses components to the limits
    kTooManyPoints,  // more than kMaxGlyphOutlinePoints
    kPastFontBudget, // with it the font's outlines would cost more than its budget
};

// The account of one font's outlines as an import takes them, glyph by
// glyph: a glyph past the budget is left out, and so is every later glyph
// that holds an outline.
class COutlineAccount
{
public:
    explicit COutlineAccount(uint64_t budget = kMaxFontOutlineCost) : mBudget(budget) {}
    // The account of a 'glyf' font, whose glyphs' costs are known before any
    // is read: what the limits cut and what holds too many points is left
    // out, and the budget is taken in glyph order.
    explicit COutlineAccount(const std::vector<SGlyphFlattening>& glyphs, uint64_t budget = kMaxFontOutlineCost);
    uint64_t Budget() const { return mBudget; }

    // Counts the cost of a glyph whose outline was read (of a font without
    // a plan); false when it is left out.
    bool Take(uint32_t glyph, uint64_t cost);
    bool IsLeftOut(uint32_t glyph) const { return Reason(glyph) != EOutlineLeftOut::kKept; }
    // Once the budget is spent, leaves the glyph out unread (what it costs
    // is only known by loading it) and is true.
    bool LeaveOutUnread(uint32_t glyph);
    // Leaves out the glyph that a reader of the font's programs (Type 1,
    // CFF) left out past the same budget, which charged what it drew.
    void LeaveOutPastBudget(uint32_t glyph);
    EOutlineLeftOut Reason(uint32_t glyph) const;
    size_t Count(EOutlineLeftOut why) const;

    // The warning naming the glyphs left out (by the name given, else by
    // id; at most 20 of each reason); empty for none.
    std::string Describe(const std::function<std::string(uint32_t)>& name) const;

private:
    void LeaveOut(uint32_t glyph, EOutlineLeftOut why);

    std::vector<EOutlineLeftOut> mReasons;
    uint64_t mBudget = kMaxFontOutlineCost;
    uint64_t mSpent = 0;
    bool mExhausted = false;
};
