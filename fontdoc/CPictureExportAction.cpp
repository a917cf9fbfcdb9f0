/*
 * Asks for a file and format through the installed picture hooks, lets the base action compose the
 * selected cells, and passes the finished picture to the save hook. RunDialog must succeed first,
 * because EndGlyphs saves with the path and type code it stored.
 */
#include "fontdoc/CPictureExportAction.h"

#include <string>

#include "bmpfont/CBmpFont.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontDocumentWindow.h"
#include "fontdoc/CPNGExportAction.h"

SPictureFileHooks& PictureFileHooks()
{
    static SPictureFileHooks hooks;
    return hooks;
}

CPictureExportAction::CPictureExportAction(bool detached, CBmpFont* font)
    : CMakePixMapAction(detached, font, kExportTitle)
{
}

bool CPictureExportAction::RunDialog()
{
    const SPictureFileHooks& hooks = PictureFileHooks();
    if (!mFont || !hooks.Installed())
        return false;
    // The family name is proposed as the file name; a font without one falls back to the
    // document's name, and SafeFileName cleans either.
    std::string name = mFont->GetNaming().FAMILY_NAME;
    if (name.empty() && mDocument)
        mDocument->GetDocumentName(name);
    uint32_t type = kPictureTypeBMP;
    std::filesystem::path path;
    int32_t flag = 0;
    if (!hooks.askFileName(type, path, flag, SafeFileName(name)) || path.empty())
        return false;
    mPath = path;
    mTypeCode = type;
    return true;
}

void CPictureExportAction::EndGlyphs()
{
    // The writer replaces an existing file only once the new one is complete,
    // so the old file is not deleted first.
    if (!mPicture || !PictureFileHooks().save)
        return;
    mSaveResult = PictureFileHooks().save(mPath, mTypeCode, *mPicture);
}

void RunExportImage(CFontDocument& document)
{
    CBmpFont* font = document.GetFont();
    if (!font)
        return;
    CPictureExportAction action(false, font);
    // The picture wraps its rows at the same column as the window's chart; without a window or a
    // column count the action keeps its own limit.
    if (const CFontDocumentWindow* window = document.GetWindow(); window && window->GetChartColumns() > 0)
        action.SetMaxColumns(window->GetChartColumns());
    action.Run();
}

bool CanExportImage(const CFontDocument& document)
{
    const CBmpFont* font = document.GetFont();
    return font && font->GetGlyphCount() > 0 && PictureFileHooks().Installed();
}
