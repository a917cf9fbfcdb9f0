#pragma once
// One font of a project style: a link to its font handler and the item's
// flags. The item never owns the handler.
#include <cstdint>

class CFontHandler;
class CFamilyDocument;

class CProjectItem
{
public:
    CProjectItem(CFamilyDocument* owner, CFontHandler* handler, bool embedded)
        : mOwner(owner), mHandler(handler), mEmbedded(embedded ? 1 : 0)
    {
    }
    virtual ~CProjectItem() = default;

    CFontHandler* GetHandler() const { return mHandler; }
    CFamilyDocument* GetOwner() const { return mOwner; }
    bool IsMarked() const { return mMarked != 0; }
    void SetMarked(bool v) { mMarked = v ? 1 : 0; }
    bool IsEmbedded() const { return mEmbedded != 0; }
    void SetEmbedded(bool v) { mEmbedded = v ? 1 : 0; }
    void SetCheckResult(bool v)
    {
        mCheckValid = 1;
        mCheckResult = v ? 1 : 0;
    }
    void ClearCheckResult() { mCheckValid = mCheckResult = 0; }
    bool HasCheckResult() const { return mCheckValid != 0; }
    // The cached result, else true unless strict.
    bool PassedCheck(bool strict) const { return mCheckValid ? mCheckResult != 0 : !strict; }

private:
    CFamilyDocument* mOwner = nullptr;
    CFontHandler* mHandler = nullptr;
    uint8_t mMarked = 0;
    uint8_t mEmbedded = 0;
    uint8_t mCheckResult = 0;
    uint8_t mCheckValid = 0;
};
