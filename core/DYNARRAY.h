#pragma once
// The outline library's growable record: no virtual operations and no
// destructor; its owner calls Free. Slots of `dimension` cells of T live in a
// C-allocated block; new slots receive the default item in every cell.
#include "core/Errors.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// How the record sizes and copies items of type T. DesignSize is the item's
// size in the stored layout the growth step derives from (pointers count as 4
// bytes, as in the 32-bit layout).
template <typename T>
struct DynArrayTraits
{
    static constexpr int32_t DesignSize = std::is_pointer_v<T> ? 4 : static_cast<int32_t>(sizeof(T));
    static void Copy(T& target, const T& source) { std::memcpy(static_cast<void*>(&target), &source, sizeof(T)); }
};

template <typename T>
struct DYNARRAY
{
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t dimension = 1;
    int32_t step = 1;
    T defaultItem{};
    T* data = nullptr;
    int32_t slotSize = static_cast<int32_t>(sizeof(T)); // bytes per slot in memory

    // Sets the record up empty; the dimension must be set before (1 when 0).
    // Growable: step = 64 / slot size when that size is at most 64 bytes, else
    // 4; otherwise step 1.
    DYNARRAY& Init(bool growable = true)
    {
        if (dimension <= 0)
            dimension = 1;
        slotSize = dimension * static_cast<int32_t>(sizeof(T));
        std::memset(static_cast<void*>(&defaultItem), 0, sizeof(T));
        const int32_t designSlot = dimension * DynArrayTraits<T>::DesignSize;
        step = growable ? (designSlot <= 64 ? 64 / designSlot : 4) : 1;
        count = 0;
        capacity = 0;
        data = nullptr;
        return *this;
    }

    DYNARRAY& SetDimension(int32_t newDimension, bool growable = true)
    {
        dimension = newDimension;
        return Init(growable);
    }

    T* Slot(int32_t i) const { return data + static_cast<int64_t>(i) * dimension; }

    // Room for n more slots: capacity + n rounded up to a multiple of the step.
    // Throws 2005 when memory runs out; the record is then unchanged.
    void Grow(int32_t n)
    {
        if (static_cast<int64_t>(capacity) >= static_cast<int64_t>(count) + n)
            return;
        const int64_t s = std::max(step, 1);
        const int64_t newCapacity = s * ((static_cast<int64_t>(capacity) + n + s - 1) / s);
        T* block = Allocate(data, newCapacity);
        data = block;
        const int32_t oldCapacity = capacity;
        capacity = static_cast<int32_t>(newCapacity);
        FillSlots(oldCapacity, capacity - 1, defaultItem);
    }

    // Room up to slot index: at or past the count, the capacity grows by
    // index - count slots (the count stays).
    void ReserveTo(int32_t index)
    {
        if (index >= count)
            Grow(index - count);
    }

    // Zeroes slots first..last, then writes the item into each of their cells.
    void FillSlots(int32_t first, int32_t last, const T& item)
    {
        if (last < first)
            return;
        Assert(first >= 0 && last < capacity);
        const T value = item; // the item may be a slot being overwritten
        std::memset(static_cast<void*>(Slot(first)), 0, static_cast<size_t>(last - first + 1) * slotSize);
        for (int32_t i = first; i <= last; ++i)
            for (int32_t c = 0; c < dimension; ++c)
                DynArrayTraits<T>::Copy(Slot(i)[c], value);
    }

    // A negative index answers the default item; an index at or past the count
    // grows the record and makes the count i + 1.
    T* At(int32_t i)
    {
        if (i < 0)
            return &defaultItem;
        if (i >= count) {
            Grow(i - count + 1);
            count = i + 1;
        }
        return Slot(i);
    }
    T* Item(int32_t i) { return At(i); }

    T* AppendItems(const T* source, int32_t n)
    {
        Assert(n >= 0);
        Grow(n);
        T* first = Slot(count);
        if (n > 0 && source)
            std::memmove(static_cast<void*>(first), source, static_cast<size_t>(n) * slotSize);
        count += n;
        return first;
    }

    void InsertItems(const T* source, int32_t position, int32_t n)
    {
        Assert(n >= 0);
        position = std::max(position, 0);
        if (position >= count) {
            AppendItems(source, n);
            return;
        }
        Grow(n);
        std::memmove(static_cast<void*>(Slot(position + n)), Slot(position), static_cast<size_t>(count - position) * slotSize);
        if (n > 0 && source)
            std::memcpy(static_cast<void*>(Slot(position)), source, static_cast<size_t>(n) * slotSize);
        count += n;
    }

    // Removing past the end removes everything from the position on.
    void RemoveItems(int32_t position, int32_t n, bool shrink)
    {
        if (position < 0 || n < 0 || position > count)
            return;
        if (static_cast<int64_t>(position) + n < count)
            std::memmove(static_cast<void*>(Slot(position)), Slot(position + n),
                         static_cast<size_t>(count - position - n) * slotSize);
        count = std::max(count - n, position);
        if (shrink) {
            if (count == 0)
                Free();
            else if (capacity - count > step)
                Resize(RoundUp(count));
        }
    }

    void Trim(bool stepped)
    {
        if (count == 0) {
            Free();
            return;
        }
        if (stepped) {
            if (capacity - count > step)
                Resize(RoundUp(count));
        } else if (count < capacity) {
            Resize(count);
        }
    }

    void Clear()
    {
        count = 0;
        Trim(true);
    }

    void Free()
    {
        count = 0;
        std::free(data);
        data = nullptr;
        capacity = 0;
    }

    void Assign(const DYNARRAY& other)
    {
        if (&other == this)
            return;
        Assert(other.slotSize == slotSize);
        if (count < other.count) {
            Grow(other.count - count);
            count = other.count;
        } else {
            count = other.count;
            if (count == 0)
                Free();
            else if (capacity - count > step)
                Resize(RoundUp(count));
        }
        if (data && count > 0)
            std::memcpy(static_cast<void*>(data), other.data, static_cast<size_t>(count) * slotSize);
    }

    // Copies n slots over the slots from the position on; no growth.
    void SetItems(const T* source, int32_t position, int32_t n)
    {
        if (n <= 0)
            return;
        Assert(position >= 0 && static_cast<int64_t>(position) + n <= capacity);
        std::memmove(static_cast<void*>(Slot(position)), source, static_cast<size_t>(n) * slotSize);
    }

    // The same: n slots from the source over the slots from the index on.
    void CopyInto(int32_t index, const T* source, int32_t n) { SetItems(source, index, n); }

    // 2-byte items: adds the value to the first cell of slots first..last.
    void AddToSlots(T value, int32_t first, int32_t last)
        requires(sizeof(T) == 2)
    {
        for (int32_t i = std::max(first, 0); i <= last && i < capacity; ++i)
            Slot(i)[0] = static_cast<T>(static_cast<uint16_t>(static_cast<uint16_t>(Slot(i)[0]) + static_cast<uint16_t>(value)));
    }

private:
    int32_t RoundUp(int32_t n) const
    {
        const int64_t s = std::max(step, 1);
        return static_cast<int32_t>(s * ((n + s - 1) / s));
    }

    T* Allocate(T* block, int64_t count) const
    {
        const uint64_t bytes = static_cast<uint64_t>(count) * static_cast<uint64_t>(slotSize);
        if (count <= 0 || count > INT32_MAX || bytes > static_cast<uint64_t>(PTRDIFF_MAX))
            ThrowArrayGrow();
        void* p = block ? std::realloc(block, static_cast<size_t>(bytes)) : std::calloc(static_cast<size_t>(count), static_cast<size_t>(slotSize));
        if (!p)
            ThrowArrayGrow();
        return static_cast<T*>(p);
    }

    // Reallocates to exactly n slots (n > 0); a failed shrink keeps the block.
    void Resize(int32_t n)
    {
        if (n == capacity || n <= 0 || slotSize <= 0)
            return;
        void* p = std::realloc(data, static_cast<size_t>(n) * static_cast<size_t>(slotSize));
        if (!p) {
            if (n > capacity)
                ThrowArrayGrow();
            return;
        }
        data = static_cast<T*>(p);
        capacity = n;
    }
};

// The engine's plainer list record: count, entries (C heap), capacity.
template <typename E>
struct NODEHEAP
{
    int32_t count = 0;
    E* entries = nullptr;
    int32_t capacity = 0;

    void Free()
    {
        if (entries)
            std::free(entries);
        entries = nullptr;
        count = 0;
        capacity = 0;
    }
};
