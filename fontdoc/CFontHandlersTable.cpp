#include "fontdoc/CFontHandlersTable.h"

#include <memory>

#include "bmpfont/CBmpFont.h"
#include "core/CStorageManager.h"
#include "core/LFile.h"
#include "fontdoc/CFontHandler.h"
#include "formats/CFontFileConverter.h"

namespace
{
CFontHandlersTable* gTable = nullptr;
CFontHandlersTable::DocumentOpener gOpener;
} // namespace

CFontHandlersTable* CFontHandlersTable::Global() { return gTable; }

void CFontHandlersTable::SetDocumentOpener(DocumentOpener opener) { gOpener = std::move(opener); }

CFontHandlersTable::CFontHandlersTable()
{
    if (!gTable)
        gTable = this;
}

CFontHandlersTable::~CFontHandlersTable()
{
    mDestroying = true;
    // Handlers remove themselves from the table they were listed in.
    while (mHandlers.GetCount() > 0)
    {
        CFontHandler* h = mHandlers[1];
        mHandlers.RemoveItems(1, 1);
        delete h;
    }
    if (gTable == this)
        gTable = nullptr;
}

void CFontHandlersTable::Add(CFontHandler* handler)
{
    if (handler && !Contains(handler))
        mHandlers.Append(handler);
}

void CFontHandlersTable::Remove(CFontHandler* handler) { mHandlers.Remove(handler); }

void CFontHandlersTable::AddProjectDocument(CFamilyDocument* document)
{
    if (document && mProjects.IndexOf(document) == 0)
        mProjects.Append(document);
}

void CFontHandlersTable::RemoveProjectDocument(CFamilyDocument* document) { mProjects.Remove(document); }

bool CFontHandlersTable::Contains(const CFontHandler* handler) const
{
    for (int32_t i = 1; i <= mHandlers.GetCount(); ++i)
        if (mHandlers[i] == handler)
            return true;
    return false;
}

CFontHandler* CFontHandlersTable::FindHandler(const SFontLocation& location) const
{
    LFile file(location.path);
    for (int32_t i = 1; i <= mHandlers.GetCount(); ++i)
    {
        CFontHandler* h = mHandlers[i];
        const SFontLocation& own = h->GetLocation();
        if (file.PathEquals(own.path) && (own.fontId == -1 || own.fontId == location.fontId) &&
            own.kind == location.kind)
            return h;
    }
    return nullptr;
}

CFontHandler* CFontHandlersTable::FindHandlerForFont(const CBmpFont* font) const
{
    if (!font)
        return nullptr;
    for (int32_t i = 1; i <= mHandlers.GetCount(); ++i)
        if (mHandlers[i]->GetLoadedFont() == font)
            return mHandlers[i];
    return nullptr;
}

CFontHandler* CFontHandlersTable::FindOrCreateHandler(const std::string& name, const SFontLocation& location,
                                                      uint32_t typeCode, int16_t pixelSize, int16_t depth, bool gray,
                                                      LDocument* document)
{
    if (document)
        if (CFontHandler* existing = FindHandler(location))
        {
            existing->SetDocument(document);
            return existing;
        }
    return new CFontHandler(name, location, typeCode, pixelSize, depth, gray, document);
}

CFontHandler* CFontHandlersTable::FindOrOpenFileHandler(const std::filesystem::path& path,
                                                        CDocumentStorage& converter)
{
    const SFontLocation location(path, -1, -1, 0);
    if (CFontHandler* existing = FindHandler(location))
        return existing;
    if (converter.GetKind() != kKindFont)
        return nullptr;
    std::unique_ptr<CBmpFont> font(static_cast<CFontFileConverter&>(converter).ImportPath(path));
    if (!font)
        return nullptr;
    return new CFontHandler(font.release(), location, converter.GetTypeCode());
}

bool CFontHandlersTable::OpenFontFile(const std::filesystem::path& path)
{
    CStorageManager* manager = CFontHandler::GetFontManager();
    CDocumentStorage* converter = manager ? manager->FindStorageForFile(path) : nullptr;
    if (!converter)
        return false;
    if (converter->GetKind() != kKindFont)
        return converter->OpenFile(*manager, path) != nullptr;
    CFontHandler* handler = FindOrOpenFileHandler(path, *converter);
    if (!handler)
        return false;
    if (handler->HasDocument())
        return true;
    return gOpener ? gOpener(*handler) : true;
}
