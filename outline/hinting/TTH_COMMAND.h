#pragma once
// Visual TrueType hint commands: the base record, the command-type table and
// the generic command that stored streams are read into, with the operations
// that keep its point, stem and zone indices valid when the outline or the
// font's tables change.
#include <cstdint>
#include <span>

class TTH_INTERPRETER;

enum : uint16_t {
    TTH_ALIGNTOP = 1,
    TTH_ALIGNBOTTOM = 2,
    TTH_SINGLELINKH = 3,
    TTH_SINGLELINKV = 4,
    TTH_DOUBLELINKH = 5,
    TTH_DOUBLELINKV = 6,
    TTH_ALIGNH = 7,
    TTH_ALIGNV = 8,
    TTH_INTERPOLATEH = 13,
    TTH_INTERPOLATEV = 14,
    TTH_MIDDLEDELTAH = 20,
    TTH_MIDDLEDELTAV = 21,
    TTH_FINALDELTAH = 22,
    TTH_FINALDELTAV = 23,
};

// One row of the command-type table.
struct TTH_COMMANDTYPE
{
    int8_t parameterCount;      // 0: not a command type
    int8_t pointParameterCount; // leading parameters that are point indices
    int8_t stemParameter;       // index of the stem parameter, or -1
    int8_t horizontal;          // 1 moves along x, 0 along y
};

// The row of a type code; null for a code that is not a command type.
const TTH_COMMANDTYPE* HintCommandType(int32_t type);

class TTH_COMMAND
{
public:
    static constexpr int32_t kMaxParameters = 6;

    uint16_t type = 0;
    int32_t parameterCount = 0;
    int32_t parameters[kMaxParameters] = {}; // never-set parameters read 0

    TTH_COMMAND() = default;
    TTH_COMMAND(const TTH_COMMAND&) = delete;
    TTH_COMMAND& operator=(const TTH_COMMAND&) = delete;
    virtual ~TTH_COMMAND() = default;

    virtual void Init(int32_t typeCode, int32_t count);
    virtual void Execute(TTH_INTERPRETER& interpreter) = 0;
    virtual void CheckStems(TTH_INTERPRETER&) {}
    virtual int32_t ReferencesPoint(int32_t) const { return 0; }
    virtual int32_t MovesPoint(int32_t) const { return 0; }
    virtual int32_t IsHorizontal() const = 0;
    virtual int32_t IsVertical() const = 0;
    virtual void OffsetPoints(int32_t delta) = 0;

    // Point parameters and stem parameter by the type table (whatever the class).
    int32_t PointParameterCount() const;
    int32_t StemParameterIndex() const;
};

// The record a plain interpreter reads a stream into: it only carries the
// parameters and keeps its indices valid.
class TTH_EMPTY_COMMAND : public TTH_COMMAND
{
public:
    int32_t pointParameterCount = 0;
    int32_t stemParameter = -1;

    void Execute(TTH_INTERPRETER&) override {}
    int32_t IsHorizontal() const override { return 0; }
    int32_t IsVertical() const override { return 0; }
    void OffsetPoints(int32_t delta) override;

    int32_t UsesPoint(int32_t point) const;
    void InsertPoints(int32_t first, int32_t count);
    // 1 when a point parameter named a removed point (the list is then no
    // longer valid for the outline).
    int32_t RemovePoints(int32_t first, int32_t count);
    // map: old index -> new index, negative for a removed point; an index
    // the map does not cover counts as removed.
    int32_t RemapPoints(std::span<const int32_t> map);
    // An empty map stands for none.
    void RemapStem(std::span<const int32_t> verticalLinkMap, std::span<const int32_t> horizontalLinkMap);
    void RemapZone(std::span<const int32_t> topMap, std::span<const int32_t> bottomMap);
};
