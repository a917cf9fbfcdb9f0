#include "core/BitSet.h"

#include "core/Errors.h"
#include "core/LStream.h"

#include <algorithm>
#include <bit>

namespace {

constexpr size_t WordsFor(int64_t positions)
{
    return static_cast<size_t>((positions + 31) / 32);
}

// The PackBits chunk stream of the words: chunks of a 32-bit length (stream
// byte order) and PackBits codes that unpack to at most kChunkSize bytes.
constexpr int32_t kChunkSize = 16384;
constexpr int32_t kMaxChunkRead = 16640;
// Input bytes per chunk: even all literals (one header per 128 bytes) fit.
constexpr int32_t kChunkInput = 127 * 128;

void PackChunk(const uint8_t* in, int32_t n, std::vector<uint8_t>& out)
{
    int32_t literalHeader = -1; // position of the open literal's header in out
    int32_t i = 0;
    while (i < n) {
        int32_t run = 1;
        while (i + run < n && run < 128 && in[i + run] == in[i])
            ++run;
        // A run of two inside an open literal stays in the literal.
        if (run >= 3 || (run == 2 && literalHeader < 0)) {
            out.push_back(static_cast<uint8_t>(1 - run));
            out.push_back(in[i]);
            literalHeader = -1;
            i += run;
            continue;
        }
        for (int32_t k = 0; k < run; ++k) {
            if (literalHeader < 0 || out[static_cast<size_t>(literalHeader)] == 127) {
                literalHeader = static_cast<int32_t>(out.size());
                out.push_back(0);
            } else {
                ++out[static_cast<size_t>(literalHeader)];
            }
            out.push_back(in[i + k]);
        }
        i += run;
    }
}

void PackToStream(const uint8_t* data, int32_t size, LStream& stream)
{
    std::vector<uint8_t> chunk;
    for (int32_t done = 0; done < size;) {
        const int32_t n = std::min(kChunkInput, size - done);
        chunk.clear();
        PackChunk(data + done, n, chunk);
        stream.WriteInt32(static_cast<int32_t>(chunk.size()));
        stream.WriteBlock(chunk.data(), static_cast<int32_t>(chunk.size()));
        done += n;
    }
}

// Fills exactly size bytes; a chunk that is too long throws kErrAssert, data
// that ends early or a chunk that gives nothing throws the read error.
void UnpackFromStream(LStream& stream, uint8_t* destination, int32_t size)
{
    std::vector<uint8_t> chunk;
    int32_t produced = 0;
    while (produced < size) {
        int32_t length = 0;
        stream.ReadInt32(length);
        if (static_cast<uint32_t>(length) > static_cast<uint32_t>(kMaxChunkRead))
            ThrowAssert();
        if (length > stream.GetRemaining())
            ThrowReadError();
        chunk.resize(static_cast<size_t>(length));
        if (length)
            stream.ReadBlock(chunk.data(), length);
        const int32_t limit = std::min(size - produced, kChunkSize);
        int32_t out = 0;
        for (size_t i = 0; i < chunk.size() && out < limit;) {
            const int8_t h = static_cast<int8_t>(chunk[i++]);
            if (h == -128)
                continue;
            if (h < 0) {
                if (i >= chunk.size())
                    break;
                const int32_t n = std::min(1 - h, limit - out);
                std::fill_n(destination + produced + out, n, chunk[i++]);
                out += n;
            } else {
                const int32_t n = std::min({h + 1, limit - out, static_cast<int32_t>(chunk.size() - i)});
                std::copy_n(chunk.data() + i, n, destination + produced + out);
                out += n;
                i += static_cast<size_t>(h) + 1;
            }
        }
        if (out == 0)
            ThrowReadError();
        produced += out;
    }
}

} // namespace

BitSet::BitSet(int32_t size)
{
    mSize = std::max(size, 0);
    mWords.assign(WordsFor(mSize), 0);
}

BitSet& BitSet::operator=(const BitSet& other)
{
    if (&other == this)
        return *this;
    mWords = other.mWords;
    mSize = other.mSize;
    mFirst = other.mFirst;
    mLast = other.mLast;
    mCount = other.mCount;
    mEmpty = other.mEmpty;
    mStale = other.mStale;
    return *this;
}

void BitSet::SetBit(int32_t position)
{
    if (position < 0 || position >= mSize)
        return;
    mWords[static_cast<size_t>(position) / 32] |= 1u << (position % 32);
    Touch();
}

void BitSet::ClearBit(int32_t position)
{
    if (position < 0 || position >= mSize)
        return;
    mWords[static_cast<size_t>(position) / 32] &= ~(1u << (position % 32));
    Touch();
}

bool BitSet::TestBit(int32_t position) const
{
    if (position < 0 || position >= mSize)
        return false;
    return (mWords[static_cast<size_t>(position) / 32] >> (position % 32)) & 1u;
}

void BitSet::FillBits(int64_t lo, int64_t hi, bool set)
{
    while (lo < hi && lo % 32) {
        uint32_t& w = mWords[static_cast<size_t>(lo / 32)];
        w = set ? (w | (1u << (lo % 32))) : (w & ~(1u << (lo % 32)));
        ++lo;
    }
    while (hi - lo >= 32) {
        mWords[static_cast<size_t>(lo / 32)] = set ? 0xFFFFFFFFu : 0u;
        lo += 32;
    }
    while (lo < hi) {
        uint32_t& w = mWords[static_cast<size_t>(lo / 32)];
        w = set ? (w | (1u << (lo % 32))) : (w & ~(1u << (lo % 32)));
        ++lo;
    }
}

void BitSet::ApplyRange(int32_t from, int32_t to, bool set, bool clearToWordEnd)
{
    if (from < 0 && to < 0)
        return;
    int64_t lo = std::min(from, to), hi = std::max(from, to);
    if (lo >= mSize)
        return;
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, mSize);
    if (!set && clearToWordEnd && hi == mSize)
        hi = std::min<int64_t>((hi + 31) / 32 * 32, static_cast<int64_t>(mWords.size()) * 32);
    if (lo < hi)
        FillBits(lo, hi, set);
    else if (lo == hi && lo < mSize)
        FillBits(lo, lo + 1, set);
    Touch();
}

void BitSet::SetRange(int32_t from, int32_t to)
{
    ApplyRange(from, to, true, false);
}

void BitSet::ClearRange(int32_t from, int32_t to, bool clearToWordEnd)
{
    ApplyRange(from, to, false, clearToWordEnd);
}

void BitSet::ClearAll()
{
    std::fill(mWords.begin(), mWords.end(), 0u);
    mFirst = -1;
    mLast = -1;
    mCount = 0;
    mEmpty = true;
    mStale = kStaleAll;
}

uint32_t BitSet::WordBelow(size_t word, int64_t end) const
{
    const int64_t start = static_cast<int64_t>(word) * 32;
    if (end >= start + 32)
        return mWords[word];
    if (end <= start)
        return 0;
    return mWords[word] & ((1u << (end - start)) - 1u);
}

int32_t BitSet::Count(bool countSet, int64_t end) const
{
    int64_t total = 0;
    const size_t words = WordsFor(end);
    for (size_t i = 0; i < words; ++i) {
        const uint32_t w = WordBelow(i, end);
        total += std::popcount(w);
    }
    if (!countSet)
        total = end - total;
    return static_cast<int32_t>(total);
}

int32_t BitSet::CountBits(bool countSet, int32_t end) const
{
    const bool whole = end == kWhole;
    if (end <= 0)
        return 0;
    const int64_t limit = std::min(end, mSize);
    if (whole && countSet) {
        if (mStale & kStaleCount) {
            mCount = Count(true, limit);
            mStale &= ~kStaleCount;
        }
        return mCount;
    }
    return Count(countSet, limit);
}

bool BitSet::IsEmpty(int32_t end) const
{
    const bool whole = end == kWhole;
    if (whole && !(mStale & kStaleEmpty))
        return mEmpty;
    const int64_t limit = std::clamp<int64_t>(end, 0, mSize);
    bool empty = true;
    for (size_t i = 0, n = WordsFor(limit); i < n && empty; ++i)
        empty = WordBelow(i, limit) == 0;
    if (whole) {
        mEmpty = empty;
        mStale &= ~kStaleEmpty;
    }
    return empty;
}

int32_t BitSet::NextSetBit(int32_t position) const
{
    int64_t p = static_cast<int64_t>(position) + 1;
    if (p < 0 || p >= mSize)
        return -1;
    while (p < mSize) {
        const size_t word = static_cast<size_t>(p / 32);
        const uint32_t w = WordBelow(word, mSize) >> (p % 32);
        if (w)
            return static_cast<int32_t>(p + std::countr_zero(w));
        p = (p / 32 + 1) * 32;
    }
    return -1;
}

int32_t BitSet::PreviousSetBit(int32_t position) const
{
    int64_t p = static_cast<int64_t>(position) - 1;
    if (p < 0 || p >= mSize)
        return -1;
    while (p >= 0) {
        const size_t word = static_cast<size_t>(p / 32);
        const int shift = 31 - static_cast<int>(p % 32);
        const uint32_t w = WordBelow(word, mSize) << shift;
        if (w)
            return static_cast<int32_t>(p - std::countl_zero(w));
        p = (p / 32) * 32 - 1;
    }
    return -1;
}

int32_t BitSet::FirstSetBit() const
{
    if (mStale & kStaleFirst) {
        mFirst = NextSetBit(-1);
        mStale &= ~kStaleFirst;
    }
    return mFirst;
}

int32_t BitSet::LastSetBit() const
{
    if (mStale & kStaleLast) {
        mLast = PreviousSetBit(mSize);
        mStale &= ~kStaleLast;
    }
    return mLast;
}

int32_t BitSet::CountDifferences(const BitSet& other) const
{
    const int64_t limit = std::min(mSize, other.mSize);
    int64_t total = 0;
    for (size_t i = 0, n = WordsFor(limit); i < n; ++i)
        total += std::popcount(WordBelow(i, limit) ^ other.WordBelow(i, limit));
    return static_cast<int32_t>(total);
}

void BitSet::Resize(int32_t newSize, bool clearNew)
{
    newSize = std::max(newSize, 0);
    if (newSize == mSize)
        return;
    if (WordsFor(newSize) > mWords.size())
        mWords.resize(WordsFor(newSize), 0u);
    const int32_t oldSize = mSize;
    mSize = newSize;
    if (newSize > oldSize && clearNew)
        FillBits(oldSize, newSize, false);
    Touch();
}

int32_t BitSet::InsertBits(int32_t at, int32_t count, bool value)
{
    if (count <= 0)
        return std::clamp(at, 0, mSize);
    const int32_t oldSize = mSize;
    if (static_cast<int64_t>(oldSize) + count > INT32_MAX)
        ThrowMemoryError();
    Resize(oldSize + count, true);
    at = std::clamp(at, 0, oldSize);
    for (int32_t p = oldSize - 1; p >= at; --p) {
        if (TestBit(p))
            SetBit(p + count);
        else
            ClearBit(p + count);
    }
    FillBits(at, static_cast<int64_t>(at) + count, value);
    Touch();
    return at + count;
}

void BitSet::RemoveBits(int32_t at, int32_t count)
{
    if (at < 0 || at >= mSize || count <= 0)
        return;
    count = std::min(count, mSize - at);
    for (int32_t p = at + count; p < mSize; ++p) {
        if (TestBit(p))
            SetBit(p - count);
        else
            ClearBit(p - count);
    }
    Resize(mSize - count, true);
}

bool BitSet::SetWords(const void* bytes, int32_t length)
{
    const size_t capacityBytes = WordsFor(mSize) * 4;
    const size_t n = std::min<size_t>(std::max(length, 0), capacityBytes);
    const auto* b = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < WordsFor(mSize); ++i)
        mWords[i] = 0;
    for (size_t i = 0; i < n; ++i)
        mWords[i / 4] |= static_cast<uint32_t>(b[i]) << (8 * (i % 4));
    Touch();
    return true;
}

void BitSet::WriteToStream(LStream& stream) const
{
    const int32_t first = FirstSetBit();
    const int32_t last = LastSetBit();
    stream.WriteInt32(first);
    stream.WriteInt32(last);
    stream.WriteInt32(mSize);
    if (first == -1)
        return;
    const size_t from = static_cast<size_t>(first) / 32, to = static_cast<size_t>(last) / 32;
    std::vector<uint8_t> bytes((to - from + 1) * 4);
    for (size_t i = from; i <= to; ++i) {
        const uint32_t w = WordBelow(i, mSize);
        for (size_t k = 0; k < 4; ++k)
            bytes[(i - from) * 4 + k] = static_cast<uint8_t>(w >> (8 * k));
    }
    PackToStream(bytes.data(), static_cast<int32_t>(bytes.size()), stream);
}

void BitSet::ReadFromStream(LStream& stream)
{
    int32_t first = 0, last = 0, size = 0;
    stream.ReadInt32(first);
    stream.ReadInt32(last);
    stream.ReadInt32(size);
    const bool empty = first == -1 && last == -1;
    if (size < 0 || size > kMaxStreamSize || (!empty && !(first >= 0 && first <= last && last < size)))
        ThrowReadError();
    std::vector<uint32_t> words(WordsFor(size), 0u);
    if (!empty) {
        const size_t from = static_cast<size_t>(first) / 32, to = static_cast<size_t>(last) / 32;
        std::vector<uint8_t> bytes((to - from + 1) * 4);
        UnpackFromStream(stream, bytes.data(), static_cast<int32_t>(bytes.size()));
        for (size_t i = from; i <= to; ++i)
            for (size_t k = 0; k < 4; ++k)
                words[i] |= static_cast<uint32_t>(bytes[(i - from) * 4 + k]) << (8 * k);
    }
    mWords = std::move(words);
    mSize = size;
    mFirst = -1;
    mLast = -1;
    mCount = 0;
    mEmpty = true;
    Touch();
}
