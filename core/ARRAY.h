#pragma once
// The light growable array: zero-based, a growth step, elements kept as plain
// bytes in a C-allocated block. SORTEDARRAY and SORTEDCOLLECTION add an
// ordered insert over a comparison that each concrete class provides.
#include "core/Errors.h"
#include "core/LStream.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

template <typename T>
class ARRAY
{
    static_assert(std::is_trivially_copyable_v<T>, "ARRAY elements are plain bytes");

public:
    // A stored capacity above the stored count is honoured on reading only up
    // to this many spare elements, so a stream cannot ask for a huge block.
    static constexpr int32_t kMaxReadSpare = 4096;
    // Largest growth step a stream may set (a bigger one would make the next
    // insertion allocate a huge block).
    static constexpr int32_t kMaxReadStep = 65536;

    explicit ARRAY(int32_t initialCapacity = 0, int32_t step = 10) : mStep(step) { Grow(initialCapacity); }
    ARRAY(const ARRAY& other) : mStep(other.mStep) { other.CopyTo(*this); }
    ARRAY& operator=(const ARRAY& other)
    {
        if (&other != this)
            other.CopyTo(*this);
        return *this;
    }
    virtual ~ARRAY() { FreeBlock(); }

    int32_t GetCount() const { return mCount; }
    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetStep() const { return mStep; }
    T* GetData() const { return mElements; }
    T& operator[](int32_t i) const { return mElements[i]; } // unchecked
    T& At(int32_t i) const { return mElements[i]; }          // unchecked

    // Makes room for n elements: at least capacity + step. Throws 2005 when the
    // block cannot grow; the array is then unchanged.
    void Grow(int32_t n)
    {
        if (n <= mCapacity)
            return;
        const int64_t newCapacity = std::max<int64_t>(n, static_cast<int64_t>(mCapacity) + mStep);
        mElements = Reallocate(mElements, newCapacity);
        mCapacity = static_cast<int32_t>(newCapacity);
    }

    // Appends a copy of *element; a null element appends a zeroed one.
    void Add(const T* element)
    {
        T value;
        if (element)
            std::memcpy(&value, element, sizeof(T)); // the element may live in this array
        else
            std::memset(static_cast<void*>(&value), 0, sizeof(T));
        Grow(mCount + 1);
        std::memcpy(&mElements[mCount], &value, sizeof(T));
        ++mCount;
    }
    void Add(const T& element) { Add(&element); }

    // Inserts n elements at index (0..count); null elements are zeroed.
    void InsertAt(int32_t index, int32_t n, const T* elements)
    {
        if (n == 0)
            return;
        Assert(n > 0 && index >= 0 && index <= mCount && static_cast<int64_t>(mCount) + n <= INT32_MAX);
        std::vector<T> copy;
        if (elements)
            copy.assign(elements, elements + n); // the source may live in this array
        Grow(mCount + n);
        std::memmove(&mElements[index + n], &mElements[index], static_cast<size_t>(mCount - index) * sizeof(T));
        if (elements)
            std::memcpy(&mElements[index], copy.data(), static_cast<size_t>(n) * sizeof(T));
        else
            std::memset(static_cast<void*>(&mElements[index]), 0, static_cast<size_t>(n) * sizeof(T));
        mCount += n;
    }

    // Removes n elements at index; the capacity stays.
    void RemoveAt(int32_t index, int32_t n)
    {
        if (n == 0)
            return;
        Assert(n > 0 && index >= 0 && static_cast<int64_t>(index) + n <= mCount);
        std::memmove(&mElements[index], &mElements[index + n], static_cast<size_t>(mCount - index - n) * sizeof(T));
        mCount -= n;
    }

    void RemoveAll() { mCount = 0; }

    // Shrinks the block to exactly the count (frees it for 0); a failed
    // reallocation keeps the larger block.
    void Compact()
    {
        if (!mElements || mCount >= mCapacity)
            return;
        if (mCount == 0) {
            FreeBlock();
            return;
        }
        void* block = std::realloc(mElements, static_cast<size_t>(mCount) * sizeof(T));
        if (!block)
            return;
        mElements = static_cast<T*>(block);
        mCapacity = mCount;
    }

    // Copies this array into other: count, step and elements, then compacts it.
    void CopyTo(ARRAY& other) const
    {
        other.mCount = 0;
        other.Grow(mCount);
        other.mCount = mCount;
        other.mStep = mStep;
        if (mCount > 0)
            std::memcpy(static_cast<void*>(other.mElements), mElements, static_cast<size_t>(mCount) * sizeof(T));
        other.Compact();
    }

    // Count, capacity and step as 32-bit integers, then the elements' bytes.
    void WriteToStream(LStream& stream) const
    {
        stream.WriteInt32(mCount);
        stream.WriteInt32(mCapacity);
        stream.WriteInt32(mStep);
        if (mCount > 0)
            stream.WriteBlock(mElements, static_cast<int32_t>(static_cast<int64_t>(mCount) * sizeof(T)));
    }

    // Reads the WriteToStream form. A negative count or capacity, a count above
    // the capacity, a step outside 0..kMaxReadStep, or elements beyond the end
    // of the stream throw the read error and leave the array unchanged.
    void ReadFromStream(LStream& stream)
    {
        int32_t count = 0, capacity = 0, step = 0;
        stream.ReadInt32(count);
        stream.ReadInt32(capacity);
        stream.ReadInt32(step);
        const int64_t bytes = static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(T));
        if (count < 0 || capacity < count || step < 0 || step > kMaxReadStep || bytes > stream.GetRemaining())
            ThrowReadError();
        const int64_t keep = std::min<int64_t>(capacity, static_cast<int64_t>(count) + kMaxReadSpare);
        T* block = keep ? Reallocate(nullptr, keep) : nullptr;
        try {
            if (count > 0)
                stream.ReadBlock(block, static_cast<int32_t>(bytes));
        } catch (...) {
            std::free(block);
            throw;
        }
        FreeBlock();
        mElements = block;
        mCapacity = static_cast<int32_t>(keep);
        mCount = count;
        mStep = step;
    }

protected:
    static T* Reallocate(T* block, int64_t elements)
    {
        const uint64_t bytes = static_cast<uint64_t>(elements) * sizeof(T);
        if (elements <= 0 || elements > INT32_MAX || bytes > static_cast<uint64_t>(PTRDIFF_MAX))
            ThrowArrayGrow();
        void* p = std::realloc(block, static_cast<size_t>(bytes));
        if (!p)
            ThrowArrayGrow();
        return static_cast<T*>(p);
    }

    void FreeBlock()
    {
        std::free(mElements);
        mElements = nullptr;
        mCount = 0;
        mCapacity = 0;
    }

    int32_t mCount = 0;
    int32_t mCapacity = 0;
    int32_t mStep = 10;
    T* mElements = nullptr;
};

namespace array_detail {

// Bisection over first..last; stores the insert position of element.
template <typename A, typename T>
bool FindSorted(const A& array, const T& element, int32_t first, int32_t last, int32_t& position)
{
    int32_t lo = first, hi = last;
    int32_t mid = lo + (hi - lo) / 2;
    int32_t c = array.Compare(element, array[mid]);
    while (c != 0) {
        if (c < 0 && lo == mid) {
            position = mid;
            return false;
        }
        if (c > 0 && hi == mid) {
            position = mid + 1;
            return false;
        }
        if (c <= 0)
            hi = mid - 1;
        else
            lo = mid + 1;
        mid = lo + (hi - lo) / 2;
        c = array.Compare(element, array[mid]);
    }
    position = mid;
    return true;
}

} // namespace array_detail

// Ordered insert over a comparison of the concrete class; the base comparison
// throws 'asrt'.
template <typename T>
class SORTEDCOLLECTION : public ARRAY<T>
{
public:
    using ARRAY<T>::ARRAY;

    // An equal element goes before the equal one found.
    virtual void Insert(const T& element)
    {
        if (this->mCount == 0) {
            this->Add(&element);
            return;
        }
        int32_t position = 0;
        Find(element, 0, this->mCount - 1, position);
        this->InsertAt(position, 1, &element);
    }
    // Negative when a sorts before b.
    virtual int32_t Compare(const T&, const T&) const
    {
        ThrowAssert();
    }

    // Binary search within first..last (which must lie within the array);
    // position receives the index found or the insert position.
    bool Find(const T& element, int32_t first, int32_t last, int32_t& position) const
    {
        if (this->mCount == 0) {
            position = 0;
            return false;
        }
        Assert(first >= 0 && first <= last && last < this->mCount);
        return array_detail::FindSorted(*this, element, first, last, position);
    }
};

// The same ordered insert; the base comparison answers 0 for every pair.
template <typename T>
class SORTEDARRAY : public ARRAY<T>
{
public:
    using ARRAY<T>::ARRAY;

    virtual void Insert(const T& element)
    {
        if (this->mCount == 0) {
            this->Add(&element);
            return;
        }
        int32_t position = 0;
        Find(element, 0, this->mCount - 1, position);
        this->InsertAt(position, 1, &element);
    }
    virtual int32_t Compare(const T&, const T&) const { return 0; }

    bool Find(const T& element, int32_t first, int32_t last, int32_t& position) const
    {
        if (this->mCount == 0) {
            position = 0;
            return false;
        }
        Assert(first >= 0 && first <= last && last < this->mCount);
        return array_detail::FindSorted(*this, element, first, last, position);
    }
};
