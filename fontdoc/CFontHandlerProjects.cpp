// The font handler's links to the open projects that list it: reference
// counts, the current project with the handler's position in it, and the
// naming and style that a project keeps for its fonts.
#include <algorithm>

#include "bmpfont/CBmpFont.h"
#include "core/Errors.h"
#include "core/LDocument.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontDocumentHooks.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlerDetail.h"
#include "outline/bridge/COutlineFont.h"

// Positions count from 1: with three families, 1 to 3 are accepted and 0 or 4 is refused. On
// false, naming and style are left as the caller had them.
bool ProjectNamingAt(CFamilyDocument* project, const SProjectPosition& p, SFontNamingInfo& naming,
                     CStyleInfo& style)
{
    if (!project)
        return false;
    const CProjectStorage& storage = project->GetStorage();
    if (p.family < 1 || p.family > storage.GetCount())
        return false;
    CFamily* family = storage.GetFamily(p.family);
    if (!family || p.style < 1 || p.style > family->GetCount())
        return false;
    CStyle* record = family->GetStyle(p.style);
    if (!record)
        return false;
    naming = family->GetNaming();
    style = record->GetRecord();
    return true;
}

// The cast gives null both for a null document and for one without hooks, so callers need to test
// just the result.
CFontDocumentHooks* HooksOf(LDocument* document) { return dynamic_cast<CFontDocumentHooks*>(document); }

// The handler must come from new, and callers have to return afterwards without touching a member.
void CFontHandler::DeleteSelf() { delete this; }

void CFontHandler::SetDocument(LDocument* document)
{
    if (document == mDocument)
        return;
    mDocument = document;
    RedrawProjectViews();
}

void CFontHandler::SetName(const std::string& name)
{
    if (name == mName)
        return;
    mName = name;
    RedrawProjectViews();
}

// An entry whose count has dropped to zero still counts as a link until PurgeProjects removes it.
bool CFontHandler::IsInProject() const { return !mProjects.empty(); }

// The stored position can outlive a change in the project, so each level is checked against its
// count before it is read. An exception on the way is answered as not embedded.
bool CFontHandler::IsEmbedded() const
{
    if (!mCurrentProject || !mPositionValid)
        return false;
    try
    {
        const CProjectStorage& storage = mCurrentProject->GetStorage();
        if (mPosition.family < 1 || mPosition.family > storage.GetCount())
            return false;
        CFamily* family = storage.GetFamily(mPosition.family);
        if (mPosition.style < 1 || mPosition.style > family->GetCount())
            return false;
        CStyle* style = family->GetStyle(mPosition.style);
        if (mPosition.item < 1 || mPosition.item > style->GetCount())
            return false;
        return style->GetItem(mPosition.item)->IsEmbedded();
    }
    catch (...)
    {
        return false;
    }
}

// Naming.

bool CFontHandler::GetNamingAndStyle(SFontNamingInfo& naming, CStyleInfo& style) const
{
    if (mLocation.IsOutline())
        return mOutline && mOutline->ReadNaming(naming, style);
    if (!mFont)
        return false;
    naming = mFont->GetNaming();
    style = mFont->GetStyle();
    return true;
}

// Changes the font alone and tells nobody; ApplyNaming adds the notice to the document and the
// redraw. Outline fonts are refused.
bool CFontHandler::SetNamingAndStyle(const SFontNamingInfo& naming, const CStyleInfo& style)
{
    if (mLocation.IsOutline() || !mFont)
        return false;
    mFont->SetNamingInfo(naming);
    mFont->GetStyle() = style;
    return true;
}

void CFontHandler::ApplyNaming(const SFontNamingInfo& naming, const CStyleInfo& style)
{
    if (!SetNamingAndStyle(naming, style))
        return;
    if (CFontDocumentHooks* hooks = HooksOf(mDocument))
        hooks->OnFontInfoChanged();
    RedrawProjectViews();
}

// Project links.

bool CFontHandler::SetCurrentProject(CFamilyDocument* project, const SProjectPosition* position, bool applyNaming)
{
    mCurrentProject = project;
    mPosition = SProjectPosition();
    mPositionValid = false;
    if (!project)
        return false;
    if (position)
    {
        // A position from the caller is stored unchecked. ProjectNamingAt checks its family and
        // style before they are used.
        mPosition = *position;
        mPositionValid = true;
    }
    else
        mPositionValid = project->GetStorage().FindHandler(this, mPosition);
    if (!mPositionValid)
        return true;
    // Naming flows from the project to the font here, and just into a loaded bitmap font.
    // StoreNamingInProject goes the other way.
    if (IsLoaded() && !mLocation.IsOutline())
    {
        SFontNamingInfo naming;
        CStyleInfo style;
        if (ProjectNamingAt(project, mPosition, naming, style) && applyNaming)
            ApplyNaming(naming, style);
    }
    return true;
}

// Makes the given project current for the duration of the call, writes the font's naming and style
// into its records, then puts the old link back. The position is used just when the project
// differs from the current one.
void CFontHandler::StoreNamingInProject(CFamilyDocument* project, const SProjectPosition& position,
                                        const SFontNamingInfo* naming, const CStyleInfo* style)
{
    if (!mDocument)
        return;
    CFamilyDocument* const oldProject = mCurrentProject;
    const SProjectPosition oldPosition = mPosition;
    const bool oldValid = mPositionValid;
    // This switch first loads the project's own naming into the font; the values passed in are
    // applied after it and so win.
    if (project && project != mCurrentProject)
        SetCurrentProject(project, &position, true);
    if (naming || style)
    {
        SFontNamingInfo n;
        CStyleInfo s;
        // A null argument is filled from the font, so naming or style can be changed alone.
        if (GetNamingAndStyle(n, s))
            ApplyNaming(naming ? *naming : n, style ? *style : s);
    }
    if (mFont && !mLocation.IsOutline() && mCurrentProject && mPositionValid)
    {
        const CProjectStorage& storage = mCurrentProject->GetStorage();
        if (mPosition.family >= 1 && mPosition.family <= storage.GetCount())
        {
            CFamily* family = storage.GetFamily(mPosition.family);
            if (mPosition.style >= 1 && mPosition.style <= family->GetCount())
            {
                // The family name and identity of the project's family stay; the
                // style keeps its flags word, which names it in the family.
                family->GetNaming() = mFont->GetNaming();
                CStyleInfo& record = family->GetStyle(mPosition.style)->GetRecord();
                // The flags are saved around the full copy: if the record has 1 and the font 3,
                // the record takes all other style fields from the font but ends with 1.
                const auto flags = record.MAC_FONT_STYLE;
                record = mFont->GetStyle();
                record.MAC_FONT_STYLE = flags;
            }
        }
    }
    // The fields are restored directly, since SetCurrentProject could apply the old project's
    // naming to the font.
    mCurrentProject = oldProject;
    mPosition = oldPosition;
    mPositionValid = oldValid;
}

// Adding the same project twice gives one entry with a count of 2. Each call also makes the
// project current and applies its naming.
void CFontHandler::AddProjectRef(CFamilyDocument* project)
{
    if (!project)
        return;
    auto it = std::find_if(mProjects.begin(), mProjects.end(),
                           [&](const SProjectRef& r) { return r.project == project; });
    if (it != mProjects.end())
        ++it->count;
    else
        mProjects.push_back({project, 1});
    SetCurrentProject(project, nullptr, true);
    if (CFontDocumentHooks* hooks = HooksOf(mDocument))
        hooks->OnProjectMembershipChanged();
}

// A count that reaches zero leaves the entry in the list. PurgeProjects removes it later and
// decides whether the handler lives on.
void CFontHandler::ReleaseProjectRef(CFamilyDocument* project)
{
    for (SProjectRef& r : mProjects)
        if (r.project == project)
        {
            if (r.count > 0)
                --r.count;
            return;
        }
}

// The index counts from 0, unlike project positions, and one outside the list is an assertion
// failure.
CFamilyDocument* CFontHandler::GetProject(int32_t index) const
{
    if (index < 0 || index >= CountProjects())
        ThrowAssert();
    return mProjects[static_cast<size_t>(index)].project;
}

// A result of -1 means the project is not listed, while 0 means it is listed and waits for
// PurgeProjects.
int32_t CFontHandler::GetProjectRefCount(const CFamilyDocument* project) const
{
    for (const SProjectRef& r : mProjects)
        if (r.project == project)
            return static_cast<int32_t>(r.count);
    return -1;
}

// Returns true when the handler has deleted itself, which happens when no project and no document
// is left, even if this call removed no entry.
bool CFontHandler::PurgeProjects()
{
    bool currentRemoved = false;
    bool anyRemoved = false;
    // Going backwards keeps the indexes still to be visited valid after an erase; a list of three
    // is visited as 2, 1, 0.
    for (size_t i = mProjects.size(); i-- > 0;)
        if (mProjects[i].count <= 0)
        {
            currentRemoved = currentRemoved || mProjects[i].project == mCurrentProject;
            mProjects.erase(mProjects.begin() + static_cast<std::ptrdiff_t>(i));
            anyRemoved = true;
        }
    if (mProjects.empty())
    {
        if (!mDocument)
        {
            DeleteSelf();
            return true;
        }
        if (currentRemoved)
            SetCurrentProject(nullptr, nullptr, false);
    }
    else if (currentRemoved)
    {
        // A removed project may go away: never keep it as the current one.
        if (mDocument)
            SetCurrentProject(mProjects.front().project, nullptr, true);
        else
            SetCurrentProject(nullptr, nullptr, false);
    }
    // The open window shows whether the font is a project's.
    if (anyRemoved)
        if (CFontDocumentHooks* hooks = HooksOf(mDocument))
            hooks->OnProjectMembershipChanged();
    return false;
}

// Drops the entry whatever its count is. As with PurgeProjects, true means that the handler no
// longer exists.
bool CFontHandler::RemoveProject(CFamilyDocument* project)
{
    auto it = std::find_if(mProjects.begin(), mProjects.end(),
                           [&](const SProjectRef& r) { return r.project == project; });
    if (it != mProjects.end())
        mProjects.erase(it);
    if (project && project == mCurrentProject)
    {
        // Another listed project takes over as current, and its naming is applied to a loaded
        // bitmap font.
        if (!mProjects.empty())
            SetCurrentProject(mProjects.back().project, nullptr, true);
        else
            SetCurrentProject(nullptr, nullptr, false);
    }
    if (mDocument)
    {
        std::shared_ptr<bool> alive = mAlive;
        if (CFontDocumentHooks* hooks = HooksOf(mDocument))
            hooks->OnProjectMembershipChanged();
        // With its last project gone, the font is held by its document alone, so the document is
        // asked about saving and closing.
        if (mProjects.empty())
            AskDocumentToSave();
        // Closing the document may have deleted the handler.
        return !*alive;
    }
    if (mProjects.empty())
    {
        DeleteSelf();
        return true;
    }
    return false;
}

void CFontHandler::MarkProjectsChanged(bool modify)
{
    // The loop runs over a copy, because a project called here may change mProjects and invalidate
    // its iterators.
    const std::vector<SProjectRef> projects = mProjects;
    for (const SProjectRef& r : projects)
        r.project->MarkChanged(modify);
}

void CFontHandler::RedrawProjectViews()
{
    // Copied for the same reason as in MarkProjectsChanged.
    const std::vector<SProjectRef> projects = mProjects;
    for (const SProjectRef& r : projects)
        r.project->InvalidateView();
}
