// The ligature state machines of 'morx' and 'mort' explored glyph by glyph:
// every sequence a machine turns into a ligature is reported, with the
// glyphs its actions take.
#include <algorithm>

#include "outline/font/FONT.h"
#include "outline/opentype/CMORPH.h"

namespace {

// A big-endian read with no bounds check of its own: callers test the range with Fits first.
uint16_t Get16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t Get32(const uint8_t* p) { return (uint32_t(Get16(p)) << 16) | Get16(p + 2); }

// The sign-extended 30-bit offset of a ligature action.
int64_t ActionOffset(uint32_t action)
{
    // Only the low 30 bits are the offset, with bit 29 as their sign: 0x3FFFFFFE gives 0x3FFFFFFE
    // - 0x40000000 = -2.
    const int64_t v = action & 0x3FFFFFFF;
    return (v & 0x20000000) ? v - 0x40000000 : v;
}

// True when the path's last state closes a repeated block of states.
bool Repeats(const std::vector<uint32_t>& path)
{
    const int64_t n = int64_t(path.size()) - 1;
    // The longest block that fits twice into the path; with fewer than four states there is
    // nothing to compare.
    const int64_t h = (n + 1) / 2;
    if (h < 2)
        return false;
    // A path of eight or more states that comes back to state 0 counts as repeated without a
    // comparison.
    if (n >= 7 && path.back() == 0)
        return true;
    // The last len states are compared with each earlier block of that length that does not
    // overlap them, adjacent or not: in 0,5,6,7,5,6 the block 5,6 is found again at len 2, d 3.
    for (int64_t len = 2; len <= h; ++len)
        for (int64_t d = len; n - len - d + 1 >= 0; ++d)
            if (std::equal(path.end() - len, path.end(), path.end() - len - d))
                return true;
    return false;
}

// One shape for the entries of both forms, filled by ReadMorx or ReadMort and followed by Explore.
// An unreadable entry stays in the list with valid false, so that positions in the list remain the
// entry indexes the rows hold.
struct Entry
{
    uint32_t newState = 0;   // a row
    uint16_t flags = 0;
    uint32_t action = 0;     // 'morx': first action index; 'mort': byte offset of the actions
    bool valid = false;
};

// One machine read from a subtable's data, in either form.
class LigatureMachine
{
public:
    // Keeps a pointer into the subtable's data and references to the reader and handlers, so all
    // three must outlive the machine.
    LigatureMachine(const CMORPH& reader, const CMORPH_CHAIN_SUBTABLE& sub, const CMORPH_HANDLERS& handlers)
        : reader(reader), d(sub.data.data()), n(sub.data.size()), handlers(handlers), morx(reader.form != 0)
    {
    }

    void Run()
    {
        if (!(morx ? ReadMorx() : ReadMort()))
            return;
        std::vector<uint32_t> path{0};
        std::vector<uint16_t> sequence;
        Explore(path, sequence);
    }

private:
    // The sum is taken in 64 bits, so a 32-bit offset from the table cannot wrap around and pass.
    bool Fits(uint64_t at, uint64_t size) const { return at + size <= n; }

    bool ReadMorx()
    {
        if (!Fits(0, 28))
            return false;
        nClasses = Get32(d);
        const uint32_t classTable = Get32(d + 4), stateArray = Get32(d + 8), entryTable = Get32(d + 12);
        ligActions = Get32(d + 16);
        components = Get32(d + 20);
        ligatures = Get32(d + 24);
        if (nClasses == 0 || classTable >= n)
            return false;
        // Classes arrive per listed glyph; growing the vector fills the gaps with class 1, which
        // keeps unlisted glyphs out of the exploration.
        reader.WalkLookup(d + classTable, n - classTable, [&](uint16_t g, uint16_t c) {
            if (classOf.size() <= g)
                classOf.resize(size_t(g) + 1, 1);
            classOf[g] = c;
        });
        // Rows from 0 while a row met so far names one further on.
        uint32_t maxState = 0, maxEntry = 0;
        // The data does not state its number of rows, so maxState grows inside the loop as entries
        // name higher states. New states are 16-bit, which bounds the loop, and the first row that
        // does not fit ends it. The fit is tested before the row is allocated, as nClasses comes
        // unchecked from the data.
        for (uint32_t r = 0; r <= maxState; ++r) {
            const uint64_t at = stateArray + uint64_t{r} * nClasses * 2;
            if (!Fits(at, uint64_t{nClasses} * 2))
                break;
            rows.emplace_back(nClasses);
            for (uint32_t c = 0; c < nClasses; ++c) {
                const uint16_t e = Get16(d + at + 2ull * c);
                rows.back()[c] = e;
                maxEntry = std::max<uint32_t>(maxEntry, e);
                if (Fits(entryTable + 6ull * e, 6))
                    maxState = std::max<uint32_t>(maxState, Get16(d + entryTable + 6ull * e));
            }
        }
        for (uint32_t e = 0; e <= maxEntry; ++e) {
            Entry entry;
            const uint64_t at = entryTable + 6ull * e;
            if (Fits(at, 6)) {
                entry.newState = Get16(d + at);
                entry.flags = Get16(d + at + 2);
                entry.action = Get16(d + at + 4);
                entry.valid = true;
            }
            entries.push_back(entry);
        }
        // Classes 0 to 3 are the format's fixed ones (end of text, out of bounds, deleted glyph,
        // end of line), so only glyphs with a class of the machine's own are tried. Glyph 0 is
        // left out.
        for (size_t g = 1; g < classOf.size(); ++g)
            if (classOf[g] >= 4)
                glyphs.push_back(uint16_t(g));
        return true;
    }

    bool ReadMort()
    {
        if (!Fits(0, 14))
            return false;
        nClasses = Get16(d);
        const uint32_t classTable = Get16(d + 2), stateArray = Get16(d + 4), entryTable = Get16(d + 6);
        ligActions = Get16(d + 8);
        components = Get16(d + 10);
        ligatures = Get16(d + 12);
        if (nClasses == 0 || !Fits(classTable, 4))
            return false;
        const uint16_t firstGlyph = Get16(d + classTable), count = Get16(d + classTable + 2);
        // A class array cut short by the end of the data gives the classes it has; the rest stay
        // out of bounds.
        for (uint32_t i = 0; i < count && Fits(classTable + 4ull + i, 1); ++i) {
            const uint32_t g = uint32_t(firstGlyph) + i;
            if (g > 0xFFFF)
                break;
            if (classOf.size() <= g)
                classOf.resize(size_t(g) + 1, 1);
            classOf[g] = d[classTable + 4 + i];
        }
        // A new state is a byte offset into the state array.
        auto rowOf = [&](uint16_t offset) -> int64_t {
            // Only an offset at the start of a row names a state. With the array at 20 and 6
            // classes, 32 is row 2, while 33 gives -1.
            if (offset < stateArray || (offset - stateArray) % nClasses)
                return -1;
            return (offset - stateArray) / nClasses;
        };
        uint32_t maxState = 0, maxEntry = 0;
        for (uint32_t r = 0; r <= maxState; ++r) {
            const uint64_t at = stateArray + uint64_t{r} * nClasses;
            if (!Fits(at, nClasses))
                break;
            rows.emplace_back(nClasses);
            for (uint32_t c = 0; c < nClasses; ++c) {
                const uint8_t e = d[at + c];
                rows.back()[c] = e;
                maxEntry = std::max<uint32_t>(maxEntry, e);
                if (Fits(entryTable + 4ull * e, 4)) {
                    const int64_t row = rowOf(Get16(d + entryTable + 4ull * e));
                    if (row >= 0)
                        maxState = std::max<uint32_t>(maxState, uint32_t(row));
                }
            }
        }
        for (uint32_t e = 0; e <= maxEntry; ++e) {
            Entry entry;
            const uint64_t at = entryTable + 4ull * e;
            if (Fits(at, 4)) {
                const int64_t row = rowOf(Get16(d + at));
                entry.flags = Get16(d + at + 2);
                // The low 14 bits of the flags are the byte offset of the actions, counted from
                // the start of the subtable's data; 0 means there are none.
                entry.action = entry.flags & 0x3FFF;
                // A bad offset is stored as row 0 merely to have a value; valid is false then, and
                // Explore skips the entry.
                entry.newState = uint32_t(std::max<int64_t>(row, 0));
                entry.valid = row >= 0;
            }
            entries.push_back(entry);
        }
        for (size_t g = 1; g < classOf.size(); ++g)
            if (classOf[g] >= 4)
                glyphs.push_back(uint16_t(g));
        return true;
    }

    // Depth-first search from the path's last state, trying each glyph as the next one. Both
    // vectors are shared by all levels of the recursion, so whatever a level pushes it must pop
    // before it goes on or returns.
    void Explore(std::vector<uint32_t>& path, std::vector<uint16_t>& sequence)
    {
        // The path holds state 0 plus one state per glyph, so reported sequences have at most 15
        // glyphs in 'morx' and 4 in 'mort'.
        if (path.size() > (morx ? 15u : 4u))
            return;
        const uint32_t state = path.back();
        if (state >= rows.size())
            return;
        for (const uint16_t g : glyphs) {
            // The count lives in the reader, not in the machine, so it runs on through the
            // recursion and is not reset here for a new subtable. Once it passes the limit, each
            // level still open stops at its next glyph.
            if (++reader.ligatureSteps > CMORPH::kMaxLigatureSteps)
                return;
            const uint16_t c = classOf[g];
            if (c >= nClasses)
                continue;
            const uint16_t e = rows[state][c];
            if (e >= entries.size() || !entries[e].valid)
                continue;
            const Entry& entry = entries[e];
            path.push_back(entry.newState);
            // A repeat ends the work on this state, its remaining glyphs included, and not just
            // the current glyph.
            if (Repeats(path)) {
                path.pop_back();
                return;
            }
            const bool perform = morx ? (entry.flags & 0x2000) != 0 : entry.action != 0;
            // The glyph joins the sequence if the entry marks it as a component (0x8000) or, in
            // 'morx', performs actions. Entries that do neither are not followed, and a sequence
            // whose actions run is reported, not extended.
            if ((entry.flags & 0x8000) || (morx && perform)) {
                sequence.push_back(g);
                if (perform)
                    Report(sequence, entry);
                else
                    Explore(path, sequence);
                sequence.pop_back();
            }
            path.pop_back();
        }
    }

    // Runs the entry's ligature actions back from the sequence's last glyph.
    void Report(const std::vector<uint16_t>& sequence, const Entry& entry)
    {
        std::vector<uint8_t> marks(sequence.size(), 0);
        int64_t sum = 0;
        // 'morx' counts actions of four bytes from the action table; 'mort' already holds a byte
        // offset.
        uint64_t at = morx ? ligActions + 4ull * entry.action : entry.action;
        for (size_t i = sequence.size(); i-- > 0; at += 4) {
            if (!Fits(at, 4))
                return;
            const uint32_t action = Get32(d + at);
            marks[i] = 1;
            // The offset plus the glyph picks a 16-bit component value. In 'morx', glyph 40 with
            // offset -30 and components at 200 reads byte 220; in 'mort' the index counts words
            // from the start of the data, so glyph 40 with offset 100 reads byte 280.
            const int64_t index = ActionOffset(action) + sequence[i];
            const int64_t componentAt = morx ? int64_t{components} + 2 * index : 2 * index;
            if (componentAt < 0 || !Fits(uint64_t(componentAt), 2))
                return;
            sum += Get16(d + componentAt);
            // The top bit marks the last action. Without it the loop ends when the sequence runs
            // out.
            if (action & 0x80000000)
                break;
        }
        // In 'morx' the sum is an index into the ligature list: 3 with the list at 400 reads byte
        // 406. In 'mort' the sum is itself the byte offset.
        const int64_t ligatureAt = morx ? int64_t{ligatures} + 2 * sum : sum;
        if (sum < 0 || !Fits(uint64_t(ligatureAt), 2))
            return;
        const uint16_t ligature = Get16(d + ligatureAt);
        // Marks are set from the end without gaps, so a mark on the first glyph means that the
        // actions took the whole sequence.
        if (marks[0])
            handlers.ligature(sequence, ligature);
        else if (!(reader.options & 0x20000))
            handlers.partialLigature(sequence, marks, ligature);
    }

    const CMORPH& reader;
    const uint8_t* d;
    size_t n;
    const CMORPH_HANDLERS& handlers;
    bool morx;
    uint32_t nClasses = 0, ligActions = 0, components = 0, ligatures = 0;
    std::vector<uint16_t> classOf;               // by glyph; 1 (out of bounds) when not listed
    std::vector<std::vector<uint16_t>> rows;     // entry indexes per class
    std::vector<Entry> entries;
    std::vector<uint16_t> glyphs;                // the glyphs of class 4 and more
};

} // namespace

void CMORPH::EnumerateLigatures(const CMORPH_CHAIN_SUBTABLE& sub, const CMORPH_HANDLERS& handlers) const
{
    LigatureMachine(*this, sub, handlers).Run();
}
