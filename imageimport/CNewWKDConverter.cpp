/*
 * Opens and saves image-import documents as chunked separation files. Reading fills a separate
 * image, cell list and outline and builds the document only when the read succeeded and the image
 * has pixels. Saving goes through a writer that is either committed or abandoned as a whole. The
 * read result stays in mLastError for the caller, while saving returns its error directly.
 */
#include "imageimport/CNewWKDConverter.h"

#include <memory>

#include "core/CBufferedFileStream.h"
#include "core/CSafeFileWriter.h"
#include "core/Errors.h"
#include "imageimport/CImageFileConverter.h"
#include "imageimport/CImgImportDocument.h"
#include "imageimport/CShapesList.h"
#include "imageimport/separation/SeparationStream.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"

CNewWKDConverter::CNewWKDConverter()
    : CDocumentStorage("Brimlock 4 Document", kSeparationDocumentType, ".wk", kCanRead | kCanWrite)
{
    SetKind(kKindImage);
}

bool CNewWKDConverter::CanPerform(uint32_t operations, LDocument* document)
{
    // Reading needs no document. Any other request, including read and write combined, depends on
    // the document's type.
    if (operations == kCanRead)
        return true;
    return dynamic_cast<CImgImportDocument*>(document) != nullptr;
}

bool CNewWKDConverter::RecognizeFile(const std::filesystem::path& path)
{
    try {
        uint8_t start[4];
        if (!ReadFileStart(path, start, sizeof start))
            return false;
        // The four bytes are joined with the highest first: 12 34 56 78 (hex) gives 0x12345678.
        // The casts keep a first byte of 0x80 or more from being shifted into the sign bit of an
        // int.
        const uint32_t value = uint32_t(start[0]) << 24 | uint32_t(start[1]) << 16 | uint32_t(start[2]) << 8 |
                               uint32_t(start[3]);
        return value == kSeparationFileVersion;
    } catch (...) {
        // An exception while probing counts as "not this format" and does not reach the caller.
        return false;
    }
}

LDocument* CNewWKDConverter::OpenFile(CStorageManager&, const std::filesystem::path& path)
{
    SetFileNameFromPath(path);
    auto image = std::make_unique<CPixMap>();
    CShapesList list(false);
    COutlineContour outline;
    uint32_t companion = 0;
    // Preset to an error, so a file that cannot be opened is reported as a failed read.
    mLastError = kErrRead;
    {
        // The inner block closes the file before the document is built.
        CBufferedFileStream file(path);
        if (file.Open(CBufferedFileStream::kModeRead) == 1)
            mLastError = ReadChunkedSeparationFile(file, image.get(), &list, &outline, &companion,
                                                   kSeparationPartImage | kSeparationPartShapes |
                                                       kSeparationPartOutline);
    }
    // A document needs a picture: a file without one is damaged.
    if (mLastError == 0 && image->IsEmpty())
        mLastError = kErrRead;
    if (mLastError != 0)
        return nullptr;
    // The image is released to the document here; on the error return above, the unique_ptr frees
    // it.
    auto* document = new CImgImportDocument(image.release(), &outline, static_cast<int32_t>(companion), &path,
                                            kSeparationDocumentType);
    document->GetShapesList().Assign(list);
    document->InvalidateView();
    return document;
}

int16_t CNewWKDConverter::SaveDocument(const std::filesystem::path& path, LDocument* document)
{
    auto* image = dynamic_cast<CImgImportDocument*>(document);
    if (!image)
        ThrowNilPointer();
    const COutlineContour* outline = image->HasOutline() ? image->GetOutline() : nullptr;
    CSafeFileWriter writer(path);
    if (!writer.IsOpen())
        return kErrWrite;
    if (int16_t e = WriteChunkedSeparationFile(writer.Stream(), image->GetImage(), &image->GetShapesList(), outline,
                                               static_cast<uint32_t>(image->GetOutlineCompanionValue()),
                                               SeparationTimeStamp())) {
        // A partly written file is given up, and the writer's own error is passed on.
        writer.Abandon();
        return e;
    }
    return writer.Commit() ? kStatusOk : kErrWrite;
}
