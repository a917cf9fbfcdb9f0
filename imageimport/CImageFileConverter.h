#pragma once
// The base of the picture-file converters: a converter of kind 'Imgn' that
// reads a picture file into a CPixMap and writes a CPixMap to a picture file.
// Reading goes through a buffered file stream; writing goes through the
// safe-replace writer, so a failed write leaves the old file as it was.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "core/CDocumentStorage.h"

class CPixMap;
class CSafeFileWriter;
class LDocument;
class LStream;

// Type codes of the picture formats.
constexpr uint32_t kTypePNG = MakeTypeCode("PNGf");
constexpr uint32_t kTypeJPEG = MakeTypeCode("JPEG");
constexpr uint32_t kTypeGIF = MakeTypeCode("GIF ");
constexpr uint32_t kTypeTIFF = MakeTypeCode("TIFF");
constexpr uint32_t kTypeEPSF = MakeTypeCode("EPSF");
constexpr uint32_t kTypeBMP = 2;

// Message ids of the picture functions.
constexpr int32_t kStrCannotReadFile = 51542;
constexpr int32_t kStrImageTooLarge = 50451;
constexpr int32_t kStrCannotReadPicture = 50372;
constexpr int32_t kStrNotAPicture = 50373;
constexpr int32_t kStrCannotWritePicture = 50375;
constexpr int32_t kStrSaveFileAsTitle = 248;

constexpr const char* kTextCannotReadFile = "Cannot read from the file '%s'.\nFile is damaged or contains invalid data.";
constexpr const char* kTextImageTooLarge =
    "Pixmarque cannot open the image file '%s' because the image size exceeded the limit of the %d pixels width "
    "or %d pixels height.";
constexpr const char* kTextCannotReadPicture =
    "Cannot read the picture file '%s'.\nFile is damaged, contains invalid data or too big to read.";
constexpr const char* kTextNotAPicture = "The file '%s' isn't a picture.";
constexpr const char* kTextImageTooLargeForMemory =
    "Pixmarque cannot open the image file '%s' because the image of %d x %d pixels needs more memory than the "
    "limit of %d MB.";
constexpr const char* kTextCannotWritePicture = "Cannot write the picture file '%s'.";

// Largest height of a picture, and the largest pixel memory a reader allocates.
constexpr int32_t kMaxPictureHeight = 32767;
constexpr int64_t kMaxPicturePixelBytes = int64_t(256) << 20;

// What the converters need of the image-import document, filled by the
// document's side at start-up (the converters do not include it).
struct SImageDocumentHooks
{
    // A new image-import document over the image (always taken), with the
    // file's path and the converter's type code.
    std::function<LDocument*(CPixMap* image, const std::filesystem::path& path, uint32_t typeCode)> make;
    // The current image of an image-import document; null for any other document.
    std::function<const CPixMap*(LDocument* document)> imageOf;
    // Whether an image-import document's view holds cells.
    std::function<bool(LDocument* document)> hasCells;
};
void SetImageDocumentHooks(SImageDocumentHooks hooks);
const SImageDocumentHooks& GetImageDocumentHooks();

// The text of a string id (the literal when the table has none) with each %s
// and %d replaced by the next argument.
std::string FormatPictureMessage(int32_t id, const char* fallback, std::initializer_list<std::string> arguments);
// Shows one of the picture messages with the program's caption and the error icon.
void ShowPictureError(int32_t id, const char* fallback, std::initializer_list<std::string> arguments);

class CImageFileConverter : public CDocumentStorage
{
public:
    CImageFileConverter(const std::string& formatName, uint32_t typeCode, const std::string& extension,
                        uint32_t flags);
    CImageFileConverter(int32_t formatNameId, uint32_t typeCode, int32_t extensionId, uint32_t flags,
                        const char* formatName, const char* extension);
    ~CImageFileConverter() override;

    // Reading always; writing only an image-import document without cells.
    bool CanPerform(uint32_t operations, LDocument* document) override;
    bool RecognizeFile(const std::filesystem::path& path) override;
    bool RequiresExtensionMatch() const override { return false; }
    // The picture as a new image-import document, or null (with a message).
    LDocument* OpenFile(CStorageManager& manager, const std::filesystem::path& path) override;
    // Writes the image-import document's current image ('nilP' for another document).
    int16_t SaveDocument(const std::filesystem::path& path, LDocument* document) override;

    virtual void OpenForReading(const std::filesystem::path& path);
    virtual void OpenForWriting(const std::filesystem::path& path);
    // The picture of the open file (the caller owns it), or null.
    virtual CPixMap* ReadPixMap();
    virtual void WritePixMap(const CPixMap& pixmap);
    // Closes the file; after writing, commits it (a failure throws kErrWrite).
    virtual void CloseFile();
    virtual bool IsImageConverter() const { return true; }
    CPixMap* ReadPicture(const std::filesystem::path& path) override { return ReadImageFile(path); }

    // Open, read, close; a 16-bit error thrown while reading closes the file and goes on.
    CPixMap* ReadImageFile(const std::filesystem::path& path);
    // Open, write, close; 0 or kErrWrite (the target then stays as it was).
    int16_t WriteImageFile(const std::filesystem::path& path, const CPixMap& pixmap);

    // True when an image of this size fits; otherwise shows the size message
    // and marks the file as reported.
    bool CheckImageSize(const std::filesystem::path& path, int32_t width, int32_t height, int32_t depth);
    // True when `height` rows of `rowBytes` fit the pixel memory a reader may
    // take; otherwise shows the memory message and marks the file as reported.
    bool CheckImageMemory(const std::filesystem::path& path, int32_t width, int32_t height, int64_t rowBytes);
    // Shows the memory message for an image of this size and marks the file as reported.
    void ReportImageMemory(const std::filesystem::path& path, int32_t width, int32_t height);

    bool WasReported() const { return mReported; }
    void SetReported(bool reported) { mReported = reported; }

protected:
    // The path of the open file.
    const std::filesystem::path& GetOpenPath() const { return mOpenPath; }
    void SetOpenPath(const std::filesystem::path& path) { mOpenPath = path; }
    // The stream of the open file (reading or writing), or null.
    LStream* GetStream() const;
    bool IsWriting() const { return mWriter != nullptr; }
    // Discards an unfinished write: the target stays as it was.
    void AbandonWrite();

private:
    void Init();

    std::unique_ptr<LStream> mReadStream;
    std::unique_ptr<CSafeFileWriter> mWriter;
    std::filesystem::path mOpenPath;
    bool mReported = false;
};

// A converter that works on a path of its own (the codec opens the file):
// opening keeps the path; writing still goes through the safe-replace writer.
class CPathImageConverter : public CImageFileConverter
{
public:
    using CImageFileConverter::CImageFileConverter;

    void OpenForReading(const std::filesystem::path& path) override;
    void OpenForWriting(const std::filesystem::path& path) override;
    void CloseFile() override;

protected:
    const std::filesystem::path& GetKeptPath() const { return GetOpenPath(); }
    // The encoded file: written through the safe-replace writer.
    void WriteEncodedFile(const void* data, size_t size);

private:
    bool mWriting = false;
};

// The width limit of a depth: 32767 up to 8 bits, 32767 / (depth / 8) above.
int32_t PictureWidthLimit(int32_t depth);
// True when width x height pixels of the given bytes each fit the pixel
// memory a reader may take; no product is formed, so hostile sizes cannot
// overflow. Negative sizes never fit; an empty picture does.
bool PictureFitsMemory(int64_t width, int64_t height, int64_t bytesPerPixel);
// Reads the first bytes of a file; false when it cannot be opened or is shorter.
bool ReadFileStart(const std::filesystem::path& path, void* buffer, size_t count);
// The path as the messages show it: at most 259 characters.
std::string MessagePath(const std::filesystem::path& path);
