// The hint tools' queries and edits of the command list, its two orderings.
#include <algorithm>
#include <vector>

#include "outline/hinting/TTH_INTERPRETER.h"

namespace {

// Program order of the command types: position in this list is the rank.
constexpr int32_t kRankOrder[24] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 5, 20, 3, 13, 8, 1, 2, 6, 21, 4, 14, 22, 23};

// Types missing from the list get rank 0 and so sort ahead of all listed ones.
int32_t Rank(int32_t type)
{
    int32_t rank = 0;
    // The loop runs on after a match, so the last position counts: type 0, which fills the first
    // ten places, gets rank 9, while type 7 gets rank 10.
    for (int32_t i = 0; i < 24; ++i)
        if (kRankOrder[i] == type)
            rank = i;
    return rank;
}

// Compares instead of subtracting, because the difference of two arbitrary parameters could
// overflow.
int32_t Compare(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

bool IsDelta(int32_t type) { return type >= TTH_MIDDLEDELTAH && type <= TTH_FINALDELTAV; }

} // namespace

int32_t TTH_INTERPRETER::UsesPhantomPoints() const
{
    // The phantom points are taken to be the last two entries of the current points, so the answer
    // depends on which outline is loaded.
    const int32_t n = currentPoints.count;
    for (int32_t i = 0; i < commands.count; ++i) {
        const TTH_COMMAND* c = commands.data[i];
        if (c == nullptr)
            continue;
        if ((c->type == TTH_MIDDLEDELTAH || c->type == TTH_FINALDELTAH) && (c->parameters[0] == n - 2 || c->parameters[0] == n - 1))
            return 1;
        if (c->MovesPoint(n - 2) || c->MovesPoint(n - 1))
            return 1;
    }
    return 0;
}

int32_t TTH_INTERPRETER::HasVerticalCommands() const
{
    for (int32_t i = 0; i < commands.count; ++i)
        if (commands.data[i] != nullptr && commands.data[i]->IsVertical())
            return 1;
    return 0;
}

int32_t TTH_INTERPRETER::HasVerticalDeltas() const
{
    for (int32_t i = 0; i < commands.count; ++i)
        if (const TTH_COMMAND* c = commands.data[i]; c != nullptr && (c->type == TTH_MIDDLEDELTAV || c->type == TTH_FINALDELTAV))
            return 1;
    return 0;
}

// Frees the command and closes the gap, which shifts the indices of all later commands down by
// one. An index out of range is ignored.
void TTH_INTERPRETER::DeleteCommandAt(int32_t i)
{
    if (i < 0 || i >= commands.count)
        return;
    delete commands.data[i];
    commands.RemoveItems(i, 1, true);
}

template <typename Deleting>
void TTH_INTERPRETER::RemoveCommandsIf(Deleting test)
{
    // The index stays put after a deletion, because the next command has moved into this place;
    // advancing would skip it. Null entries are kept.
    for (int32_t i = 0; i < commands.count;) {
        const TTH_COMMAND* c = commands.data[i];
        if (c != nullptr && test(*c))
            DeleteCommandAt(i);
        else
            ++i;
    }
}

void TTH_INTERPRETER::RemoveCommandsByDirection(int32_t horizontal)
{
    // The argument is reduced to 0 or 1 to match what IsHorizontal returns, so any nonzero value
    // means horizontal.
    RemoveCommandsIf([horizontal](const TTH_COMMAND& c) { return c.IsHorizontal() == (horizontal != 0 ? 1 : 0); });
}

void TTH_INTERPRETER::RemoveFinalDeltas()
{
    RemoveCommandsIf([](const TTH_COMMAND& c) { return c.type == TTH_FINALDELTAH || c.type == TTH_FINALDELTAV; });
}

void TTH_INTERPRETER::RemoveDeltas()
{
    RemoveCommandsIf([](const TTH_COMMAND& c) { return IsDelta(c.type); });
}

// Returns the index of the first match, or -1. The command at index skip is passed over, so a
// caller can look for others besides one it already has; a negative skip excludes nothing.
int32_t TTH_INTERPRETER::FindCommandMovingPoint(int32_t horizontal, int32_t skip, int32_t point) const
{
    for (int32_t i = 0; i < commands.count; ++i) {
        const TTH_COMMAND* c = commands.data[i];
        if (c != nullptr && i != skip && c->IsHorizontal() == (horizontal != 0 ? 1 : 0) && c->MovesPoint(point))
            return i;
    }
    return -1;
}

int32_t TTH_INTERPRETER::FindCommandReferencingPoint(int32_t horizontal, int32_t skip, int32_t point) const
{
    for (int32_t i = 0; i < commands.count; ++i) {
        const TTH_COMMAND* c = commands.data[i];
        if (c != nullptr && i != skip && c->IsHorizontal() == (horizontal != 0 ? 1 : 0) && c->ReferencesPoint(point))
            return i;
    }
    return -1;
}

// Parameter 1 is not compared, so commands that differ in it alone are the same to this search and
// the first one is returned.
int32_t TTH_INTERPRETER::FindCommand(int32_t type, int32_t p0, int32_t p2, int32_t p3) const
{
    for (int32_t i = 0; i < commands.count; ++i) {
        const TTH_COMMAND* c = commands.data[i];
        if (c != nullptr && c->type == type && c->parameters[0] == p0 && c->parameters[2] == p2 && c->parameters[3] == p3)
            return i;
    }
    return -1;
}

int32_t TTH_INTERPRETER::FindDeltaCommand(int32_t type, int32_t point, int32_t shift, int32_t first, int32_t last, int32_t slack) const
{
    for (int32_t i = 0; i < commands.count; ++i) {
        const TTH_COMMAND* c = commands.data[i];
        if (c == nullptr || c->type != type || c->parameters[0] != point)
            continue;
        // A shift of 0 acts as a wildcard and accepts any amount.
        if (shift != 0 && c->parameters[1] != shift)
            continue;
        // Both ends of the wanted range must fall inside the command's range widened by slack. A
        // delta over 12 to 14 with slack 1 accepts 11 to 15 but not 10 to 14. The sums are 64-bit
        // so that extreme sizes cannot overflow.
        const int64_t lo = static_cast<int64_t>(c->parameters[2]) - slack;
        const int64_t hi = static_cast<int64_t>(c->parameters[3]) + slack;
        if (first >= lo && first <= hi && last >= lo && last <= hi)
            return i;
    }
    return -1;
}

int32_t TTH_INTERPRETER::FindAlignCommand(int32_t horizontal, int32_t point) const
{
    for (int32_t i = 0; i < commands.count; ++i) {
        const TTH_COMMAND* c = commands.data[i];
        if (c == nullptr || c->parameters[0] != point)
            continue;
        // Vertically, an alignment to a top zone, to a bottom zone or to none counts equally;
        // horizontally there is a single type to look for.
        if (horizontal ? c->type == TTH_ALIGNH : (c->type == TTH_ALIGNTOP || c->type == TTH_ALIGNBOTTOM || c->type == TTH_ALIGNV))
            return i;
    }
    return -1;
}

// Orders by type rank first. Within a rank, middle deltas of one type go by point and then amount,
// and everything else by parameter 5, which SortCommands must have filled with positions
// beforehand.
int32_t TTH_INTERPRETER::CompareByTypeRank(const TTH_COMMAND* a, const TTH_COMMAND* b)
{
    // Ranks lie between 0 and 23, so this subtraction cannot overflow.
    const int32_t d = Rank(a->type) - Rank(b->type);
    if (d != 0)
        return d;
    const bool middle = (a->type == TTH_MIDDLEDELTAH && b->type == TTH_MIDDLEDELTAH) ||
                        (a->type == TTH_MIDDLEDELTAV && b->type == TTH_MIDDLEDELTAV);
    if (middle) {
        if (int32_t c = Compare(a->parameters[0], b->parameters[0]))
            return c;
        return Compare(a->parameters[1], b->parameters[1]);
    }
    return Compare(a->parameters[5], b->parameters[5]);
}

int32_t TTH_INTERPRETER::CompareDeltaKeys(const TTH_COMMAND* a, const TTH_COMMAND* b)
{
    if (IsDelta(a->type) && a->type == b->type) {
        // Compares point, amount and first size; two deltas that differ only in their last size
        // count as equal.
        for (int32_t k = 0; k < 3; ++k)
            if (int32_t c = Compare(a->parameters[k], b->parameters[k]))
                return c;
        return 0;
    }
    return Compare(a->parameters[5], b->parameters[5]);
}
