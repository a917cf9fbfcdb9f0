#pragma once
// CImgImportDocument: an imported image that is cut into glyph cells. It owns
// the link to its file and the type of the converter that reads and writes
// it; the image, the outline and the cells are held by its single view.
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/CDocumentStorage.h"
#include "core/LSingleDoc.h"

class CCmdUI;
class CImgImportView;
class CPixMap;
class COutlineContour;
class CShapesList;
class CWnd;

// The type of the scanning product's separation document, the one format
// that keeps the cells: the type of documents without a file.
constexpr uint32_t kSeparationDocumentType = MakeTypeCode("WK4d");

// String ids of the document's texts.
constexpr int kStrCannotSaveInSource = 145;
constexpr int kStrSaveFileAs = 248;
constexpr const char* kTextCannotSaveInSource =
    "Pixmarque cannot save image in source format. Please, choose another format.";
constexpr const char* kTextSaveFileAs = "Save File As: ";

// The window message telling the main window that a document window was made.
constexpr unsigned kMsgImageWindowMade = 0x80E;

class CImgImportDocument : public LSingleDoc
{
public:
    // Takes the image (it goes to the view); copies the outline. With a path
    // the document uses that file with the given type; without, it has no
    // file and the separation-document type. Throws 'nilP' when no window
    // can be made.
    CImgImportDocument(CPixMap* image, const COutlineContour* outline, int32_t companionValue,
                       const std::filesystem::path* path, uint32_t type);
    ~CImgImportDocument() override;

    // ---- LDocument ----
    void DeleteSelf() override;
    // Whoever closes it, the prompt speaks of an image.
    int SaveCloseKind(int) const override { return kSaveCloseImage; }
    void Save() override;
    bool SaveAs(const std::filesystem::path& path, int32_t flag) override;
    void Revert() override;
    void* GetDocumentWindow() const override;

    // ---- the document's own operations ----
    virtual CWnd* GetFrameWindow() const { return m_frame; }
    // The frame window is going away before the document.
    void ForgetFrame() { m_frame = nullptr; }
    // Saves to another file and type; false (the old file and type back)
    // when the save threw.
    virtual bool SaveToPath(const std::filesystem::path& path, uint32_t type);
    virtual void SetModified(bool modified);
    virtual uint32_t GetFileType() const { return m_fileType; }
    virtual bool CanKeepContentsInFile() const;

    // ---- forwarded to the view ('asrt' without one) ----
    CImgImportView* GetView() const { return m_view; }
    void SetView(CImgImportView* view) { m_view = view; }
    CPixMap* GetImage() const;
    CShapesList& GetShapesList() const;
    bool HasCells() const;
    bool HasOutline() const;
    COutlineContour* GetOutline() const;
    int32_t GetOutlineCompanionValue() const;
    void SetOutline(const COutlineContour* outline, int32_t companionValue);
    void InvalidateView();
    void UpdateTitle();
    void AttachView(CPixMap* image, const COutlineContour* outline, int32_t companionValue);

    // The frame's title for a path ("Image: " and the path, shortened when its
    // folder part is longer than 40 characters; "Untitled" for none).
    static std::string MakeTitle(const std::filesystem::path& path, bool modified);

protected:
    bool LastSaveSucceeded() const override { return m_lastSaveOk; }

private:
    CImgImportView* RequireView() const;

    CImgImportView* m_view = nullptr;
    uint32_t m_fileType = kSeparationDocumentType;
    CWnd* m_frame = nullptr;
    bool m_lastSaveOk = true;
    bool m_savingAs = false;
};

// The image storage manager of the running application (null without one).
class CStorageManager;
CStorageManager* ImageStorageManager();

// Lets the picture converters make and read image-import documents; called
// once at start-up.
void InstallImageDocumentHooks();
