#include "fontdoc/CProjectStorage.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "core/Errors.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "formats/CProjectConverter.h"

namespace
{

int32_t ScriptOfFondId(int32_t id)
{
    const int32_t v = static_cast<uint16_t>(id);
    return v < 0x4000 ? 0 : ((v - 0x4000) >> 9) + 1;
}

} // namespace

CProjectStorage::CProjectStorage(const std::filesystem::path& path, uint32_t typeCode, CFamilyDocument* owner)
    : mOwner(owner)
{
    SetFile(path, typeCode);
    if (owner)
        if (CFontHandlersTable* table = CFontHandlersTable::Global())
            table->AddProjectDocument(owner);
}

CFontHandler* CProjectStorage::GetFontHandler(const SProjectPosition& p) const
{
    return GetFamily(p.family)->GetStyle(p.style)->GetFontHandler(p.item);
}

void CProjectStorage::ClearCheckResults()
{
    for (auto& family : mFamilies)
        for (int32_t s = 1; s <= family->GetCount(); ++s)
            for (int32_t i = 1; i <= family->GetStyle(s)->GetCount(); ++i)
                family->GetStyle(s)->GetItem(i)->ClearCheckResult();
}

bool CProjectStorage::RemoveFontHandler(CFontHandler* handler)
{
    SProjectPosition p;
    bool any = false;
    while (FindHandler(handler, p))
    {
        GetItem(p)->SetMarked(true);
        any = true;
    }
    for (auto& family : mFamilies)
        for (int32_t s = 1; s <= family->GetCount(); ++s)
            family->GetStyle(s)->RemoveMarked();
    return any;
}

void CProjectStorage::SetFile(const std::filesystem::path& path, uint32_t typeCode)
{
    mPath = path;
    mTypeCode = typeCode;
}

void CProjectStorage::Clear() { mFamilies.clear(); }

CFamily* CProjectStorage::GetFamily(int32_t n) const
{
    if (n < 1 || n > GetCount() || !mFamilies[static_cast<size_t>(n) - 1])
        ThrowAssert();
    return mFamilies[static_cast<size_t>(n) - 1].get();
}

int32_t CProjectStorage::CompareFamilies(const CFamily& a, const CFamily& b)
{
    if (&a == &b)
        return 0;
    const int32_t sa = ScriptOfFondId(a.GetNaming().macFamilyId);
    const int32_t sb = ScriptOfFondId(b.GetNaming().macFamilyId);
    if (sa != sb)
        return sa < sb ? -1 : 1;
    const std::string& na = a.GetNaming().FAMILY_NAME;
    const std::string& nb = b.GetNaming().FAMILY_NAME;
    const int c = std::memcmp(na.data(), nb.data(), std::min(na.size(), nb.size()));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return na.size() < nb.size() ? -1 : (na.size() > nb.size() ? 1 : 0);
}

int32_t CProjectStorage::FindFamily(const std::string& name) const
{
    for (size_t i = 0; i < mFamilies.size(); ++i)
        if (mFamilies[i]->GetNaming().FAMILY_NAME == name)
            return static_cast<int32_t>(i) + 1;
    return 0;
}

int32_t CProjectStorage::AddFamily(const SFontNamingInfo& naming)
{
    if (const int32_t found = FindFamily(naming.FAMILY_NAME))
        return found;
    auto family = std::make_unique<CFamily>(mOwner, naming);
    auto at = std::upper_bound(mFamilies.begin(), mFamilies.end(), family, [](const auto& x, const auto& e) {
        return CompareFamilies(*x, *e) < 0;
    });
    at = mFamilies.insert(at, std::move(family));
    return static_cast<int32_t>(at - mFamilies.begin()) + 1;
}

SProjectPosition CProjectStorage::AddFont(const SFontNamingInfo& naming, const CStyleInfo& record,
                                          CFontHandler* handler, bool embedded, bool replaceNaming)
{
    SProjectPosition p;
    p.family = FindFamily(naming.FAMILY_NAME);
    const bool made = p.family == 0;
    if (made)
        p.family = AddFamily(naming);
    else if (replaceNaming)
    {
        // Everything but the family's identity: name, family id and code page.
        SFontNamingInfo& n = GetFamily(p.family)->GetNaming();
        n.AssignShared(naming);
    }
    GetFamily(p.family)->AddFontToStyle(record, handler, embedded, replaceNaming || made, p.style, p.item);
    return p;
}

void CProjectStorage::AddStandardStyles()
{
    for (auto& f : mFamilies)
        f->AddStandardStyles();
}

int32_t CProjectStorage::CountFonts(bool bitmapOnly) const
{
    int32_t n = 0;
    for (const auto& f : mFamilies)
        n += f->CountFonts(0, bitmapOnly);
    return n;
}

bool CProjectStorage::FindHandler(const CFontHandler* handler, SProjectPosition& position) const
{
    for (int32_t f = 1; f <= GetCount(); ++f)
        for (int32_t s = 1; s <= GetFamily(f)->GetCount(); ++s)
            if (const int32_t i = GetStyle(f, s)->FindHandler(handler))
            {
                position = {f, s, i};
                return true;
            }
    return false;
}

void CProjectStorage::Sort()
{
    std::stable_sort(mFamilies.begin(), mFamilies.end(),
                     [](const auto& a, const auto& b) { return CompareFamilies(*a, *b) < 0; });
    for (auto& f : mFamilies)
        for (int32_t s = 1; s <= f->GetCount(); ++s)
            f->GetStyle(s)->Sort();
}

int32_t CProjectStorage::FreeFontId() const
{
    std::set<int32_t> used;
    for (const auto& f : mFamilies)
        for (int32_t s = 1; s <= f->GetCount(); ++s)
            for (int32_t i = 1; i <= f->GetStyle(s)->GetCount(); ++i)
                used.insert(f->GetStyle(s)->GetFontHandler(i)->GetLocation().fontId);
    for (int32_t id = 128; id <= 65535; ++id)
        if (!used.count(id))
            return id;
    ThrowAssert();
}

void CProjectStorage::SetPropertyLine(const std::string& line) { SetProjectPropertyLine(mProperties, line); }

int32_t CProjectStorage::FindPropertyLine(const std::string& key) const
{
    if (key.empty())
        return 0;
    for (size_t i = 0; i < mProperties.size(); ++i)
        if (mProperties[i].compare(0, key.size(), key) == 0)
            return static_cast<int32_t>(i) + 1;
    return 0;
}

void CProjectStorage::ToFileData(SProjectFileData& d) const
{
    d = SProjectFileData();
    d.comments = mComments;
    d.project = project;
    d.copyright = copyright;
    d.notice = notice;
    d.foundry = foundry;
    d.version = version;
    d.longVersion = longVersion;
    d.versMajor = versMajor;
    d.versMinor = versMinor;
    d.versFix = versFix;
    d.versStage = versStage;
    d.versBuild = versBuild;
    d.countryCode = countryCode;
    d.properties = mProperties;
    for (const auto& f : mFamilies)
    {
        SProjectFamilyRecord fr;
        const SFontNamingInfo& n = f->GetNaming();
        fr.name = n.FAMILY_NAME;
        fr.encoding = n.GetCodePageName();
        fr.msCharset = n.MS_CHARSET;
        fr.pclCharset = n.PCL_CHARSET;
        fr.fondId = n.macFamilyId;
        fr.expanded = f->expanded;
        for (int32_t s = 1; s <= f->GetCount(); ++s)
        {
            const CStyle* style = f->GetStyle(s);
            SProjectStyleRecord sr;
            sr.style = style->GetFlags();
            sr.expanded = style->expanded;
            for (int32_t i = 1; i <= style->GetCount(); ++i)
            {
                CFontHandler* h = style->GetFontHandler(i);
                SProjectFontRecord r;
                r.name = h->GetName();
                r.path = h->GetLocation().path;
                r.secondIndex = h->GetLocation().secondaryId;
                r.index = h->GetLocation().fontId;
                r.kind = h->GetLocation().kind;
                r.type = h->GetTypeCode();
                r.size = h->GetPixelSize();
                r.colors = h->GetDepth();
                r.gray = h->IsGray() ? 1 : 0;
                r.embedded = style->GetItem(i)->IsEmbedded() ? 1 : 0;
                sr.fonts.push_back(r);
            }
            fr.styles.push_back(std::move(sr));
        }
        d.families.push_back(std::move(fr));
    }
}

void CProjectStorage::FromFileData(const SProjectFileData& d, CFontHandlersTable& handlers)
{
    mComments = d.comments;
    project = d.project;
    copyright = d.copyright;
    notice = d.notice;
    foundry = d.foundry;
    version = d.version;
    longVersion = d.longVersion;
    versMajor = d.versMajor;
    versMinor = d.versMinor;
    versFix = d.versFix;
    versStage = d.versStage;
    versBuild = d.versBuild;
    countryCode = d.countryCode;
    for (const std::string& p : d.properties)
        SetPropertyLine(p);
    for (const SProjectFamilyRecord& fr : d.families)
    {
        SFontNamingInfo naming;
        naming.FAMILY_NAME = fr.name;
        if (!fr.encoding.empty())
            naming.SetCodePageByName(fr.encoding.c_str(), false);
        naming.MS_CHARSET = fr.msCharset;
        naming.PCL_CHARSET = fr.pclCharset;
        naming.macFamilyId = static_cast<int16_t>(fr.fondId);
        CFamily* family = GetFamily(AddFamily(naming));
        family->expanded = fr.expanded;
        for (const SProjectStyleRecord& sr : fr.styles)
        {
            CStyleInfo record;
            record.MAC_FONT_STYLE = static_cast<int16_t>(sr.style);
            CStyle* style = family->GetStyle(family->AddStyle(record));
            style->expanded = sr.expanded;
            for (const SProjectFontRecord& r : sr.fonts)
            {
                SFontLocation location(r.path, r.secondIndex, r.index, r.kind);
                CFontHandler* h = handlers.FindOrCreateHandler(r.name, location, r.type, static_cast<int16_t>(r.size),
                                                               static_cast<int16_t>(r.colors), r.gray != 0, nullptr);
                if (h)
                    style->AddFont(h, r.embedded != 0);
            }
        }
    }
}

int16_t CProjectStorage::ReadFile(CProjectConverter& converter, const std::filesystem::path& path,
                                  CFontHandlersTable& handlers)
{
    SProjectFileData data;
    const int16_t result = converter.ReadProject(path, data);
    FromFileData(data, handlers); // what was read before a stop stays
    if (result == 0)
        SetFile(path, kTypeProject);
    return result;
}

int16_t CProjectStorage::SaveAs(CProjectConverter& converter, const std::filesystem::path& path)
{
    SProjectFileData data;
    ToFileData(data);
    const int16_t result = converter.WriteProject(path, data);
    if (result == 0)
        SetFile(path, kTypeProject);
    return result;
}
