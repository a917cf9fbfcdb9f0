#pragma once
// The positioning subtables of the layout model: single adjustment, pair
// adjustment, cursive attachment and mark-to-base attachment.
#include "outline/opentype/OTLayout.h"

class OT_LSP_SINGLE : public OT_LOOKUP_SUBTABLE
{
public:
    void Read(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data) override;
    void RegisterClasses(OT_DATA& data) override;
    void ForEachList(const std::function<void(const OT_COVERAGE&)>& f) const override { f(glyphs); }
    void MarkClassesUsed(OT_DATA& data, int32_t feature) const override { MarkAll(data, feature); }
    void WriteFeatureText(std::ostream& out, OT_DATA& data) override;
    void RefreshGlyphNames(FONT* font, const OT_DATA& data) override;
    // The glyph at p takes its value; p stays.
    int32_t ApplyPositioning(const OT_COVERAGE& run, std::vector<OT_POSITION>& records, int32_t n, OT_DATA& data,
                             int32_t& p) override;

    OT_COVERAGE glyphs;
    uint16_t valueFormat = 0;
    std::vector<OT_VALUE> values;   // one for format 1, one per glyph for format 2
};

struct OT_PAIR
{
    OT_COVERAGE first;    // one glyph for a glyph pair, a class for a class pair
    OT_COVERAGE second;
    OT_VALUE firstValue;
    OT_VALUE secondValue;
};

class OT_LSP_PAIR : public OT_LOOKUP_SUBTABLE
{
public:
    void Read(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data) override;
    void RegisterClasses(OT_DATA& data) override;
    void ForEachList(const std::function<void(const OT_COVERAGE&)>& f) const override;
    void WriteFeatureText(std::ostream& out, OT_DATA& data) override;
    void RefreshGlyphNames(FONT* font, const OT_DATA& data) override;
    // Index of the first pair record whose lists hold a and b, -1.
    int32_t FindPair(int32_t a, int32_t b) const;
    // Every pair of neighbouring records from p on takes its values; p
    // ends after the last first glyph the subtable covered (after the
    // second glyph of a pair that moved it).
    int32_t ApplyPositioning(const OT_COVERAGE& run, std::vector<OT_POSITION>& records, int32_t n, OT_DATA& data,
                             int32_t& p) override;

    uint16_t firstFormat = 0;
    uint16_t secondFormat = 0;
    std::vector<std::unique_ptr<OT_PAIR>> pairs;   // sorted by ComparePairRecords
    OT_COVERAGE coverage;
};

// Single-glyph pairs first, then by the first glyph of either list.
bool ComparePairRecords(const OT_PAIR& a, const OT_PAIR& b);

struct GLYPHANCHORPAIR
{
    OT_ANCHOR entry;
    OT_ANCHOR exit;
};

class OT_LSP_CURSIVE : public OT_LOOKUP_SUBTABLE
{
public:
    void Read(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data) override;
    void RegisterClasses(OT_DATA& data) override;
    void ForEachList(const std::function<void(const OT_COVERAGE&)>& f) const override { f(glyphs); }
    void WriteFeatureText(std::ostream& out, OT_DATA& data) override;
    void RefreshGlyphNames(FONT* font, const OT_DATA& data) override;

    OT_COVERAGE glyphs;
    std::vector<GLYPHANCHORPAIR> anchors;   // one per glyph that exists in the engine font
};

struct OT_MARKRECORD
{
    uint16_t markClass = 0;
    OT_ANCHOR anchor;
};

// Mark-to-base attachment, and mark-to-mark (the same layout, the bases
// being marks).
class OT_LSP_MARKTOBASE : public OT_LOOKUP_SUBTABLE
{
public:
    explicit OT_LSP_MARKTOBASE(bool mark = false) : toMark(mark) {}
    void Read(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data) override;
    void RegisterClasses(OT_DATA& data) override;
    void ForEachList(const std::function<void(const OT_COVERAGE&)>& f) const override;
    void WriteFeatureText(std::ostream& out, OT_DATA& data) override;
    void RefreshGlyphNames(FONT* font, const OT_DATA& data) override;

    OT_COVERAGE marks;
    OT_COVERAGE bases;
    uint16_t classCount = 0;
    std::vector<OT_MARKRECORD> markRecords;
    std::vector<OT_ANCHOR> baseAnchors;   // classCount per base glyph that exists in the engine font
    bool toMark = false;
};

// Mark-to-ligature attachment: per ligature glyph, per component, an
// anchor for each mark class.
class OT_LSP_MARKTOLIGATURE : public OT_LOOKUP_SUBTABLE
{
public:
    void Read(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data) override;
    void RegisterClasses(OT_DATA& data) override;
    void ForEachList(const std::function<void(const OT_COVERAGE&)>& f) const override;
    void WriteFeatureText(std::ostream& out, OT_DATA& data) override;
    void RefreshGlyphNames(FONT* font, const OT_DATA& data) override;

    OT_COVERAGE marks;
    OT_COVERAGE ligatures;
    uint16_t classCount = 0;
    std::vector<OT_MARKRECORD> markRecords;
    // Per ligature glyph: classCount anchors per component, component by component.
    std::vector<std::vector<OT_ANCHOR>> componentAnchors;
};
