/*
 * Routes picture loading and saving through the converters of one storage manager and turns their
 * failures into messages. A load detects the file's type, finds a converter that can read it and
 * lets it decode; a save looks up a writing converter by type code in the same way. Exceptions
 * from a converter end here: callers get a null pointer or an error code. The manager is looked up
 * anew on each call, so replacing it takes effect at once.
 */
#include "imageimport/PictureFiles.h"

#include "app/AppShell.h"
#include "app/StringTable.h"
#include "core/AppServices.h"
#include "core/CStorageManager.h"
#include "core/Errors.h"
#include "core/SaveFailure.h"
#include "imageimport/CGIFFileConverter.h"
#include "imageimport/CImageFileConverter.h"
#include "imageimport/CJPEGFileConverter.h"
#include "imageimport/CPNGFileConverter.h"
#include "imageimport/CPictFileConverter.h"
#include "imageimport/CTIFFFileConverter.h"
#include "pixmap/CPixMap.h"

namespace {

// The replacement manager, or null to use the application's. It is not owned: nothing here deletes
// it, so whoever sets it must keep it alive until it is replaced.
CStorageManager* gManager = nullptr;

CImageFileConverter* AsPictureConverter(CDocumentStorage* storage)
{
    // The kind is tested first, then the cast filters out a storage of the image kind that is no
    // picture converter. Callers treat null as "no converter".
    if (!storage || storage->GetKind() != kKindImage)
        return nullptr;
    return dynamic_cast<CImageFileConverter*>(storage);
}

} // namespace

CStorageManager* PictureStorageManager()
{
    if (gManager)
        return gManager;
    IAppShell* app = IAppShell::Get();
    return app ? &app->ImageStorage() : nullptr;
}

CStorageManager* SetPictureStorageManager(CStorageManager* manager)
{
    CStorageManager* old = gManager;
    gManager = manager;
    return old;
}

void RegisterImageConverters(CStorageManager& images, const std::function<void(CStorageManager&)>& addMiddle)
{
    images.AddStorage(new CPNGFileConverter);
    images.AddStorage(new CJPEGFileConverter);
    images.AddStorage(new CGIFFileConverter);
    images.AddStorage(new CTIFFFileConverter);
    if (addMiddle)
        addMiddle(images);
    images.AddStorage(new CPictFileConverter);
}

CPixMap* LoadPixMapFromImageFile(const std::filesystem::path& path)
{
    uint32_t type = DetectFileType(path);
    // An unrecognised type is tried as PNG, so such a file still goes through a converter and ends
    // in the usual message if it cannot be read.
    if (type == kTypeNone)
        type = kTypePNG;
    CStorageManager* manager = PictureStorageManager();
    CImageFileConverter* converter =
        manager ? AsPictureConverter(manager->FindStorage(type, kCanRead)) : nullptr;
    const std::string shown = path.string();
    if (!converter) {
        ShowPictureError(kStrNotAPicture, kTextNotAPicture, {shown});
        return nullptr;
    }
    // The converter comes from the manager and outlives this call, so the flag from an earlier
    // file has to be cleared. Otherwise a silent failure would look as if it had been reported.
    converter->SetReported(false);
    CPixMap* pixmap = nullptr;
    bool failed = false;
    try {
        pixmap = converter->ReadImageFile(path);
    } catch (...) {
        // The exception is only noted here; the message is chosen below, once it is known whether
        // the converter has already shown one.
        failed = true;
    }
    if (pixmap && !failed)
        return pixmap;
    delete pixmap;
    // One message: the converter's own when it told why.
    if (converter->WasReported())
        return nullptr;
    // A throw means the reading broke off; a null result without a throw means the converter did
    // not accept the file as a picture.
    if (failed)
        ShowPictureError(kStrCannotReadPicture, kTextCannotReadPicture, {shown});
    else
        ShowPictureError(kStrNotAPicture, kTextNotAPicture, {shown});
    return nullptr;
}

bool AskSaveImageFileName(uint32_t& typeCode, std::filesystem::path& path, int32_t& flag, CWnd* parent)
{
    return AskSaveImageFileNameAs(std::string(), typeCode, path, flag, parent);
}

bool AskSaveImageFileNameAs(const std::string& proposedName, uint32_t& typeCode, std::filesystem::path& path,
                            int32_t& flag, CWnd*)
{
    CStorageManager* manager = PictureStorageManager();
    if (!manager)
        return false;
    std::string title = LoadAppStringOrEmpty(kStrSaveFileAsTitle);
    if (title.empty())
        title = "Save File As: ";
    SSaveReply reply;
    // The dialog works on a copy of the type, and the outputs are assigned after OK, so Cancel
    // leaves the caller's values as they were.
    uint32_t type = typeCode;
    if (!manager->RunSaveDialog(title, kKindImage, proposedName, reply, type, kCanWrite))
        return false;
    typeCode = reply.typeCode;
    path = reply.path;
    flag = reply.callerValue;
    return true;
}

int16_t SavePixMapToImageFile(const std::filesystem::path& path, uint32_t typeCode, const CPixMap& pixmap)
{
    CStorageManager* manager = PictureStorageManager();
    CImageFileConverter* converter = nullptr;
    // An unset type code, a missing manager and a format that cannot be written all leave the
    // converter null and share one message and error code.
    if (typeCode != kTypeNone && manager)
        converter = AsPictureConverter(manager->FindStorage(typeCode, kCanWrite));
    if (!converter) {
        ShowPictureError(kStrNotAPicture, kTextNotAPicture, {path.string()});
        return kErrHeaderMismatch;
    }
    std::filesystem::path target = path;
    if (target.string().find('.') == std::string::npos)
        target += converter->GetExtension();
    int16_t result = 0;
    StSaveReport report;
    try {
        result = converter->WriteImageFile(target, pixmap);
    } catch (...) {
        // An exception becomes a write error, so the caller sees one kind of failure and the
        // message below is shown for it too.
        result = kErrWrite;
    }
    if (result != 0)
        ShowMessageBox(0,
                       WithSaveFailure(FormatPictureMessage(kStrCannotWritePicture, kTextCannotWritePicture,
                                                            {target.string()})),
                       kStrCaption, kMbIconStop);
    return result;
}
