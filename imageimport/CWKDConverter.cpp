/*
 * Recognises a document by its first four bytes and opens its picture as an image document that
 * cannot be saved back. OpenFile decodes the file into a pixmap and passes that on to a new
 * CImgImportDocument. Exceptions from opening or decoding stop there: the caller gets null and
 * finds the code in mLastError, while mProgress keeps the last percentage reported.
 */
#include "imageimport/CWKDConverter.h"

#include <cstring>
#include <memory>

#include "core/CBufferedFileStream.h"
#include "core/Errors.h"
#include "imageimport/CImageFileConverter.h"
#include "imageimport/CImgImportDocument.h"
#include "imageimport/WKDImageReader.h"
#include "pixmap/CPixMap.h"

CWKDConverter::CWKDConverter()
    : CDocumentStorage(kStrWKD3Name, kTypeWKD3, kStrWKD3Extension, kCanRead, "Brimlock 3 Document", ".wkd")
{
    SetKind(kKindImage);
}

bool CWKDConverter::CanPerform(uint32_t operations, LDocument* document)
{
    if (operations == kCanRead)
        return true;
    return dynamic_cast<CImgImportDocument*>(document) != nullptr;
}

bool CWKDConverter::RecognizeFile(const std::filesystem::path& path)
{
    try {
        uint8_t start[4];
        if (!ReadFileStart(path, start, sizeof start))
            return false;
        // Builds the value with the lowest byte first, whatever the machine's byte order: 01 02 03
        // 04 becomes 0x04030201.
        const uint32_t value = uint32_t(start[0]) | uint32_t(start[1]) << 8 | uint32_t(start[2]) << 16 |
                               uint32_t(start[3]) << 24;
        return value == uint32_t(kWKDSignature);
    } catch (...) {
        return false;
    }
}

// Read only: the newer document kind is written instead.
int16_t CWKDConverter::SaveDocument(const std::filesystem::path&, LDocument*) { return kErrWrite; }

LDocument* CWKDConverter::OpenFile(CStorageManager&, const std::filesystem::path& path)
{
    SetFileNameFromPath(path);
    mLastError = 0;
    mProgress = 0;
    std::unique_ptr<CPixMap> image;
    try {
        CBufferedFileStream file(path);
        if (file.Open(CBufferedFileStream::kModeRead) != 1)
            throw kErrRead;
        image.reset(ReadWKDImage(file, [this](int32_t percent) { mProgress = percent; }));
    } catch (int16_t code) {
        mLastError = code;
    } catch (int32_t code) {
        // A catch clause does not convert between integer types, so 32-bit codes need their own
        // handler, which narrows them to 16 bits.
        mLastError = static_cast<int16_t>(code);
    } catch (...) {
        mLastError = kErrRead;
    }
    if (mLastError != 0 || !image)
        return nullptr;
    LDocument* document = new CImgImportDocument(image.release(), nullptr, 0, &path, kTypeWKD3);
    if (!document)
        ThrowNilPointer();
    return document;
}
