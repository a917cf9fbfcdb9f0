/*
 * Stores text lines in slots that are only ever added at the end, so removing a line empties its
 * slot instead of moving the later ones. A hash map leads from a key to the chain of its live
 * slots, and a binary indexed tree of live counts turns line positions into slot numbers and back.
 * Appending and removing must keep slots, chains, tree, live count and byte estimate in step. Once
 * emptied slots pile up, the list is rebuilt without them, which renumbers the slots and drops
 * keys that have no line.
 */
#include "bmpfont/CKeyedLines.h"

#include <atomic>
#include <functional>
#include <stdexcept>
#include <utility>

namespace
{

std::atomic<uint64_t> gComparisons{0};

// About what a line costs beside its text: its slot, its place in the
// counting tree and in the key's chain.
constexpr uint64_t kSlotBytes = sizeof(std::string) + 16 + sizeof(int32_t);
// About what a key costs beside its text: a node of the key map.
constexpr uint64_t kKeyBytes = sizeof(std::string) + 48;

} // namespace

size_t CKeyedLines::SHash::operator()(std::string_view s) const
{
    return std::hash<std::string_view>()(s);
}

bool CKeyedLines::SEqual::operator()(std::string_view a, std::string_view b) const
{
    // Only a tally, nothing is ordered by it, so relaxed atomics are enough even with lists on
    // several threads.
    gComparisons.fetch_add(1, std::memory_order_relaxed);
    return a == b;
}

uint64_t CKeyedLines::Comparisons()
{
    return gComparisons.load(std::memory_order_relaxed);
}

CKeyedLines::CKeyedLines() = default;
CKeyedLines::~CKeyedLines() = default;

CKeyedLines::CKeyedLines(CKeyedLines&& other) noexcept
    : mSlots(std::move(other.mSlots)), mTree(std::move(other.mTree)), mKeys(std::move(other.mKeys)),
      mLive(other.mLive), mBytes(other.mBytes)
{
    // The moved slots still point at valid keys, because moving the map keeps its nodes. Clear
    // then gives the source back the unused node 0 of its tree, without which a later Append would
    // put its counts one place too low.
    other.Clear();
}

CKeyedLines& CKeyedLines::operator=(CKeyedLines&& other) noexcept
{
    if (&other != this)
    {
        mSlots = std::move(other.mSlots);
        mTree = std::move(other.mTree);
        mKeys = std::move(other.mKeys);
        mLive = other.mLive;
        mBytes = other.mBytes;
        other.Clear();
    }
    return *this;
}

CKeyedLines::CKeyedLines(const CKeyedLines& other)
{
    *this = other;
}

CKeyedLines& CKeyedLines::operator=(const CKeyedLines& other)
{
    if (&other == this)
        return *this;
    // The slots point at the keys of their own list: the copy is built anew.
    Clear();
    mSlots.reserve(other.mLive);
    // Emptied slots are skipped, so the copy starts compact and its Bytes() can be lower than the
    // source's.
    for (const SSlot& s : other.mSlots)
        if (s.key)
            Append(s.line, *s.key->name);
    return *this;
}

const std::string& CKeyedLines::At(size_t i) const
{
    return mSlots[SlotOf(i)].line;
}

int64_t CKeyedLines::Find(std::string_view key) const
{
    const auto it = mKeys.find(key);
    // A key whose lines were removed can stay in the map until the next Compact, so finding the
    // entry does not yet mean there is a line.
    if (it == mKeys.end() || it->second.first == UINT32_MAX)
        return -1;
    return static_cast<int64_t>(PositionOf(it->second.first));
}

void CKeyedLines::Append(std::string line, std::string key)
{
    // UINT32_MAX means "no slot" in the chains, so no slot may get that number. Emptied slots
    // count towards the limit too.
    if (mSlots.size() >= UINT32_MAX - 1)
        throw std::length_error("too many lines");
    auto it = mKeys.find(std::string_view(key));
    if (it == mKeys.end())
    {
        mBytes += kKeyBytes + key.size();
        // Map nodes stay in place when the table rehashes, which lets slots hold SKey pointers and
        // name point at the map's own key. The size is added first, since the key is moved away
        // here.
        it = mKeys.emplace(std::move(key), SKey()).first;
        it->second.name = &it->first;
    }
    SKey& k = it->second;
    const uint32_t slot = static_cast<uint32_t>(mSlots.size());
    mBytes += kSlotBytes + line.size();
    mSlots.push_back(SSlot{std::move(line), &k, UINT32_MAX});
    if (k.last == UINT32_MAX)
        k.first = slot;
    else
        mSlots[k.last].next = slot;
    k.last = slot;
    // The tree's new node counts its own slot and the slots below it that
    // its range covers.
    const size_t n = mSlots.size();
    int32_t sum = 1;
    // j & (~j + 1) is the lowest set bit of j, the number of slots node j covers. For n = 4 the
    // new node covers slots 0 to 3 and adds nodes 3 and 2 to its own 1; for n = 6 it adds node 5
    // alone.
    for (size_t j = n - 1, stop = n - (n & (~n + 1)); j > stop; j -= j & (~j + 1))
        sum += mTree[j];
    mTree.push_back(sum);
    ++mLive;
}

void CKeyedLines::Replace(std::string line, std::string key)
{
    const auto it = mKeys.find(std::string_view(key));
    if (it != mKeys.end() && it->second.first != UINT32_MAX)
        RemoveSlot(it->second.first);
    // Append looks the key up again: RemoveSlot may have compacted the list and erased the key's
    // map entry.
    Append(std::move(line), std::move(key));
}

void CKeyedLines::RemoveAt(size_t i)
{
    if (i < mLive)
        RemoveSlot(static_cast<uint32_t>(SlotOf(i)));
}

void CKeyedLines::Clear()
{
    mSlots.clear();
    mTree.assign(1, 0);
    mKeys.clear();
    mLive = 0;
    mBytes = 0;
}

std::vector<std::string> CKeyedLines::Lines() const
{
    std::vector<std::string> out;
    out.reserve(mLive);
    for (const SSlot& s : mSlots)
        if (s.key)
            out.push_back(s.line);
    return out;
}

// Empties a live slot. It may end in Compact, after which slot numbers held by a caller no longer
// hold.
void CKeyedLines::RemoveSlot(uint32_t slot)
{
    SSlot& s = mSlots[slot];
    SKey& k = *s.key;
    // Unlink it from its key's chain: mostly the chain's first slot.
    if (k.first == slot)
    {
        k.first = s.next;
        if (k.first == UINT32_MAX)
            k.last = UINT32_MAX;
    }
    else
    {
        uint32_t before = k.first;
        while (mSlots[before].next != slot)
            before = mSlots[before].next;
        mSlots[before].next = s.next;
        if (k.last == slot)
            k.last = before;
    }
    // Only the text's size is given back here; the slot's own cost stays counted until Compact
    // drops it.
    mBytes -= s.line.size();
    s.key = nullptr;
    s.next = UINT32_MAX;
    // Swapping with an empty string frees the text's memory, which clear() would normally keep.
    std::string().swap(s.line);
    Add(slot, -1);
    --mLive;
    // Removed slots are dropped once they outnumber the lines.
    if (mSlots.size() - mLive > 64 && mSlots.size() - mLive > mLive)
        Compact();
}

// Slot s is node s + 1; adding the lowest set bit climbs to each wider node that covers it.
void CKeyedLines::Add(size_t slot, int32_t delta)
{
    for (size_t j = slot + 1; j < mTree.size(); j += j & (~j + 1))
        mTree[j] += delta;
}

size_t CKeyedLines::SlotOf(size_t i) const
{
    // With no emptied slots, position and slot number are the same.
    if (mLive == mSlots.size())
        return i;
    // The slot of the (i + 1)-th live one: down the tree.
    size_t pos = 0;
    int64_t rest = static_cast<int64_t>(i) + 1;
    size_t step = 1;
    while (step * 2 < mTree.size())
        step *= 2;
    // Takes a step only while the live slots passed stay fewer than needed. With slots 0 to 3 and
    // slot 1 removed, nodes 1 to 4 hold 1, 1, 1, 3. For i = 1 rest is 2: step 4 is refused (3),
    // step 2 is taken (1, rest 1), step 1 is refused, giving slot 2.
    for (; step > 0; step /= 2)
        if (pos + step < mTree.size() && mTree[pos + step] < rest)
        {
            pos += step;
            rest -= mTree[pos];
        }
    return pos;
}

size_t CKeyedLines::PositionOf(size_t slot) const
{
    if (mLive == mSlots.size())
        return slot;
    int64_t before = 0;
    // Node indexes are 1-based, so starting at j = slot sums the slots before this one and leaves
    // it out.
    for (size_t j = slot; j > 0; j -= j & (~j + 1))
        before += mTree[j];
    return static_cast<size_t>(before);
}

void CKeyedLines::Compact()
{
    mBytes -= kSlotBytes * (mSlots.size() - mLive);
    std::vector<SSlot> slots;
    slots.reserve(mLive);
    for (SSlot& s : mSlots)
        if (s.key)
            slots.push_back(std::move(s));
    mSlots = std::move(slots);
    // The chains hold old slot numbers, so they are emptied and linked again in slot order, which
    // keeps each key's first line first.
    for (auto& [key, k] : mKeys)
        k.first = k.last = UINT32_MAX;
    for (uint32_t i = 0; i < mSlots.size(); ++i)
    {
        SKey& k = *mSlots[i].key;
        mSlots[i].next = UINT32_MAX;
        if (k.last == UINT32_MAX)
            k.first = i;
        else
            mSlots[k.last].next = i;
        k.last = i;
    }
    // Keys without lines go.
    for (auto it = mKeys.begin(); it != mKeys.end();)
        if (it->second.first == UINT32_MAX)
        {
            mBytes -= kKeyBytes + it->first.size();
            it = mKeys.erase(it);
        }
        else
            ++it;
    mTree.assign(mSlots.size() + 1, 0);
    // Builds the tree in linear time: when j is reached, its lower nodes have already added their
    // sums to it, so it adds its own slot and passes the total up.
    for (size_t j = 1; j < mTree.size(); ++j)
    {
        mTree[j] += 1;
        const size_t up = j + (j & (~j + 1));
        if (up < mTree.size())
            mTree[up] += mTree[j];
    }
}
