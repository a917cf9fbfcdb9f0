#pragma once
// A cursor registered with its array, kept valid across insertions and removals.
#include <cstdint>

class LArray;

class LArrayIterator
{
public:
    // Markers of the current index.
    static constexpr int32_t kBeforeFirst = 0;
    static constexpr int32_t kAfterLast = -2;
    static constexpr int32_t kCurrentRemoved = -4;
    static constexpr int32_t kArrayGone = -6;

    LArrayIterator(LArray& array, int32_t position = 0);
    LArrayIterator(const LArrayIterator&) = delete;
    LArrayIterator& operator=(const LArrayIterator&) = delete;
    virtual ~LArrayIterator();

    void ResetTo(int32_t position);
    // Ends the iteration: detaches from the array (nothing when the array is
    // gone). The iterator then answers as over a gone array.
    void Detach();

    bool Next(void* buffer);
    bool NextSized(void* buffer, uint32_t& size);
    void* NextAddress();
    void* NextAddressSized(uint32_t& size);

    bool Previous(void* buffer);
    bool PreviousSized(void* buffer, uint32_t& size);
    void* PreviousAddress();
    void* PreviousAddressSized(uint32_t& size);

    bool Current(void* buffer) const;
    bool CurrentSized(void* buffer, uint32_t& size) const;
    void* CurrentAddress() const;
    void* CurrentAddressSized(uint32_t& size) const;

    int32_t GetCurrentIndex() const { return mCurrent; }
    int32_t GetNextIndex() const { return mNext; }
    LArray* GetArray() const { return mCurrent == kArrayGone ? nullptr : mArray; }

private:
    friend class LArray;

    void UpdateNextIndex();
    void StepForward();
    void StepBack();
    void MarkArrayGone();
    void ItemsInserted(int32_t count, int32_t index);
    void ItemsRemoved(int32_t count, int32_t index);

    LArrayIterator* mNextIterator = nullptr;
    LArray* mArray;
    int32_t mCurrent = 0;
    int32_t mNext = 0;
};
