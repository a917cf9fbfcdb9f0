#pragma once
// One font of a project style: a link to its font handler and the item's
// flags. The item never owns the handler; an item of a project document
// holds one project reference on it, given back when the item goes.
#include <cstdint>

class CFontHandler;
class CFamilyDocument;
class LStream;

class CProjectItem
{
public:
    CProjectItem(CFamilyDocument* owner, CFontHandler* handler, bool embedded)
        : mOwner(owner), mHandler(handler), mEmbedded(embedded ? 1 : 0)
    {
    }
    CProjectItem(const CProjectItem&) = delete;
    CProjectItem& operator=(const CProjectItem&) = delete;
    // Gives back the project reference, unless the handler is gone already
    // (the handlers table no longer lists it).
    virtual ~CProjectItem();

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
    bool GetCheckResult() const { return mCheckResult != 0; }
    // The cached result, else true unless strict.
    bool PassedCheck(bool strict) const { return mCheckValid ? mCheckResult != 0 : !strict; }

    // The embedded flag as one byte of the font-items stream.
    void WriteEmbedded(LStream& stream) const;
    // Throws the read error at the end of the stream; the flag is then unchanged.
    void ReadEmbedded(LStream& stream);

private:
    CFamilyDocument* mOwner = nullptr;
    CFontHandler* mHandler = nullptr;
    uint8_t mMarked = 0;
    uint8_t mEmbedded = 0;
    uint8_t mCheckResult = 0;
    uint8_t mCheckValid = 0;
};
