/*
 * Reads and writes the PostScript header and the glyph names. Read turns the name data into one
 * TTGlyphName per glyph, an index into the standard list or a text of its own, and passes each on
 * to the matching glyph of the glyf table. Write gathers the names again, from the glyphs first,
 * and picks the version by whether a name list is needed. Both take the glyph count from the font,
 * so without a font Read keeps no names.
 */
#include "sfnt/postTABLE.h"

#include "sfnt/OS2TABLE.h"
#include "sfnt/TTF.h"
#include "sfnt/TTReference.h"
#include "sfnt/glyfTABLE.h"
#include "sfnt/headTABLE.h"

#include <algorithm>

// ---------------------------------------------------------------- TTGlyphName
std::string TTGlyphName::GetName() const
{
    // A text of its own wins over the index.
    if (!own.empty())
        return own;
    if (index < 0)
        return ".notdef";
    const char* s = GetStandardGlyphName(index);
    return s ? s : ".notdef";
}

void TTGlyphName::SetName(const char* text)
{
    // The index is cleared so that an empty text falls through to ".notdef" in GetName.
    index = -1;
    own = text ? text : "";
}

void TTGlyphName::SetNameBytes(const uint8_t* bytes, uint32_t length)
{
    // Names in the table have a length and no terminator, so the size is passed in.
    index = -1;
    own.assign(reinterpret_cast<const char*>(bytes), length);
}

// ---------------------------------------------------------------- postTABLE
void postTABLE::SetModified()
{
    TTF_TABLE::SetModified();
    version = 0x00010000;
    italicAngle = 0;
    underlinePosition = 0;
    TTF* font = GetFont();
    OS2TABLE* os2 = font ? font->GetOS2() : nullptr;
    underlineThickness = os2 ? os2->yStrikeoutSize : 0;
    isFixedPitch = minMemType42 = maxMemType42 = minMemType1 = maxMemType1 = 0;
    // Names read from the file are dropped; a later Write can then take them only from the glyphs.
    names.clear();
    hasNames = false;
}

// Unlike TTGlyphName::GetName, this returns an empty string for an unnamed glyph, so callers can
// tell it from one named ".notdef".
std::string postTABLE::GetGlyphName(int32_t glyphIndex) const
{
    if (!hasNames || glyphIndex < 0 || static_cast<size_t>(glyphIndex) >= names.size())
        return "";
    const TTGlyphName& n = names[static_cast<size_t>(glyphIndex)];
    if (!n.GetOwnName().empty())
        return n.GetOwnName();
    if (n.GetIndex() >= 0) {
        const char* s = GetStandardGlyphName(n.GetIndex());
        return s ? s : "";
    }
    return "";
}

void postTABLE::Read()
{
    if (!BeginRead())
        return;
    // A short header holds its first fields; the others keep a new table's
    // values, and a table without its whole header names no glyph.
    const int64_t held = TableRemaining();
    StartFromDefaults();
    TTFieldReader f(*this);
    f(version)(italicAngle)(underlinePosition)(underlineThickness)(isFixedPitch)(minMemType42)(maxMemType42)(
        minMemType1)(maxMemType1);
    // The whole header is 4 + 4 + 2 + 2 + 5 * 4 = 32 bytes. Version 3 stands for a table without
    // names, so the version check below returns.
    if (held < 32)
        version = 0x00030000;
    TTF* font = GetFont();
    uint16_t n = font ? font->GetMaxpGlyphCount() : 0;
    glyfTABLE* glyf = font ? font->GetGlyf() : nullptr;
    names.clear();
    hasNames = false;
    if (version != 0x00010000 && version != 0x00020000 && version != 0x00025000)
        return;
    if (!Alloc(names, n))
        return;
    hasNames = true;
    // Copies entry i to its glyph. When the glyph cannot be had, the name still stays in names.
    auto give = [&](uint32_t i) {
        TTGLYPH* g = glyf ? glyf->GetGlyph(static_cast<int32_t>(i)) : nullptr;
        if (!g)
            return;
        const TTGlyphName& r = names[i];
        if (r.HasOwnName())
            g->SetPostNameBytes(reinterpret_cast<const uint8_t*>(r.GetOwnName().data()),
                                static_cast<uint32_t>(r.GetOwnName().size()));
        else
            g->SetPostIndex(r.GetIndex());
    };
    if (version == 0x00010000) {
        for (uint32_t i = 0; i < n; ++i) {
            // In version 1 glyph i simply has standard name i, so glyphs past the end of the list
            // get none.
            if (i < kStandardGlyphCount)
                names[i].SetIndex(static_cast<int16_t>(i));
            give(i);
        }
        return;
    }
    // The names of the glyphs whose entries the table holds: the others
    // keep none.
    uint16_t count = 0;
    f(count);
    if (version == 0x00025000) {
        // one signed offset byte per glyph
        const auto k = static_cast<uint32_t>(HeldItems(std::min<uint32_t>(count, n), 1));
        for (uint32_t i = 0; i < k; ++i) {
            // The byte is relative to the glyph's own index: glyph 40 with -3 takes standard name
            // 37. A result outside the list ends the read with an error.
            int32_t idx = static_cast<int32_t>(i) + ReadS8();
            if (idx < 0 || idx >= kStandardGlyphCount) {
                error = kTTErrShortRead;
                return;
            }
            names[i].SetIndex(static_cast<int16_t>(idx));
            give(i);
        }
        return;
    }
    count = static_cast<uint16_t>(HeldItems(count, 2));
    std::vector<uint16_t> indexes;
    if (!Alloc(indexes, count))
        return;
    ReadItems(indexes.data(), 2, count);
    if (error)
        return;
    // The string data: the rest of the table.
    uint32_t dataLen = static_cast<uint32_t>(TableRemaining());
    std::vector<uint8_t> data;
    if (!Alloc(data, dataLen))
        return;
    if (!ReadBytes(data.data(), dataLen))
        return;
    // Start of every length-prefixed string, checked against the data.
    std::vector<uint32_t> starts;
    // The strings vary in length, so the n-th can be found only by walking from the start. Bytes
    // 03 f o o 01 a give starts 0 and 4; a string that would run past the data ends the list.
    for (uint32_t p = 0; p < dataLen;) {
        uint32_t len = data[p];
        if (p + 1 + len > dataLen)
            break;
        starts.push_back(p);
        p += 1 + len;
    }
    for (uint32_t i = 0; i < count && i < n; ++i) {
        uint16_t v = indexes[i];
        if (v == 0xFFFF) {
            names[i].SetIndex(0);
        } else if (v >= kStandardGlyphCount) {
            // Indexes past the standard list count the table's own strings: kStandardGlyphCount +
            // 1 is the second one.
            uint32_t s = v - kStandardGlyphCount;
            if (s >= starts.size())
                continue; // a name beyond those the table holds
            names[i].SetNameBytes(&data[starts[s] + 1], data[starts[s]]);
        } else {
            names[i].SetIndex(static_cast<int16_t>(v));
        }
        give(i);
    }
}

void postTABLE::Write()
{
    if (!BeginWrite())
        return;
    TTF* font = GetFont();
    uint16_t n = font ? font->GetMaxpGlyphCount() : 0;
    glyfTABLE* glyf = font ? font->GetGlyf() : nullptr;
    // Without a count from maxp, the number of glyf children serves instead.
    if (n == 0 && glyf)
        n = static_cast<uint16_t>(glyf->GetChildCount());
    // Names come from the glyphs when the font has them, else from the records read.
    std::vector<TTGlyphName> resolved;
    bool haveNames = (glyf && glyf->GetChildCount() > 0) || hasNames;
    bool needFormat2 = false;
    uint32_t dataSize = 0;
    if (haveNames) {
        if (!Alloc(resolved, n))
            return;
        for (uint32_t i = 0; i < n; ++i) {
            std::string name;
            TTGLYPH* g = glyf ? glyf->GetGlyph(static_cast<int32_t>(i)) : nullptr;
            // The glyph's current name comes first, because the records hold only what was read
            // and would miss a later change.
            if (g)
                name = g->GetName();
            else if (hasNames && i < names.size())
                name = GetGlyphName(static_cast<int32_t>(i));
            if (name.empty()) {
                resolved[i].SetIndex(0);
                continue;
            }
            int j = FindStandardGlyphName(name.c_str());
            if (j >= 0) {
                resolved[i].SetIndex(static_cast<int16_t>(j));
                // Names 0 and 1 alone do not call for a name list; a standard name from 2 on, or
                // one outside the list, does.
                if (j >= 2)
                    needFormat2 = true;
                if (g)
                    g->GetNameRecord().SetIndex(static_cast<int16_t>(j));
            } else {
                if (name.size() > 255) {
                    error = kTTErrRange; // the length byte cannot hold it
                    return;
                }
                resolved[i].SetName(name.c_str());
                needFormat2 = true;
                dataSize += static_cast<uint32_t>(name.size()) + 1;
            }
        }
    }
    // Version 3 ends after the 32 header bytes, so the names are not stored.
    version = needFormat2 ? 0x00020000 : 0x00030000;
    WriteU32(version);
    WriteU32(italicAngle);
    WriteS16(underlinePosition);
    WriteS16(underlineThickness);
    WriteU32(isFixedPitch);
    WriteU32(minMemType42);
    WriteU32(maxMemType42);
    WriteU32(minMemType1);
    WriteU32(maxMemType1);
    if (!needFormat2)
        return;
    (void)dataSize;
    std::vector<uint16_t> indexes(n, 0);
    std::vector<uint8_t> data;
    // Own names are numbered in glyph order, the same order in which their strings are appended,
    // so the third gets kStandardGlyphCount + 2. Read relies on this match. Equal names are stored
    // once per glyph.
    uint32_t nextOwn = kStandardGlyphCount;
    for (uint32_t i = 0; i < n; ++i) {
        const TTGlyphName& r = resolved[i];
        if (!r.HasOwnName()) {
            indexes[i] = r.GetIndex() >= 0 && r.GetIndex() < kStandardGlyphCount ? static_cast<uint16_t>(r.GetIndex()) : 0;
            continue;
        }
        // The index is 16-bit; a glyph beyond that falls back to name 0 and its text is not
        // written.
        if (nextOwn > 0xFFFF) { // no index left for another name
            indexes[i] = 0;
            continue;
        }
        indexes[i] = static_cast<uint16_t>(nextOwn++);
        // Names over 255 bytes were refused above, so the length fits the byte.
        data.push_back(static_cast<uint8_t>(r.GetOwnName().size()));
        data.insert(data.end(), r.GetOwnName().begin(), r.GetOwnName().end());
    }
    WriteU16(n);
    for (uint16_t v : indexes)
        WriteU16(v);
    WriteBytes(data.data(), static_cast<uint32_t>(data.size()));
}
