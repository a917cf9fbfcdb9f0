// The commands of a project window that work on the project's list: new
// families, new fonts, the embedded flag and the project's information.
#include <string>

#include "bmpfont/CBmpFont.h"
#include "core/CCmdUI.h"
#include "core/StatusViewer.h"
#include "fontdoc/CFamily.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/CStyle.h"

namespace
{
constexpr uint32_t kCmdCreateNewFamily = 32955;
constexpr uint32_t kCmdCreateProjectFont = 32956;
constexpr uint32_t kCmdEmbedded = 32957;
constexpr uint32_t kCmdProperties = 3410;

CFamilyDocument::SListHooks& ListHooks()
{
    static CFamilyDocument::SListHooks hooks;
    return hooks;
}

// A family name of new families; a number follows from the second on.
constexpr const char* kUntitledFamily = "Untitled";
constexpr int32_t kLastFamilyNumber = 97;
} // namespace

void CFamilyDocument::SetListHooks(SListHooks hooks) { ListHooks() = std::move(hooks); }

std::vector<SProjectPosition> CFamilyDocument::GetSelectedPositions() const
{
    return ListHooks().selected ? ListHooks().selected(*this) : std::vector<SProjectPosition>{};
}

int32_t CFamilyDocument::CreateNewFamily()
{
    for (int32_t n = 1; n <= kLastFamilyNumber; ++n)
    {
        const std::string name = n == 1 ? std::string(kUntitledFamily) : kUntitledFamily + std::to_string(n);
        if (mStorage.FindFamily(name) != 0)
            continue;
        SFontNamingInfo naming;
        naming.SetFamilyName(name.c_str());
        naming.SetCodePageByName(FontEncodingVectorOption().c_str(), true);
        const int32_t family = mStorage.AddFamily(naming);
        mStorage.GetFamily(family)->expanded = 1;
        MarkChanged(true);
        if (ListHooks().select)
            ListHooks().select(*this, SProjectPosition{family, 0, 0});
        return family;
    }
    StatusViewer::Beep();
    return 0;
}

CFontHandler* CFamilyDocument::CreateProjectFont(const SProjectPosition* position, bool rasterize)
{
    SProjectPosition at;
    if (position)
        at = *position;
    else
    {
        const std::vector<SProjectPosition> selected = GetSelectedPositions();
        if (selected.empty())
            return nullptr;
        at = selected.front();
    }
    std::string familyName;
    uint32_t styleBits = 0;
    CFontHandler* source = nullptr;
    if (at.family != 0)
    {
        familyName = mStorage.GetFamily(at.family)->GetNaming().FAMILY_NAME;
        if (at.style != 0)
            styleBits = static_cast<uint16_t>(mStorage.GetStyle(at.family, at.style)->GetRecord().MAC_FONT_STYLE);
        // An outline font of the item is the source the new font is made from.
        if (at.style != 0 && at.item != 0)
            if (CFontHandler* item = mStorage.GetFontHandler(at); item && item->GetLocation().IsOutline())
                source = item;
    }
    CFontHandlersTable* table = CFontHandlersTable::Global();
    if (!table)
        return nullptr;
    SProjectPosition made;
    CFontHandler* handler = table->CreateNewFontHandler(familyName, styleBits, this, &made, source, rasterize);
    if (handler && mStorage.FindHandler(handler, made) && ListHooks().select)
        ListHooks().select(*this, made);
    return handler;
}

int CFamilyDocument::EmbeddedCheckState() const
{
    bool embedded = false, plain = false;
    for (const SProjectPosition& p : GetSelectedPositions())
        (mStorage.IsEmbedded(p) ? embedded : plain) = true;
    return embedded && !plain ? 1 : plain && !embedded ? 0 : 2;
}

void CFamilyDocument::ToggleEmbedded()
{
    const std::vector<SProjectPosition> selected = GetSelectedPositions();
    bool anyEmbedded = false;
    for (const SProjectPosition& p : selected)
        anyEmbedded = anyEmbedded || mStorage.IsEmbedded(p);
    for (const SProjectPosition& p : selected)
        mStorage.SetEmbedded(p, !anyEmbedded);
    InvalidateView();
    SetModified(true);
}

bool CFamilyDocument::ExecuteProjectCommand(uint32_t command)
{
    switch (command)
    {
    case kCmdCreateNewFamily: CreateNewFamily(); return true;
    case kCmdCreateProjectFont: CreateProjectFont(nullptr, false); return true;
    case kCmdEmbedded: ToggleEmbedded(); return true;
    case kCmdProperties: FontDocServices().RunProjectInfo(*this); return true;
    default: return false;
    }
}

bool CFamilyDocument::UpdateProjectCommand(CCmdUI& ui)
{
    switch (ui.m_nID)
    {
    case kCmdCreateNewFamily:
    case kCmdProperties: ui.Enable(true); return true;
    case kCmdCreateProjectFont: ui.Enable(!GetSelectedPositions().empty()); return true;
    case kCmdEmbedded:
    {
        const bool any = !GetSelectedPositions().empty();
        ui.Enable(any);
        ui.SetCheck(any ? EmbeddedCheckState() : 0);
        return true;
    }
    default: return false;
    }
}
