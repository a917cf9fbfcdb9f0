/*
 * Puts typed calls over the untyped ones of LArray and LArrayIterator by passing the address of a
 * T, with sizeof(T) given as the item size at construction. Neither template adds data of its own,
 * so all state stays in the base classes.
 */
#pragma once
// The typed form of LArray over one element type of plain bytes.
#include "core/LArray.h"
#include "core/LArrayIterator.h"

#include <type_traits>

template <typename T>
class TArray : public LArray
{
    // The base is told only a size and an address, so it has no way to run a copy constructor or
    // destructor of T.
    static_assert(std::is_trivially_copyable_v<T>, "TArray holds plain bytes");

public:
    TArray() : LArray(sizeof(T), nullptr, false) {}
    explicit TArray(LComparator* comparator, bool keepSorted = false) : LArray(sizeof(T), comparator, keepSorted) {}
    TArray(const TArray&) = default;
    TArray& operator=(const TArray& other)
    {
        Assign(other);
        return *this;
    }
    ~TArray() override = default;

    using LArray::Append;
    using LArray::IndexOf;
    // The using declarations above keep the base overloads visible, which these typed ones would
    // otherwise hide.
    int32_t IndexOf(const T& item) const { return LArray::IndexOf(&item, 0); }
    int32_t Append(const T& item) { return LArray::Append(&item, 0); }
    void Remove(const T& item) { LArray::RemoveItem(&item, 0); }
    int32_t Insert(const T& item, int32_t index) { return LArray::InsertItems(1, index, &item, 0); }
    // Unchecked.
    T& ItemAt(int32_t index) const { return *static_cast<T*>(ItemAddress(index)); }
    // A const array still hands out a writable reference.
    T& operator[](int32_t index) const { return ItemAt(index); }
};

template <typename T>
class TArrayIterator : public LArrayIterator
{
public:
    explicit TArrayIterator(TArray<T>& array, int32_t position = 0) : LArrayIterator(array, position) {}
    bool Next(T& item) { return LArrayIterator::Next(&item); }
    bool Previous(T& item) { return LArrayIterator::Previous(&item); }
    bool Current(T& item) const { return LArrayIterator::Current(&item); }
};
