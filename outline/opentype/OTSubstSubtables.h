#pragma once
// The substitution subtables of the layout model: single, multiple,
// alternate, ligature, contextual and chaining contextual.
#include "outline/opentype/OTLayout.h"

using OT_LISTS = std::vector<std::unique_ptr<OT_COVERAGE>>;

class OT_LSS_SINGLE : public OT_LOOKUP_SUBTABLE
{
public:
    void Read(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data) override;
    void RegisterClasses(OT_DATA& data) override;
    void CollectInputGlyphs(OT_COVERAGE& target) const override;
    void ForEachList(const std::function<void(const OT_COVERAGE&)>& f) const override;
    void MarkClassesUsed(OT_DATA& data, int32_t feature) const override { MarkAll(data, feature); }
    int32_t ApplySubstitution(const OT_COVERAGE& run, OT_COVERAGE& out, OT_DATA& data, int32_t& p) override;
    void WriteFeatureText(std::ostream& out, OT_DATA& data) override;
    void WriteVoltText(std::ostream& out, OT_DATA& data, FONT* font) override;
    void NameSubstituteGlyphs(OT_DATA& data, OTTAG feature, FONT* font) override;
    void RefreshGlyphNames(FONT* font, const OT_DATA& data) override;

    OT_COVERAGE input;
    OT_COVERAGE output;   // substitute i replaces input glyph i
};

class OT_LSS_MULTIPLE : public OT_LOOKUP_SUBTABLE
{
public:
    void Read(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data) override;
    void RegisterClasses(OT_DATA& data) override;
    void CollectInputGlyphs(OT_COVERAGE& target) const override;
    void GetSequenceLengths(int32_t& in, int32_t& out) const override;
    void ForEachList(const std::function<void(const OT_COVERAGE&)>& f) const override;
    void MarkClassesUsed(OT_DATA& data, int32_t feature) const override { MarkAll(data, feature); }
    int32_t ApplySubstitution(const OT_COVERAGE& run, OT_COVERAGE& out, OT_DATA& data, int32_t& p) override;
    void WriteFeatureText(std::ostream& out, OT_DATA& data) override;
    void WriteVoltText(std::ostream& out, OT_DATA& data, FONT* font) override;
    void RefreshGlyphNames(FONT* font, const OT_DATA& data) override;

    OT_COVERAGE input;
    OT_LISTS sequences;   // sequence i replaces input glyph i
};

// The same fields: a sequence is the alternate set of its input glyph.
class OT_LSS_ALTERNATE : public OT_LSS_MULTIPLE
{
public:
    int32_t ApplySubstitution(const OT_COVERAGE& run, OT_COVERAGE& out, OT_DATA& data, int32_t& p) override;
    void WriteFeatureText(std::ostream& out, OT_DATA& data) override;
    void WriteVoltText(std::ostream& out, OT_DATA& data, FONT* font) override;
};

class OT_LSS_LIGATURE : public OT_LOOKUP_SUBTABLE
{
public:
    void Read(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data) override;
    void CollectInputGlyphs(OT_COVERAGE& target) const override;
    void GetSequenceLengths(int32_t& in, int32_t& out) const override;
    void ForEachList(const std::function<void(const OT_COVERAGE&)>& f) const override;
    int32_t ApplySubstitution(const OT_COVERAGE& run, OT_COVERAGE& out, OT_DATA& data, int32_t& p) override;
    void WriteFeatureText(std::ostream& out, OT_DATA& data) override;
    void WriteVoltText(std::ostream& out, OT_DATA& data, FONT* font) override;
    void NameSubstituteGlyphs(OT_DATA& data, OTTAG feature, FONT* font) override;
    void RefreshGlyphNames(FONT* font, const OT_DATA& data) override;

    OT_COVERAGE ligatures;
    OT_LISTS components;   // the whole sequence of ligature i, first component included
};

struct OT_LOOKUPRECORD
{
    uint16_t sequenceIndex = 0;
    uint16_t lookupIndex = 0;   // relative to the first lookup of the table
};

// One contextual rule.
class OT_CONTEXT : public OT_OBJECT
{
public:
    OT_LISTS backtrack;   // nearest to the input first
    OT_LISTS lookahead;
    OT_LISTS input;
    std::vector<OT_LOOKUPRECORD> records;
    // The container's index of the table's first lookup when the rule was
    // read; -1: the container's first lookup.
    int32_t lookupBase = -1;

    // The container's index of the lookup a record calls.
    int64_t Callee(const OT_LOOKUPRECORD& record, const OT_DATA& data) const;
    // The lookup (index in the container) that applies at input position n, -1.
    int32_t LookupAt(int32_t n, const OT_DATA& data) const;
    bool Matches(const OT_COVERAGE& run, int32_t p) const;
    int32_t Apply(const OT_COVERAGE& run, OT_COVERAGE& out, OT_DATA& data, int32_t& p) const;
    // The rule as a VOLT context block around the first lookup it calls.
    void WriteVoltText(std::ostream& out, OT_DATA& data, FONT* font) const;
};

class OT_LSS_CHAINED_CONTEXT : public OT_LOOKUP_SUBTABLE
{
public:
    // Positioning rules (GPOS contextual and chaining contextual
    // positioning) read and written alike; they substitute nothing.
    explicit OT_LSS_CHAINED_CONTEXT(bool pos = false) : positioning(pos) {}
    void Read(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data) override;
    void RegisterClasses(OT_DATA& data) override;
    void ForEachList(const std::function<void(const OT_COVERAGE&)>& f) const override;
    void MarkClassesUsed(OT_DATA& data, int32_t feature) const override { MarkAll(data, feature); }
    int32_t ApplySubstitution(const OT_COVERAGE& run, OT_COVERAGE& out, OT_DATA& data, int32_t& p) override;
    void WriteFeatureText(std::ostream& out, OT_DATA& data) override;
    void WriteVoltText(std::ostream& out, OT_DATA& data, FONT* font) override;
    void NameSubstituteGlyphs(OT_DATA& data, OTTAG feature, FONT* font) override;
    void RefreshGlyphNames(FONT* font, const OT_DATA& data) override;

    std::vector<std::unique_ptr<OT_CONTEXT>> rules;
    bool positioning = false;

protected:
    void ReadRecords(OT_BUFFER& buffer, OT_CONTEXT& rule, uint16_t count);
    virtual void ReadRules(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data);
};

class OT_LSS_CONTEXT : public OT_LSS_CHAINED_CONTEXT
{
public:
    using OT_LSS_CHAINED_CONTEXT::OT_LSS_CHAINED_CONTEXT;

protected:
    void ReadRules(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data) override;
};
