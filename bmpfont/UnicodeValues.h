#pragma once
// The 16-bit values of one glyph's Unicode list: a few held in place (nearly
// every glyph has one or two), more on the heap. Behaves as the part of
// std::vector<uint16_t> the list uses, and compares equal to such a vector.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

class UnicodeValues
{
public:
    using value_type = uint16_t;
    using size_type = size_t;
    using iterator = uint16_t*;
    using const_iterator = const uint16_t*;
    using reference = uint16_t&;
    using const_reference = const uint16_t&;

    UnicodeValues() = default;
    UnicodeValues(std::initializer_list<uint16_t> values) { assign(values.begin(), values.end()); }
    UnicodeValues(const UnicodeValues& other) { assign(other.begin(), other.end()); }
    UnicodeValues(UnicodeValues&& other) noexcept { Take(other); }
    UnicodeValues& operator=(const UnicodeValues& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    UnicodeValues& operator=(UnicodeValues&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            Take(other);
        }
        return *this;
    }
    ~UnicodeValues() { Release(); }

    uint16_t* data() { return mHeap ? mHeap : mInline; }
    const uint16_t* data() const { return mHeap ? mHeap : mInline; }
    iterator begin() { return data(); }
    iterator end() { return data() + mSize; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + mSize; }
    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    uint16_t& operator[](size_t i) { return data()[i]; }
    uint16_t operator[](size_t i) const { return data()[i]; }
    uint16_t front() const { return data()[0]; }
    uint16_t back() const { return data()[mSize - 1]; }

    void clear() { mSize = 0; }
    void reserve(size_t n)
    {
        if (n <= mCapacity)
            return;
        uint16_t* grown = new uint16_t[n];
        std::copy(begin(), end(), grown);
        delete[] mHeap;
        mHeap = grown;
        mCapacity = static_cast<uint32_t>(n);
    }
    void push_back(uint16_t value)
    {
        Grow();
        data()[mSize++] = value;
    }
    iterator insert(const_iterator at, uint16_t value)
    {
        const size_t index = static_cast<size_t>(at - begin());
        Grow();
        uint16_t* p = data();
        std::memmove(p + index + 1, p + index, (mSize - index) * sizeof(uint16_t));
        p[index] = value;
        ++mSize;
        return p + index;
    }
    iterator erase(const_iterator at)
    {
        const size_t index = static_cast<size_t>(at - begin());
        uint16_t* p = data();
        std::memmove(p + index, p + index + 1, (mSize - index - 1) * sizeof(uint16_t));
        --mSize;
        return p + index;
    }
    template <class It>
    void assign(It first, It last)
    {
        clear();
        reserve(static_cast<size_t>(std::distance(first, last)));
        for (; first != last; ++first)
            data()[mSize++] = *first;
    }

    friend bool operator==(const UnicodeValues& a, const UnicodeValues& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const UnicodeValues& a, const std::vector<uint16_t>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    static constexpr uint32_t kInline = 3;

    void Grow()
    {
        if (mSize == mCapacity)
            reserve(static_cast<size_t>(mCapacity) * 2);
    }
    void Release()
    {
        delete[] mHeap;
        mHeap = nullptr;
        mCapacity = kInline;
        mSize = 0;
    }
    void Take(UnicodeValues& other) noexcept
    {
        mHeap = other.mHeap;
        mSize = other.mSize;
        mCapacity = other.mCapacity;
        std::memcpy(mInline, other.mInline, sizeof mInline);
        other.mHeap = nullptr;
        other.mSize = 0;
        other.mCapacity = kInline;
    }

    uint16_t* mHeap = nullptr;
    uint32_t mSize = 0;
    uint32_t mCapacity = kInline;
    uint16_t mInline[kInline] = {};
};
