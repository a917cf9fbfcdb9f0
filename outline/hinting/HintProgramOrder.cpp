// Program order, delta normalisation, storing the program into the glyph,
// and the upkeep of the zones and stems a program names.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/hinting/TTH_INTERPRETER.h"

namespace {

// This is a range test, so the delta types have to stay consecutive in the enumeration, with these
// two at its ends.
bool IsDelta(int32_t type) { return type >= TTH_MIDDLEDELTAH && type <= TTH_FINALDELTAV; }

// The points a command of a dependency group moves and refers to.
int32_t MovedPoint(const TTH_COMMAND& c)
{
    // A single link keeps the point it starts from in parameter 0 and the point it moves in
    // parameter 1; the other types handled here keep the moved point in parameter 0.
    return c.type == TTH_SINGLELINKH || c.type == TTH_SINGLELINKV ? c.parameters[1] : c.parameters[0];
}

std::vector<int32_t> ReferencePoints(const TTH_COMMAND& c)
{
    if (c.type == TTH_SINGLELINKH || c.type == TTH_SINGLELINKV)
        return {c.parameters[0]};
    if (c.type == TTH_INTERPOLATEH || c.type == TTH_INTERPOLATEV)
        return {c.parameters[1], c.parameters[2]};
    // A middle delta ends up here: it waits for no other point, but OrderByDependency still files
    // it under the point it moves.
    return {};
}

// Reorders a run of commands so that each runs after those that place its
// reference points; points are visited in increasing index.
void OrderByDependency(std::vector<TTH_COMMAND*>& run)
{
    // Maps each moved point to the indices of its commands in run order. With links 9 to 2 and 1
    // to 9 this gives {2: [0], 9: [1]}. The walk starts at point 2, finds reference 9 still
    // waiting and descends to it, so link 1 to 9 is emitted before link 9 to 2.
    std::map<int32_t, std::vector<size_t>> filed;
    for (size_t i = 0; i < run.size(); ++i)
        filed[MovedPoint(*run[i])].push_back(i);
    std::vector<TTH_COMMAND*> out;
    std::vector<bool> emitted(run.size(), false);
    // Points are marked when they are pushed, not when they are finished. A ring such as links 1
    // to 2 and 2 to 1 therefore ends, because a point already on the stack is not entered again.
    std::set<int32_t> visited;
    // An explicit stack: a chain of links may be as long as the outline.
    struct Frame
    {
        // The two counters record how far the scan of this point's commands and their references
        // has come, so that it can resume after a descent.
        int32_t point;
        size_t command = 0;
        size_t reference = 0;
    };
    for (const auto& [start, unused] : filed) {
        if (visited.count(start))
            continue;
        std::vector<Frame> stack{Frame{start}};
        visited.insert(start);
        while (!stack.empty()) {
            const size_t top = stack.size() - 1;
            // The point was found in the map before its frame was pushed, so this lookup inserts
            // nothing, and references to map elements stay valid.
            const std::vector<size_t>& mine = filed[stack[top].point];
            bool descended = false;
            while (!descended && stack[top].command < mine.size()) {
                const std::vector<int32_t> refs = ReferencePoints(*run[mine[stack[top].command]]);
                while (stack[top].reference < refs.size()) {
                    // The counter advances before the descent; on return the scan goes on with the
                    // next reference instead of testing this one again.
                    const int32_t r = refs[stack[top].reference++];
                    // A point that no command of the run moves has nothing to wait for, and a
                    // command that refers to its own point must not wait for itself.
                    if (r != stack[top].point && filed.count(r) && !visited.count(r)) {
                        visited.insert(r);
                        stack.push_back(Frame{r}); // stack[top] stays valid by index
                        descended = true;
                        break;
                    }
                }
                if (!descended) {
                    ++stack[top].command;
                    stack[top].reference = 0;
                }
            }
            if (descended)
                continue;
            // All references of all commands on this point are done by now, so its commands go out
            // together, in the order they had in the run.
            for (size_t k : filed[stack.back().point])
                if (!emitted[k]) {
                    emitted[k] = true;
                    out.push_back(run[k]);
                }
            stack.pop_back();
        }
    }
    // Every index is filed under exactly one point and every filed point is visited, so the run
    // keeps its length. ReorderGroup relies on that when it copies the result back in place.
    run = std::move(out);
}

// Works on the first unbroken stretch of commands of the given types and leaves the rest of the
// list alone. It therefore has to follow the sort by type rank, which brings equal types together.
void ReorderGroup(std::vector<TTH_COMMAND*>& list, std::initializer_list<int32_t> types)
{
    auto inGroup = [&types](const TTH_COMMAND* c) { return std::find(types.begin(), types.end(), c->type) != types.end(); };
    const auto first = std::find_if(list.begin(), list.end(), inGroup);
    if (first == list.end())
        return;
    const auto last = std::find_if_not(first, list.end(), inGroup);
    std::vector<TTH_COMMAND*> run(first, last);
    OrderByDependency(run);
    std::copy(run.begin(), run.end(), first);
}

// Orders by type and then by point, which is why NormaliseDeltas emits the deltas of one type with
// increasing points.
struct DeltaKey
{
    int32_t type, point;
    bool operator<(const DeltaKey& o) const { return type != o.type ? type < o.type : point < o.point; }
};

// An amount and the sizes it applies to; both ends of the range are included.
struct DeltaRun
{
    int32_t amount, first, last;
};

// The runs of one type and point: at each size the most negative amount
// of the deltas there, or without a negative one the largest; runs of
// consecutive sizes with one amount become one.
std::vector<DeltaRun> MergeDeltas(const std::vector<DeltaRun>& deltas)
{
    // The cuts are the sizes at which the set of covering deltas can change, so between two
    // neighbouring cuts one amount holds. Amount 8 over 10 to 14 and -4 over 12 give cuts 10, 12,
    // 13, 15 and the amounts 8, -4, 8; sorted, the result is -4 at 12, 8 at 10 to 11, 8 at 13 to
    // 14.
    std::vector<int64_t> cuts;
    for (const DeltaRun& d : deltas) {
        cuts.push_back(d.first);
        // Widened to 64 bits because a range may end at the largest 32-bit value.
        cuts.push_back(static_cast<int64_t>(d.last) + 1);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<DeltaRun> runs;
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        const int64_t lo = cuts[k], hi = cuts[k + 1] - 1;
        // Both start at 0, so a gap that no delta covers yields amount 0 and is skipped below.
        int32_t mostNegative = 0, largest = 0;
        for (const DeltaRun& d : deltas)
            if (d.first <= lo && hi <= d.last) {
                mostNegative = std::min(mostNegative, d.amount);
                largest = std::max(largest, d.amount);
            }
        // A negative amount beats any positive one, whatever their magnitudes: -1 together with 8
        // gives -1.
        const int32_t amount = mostNegative < 0 ? mostNegative : largest;
        if (amount == 0)
            continue;
        // Joins neighbours across a cut: 8 over 10 to 12 followed by 8 over 13 to 15 becomes 8
        // over 10 to 15.
        if (!runs.empty() && runs.back().amount == amount && static_cast<int64_t>(runs.back().last) + 1 == lo)
            runs.back().last = static_cast<int32_t>(hi);
        else
            runs.push_back(DeltaRun{amount, static_cast<int32_t>(lo), static_cast<int32_t>(hi)});
    }
    std::sort(runs.begin(), runs.end(), [](const DeltaRun& a, const DeltaRun& b) {
        return a.amount != b.amount ? a.amount < b.amount : a.first < b.first;
    });
    return runs;
}

} // namespace

// Drops null entries, sorts by type rank, then orders each direction's middle deltas, single links
// and interpolations by dependency. The ranking has to come first, since ReorderGroup needs those
// types side by side.
void TTH_INTERPRETER::SortCommands()
{
    std::vector<TTH_COMMAND*> list;
    for (int32_t i = 0; i < commands.count; ++i)
        if (commands.data[i] != nullptr)
            list.push_back(commands.data[i]);
    if (list.empty())
        return;
    // Parameter 5 is overwritten with the current position, which CompareByTypeRank uses as its
    // tie-breaker. It is not renumbered after the sort.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->parameters[5] = static_cast<int32_t>(i);
    std::stable_sort(list.begin(), list.end(), [](const TTH_COMMAND* a, const TTH_COMMAND* b) { return CompareByTypeRank(a, b) < 0; });
    ReorderGroup(list, {TTH_MIDDLEDELTAH, TTH_SINGLELINKH, TTH_INTERPOLATEH});
    ReorderGroup(list, {TTH_MIDDLEDELTAV, TTH_SINGLELINKV, TTH_INTERPOLATEV});
    // Resetting the count discards the entries but not the commands, whose pointers are still held
    // in the local list.
    commands.count = 0;
    commands.AppendItems(list.data(), static_cast<int32_t>(list.size()));
}

void TTH_INTERPRETER::NormaliseDeltas()
{
    // The deltas of each type and point are gathered at the place of the
    // first delta of their type; every other command keeps its place.
    std::map<DeltaKey, std::vector<DeltaRun>> deltas;
    std::vector<TTH_COMMAND*> kept;
    std::vector<int32_t> typeSlots; // delta types in order of their first appearance
    // For each delta type, the number of kept commands ahead of its first delta. For A, MDH, B,
    // DV, MDH the kept commands are A and B and the positions are 1 and 2, which gives A, all MDH,
    // B, all DV.
    std::vector<size_t> slotPositions;
    for (int32_t i = 0; i < commands.count; ++i) {
        TTH_COMMAND* c = commands.data[i];
        if (c == nullptr)
            continue;
        if (!IsDelta(c->type)) {
            kept.push_back(c);
            continue;
        }
        if (std::find(typeSlots.begin(), typeSlots.end(), c->type) == typeSlots.end()) {
            typeSlots.push_back(c->type);
            slotPositions.push_back(kept.size());
        }
        // A delta of amount 0, or over no sizes, does nothing.
        if (c->parameters[1] != 0 && c->parameters[2] <= c->parameters[3])
            deltas[DeltaKey{c->type, c->parameters[0]}].push_back(DeltaRun{c->parameters[1], c->parameters[2], c->parameters[3]});
        // The values needed were copied into the map above, so the command can go; merged
        // replacements are created further down.
        delete c;
        commands.data[i] = nullptr;
    }
    commands.count = 0;
    std::vector<TTH_COMMAND*> out;
    size_t next = 0;
    // Runs one pass more than there are types: the last pass emits the kept commands that follow
    // the final slot.
    for (size_t slot = 0; slot <= typeSlots.size(); ++slot) {
        const size_t until = slot < typeSlots.size() ? slotPositions[slot] : kept.size();
        for (; next < until; ++next)
            out.push_back(kept[next]);
        if (slot == typeSlots.size())
            break;
        for (const auto& [key, list] : deltas) {
            if (key.type != typeSlots[slot])
                continue;
            for (const DeltaRun& r : MergeDeltas(list)) {
                TTH_COMMAND* c = CreateCommand(key.type);
                if (c == nullptr)
                    continue;
                c->parameters[0] = key.point;
                c->parameters[1] = r.amount;
                c->parameters[2] = r.first;
                c->parameters[3] = r.last;
                out.push_back(c);
            }
        }
    }
    if (!out.empty())
        commands.AppendItems(out.data(), static_cast<int32_t>(out.size()));
}

// Returns 1 if the glyph's bytes were replaced, otherwise 0. The interpreter's own list is
// normalised and sorted even when the glyph stays as it was.
int32_t TTH_INTERPRETER::StoreProgram(GLYPH* target)
{
    if (target == nullptr)
        return 0;
    NormaliseDeltas();
    SortCommands();
    int32_t size = 0;
    uint8_t* bytes = WriteCommands(size);
    // Two empty programs count as equal without looking at either pointer.
    const bool same = size == target->hintingSize &&
                      (size == 0 || (target->hintingBytes != nullptr && std::memcmp(bytes, target->hintingBytes, static_cast<size_t>(size)) == 0));
    // While the second layer is on show the glyph keeps its hinting.
    if (same || target->layersSwapped != 0) {
        std::free(bytes);
        return 0;
    }
    target->ClearHinting();
    // The glyph takes over the buffer here; on the path above it was not handed over and had to be
    // freed.
    target->hintingBytes = bytes;
    target->hintingSize = size;
    return 1;
}

// Looks up again the zone of each top or bottom alignment. If the point lies in a zone, its index
// is refreshed; otherwise the command becomes a plain vertical alignment at the same place in the
// list.
void TTH_INTERPRETER::RevalidateZoneAligns()
{
    const int32_t n = referencePoints.count;
    for (int32_t i = 0; i < commands.count; ++i) {
        TTH_COMMAND* c = commands.data[i];
        if (c == nullptr || (c->type != TTH_ALIGNTOP && c->type != TTH_ALIGNBOTTOM))
            continue;
        const int32_t point = c->parameters[0];
        int32_t y = 0;
        // The last two points and indices out of range are not looked up; for them the search runs
        // with y = 0.
        if (point >= 0 && point < n - 2) {
            const double ry = referencePoints.data[point].y / 64.0;
            // Turns 1/64 pixels into font units: with 1000 units per em at 20 ppem, y = 896 is 14
            // pixels and gives 700.
            const double v = ppem > 0 ? static_cast<double>(unitsPerEm) / ppem * ry : ry;
            y = static_cast<int32_t>(std::clamp(std::trunc(v), -2147483647.0, 2147483647.0));
        }
        const bool top = c->type == TTH_ALIGNTOP;
        const DYNARRAY<HINTZONE>& zones = top ? topZones : bottomZones;
        int32_t found = -1;
        for (int32_t z = 0; z < zones.count && found < 0; ++z) {
            const int64_t a = zones.data[z].position;
            // A top zone extends upwards from its position and a bottom zone downwards; the min
            // and max below also cope with a negative width.
            const int64_t b = top ? a + zones.data[z].width : a - zones.data[z].width;
            if (std::min(a, b) <= y && y <= std::max(a, b))
                found = z;
        }
        if (found >= 0) {
            // This index counts within the top or the bottom list alone, unlike the combined index
            // that FindZoneAt returns.
            c->parameters[1] = found;
            continue;
        }
        TTH_COMMAND* align = CreateCommand(TTH_ALIGNV);
        align->parameters[0] = point;
        align->parameters[1] = 0;
        delete c;
        commands.data[i] = align;
    }
}

void TTH_INTERPRETER::ReassignLinkStems()
{
    for (int32_t i = 0; i < commands.count; ++i) {
        TTH_COMMAND* c = commands.data[i];
        // A link with a negative stem index is left as it is, so it does not acquire a stem here.
        if (c == nullptr || c->type < TTH_SINGLELINKH || c->type > TTH_DOUBLELINKV || c->parameters[2] < 0)
            continue;
        c->parameters[2] = FindStemForLink(c->IsHorizontal(), c->parameters[0], c->parameters[1]);
    }
}

// Returns one index over both lists, bottom zones first: with two bottom zones, top zone 0 is
// returned as 2. Each zone is widened by 2 units at both ends, so a bottom zone at 0 with width 15
// accepts -17 to 2. Without a match the result is -1.
int32_t TTH_INTERPRETER::FindZoneAt(int32_t y) const
{
    for (int32_t z = 0; z < bottomZones.count; ++z) {
        const int64_t lo = static_cast<int64_t>(bottomZones.data[z].position) - bottomZones.data[z].width - 2;
        const int64_t hi = static_cast<int64_t>(bottomZones.data[z].position) + 2;
        if (lo <= y && y <= hi)
            return z;
    }
    for (int32_t z = 0; z < topZones.count; ++z) {
        const int64_t lo = static_cast<int64_t>(topZones.data[z].position) - 2;
        const int64_t hi = static_cast<int64_t>(topZones.data[z].position) + topZones.data[z].width + 2;
        if (lo <= y && y <= hi)
            return bottomZones.count + z;
    }
    return -1;
}

int32_t TTH_INTERPRETER::FindNearestStem(int32_t horizontal, int32_t dx, int32_t dy) const
{
    // A horizontal distance is measured across vertical stems, hence the crossed names.
    const DYNARRAY<int32_t>& stems = horizontal ? vStems : hStems;
    const double d = std::fabs(static_cast<double>(horizontal ? dx : dy));
    int32_t best = -1;
    double bestDiff = 0;
    for (int32_t s = 0; s < stems.count; ++s) {
        const double diff = std::fabs(d - stems.data[s]);
        // The strict comparison lets the lower index win a tie. For dx = -83 and stems 70, 85, 120
        // the differences are 13, 2, 37, so index 1 is chosen; with no stems it stays -1.
        if (best < 0 || diff < bestDiff) {
            best = s;
            bestDiff = diff;
        }
    }
    // The product is formed in double and capped before the cast, since 64 times a large distance
    // exceeds 32 bits.
    const int32_t distance = static_cast<int32_t>(std::min(std::trunc(d) * 64, 2147483647.0));
    if (horizontal)
        CheckVStemFit(best, distance);
    else
        CheckHStemFit(best, distance);
    return best;
}

int32_t TTH_INTERPRETER::FindStemForLink(int32_t horizontal, int32_t p0, int32_t p1) const
{
    double dx = 0, dy = 0;
    // The outline's own coordinates are used if both indices lie in the glyph. Otherwise the
    // reference points serve, scaled from 1/64 pixels back to font units: 128 at 1000 units per em
    // and 20 ppem is 100. If neither holds both points, the distance is 0.
    if (glyph != nullptr && p0 >= 0 && p1 >= 0 && p0 < glyph->count && p1 < glyph->count) {
        const SPOINT a = Node::GetPoint(glyph->GetNode(p0), glyph->masters, 0, 0);
        const SPOINT b = Node::GetPoint(glyph->GetNode(p1), glyph->masters, 0, 0);
        dx = static_cast<double>(a.x) - b.x;
        dy = static_cast<double>(a.y) - b.y;
    } else if (p0 >= 0 && p1 >= 0 && p0 < referencePoints.count && p1 < referencePoints.count) {
        const double s = ppem > 0 ? static_cast<double>(unitsPerEm) / ppem : 1.0;
        dx = s * (static_cast<double>(referencePoints.data[p0].x) - referencePoints.data[p1].x) / 64.0;
        dy = s * (static_cast<double>(referencePoints.data[p0].y) - referencePoints.data[p1].y) / 64.0;
    }
    auto clamp = [](double v) { return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483647.0, 2147483647.0)); };
    return FindNearestStem(horizontal, clamp(dx), clamp(dy));
}
