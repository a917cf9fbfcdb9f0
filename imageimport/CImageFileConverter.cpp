/*
 * Turns picture files into documents and documents back into picture files, leaving the pixel
 * coding to derived converters. Opening runs OpenFile, ReadImageFile, OpenForReading, ReadPixMap
 * and CloseFile, then passes the image to the document hook. Saving runs SaveDocument,
 * WriteImageFile, OpenForWriting, WritePixMap and CloseFile, where the commit takes place. The
 * hooks are shared by the converters and must be set before a document is opened or saved. The
 * size checks set a reported flag that keeps OpenFile from showing a second message.
 */
#include "imageimport/CImageFileConverter.h"

#include <cstdio>
#include <new>

#include "app/StringTable.h"
#include "core/AppServices.h"
#include "core/CBufferedFileStream.h"
#include "core/CSafeFileWriter.h"
#include "core/Errors.h"
#include "core/LDocument.h"
#include "pixmap/CPixMap.h"

namespace {

// A local static is built on first use, so the hooks can be set at start-up whatever the order of
// other static objects.
SImageDocumentHooks& Hooks()
{
    static SImageDocumentHooks hooks;
    return hooks;
}


} // namespace

void SetImageDocumentHooks(SImageDocumentHooks hooks)
{
    Hooks() = std::move(hooks);
}

const SImageDocumentHooks& GetImageDocumentHooks()
{
    return Hooks();
}

// Walks the format once and never rescans inserted text, so a '%' inside a file name stays as it
// is. "%d x %d" with "10" and "20" gives "10 x 20", and "%%" gives "%". %s and %d are treated
// alike, because the arguments are already text. A placeholder without an argument left
// disappears, and surplus arguments are ignored.
std::string FormatPictureMessage(int32_t id, const char* fallback, std::initializer_list<std::string> arguments)
{
    std::string format = LoadAppStringOrEmpty(id);
    if (format.empty())
        format = fallback ? fallback : "";
    std::string out;
    auto next = arguments.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd')) {
            if (next != arguments.end())
                out += *next++;
            ++i;
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

void ShowPictureError(int32_t id, const char* fallback, std::initializer_list<std::string> arguments)
{
    ShowMessageBox(0, FormatPictureMessage(id, fallback, arguments), kStrCaption, kMbIconStop);
}

// The division is in whole bytes: a depth of 24 gives 32767 / 3 = 10922, and 32 gives 32767 / 4 =
// 8191.
int32_t PictureWidthLimit(int32_t depth)
{
    if (depth <= 8)
        return 32767;
    return 32767 / (depth / 8);
}

bool PictureFitsMemory(int64_t width, int64_t height, int64_t bytesPerPixel)
{
    if (width < 0 || height < 0 || bytesPerPixel <= 0)
        return false;
    if (width == 0 || height == 0)
        return true;
    // Dividing the limit twice rounds down, yet gives the same answer as comparing the full
    // product. At 4 bytes per pixel and height 10000, 268435456 / 4 / 10000 is 6710, so a width of
    // 6710 fits and 6711 does not.
    return width <= kMaxPicturePixelBytes / bytesPerPixel / height;
}

bool ReadFileStart(const std::filesystem::path& path, void* buffer, size_t count)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const size_t got = std::fread(buffer, 1, count, file);
    std::fclose(file);
    return got == count;
}

// ---- CImageFileConverter ----

CImageFileConverter::CImageFileConverter(const std::string& formatName, uint32_t typeCode,
                                         const std::string& extension, uint32_t flags)
    : CDocumentStorage(formatName, typeCode, extension, flags)
{
    Init();
}

CImageFileConverter::CImageFileConverter(int32_t formatNameId, uint32_t typeCode, int32_t extensionId,
                                         uint32_t flags, const char* formatName, const char* extension)
    : CDocumentStorage(formatNameId, typeCode, extensionId, flags, formatName, extension)
{
    Init();
}

void CImageFileConverter::Init()
{
    SetKind(kKindImage);
}

// An unfinished write is dropped here, not committed: only CloseFile may replace the target.
CImageFileConverter::~CImageFileConverter()
{
    mReadStream.reset();
    AbandonWrite();
}

// Only the write bit is tested. Without an imageOf hook no document can be written, while a
// missing hasCells hook counts as no cells.
bool CImageFileConverter::CanPerform(uint32_t operations, LDocument* document)
{
    if ((operations & kCanWrite) == 0)
        return true;
    const SImageDocumentHooks& hooks = Hooks();
    if (!document || !hooks.imageOf || !hooks.imageOf(document))
        return false;
    return !(hooks.hasCells && hooks.hasCells(document));
}

bool CImageFileConverter::RecognizeFile(const std::filesystem::path&)
{
    return false;
}

LDocument* CImageFileConverter::OpenFile(CStorageManager&, const std::filesystem::path& path)
{
    SetFileNameFromPath(path);
    // Cleared for each file, so a message shown for an earlier picture cannot silence this one's.
    mReported = false;
    CPixMap* pixmap = nullptr;
    int32_t error = 0;
    try {
        pixmap = ReadImageFile(path);
    } catch (int16_t code) {
        error = code;
    } catch (...) {
        // Anything other than a 16-bit code becomes a plain read error, so a failed read ends in
        // the message below and not in an exception for the caller.
        error = kErrRead;
    }
    if (error != 0) {
        delete pixmap;
        pixmap = nullptr;
    }
    if (pixmap) {
        const SImageDocumentHooks& hooks = Hooks();
        if (!hooks.make) {
            delete pixmap;
            ThrowNilPointer();
        }
        // The hook takes the pixmap even when it fails, so it must not be deleted after this call.
        LDocument* document = hooks.make(pixmap, path, GetTypeCode());
        if (!document)
            ThrowNilPointer();
        return document;
    }
    // A size or memory check that failed has already told the user why; the general message is
    // only for other failures.
    if (!mReported)
        ShowPictureError(kStrCannotReadFile, kTextCannotReadFile, {MessagePath(path)});
    NoteFailureShown();
    return nullptr;
}

int16_t CImageFileConverter::SaveDocument(const std::filesystem::path& path, LDocument* document)
{
    const SImageDocumentHooks& hooks = Hooks();
    const CPixMap* image = document && hooks.imageOf ? hooks.imageOf(document) : nullptr;
    if (!image)
        ThrowNilPointer();
    return WriteImageFile(path, *image);
}

void CImageFileConverter::OpenForReading(const std::filesystem::path& path)
{
    // Closing first also commits a write that is still open, so this can throw kErrWrite before
    // the new file is touched.
    CloseFile();
    auto stream = std::make_unique<CBufferedFileStream>(path);
    if (stream->Open(CBufferedFileStream::kModeRead) != 1)
        ThrowNilPointer();
    // The stream is kept only once it is open, so a failed open leaves no stream behind.
    mReadStream = std::move(stream);
    mOpenPath = path;
}

void CImageFileConverter::OpenForWriting(const std::filesystem::path& path)
{
    CloseFile();
    auto writer = std::make_unique<CSafeFileWriter>(path);
    if (!writer->IsOpen())
        throw static_cast<int16_t>(kErrWrite);
    mWriter = std::move(writer);
    mOpenPath = path;
}

CPixMap* CImageFileConverter::ReadPixMap()
{
    return nullptr;
}

void CImageFileConverter::WritePixMap(const CPixMap&) {}

void CImageFileConverter::CloseFile()
{
    mReadStream.reset();
    if (mWriter) {
        // The writer leaves the member before the commit, so after a failed commit a further
        // CloseFile finds nothing to commit again.
        std::unique_ptr<CSafeFileWriter> writer = std::move(mWriter);
        if (!writer->Commit())
            throw static_cast<int16_t>(kErrWrite);
    }
}

void CImageFileConverter::AbandonWrite()
{
    if (mWriter) {
        mWriter->Abandon();
        mWriter.reset();
    }
}

LStream* CImageFileConverter::GetStream() const
{
    // The writer goes first; the result belongs to the converter and dies with CloseFile or
    // AbandonWrite.
    if (mWriter)
        return &mWriter->Stream();
    return mReadStream.get();
}

// The file is closed on both the normal and the throwing path, and the exception then goes on to
// the caller, who owns the pixmap on success.
CPixMap* CImageFileConverter::ReadImageFile(const std::filesystem::path& path)
{
    OpenForReading(path);
    CPixMap* pixmap = nullptr;
    try {
        pixmap = ReadPixMap();
    } catch (int16_t) {
        CloseFile();
        throw;
    } catch (...) {
        CloseFile();
        throw;
    }
    CloseFile();
    return pixmap;
}

int16_t CImageFileConverter::WriteImageFile(const std::filesystem::path& path, const CPixMap& pixmap)
{
    try {
        OpenForWriting(path);
    } catch (...) {
        AbandonWrite();
        return kErrWrite;
    }
    try {
        WritePixMap(pixmap);
    } catch (...) {
        // Must come before CloseFile: with the writer gone, closing cannot commit a half-written
        // picture. CloseFile is still called so that derived converters can reset their own state.
        AbandonWrite();
        try {
            CloseFile();
        } catch (...) {
        }
        return kErrWrite;
    }
    try {
        // A stream can record a write error without throwing, so it is checked before the commit
        // replaces the old file. Path converters have no stream here and skip the test.
        if (LStream* stream = GetStream(); stream && stream->GetWriteError() != 0) {
            AbandonWrite();
            return kErrWrite;
        }
        CloseFile();
    } catch (...) {
        AbandonWrite();
        return kErrWrite;
    }
    return 0;
}

bool CImageFileConverter::CheckImageSize(const std::filesystem::path& path, int32_t width, int32_t height,
                                         int32_t depth)
{
    const int32_t limit = PictureWidthLimit(depth);
    if (width <= limit && height <= kMaxPictureHeight)
        return true;
    ShowPictureError(kStrImageTooLarge, kTextImageTooLarge,
                     {MessagePath(path), std::to_string(limit + 1), std::to_string(kMaxPictureHeight)});
    mReported = true;
    return false;
}

bool CImageFileConverter::CheckImageMemory(const std::filesystem::path& path, int32_t width, int32_t height,
                                           int64_t rowBytes)
{
    // The row size stands in for the width at one byte per pixel, so row padding counts towards
    // the limit.
    if (PictureFitsMemory(rowBytes, height, 1))
        return true;
    ReportImageMemory(path, width, height);
    return false;
}

void CImageFileConverter::ReportImageMemory(const std::filesystem::path& path, int32_t width, int32_t height)
{
    ShowPictureError(0, kTextImageTooLargeForMemory,
                     {MessagePath(path), std::to_string(width), std::to_string(height),
                      std::to_string(kMaxPicturePixelBytes >> 20)});
    mReported = true;
}

// ---- CPathImageConverter ----

void CPathImageConverter::OpenForReading(const std::filesystem::path& path)
{
    SetOpenPath(path);
    mWriting = false;
}

// Creates no writer, so an encoder that fails before WriteEncodedFile has not touched the target.
void CPathImageConverter::OpenForWriting(const std::filesystem::path& path)
{
    SetOpenPath(path);
    mWriting = true;
}

void CPathImageConverter::CloseFile()
{
    mWriting = false;
}

// Works only between OpenForWriting and CloseFile. The exception is caught in WriteImageFile,
// which turns it into a returned kErrWrite.
void CPathImageConverter::WriteEncodedFile(const void* data, size_t size)
{
    if (!mWriting || !CSafeFileWriter::WriteFile(GetOpenPath(), data, size))
        throw static_cast<int16_t>(kErrWrite);
}

std::string MessagePath(const std::filesystem::path& path)
{
    std::string text = path.string();
    if (text.size() > 259)
        text.resize(259);
    return text;
}
