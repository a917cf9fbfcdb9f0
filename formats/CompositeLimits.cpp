#include "formats/CompositeLimits.h"

#include <algorithm>
#include <unordered_map>

#include "sfnt/TTF.h"
#include "sfnt/glyfTABLE.h"
#include "sfnt/postTABLE.h"

namespace
{
// What flattening a glyph meets below it: the levels of composites (0 for a
// glyph of its own outline, capped past the limit), the component
// references it resolves (itself included, capped past the limit), and
// whether a part is dropped (a reference back to a glyph being flattened).
// Capped, these do not depend on where the flattening began, so each
// glyph's is worked out once.
struct SSubtree
{
    uint32_t height = 0;
    uint32_t visits = 1;
    bool dropsPart = false;
};

constexpr uint32_t kHeightCap = static_cast<uint32_t>(kMaxComponentDepth) + 1;
constexpr uint32_t kVisitsCap = kMaxComponentVisits + 1;

// Adds what a part brings to its composite.
void AddPart(SSubtree& whole, const SSubtree& part)
{
    whole.height = std::max(whole.height, std::min(kHeightCap, part.height + 1));
    whole.visits = std::min(kVisitsCap, whole.visits + part.visits);
    whole.dropsPart = whole.dropsPart || part.dropsPart;
}

class CCompositeWalk
{
public:
    explicit CCompositeWalk(const TTF& font)
        : mFont(font), mCount(font.GetGlyphCount()), mSeen(mCount, kUnseen), mDone(mCount)
    {
    }

    bool IsCut(uint32_t glyph)
    {
        const SSubtree s = Walk(glyph);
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

    // Depth first without recursion (a chain may be as long as the font);
    // every glyph is finished once, so the walk is linear in the references.
    SSubtree Walk(uint32_t root)
    {
        if (!IsComposite(root))
            return {};
        if (mSeen[root] == kDone)
            return mDone[root];
        struct SFrame
        {
            uint32_t glyph;
            size_t next;
            SSubtree sum;
        };
        std::vector<SFrame> stack{{root, 0, {}}};
        mSeen[root] = kWalking;
        while (!stack.empty())
        {
            const uint32_t glyph = stack.back().glyph;
            const std::vector<uint16_t>& parts = Components(glyph);
            if (stack.back().next < parts.size())
            {
                const uint16_t part = parts[stack.back().next++];
                SSubtree& sum = stack.back().sum;
                if (part == glyph)
                    sum.dropsPart = true; // a glyph that contains itself keeps nothing of that part
                else if (part >= mCount)
                {
                    // a missing glyph is damage, not a limit
                }
                else if (!IsComposite(part))
                    AddPart(sum, {});
                else if (mSeen[part] == kDone)
                    AddPart(sum, mDone[part]);
                else if (mSeen[part] == kWalking)
                    AddPart(sum, {0, kVisitsCap, true}); // a cycle: flattening goes round until a limit stops it
                else
                {
                    mSeen[part] = kWalking;
                    stack.push_back({part, 0, {}});
                }
                continue;
            }
            const SSubtree done = stack.back().sum;
            stack.pop_back();
            mSeen[glyph] = kDone;
            mDone[glyph] = done;
            if (!stack.empty())
                AddPart(stack.back().sum, done);
        }
        return mDone[root];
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
