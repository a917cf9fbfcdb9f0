#pragma once
// TrueType glyph outlines: the glyf table and its glyph records.
#include "sfnt/TTF_TABLE.h"
#include "sfnt/TTGlyphName.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

enum : int32_t { kGlyphEmpty = 0, kGlyphSimple = 1, kGlyphComposite = 2 };

// Point flag bits
enum : uint32_t {
    kOnCurve = 0x01, kXShort = 0x02, kYShort = 0x04, kRepeat = 0x08, kXSame = 0x10, kYSame = 0x20,
};
// Component flag bits
enum : uint32_t {
    kArgsAreWords = 0x0001, kArgsAreXY = 0x0002, kRoundXYToGrid = 0x0004, kHaveScale = 0x0008,
    kMoreComponents = 0x0020, kHaveXYScale = 0x0040, kHaveTwoByTwo = 0x0080, kHaveInstructions = 0x0100,
    kUseMyMetrics = 0x0200, kOverlapCompound = 0x0400, kScaledOffset = 0x0800, kUnscaledOffset = 0x1000,
};

struct TTPoint {
    uint32_t flags = 0;
    int16_t x = 0;
    int16_t y = 0;
};

struct TTComponent {
    uint32_t flags = 0;
    uint16_t glyphIndex = 0;
    int16_t argument1 = 0, argument2 = 0;
    int16_t scale = 0x4000, xscale = 0x4000, scale10 = 0, scale01 = 0, yscale = 0x4000;
};

// A simple glyph's outline as its bytes hold it: contour ends, points with
// their flag bytes, and where its instructions lie in those bytes.
struct TTSimpleOutline {
    std::vector<uint16_t> contourEnds;
    std::vector<TTPoint> points;
    size_t instructionsAt = 0;
    uint16_t instructionLength = 0;
};

// Decodes the simple glyph of `size` bytes (its 10-byte header included) with
// `contours` contours into `out`, whose arrays are reused; kTTErrNone, or the
// error that stopped it (the arrays then hold nothing of use).
int32_t DecodeSimpleGlyph(const uint8_t* bytes, size_t size, int16_t contours, TTSimpleOutline& out);

// Decodes the components of the composite glyph of `size` bytes (its header
// included) into `out`, with where its instructions lie; kTTErrNone or the
// error that stopped it.
int32_t DecodeCompositeGlyph(const uint8_t* bytes, size_t size, std::vector<TTComponent>& out,
                             size_t& instructionsAt, uint16_t& instructionLength);

// Values of a glyph made in memory.
struct TTGlyphValues {
    int32_t kind = kGlyphEmpty;
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    uint16_t advanceWidth = 0;
    int16_t leftSideBearing = 0;
};

class TTGLYPH final : public TTStreamed {
public:
    // Glyphs come from a pool of slots of their size (core/SlotPool.h).
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, const std::nothrow_t&) noexcept;

    TTGLYPH();
    TTGLYPH(int32_t kind, int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax);
    const char* GetTypeName() const override { return "type_TTGLYPH"; }
    TTObject* Clone() const override;
    void CopyFrom(const TTObject& other) override;
    void Read() override;
    void Write() override;
    void SetModified() override;

    void SetName(const char* text);
    const TTGlyphName& GetNameRecord() const { return name; }
    TTGlyphName& GetNameRecord() { return name; }
    std::string GetName() const { return name.GetName(); }
    void SetPostIndex(int16_t index);
    void SetPostNameBytes(const uint8_t* bytes, uint32_t length);
    int32_t Load();
    // The outline of a simple glyph read from its file into `out`, the glyph
    // itself left as it is: kTTErrNone or the error.
    int32_t ReadSimpleOutline(TTSimpleOutline& out);
    // The components of a composite glyph read from its file into `out`,
    // the glyph itself left as it is: kTTErrNone or the error.
    int32_t ReadComponents(std::vector<TTComponent>& out);
    // The glyph's kind, read from the sign of its contour count in the file
    // when the glyph is not loaded; -1 when it can't be read.
    int32_t ReadKind();
    TTGLYPH* DecodeOutline();
    int32_t GetPoints(TTPoint* points, int32_t capacity);
    void FreeOutline();
    void ComputeBounds();
    int32_t AddContour(const TTPoint* points, int32_t count);
    // Copies the outline (flattened for a composite) into caller-owned arrays.
    bool FlattenOutline(std::vector<TTPoint>& points, std::vector<uint16_t>& contourEnds);
    static int32_t Scale(int32_t value, uint16_t upem)
    {
        const int32_t target = TargetUnitsPerEm;
        if (upem == 0 || upem == target)
            return value;
        if (value >= 0)
            return (target * value + upem / 2) / upem;
        return -((upem / 2 - target * value) / upem);
    }
    int32_t Scale(int32_t value) const { return Scale(value, unitsPerEm); }
    // A point of the outline in the target units, its x moved so that the
    // outline starts at the left side bearing; the low byte of its flags.
    TTPoint ScalePoint(const TTPoint& p) const
    {
        TTPoint out;
        out.x = static_cast<int16_t>(Scale(p.x + leftSideBearing - xMin));
        out.y = static_cast<int16_t>(Scale(p.y));
        out.flags = p.flags & 0xFFu;
        return out;
    }
    static uint16_t TargetUnitsPerEm;

    int32_t GetKind() const { return kind; }
    void SetKind(int32_t k) { kind = k; }
    bool IsResident() const { return resident != 0; }
    void SetResident(bool r) { resident = r ? 1 : 0; }
    bool IsLoaded() const { return loaded != 0; }
    int16_t RightSideBearing() const { return static_cast<int16_t>(advanceWidth - (leftSideBearing + xMax - xMin)); }
    int16_t BottomSideBearing() const { return static_cast<int16_t>(advanceHeight - (topSideBearing + yMax - yMin)); }
    int16_t XExtent() const { return static_cast<int16_t>(leftSideBearing + xMax - xMin); }
    int16_t YExtent() const { return static_cast<int16_t>(topSideBearing + yMax - yMin); }
    const std::vector<TTPoint>& GetPointArray() const { return points; }
    const std::vector<uint16_t>& GetContourEnds() const { return contourEnds; }
    const std::vector<TTComponent>& GetComponents() const { return components; }
    std::vector<TTComponent>& GetComponents() { return components; }
    const std::vector<uint8_t>& GetInstructions() const { return instructions; }
    void SetInstructions(const uint8_t* bytes, uint16_t count);
    void AddComponent(const TTComponent& c)
    {
        components.push_back(c);
        componentCount = static_cast<uint16_t>(components.size());
        kind = kGlyphComposite;
        state = kTTStateEdited;
    }
    uint16_t GetComponentCount() const { return static_cast<uint16_t>(components.size()); }
    int16_t GetPointCount() const { return pointCount; }

    uint32_t dataOffset = 0;
    uint32_t dataLength = 0;
    uint16_t glyphIndex = 0;
    uint16_t unitsPerEm = 2048;
    uint16_t advanceWidth = 0;
    int16_t leftSideBearing = 0;
    uint16_t advanceHeight = 0;
    int16_t topSideBearing = 0;
    uint8_t ltshYPel = 1;
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int16_t numberOfContours = 0;
    uint16_t instructionLength = 0;

private:
    friend class glyfTABLE;
    const uint8_t* ReadBytes(std::vector<uint8_t>& own);
    const uint8_t* ReadFileBytes(std::vector<uint8_t>& own, int32_t wanted, int32_t& result, int16_t& contours);
    void ReadSimple(int64_t end);
    void ReadComposite(int64_t end);
    void WriteSimple();
    void WriteComposite();
    class glyfTABLE* GetTable() const;
    void CopyGlyph(const TTGLYPH& o);
    bool Flatten(std::vector<TTPoint>& points, std::vector<uint16_t>& contourEnds, int depth, uint32_t& budget);

    int32_t resident = 1;
    int32_t loaded = 0;
    bool headerRead = false; // kind and box read from the file with the table
    int32_t kind = kGlyphEmpty;
    TTGlyphName name;
    std::vector<uint16_t> contourEnds;
    int16_t pointCount = 0;
    std::vector<TTPoint> points;
    std::vector<uint8_t> instructions;
    uint16_t componentCount = 0;
    std::vector<TTComponent> components;
};

class glyfTABLE : public TTF_TABLE {
public:
    glyfTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("glyf"), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_glyfTABLE"; }
    TTObject* Clone() const override;
    void CopyFrom(const TTObject& other) override;
    void Read() override;
    void Write() override;

    TTGLYPH* GetGlyph(int32_t index) const { return ObjectAs<TTGLYPH>(GetChild(index)); }
    void SetGlyph(TTGLYPH* glyph, uint16_t index);
    void AddGlyph(TTGLYPH* glyph);
    uint32_t GetPointCount(uint16_t glyphIndex) const;
    uint32_t GetContourCount(uint16_t glyphIndex) const;
    uint32_t GetInstructionSize(uint16_t glyphIndex) const;
    uint32_t GetComponentDepth(uint16_t glyphIndex) const;
    uint16_t HeadUnitsPerEm() const;
};

// Composite nesting deeper than this is treated as a cycle.
constexpr int kMaxComponentDepth = 32;
// Component references resolved for one glyph at most: bounds the work that
// hostile fonts with wide, deep composites could ask for.
constexpr uint32_t kMaxComponentVisits = 65536;
