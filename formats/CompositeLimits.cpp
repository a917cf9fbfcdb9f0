#include "formats/CompositeLimits.h"

#include <algorithm>
#include <unordered_map>

#include "sfnt/TTF.h"
#include "sfnt/glyfTABLE.h"
#include "sfnt/postTABLE.h"

namespace
{
// What flattening a glyph as the root of an outline meets below it: the
// levels of composites (0 for a glyph of its own outline), the component
// references it resolves (itself included, capped past the limit), and
// whether a part is dropped (a reference back to a glyph being flattened).
struct SSubtree
{
    uint32_t height = 0;
    uint32_t visits = 1;
    bool dropsPart = false;
};

constexpr uint32_t kVisitsCap = kMaxComponentVisits + 1;

class CCompositeWalk
{
public:
    explicit CCompositeWalk(const TTF& font)
        : mFont(font), mCount(font.GetGlyphCount()), mSeen(mCount, kUnseen), mDone(mCount)
    {
    }

    bool IsCut(uint32_t glyph)
    {
        bool exact = true;
        const SSubtree s = Walk(glyph, 0, exact);
        return s.dropsPart || s.height > static_cast<uint32_t>(kMaxComponentDepth) || s.visits > kMaxComponentVisits;
    }

private:
    enum : uint8_t { kUnseen, kWalking, kDone };

    // The component glyph ids of a composite, read once; empty for other glyphs.
    const std::vector<uint16_t>& Components(uint32_t glyph)
    {
        auto found = mComponents.find(glyph);
        if (found != mComponents.end())
            return found->second;
        std::vector<uint16_t>& ids = mComponents[glyph];
        TTGLYPH* g = mFont.GetGlyph(static_cast<int32_t>(glyph));
        if (!g)
            return ids;
        std::vector<TTComponent> parts;
        if (g->IsLoaded() || g->IsResident())
            parts = g->GetComponents();
        else if (g->ReadKind() == kGlyphComposite)
            g->ReadComponents(parts);
        for (const TTComponent& c : parts)
            ids.push_back(c.glyphIndex);
        return ids;
    }

    bool IsComposite(uint32_t glyph)
    {
        TTGLYPH* g = mFont.GetGlyph(static_cast<int32_t>(glyph));
        if (!g)
            return false;
        const int32_t kind = g->IsLoaded() || g->IsResident() ? g->GetKind() : g->ReadKind();
        return kind == kGlyphComposite;
    }

    // `exact` turns false when the answer depends on where the walk began
    // (it stopped at the depth limit): such answers are not kept.
    SSubtree Walk(uint32_t glyph, uint32_t depth, bool& exact)
    {
        if (!IsComposite(glyph))
            return {};
        if (mSeen[glyph] == kDone)
            return mDone[glyph];
        if (mSeen[glyph] == kWalking)
            return {0, kVisitsCap, true}; // a cycle: flattening goes round until a limit stops it
        if (depth > static_cast<uint32_t>(kMaxComponentDepth))
        {
            exact = false;
            return {static_cast<uint32_t>(kMaxComponentDepth) + 1, 1, false};
        }
        mSeen[glyph] = kWalking;
        SSubtree s;
        bool mine = true;
        const std::vector<uint16_t> parts = Components(glyph);
        for (uint16_t part : parts)
        {
            if (part == glyph)
            {
                s.dropsPart = true; // a glyph that contains itself keeps nothing of that part
                continue;
            }
            if (part >= mCount)
                continue; // a missing glyph is damage, not a limit
            const SSubtree below = Walk(part, depth + 1, mine);
            s.height = std::max(s.height, below.height + 1);
            s.visits = std::min(kVisitsCap, s.visits + below.visits);
            s.dropsPart = s.dropsPart || below.dropsPart;
        }
        if (mine)
        {
            mSeen[glyph] = kDone;
            mDone[glyph] = s;
        }
        else
        {
            mSeen[glyph] = kUnseen;
            exact = false;
        }
        return s;
    }

    const TTF& mFont;
    uint32_t mCount;
    std::vector<uint8_t> mSeen;
    std::vector<SSubtree> mDone;
    std::unordered_map<uint32_t, std::vector<uint16_t>> mComponents;
};
} // namespace

std::vector<uint32_t> FindCompositesCutByLimits(const TTF& font)
{
    std::vector<uint32_t> cut;
    if (!font.GetTableById(kTTIdglyf))
        return cut;
    CCompositeWalk walk(font);
    for (uint32_t g = 0; g < font.GetGlyphCount(); ++g)
        if (walk.IsCut(g))
            cut.push_back(g);
    return cut;
}

std::string DescribeCompositesCutByLimits(const TTF& font, const std::vector<uint32_t>& glyphs)
{
    if (glyphs.empty())
        return {};
    constexpr size_t kNamed = 20;
    const postTABLE* post = font.GetPost();
    std::string names;
    for (size_t i = 0; i < glyphs.size() && i < kNamed; ++i)
    {
        std::string name = post ? post->GetGlyphName(static_cast<int32_t>(glyphs[i])) : std::string();
        if (name.empty())
            name = "glyph " + std::to_string(glyphs[i]);
        names += (i == 0 ? "" : ", ") + name;
    }
    if (glyphs.size() > kNamed)
        names += " and " + std::to_string(glyphs.size() - kNamed) + " more";
    return "These glyphs lose the components that nest too deeply, are too many or refer back to the glyph, "
           "and may be empty: " +
           names + ".";
}
