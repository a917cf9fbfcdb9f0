/*
 * Keeps kerning values in a two-level table: records ordered by left glyph number, whose pairs are
 * ordered by right glyph number. Look-ups are binary searches at both levels, so code that adds or
 * renumbers entries must preserve that order or restore it with SortAll. Glyphs are known here
 * only by number, so the table has to be adjusted whenever glyphs are inserted, removed or
 * reordered. In a stream the pairs travel as numbers; as font properties they travel as text with
 * glyph keys, which is first collected and later resolved against the font's glyphs.
 */
#include "bmpfont/CKerningList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CPropertiesList.h"
#include "bmpfont/FontStreamFormat.h"
#include "core/Rounding.h"


// Position of the first pair whose right glyph is not below the given one, which is also where a
// new pair belongs. With right glyphs 3 and 7, asking for 5 gives 1 and asking for 9 gives 2, the
// end.
size_t CKerningPairs::LowerBound(int32_t right) const
{
    auto it = std::lower_bound(pairs.begin(), pairs.end(), right,
                               [](const SKerningListRecord& r, int32_t key) { return r.right < key; });
    return static_cast<size_t>(it - pairs.begin());
}

int32_t CKerningPairs::FindPair(int32_t right) const
{
    size_t i = LowerBound(right);
    if (i < pairs.size() && pairs[i].right == right)
        return static_cast<int32_t>(i);
    return -1;
}

CKerningList::CKerningList() = default;
CKerningList::CKerningList(const CKerningList& other) = default;
CKerningList& CKerningList::operator=(const CKerningList& other) = default;
CKerningList::~CKerningList() = default;

void CKerningList::Clear()
{
    mRecords.clear();
}

// Counts the pairs when total is true, otherwise the left-glyph records, which include records
// without pairs.
int32_t CKerningList::GetCount(bool total) const
{
    if (!total)
        return static_cast<int32_t>(mRecords.size());
    size_t n = 0;
    for (const auto& r : mRecords)
        n += r.pairs.size();
    return static_cast<int32_t>(n);
}

// The result is an index into mRecords, good only until a record is inserted or erased. -1 means
// no record, and a left of -1 finds nothing.
int32_t CKerningList::FindRecord(int32_t left) const
{
    if (left == -1)
        return -1;
    auto it = std::lower_bound(mRecords.begin(), mRecords.end(), left,
                               [](const CKerningPairs& r, int32_t key) { return r.left < key; });
    if (it != mRecords.end() && it->left == left)
        return static_cast<int32_t>(it - mRecords.begin());
    return -1;
}

bool CKerningList::HasPair(int32_t left, int32_t right) const
{
    int32_t r = FindRecord(left);
    return r >= 0 && mRecords[r].FindPair(right) >= 0;
}

// A missing pair gives 0, just like a pair stored with value 0; HasPair tells the two apart.
int32_t CKerningList::GetPair(int32_t left, int32_t right) const
{
    if (right < 0)
        return 0;
    int32_t r = FindRecord(left);
    if (r < 0)
        return 0;
    int32_t p = mRecords[r].FindPair(right);
    return p < 0 ? 0 : mRecords[r].pairs[p].value;
}

// Returns 1 when a pair was added and 0 when an existing one got a new value, so callers can keep
// count. A value of 0 is stored like any other and does not remove the pair.
int32_t CKerningList::SetPair(int32_t left, int32_t right, int32_t value)
{
    auto it = std::lower_bound(mRecords.begin(), mRecords.end(), left,
                               [](const CKerningPairs& r, int32_t key) { return r.left < key; });
    if (it == mRecords.end() || it->left != left)
    {
        CKerningPairs rec;
        rec.left = left;
        it = mRecords.insert(it, std::move(rec));
    }
    size_t i = it->LowerBound(right);
    if (i < it->pairs.size() && it->pairs[i].right == right)
    {
        it->pairs[i].value = value;
        return 0;
    }
    it->pairs.insert(it->pairs.begin() + static_cast<ptrdiff_t>(i), SKerningListRecord{right, value});
    return 1;
}

// A right of -1 drops all pairs of the left glyph. A record left without pairs goes too.
void CKerningList::RemovePair(int32_t left, int32_t right)
{
    int32_t r = FindRecord(left);
    if (r < 0)
        return;
    auto& rec = mRecords[r];
    if (right == -1)
        rec.pairs.clear();
    else
    {
        int32_t p = rec.FindPair(right);
        if (p >= 0)
            rec.pairs.erase(rec.pairs.begin() + p);
    }
    if (rec.pairs.empty())
        mRecords.erase(mRecords.begin() + r);
}

// Follows the removal of glyph n from the font: its own record and the pairs with it on the right
// go, then higher numbers move down by one. Removing 5 turns the pair 4, 6 into 4, 5. A record
// that loses its last pair here stays, empty.
void CKerningList::RemoveGlyph(int32_t n)
{
    int32_t r = FindRecord(n);
    if (r >= 0)
        mRecords.erase(mRecords.begin() + r);
    for (auto& rec : mRecords)
    {
        // The pair with n must be erased before the shift; otherwise n + 1 would become n and the
        // two could not be told apart.
        int32_t p = rec.FindPair(n);
        if (p >= 0)
            rec.pairs.erase(rec.pairs.begin() + p);
        if (rec.left > n)
            rec.left--;
        for (auto& pr : rec.pairs)
            if (pr.right > n)
                pr.right--;
    }
}

// Makes room for a glyph inserted at n: numbers from n upwards grow by one. The order survives, as
// everything at or above n moves by the same amount.
void CKerningList::ShiftFrom(int32_t n)
{
    for (auto& rec : mRecords)
    {
        if (rec.left >= n)
            rec.left++;
        for (auto& pr : rec.pairs)
            if (pr.right >= n)
                pr.right++;
    }
}

void CKerningList::SortAll()
{
    for (auto& rec : mRecords)
        std::sort(rec.pairs.begin(), rec.pairs.end(),
                  [](const SKerningListRecord& a, const SKerningListRecord& b) { return a.right < b.right; });
    std::sort(mRecords.begin(), mRecords.end(),
              [](const CKerningPairs& a, const CKerningPairs& b) { return a.left < b.left; });
}

// Renumbers by table, where table[old] is the new number. A negative entry, or a glyph outside 0
// .. count - 1, drops the record or pair concerned.
void CKerningList::Remap(const int32_t* table, int32_t count)
{
    auto map = [&](int32_t g) -> int32_t { return (g >= 0 && g < count) ? table[g] : -1; };
    std::vector<CKerningPairs> out;
    out.reserve(mRecords.size());
    for (auto& rec : mRecords)
    {
        CKerningPairs n;
        n.left = map(rec.left);
        if (n.left < 0)
            continue;
        for (auto& pr : rec.pairs)
        {
            int32_t r = map(pr.right);
            if (r >= 0)
                n.pairs.push_back({r, pr.value});
        }
        out.push_back(std::move(n));
    }
    mRecords = std::move(out);
    // The table may permute the numbers, so both levels have to be sorted again before the next
    // binary search.
    SortAll();
}

// Removes pairs whose magnitude is below the threshold: with 5, a value of -4 goes while 5 and -5
// stay. Returns whether anything went; emptied records remain.
bool CKerningList::RemoveSmallPairs(int32_t threshold)
{
    bool any = false;
    for (auto& rec : mRecords)
    {
        auto end = std::remove_if(rec.pairs.begin(), rec.pairs.end(), [&](const SKerningListRecord& p) {
            // Widened to 64 bits because the magnitude of INT32_MIN does not fit in 32.
            return std::llabs(static_cast<long long>(p.value)) < threshold;
        });
        if (end != rec.pairs.end())
        {
            any = true;
            rec.pairs.erase(end, rec.pairs.end());
        }
    }
    return any;
}

// Reduces the table to the n pairs of greatest magnitude. Pairs of value 0 don't count towards n,
// and when n is negative or covers all the others, nothing changes and the result is false.
bool CKerningList::KeepStrongestPairs(int32_t n)
{
    if (GetCount(true) == 0)
        return false;
    struct Triple
    {
        int32_t value, left, right;
    };
    std::vector<Triple> triples;
    for (const auto& rec : mRecords)
        for (const auto& p : rec.pairs)
            if (p.value != 0)
                triples.push_back({p.value, rec.left, p.right});
    if (n < 0 || static_cast<size_t>(n) >= triples.size())
        return false;
    // The triples were collected in left, right order, and the stable sort keeps that order among
    // equal magnitudes. Of -50, 30, -30 and 10 with n = 2, -50 and 30 remain.
    std::stable_sort(triples.begin(), triples.end(), [](const Triple& a, const Triple& b) {
        return std::llabs(static_cast<long long>(a.value)) > std::llabs(static_cast<long long>(b.value));
    });
    Clear();
    for (int32_t i = 0; i < n; ++i)
        SetPair(triples[i].left, triples[i].right, triples[i].value);
    return true;
}

void CKerningList::Scale(double factor)
{
    for (auto& rec : mRecords)
    {
        for (auto& p : rec.pairs)
        {
            // Clamped while still a double, since converting a value outside the int32_t range is
            // undefined.
            double v = RoundHalfDown(static_cast<double>(p.value) * factor);
            if (v > INT32_MAX)
                v = INT32_MAX;
            if (v < INT32_MIN)
                v = INT32_MIN;
            p.value = static_cast<int32_t>(v);
        }
        // Small values can round to 0 and then have no effect, so they are dropped, followed by
        // records without pairs.
        rec.pairs.erase(std::remove_if(rec.pairs.begin(), rec.pairs.end(),
                                       [](const SKerningListRecord& p) { return p.value == 0; }),
                        rec.pairs.end());
    }
    mRecords.erase(std::remove_if(mRecords.begin(), mRecords.end(),
                                  [](const CKerningPairs& r) { return r.pairs.empty(); }),
                   mRecords.end());
}

// Takes over the records only; property lines waiting in mPending are left as they are on both
// sides.
void CKerningList::Assign(const CKerningList& other)
{
    if (&other == this)
        return;
    mRecords = other.mRecords;
}

// Adds the other list's pairs with both glyph numbers raised by offset: with 100, the pair 3, 7
// becomes 103, 107. Pairs already present take the incoming value.
void CKerningList::AppendFrom(const CKerningList& other, int32_t offset)
{
    // Working on a copy leaves the other list unchanged and lets a list be appended to itself,
    // where SetPair would otherwise alter the vector being walked.
    std::vector<CKerningPairs> copy = other.mRecords;
    for (auto& rec : copy)
    {
        rec.left += offset;
        for (auto& p : rec.pairs)
            p.right += offset;
        for (auto& p : rec.pairs)
            SetPair(rec.left, p.right, p.value);
        if (rec.pairs.empty() && FindRecord(rec.left) < 0)
        {
            auto it = std::lower_bound(mRecords.begin(), mRecords.end(), rec.left,
                                       [](const CKerningPairs& r, int32_t key) { return r.left < key; });
            mRecords.insert(it, rec);
        }
    }
}

// Layout: record count, then for each record the left glyph, its pair count and the right glyph
// and value of each pair. Read expects the same order.
void CKerningList::Write(LStream& stream) const
{
    PutU32(stream, static_cast<uint32_t>(mRecords.size()));
    for (const auto& rec : mRecords)
    {
        PutI32(stream, rec.left);
        PutU32(stream, static_cast<uint32_t>(rec.pairs.size()));
        for (const auto& p : rec.pairs)
        {
            PutI32(stream, p.right);
            PutI32(stream, p.value);
        }
    }
}

// Replaces the records. Pairs naming a glyph outside 0 .. glyphCount - 1 are skipped; a negative
// glyphCount accepts all numbers.
void CKerningList::Read(LStream& stream, int32_t glyphCount)
{
    Clear();
    uint32_t n = GetU32(stream);
    // Every record takes at least 8 bytes.
    CheckCount(stream, n, 8);
    auto inRange = [&](int32_t g) { return glyphCount < 0 || (g >= 0 && g < glyphCount); };
    for (uint32_t i = 0; i < n; ++i)
    {
        int32_t left = GetI32(stream);
        uint32_t m = GetU32(stream);
        CheckCount(stream, m, 8);
        bool keepLeft = inRange(left);
        bool created = false;
        for (uint32_t j = 0; j < m; ++j)
        {
            // Both numbers are read even for a pair that will be skipped, to keep the stream
            // position right. SetPair sorts the input as it comes, and a repeated pair keeps its
            // last value.
            int32_t right = GetI32(stream);
            int32_t value = GetI32(stream);
            if (keepLeft && inRange(right))
            {
                SetPair(left, right, value);
                created = true;
            }
        }
        if (keepLeft && !created && m == 0 && FindRecord(left) < 0)
        {
            // A stored record without pairs stays, as the writer made it.
            auto it = std::lower_bound(mRecords.begin(), mRecords.end(), left,
                                       [](const CKerningPairs& r, int32_t key) { return r.left < key; });
            CKerningPairs rec;
            rec.left = left;
            mRecords.insert(it, std::move(rec));
        }
    }
}

// Writes one property per pair as left key, right key and value, separated by spaces. Pairs whose
// glyph number has no glyph are left out.
void CKerningList::WriteProperties(const CBmpFont& font, CPropertiesList& properties) const
{
    const CGlyphsList& glyphs = font.GetGlyphs();
    for (const auto& rec : mRecords)
    {
        const CGlyph* left = glyphs.GetGlyph(rec.left);
        if (!left || rec.pairs.empty())
            continue;
        std::string leftKey = left->GetKey();
        for (const auto& p : rec.pairs)
        {
            const CGlyph* right = glyphs.GetGlyph(p.right);
            if (!right)
                continue;
            std::string line = leftKey + " " + right->GetKey() + " " + std::to_string(p.value);
            WriteStringProperty(properties, "KERNING_PAIR", line.c_str());
        }
    }
}

// Only stores the text, as its keys mean nothing until the glyphs can be looked up; ResolvePending
// does that. Returns false for other properties, so the caller can handle them.
bool CKerningList::AddPendingProperty(const char* key, const char* value)
{
    if (!key || std::strcmp(key, "KERNING_PAIR") != 0)
        return false;
    mPending.push_back(SetQuotedString(value));
    return true;
}

namespace
{
// Splits off the next whitespace-separated word.
bool NextWord(const std::string& text, size_t& pos, std::string& word)
{
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    size_t start = pos;
    while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    word.assign(text, start, pos - start);
    return !word.empty();
}

int32_t FindGlyphByKey(const CGlyphsList& glyphs, const std::string& key)
{
    std::string name;
    uint32_t value = 0;
    switch (ParseGlyphKey(key.c_str(), name, value))
    {
    case 1:
        // Values above 0xFFFF must be rejected before the cast, which would turn 0x10041 into
        // 0x0041 and find the wrong glyph.
        return value > 0xFFFF ? -1 : glyphs.FindByUnicode(static_cast<uint16_t>(value)).glyph;
    case 2:
        return glyphs.FindByName(name.c_str()).glyph;
    default:
        return -1;
    }
}
} // namespace

// Turns the collected lines into pairs, so the font's glyphs must be in place with their names and
// Unicode values. Lines with fewer than three words, an unreadable value or an unknown glyph are
// dropped.
void CKerningList::ResolvePending(CBmpFont& font)
{
    std::vector<std::string> pending;
    // The swap empties mPending at once, so a second call does not apply the same lines again.
    pending.swap(mPending);
    CGlyphsList& glyphs = font.GetGlyphs();
    for (const auto& text : pending)
    {
        size_t pos = 0;
        std::string a, b, v;
        if (!NextWord(text, pos, a) || !NextWord(text, pos, b) || !NextWord(text, pos, v))
            continue;
        int32_t value = 0;
        if (!ParseDecimal(v.c_str(), value))
            continue;
        int32_t left = FindGlyphByKey(glyphs, a);
        int32_t right = FindGlyphByKey(glyphs, b);
        if (left >= 0 && right >= 0)
            SetPair(left, right, value);
    }
}
