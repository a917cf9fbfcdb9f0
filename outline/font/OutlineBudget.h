#pragma once
// What reading a whole font's outlines may cost: the points its glyphs draw
// and the components or subroutines they reach, in all. A font of a few
// kilobytes whose glyphs call large subroutines (or name large components)
// over and over would otherwise make outlines, and rendering work at every
// size, without bound. Glyphs past the budget come without their outlines.
#include <algorithm>
#include <cstdint>

// The points and component references of the flattened outlines that one
// font's import takes in all: the largest fonts hold some ten million points
// (and every bitmap font made of one keeps its outlines).
constexpr uint64_t kMaxFontOutlineCost = uint64_t{1} << 24;
// What a font of fewer bytes takes: every font may hold a million points,
// and a larger one eight for each byte of its file (real fonts hold about
// one: composites and subroutines save bytes, but not a hundredfold). Each
// pass over the outlines (reading them, rendering every glyph at one size)
// loads what the font holds, so the work of a size is bounded by the file's
// size as well.
constexpr uint64_t kMinFontOutlineCost = uint64_t{1} << 20;
constexpr uint64_t kOutlineCostPerFontByte = 8;

// The budget of a font whose file has that many bytes.
constexpr uint64_t FontOutlineBudget(uint64_t fileBytes)
{
    const uint64_t scaled = fileBytes > kMaxFontOutlineCost / kOutlineCostPerFontByte
                                ? kMaxFontOutlineCost
                                : fileBytes * kOutlineCostPerFontByte;
    return std::clamp(scaled, kMinFontOutlineCost, kMaxFontOutlineCost);
}

// The outline work of one read of a font's glyph programs, charged point by
// point and call by call. Once a charge does not fit, the budget is spent:
// the glyph being drawn and every later one are left out unread.
class COutlineWork
{
  public:
    explicit COutlineWork(uint64_t budget = kMaxFontOutlineCost) : mBudget(budget) {}
    uint64_t Budget() const { return mBudget; }
    uint64_t Spent() const { return mSpent; }
    bool Exhausted() const { return mExhausted; }
    // False, and spent for good, when the cost passes what is left.
    bool Charge(uint64_t cost)
    {
        if (mExhausted || cost > mBudget - mSpent) {
            mExhausted = true;
            return false;
        }
        mSpent += cost;
        return true;
    }

  private:
    uint64_t mBudget;
    uint64_t mSpent = 0;
    bool mExhausted = false;
};
