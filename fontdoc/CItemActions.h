#pragma once
// The Copy, Cut, Paste, Duplicate and Delete commands of a project window.
// Each is an action over the selected rows: it visits every font below them
// through the project's walk. Copy and Duplicate write the visited families
// and fonts as a font-items stream; Paste and Duplicate read one and add its
// fonts to the project. Project actions have no undo.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontNamingInfo.h"
#include "core/LHandleStream.h"
#include "fontdoc/CProjectStorage.h"

class CFamilyDocument;
class CFontHandler;

// Tags of the font-items stream.
constexpr int32_t kTagFontItemsFamily = 0x466D6C73; // 'Fmls'
constexpr int32_t kTagFontItemsFont = 0x466E7473;   // 'Fnts'

// One record read from a font-items stream: a family alone (no handler), or
// a font with its family naming, style record and embedded flag.
struct SFontItemRecord
{
    SFontNamingInfo naming;
    CStyleInfo style;
    bool embedded = false;
    std::unique_ptr<CFontHandler> handler;
};

// Reads records from the stream's position to its end; a value that is no
// tag is skipped. A record cut short or damaged ends the reading. Answers
// the number of records handed to the sink.
int32_t ReadFontItems(LStream& stream, const std::function<void(SFontItemRecord&)>& sink);

class CItemAction : public CProjectVisitor
{
public:
    explicit CItemAction(CFamilyDocument& document) : mDocument(document) {}
    // The whole command; the result of Commit.
    bool Run();
    bool Visit(const SProjectPosition& position, CFontHandler* handler) final;

protected:
    virtual bool Prepare() { return false; }
    virtual bool Finish() { return false; }
    virtual bool VisitPosition(const SProjectPosition& position, CFontHandler* handler)
    {
        (void)position, (void)handler;
        return false;
    }
    virtual bool Confirm(int32_t count)
    {
        (void)count;
        return true;
    }
    virtual bool Commit();

    CFamilyDocument& mDocument;
    std::vector<SProjectPosition> mVisited;
    bool mChanged = false;
};

class CCopyFontsAction : public CItemAction
{
public:
    using CItemAction::CItemAction;
    bool WantsEmptyContainers() override { return true; }
    const LHandleStream& Stream() const { return mStream; }
    // True once the clipboard took the items.
    bool WasPut() const { return mPut; }

protected:
    bool VisitPosition(const SProjectPosition& position, CFontHandler* handler) override;
    bool Finish() override;
    LHandleStream mStream;
    bool mPut = false;
};

class CPasteFontsAction : public CItemAction
{
public:
    CPasteFontsAction(CFamilyDocument& document, const SProjectPosition* target)
        : CItemAction(document), mTarget(target)
    {
    }

protected:
    bool Prepare() override;
    bool Finish() override;
    // Adds the stream's fonts and families to the project; true when a record was read.
    bool PasteStream();
    LHandleStream mStream;
    const SProjectPosition* mTarget;
};

class CDuplicateFontsAction : public CPasteFontsAction
{
public:
    explicit CDuplicateFontsAction(CFamilyDocument& document) : CPasteFontsAction(document, nullptr) {}

protected:
    bool Prepare() override { return false; }
    bool VisitPosition(const SProjectPosition& position, CFontHandler* handler) override;
    bool Finish() override;
};

class CRemoveFontsAction : public CItemAction
{
public:
    CRemoveFontsAction(CFamilyDocument& document, bool confirm) : CItemAction(document), mConfirm(confirm) {}
    bool MarksVisitedItems() override { return true; }
    bool WantsEmptyContainers() override { return true; }

protected:
    bool VisitPosition(const SProjectPosition& position, CFontHandler* handler) override;
    bool Confirm(int32_t count) override;
    bool Commit() override;
    bool mConfirm;
};

class CCutFontsAction : public CRemoveFontsAction
{
public:
    explicit CCutFontsAction(CFamilyDocument& document) : CRemoveFontsAction(document, false), mCopy(document) {}

protected:
    bool Prepare() override;
    // Nothing is removed unless the clipboard took the items.
    bool Confirm(int32_t count) override;
    CCopyFontsAction mCopy;
};

// Writes one font record: the family naming, the style record, the embedded
// byte and the handler's stream form.
void WriteFontItem(LStream& stream, const SFontNamingInfo& naming, const CStyleInfo& style, bool embedded,
                   CFontHandler& handler);
