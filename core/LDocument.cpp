#include "core/LDocument.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/AppServices.h"
#include "core/CCmdUI.h"

TArray<LDocument*>& LDocument::AllDocuments()
{
    static TArray<LDocument*> documents;
    return documents;
}

LDocument::LDocument() { AllDocuments().Append(this); }

LDocument::~LDocument() { AllDocuments().Remove(this); }

bool LDocument::AskSaveAllDocuments(bool closingApplication, int kind)
{
    TArray<LDocument*>& docs = AllDocuments();
    std::vector<LDocument*> snapshot;
    for (int32_t i = 1; i <= docs.GetCount(); ++i)
        snapshot.push_back(docs[i]);
    for (LDocument* doc : snapshot)
    {
        // Closing one document may have closed others (a font and its project).
        if (docs.IndexOf(doc) == 0)
            continue;
        if (!doc->AskSaveChanges(closingApplication, kind))
            return false;
    }
    return true;
}

void LDocument::DeleteSelf() { delete this; }

bool LDocument::SaveAs(const std::filesystem::path&, int32_t) { return false; }

void LDocument::GetDocumentName(std::string& name) const { name.clear(); }

bool LDocument::GetFilePath(std::filesystem::path& path) const
{
    path.clear();
    return false;
}

bool LDocument::AskSaveChanges(bool, int kind)
{
    if (IsModified())
    {
        std::string name;
        GetDocumentName(name);
        const int answer = AppServices().RunSaveCloseDialog(SaveCloseKind(kind), name);
        if (answer == kIdCancel)
            return false;
        if (answer == kIdYes)
        {
            if (HasFile())
            {
                Save();
                // A save that failed keeps the document and its edits.
                if (!LastSaveSucceeded())
                    return false;
            }
            else if (!SaveAs(std::filesystem::path(), 0))
                return false;
        }
    }
    DeleteSelf();
    return true;
}

bool LDocument::ExecuteCommand(uint32_t command, intptr_t)
{
    switch (command)
    {
    case kCmdFileRevert:
        if (ConfirmRevert())
            Revert();
        return true;
    case kCmdFileSave:
        if (HasFile())
        {
            Save();
            return true;
        }
        [[fallthrough]];
    case kCmdFileSaveAs:
        SaveAs(std::filesystem::path(), 0);
        return true;
    default:
        return false;
    }
}

void LDocument::UpdateCommandUI(CCmdUI& ui)
{
    switch (ui.m_nID)
    {
    case kCmdFileRevert:
        ui.Enable(IsModified() && HasFile());
        break;
    case kCmdFileSave:
        ui.Enable(IsModified() || !HasFile());
        break;
    case kCmdFileSaveAs:
        ui.Enable(true);
        break;
    default:
        break;
    }
}

bool LDocument::ConfirmRevert()
{
    std::string name;
    GetDocumentName(name);
    const std::string text = "Revert command will discard all changes made since last save and reopen \"" + name +
                             "\". Do you want to discard the changes in document?";
    // A Yes/No box answers 1 for Yes.
    return ShowMessageBox(0, text, kStrCaption, kMbYesNo | kMbIconQuestion) == kIdOk;
}

namespace
{
// A relative path and the absolute one of the same file name one document.
bool SameAbsolutePath(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ec, ed;
    const std::filesystem::path x = std::filesystem::absolute(a, ec), y = std::filesystem::absolute(b, ed);
    return !ec && !ed && x.lexically_normal() == y.lexically_normal();
}
} // namespace

LDocument* FindDocumentByPath(const std::filesystem::path& path)
{
    TArray<LDocument*>& all = LDocument::AllDocuments();
    for (int32_t i = 1; i <= all.GetCount(); ++i)
    {
        LDocument* doc = all[i];
        std::filesystem::path own;
        if (doc->GetFilePath(own) && (own.native() == path.native() || SameAbsolutePath(own, path)))
            return doc;
    }
    return nullptr;
}
