#pragma once
// Kerning pairs of a glyph list, by glyph number: one record per left glyph,
// each with its pairs sorted by right glyph.
#include <cstdint>
#include <string>
#include <vector>

class LStream;
class CBmpFont;
class CPropertiesList;

struct SKerningListRecord
{
    int32_t right;
    int32_t value;
};

class CKerningPairs
{
public:
    int32_t left = -1;
    std::vector<SKerningListRecord> pairs; // sorted by right glyph

    // Position of the pair with this right glyph, or where it would go.
    size_t LowerBound(int32_t right) const;
    int32_t FindPair(int32_t right) const; // index or -1
};

class CKerningList
{
public:
    CKerningList();
    CKerningList(const CKerningList& other);
    CKerningList& operator=(const CKerningList& other);
    virtual ~CKerningList();

    void Clear();
    // Records (total false) or pairs in all records (total true).
    int32_t GetCount(bool total) const;
    int32_t FindRecord(int32_t left) const;
    bool HasPair(int32_t left, int32_t right) const;
    int32_t GetPair(int32_t left, int32_t right) const;
    // 0 when an existing pair was changed, 1 when a pair was added.
    int32_t SetPair(int32_t left, int32_t right, int32_t value);
    void RemovePair(int32_t left, int32_t right);
    void RemoveGlyph(int32_t n);
    void ShiftFrom(int32_t n);
    // Every glyph number g becomes table[g]; pairs naming numbers outside the
    // table are dropped.
    void Remap(const int32_t* table, int32_t count);
    bool RemoveSmallPairs(int32_t threshold);
    bool KeepStrongestPairs(int32_t n);
    void Scale(double factor);
    void Assign(const CKerningList& other);
    void AppendFrom(const CKerningList& other, int32_t offset);

    void Write(LStream& stream) const;
    // Reads a kerning record. Pairs whose glyph numbers lie outside
    // 0 .. glyphCount - 1 are dropped; a negative glyphCount keeps every pair.
    void Read(LStream& stream, int32_t glyphCount = -1);

    void WriteProperties(const CBmpFont& font, CPropertiesList& properties) const;
    bool AddPendingProperty(const char* key, const char* value);
    void ResolvePending(CBmpFont& font);
    int32_t GetPendingCount() const { return static_cast<int32_t>(mPending.size()); }

    const std::vector<CKerningPairs>& Records() const { return mRecords; }

private:
    void SortAll();

    std::vector<CKerningPairs> mRecords; // sorted by left glyph
    std::vector<std::string> mPending;
};
