#pragma once
// The automatic hinter's working state and passes: a visual program for one
// glyph from its outline and stem hints, the font's zones and stems.
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

class GLYPH;
class TTH_COMMAND;
class TTH_INTERPRETER;

// Control bits of AutoHint (the low byte is the tolerance in thousandths of the em).
enum : uint32_t {
    kAutoHintThreeStems = 0x100,
    kAutoHintDeltas = 0x200,
    kAutoHintSecondFromAdvance = 0x400,
    kAutoHintInterpolate = 0x800,
    kAutoHintNested = 0x1000,
    kAutoHintRightSide = 0x2000,
};

// A stem as node indexes: the second negative for a one-edge hint.
using NodePair = std::pair<int32_t, int32_t>;

// The glyph's stems that meet on-curve nodes as node pairs (master 0):
// horizontal stems by y, vertical ones by x; a negative width is one edge
// at the position. Stems that meet no node are left out.
void StemsToNodePairs(const GLYPH& glyph, std::vector<NodePair>& horizontal, std::vector<NodePair>& vertical);

class AutoHinter
{
public:
    AutoHinter(TTH_INTERPRETER& interpreter, GLYPH& glyph, uint32_t control);
    void Run();

    // The order of two horizontal pairs: edges first, then pairs whose edge
    // lies in a zone of its kind, then the farther from the centre.
    int32_t CompareStemEdges(const NodePair& a, const NodePair& b) const;

    int32_t lowestPoint = -1, highestPoint = -1;
    int32_t lowestY = 10000, highestY = -10000;
    int32_t leftmostPoint = -1, rightmostPoint = -1;
    int32_t leftmostX = 10000, rightmostX = -10000;

private:
    TTH_INTERPRETER& in;
    GLYPH& g;
    uint32_t c;
    int32_t n = 0;          // nodes
    int32_t tolerance = 0;  // font units
    int32_t centreX = 0, centreY = 0;
    std::vector<NodePair> hPairs, vPairs;
    std::vector<uint8_t> handledX, handledY;

    int32_t X(int32_t i) const;
    int32_t Y(int32_t i) const;
    bool Valid(int32_t i) const { return i >= 0 && i < n; }
    bool OnCurve(int32_t i) const;
    bool Neighbours(int32_t a, int32_t b) const;
    int32_t Distance(int32_t a, int32_t b) const;
    bool FlatEnd(int32_t i, bool alongX) const;
    bool CurvePoint(int32_t i) const;
    bool Same(int32_t a, int32_t b) const { return (a > b ? a - b : b - a) <= tolerance; }
    TTH_COMMAND* Add(int32_t type, std::initializer_list<int32_t> values);
    int32_t DeltaLimit(int32_t stem, bool horizontalStem) const;
    void SmallSizeDeltas(int32_t type, int32_t point, int32_t a1, int32_t a2, int32_t b);

    void VerticalPass();
    void EdgeHint(int32_t f);
    void StemInZone(int32_t lo, int32_t hi, int32_t stem, int32_t zone, bool bottom);
    void FreeStem(int32_t lo, int32_t hi, int32_t stem);
    void FindAlignedExtremes();

    void HorizontalPass();
    bool ThreeStems(const std::vector<NodePair>& s);
    bool TwoStems(const std::vector<NodePair>& s);
    void GeneralStems(const std::vector<NodePair>& s);
    void Companions(int32_t a, int32_t b, bool general);
    void CentringDeltas(int32_t stem, int32_t p, int32_t q, bool left, bool right);
    void ClosingPass();
};
