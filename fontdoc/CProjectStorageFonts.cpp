// Project operations that copy or re-encode member fonts through their
// font handlers.
#include "bmpfont/CBmpFont.h"
#include "core/Errors.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CProjectStorage.h"

// Duplicates the font at a location in this project's file, files the copy in the tree, then saves
// it with the naming and record of its style. A null handler throws.
void CProjectStorage::AddFontCopy(SProjectPosition& position, CFontHandler* handler, bool embedded)
{
    if (!handler)
        ThrowAssert();
    CFamily* family = GetFamily(position.family);
    CStyle* style = family->GetStyle(position.style);
    // Set before anything can fail, so that each early return reports that nothing was added.
    position.item = 0;
    const int32_t kind = handler->GetLocation().kind;
    // The font ID is the first free one from 128: with 128 and 129 in use, the copy gets 130.
    // Kinds below kLocationOutlineSfnt are passed as -1.
    const SFontLocation location(mPath, family->GetNaming().macFamilyId, FreeFontId(),
                                 kind >= kLocationOutlineSfnt ? kind : -1);
    CFontHandler* copy = handler->Duplicate(location, mTypeCode);
    if (!copy)
        return;
    // Copies: adding may move the family and style records.
    const SFontNamingInfo naming = family->GetNaming();
    const CStyleInfo record = style->GetRecord();
    SProjectPosition p;
    bool saved = false;
    try
    {
        p = AddFont(naming, record, copy, embedded, true);
        if (mOwner)
            mOwner->MarkChanged(true);
        copy->SetCurrentProject(mOwner, &p, true);
        saved = copy->Save(false, &naming, &record, embedded);
    }
    catch (...)
    {
        // The items go before the handler is deleted, or the tree would keep a dangling pointer.
        RemoveFontHandler(copy);
        delete copy;
        throw;
    }
    if (!saved)
    {
        RemoveFontHandler(copy);
        delete copy;
        position.family = p.family;
        position.style = p.style;
        return;
    }
    position = p;
}

// Stops at the first nonzero result and returns it; fonts already handled are not rolled back
// here. A family without fonts gives 0.
int32_t CFamily::Reencode(const CCodePage* codePage, uint32_t options, std::string* errors)
{
    for (int32_t s = 1; s <= GetCount(); ++s)
    {
        CStyle* style = GetStyle(s);
        for (int32_t i = 1; i <= style->GetCount(); ++i)
        {
            const int16_t result = style->GetFontHandler(i)->ReencodeToCodePage(codePage, options, errors);
            if (result != 0)
                return result;
        }
    }
    return 0;
}
