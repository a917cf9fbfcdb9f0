// The last steps of reading a ZNB file: what the font keeps of its file and
// the TrueType values brought in line with the font.
#include <cstdio>
#include <string>
#include <vector>

#include "core/Rounding.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
#include "outline/files/ZNBReader.h"
#include "outline/font/FONT.h"
#include "outline/font/MASTERVALUES.h"

namespace {

std::string StemName(const char* axis, int32_t width)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s: %d", axis, width);
    return name;
}

} // namespace

void ZNBReader::FinishTrueType(FONT& font)
{
    if (!path_.empty())
        font.sourceFile = path_;
    // TrueType values kept at other units per em are scaled to the font's.
    if (font.info.unitsPerEm != 0 && font.tt.unitsPerEm != font.info.unitsPerEm)
        font.tt.SetUnitsPerEm(font.info.unitsPerEm);
}

void ZNBReader::FillStemDefaults(FONT& font)
{
    const uint16_t units = font.info.unitsPerEm;
    const MASTERVALUES* master = font.GetMasterHinting(0);
    struct LIST
    {
        std::vector<STEM>* stems;
        MASTERVALUES::Array snaps;
        const char* widthsName; // names given to widths taken over
        const char* newName;    // names of stems made for an empty list
    };
    const LIST lists[] = {
        {&font.tt.horizontalStems, MASTERVALUES::kStemSnapH, "X", "Y"},
        {&font.tt.verticalStems, MASTERVALUES::kStemSnapV, "Y", "X"},
    };
    for (const LIST& list : lists) {
        std::vector<int32_t> snaps;
        if (master != nullptr) {
            const int32_t n = ClampedCount(font.info.blueCounts[static_cast<size_t>(list.snaps)], list.snaps);
            for (int32_t i = 0; i < n; ++i)
                snaps.push_back(master->Value(list.snaps, i));
        }
        std::vector<STEM>& stems = *list.stems;
        if (stems.empty()) {
            for (int32_t width : snaps) {
                STEM stem(static_cast<int16_t>(width), units);
                stem.name = StemName(list.newName, width);
                stems.push_back(stem);
            }
            continue;
        }
        bool allZero = true;
        for (STEM& stem : stems) {
            allZero = allZero && stem.width == 0;
            if (stem.width != 0 && stem.thresholds[4] == 0)
                stem.thresholds[4] = STEM(stem.width, units).thresholds[4];
        }
        if (!allZero)
            continue;
        for (size_t i = 0; i < stems.size() && i < snaps.size(); ++i) {
            stems[i].SetWidth(static_cast<int16_t>(snaps[i]), units);
            stems[i].name = StemName(list.widthsName, snaps[i]);
        }
    }
}

void ZNBReader::JoinQuadraticsToCurves(GLYPH& g)
{
    const int32_t masters = g.masters;
    if (masters < 1 || masters > MAXMASTERS)
        return;
    for (int32_t i = 0; i + 1 < g.count; ++i) {
        const uint8_t* offCurve = g.GetNode(i);
        const uint8_t* cubic = g.GetNode(i + 1);
        if (offCurve == nullptr || cubic == nullptr || offCurve[0] != NODE_QCURVE || cubic[0] != NODE_CURVE)
            continue;
        // The quadratic piece ends halfway to the cubic's first control point.
        NODEBUF node;
        Node::SetHeader(node.bytes, NODE_LINE);
        for (int32_t m = 0; m < masters; ++m) {
            const SPOINT q = Node::GetPoint(offCurve, masters, 0, m);
            const SPOINT c = Node::GetPoint(cubic, masters, 1, m);
            Node::SetPoint(node.bytes, masters, 0, m,
                           SPOINT{static_cast<int16_t>(RoundHalfDownToInt((q.x + c.x) / 2.0)),
                                  static_cast<int16_t>(RoundHalfDownToInt((q.y + c.y) / 2.0))});
        }
        // The hint references move while the node count is still the old one.
        g.AdjustHintPointIndices(i + 1, 1);
        if (g.InsertNode(node.bytes, i + 1) == nullptr)
            return;
        ++i;
    }
}
