#pragma once
// The reader of a "CFF " table: INDEX records, the shared operand stack, the
// DICT tokenizer, the Type 2 charstring interpreter and the import of the
// whole table into an engine FONT. Every length, count and offset of the
// table is checked against the table's bytes before use; failures are
// negative results, never throws.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "outline/engine/GLYPHHINTS.h"
#include "outline/font/OutlineBudget.h"

class FONT;
class GLYPH;
class TTF_FILE;

// Errors of the CFF reader.
enum : int32_t
{
    kCFFErrNoName = -101,
    kCFFErrMultipleMaster = -103,
    kCFFErrRealTooLong = -105,
    kCFFErrDictFull = -107,
    kCFFErrEnd = -108, // end of the data (the normal end of a DICT)
    kCFFErrNoTopDict = -109,
    kCFFErrNoFont = -110,
    kCFFErrMasters = -112,    // masters or axes that differ from the design space's
    kCFFErrVariations = -115, // a variation store or vsindex that cannot be used
    kCFFErrIndex = -113,      // an INDEX whose offsets do not fit the table
    kCFFErrNoCharStrings = -114,
    kCFFErrOverflow = -200,
    kCFFErrUnderflow = -201,
    kCFFErrTransient = -202,
    kCFFErrDivide = -203,
    kCFFErrSqrt = -204,
    kCFFErrRoll = -205,
    kCFFErrBlend = -206,
    kCFFErrSubr = -207,
    kCFFErrNesting = -208,    // subroutines nested beyond the limit
    kCFFErrBudget = -209,     // a program that runs too many operators
    kCFFErrHints = -210,      // more stem hints than a glyph may have
    kCFFErrPastBudget = -211, // the font's outline budget is spent
};

// An INDEX of the table: items addressed by zero-based offsets into the data.
struct CFF_INDEX
{
    uint32_t count = 0;
    std::vector<uint32_t> offsets; // count + 1, relative to the data start
    const uint8_t* data = nullptr;
    uint32_t dataStart = 0;        // table offset of the first data byte
    uint32_t end = 0;              // table offset after the INDEX

    // Reads the INDEX at the table offset; the count, or kCFFErrIndex when
    // its header or offsets do not fit the table or do not ascend. A CFF2
    // INDEX has a 32-bit count.
    int32_t Read(const uint8_t* table, uint32_t size, uint32_t at, bool wideCount = false);
    uint32_t ItemLength(int32_t i) const;
    const uint8_t* Item(int32_t i) const;
};

int32_t CFFSubrBias(int32_t count);
// The string of a string id: standard, else the font's strings; null past them.
const char* CFFStandardString(const CFF_INDEX& strings, int32_t sid, std::vector<char>& buffer);

class CFF_READER
{
public:
    static constexpr int32_t kStackSize = 48;
    // A CFF2 program may hold this many operands (its blends need them).
    static constexpr int32_t kCFF2StackSize = 513;
    static constexpr int32_t kMaxMasters = 16;
    static constexpr int32_t kTransientSize = 48;
    static constexpr int32_t kMaxSubrNesting = 10;
    // Stem hints of one glyph, horizontal and vertical together.
    static constexpr int32_t kMaxStems = 96;
    static constexpr int32_t kOperatorBudget = 200000;

    // One operand: its integer and real value, and its value in each master
    // (equal in all of them unless a blend made them differ).
    struct Operand
    {
        int32_t i = 0;
        double r = 0.0;
        double m[kMaxMasters] = {};
    };
    struct FontDict
    {
        CFF_INDEX subrs;
        bool hasSubrs = false;
        int32_t bias = 0;
        int32_t defaultWidth = 0;
        int32_t nominalWidth = 0;
        int32_t vsindex = 0; // CFF2: the item variation data its programs blend with
    };

    CFF_READER() : stack(size_t(kCFF2StackSize)) {}

    // Stack.
    int32_t Push(int32_t integer, double real)
    {
        if (depth >= StackLimit() || depth >= int32_t(stack.size()))
            return kCFFErrOverflow;
        Operand& o = stack[size_t(depth)];
        o.i = integer;
        o.r = real;
        const int32_t n = masters < 1 ? 1 : masters > kMaxMasters ? kMaxMasters : masters;
        for (int32_t j = 0; j < n; ++j)
            o.m[j] = real;
        return ++depth;
    }
    int32_t PushInt(int32_t v) { return Push(v, v); }
    int32_t PushReal(double x);
    int32_t Pop(int32_t& integer, double& real);
    int32_t PopInt(int32_t& v)
    {
        double r;
        return Pop(v, r);
    }
    int32_t PopReal(double& x)
    {
        int32_t i;
        return Pop(i, x);
    }
    // Pushes a copy of an operand with every master's value.
    int32_t PushOperand(const Operand& o);
    int32_t PutTransient(int32_t index, const Operand& o);
    int32_t GetTransient(int32_t index, Operand& o) const;
    // The blend of the n results below the top: each master's value of a
    // result becomes its default plus that master's share of the deltas.
    // With k masters of a multiple-master font the deltas are master by
    // master; in CFF2 region by region of the current vsindex.
    int32_t Blend(int32_t n);

    void SetCursor(const uint8_t* data, int32_t position, int32_t length)
    {
        cursorData = data;
        cursorPos = position;
        cursorEnd = length;
    }
    // Tokenizes to the next operator: its code (1000 + x for 12 x) with the
    // operands on the stack, or a negative error (kCFFErrEnd at the end).
    // In a CFF2 DICT the blend operator is carried out here.
    int32_t ReadDict();
    // Runs the program at the cursor; with a glyph it draws into it.
    int32_t RunType2Charstring(GLYPH* glyph);
    // The entry for one glyph's charstring.
    int32_t RunGlyphCharstring(GLYPH* glyph, const uint8_t* charstring, int32_t length);

    int32_t StackLimit() const { return cff2 ? kCFF2StackSize : kStackSize; }

    int32_t masters = 1;
    bool cff2 = false;
    std::vector<Operand> stack;
    int32_t depth = 0;
    Operand transient[kTransientSize];
    int32_t done = 0;
    const uint8_t* cursorData = nullptr;
    int32_t cursorPos = 0;
    int32_t cursorEnd = 0;
    double pointX[kMaxMasters] = {};
    double pointY[kMaxMasters] = {};
    int32_t hStems = 0;
    int32_t vStems = 0;
    int32_t nesting = 0;
    int32_t budget = 0;
    // The points drawn and subroutines called by all glyphs of the font.
    COutlineWork work;
    int32_t currentDict = -1;
    bool sawFlex1 = false;
    std::vector<FontDict> dicts;
    CFF_INDEX globalSubrs;
    int32_t globalBias = 0;
    // Multiple-master blends: the weight of each master for the real value.
    std::vector<double> weights;
    // CFF2 blends: per vsindex, per region, the region's scalar in each master.
    std::vector<std::vector<std::vector<double>>> regionScalars;
    int32_t vsindex = 0;

    // What one glyph program draws, gathered and added to its glyph when the
    // program ends: the packed nodes (while they fit the glyph), the stems
    // and the hint replacement marks.
    std::vector<uint8_t> nodeBytes;
    int32_t nodeCount = 0;
    int32_t lastNodeOffset = -1;
    int32_t nodeRoom = 0;
    bool nodesCut = false;
    std::vector<ITEM4A> hStemItems;
    std::vector<ITEM4A> vStemItems;
    std::vector<ITEM6A> marks;

private:
    void BeginGlyph(const GLYPH* glyph);
    void EndGlyph(GLYPH* glyph);
    void ApplyWidth(GLYPH* glyph);
    int32_t Stems(GLYPH* glyph, bool horizontal);
    int32_t HintMask(GLYPH* glyph, bool keep);
    int32_t CallSubr(GLYPH* glyph, bool global);
    int32_t Arithmetic(int32_t op);
    int32_t Roll(int32_t n, int32_t j);
};

// Where each master of the font being read sits: per master its normalised
// coordinate on every axis of the font's variations (CFF2 blends need it).
using CFF_MASTER_LOCATIONS = std::vector<std::vector<double>>;

// Reads the CFF or CFF2 table bytes into the font: information, one glyph
// per charstring (null for an empty charstring) with name, outline, stems
// and width, the encoding of a custom-encoded font. The glyphs take the
// font's masters: a multiple-master font's (MultipleMaster in its Top DICT,
// whose axes must agree with the font's) or, for CFF2, those of the
// locations given (none: one master, the default outlines). 0 or a negative
// error; the font keeps the glyphs read before an error. The glyphs draw
// within the outline budget given (by default that of a font of the table's
// size): those past it keep their names without outlines and are listed in
// the font's outlinesPastBudget.
int32_t ReadCFFFont(const uint8_t* table, uint32_t size, FONT* font,
                    const CFF_MASTER_LOCATIONS* locations = nullptr, uint64_t outlineBudget = 0);

// The "MMFX" table of a multiple-master font at offset of the stream: its
// metric expressions are not used, nothing is read. kCFFErrNoFont without a
// font, else 0.
int32_t ReadMMFXTable(TTF_FILE* stream, uint32_t offset, uint32_t length, FONT* font);
