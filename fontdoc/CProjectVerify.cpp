// Checking a project against what a format can hold, before it is written:
// the family check, the format's one-family rule, empty family names and, per
// style, duplicated fonts and each font's own format check. Every problem is
// one text line; each item keeps its own pass or fail result, so that the
// family writers leave out what failed.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/AppServices.h"
#include "core/CDocumentStorage.h"
#include "fontdoc/CFamily.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CProjectStorage.h"
#include "fontdoc/CStyle.h"

namespace
{
// The format holds one family with one style only.
constexpr uint32_t kOneFamilyStyleOnly = 0x2000;

std::string Line(const char* format, const std::string& a, const std::string& b = {}, const std::string& c = {})
{
    std::string out;
    const char* last = format;
    const std::string* values[] = {&a, &b, &c};
    size_t next = 0;
    for (const char* p = format; *p; ++p)
        if (p[0] == '%' && p[1] == 's' && next < 3)
        {
            out.append(last, p);
            out += *values[next++];
            last = p + 2;
            ++p;
        }
    out += last;
    return out;
}

std::string ItemName(CFontHandler& handler)
{
    return handler.GetName().empty() ? handler.FormatTitle() : handler.GetName();
}

bool SameKind(CFontHandler& a, const CProjectItem& ia, CFontHandler& b, const CProjectItem& ib)
{
    const bool outlineA = a.GetLocation().IsOutline(), outlineB = b.GetLocation().IsOutline();
    if (outlineA != outlineB)
        return false;
    // Two outline fonts of one style are always one too many.
    if (outlineA)
        return true;
    return a.GetPixelSize() == b.GetPixelSize() && a.GetDepth() == b.GetDepth() &&
           a.GetTypeCode() == b.GetTypeCode() && ia.IsEmbedded() == ib.IsEmbedded();
}
// Lets go, at the end of a check, of the fonts that the check loaded: the
// fonts of the project that were not in memory before it.
class StReleaseLoadedFonts
{
public:
    explicit StReleaseLoadedFonts(const CProjectStorage& storage)
    {
        for (int32_t f = 1; f <= storage.GetCount(); ++f)
        {
            const CFamily& family = *storage.GetFamily(f);
            for (int32_t s = 1; s <= family.GetCount(); ++s)
                for (int32_t i = 1; i <= family.GetStyle(s)->GetCount(); ++i)
                {
                    CFontHandler* handler = family.GetItem(s, i)->GetHandler();
                    if (handler && !handler->IsLoaded() &&
                        std::find(mHandlers.begin(), mHandlers.end(), handler) == mHandlers.end())
                        mHandlers.push_back(handler);
                }
        }
    }
    ~StReleaseLoadedFonts()
    {
        // A font that got a document meanwhile stays (ReleaseFont keeps it).
        for (CFontHandler* handler : mHandlers)
            if (handler->IsLoaded())
                handler->ReleaseFont(false);
    }
    StReleaseLoadedFonts(const StReleaseLoadedFonts&) = delete;
    StReleaseLoadedFonts& operator=(const StReleaseLoadedFonts&) = delete;

private:
    std::vector<CFontHandler*> mHandlers;
};
} // namespace

bool CStyle::Verify(CDocumentStorage* converter, const SFontNamingInfo& naming, std::string& errors)
{
    bool result = true;
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        CProjectItem& a = *mItems[i];
        if (a.HasCheckResult() && !a.GetCheckResult())
            continue;
        for (size_t j = i + 1; j < mItems.size(); ++j)
        {
            CProjectItem& b = *mItems[j];
            if (!a.GetHandler() || !b.GetHandler() || !SameKind(*a.GetHandler(), a, *b.GetHandler(), b))
                continue;
            errors += Line("Duplicated fonts ('%s' and '%s') in the style '%s'\n", ItemName(*a.GetHandler()),
                           ItemName(*b.GetHandler()), mName);
            b.SetCheckResult(false);
            result = false;
        }
    }
    for (const auto& item : mItems)
    {
        CFontHandler* handler = item->GetHandler();
        const bool passed =
            handler && handler->CheckFormatCompatibility(converter, &naming, &mRecord, item->IsEmbedded(), &errors);
        item->SetCheckResult(item->HasCheckResult() ? item->GetCheckResult() && passed : passed);
        result = result && passed;
    }
    return result;
}

bool CProjectStorage::CheckFamilies(std::string& errors, std::vector<int32_t>* oldIds)
{
    std::vector<int32_t> before;
    for (const auto& f : mFamilies)
        before.push_back(f->GetNaming().macFamilyId);
    AssignUniqueFondIds();
    // A family whose ID another family held already gets a free one; that is
    // said, never done silently.
    for (size_t n = 0; n < mFamilies.size(); ++n)
    {
        const int32_t now = mFamilies[n]->GetNaming().macFamilyId;
        if (now == before[n])
            continue;
        char ids[64];
        std::snprintf(ids, sizeof ids, "%d", static_cast<int>(before[n]));
        std::string was = ids;
        std::snprintf(ids, sizeof ids, "%d", static_cast<int>(now));
        errors += Line("The family ID %s of '%s' is another family's too; the family is saved with the ID %s.\n",
                       was, mFamilies[n]->GetNaming().FAMILY_NAME, ids);
    }
    if (oldIds)
        *oldIds = std::move(before);
    bool result = true;
    for (size_t i = 0; i < mFamilies.size(); ++i)
        for (size_t j = i + 1; j < mFamilies.size(); ++j)
        {
            const SFontNamingInfo& a = mFamilies[i]->GetNaming();
            const SFontNamingInfo& b = mFamilies[j]->GetNaming();
            if (a.FAMILY_NAME == b.FAMILY_NAME)
            {
                errors += Line("Duplicated family name (%s)\n", a.FAMILY_NAME);
                result = false;
            }
            if (a.macFamilyId == b.macFamilyId)
            {
                char id[16];
                std::snprintf(id, sizeof id, "%d", static_cast<int>(a.macFamilyId));
                errors += Line("Duplicated family ID (%s) in families '%s' and '%s'\n", id, a.FAMILY_NAME,
                               b.FAMILY_NAME);
                result = false;
            }
        }
    return result;
}

bool CProjectStorage::Verify(CDocumentStorage* converter, std::string* errors)
{
    std::string own;
    std::string& out = errors ? *errors : own;
    const size_t start = out.size();
    StReleaseLoadedFonts release(*this);
    ClearCheckResults();
    std::vector<int32_t> oldIds;
    bool result = CheckFamilies(out, &oldIds);

    if (converter && (converter->GetExportConstraints(nullptr, kTypeNone) & kOneFamilyStyleOnly) &&
        !IsSingleFamilyStyle())
    {
        out += "The desired format doesn't support multiple families and/or styles in one file.\r\n";
        // Only the first family's first style is written: the others are
        // named, and left out.
        for (size_t n = 0; n < mFamilies.size(); ++n)
            for (int32_t st = n == 0 ? 2 : 1; st <= mFamilies[n]->GetCount(); ++st) {
                CStyle* style = mFamilies[n]->GetStyle(st);
                const std::string& face = style->GetRecord().FACE_NAME;
                out += "  Not saved: " + mFamilies[n]->GetNaming().FAMILY_NAME + ", " +
                       (face.empty() ? style->GetName() : face) + " (" + std::to_string(style->GetCount()) +
                       (style->GetCount() == 1 ? " font)\r\n" : " fonts)\r\n");
                style->SetCheckResults(false);
            }
        result = false;
    }
    for (const auto& family : mFamilies)
    {
        if (family->GetNaming().FAMILY_NAME.empty())
        {
            out += "Empty family name\n";
            family->SetCheckResults(false);
            result = false;
        }
        for (int32_t s = 1; s <= family->GetCount(); ++s)
            if (!family->GetStyle(s)->Verify(converter, family->GetNaming(), out))
                result = false;
    }

    if (!errors && (!result || out.size() > start))
    {
        int32_t embedded = 0, plain = 0, passed = 0;
        CountFontsDetailed(embedded, plain, passed);
        if (passed > 0)
            result = FontDocServices().ShowCheckConsole(out.substr(start));
        else
        {
            if (out.size() == start)
                ShowMessageBox(0, "There is no eligible fonts for this operation.", kStrCaption, kMbIconStop);
            else
                FontDocServices().ShowErrorConsole(out.substr(start));
            result = false;
        }
    }
    // Family IDs change only for a write the user let go on; a check that
    // only reports, or a write that stops, leaves them as they were.
    if (errors || !result)
        for (size_t n = 0; n < mFamilies.size() && n < oldIds.size(); ++n)
            mFamilies[n]->GetNaming().macFamilyId = oldIds[n];
    else if (mOwner)
        for (size_t n = 0; n < mFamilies.size() && n < oldIds.size(); ++n)
            if (mFamilies[n]->GetNaming().macFamilyId != oldIds[n])
            {
                mOwner->MarkChanged(true);
                break;
            }
    return result;
}
