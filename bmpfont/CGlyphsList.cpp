/*
 * Owns a font's glyphs in order and offers look-ups, searches, measures, bulk edits and stream
 * records for them. A glyph's number is its position in mGlyphs, and both the Unicode index and
 * the kerning pairs store such numbers, so inserting, removing and reordering have to renumber
 * both. The index is filled at the first look-up and again after an edit has marked it stale;
 * bounds are cached in the same way behind two flags. The stream methods come in pairs that must
 * agree on field order, and kerning is read after the glyphs because it needs their count.
 */
#include "bmpfont/CGlyphsList.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CPropertiesList.h"
#include "bmpfont/CUnicodeMap.h"
#include "bmpfont/FontStreamFormat.h"
#include "bmpfont/GlyphNames.h"
#include "core/BitSet.h"
#include "core/Errors.h"
#include "core/LStream.h"
#include "core/TextUtilities.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CColorQuantizator.h"
#include "pixmap/CPixMap.h"

// ---------------------------------------------------------------- Unicode index

// The table is made on the first look-up: a font that is only read and
// written never pays for it. Without a table the index is not valid, so the
// edits below have nothing to keep up to date.
SUnicodeIndex::SUnicodeIndex(CGlyphsListBase* o) : owner(o) {}

// The high byte picks the page and the low byte the slot: 0x0416 is slot 0x16 of page 0x04. A
// missing page means none of its 256 values has a glyph. The table itself must exist, which
// callers check.
int32_t SUnicodeIndex::Get(uint16_t u) const
{
    const std::unique_ptr<Page>& page = (*pages)[u >> 8];
    return page ? (*page)[u & 0xFF] : -1;
}

int32_t& SUnicodeIndex::Slot(uint16_t u)
{
    // Pages appear only when one of their values is stored; -1 fills them because 0 is a real
    // glyph number.
    std::unique_ptr<Page>& page = (*pages)[u >> 8];
    if (!page)
    {
        page = std::make_unique<Page>();
        page->fill(-1);
    }
    return (*page)[u & 0xFF];
}

// Calls visit(u, glyph number) for every value that has a glyph; visit may
// change the number.
template <class Visit> void SUnicodeIndex::ForEachEntry(Visit visit)
{
    if (!pages)
        return;
    for (size_t p = 0; p < pages->size(); ++p)
        if (const std::unique_ptr<Page>& page = (*pages)[p])
            for (size_t i = 0; i < page->size(); ++i)
                if ((*page)[i] != -1 && (p << 8 | i) != 0xFFFF)
                    visit(static_cast<uint16_t>(p << 8 | i), (*page)[i]);
}

void SUnicodeIndex::Reset()
{
    if (pages)
        for (std::unique_ptr<Page>& page : *pages)
            if (page)
                page->fill(-1);
    valid = false;
}

void SUnicodeIndex::EnsureValid()
{
    if (!valid && owner)
    {
        // The table has to exist before the fill, as AddGlyph does nothing without it, and valid
        // is set last because the fill begins with Reset, which clears it.
        if (!pages)
            pages = std::make_unique<std::array<std::unique_ptr<Page>, 256>>();
        owner->FillUnicodeMap(*this);
        valid = true;
    }
}

int32_t SUnicodeIndex::Lookup(uint16_t u)
{
    EnsureValid();
    return pages ? Get(u) : -1;
}

void SUnicodeIndex::AddGlyph(int32_t n, const CGlyph& glyph)
{
    if (!pages)
        return;
    for (int32_t i = 0, c = glyph.GetUnicodeCount(); i < c; ++i)
    {
        uint16_t u = glyph.GetUnicodeAt(i);
        if (u == 0xFFFF)
            continue;
        int32_t& slot = Slot(u);
        // The fill goes through ascending numbers and the last glyph with a value wins: if 2 and 7
        // share 0041, it maps to 7. A glyph inserted into a valid index may be the lower of the
        // two, so a clash marks the index stale and the next look-up settles it. During the fill
        // valid is false and the slot is simply overwritten.
        if (valid && slot != -1 && slot != n)
            valid = false;
        slot = n;
    }
}

void SUnicodeIndex::RemoveGlyph(int32_t n, const CGlyph& glyph)
{
    if (!pages)
        return;
    for (int32_t i = 0, c = glyph.GetUnicodeCount(); i < c; ++i)
    {
        uint16_t u = glyph.GetUnicodeAt(i);
        // Only slots that name this glyph are emptied. Another glyph may hold the same value,
        // hidden until now, so the index goes stale and the next fill finds it.
        if (u != 0xFFFF && Get(u) == n)
        {
            Slot(u) = -1;
            valid = false;
        }
    }
}

void SUnicodeIndex::Shift(int32_t from, int32_t delta)
{
    // Shift(3, 1) turns 5 into 6 and leaves 2; empty slots aren't visited.
    ForEachEntry([&](uint16_t, int32_t& g) {
        if (g >= from)
            g += delta;
    });
}

void SUnicodeIndex::Remap(const int32_t* map, int32_t count)
{
    // The new number of glyph g is map[g]; a number outside the map loses its entry.
    ForEachEntry([&](uint16_t, int32_t& g) { g = (g >= 0 && g < count) ? map[g] : -1; });
}

int32_t SUnicodeIndex::CollectCodes(CUnicodeMap& set)
{
    EnsureValid();
    int32_t n = 0;
    ForEachEntry([&](uint16_t u, int32_t&) {
        set.Set(static_cast<uint32_t>(u));
        ++n;
    });
    return n;
}

void SUnicodeIndex::MarkMappedGlyphs(BitSet& set)
{
    EnsureValid();
    const int32_t size = set.GetSize();
    // A glyph whose values all went to later glyphs has no slot and isn't marked.
    ForEachEntry([&](uint16_t, int32_t& g) {
        if (g >= 0 && g < size)
            set.SetBit(g);
    });
}

// ---------------------------------------------------------------- membership

CGlyphsList::CGlyphsList() : mIndex(this) {}

CGlyphsList::~CGlyphsList()
{
    for (CGlyph* g : mGlyphs)
    {
        // The glyph is cut loose from the list and the index before it is deleted, since its
        // destructor would otherwise report to the index.
        g->SetOwner(nullptr);
        g->DetachUnicodeIndex(&mIndex);
        delete g;
    }
}

void CGlyphsList::FillUnicodeMap(SUnicodeIndex& index)
{
    index.Reset();
    for (int32_t i = 0; i < GetCount(); ++i)
        index.AddGlyph(i, *mGlyphs[static_cast<size_t>(i)]);
}

CGlyph* CGlyphsList::GetGlyph(int32_t n) const
{
    // 0x7FFFFFFF stands for the last glyph; in an empty list it becomes -1 and gives null.
    if (n == 0x7FFFFFFF)
        n = GetCount() - 1;
    if (n < 0 || n >= GetCount())
        return nullptr;
    return mGlyphs[static_cast<size_t>(n)];
}

void CGlyphsList::Attach(CGlyph* glyph)
{
    glyph->SetUnicodeIndex(&mIndex);
    glyph->SetOwner(this);
    glyph->MarkMetricsChanged();
    mMetricsChanged = true;
    mOutlinesChanged = true;
}

void CGlyphsList::Detach(CGlyph* glyph)
{
    glyph->DetachUnicodeIndex(&mIndex);
    glyph->SetOwner(nullptr);
}

int32_t CGlyphsList::Append(CGlyph* glyph)
{
    if (!glyph)
        ThrowNilPointer();
    // The state is saved because attaching may mark the index stale, although AddGlyph then enters
    // the one new glyph itself. AddGlyph runs after the restore, so it can still clear valid on a
    // shared value.
    bool wasValid = mIndex.valid;
    Attach(glyph);
    mGlyphs.push_back(glyph);
    int32_t n = GetCount() - 1;
    mIndex.valid = wasValid;
    mIndex.AddGlyph(n, *glyph);
    return n;
}

int32_t CGlyphsList::InsertAt(int32_t n, CGlyph* glyph)
{
    if (!glyph)
        ThrowNilPointer();
    // -1 means the front; other numbers outside the list append, as does any insertion into an
    // empty list.
    if (n == -1)
        n = 0;
    if (n < 0 || n >= GetCount())
        return Append(glyph);
    bool wasValid = mIndex.valid;
    // Numbers from n up make room before the glyph goes in: inserting at 3 turns 3, 4, 5 into 4,
    // 5, 6, and the new glyph takes 3. Doing it after AddGlyph would move the new glyph's own
    // entries too.
    mIndex.Shift(n, 1);
    mKerning.ShiftFrom(n);
    Attach(glyph);
    mGlyphs.insert(mGlyphs.begin() + n, glyph);
    mIndex.valid = wasValid;
    mIndex.AddGlyph(n, *glyph);
    return n;
}

CGlyph* CGlyphsList::RemoveAt(int32_t n)
{
    if (n < 0 || n >= GetCount())
        return nullptr;
    CGlyph* g = mGlyphs[static_cast<size_t>(n)];
    // The glyph's slots are emptied while n still names it; then higher numbers drop by one, so
    // with 3 removed 5 becomes 4. The returned glyph belongs to the caller, who has to delete it.
    mIndex.RemoveGlyph(n, *g);
    mIndex.valid = false;
    mIndex.Shift(n + 1, -1);
    Detach(g);
    mGlyphs.erase(mGlyphs.begin() + n);
    mKerning.RemoveGlyph(n);
    mMetricsChanged = true;
    mOutlinesChanged = true;
    return g;
}

void CGlyphsList::DeleteAt(int32_t n)
{
    delete RemoveAt(n);
}

void CGlyphsList::DeleteGlyphs(const GlyphIndexesArray& numbers)
{
    // Going down from the highest keeps the remaining numbers right, and SortUnique stops a
    // repeated one from hitting the glyph that moved into its place: 5, 2, 5 deletes 5 and then 2.
    GlyphIndexesArray sorted(numbers.Data(), numbers.GetCount());
    sorted.SortUnique();
    for (int32_t i = sorted.GetCount() - 1; i >= 0; --i)
        DeleteAt(sorted[i]);
}

void CGlyphsList::Clear()
{
    for (CGlyph* g : mGlyphs)
    {
        Detach(g);
        delete g;
    }
    mGlyphs.clear();
    mIndex.Reset();
    mKerning.Clear();
    mMetricsChanged = true;
    mOutlinesChanged = true;
}

void CGlyphsList::Reserve(int32_t n)
{
    if (n > 0 && n < 65536)
        mGlyphs.reserve(static_cast<size_t>(n));
}

void CGlyphsList::Copy(const CGlyphsList& other)
{
    if (&other == this)
        return;
    Clear();
    Reserve(other.GetCount());
    for (const CGlyph* g : other.mGlyphs)
        Append(new CGlyph(g, nullptr, nullptr, true, false));
    mKerning.Assign(other.mKerning);
}

void CGlyphsList::AppendTo(CGlyphsList& target, CPixMap* sourceWork, CPixMap* targetWork) const
{
    // Taken before the copies go in, since it is what the kerning numbers grow by: with 10 glyphs
    // in target the pair (1, 2) becomes (11, 12).
    int32_t offset = target.GetCount();
    std::vector<CGlyph*> copies;
    for (const CGlyph* g : mGlyphs)
        target.Append(new CGlyph(g, sourceWork, targetWork, true, false));
    target.mKerning.AppendFrom(mKerning, offset);
}

void CGlyphsList::Reorder(const GlyphIndexesArray& order)
{
    int32_t n = GetCount();
    if (order.GetCount() != n)
        ThrowAssert();
    // The new place of glyph i is order[i], and the whole array is checked to be a permutation
    // before anything moves, so a refusal leaves the list intact. With order 2, 0, 1 glyph 0 goes
    // to place 2, glyph 1 to place 0 and glyph 2 to place 1.
    std::vector<char> seen(static_cast<size_t>(n), 0);
    for (int32_t i = 0; i < n; ++i)
    {
        int32_t t = order[i];
        if (t < 0 || t >= n || seen[static_cast<size_t>(t)])
            ThrowAssert();
        seen[static_cast<size_t>(t)] = 1;
    }
    std::vector<CGlyph*> moved(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        moved[static_cast<size_t>(order[i])] = mGlyphs[static_cast<size_t>(i)];
    mGlyphs.swap(moved);
    mIndex.Remap(order.Data(), n);
    mKerning.Remap(order.Data(), n);
}

// ---------------------------------------------------------------- lookups

GlyphIndexEx CGlyphsList::FindByUnicode(uint16_t u) const
{
    if (u == 0xFFFF)
        return {};
    auto& index = const_cast<SUnicodeIndex&>(mIndex);
    int32_t n = index.Lookup(u);
    const CGlyph* g = GetGlyph(n);
    // GetGlyph would take 0x7FFFFFFF as the last glyph, so that number must not pass as a hit.
    if (!g || n == 0x7FFFFFFF)
        return {};
    int32_t slot = g->FindUnicode(u);
    return {n, static_cast<uint16_t>(slot < 0 ? 0 : slot)};
}

CGlyph* CGlyphsList::GetGlyphByUnicode(uint16_t u) const
{
    return GetGlyph(FindByUnicode(u).glyph);
}

GlyphIndexEx CGlyphsList::FindByName(const char* text) const
{
    if (!text)
        return {};
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        const char* n = mGlyphs[static_cast<size_t>(i)]->GetRawName();
        if (!n)
            n = "";
        if (n[0] == text[0] && std::strcmp(n, text) == 0)
            return {i, 0};
    }
    return {};
}

CGlyph* CGlyphsList::GetGlyphByName(const char* text) const
{
    return GetGlyph(FindByName(text).glyph);
}

GlyphIndexEx CGlyphsList::FindByKey(const char* key) const
{
    std::string name;
    uint32_t value = 0;
    switch (ParseGlyphKey(key, name, value))
    {
    case 1:
        // The index takes 16 bits: without the test a key of 0x10041 would be cut to 0x0041 and
        // find the wrong glyph.
        return value >= 0xFFFF ? GlyphIndexEx{} : FindByUnicode(static_cast<uint16_t>(value));
    case 2:
        return FindByName(name.c_str());
    default:
        return {};
    }
}

GlyphIndexEx CGlyphsList::FindByNamePrefix(const char* text) const
{
    if (!text)
        return {};
    GlyphIndexEx exact = FindByName(text);
    if (exact.glyph >= 0)
        return exact;
    size_t len = std::strlen(text);
    int32_t best = -1;
    size_t bestLen = 0;
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        const char* n = mGlyphs[static_cast<size_t>(i)]->GetRawName();
        if (!n)
            continue;
        size_t nl = std::strlen(n);
        // The shortest name that begins with text wins, the earlier glyph on a tie: with Aacute
        // and AE in the list, A finds AE.
        if (nl > len && std::strncmp(n, text, len) == 0 && (best < 0 || nl < bestLen))
        {
            best = i;
            bestLen = nl;
        }
    }
    return {best, 0};
}

GlyphIndexEx CGlyphsList::FindByUnicodeOrFree(uint16_t u, const BitSet* used) const
{
    if (u != 0xFFFF)
    {
        GlyphIndexEx r = FindByUnicode(u);
        if (r.glyph >= 0)
            return r;
    }
    // With no glyph for u, the first one without any Unicode value that isn't marked in used is
    // offered. Numbers beyond the end of used count as free.
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        if (mGlyphs[static_cast<size_t>(i)]->HasUnicode())
            continue;
        if (used && i < used->GetSize() && const_cast<BitSet*>(used)->TestBit(i))
            continue;
        return {i, 0};
    }
    return {};
}

// Field 0 searches names, 1 Unicode values and 2 to 5 metrics. Comparison codes differ: for names
// and values 0 is begins with, 1 equal, 2 below and 3 above, while for metrics 0 is equal, 1 below
// and 2 above. Matches are added behind what numbers already holds.
bool CGlyphsList::FindGlyphs(int32_t field, int32_t comparison, const char* text, GlyphIndexesArray& numbers) const
{
    std::string t(text ? text : "");
    if (field == 0)
    {
        for (int32_t i = 0; i < GetCount(); ++i)
        {
            const char* n = mGlyphs[static_cast<size_t>(i)]->GetRawName();
            std::string name(n ? n : "");
            int c = std::strcmp(name.c_str(), t.c_str());
            bool match = false;
            switch (comparison)
            {
            case 0: match = name.size() >= t.size() && name.compare(0, t.size(), t) == 0; break;
            case 1: match = c == 0; break;
            case 2: match = c < 0; break;
            case 3: match = c > 0; break;
            default: break;
            }
            if (match)
                numbers.Add(i);
        }
    }
    else if (field == 1)
    {
        // Text without a hexadecimal digit leaves 0xFFFF, which equals no stored value and lies
        // above them all, so equal finds nothing and below finds each glyph that has a value.
        uint32_t value = 0xFFFF;
        {
            const char* p = t.c_str();
            while (*p == ' ' || *p == '\t')
                ++p;
            if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0)
                p += 2;
            if (HexDigit(*p) >= 0)
            {
                uint64_t v = 0;
                for (; HexDigit(*p) >= 0; ++p)
                    v = std::min<uint64_t>(v * 16 + static_cast<uint64_t>(HexDigit(*p)), 0xFFFFFFFFu);
                value = static_cast<uint32_t>(v);
            }
        }
        std::string upper = t;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (int32_t i = 0; i < GetCount(); ++i)
        {
            const CGlyph* g = mGlyphs[static_cast<size_t>(i)];
            bool match = false;
            // One matching value is enough. The loop has to stop there, since the next value would
            // overwrite the result.
            for (int32_t k = 0, c = g->GetUnicodeCount(); k < c && !match; ++k)
            {
                uint32_t u = g->GetUnicodeAt(k);
                char buf[16];
                std::snprintf(buf, sizeof buf, "%.4X", u);
                switch (comparison)
                {
                // The prefix test sets the text as typed, in upper case, against the four-digit
                // form: 00 finds 0000 to 00FF, while 41 finds 4100 to 41FF and not 0041.
                case 0: match = std::strlen(buf) >= upper.size() && std::strncmp(buf, upper.c_str(), upper.size()) == 0; break;
                case 1: match = u == value; break;
                case 2: match = u < value; break;
                case 3: match = u > value; break;
                default: break;
                }
            }
            if (match)
                numbers.Add(i);
        }
    }
    else if (field >= 2 && field <= 5)
    {
        int32_t number = 0;
        if (ParseDecimal(t.c_str(), number) && number != -1)
            for (int32_t i = 0; i < GetCount(); ++i)
            {
                const CGlyph* g = mGlyphs[static_cast<size_t>(i)];
                int32_t v = field == 2 ? g->GetAdvance()
                            : field == 3 ? g->GetYOffset() + g->GetHeight()
                            : field == 4 ? g->GetXOffset()
                                         : g->GetYOffset();
                bool match = comparison == 0 ? v == number : comparison == 1 ? v < number : comparison == 2 ? v > number : false;
                if (match)
                    numbers.Add(i);
            }
    }
    return !numbers.IsEmpty();
}

GlyphIndexEx CGlyphsList::IndexOfGlyph(const CGlyph* glyph) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (mGlyphs[static_cast<size_t>(i)] == glyph)
            return {i, 0};
    return {};
}

std::vector<const char*> CGlyphsList::GetSortedNames() const
{
    // The pointers lead into the glyphs' own names and hold only until a name changes or its glyph
    // goes. Sorting has to come before unique, which drops neighbours only.
    std::vector<const char*> names;
    for (const CGlyph* g : mGlyphs)
        if (g->GetRawName())
            names.push_back(g->GetRawName());
    std::sort(names.begin(), names.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    names.erase(std::unique(names.begin(), names.end(), [](const char* a, const char* b) { return std::strcmp(a, b) == 0; }),
                names.end());
    return names;
}

// ---------------------------------------------------------------- naming statistics

int32_t CGlyphsList::CountNameKinds(int32_t& hexNames, int32_t& knownNames, int32_t& unnamed, int32_t& withUnicode,
                                    int32_t& namedWithoutUnicode) const
{
    hexNames = knownNames = unnamed = withUnicode = namedWithoutUnicode = 0;
    int32_t named = 0;
    for (const CGlyph* g : mGlyphs)
    {
        const char* n = g->GetRawName();
        if (!n)
            ++unnamed;
        if (g->HasUnicode())
            ++withUnicode;
        if (!n)
            continue;
        ++named;
        if (!g->HasUnicode())
            ++namedWithoutUnicode;
        if (IsKnownGlyphName(n))
            ++knownNames;
        else
        {
            size_t len = std::strlen(n);
            // Among unknown names, those that end in four hexadecimal digits with something before
            // them count, as gl0041 would; 0041 alone doesn't.
            if (len > 4)
            {
                bool hex = true;
                for (size_t i = len - 4; i < len; ++i)
                    hex = hex && HexDigit(n[i]) >= 0;
                if (hex)
                    ++hexNames;
            }
        }
    }
    return named;
}

bool CGlyphsList::AssignUnicodesFromNames()
{
    int32_t hexNames, knownNames, unnamed, withUnicode, namedWithout;
    int32_t named = CountNameKinds(hexNames, knownNames, unnamed, withUnicode, namedWithout);
    // The names have to be mostly recognisable: 6 of 10 give 60 and pass, 119 of 200 give 59 after
    // the division and don't. Testing named for 0 first keeps the division valid.
    if (withUnicode == GetCount() || namedWithout == 0 || named == 0 ||
        static_cast<int64_t>(knownNames + hexNames) * 100 / named <= 59)
        return false;
    CUnicodeMap used;
    CollectUnicodes(used);
    bool any = false;
    for (CGlyph* g : mGlyphs)
    {
        if (g->HasUnicode() || !g->GetRawName())
            continue;
        uint32_t u = UnicodeOfGlyphName(g->GetRawName(), true);
        // A value is given once: used starts with the values in the index and grows with each one
        // handed out, so of two glyphs whose names mean the same character the first gets it.
        if (u < 0xFFFF && !used.Test(u))
        {
            g->AddUnicode(u);
            used.Set(u);
            any = true;
        }
    }
    return any;
}

void CGlyphsList::CollectNamedGlyphs(CSortedGlyphDataArray& sorted) const
{
    for (const CGlyph* g : mGlyphs)
        if (g->HasUnicode() && g->GetRawName())
            sorted.Merge(*g);
}

int32_t CGlyphsList::CollectUnicodes(CUnicodeMap& set) const
{
    return const_cast<SUnicodeIndex&>(mIndex).CollectCodes(set);
}

void CGlyphsList::MarkGlyphsWithUnicode(BitSet& set) const
{
    set.Resize(GetCount(), true);
    set.ClearAll();
    const_cast<SUnicodeIndex&>(mIndex).MarkMappedGlyphs(set);
}

// ---------------------------------------------------------------- measures

SFontBounds CGlyphsList::GetBounds()
{
    if (mMetricsChanged)
    {
        mBounds = ComputeBounds();
        mMetricsChanged = false;
    }
    return mBounds;
}

SFontBounds CGlyphsList::ComputeBounds()
{
    bool any = false;
    int32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    for (CGlyph* g : mGlyphs)
    {
        // DropEmptyBitmap may change the glyph, which is why measuring isn't const; a glyph for
        // which it returns true doesn't count in the box.
        if (g->DropEmptyBitmap())
            continue;
        int32_t x0 = g->GetXOffset(), y0 = g->GetYOffset();
        int32_t x1 = x0 + g->GetWidth(), y1 = y0 + g->GetHeight();
        // The first glyph sets the box, because starting from 0 would pull the origin in: spans 2
        // to 8 and 3 to 12 give offset 2 and width 10.
        if (!any)
        {
            xmin = x0, ymin = y0, xmax = x1, ymax = y1;
            any = true;
        }
        else
        {
            xmin = std::min(xmin, x0);
            ymin = std::min(ymin, y0);
            xmax = std::max(xmax, x1);
            ymax = std::max(ymax, y1);
        }
    }
    SFontBounds b;
    if (any)
    {
        b.width = static_cast<int16_t>(xmax - xmin);
        b.height = static_cast<int16_t>(ymax - ymin);
        b.xOffset = static_cast<int16_t>(xmin);
        b.yOffset = static_cast<int16_t>(ymin);
    }
    return b;
}

SOutlineBounds CGlyphsList::GetOutlineBounds()
{
    if (mOutlinesChanged)
    {
        SOutlineBounds b;
        for (const CGlyph* g : mGlyphs)
        {
            if (!g->HasOutline())
                continue;
            PixRect r;
            if (!g->GetOutline()->GetBounds(r))
                continue;
            b.left = std::min(b.left, r.left);
            b.top = std::min(b.top, r.top);
            b.right = std::max(b.right, r.right);
            b.bottom = std::max(b.bottom, r.bottom);
        }
        mOutlineBounds = b;
        mOutlinesChanged = false;
    }
    return mOutlineBounds;
}

void CGlyphsList::GetMinSideBearings(int32_t& lsb, int32_t& rsb) const
{
    bool any = false;
    lsb = rsb = 0;
    for (const CGlyph* g : mGlyphs)
    {
        if (!g->HasBitmap() || g->GetWidth() == 0 || g->GetHeight() == 0)
            continue;
        int32_t l = g->GetXOffset();
        // What is left of the advance to the right of the bitmap: advance 10, width 7 and offset 1
        // leave 2. A negative result means the bitmap reaches past the advance.
        int32_t r = g->GetAdvance() - g->GetWidth() - g->GetXOffset();
        if (!any)
            lsb = l, rsb = r, any = true;
        else
            lsb = std::min(lsb, l), rsb = std::min(rsb, r);
    }
}

PixColorTable* CGlyphsList::FeedColours(CPixMap& work, int32_t depth, int32_t quality, CColorQuantizator& collector,
                                        const CPixMap* extra, const RGBAColor& background) const
{
    if (depth < 1 || depth > 8)
        return nullptr;
    for (CGlyph* g : mGlyphs)
    {
        if (!g->HasBitmap())
            continue;
        g->GetPixMap(work, false);
        collector.LearnFromPixMap(work, background);
        work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    }
    if (extra && !extra->IsEmpty())
        collector.LearnFromPixMap(*extra, background);
    return collector.BuildColorTable(static_cast<int16_t>(1 << depth), static_cast<int16_t>(quality), background);
}

int64_t CGlyphsList::GetTotalBitmapArea() const
{
    int64_t a = 0;
    // Widening before the product matters, as 65535 * 65535 doesn't fit in a signed 32-bit number.
    for (const CGlyph* g : mGlyphs)
        a += static_cast<int64_t>(g->GetWidth()) * g->GetHeight();
    return a;
}

int32_t CGlyphsList::GetAverageAdvanceX10() const
{
    if (mGlyphs.empty())
        return 0;
    int64_t s = 0;
    for (const CGlyph* g : mGlyphs)
        s += g->GetAdvance();
    // Multiplying first keeps a tenth: advances 5, 6 and 6 give 170 / 3 = 56, that is 5.6.
    return static_cast<int32_t>(10 * s / GetCount());
}

int32_t CGlyphsList::GetAverageScalableWidthX10() const
{
    if (mGlyphs.empty())
        return 0;
    int64_t s = 0;
    for (const CGlyph* g : mGlyphs)
        s += g->GetScalableWidth();
    return static_cast<int32_t>(10 * s / GetCount());
}

int32_t CGlyphsList::GetMaxAdvance(bool onlyWithUnicode) const
{
    int32_t m = 0;
    for (const CGlyph* g : mGlyphs)
        if (!onlyWithUnicode || g->HasUnicode())
            m = std::max<int32_t>(m, g->GetAdvance());
    return m;
}

bool CGlyphsList::HasOutlines() const
{
    return std::any_of(mGlyphs.begin(), mGlyphs.end(), [](const CGlyph* g) { return g->HasOutline(); });
}

bool CGlyphsList::HasUnicodes() const
{
    return std::any_of(mGlyphs.begin(), mGlyphs.end(), [](const CGlyph* g) { return g->HasUnicode(); });
}

bool CGlyphsList::HasNames() const
{
    return std::any_of(mGlyphs.begin(), mGlyphs.end(), [](const CGlyph* g) { return g->GetRawName() != nullptr; });
}

bool CGlyphsList::HasVaryingAlpha(CPixMap& work) const
{
    for (CGlyph* g : mGlyphs)
    {
        if (!g->HasBitmap())
            continue;
        g->GetPixMap(work, false);
        bool varying = work.HasVaryingAlpha();
        work.SetData(nullptr, 0, 0, 0, 0, 0, false);
        if (varying)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- bulk operations

void CGlyphsList::ChangeDepth(uint16_t depth, const CColorTable* table, bool dither, uint32_t colourKey,
                              const ThresholdSettings& threshold, CPixMap& work)
{
    for (CGlyph* g : mGlyphs)
        g->ChangeDepth(depth, table, dither, colourKey, threshold, work);
}

void CGlyphsList::ShiftYOffsets(int32_t dy)
{
    if (dy == 0)
        return;
    for (CGlyph* g : mGlyphs)
        g->ShiftYOffset(dy);
}

void CGlyphsList::ShiftXOffsets(const CBmpFont& font, int32_t dx)
{
    if (dx == 0)
        return;
    for (CGlyph* g : mGlyphs)
        g->ShiftXOffset(font, dx);
}

void CGlyphsList::ShiftAdvances(const CBmpFont& font, int32_t d)
{
    if (d == 0)
        return;
    for (CGlyph* g : mGlyphs)
        g->ShiftAdvance(font, d);
}

void CGlyphsList::Scale(double sx, double sy, int32_t method, int32_t parameter, CPixMap& work)
{
    for (CGlyph* g : mGlyphs)
        g->Scale(sx, sy, method, parameter, work, false);
    mKerning.Scale(sx);
}

// ---------------------------------------------------------------- kerning

int32_t CGlyphsList::GetKerning(int32_t left, int32_t right) const
{
    return mKerning.GetPair(left, right);
}

int32_t CGlyphsList::SetKerning(int32_t left, int32_t right, int32_t value)
{
    // Pairs must name existing glyphs, as kerning stores bare numbers; a refused pair returns 0.
    if (left < 0 || left >= GetCount() || right < 0 || right >= GetCount())
        return 0;
    return mKerning.SetPair(left, right, value);
}

void CGlyphsList::RemoveKerningPair(int32_t left, int32_t right)
{
    mKerning.RemovePair(left, right);
}

void CGlyphsList::WriteKerning(LStream& stream) const
{
    mKerning.Write(stream);
}

void CGlyphsList::ReadKerning(LStream& stream)
{
    mKerning.Read(stream, GetCount());
}

void CGlyphsList::WriteKerningProperties(const CBmpFont& font, CPropertiesList& properties) const
{
    mKerning.WriteProperties(font, properties);
}

bool CGlyphsList::ParseKerningProperty(const char* key, const char* value)
{
    return mKerning.AddPendingProperty(key, value);
}

void CGlyphsList::ResolveKerningProperties(CBmpFont& font)
{
    mKerning.ResolvePending(font);
}

// ---------------------------------------------------------------- streams

namespace
{
// Every glyph record takes at least this many bytes.
constexpr uint32_t kMinGlyphRecord = 2 + 2 + 20 + 1;
} // namespace

void CGlyphsList::Write(LStream& stream) const
{
    PutU32(stream, static_cast<uint32_t>(mGlyphs.size()));
    // The count goes to the stream itself, ahead of the blocks; an empty list writes no block at
    // all, which Read mirrors by skipping the block reader for a count of 0.
    if (!mGlyphs.empty())
    {
        CGlyphBlockWriter blocks(stream);
        for (const CGlyph* g : mGlyphs)
        {
            g->Write(blocks.Stream());
            blocks.EndRecord();
        }
        blocks.Finish();
    }
    mKerning.Write(stream);
}

void CGlyphsList::Read(LStream& stream)
{
    Clear();
    uint32_t count = GetU32(stream);
    // The least a glyph takes is 25 bytes: 2 for the name length, 2 for the first value, 20 for
    // the bitmap header (4 + 8 * 2) and 1 for the outline flag. The check precedes Reserve, so a
    // refused count doesn't lead to an allocation.
    CheckCount(stream, count, kMinGlyphRecord);
    Reserve(static_cast<int32_t>(count));
    if (count)
    {
        CGlyphBlockReader blocks(stream);
        for (uint32_t i = 0; i < count; ++i)
        {
            LStream& s = blocks.Next();
            auto* g = new CGlyph();
            // Until Append takes it the glyph has no owner, so a failed read has to delete it
            // here.
            try
            {
                g->Read(s);
            }
            catch (...)
            {
                delete g;
                throw;
            }
            Append(g);
        }
    }
    mKerning.Read(stream, GetCount());
}

void CGlyphsList::WriteMetrics(LStream& stream) const
{
    PutU32(stream, static_cast<uint32_t>(mGlyphs.size()));
    for (const CGlyph* g : mGlyphs)
        g->WriteMetrics(stream);
}

void CGlyphsList::ReadMetrics(LStream& stream)
{
    uint32_t count = GetU32(stream);
    // The records carry no glyph numbers and are matched by position, so the counts must agree.
    if (count != static_cast<uint32_t>(GetCount()))
        ThrowAssert();
    for (CGlyph* g : mGlyphs)
    {
        int16_t x = GetI16(stream), y = GetI16(stream), adv = GetI16(stream), sw = GetI16(stream);
        g->SetXOffset(x);
        g->SetYOffset(y);
        g->SetWidths(sw, adv);
    }
}

void CGlyphsList::WriteNamesAndUnicodes(LStream& stream) const
{
    // No count is stored: the reader takes one record for each glyph it has, so both lists need
    // the same length.
    if (mGlyphs.empty())
        return;
    CGlyphBlockWriter blocks(stream);
    for (const CGlyph* g : mGlyphs)
    {
        g->WriteNameAndUnicodes(blocks.Stream());
        blocks.EndRecord();
    }
    blocks.Finish();
}

void CGlyphsList::ReadNamesAndUnicodes(LStream& stream)
{
    if (mGlyphs.empty())
        return;
    CGlyphBlockReader blocks(stream);
    for (CGlyph* g : mGlyphs)
        g->ReadNameAndUnicodes(blocks.Next());
}

void CGlyphsList::WriteBitmaps(LStream& stream) const
{
    PutU32(stream, static_cast<uint32_t>(mGlyphs.size()));
    if (mGlyphs.empty())
        return;
    CGlyphBlockWriter blocks(stream);
    for (const CGlyph* g : mGlyphs)
    {
        g->WriteBitmap(blocks.Stream());
        blocks.EndRecord();
    }
    blocks.Finish();
}

void CGlyphsList::ReadBitmaps(LStream& stream, uint32_t storedCount)
{
    // The caller has already read the count that WriteBitmaps puts first; the smaller number wins,
    // so surplus records or glyphs are left alone.
    uint32_t n = std::min<uint32_t>(storedCount, static_cast<uint32_t>(GetCount()));
    if (n == 0)
        return;
    CGlyphBlockReader blocks(stream);
    for (uint32_t i = 0; i < n; ++i)
        mGlyphs[i]->ReadBitmapAndOutline(blocks.Next());
}

int32_t CGlyphsList::WriteGlyphs(LStream& stream, uint32_t parts, const BitSet* selection) const
{
    std::vector<int32_t> numbers;
    if (selection)
    {
        BitSet& s = const_cast<BitSet&>(*selection);
        // NextSetBit(-1) starts the walk and a negative result ends it; bits beyond the last glyph
        // are passed over.
        for (int32_t i = s.NextSetBit(-1); i >= 0; i = s.NextSetBit(i))
            if (i < GetCount())
                numbers.push_back(i);
    }
    else
        for (int32_t i = 0; i < GetCount(); ++i)
            numbers.push_back(i);
    CGlyphBlockWriter blocks(stream);
    // The header has no EndRecord of its own and so goes in with the first glyph's record;
    // ReadGlyphs takes it from its first Next. In parts 1 is name and values, 2 metrics and 4
    // bitmap with outline, so 3 writes all but the pictures.
    PutU32(blocks.Stream(), parts);
    PutU32(blocks.Stream(), static_cast<uint32_t>(numbers.size()));
    for (int32_t n : numbers)
    {
        const CGlyph* g = mGlyphs[static_cast<size_t>(n)];
        LStream& s = blocks.Stream();
        PutU32(s, static_cast<uint32_t>(n));
        if (parts & 1)
            g->WriteNameAndUnicodes(s);
        if (parts & 2)
            g->WriteMetrics(s);
        if (parts & 4)
            g->WriteBitmap(s);
        blocks.EndRecord();
    }
    blocks.Finish();
    return static_cast<int32_t>(numbers.size());
}

int32_t CGlyphsList::ReadGlyphs(LStream& stream, BitSet* selection)
{
    CGlyphBlockReader blocks(stream);
    LStream& first = blocks.Next();
    uint32_t parts = GetU32(first);
    uint32_t count = GetU32(first);
    CheckCount(stream, count, 0);
    if (selection)
    {
        selection->Resize(GetCount(), true);
        selection->ClearAll();
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        LStream& s = blocks.Next();
        uint32_t n = GetU32(s);
        CGlyph scratch;
        // A record numbered beyond the list is read into scratch, since its bytes have to be
        // consumed for the next one to line up. The returned count includes such records, while
        // selection marks only glyphs of the list.
        CGlyph* g = n < static_cast<uint32_t>(GetCount()) ? mGlyphs[n] : &scratch;
        if (parts & 1)
            g->ReadNameAndUnicodes(s);
        if (parts & 2)
            g->ReadMetrics(s);
        if (parts & 4)
            g->ReadBitmapAndOutline(s);
        if (g != &scratch && selection)
            selection->SetBit(static_cast<int32_t>(n));
    }
    return static_cast<int32_t>(count);
}

void CGlyphsList::CountUnicodeRanges(int32_t* counts, int32_t n) const
{
    if (!counts)
        return;
    for (const CGlyph* g : mGlyphs)
        for (int32_t i = 0, c = g->GetUnicodeCount(); i < c; ++i)
        {
            // The counters are added to and not cleared here. Values count one by one: a glyph
            // with 0041 and 0042 in the same block adds 2 to it.
            uint32_t u = g->GetUnicodeAt(i);
            for (int32_t k = 0; k < n; ++k)
            {
                int32_t bit = -1;
                uint32_t first = 0, last = 0;
                if (!FontUnicodeRangeBlock(k, bit, first, last))
                    break;
                if (first != 0xFFFF && bit >= 0 && first <= u && u <= last)
                    ++counts[k];
            }
        }
}
