/*
 * Ties an imported image to its window, its file and its title. The constructor makes the window
 * through the app shell and hands the image to the view, which from then on answers for image,
 * cells and outline. Save looks up a writer by file type and falls back to Save As, which puts the
 * chosen path and type in place and calls Save again; m_savingAs and m_lastSaveOk carry the state
 * between them. InstallImageDocumentHooks gives the converters their way to make and query these
 * documents.
 */
#include "imageimport/CImgImportDocument.h"

#include <memory>

#include "app/AppShell.h"
#include "app/StringTable.h"
#include "core/AppServices.h"
#include "core/CStorageManager.h"
#include "core/Errors.h"
#include "editing/zoom/CZoomScroller.h"
#include "imageimport/CImageDocView.h"
#include "imageimport/CImageFileConverter.h"
#include "imageimport/CImgImportView.h"
#include "pixmap/CPixMap.h"
#include "platform/CWnd.h"
#include "imageimport/CImageDocFrame.h"

namespace {

std::string TextOr(int id, const char* fallback)
{
    std::string text = LoadAppStringOrEmpty(id);
    return text.empty() ? std::string(fallback) : text;
}

// Switches to the wait cursor for the length of a scope.
class StImageWaitCursor
{
public:
    StImageWaitCursor() { SendProgressMessage(kProgressBeginWait, 0); }
    // Runs on exceptions too, so a failed attach does not leave the wait cursor on. Copying is
    // barred because a copy would end the wait twice.
    ~StImageWaitCursor() { SendProgressMessage(kProgressEndWait, 0); }
    StImageWaitCursor(const StImageWaitCursor&) = delete;
    StImageWaitCursor& operator=(const StImageWaitCursor&) = delete;
};

// Reads the file with the image converter that recognises it (null when
// none does or the read fails).
CPixMap* ReadImageWithConverter(const std::filesystem::path& path)
{
    CStorageManager* storage = ImageStorageManager();
    CDocumentStorage* converter = storage ? storage->FindStorageForFile(path) : nullptr;
    auto* reader = dynamic_cast<CImageFileConverter*>(converter);
    if (!reader)
        return nullptr;
    try {
        return reader->ReadImageFile(path);
    } catch (...) {
        // A failed read becomes null, which lets Revert leave the current image in place.
        return nullptr;
    }
}

} // namespace

// Null when there is no app shell, so callers test the result before using it.
CStorageManager* ImageStorageManager()
{
    IAppShell* app = IAppShell::Get();
    return app ? &app->ImageStorage() : nullptr;
}

// Takes the image in any case: it goes to the view, or is deleted here if attaching fails before
// there is one. A null or empty path makes an untitled document of the separation type, whatever
// type was passed.
CImgImportDocument::CImgImportDocument(CPixMap* image, const COutlineContour* outline, int32_t companionValue,
                                       const std::filesystem::path* path, uint32_t type)
{
    if (path && !path->empty()) {
        mFile = std::make_unique<LFile>(*path);
        m_fileType = type;
        SetHasFileFlag(true);
    } else {
        m_fileType = kSeparationDocumentType;
        SetHasFileFlag(false);
    }
    try {
        AttachView(image, outline, companionValue);
    } catch (...) {
        // The image was never handed to a view.
        if (!m_view)
            delete image;
        // The destructor does not run when a constructor throws, so the view's pointer to this
        // document must be cleared here.
        if (m_view)
            m_view->SetDocument(nullptr);
        throw;
    }
}

CImgImportDocument::~CImgImportDocument()
{
    if (m_view)
        m_view->SetDocument(nullptr);
}

// ---------------------------------------------------------------- LDocument

void CImgImportDocument::DeleteSelf()
{
    // The order matters: the view forgets the document before the frame lets go, and m_view is
    // cleared so that the destructor does not touch a view that may have gone with its window.
    // Nothing may use the object after the delete.
    if (m_view)
        m_view->SetDocument(nullptr);
    m_view = nullptr;
    // The window goes with its document.
    if (auto* frame = dynamic_cast<CImageDocFrame*>(m_frame))
        frame->ReleaseImageDocument();
    m_frame = nullptr;
    delete this;
}


void CImgImportDocument::Save()
{
    // Cleared first, so an early return or an exception does not leave the success of an earlier
    // save behind.
    m_lastSaveOk = false;
    CStorageManager* storage = ImageStorageManager();
    CDocumentStorage* writer = storage ? storage->FindStorage(m_fileType, kCanWrite) : nullptr;
    if (writer && mFile) {
        const std::filesystem::path path = mFile->GetPath();
        if (storage->SaveDocumentAs(path, m_fileType, this)) {
            SetModified(false);
            m_lastSaveOk = true;
            if (IAppShell* app = IAppShell::Get())
                app->AddToRecentFileList(path.string());
        }
        // A writer that was found but failed ends the save here; the move to Save As is only for a
        // type without a writer or a document without a file.
        return;
    }
    ShowMessageBox(0, TextOr(kStrCannotSaveInSource, kTextCannotSaveInSource), kStrCaption, kMbIconExclamation);
    // Inside Save As the choice already failed: no second dialog from here.
    if (m_savingAs)
        return;
    // Success needs both a completed Save As and a document that is no longer modified.
    m_lastSaveOk = SaveAs(std::filesystem::path(), 0) && !IsModified();
}

bool CImgImportDocument::SaveAs(const std::filesystem::path&, int32_t)
{
    bool answer = false;
    // Restores the former value on leaving, also by exception. While it is set, Save does not open
    // another dialog, which would otherwise nest when the chosen type has no writer.
    struct StFlag
    {
        bool& flag;
        bool saved;
        explicit StFlag(bool& f) : flag(f), saved(f) { flag = true; }
        ~StFlag() { flag = saved; }
    } savingAs(m_savingAs);
    if (CStorageManager* storage = ImageStorageManager()) {
        SSaveReply reply;
        uint32_t type = m_fileType;
        if (storage->RunSaveAsDialog(TextOr(kStrSaveFileAs, kTextSaveFileAs), this, reply, type, kCanWrite,
                                     std::string()) &&
            !reply.path.empty()) {
            // The same file and type need no swap; any other choice goes through SaveToPath, which
            // can put the old pair back.
            if (UsesFile(reply.path) && type == m_fileType)
                Save();
            else
                SaveToPath(reply.path, type);
            // A save that failed keeps the document open when it is closing.
            answer = m_lastSaveOk;
        }
    }
    // Save refreshes the title only when the modified flag changes, and before SaveToPath sets the
    // file flag. Without this call a newly saved document could still be shown as "Untitled".
    UpdateTitle();
    return answer;
}

// Save works on mFile and m_fileType, so the new pair is put in place first and the old one is
// held until the result is known. An exception counts as a failed save and is not passed on.
bool CImgImportDocument::SaveToPath(const std::filesystem::path& path, uint32_t type)
{
    std::unique_ptr<LFile> oldFile = std::move(mFile);
    const uint32_t oldType = m_fileType;
    mFile = std::make_unique<LFile>(path);
    m_fileType = type;
    try {
        Save();
    } catch (...) {
        m_lastSaveOk = false;
    }
    // A failed save keeps the document's own file.
    if (!m_lastSaveOk) {
        mFile = std::move(oldFile);
        m_fileType = oldType;
        return false;
    }
    SetHasFileFlag(true);
    return true;
}

void CImgImportDocument::Revert()
{
    if (!mFile)
        ThrowAssert();
    // Read before the view is touched, so a file that cannot be read leaves the shown image alone.
    CPixMap* image = ReadImageWithConverter(mFile->GetPath());
    if (!image)
        return;
    if (!m_view) {
        // Without a view nobody takes the new image over, so it is freed here.
        delete image;
        return;
    }
    m_view->SetImage(image, 0, 0, 1, 1);
}

void* CImgImportDocument::GetDocumentWindow() const { return m_frame; }

// ---------------------------------------------------------------- own operations

void CImgImportDocument::SetModified(bool modified)
{
    if (modified == IsModified())
        return;
    // The flag is set before the title is rebuilt, because UpdateTitle reads it to decide on the
    // asterisk.
    SetModifiedFlag(modified);
    UpdateTitle();
}

bool CImgImportDocument::CanKeepContentsInFile() const
{
    if (!mFile || !HasFile())
        return false;
    // Cells can be kept only in the separation type; an image without cells may stay in whatever
    // type its file has.
    if (HasCells())
        return m_fileType == kSeparationDocumentType;
    return true;
}

// The accessors below go through here, so calling one without a view raises an assertion error
// instead of using a null pointer.
CImgImportView* CImgImportDocument::RequireView() const
{
    if (!m_view)
        ThrowAssert();
    return m_view;
}

CPixMap* CImgImportDocument::GetImage() const { return RequireView()->GetImage(); }

CShapesList& CImgImportDocument::GetShapesList() const { return RequireView()->GetShapesList(); }

bool CImgImportDocument::HasCells() const { return RequireView()->HasCells(); }

bool CImgImportDocument::HasOutline() const { return RequireView()->HasOutline() != 0; }

COutlineContour* CImgImportDocument::GetOutline() const { return RequireView()->GetOutline(); }

int32_t CImgImportDocument::GetOutlineCompanionValue() const { return RequireView()->GetOutlinePixelsPerEm(); }

void CImgImportDocument::SetOutline(const COutlineContour* outline, int32_t companionValue)
{
    RequireView()->SetOutline(outline, companionValue);
}

void CImgImportDocument::InvalidateView() { RequireView()->InvalidateView(); }

// ---------------------------------------------------------------- title

std::string CImgImportDocument::MakeTitle(const std::filesystem::path& path, bool modified)
{
    std::string title = "Image: ";
    if (path.empty()) {
        title += "Untitled";
    } else {
        std::error_code ec;
        std::filesystem::path full = std::filesystem::absolute(path, ec);
        // If the absolute path cannot be formed, the title uses the path as given.
        if (ec)
            full = path;
        std::string text = full.string();
        if (text.size() > 1023)
            text.resize(1023);
        // The folder part runs from the root to the last separator, both included.
        const size_t slash = text.find_last_of('/');
        const std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
        if (folder.size() <= 40) {
            title += text;
        } else {
            // The search starts before the closing separator to find where the last folder begins.
            // For /home/user/projects/artwork/drawings/icons/sets/a.png the folder part has 48
            // characters, more than 40, so last becomes "/sets" and the title "Image:
            // /.../sets/a.png".
            const size_t previous = folder.find_last_of('/', folder.size() - 2);
            const std::string last =
                previous == std::string::npos ? folder.substr(0, folder.size() - 1)
                                              : folder.substr(previous, folder.size() - 1 - previous);
            title += "/...";
            title += last;
            title += "/";
            title += name;
        }
    }
    if (modified)
        title += "*";
    return title;
}

void CImgImportDocument::UpdateTitle()
{
    std::filesystem::path path;
    // Both are needed: during a first save mFile is already set while the flag still says there is
    // no file.
    if (mFile && HasFile())
        path = mFile->GetPath();
    const std::string title = MakeTitle(path, IsModified());
    if (m_frame && m_frame->IsWindow())
        m_frame->SetWindowText(title);
}

// ---------------------------------------------------------------- attach

void CImgImportDocument::AttachView(CPixMap* image, const COutlineContour* outline, int32_t companionValue)
{
    StImageWaitCursor wait;
    IAppShell* app = IAppShell::Get();
    CWnd* window = app ? app->CreateImageWindow(this) : nullptr;
    auto* scroller = dynamic_cast<CZoomScroller*>(window);
    auto* view = scroller ? dynamic_cast<CImageDocView*>(scroller->GetView()) : nullptr;
    // One test covers a missing shell, a failed window and a view of another class; m_view is
    // still null, so the constructor deletes the image.
    if (!view)
        ThrowNilPointer();
    m_view = view;
    view->SetDocument(this);
    view->SetImage(image, 0, 0, 1, 1);
    view->SetOutline(outline, companionValue);
    m_frame = view->GetParentFrame();
    // Sent only after the view has its document, image and outline, so the main frame is told of a
    // filled window.
    if (app && app->MainFrame() && m_frame)
        app->MainFrame()->SendMessage(kMsgImageWindowMade, 0, reinterpret_cast<LPARAM>(m_frame));
    view->SetFocus();
    UpdateTitle();
    scroller->SetZoom(1, nullptr);
}

// ---------------------------------------------------------------- converter hooks

void InstallImageDocumentHooks()
{
    SImageDocumentHooks hooks;
    hooks.make = [](CPixMap* image, const std::filesystem::path& path, uint32_t typeCode) -> LDocument* {
        // The document copies the path into its own file object, so passing the address of the
        // parameter is enough.
        return new CImgImportDocument(image, nullptr, 1, &path, typeCode);
    };
    hooks.imageOf = [](LDocument* document) -> const CPixMap* {
        auto* image = dynamic_cast<CImgImportDocument*>(document);
        // GetView is tested first because GetImage raises an error without a view; the converter
        // expects null for a document it cannot write.
        return image && image->GetView() ? image->GetImage() : nullptr;
    };
    hooks.hasCells = [](LDocument* document) {
        auto* image = dynamic_cast<CImgImportDocument*>(document);
        return image && image->GetView() && image->HasCells();
    };
    SetImageDocumentHooks(std::move(hooks));
}
