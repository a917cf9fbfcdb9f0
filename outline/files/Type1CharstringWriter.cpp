/*
 * Turns one master of a glyph's outline into Type 1 charstring bytes. It collects the stems,
 * splits the hint replacement list into sets, then walks the nodes once, writing each point
 * relative to the one before. When the walk reaches the marker of the next set, that set's stems
 * go into a subroutine in out.subrs and the main program calls it. Sets are taken strictly in list
 * order, so their markers must follow the order of the walk.
 */
#include "outline/files/Type1CharstringWriter.h"

#include <cstdlib>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"

namespace
{

enum : uint8_t {
    kHstem = 1,
    kVstem = 3,
    kRlineto = 5,
    kRrcurveto = 8,
    kClosepath = 9,
    kCallsubr = 10,
    kReturn = 11,
    kEscape = 12,
    kHsbw = 13,
    kEndchar = 14,
    kRmoveto = 21,
    // This and kPop go through Escape(), not Op(): the format defines them as two-byte operators,
    // 12 16 and 12 17.
    kCallothersubr = 16,
    kPop = 17,
};

class Charstring
{
public:
    Charstring()
    {
        stream_.InitAlloc(256);
        stream_.growable = 1;
    }
    Charstring& Number(int32_t v)
    {
        stream_.PutInt(v);
        return *this;
    }
    Charstring& Op(uint8_t op)
    {
        stream_.PutByte(op);
        return *this;
    }
    Charstring& Escape(uint8_t op)
    {
        stream_.PutByte(kEscape);
        stream_.PutByte(op);
        return *this;
    }
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(stream_.start, stream_.start + stream_.Tell()); }

private:
    BYTESTREAM stream_;
};

// The stems of one set (list entries first..end-1; all stems for an empty list).
void WriteStems(Charstring& c, const std::vector<ITEM6A>& list, size_t first, size_t end, const std::vector<ITEM4A>& h,
                const std::vector<ITEM4A>& v, int32_t masters, int32_t master)
{
    // The masters of one stem lie together: with 2 masters, stem 3 of master 1 is at 3 * 2 + 1 =
    // 7. An index outside the table writes nothing.
    auto stem = [&](int32_t kind, int32_t i) {
        const std::vector<ITEM4A>& t = kind == 1 ? h : v;
        const size_t at = static_cast<size_t>(i) * static_cast<size_t>(masters) + static_cast<size_t>(master);
        if (i < 0 || at >= t.size())
            return;
        c.Number(t[at].a).Number(t[at].b).Op(kind == 1 ? kHstem : kVstem);
    };
    if (list.empty()) {
        for (int32_t kind = 1; kind <= 2; ++kind)
            for (int32_t i = 0; i < static_cast<int32_t>((kind == 1 ? h : v).size()) / masters; ++i)
                stem(kind, i);
        return;
    }
    for (size_t k = first; k < end; ++k)
        if (list[k].kind == 1 || list[k].kind == 2)
            stem(list[k].kind, list[k].value);
}

} // namespace

bool WriteType1Charstring(const GLYPH& glyph, int32_t master, int32_t firstSubr, TYPE1CHARSTRING& out)
{
    out = TYPE1CHARSTRING{};
    const int32_t M = glyph.masters;
    if (master < 0 || master >= M || glyph.HasQuadratic() != 0)
        return false;
    std::vector<ITEM4A> h, v;
    std::vector<ITEM6A> list;
    if (glyph.hints != nullptr) {
        glyph.hints->CollectStems(&glyph, h, v, nullptr, true);
        list = glyph.hints->replacement;
    }
    // Sets as list ranges, with the node at which each later one starts.
    struct Set
    {
        size_t first, end;
        int32_t marker;
    };
    std::vector<Set> sets;
    size_t begin = 0;
    // A kind of 255 separates sets, and its value is the marker. A stem, a 255 for node 4 and a
    // stem give {0, 1, 0} and {2, 3, 4}. An empty list still gives one set, so sets[0] exists.
    for (size_t k = 0; k <= list.size(); ++k)
        if (k == list.size() || list[k].kind == 255) {
            sets.push_back({begin, k, sets.empty() ? 0 : list[begin - 1].value});
            begin = k + 1;
        }
    Charstring c;
    c.Number(0).Number(glyph.GetAdvance(master).x).Op(kHsbw);
    WriteStems(c, list, sets[0].first, sets[0].end, h, v, M, master);
    size_t next = 1;
    auto switchSets = [&](int32_t marker) {
        while (next < sets.size() && sets[next].marker == marker) {
            Charstring s;
            WriteStems(s, list, sets[next].first, sets[next].end, h, v, M, master);
            s.Op(kReturn);
            const int32_t number = firstSubr + static_cast<int32_t>(out.subrs.size());
            out.subrs.push_back(s.Bytes());
            // Othersubr 3 takes the subroutine number as its one argument, pop brings the result
            // back to the stack, and callsubr runs it.
            c.Number(number).Number(1).Number(3).Escape(kCallothersubr).Escape(kPop).Op(kCallsubr);
            ++next;
        }
    };
    SPOINT at{0, 0};
    auto delta = [&at](SPOINT p, Charstring& cs) {
        cs.Number(p.x - at.x).Number(p.y - at.y);
        at = p;
    };
    bool open = false;
    for (int32_t i = 0; i < glyph.count; ++i) {
        const uint8_t* n = glyph.GetNode(i);
        if (n[0] == NODE_MOVE && open) {
            // A negative marker stands for the closing of a contour, named by its last node:
            // before a move at node 5 it is -4. It must be tried before node 5's own marker.
            switchSets(-(i - 1));
            c.Op(kClosepath);
        }
        switchSets(i);
        const SPOINT p = Node::GetPoint(n, M, 0, master);
        switch (n[0]) {
        case NODE_MOVE:
            delta(p, c);
            c.Op(kRmoveto);
            open = true;
            break;
        case NODE_LINE:
            delta(p, c);
            c.Op(kRlineto);
            break;
        case NODE_CURVE:
            // The node keeps its end point at 0 and its controls at 1 and 2, but rrcurveto wants
            // the controls first.
            delta(Node::GetPoint(n, M, 1, master), c);
            delta(Node::GetPoint(n, M, 2, master), c);
            delta(p, c);
            c.Op(kRrcurveto);
            break;
        default:
            return false;
        }
    }
    if (open) {
        switchSets(-(glyph.count - 1));
        c.Op(kClosepath);
    }
    c.Op(kEndchar);
    out.program = c.Bytes();
    return true;
}
