#pragma once
// A stack of 32-bit values; the top is the last element.
#include <cstdint>
#include <vector>

class CDWordStack
{
public:
    virtual ~CDWordStack() = default;

    bool Push(uint32_t value)
    {
        mItems.push_back(value);
        return true;
    }
    bool Pop(uint32_t& value)
    {
        if (mItems.empty())
            return false;
        value = mItems.back();
        mItems.pop_back();
        return true;
    }
    bool Drop()
    {
        if (mItems.empty())
            return false;
        mItems.pop_back();
        return true;
    }
    int32_t Count() const { return static_cast<int32_t>(mItems.size()); }
    // The top value, 0 when empty.
    uint32_t Top() const { return mItems.empty() ? 0 : mItems.back(); }

private:
    std::vector<uint32_t> mItems;
};
