/*
 * Works out what each glyph of a 'glyf' table costs once its components are flattened, then
 * decides which outlines an import leaves out and words the warning. CGlyfBytes supplies checked
 * byte ranges, and MeasureGlyphFlattening takes one CCompositeWalk over them in glyph order, so a
 * composite met earlier as a part of another is not worked out again. COutlineAccount turns those
 * totals into one reason per glyph. For a font without such totals it starts empty and is charged
 * through Take as outlines are read. Describe reads only the recorded reasons and the budget, so
 * it belongs after the last glyph.
 */
#include "formats/CompositeLimits.h"

#include <algorithm>

#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"
#include "sfnt/glyfTABLE.h"

namespace
{
// Big-endian, as sfnt tables store numbers: bytes 01 2C give 300. The caller checks that the bytes
// exist.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// What flattening a glyph meets below it: the levels of composites (0 for a
// glyph of its own outline, capped past the limit), the component
// references it resolves (itself included, capped past the limit), the
// points of the whole outline (capped), and whether a part is dropped (a
// reference back to a glyph being flattened). Capped, these do not depend
// on where the flattening began, so each glyph's is worked out once.
struct SSubtree
{
    uint32_t height = 0;
    uint32_t visits = 1;
    uint32_t points = 0;
    bool dropsPart = false;
};

// Each cap but that of the points lies one past its limit, so a capped value still compares as
// over the limit while the sums stay small.
constexpr uint32_t kHeightCap = static_cast<uint32_t>(kMaxComponentDepth) + 1;
constexpr uint32_t kVisitsCap = kMaxComponentVisits + 1;
constexpr uint32_t kPointsCap = uint32_t{1} << 31;

// Adds what a part brings to its composite.
void AddPart(SSubtree& whole, const SSubtree& part)
{
    // Say a glyph of 10 points is used twice by B, and B twice by C. B gets height 1, visits 1 + 1
    // + 1 = 3 and 20 points; C gets height 2, visits 1 + 3 + 3 = 7 and 40 points. A part counts
    // once per reference, not once per glyph.
    whole.height = std::max(whole.height, std::min(kHeightCap, part.height + 1));
    whole.visits = std::min(kVisitsCap, whole.visits + part.visits);
    // Added in 64 bits and capped before narrowing, so the sum cannot wrap to a small number.
    whole.points = static_cast<uint32_t>(std::min<uint64_t>(kPointsCap, uint64_t{whole.points} + part.points));
    whole.dropsPart = whole.dropsPart || part.dropsPart;
}

// Component flags that size a component record.
constexpr uint16_t kWords = 0x0001, kScale = 0x0008, kMore = 0x0020, kXYScale = 0x0040, kTwoByTwo = 0x0080;

// Keeps its results from one Walk to the next; the glyph bytes are held by reference and must
// outlive it.
class CCompositeWalk
{
public:
    explicit CCompositeWalk(const CGlyfBytes& glyphs)
        : mGlyphs(glyphs), mCount(glyphs.GlyphCount()), mSeen(mCount, kUnseen), mDone(mCount)
    {
    }

    SSubtree Walk(uint32_t root);

private:
    // kWalking marks a glyph that is on the stack now, so meeting it again means a cycle. kDone
    // means that its mDone entry is final.
    enum : uint8_t { kUnseen, kWalking, kDone };

    bool IsComposite(uint32_t glyph) const
    {
        // The top bit of the first byte is the sign of the contour count, which is negative for a
        // composite. A glyph shorter than its 10-byte header, or an id out of range, has no such
        // bit to read and counts as not composite.
        const std::span<const uint8_t> bytes = mGlyphs.Glyph(glyph);
        return bytes.size() >= 10 && (bytes[0] & 0x80);
    }

    // The points of a glyph of its own outline: its last contour's end + 1.
    uint32_t OwnPoints(uint32_t glyph) const
    {
        const std::span<const uint8_t> bytes = mGlyphs.Glyph(glyph);
        if (bytes.size() < 10 || (bytes[0] & 0x80))
            return 0;
        const uint32_t contours = U16(bytes.data());
        if (contours == 0 || bytes.size() < 10 + 2 * size_t{contours})
            return 0;
        // The contour ends follow the header, two bytes each. With two contours ending at points 3
        // and 7, the value at byte 12 is read and gives 8 points.
        return uint32_t{U16(bytes.data() + 10 + 2 * (contours - 1))} + 1;
    }

    // The component glyph ids of a composite, read once into one list of
    // every composite's components (the span lasts until the next call);
    // empty for other glyphs and for a damaged list (which loads nothing).
    std::span<const uint16_t> Components(uint32_t glyph)
    {
        // Made at the first composite, so a font without any does not pay for these lists.
        if (mFirst.empty())
        {
            mFirst.assign(mCount, kUnread);
            mCounts.assign(mCount, 0);
        }
        if (mFirst[glyph] == kUnread)
        {
            mFirst[glyph] = static_cast<uint32_t>(mIds.size());
            const std::span<const uint8_t> bytes = mGlyphs.Glyph(glyph);
            size_t at = 10;
            bool whole = true;
            for (uint16_t flags = kMore; flags & kMore;)
            {
                if (bytes.size() < at + 4)
                {
                    whole = false;
                    break;
                }
                flags = U16(bytes.data() + at);
                mIds.push_back(U16(bytes.data() + at + 2));
                // Steps over the flags and glyph id (4 bytes), the two arguments (4 bytes as
                // words, else 2) and the optional transform. A record with word arguments and a
                // two-by-two matrix takes 4 + 4 + 8 = 16 bytes.
                at += 4 + ((flags & kWords) ? 4 : 2) +
                      ((flags & kScale) ? 2 : (flags & kXYScale) ? 4 : (flags & kTwoByTwo) ? 8 : 0);
            }
            // Takes back the ids of a list that breaks off, also when only its last record runs
            // past the glyph's end. The glyph then counts as a composite without parts, with 0
            // points and a cost of 0.
            if (!whole || bytes.size() < at)
                mIds.resize(mFirst[glyph]);
            mCounts[glyph] = static_cast<uint32_t>(mIds.size() - mFirst[glyph]);
        }
        return {mIds.data() + mFirst[glyph], mCounts[glyph]};
    }

    // Tells a glyph not read yet from one read and found empty, which has a valid start and a
    // count of 0.
    static constexpr uint32_t kUnread = 0xFFFFFFFF;
    struct SFrame
    {
        uint32_t glyph;
        // An index rather than a pointer into the ids, because mIds may move when another glyph's
        // components are read.
        size_t next;
        SSubtree sum;
    };

    const CGlyfBytes& mGlyphs;
    // Must stay declared before mSeen and mDone, which the constructor sizes from it.
    uint32_t mCount;
    std::vector<uint8_t> mSeen;
    std::vector<SSubtree> mDone;
    std::vector<uint32_t> mFirst, mCounts; // per glyph, into mIds
    std::vector<uint16_t> mIds;
    std::vector<SFrame> mStack; // kept from walk to walk
};

// Depth first without recursion (a chain may be as long as the font);
// every glyph is finished once, so the walk is linear in the references.
SSubtree CCompositeWalk::Walk(uint32_t root)
{
    // Also keeps a root out of range away from mSeen and mDone: it has no bytes and so is not
    // composite.
    if (!IsComposite(root))
        return {0, 1, OwnPoints(root), false};
    if (mSeen[root] == kDone)
        return mDone[root];
    std::vector<SFrame>& stack = mStack;
    stack.assign(1, {root, 0, {}});
    mSeen[root] = kWalking;
    while (!stack.empty())
    {
        const uint32_t glyph = stack.back().glyph;
        // Asked for again on each turn, since reading a part's components in between can move the
        // list.
        const std::span<const uint16_t> parts = Components(glyph);
        if (stack.back().next < parts.size())
        {
            // The index moves on before a part is pushed, so the composite resumes at its
            // following component when that part is finished.
            const uint16_t part = parts[stack.back().next++];
            SSubtree& sum = stack.back().sum;
            if (part == glyph)
                sum.dropsPart = true; // a glyph that contains itself keeps nothing of that part
            else if (part >= mCount)
            {
                // a missing glyph is damage, not a limit
            }
            else if (!IsComposite(part))
                AddPart(sum, {0, 1, OwnPoints(part), false});
            else if (mSeen[part] == kDone)
                AddPart(sum, mDone[part]);
            else if (mSeen[part] == kWalking)
                AddPart(sum, {0, kVisitsCap, 0, true}); // a cycle: flattening goes round until a limit stops it
            else
            {
                // Marked before its own components are looked at, so that a reference back to it
                // from below is seen as a cycle. The push may move the stack and leave `sum`
                // dangling, so nothing may use `sum` after it.
                mSeen[part] = kWalking;
                stack.push_back({part, 0, {}});
            }
            continue;
        }
        const SSubtree done = stack.back().sum;
        stack.pop_back();
        mSeen[glyph] = kDone;
        mDone[glyph] = done;
        // The composite now on top is the one that pushed this glyph, so a part's total is added
        // only once it is complete.
        if (!stack.empty())
            AddPart(stack.back().sum, done);
    }
    return mDone[root];
}

constexpr const char* kCutText =
    "These glyphs lose the components that nest too deeply, are too many or refer back to the glyph, and may be "
    "empty: ";
} // namespace

// With 23 glyphs, 20 are named and " and 3 more" follows. An empty `name` function, or an empty
// name from it, falls back to the glyph id.
std::string GlyphNameList(const std::vector<uint32_t>& glyphs, const std::function<std::string(uint32_t)>& name)
{
    constexpr size_t kNamed = 20;
    std::string names;
    for (size_t i = 0; i < glyphs.size() && i < kNamed; ++i)
    {
        std::string n = name ? name(glyphs[i]) : std::string();
        if (n.empty())
            n = "glyph " + std::to_string(glyphs[i]);
        names += (i == 0 ? "" : ", ") + n;
    }
    if (glyphs.size() > kNamed)
        names += " and " + std::to_string(glyphs.size() - kNamed) + " more";
    return names;
}

CGlyfBytes::CGlyfBytes(std::vector<uint8_t> glyf, std::span<const uint8_t> loca, bool longOffsets,
                       uint32_t glyphCount)
    : mOwned(std::move(glyf)), mGlyf(mOwned)
{
    ReadRanges(loca, longOffsets, glyphCount);
}

CGlyfBytes::CGlyfBytes(std::span<const uint8_t> glyf, std::span<const uint8_t> loca, bool longOffsets,
                       uint32_t glyphCount)
    : mGlyf(glyf)
{
    ReadRanges(loca, longOffsets, glyphCount);
}

void CGlyfBytes::ReadRanges(std::span<const uint8_t> loca, bool longOffsets, uint32_t glyphCount)
{
    const size_t entry = longOffsets ? 4 : 2;
    // A glyph's end is the next entry's offset, so n entries describe n - 1 glyphs: 8 bytes of
    // short offsets are 4 entries and at most 3 glyphs. A short table lowers the glyph count
    // instead of being read past its end.
    const size_t count = std::min<size_t>(glyphCount, loca.size() / entry > 0 ? loca.size() / entry - 1 : 0);
    mRanges.resize(count);
    for (size_t g = 0; g < count; ++g)
    {
        const uint8_t* p = loca.data() + g * entry;
        // Short offsets are stored halved: a value of 5 means byte 10.
        const uint64_t from = longOffsets ? U32(p) : uint64_t{U16(p)} * 2;
        const uint64_t to = longOffsets ? U32(p + 4) : uint64_t{U16(p + 2)} * 2;
        // A range that fails the test stays {0, 0}, which Glyph returns as no bytes. The glyph
        // keeps its place, so later ids do not shift.
        if (from <= to && to <= mGlyf.size())
            mRanges[g] = {static_cast<uint32_t>(from), static_cast<uint32_t>(to)};
    }
}

// Each early return leaves mRanges empty, so the object then reports no glyphs.
CGlyfBytes::CGlyfBytes(TTF& font)
{
    glyfTABLE* glyf = font.GetGlyf();
    TTF_FILE* in = font.FindInput();
    if (!glyf || !in)
        return;
    const int64_t offset = glyf->GetFileOffset();
    const int64_t length = glyf->GetLength();
    if (in->Seek(offset, 0) != offset)
        return;
    // A stream in memory lends its bytes (for as long as it lives).
    if (const uint8_t* bytes = in->ReadInPlace(length))
        mGlyf = {bytes, static_cast<size_t>(length)};
    else
    {
        mOwned.resize(static_cast<size_t>(length));
        if (in->Read(mOwned.data(), length) != length)
            return;
        mGlyf = mOwned;
    }
    mRanges.resize(font.GetGlyphCount());
    // The end is computed in 64 bits so that a huge offset cannot wrap and pass the test.
    for (uint32_t g = 0; g < mRanges.size(); ++g)
        if (const TTGLYPH* t = font.GetGlyph(static_cast<int32_t>(g));
            t && uint64_t{t->dataOffset} + t->dataLength <= mGlyf.size())
            mRanges[g] = {t->dataOffset, t->dataOffset + t->dataLength};
}

std::span<const uint8_t> CGlyfBytes::Glyph(uint32_t g) const
{
    if (g >= mRanges.size())
        return {};
    // Needs no check of its own, as ranges are tested against mGlyf before they are stored.
    return mGlyf.subspan(mRanges[g].first, mRanges[g].second - mRanges[g].first);
}

std::vector<SGlyphFlattening> MeasureGlyphFlattening(const CGlyfBytes& glyphs)
{
    std::vector<SGlyphFlattening> out(glyphs.GlyphCount());
    CCompositeWalk walk(glyphs);
    for (uint32_t g = 0; g < out.size(); ++g)
    {
        const SSubtree s = walk.Walk(g);
        // The product catches glyphs that pass the single limits: 5000 points times 1000
        // references is 5,000,000, above the 4,194,304 allowed. It is taken in 64 bits, since the
        // points alone may reach 2^31.
        out[g].cut = s.dropsPart || s.height > static_cast<uint32_t>(kMaxComponentDepth) ||
                     s.visits > kMaxComponentVisits || uint64_t{s.points} * s.visits > kMaxComponentWork;
        out[g].points = s.points;
        out[g].visits = s.visits;
    }
    return out;
}

COutlineAccount::COutlineAccount(const std::vector<SGlyphFlattening>& glyphs, uint64_t budget)
    : mReasons(glyphs.size(), EOutlineLeftOut::kKept), mBudget(budget)
{
    // Glyphs that are cut or too large are not charged, which leaves their share of the budget to
    // later glyphs.
    for (size_t g = 0; g < glyphs.size(); ++g)
    {
        if (glyphs[g].cut)
            mReasons[g] = EOutlineLeftOut::kCut;
        else if (glyphs[g].points > kMaxGlyphOutlinePoints)
            mReasons[g] = EOutlineLeftOut::kTooManyPoints;
        else
            Take(static_cast<uint32_t>(g), glyphs[g].Cost());
    }
}

EOutlineLeftOut COutlineAccount::Reason(uint32_t glyph) const
{
    // A glyph past the end of the list has had no reason recorded, so it counts as kept.
    return glyph < mReasons.size() ? mReasons[glyph] : EOutlineLeftOut::kKept;
}

void COutlineAccount::LeaveOut(uint32_t glyph, EOutlineLeftOut why)
{
    // Grows the list on demand, for an account that began without glyphs; the ids skipped over are
    // filled in as kept.
    if (glyph >= mReasons.size())
        mReasons.resize(size_t{glyph} + 1, EOutlineLeftOut::kKept);
    mReasons[glyph] = why;
}

bool COutlineAccount::Take(uint32_t glyph, uint64_t cost)
{
    if (IsLeftOut(glyph))
        return false;
    // A glyph without an outline costs nothing, and loses nothing.
    if (cost == 0)
        return true;
    // The first glyph that does not fit closes the account. With a budget of 100 and costs of 60,
    // 50, 10 and 0, the first is kept, the second and third are left out although 10 would still
    // fit, and the fourth is kept because it costs nothing. Testing mSpent first keeps the
    // unsigned subtraction from wrapping.
    if (mExhausted || mSpent > mBudget || cost > mBudget - mSpent)
    {
        mExhausted = true;
        LeaveOut(glyph, EOutlineLeftOut::kPastFontBudget);
        return false;
    }
    mSpent += cost;
    return true;
}

bool COutlineAccount::LeaveOutUnread(uint32_t glyph)
{
    if (!mExhausted)
        return false;
    // An earlier reason, such as too many points, is not overwritten; the answer is true either
    // way.
    if (!IsLeftOut(glyph))
        LeaveOut(glyph, EOutlineLeftOut::kPastFontBudget);
    return true;
}

void COutlineAccount::LeaveOutPastBudget(uint32_t glyph)
{
    // Only the reason is recorded: mSpent and mExhausted stay as they are.
    LeaveOut(glyph, EOutlineLeftOut::kPastFontBudget);
}

size_t COutlineAccount::Count(EOutlineLeftOut why) const
{
    return static_cast<size_t>(std::count(mReasons.begin(), mReasons.end(), why));
}

std::string COutlineAccount::Describe(const std::function<std::string(uint32_t)>& name) const
{
    std::vector<uint32_t> cut, large, past;
    // Runs in id order, so past.front() below is the lowest glyph left out for the budget, the one
    // that the warning names.
    for (uint32_t g = 0; g < mReasons.size(); ++g)
        switch (mReasons[g])
        {
        case EOutlineLeftOut::kCut: cut.push_back(g); break;
        case EOutlineLeftOut::kTooManyPoints: large.push_back(g); break;
        case EOutlineLeftOut::kPastFontBudget: past.push_back(g); break;
        case EOutlineLeftOut::kKept: break;
        }
    std::string text;
    const auto add = [&text](const std::string& line) { text += (text.empty() ? "" : "\n") + line; };
    if (!cut.empty())
        add(kCutText + GlyphNameList(cut, name) + ".");
    if (!large.empty())
        add("These glyphs hold more than " + std::to_string(kMaxGlyphOutlinePoints) +
            " points and were left empty: " + GlyphNameList(large, name) + ".");
    if (!past.empty())
    {
        std::string first = name ? name(past.front()) : std::string();
        if (first.empty())
            first = "glyph " + std::to_string(past.front());
        add("The outlines of " + std::to_string(past.size()) + (past.size() == 1 ? " glyph" : " glyphs") +
            ", from " + first + " on, were left out: with them the font's outlines would hold more than the " +
            std::to_string(mBudget) + " points and components that a font of its size may hold.");
    }
    return text;
}
