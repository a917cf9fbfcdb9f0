/*
 * Holds file converters and finds the one for a type code, a file or a document. Each manager
 * enters itself in a shared list, which lets the open filter and the file type detection cover all
 * managers. For a save dialog, the matching converters become a FormatChoiceList, the list becomes
 * a filter for the installed runner, and the extension of the chosen path is turned back into a
 * type code. Writing is a separate step that takes that path and code. TArray positions count from
 * 1, while the GetStorage and GetEntry accessors count from 0.
 */
#include "core/CStorageManager.h"

#include <utility>

#include "core/AppServices.h"
#include "core/Errors.h"
#include "core/KeptFileBytes.h"
#include "core/LDocument.h"
#include "core/SaveFailure.h"
#include "core/TextUtilities.h"

namespace
{
// A function-local static is built on first use, so the runner can be installed even while other
// statics are being initialised.
SaveDialogRunner& DialogRunner()
{
    static SaveDialogRunner runner;
    return runner;
}

// Returns a reference to the pointer itself, so that the first manager can create the list and the
// last one can delete it and set it back to null.
TArray<CStorageManager*>*& ManagerList()
{
    static TArray<CStorageManager*>* list = nullptr;
    return list;
}

// Changes ASCII letters only and ignores the locale; other bytes pass through unchanged.
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerChar(a[i]) != LowerChar(b[i]))
            return false;
    return true;
}

std::string LowerText(std::string s)
{
    for (char& c : s)
        c = LowerChar(c);
    return s;
}

// The extension of the file name (not of a folder), from its last '.', dot included.
std::string FileNameExtension(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    // "a.tar.gz" gives ".gz". A name such as ".profile" counts as all extension, unlike with
    // std::filesystem's own extension().
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return std::string();
    return name.substr(dot);
}

std::string TextOrDefault(int32_t id, const char* fallback)
{
    const char* text = LoadStringIntoSharedCString(id);
    return (text && *text) ? std::string(text) : std::string(fallback);
}
} // namespace

void SetSaveDialogRunner(SaveDialogRunner runner) { DialogRunner() = std::move(runner); }

bool RunInstalledSaveDialog(const SSaveDialogRequest& request, std::filesystem::path& chosen)
{
    // An empty std::function tests as false; calling it would throw, so the test comes first.
    return DialogRunner() && DialogRunner()(request, chosen);
}

// ---- FormatChoiceList

FormatChoiceList::FormatChoiceList(CStorageManager& manager, uint32_t mask, LDocument* document)
{
    Build(manager, mask, document, 0, false);
}

FormatChoiceList::FormatChoiceList(CStorageManager& manager, uint32_t mask, uint32_t kind)
{
    Build(manager, mask, nullptr, kind, true);
}

void FormatChoiceList::Build(CStorageManager& manager, uint32_t mask, LDocument* document, uint32_t kind,
                             bool byKind)
{
    // Either writing bit makes this a writing list, which has no all-formats entry and offers no
    // ".gz" patterns.
    mWriting = (mask & (kCanWrite | kHoldsSeveralFonts)) != 0;
    if (manager.GetCount() == 0)
        return;
    // The entry with a null converter stands first and means all formats; the text builders below
    // must skip it or name it themselves.
    if (!mWriting)
        mEntries.Append(SSTARec{nullptr, kTypeAll});
    for (int32_t i = 0; i < manager.GetCount(); ++i)
    {
        CDocumentStorage* s = manager.GetStorage(i);
        // One shared bit is enough; a converter need not have every flag in the mask.
        if ((s->GetFlags() & mask) == 0)
            continue;
        // The list is narrowed either by exact kind or by what the converter can do with the
        // document. A null document lets every converter with a matching flag through.
        if (byKind)
        {
            if (s->GetKind() != kind)
                continue;
        }
        else if (document && !s->CanPerform(mask, document))
            continue;
        mEntries.Append(SSTARec{s, s->GetTypeCode()});
    }
}

bool FormatChoiceList::EntryStandsFor(const SSTARec& entry, uint32_t typeCode) const
{
    if (entry.storage)
        return entry.typeCode == typeCode;
    // The all-formats entry stands for a type code only if some converter in this list has it.
    for (int32_t i = 1; i <= mEntries.GetCount(); ++i)
        if (mEntries[i].storage && mEntries[i].typeCode == typeCode)
            return true;
    return false;
}

void FormatChoiceList::AppendFilter(std::string& text) const
{
    for (int32_t i = 1; i <= mEntries.GetCount(); ++i)
    {
        const CDocumentStorage* s = mEntries[i].storage;
        if (!s)
            continue;
        // A format "Text" with ".txt" gives "Text (*.txt)|*.txt|", or "Text
        // (*.txt)|*.txt;*.txt.gz|" when reading compressed files too. The closing bar lets further
        // entries be appended directly.
        text += s->GetFormatName() + " (*" + s->GetExtension() + ")|*" + s->GetExtension();
        if (!mWriting && s->ReadsCompressedFiles())
            text += ";*" + s->GetExtension() + ".gz";
        text += "|";
    }
}

void FormatChoiceList::AppendExtensions(std::string& text) const
{
    for (int32_t i = 1; i <= mEntries.GetCount(); ++i)
    {
        const CDocumentStorage* s = mEntries[i].storage;
        if (!s)
            continue;
        // The separator depends on the text so far, not on the loop position, so one text can
        // collect the extensions of several lists.
        if (!text.empty())
            text += ";";
        text += "*" + s->GetExtension();
        if (!mWriting && s->ReadsCompressedFiles())
            text += ";*" + s->GetExtension() + ".gz";
    }
}

// Writes a line for the all-formats entry too, so line numbers from 0 match the indexes that
// TypeCodeAt takes.
void FormatChoiceList::FillComboBox(std::vector<std::string>& lines) const
{
    lines.clear();
    for (int32_t i = 1; i <= mEntries.GetCount(); ++i)
    {
        const CDocumentStorage* s = mEntries[i].storage;
        if (s)
            lines.push_back(s->GetFormatName() + " (*" + s->GetExtension() + ")");
        else
            lines.push_back(TextOrDefault(kStrAllReadableFiles, "All readable files"));
    }
}

uint32_t FormatChoiceList::TypeCodeAt(int32_t index) const
{
    if (index < 0 || index >= mEntries.GetCount())
        return kTypeNone;
    const SSTARec& entry = mEntries[index + 1];
    if (entry.storage)
        return entry.typeCode;
    // The all-formats entry has no format of its own, so it answers with the code of the first
    // real converter.
    for (int32_t i = 1; i <= mEntries.GetCount(); ++i)
        if (mEntries[i].storage)
            return mEntries[i].typeCode;
    return kTypeNone;
}

// In a reading list the all-formats entry already stands for any code the list knows, so it
// matches first and nothing moves; only a writing list is reordered.
bool FormatChoiceList::MoveToFront(uint32_t typeCode)
{
    for (int32_t i = 1; i <= mEntries.GetCount(); ++i)
        if (EntryStandsFor(mEntries[i], typeCode))
        {
            if (i != 1)
                mEntries.MoveItem(i, 1);
            return true;
        }
    return false;
}

std::string FormatChoiceList::DefaultExtensionFor(uint32_t typeCode) const
{
    for (int32_t i = 1; i <= mEntries.GetCount(); ++i)
        if (mEntries[i].storage && mEntries[i].typeCode == typeCode)
            return mEntries[i].storage->GetExtension();
    return std::string();
}

// The first match in list order wins, ignoring ASCII case. The answer is 0, not kTypeNone, when no
// entry fits.
uint32_t FormatChoiceList::TypeCodeForExtension(const std::string& extension) const
{
    for (int32_t i = 1; i <= mEntries.GetCount(); ++i)
        if (mEntries[i].storage && EqualNoCase(mEntries[i].storage->GetExtension(), extension))
            return mEntries[i].typeCode;
    return 0;
}

// ---- CStorageManager

TArray<CStorageManager*>* CStorageManager::AllManagers() { return ManagerList(); }

CStorageManager::CStorageManager()
{
    if (!ManagerList())
        ManagerList() = new TArray<CStorageManager*>;
    ManagerList()->Append(this);
}

CStorageManager::~CStorageManager()
{
    // The manager owns the converters added to it, so callers must not delete them or keep
    // pointers beyond its life.
    for (int32_t i = 1; i <= mStorages.GetCount(); ++i)
        delete mStorages[i];
    if (ManagerList())
    {
        ManagerList()->Remove(this);
        // Without managers the list is null rather than empty, which is why its users test the
        // pointer first.
        if (ManagerList()->GetCount() == 0)
        {
            delete ManagerList();
            ManagerList() = nullptr;
        }
    }
}

void CStorageManager::AddStorage(CDocumentStorage* storage)
{
    if (storage)
        mStorages.Append(storage);
}

// Any common bit of flags and mask will do, and the converter registered first wins.
CDocumentStorage* CStorageManager::FindStorage(uint32_t typeCode, uint32_t mask) const
{
    for (int32_t i = 1; i <= mStorages.GetCount(); ++i)
    {
        CDocumentStorage* s = mStorages[i];
        if ((s->GetFlags() & mask) != 0 && s->IsFormat(typeCode))
            return s;
    }
    return nullptr;
}

CDocumentStorage* CStorageManager::FindStorageForFile(const std::filesystem::path& path) const
{
    const std::string text = path.string();
    // Every converter probes the bytes of one reading of the file.
    StKeepFileBytes keep;
    for (int32_t i = 1; i <= mStorages.GetCount(); ++i)
    {
        CDocumentStorage* s = mStorages[i];
        if ((s->GetFlags() & kCanRead) == 0)
            continue;
        const std::string& ext = s->GetExtension();
        // Compares the end of the whole path, so an extension with several dots works too. For
        // ".txt", "a.TXT" passes and goes on to RecognizeFile, which still has to accept the file.
        if (s->RequiresExtensionMatch() && !ext.empty() && text.size() > ext.size() &&
            !EqualNoCase(text.substr(text.size() - ext.size()), ext))
            continue;
        if (!s->RecognizeFile(path))
            continue;
        s->SetFileNameFromPath(path);
        return s;
    }
    // Reached only when no converter took the file; a match returns before this.
    for (int32_t i = 1; i <= mStorages.GetCount(); ++i)
        mStorages[i]->ForgetProbedFile();
    return nullptr;
}

int32_t CStorageManager::SaveDocumentAs(const std::filesystem::path& path, uint32_t typeCode, LDocument* document)
{
    CDocumentStorage* writer = FindStorage(typeCode, kCanWrite);
    if (!writer)
        return 0;
    // A missing writer fails silently above, but a writer that cannot take this document tells the
    // user why.
    if (!writer->CanPerform(kCanWrite, document))
    {
        std::string text = TextOrDefault(kStrCannotSaveAs, "This document cannot be saved as a %s.");
        // The format name is put in by text search, not by printf, so a loaded text without "%s"
        // is simply shown as it is.
        const size_t at = text.find("%s");
        if (at != std::string::npos)
            text.replace(at, 2, writer->GetFormatName());
        ShowMessageBox(0, text, kStrCaption, kMbIconStop);
        return 0;
    }
    writer->SetFileNameFromPath(path);
    StSaveReport report;
    const int16_t status = writer->SaveDocument(path, document);
    if (status == 0)
        return 1;
    // The user learns why, with the file, unless the user stopped the save.
    if (status != kStatusAbandoned)
        report.Report(path, "it could not be written as " + writer->GetFormatName());
    return 0;
}

int32_t CStorageManager::RunDialog(FormatChoiceList& list, const std::string& title,
                                   const std::string& proposedName, SSaveReply& reply, uint32_t& typeCode,
                                   const std::filesystem::path& folder)
{
    // After a cancelled dialog GetLastTypeCode answers the requested code; typeCode itself is left
    // for the callers to update on acceptance.
    mLastTypeCode = typeCode;
    reply.accepted = 0;
    // Must come before the filter is built, since the filter takes its order from the list and the
    // preferred format should lead.
    if (typeCode != 0)
        list.MoveToFront(typeCode);
    SSaveDialogRequest request;
    request.title = title;
    list.AppendFilter(request.filter);
    request.defaultExtension = list.DefaultExtensionFor(typeCode);
    request.proposedName = proposedName;
    request.folder = folder;
    // Cuts from the last dot, as the request carries the extension separately: "report.v2.txt"
    // becomes "report.v2".
    const size_t dot = request.proposedName.rfind('.');
    if (dot != std::string::npos)
        request.proposedName.erase(dot);
    std::filesystem::path chosen;
    // Points at a list on the caller's stack, so it is set only while the runner is at work.
    mDialogList = &list;
    const bool ok = DialogRunner() && DialogRunner()(request, chosen);
    mDialogList = nullptr;
    if (!ok)
        return 0;
    // The extension of the chosen path decides the format, not the code asked for. An extension
    // outside the list gives type code 0 although the reply is accepted.
    mLastTypeCode = list.TypeCodeForExtension(FileNameExtension(chosen));
    reply.accepted = 1;
    reply.typeCode = mLastTypeCode;
    reply.path = chosen;
    return 1;
}

int32_t CStorageManager::RunSaveAsDialog(const std::string& title, LDocument* document, SSaveReply& reply,
                                         uint32_t& typeCode, uint32_t mask, const std::string& proposedName)
{
    mDialogDocument = document;
    FormatChoiceList list(*this, mask, document);
    std::string name = proposedName;
    // An empty proposal falls back to the document's own name.
    if (name.empty() && document)
        document->GetDocumentName(name);
    // The dialog opens in the folder of the document's file.
    std::filesystem::path folder;
    if (std::filesystem::path path; document && document->GetFilePath(path) && path.has_parent_path())
        folder = path.parent_path();
    // The outcome is read from reply.accepted, which RunDialog clears at its start, so a reused
    // reply cannot carry over an earlier acceptance.
    RunDialog(list, title, name, reply, typeCode, folder);
    if (reply.accepted)
        typeCode = reply.typeCode;
    mDialogDocument = nullptr;
    return reply.accepted;
}

int32_t CStorageManager::RunSaveDialog(const std::string& title, uint32_t kind, const std::string& proposedName,
                                       SSaveReply& reply, uint32_t& typeCode, uint32_t mask)
{
    // Selects by kind instead of by document, and passes no folder, so the dialog chooses where to
    // open.
    FormatChoiceList list(*this, mask, kind);
    RunDialog(list, title, proposedName, reply, typeCode);
    if (reply.accepted)
        typeCode = reply.typeCode;
    return reply.accepted;
}

void CStorageManager::BuildOpenFilter(std::string& filter)
{
    std::string body;
    std::string extensions;
    if (TArray<CStorageManager*>* all = ManagerList())
        for (int32_t i = 1; i <= all->GetCount(); ++i)
        {
            // The null document keeps every converter that can read. Both texts grow across
            // managers, in the order the managers were constructed.
            FormatChoiceList list(*(*all)[i], kCanRead, static_cast<LDocument*>(nullptr));
            list.AppendFilter(body);
            list.AppendExtensions(extensions);
        }
    // AppendFilter leaves out the all-formats entry of each list, so a single one covering all
    // managers is put in front here: "All readable files|*.a;*.b|" and then the separate formats.
    if (!extensions.empty())
        filter = TextOrDefault(kStrAllReadableFiles, "All readable files") + "|" + extensions + "|" + body;
    else
        filter = body;
}

std::string CStorageManager::GetFormatName(uint32_t typeCode) const
{
    // Mask 7 accepts a converter with any of the three lowest flag bits set.
    CDocumentStorage* s = FindStorage(typeCode, 7);
    return s ? s->GetFormatName() : std::string("Unknown format");
}

int32_t CStorageManager::CollectStorages(uint32_t kind, TArray<CDocumentStorage*>& out) const
{
    // Old contents are dropped first, so the returned count covers this kind alone.
    out.RemoveItems(out.GetCount(), 1);
    for (int32_t i = 1; i <= mStorages.GetCount(); ++i)
        if (mStorages[i]->GetKind() == kind)
            out.Append(mStorages[i]);
    return out.GetCount();
}

CDocumentStorage* CStorageManager::FindStorageForSeveral(uint32_t typeCode, LDocument* document) const
{
    // Here the mask goes to CanPerform with the document, so the answer depends on the document as
    // well as on the format.
    for (int32_t i = 1; i <= mStorages.GetCount(); ++i)
        if (mStorages[i]->IsFormat(typeCode) && mStorages[i]->CanPerform(kHoldsSeveralFonts, document))
            return mStorages[i];
    return nullptr;
}

CDocumentStorage* CStorageManager::FindFirstMatching() const
{
    for (int32_t i = 1; i <= mStorages.GetCount(); ++i)
        if (mStorages[i]->IsPrimaryFormat())
            return mStorages[i];
    return nullptr;
}

LDocument* CStorageManager::OpenFileByType(const std::filesystem::path& path)
{
    // Detection looks through all managers but FindStorage only through this one, so a type known
    // only to another manager gives null.
    CDocumentStorage* s = FindStorage(DetectFileType(path), 7);
    if (!s)
        return nullptr;
    s->SetFileNameFromPath(path);
    return s->OpenFile(*this, path);
}

uint32_t DetectFileType(const std::filesystem::path& path)
{
    std::error_code ec;
    // The error_code overload does not throw on file system errors; a failed check counts as no
    // file.
    if (!std::filesystem::exists(path, ec))
        return kTypeNone;
    // Only the file's extension is lowered, and the comparison below is exact. "A.TXT" therefore
    // finds a converter registered with ".txt", and converters need lower-case extensions to be
    // found here.
    const std::string ext = LowerText(FileNameExtension(path));
    if (ext.empty())
        return kTypeNone;
    if (TArray<CStorageManager*>* all = ManagerList())
        for (int32_t m = 1; m <= all->GetCount(); ++m)
        {
            CStorageManager* manager = (*all)[m];
            for (int32_t i = 0; i < manager->GetCount(); ++i)
                if (manager->GetStorage(i)->GetExtension() == ext)
                    return manager->GetStorage(i)->GetTypeCode();
        }
    return kTypeNone;
}
