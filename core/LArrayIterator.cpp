/*
 * Walks an LArray in both directions and keeps its place while items come and go. The iterator
 * links itself into the array's list, and the array reports each insertion and removal so that
 * mCurrent and mNext can be adjusted. Moving methods step first and then read at mCurrent, which
 * holds an index or a mark such as kCurrentRemoved. Once marked kArrayGone it stays so, and reads
 * give false or null.
 */
#include "core/LArrayIterator.h"

#include "core/LArray.h"

LArrayIterator::LArrayIterator(LArray& array, int32_t position) : mArray(&array)
{
    array.AttachIterator(this);
    // ResetTo first compares mCurrent with kArrayGone, so it needs a value before the call.
    mCurrent = kBeforeFirst;
    ResetTo(position);
}

LArrayIterator::~LArrayIterator()
{
    if (mCurrent != kArrayGone)
        mArray->DetachIterator(this);
}

void LArrayIterator::Detach()
{
    if (mCurrent == kArrayGone)
        return;
    mArray->DetachIterator(this);
    // The mark also keeps the destructor from detaching a second time.
    MarkArrayGone();
}

// Places the iterator on the item itself, so after ResetTo(2) the next step forward reaches item
// 3. As unsigned, a negative position counts as past the end.
void LArrayIterator::ResetTo(int32_t position)
{
    if (mCurrent == kArrayGone)
        return;
    if (static_cast<uint32_t>(position) > static_cast<uint32_t>(mArray->GetCount()))
        mCurrent = kAfterLast;
    else
        mCurrent = position;
    UpdateNextIndex();
}

void LArrayIterator::UpdateNextIndex()
{
    if (mCurrent == kArrayGone)
        return;
    if (mCurrent == kAfterLast || static_cast<int64_t>(mCurrent) + 1 > mArray->GetCount())
        mNext = kAfterLast;
    else
        mNext = mCurrent + 1;
}

void LArrayIterator::StepForward()
{
    if (mCurrent == kArrayGone)
        return;
    // Steps to the stored mNext and not to mCurrent + 1, because mCurrent holds no index once its
    // item was removed.
    mCurrent = mNext;
    if (mNext == kAfterLast || static_cast<int64_t>(mCurrent) + 1 > mArray->GetCount())
        mNext = kAfterLast;
    else
        mNext = mCurrent + 1;
}

void LArrayIterator::StepBack()
{
    switch (mCurrent) {
    case kBeforeFirst:
    case kArrayGone:
        return;
    case kCurrentRemoved:
        // mNext is the item that closed the gap, so the one before it precedes the removed item:
        // with 3 of 5 removed, mNext is 3 and the step leads to 2.
        mCurrent = mNext == kAfterLast ? mArray->GetCount() : mNext - 1;
        break;
    case kAfterLast:
        mCurrent = mArray->GetCount();
        break;
    default:
        --mCurrent;
        break;
    }
    UpdateNextIndex();
}

void LArrayIterator::MarkArrayGone()
{
    // mArray keeps its old pointer, so this mark must be tested before the array is used.
    mCurrent = kArrayGone;
    mNext = kArrayGone;
    mNextIterator = nullptr;
}

void LArrayIterator::ItemsInserted(int32_t count, int32_t index)
{
    if (mCurrent == kArrayGone)
        return;
    if (mCurrent == kCurrentRemoved) {
        // An item inserted right in the gap pushes mNext on: with mNext 3, one item inserted at 3
        // makes it 4, so going forward skips the new item and going back finds it.
        if (mNext >= index)
            mNext += count;
        return;
    }
    if (mCurrent >= index)
        mCurrent += count;
    // An insertion directly behind the current item makes the new item the next one.
    UpdateNextIndex();
}

void LArrayIterator::ItemsRemoved(int32_t count, int32_t index)
{
    if (mCurrent == kArrayGone)
        return;
    const int64_t end = static_cast<int64_t>(index) + count; // first index after the run
    // The array has already shrunk, so the item after the run now sits at index. Removing 2 at
    // index 3 of 5 leaves 3 items, and the old fifth is now the third; if the run reached the end,
    // nothing follows.
    const int32_t following = index > mArray->GetCount() ? kAfterLast : index;
    if (mCurrent == kCurrentRemoved) {
        if (mNext >= end)
            mNext -= count;
        else if (mNext >= index)
            mNext = following;
        return;
    }
    if (mCurrent >= index && mCurrent < end) {
        // The place is remembered through mNext alone, so a loop may remove the current item and
        // carry on without skipping one.
        mCurrent = kCurrentRemoved;
        mNext = following;
        return;
    }
    if (mCurrent >= end)
        mCurrent -= count;
    UpdateNextIndex();
}

bool LArrayIterator::Next(void* buffer)
{
    StepForward();
    if (mCurrent == kArrayGone)
        return false;
    return mArray->CopyItemOut(mCurrent, buffer);
}

bool LArrayIterator::NextSized(void* buffer, uint32_t& size)
{
    StepForward();
    if (mCurrent == kArrayGone) {
        size = 0;
        return false;
    }
    return mArray->CopyItemOutSized(mCurrent, buffer, size);
}

void* LArrayIterator::NextAddress()
{
    StepForward();
    return CurrentAddress();
}

void* LArrayIterator::NextAddressSized(uint32_t& size)
{
    StepForward();
    return CurrentAddressSized(size);
}

bool LArrayIterator::Previous(void* buffer)
{
    StepBack();
    if (mCurrent == kArrayGone)
        return false;
    return mArray->CopyItemOut(mCurrent, buffer);
}

bool LArrayIterator::PreviousSized(void* buffer, uint32_t& size)
{
    StepBack();
    if (mCurrent == kArrayGone) {
        size = 0;
        return false;
    }
    return mArray->CopyItemOutSized(mCurrent, buffer, size);
}

void* LArrayIterator::PreviousAddress()
{
    StepBack();
    return CurrentAddress();
}

void* LArrayIterator::PreviousAddressSized(uint32_t& size)
{
    StepBack();
    return CurrentAddressSized(size);
}

bool LArrayIterator::Current(void* buffer) const
{
    if (mCurrent == kArrayGone)
        return false;
    return mArray->CopyItemOut(mCurrent, buffer);
}

bool LArrayIterator::CurrentSized(void* buffer, uint32_t& size) const
{
    if (mCurrent == kArrayGone) {
        size = 0;
        return false;
    }
    return mArray->CopyItemOutSized(mCurrent, buffer, size);
}

void* LArrayIterator::CurrentAddress() const
{
    int32_t index = mCurrent;
    // kLastIndex is refused before IsValidIndex, which would turn it into the index of the last
    // item.
    if (mCurrent == kArrayGone || index == LArray::kLastIndex || !mArray->IsValidIndex(index))
        return nullptr;
    return mArray->ItemAddress(index);
}

void* LArrayIterator::CurrentAddressSized(uint32_t& size) const
{
    int32_t index = mCurrent;
    if (mCurrent == kArrayGone || index == LArray::kLastIndex || !mArray->IsValidIndex(index)) {
        size = 0;
        return nullptr;
    }
    size = mArray->GetItemSize(index);
    return mArray->ItemAddress(index);
}
