/*
 * Keeps a glyph's name, its sorted 16-bit Unicode values and its code, and marks the font's
 * Unicode index stale when a change of values would make it wrong. The name slot holds either a
 * heap copy or a pointer into an arena, told apart by a flag, so an arena name has to leave the
 * slot before std::free sees it. Parsing, merging and reading all enter values through Add, which
 * keeps them ascending and unique; the binary search in Find rests on that order.
 */
#include "bmpfont/CGlyphData.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bmpfont/CGlyphsList.h"
#include "core/CBlockArena.h"
#include "bmpfont/FontStreamFormat.h"
#include "core/Errors.h"
#include "core/TextUtilities.h"

char* DuplicateString(const char* text)
{
    if (!text || !*text)
        return nullptr;
    size_t n = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy)
        ThrowMemoryError();
    std::memcpy(copy, text, n + 1);
    return copy;
}

void SetOwnedString(char*& slot, const char* text)
{
    // Copying before freeing lets text point into the old string, and a failed allocation leaves
    // slot as it was.
    char* copy = DuplicateString(text);
    std::free(slot);
    slot = copy;
}

bool FreeOwnedString(char*& slot)
{
    if (!slot)
        return false;
    std::free(slot);
    slot = nullptr;
    return true;
}

CGlyphData::CGlyphData() = default;

void CGlyphData::SetNameInArena(CBlockArena& arena, const char* text, size_t length)
{
    if (!text || length == 0 || !*text)
    {
        ClearName();
        return;
    }
    // The extra byte holds the terminator, so 5 characters take 6 bytes. Text must have at least
    // length readable bytes, as memcpy does not stop at a null.
    auto* copy = static_cast<char*>(arena.Allocate(length + 1, 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    SetArenaName(copy);
}

// The copy's name is on the heap even when the source's lies in an arena, since the flag keeps its
// default of false; the two then have separate lifetimes.
CGlyphData::CGlyphData(const CGlyphData& other) : mName(DuplicateString(other.mName)), mCode(other.mCode)
{
    mUnicodes.Assign(other.mUnicodes);
}

CGlyphData::~CGlyphData()
{
    DropArenaName();
    FreeOwnedString(mName);
    if (HasUnicode())
        InvalidateUnicodeIndex();
}

void CGlyphData::AssignNameAndUnicodes(const CGlyphData& other)
{
    if (&other == this)
        return;
    char* copy = DuplicateString(other.mName);
    DropArenaName();
    std::free(mName);
    mName = copy;
    mCode = other.mCode;
    // Equal values leave the index alone, since marking it stale costs a refill of the whole table
    // at the next look-up.
    if (mUnicodes.Differs(other.mUnicodes))
    {
        mUnicodes.Assign(other.mUnicodes);
        InvalidateUnicodeIndex();
    }
}

void CGlyphData::MergeUnicodes(const CGlyphData& other)
{
    bool changed = false;
    for (int32_t i = 0, n = other.GetUnicodeCount(); i < n; ++i)
        changed |= mUnicodes.Add(other.GetUnicodeAt(i));
    if (changed)
        InvalidateUnicodeIndex();
}

int32_t CGlyphData::GetUnicodeCount() const
{
    return mUnicodes.GetCount();
}

uint16_t CGlyphData::GetUnicodeAt(int32_t i) const
{
    if (i < 0 || i >= GetUnicodeCount())
        return 0xFFFF;
    return mUnicodes.GetAt(i);
}

uint16_t CGlyphData::GetFirstUnicode() const
{
    return mUnicodes.GetPrimary();
}

int32_t CGlyphData::FindUnicode(uint16_t value) const
{
    return mUnicodes.Find(value);
}

void CGlyphData::InvalidateUnicodeIndex()
{
    if (mIndex)
        mIndex->Invalidate();
}

// ---------------------------------------------------------------- SUnicodeList

SUnicodeList::SUnicodeList(uint16_t value)
{
    Add(value);
}

bool SUnicodeList::ClearAll()
{
    bool any = !values.empty();
    values.clear();
    return any;
}

bool SUnicodeList::Add(uint16_t value)
{
    if (value == 0xFFFF)
        return false;
    // A glyph's first value, as nearly every glyph has one.
    if (values.empty())
    {
        values.push_back(value);
        return true;
    }
    // The first element not below value is either its duplicate or the place to insert: adding
    // 0043 to 0041 0045 lands before 0045.
    auto it = std::lower_bound(values.begin(), values.end(), value);
    if (it != values.end() && *it == value)
        return false;
    values.insert(it, value);
    return true;
}

void SUnicodeList::AddAll(const SUnicodeList& other)
{
    for (uint16_t v : other.values)
        Add(v);
}

int32_t SUnicodeList::Find(uint16_t value) const
{
    auto it = std::lower_bound(values.begin(), values.end(), value);
    if (it != values.end() && *it == value)
        return static_cast<int32_t>(it - values.begin());
    return -1;
}

bool SUnicodeList::Remove(uint16_t value)
{
    return RemoveAt(Find(value));
}

bool SUnicodeList::RemoveAt(int32_t position)
{
    if (position < 0 || position >= GetCount())
        return false;
    values.erase(values.begin() + position);
    return true;
}

bool SUnicodeList::ReplaceValue(uint16_t oldValue, uint16_t newValue)
{
    bool removed = Remove(oldValue);
    bool added = Add(newValue);
    return removed || added;
}

std::string SUnicodeList::Format() const
{
    std::string out;
    char buf[16];
    for (size_t i = 0; i < values.size();)
    {
        size_t j = i;
        // A run grows while the next value is one higher: 0041 0042 0043 0045 gives i = 0, j = 2,
        // then a run of one at i = 3.
        while (j + 1 < values.size() && values[j + 1] == values[j] + 1)
            ++j;
        if (j > i)
            std::snprintf(buf, sizeof buf, "%.4X-%.4X", values[i], values[j]);
        else
            std::snprintf(buf, sizeof buf, "%.4X", values[i]);
        if (!out.empty())
            out += ' ';
        out += buf;
        i = j + 1;
    }
    return out;
}

bool SUnicodeList::Format(char* buffer, int32_t size) const
{
    if (!buffer || size <= 0)
        return !values.empty();
    std::string all = Format();
    // Whole runs only, while the text stays below the size.
    std::string text;
    size_t pos = 0;
    while (pos < all.size())
    {
        size_t end = all.find(' ', pos);
        if (end == std::string::npos)
            end = all.size();
        std::string next = text.empty() ? all.substr(pos, end - pos) : text + " " + all.substr(pos, end - pos);
        // The limit leaves room for the terminator: with size 10, 0041-0043 (9 characters) fits
        // and adding 0045 would make 14, so it is left out.
        if (static_cast<int32_t>(next.size()) >= size)
            break;
        text = next;
        pos = end + 1;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return !values.empty();
}

std::vector<SUnicodeList::SRange> SUnicodeList::ParseRanges(const char* text)
{
    std::vector<SRange> ranges;
    if (!text)
        return ranges;
    // Normalise: hexadecimal digits, single spaces, single dashes.
    std::string norm;
    for (const char* p = text; *p; ++p)
    {
        char c = *p;
        // Other characters are dropped, so U+0041 becomes 0041.
        if (HexDigit(c) >= 0)
            norm.push_back(c);
        else if (std::strchr(" ,.\t\n\r", c))
        {
            if (!norm.empty() && norm.back() != ' ' && norm.back() != '-')
                norm.push_back(' ');
        }
        else if (c == '-' || c == '_')
        {
            // Spaces around a dash vanish, so 0041 - 0043 becomes the single piece 0041-0043.
            if (!norm.empty() && norm.back() == ' ')
                norm.back() = '-';
            else if (norm.empty() || norm.back() != '-')
                norm.push_back('-');
        }
    }
    auto parseHex = [](const std::string& s, uint32_t& v) {
        if (s.empty())
            return false;
        uint64_t x = 0;
        for (char c : s)
        {
            const int digit = HexDigit(c);
            if (digit < 0)
                return false;
            // Clamping after each digit keeps a long number from wrapping round to a small,
            // valid-looking one.
            x = std::min<uint64_t>(x * 16 + static_cast<uint64_t>(digit), 0xFFFFFFFFu);
        }
        v = static_cast<uint32_t>(x);
        return true;
    };
    size_t pos = 0;
    while (pos < norm.size())
    {
        size_t end = norm.find(' ', pos);
        if (end == std::string::npos)
            end = norm.size();
        std::string piece = norm.substr(pos, end - pos);
        pos = end + 1;
        size_t dash = piece.find('-');
        uint32_t a = 0, b = 0;
        if (dash != std::string::npos)
        {
            // The second number ends at a further dash, so 41-43-45 reads as 41-43; without one,
            // substr clips the huge length to the end of the piece.
            if (parseHex(piece.substr(0, dash), a) && parseHex(piece.substr(dash + 1, piece.find('-', dash + 1) - dash - 1), b))
                ranges.push_back({a, b});
        }
        else if (parseHex(piece, a))
            ranges.push_back({a, a});
    }
    return ranges;
}

void SUnicodeList::Parse(const char* text)
{
    values.clear();
    // Testing v against 0xFFFF also ends the loop when last is 0xFFFFFFFF, where v <= last alone
    // would never fail.
    for (const SRange& r : ParseRanges(text))
        for (uint32_t v = r.first; v <= r.last && v < 0xFFFF; ++v)
            Add(static_cast<uint16_t>(v));
}

void SUnicodeList::Write(LStream& stream) const
{
    // An empty list is just FFFF; one value is followed by a count of 1 and nothing more; longer
    // lists repeat the first value after the count, so 0041 0042 is stored as 0041, 2, 0041, 0042.
    PutU16(stream, GetPrimary());
    if (values.empty())
        return;
    PutU32(stream, static_cast<uint32_t>(values.size()));
    if (values.size() > 1)
        for (uint16_t v : values)
            PutU16(stream, v);
}

void SUnicodeList::Read(LStream& stream)
{
    values.clear();
    uint16_t first = GetU16(stream);
    if (first == 0xFFFF)
        return;
    uint32_t n = GetU32(stream);
    if (n < 2)
    {
        Add(first);
        return;
    }
    CheckCount(stream, n, 2);
    for (uint32_t i = 0; i < n; ++i)
        Add(GetU16(stream));
}
