/*
 * Runs the commands that tie a font window to projects and to other windows. The conditions for
 * adding and removing are small predicates shared by the run and update functions, so a menu state
 * and the command behind it follow the same rule. Projects are reached through the document's
 * handler and the global handlers table, and either of these may be null. A recognised command
 * returns true even when its condition fails and nothing is done.
 */
#include "fontdoc/FontProjectCommands.h"

#include <memory>

#include "bmpfont/CBmpFont.h"
#include "core/CCmdUI.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"

bool IsFontProjectCommand(uint32_t command)
{
    switch (command)
    {
    case kCmdOpenProjectWindow:
    case kCmdDuplicateFont:
    case kCmdAddToProject:
    case kCmdRemoveFromProject:
    case kCmdCreateGlyphs:
        return true;
    default:
        return false;
    }
}

bool DuplicateFont(CFontDocument& document)
{
    const CBmpFont* font = document.GetFont();
    if (!font)
        return false;
    // The unique_ptr frees the copy if CreateForFont throws. Once that call has returned, the copy
    // is released and is reached through the handler alone, so the delete below must not come
    // before the release.
    auto copy = std::make_unique<CBmpFont>(*font);
    CFontHandler* handler = CFontHandler::CreateForFont(copy.get(), true);
    copy.release();
    // A handler that got a document has a window for the copy, and it must then stay alive after
    // this function.
    if (handler->HasDocument())
        return true;
    // Nothing shows the copy: it goes again.
    delete handler;
    return false;
}

namespace
{
bool CanAddToProject(const CFontDocument& document)
{
    CFontHandlersTable* table = CFontHandlersTable::Global();
    CFontHandler* handler = document.GetHandler();
    // The order of the tests matters: both pointers are checked before use, and the table is asked
    // about projects only for a handler it contains.
    return table && handler && table->Contains(handler) && table->HasProjectToAddTo(handler);
}

bool IsListedInProject(const CFontDocument& document)
{
    const CFontHandler* handler = document.GetHandler();
    return handler && handler->IsInProject();
}
} // namespace

bool RunFontProjectCommand(CFontDocument& document, uint32_t command)
{
    switch (command)
    {
    case kCmdDuplicateFont:
        DuplicateFont(document);
        return true;
    case kCmdAddToProject:
        // The table is not tested again before the call, because CanAddToProject is true only when
        // the global table exists.
        if (CanAddToProject(document))
            CFontHandlersTable::Global()->AddFontToProjects(document.GetHandler());
        return true;
    case kCmdRemoveFromProject:
        // The table is fetched in the condition so that one pointer serves both the null test and
        // the call.
        if (CFontHandlersTable* table = CFontHandlersTable::Global(); table && IsListedInProject(document))
            table->RemoveFontFromProjects(document.GetHandler());
        return true;
    case kCmdOpenProjectWindow:
        if (CFontHandler* handler = document.GetHandler())
        {
            // A font listed in a project that is not its current one yet
            // shows the first project that lists it.
            CFamilyDocument* project = handler->GetCurrentProject();
            // With no current project and two projects listing the font, project 0 is shown; with
            // a count of 0 the pointer stays null and no window is raised.
            if (!project && handler->CountProjects() > 0)
                project = handler->GetProject(0);
            if (project)
                FontDocServices().ShowProjectWindow(*project);
        }
        return true;
    case kCmdCreateGlyphs:
        document.CreateGlyphsInSelection();
        return true;
    default:
        return false;
    }
}

bool UpdateFontProjectCommand(CFontDocument& document, CCmdUI& ui)
{
    switch (ui.m_nID)
    {
    case kCmdDuplicateFont:
    case kCmdCreateGlyphs:
        ui.Enable(document.GetFont() != nullptr);
        return true;
    case kCmdAddToProject:
        ui.Enable(CanAddToProject(document));
        return true;
    case kCmdRemoveFromProject:
    case kCmdOpenProjectWindow:
        // Opening the project window shares the rule for removal: the font's handler must say that
        // it is in a project.
        ui.Enable(IsListedInProject(document));
        return true;
    default:
        return false;
    }
}
