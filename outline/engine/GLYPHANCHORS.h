#pragma once
// A glyph's OpenType layout properties: its glyph class, named anchors with a
// position per master, ligature carets and a list of 16-bit values, with the
// three payloads the outline editor's font file stores them in.
#include <cstdint>
#include <vector>

#include "outline/engine/DATABLOCK.h"
#include "outline/engine/Geometry.h"
#include "outline/engine/MMWEIGHTS.h"

struct BYTESTREAM;

struct ANCHOR
{
    static constexpr int32_t kNameSize = 64;

    DATABLOCK x;
    DATABLOCK y;
    LPOINT positions[MAXMASTERS] = {};
    char name[kNameSize] = {};
    int16_t enabled = 1;
    int32_t extra = 0;

    ANCHOR() { Init(); }
    ANCHOR(const ANCHOR& other) { CopyFrom(other); }
    ANCHOR& operator=(const ANCHOR& other);
    ~ANCHOR() { FreeData(); }

    void Init();
    void FreeData();
    // At most 63 characters are kept.
    void SetName(const char* text);
    // Master i's position (i >= 0), the blend over the weights (negative
    // index), or the current coordinates; it becomes the coordinates and
    // master 0's position.
    void SelectMaster(int32_t master, const MMWEIGHTS* weights, int32_t masters);
    // Position j becomes the old position order[j], j < count.
    void ReorderMasters(const int32_t* order, int32_t count);

private:
    void CopyFrom(const ANCHOR& other);
};

struct GLYPHANCHORS
{
    int16_t glyphClass = 0; // 0 none, 1 base, 2 ligature, 3 mark, 4 component
    std::vector<ANCHOR> anchors;
    std::vector<DATABLOCK> carets;
    std::vector<uint16_t> values;

    GLYPHANCHORS() = default;
    GLYPHANCHORS(const GLYPHANCHORS& other) { Assign(&other); }
    // A one-master copy (ANCHOR::SelectMaster on every anchor).
    GLYPHANCHORS(const GLYPHANCHORS& other, int32_t master, const MMWEIGHTS* weights, int32_t masters);
    GLYPHANCHORS& operator=(const GLYPHANCHORS& other)
    {
        Assign(&other);
        return *this;
    }
    ~GLYPHANCHORS() { Destroy(); }

    void Clear() { glyphClass = 0; }
    void Destroy();
    // Copies of the other's lists (data blocks copied); null empties.
    void Assign(const GLYPHANCHORS* other);

    int32_t AnchorCount() const { return static_cast<int32_t>(anchors.size()); }
    int32_t CaretCount() const { return static_cast<int32_t>(carets.size()); }
    // Index of the first anchor of that name, or -1; with stripDigits a
    // stored name's trailing digits are ignored (not a name of digits only)
    // and empty stored names never match.
    int32_t FindAnchor(const char* name, int32_t stripDigits) const;
    // Leaves components - 1 carets, new ones dividing the rest of the advance.
    void SetCaretCount(int32_t components, int32_t advance);
    void ReorderMasters(const int32_t* order, int32_t count);

    // Main payload: class, anchors (name, x, x id, y, y id), carets
    // (coordinate, id), values.
    void Write(BYTESTREAM& stream) const;
    // Positions payload: anchor count, masters, then x and y per anchor and master.
    void WritePositions(BYTESTREAM& stream, int32_t masters) const;
    // Flags payload: anchor count, then enabled flag and extra value per anchor.
    void WriteFlags(BYTESTREAM& stream) const;
    // The readers answer 0 for a negative count or one the data left cannot
    // hold, leaving the record empty (Read) or unchanged (the other two).
    int32_t Read(BYTESTREAM& stream);
    int32_t ReadPositions(BYTESTREAM& stream);
    int32_t ReadFlags(BYTESTREAM& stream);
};

// A glyph's anchor part in the glyph streams: the byte 1 and the three
// payloads (positions for the masters), or the byte 0 without a record.
void WriteAnchorPart(BYTESTREAM& stream, const GLYPHANCHORS* anchors, int32_t masters);
// Reads that part into a new record (null for the byte 0); false for
// another byte or a payload the data cannot hold.
bool ReadAnchorPart(BYTESTREAM& stream, GLYPHANCHORS*& anchors);
