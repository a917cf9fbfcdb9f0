#pragma once
// A stack of texts; the top is the last element.
#include <cstdint>
#include <string>
#include <vector>

class CStringStack
{
public:
    virtual ~CStringStack() = default;

    bool Push(const std::string& text)
    {
        mItems.push_back(text);
        return true;
    }
    // Copies the top into text and removes it; false when empty.
    bool Pop(std::string& text)
    {
        if (mItems.empty())
            return false;
        text = std::move(mItems.back());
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
    // The top, or an empty text when empty.
    void Top(std::string& text) const { text = mItems.empty() ? std::string() : mItems.back(); }
    int32_t Count() const { return static_cast<int32_t>(mItems.size()); }

private:
    std::vector<std::string> mItems;
};
