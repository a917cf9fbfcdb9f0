#pragma once
// The base of every file converter: its registration record (format name,
// type code, extension, capability flags, kind), the operations through which
// the registry identifies, checks, opens and saves files, the file it works
// on, and the collection of its error messages.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

class LDocument;
class CPixMap;
class CStorageManager;
class CBmpFont;
class StReportTally;

// Four-character codes read from the most significant byte down.
constexpr uint32_t MakeTypeCode(const char (&s)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(s[3]));
}
std::string TypeCodeText(uint32_t code);

constexpr uint32_t kTypeNone = 0x3F3F3F3F; // '????'
constexpr uint32_t kTypeAll = 0x2A2A2A2A;  // '****'

// Kinds of converters.
constexpr uint32_t kKindFont = 0x466F6E74;  // 'Font'
constexpr uint32_t kKindFamily = 0x46616D6C; // 'Faml'
constexpr uint32_t kKindImage = 0x496D676E;  // 'Imgn'

// Capability flags and operation bits.
constexpr uint32_t kCanRead = 1;
constexpr uint32_t kCanWrite = 2;
constexpr uint32_t kHoldsSeveralFonts = 4;

// Save statuses.
constexpr int16_t kStatusOk = 0;
constexpr int16_t kStatusWrongDocument = -50;
constexpr int16_t kStatusAbandoned = -128;
constexpr int16_t kStatusWriteFailed = -20;

// String ids of the converters' common texts.
constexpr int32_t kStrReadingFont = 51574;
constexpr int32_t kStrSavingFont = 51575;

// The entry a format list copies.
struct SFormatRecord
{
    uint32_t creator = 0;
    uint32_t type = 0;
    char extensionCode[4] = {0, 0, 0, 0};
    uint16_t typeCount = 1;
    char name[256] = {};
    const uint32_t* types = nullptr; // the converter's creator, type and extension fields
};

// The collected error lines of one converter (the contents of its error window).
class CConverterErrorLog
{
public:
    static constexpr size_t kLimit = 8192;
    static constexpr const char* kSkippedLine = "*** Many mode error messages skipped";

    // Adds a line unless the log has stopped; false when nothing was added.
    bool AddLine(const std::string& fileName, const std::string& text);
    const std::string& GetText() const { return mText; }
    bool IsAccepting() const { return mAccepting; }

private:
    std::string mText;
    bool mAccepting = true;
};

class CDocumentStorage
{
public:
    CDocumentStorage(const std::string& formatName, uint32_t typeCode, const std::string& extension,
                     uint32_t flags);
    // With the texts loaded from the string table (falling back to the given literals).
    CDocumentStorage(int32_t formatNameId, uint32_t typeCode, int32_t extensionId, uint32_t flags,
                     const char* formatName, const char* extension);
    CDocumentStorage(const CDocumentStorage&) = delete;
    CDocumentStorage& operator=(const CDocumentStorage&) = delete;
    virtual ~CDocumentStorage();

    // Operations, in slot order.
    virtual int16_t GetFormatNumber() const { return 0; }
    virtual uint32_t GetExportConstraints(const CBmpFont* font, uint32_t typeCode);
    virtual bool CanPerform(uint32_t operations, LDocument* document);
    virtual bool RecognizeFile(const std::filesystem::path& path);
    // Lets go of what probing a file kept for a read that will not come
    // (no storage took the file).
    virtual void ForgetProbedFile() {}
    virtual bool IsFormat(uint32_t typeCode) const { return typeCode == mFormatTypes[1]; }
    virtual uint32_t TranslateFileType(uint32_t suggested, const std::filesystem::path& path);
    virtual bool IdentifiesByContent() const { return false; }
    virtual bool RequiresExtensionMatch() const { return false; }
    // True when the format is also read gzip-compressed (the extension then
    // followed by ".gz" in the Open dialog's patterns).
    virtual bool ReadsCompressedFiles() const { return false; }
    virtual bool ShouldReportErrors() const { return true; }
    virtual bool IsPrimaryFormat() const { return false; }
    virtual LDocument* OpenFile(CStorageManager& manager, const std::filesystem::path& path);
    virtual int16_t SaveDocument(const std::filesystem::path& path, LDocument* document);
    virtual bool AcceptsInChooser(int32_t, int32_t) { return true; }
    virtual bool DrawsChooserPreview(int32_t, int32_t) { return false; }
    // A new picture read from the file (the caller owns it); null for
    // converters of other documents. May throw a 16-bit error.
    virtual CPixMap* ReadPicture(const std::filesystem::path& path)
    {
        (void)path;
        return nullptr;
    }

    // Records the path and its file name with extension.
    void SetFileNameFromPath(const std::filesystem::path& path);
    const std::filesystem::path& GetCurrentPath() const { return mCurrentPath; }
    const std::string& GetCurrentFileName() const { return mCurrentFileName; }

    void BeginWaitCursor(int32_t total, int32_t captionId);
    // Adds a line to the converter's error log (and its window); while a
    // tally is open the tally takes it.
    void ReportError(const std::string& text);
    // Opens (or, given the previous one, restores) the tally of ReportError;
    // answers the one it replaces.
    StReportTally* ExchangeTally(StReportTally* tally) { return std::exchange(mTally, tally); }
    // The window was closed: the next error starts a fresh log.
    void CloseErrorLog();
    const CConverterErrorLog* GetErrorLog() const { return mErrorLog; }
    // A reader that showed the user why a file failed notes it, so that the
    // caller shows no second message for the same failure.
    void NoteFailureShown() { mFailureShown = true; }
    // Answers whether a failure was shown since the last call, and forgets it.
    bool TakeFailureShown()
    {
        const bool shown = mFailureShown;
        mFailureShown = false;
        return shown;
    }
    // A reader that knows why a file failed and showed nothing notes the
    // reason ("the unpacked font is too large"), for the caller's message.
    void NoteFailureReason(const std::string& reason) { mFailureReason = reason; }
    // The reason noted since the last call (empty when none), forgotten.
    std::string TakeFailureReason() { return std::exchange(mFailureReason, std::string()); }

    const std::string& GetFormatName() const { return mFormatName; }
    const std::string& GetExtension() const { return mExtension; }
    uint32_t GetTypeCode() const { return mFormatTypes[1]; }
    uint32_t GetFlags() const { return mFlags; }
    uint32_t GetKind() const { return mKind; }
    const SFormatRecord& GetFormatRecord() const { return mFormatRecord; }

    int32_t mProgressPosition = -1;

protected:
    void SetKind(uint32_t kind) { mKind = kind; }

private:
    void Init(const std::string& formatName, uint32_t typeCode, const std::string& extension, uint32_t flags);

    CConverterErrorLog* mErrorLog = nullptr;
    StReportTally* mTally = nullptr;
    bool mFailureShown = false;
    std::string mFailureReason;
    std::string mFormatName;
    std::string mExtension;
    std::filesystem::path mCurrentPath;
    std::string mCurrentFileName;
    uint32_t mFormatTypes[3] = {0, 0, 0}; // creator, type, extension code
    SFormatRecord mFormatRecord;
    uint32_t mFlags = 0;
    uint32_t mKind = 0;
};

// Ends the wait cursor begun by CDocumentStorage::BeginWaitCursor.
void SendEndWaitCursor();

// Pairs BeginWaitCursor with SendEndWaitCursor on every path.
class StWaitCursor
{
public:
    StWaitCursor(CDocumentStorage& storage, int32_t captionId) { storage.BeginWaitCursor(-1, captionId); }
    ~StWaitCursor() { SendEndWaitCursor(); }
    StWaitCursor(const StWaitCursor&) = delete;
    StWaitCursor& operator=(const StWaitCursor&) = delete;
};

// Shows a converter's error log to the user: called after each added line
// with the converter and its whole log. The application installs the window;
// without one the lines are only collected.
using ConverterErrorWindowHook = std::function<void(CDocumentStorage& converter, const std::string& text)>;
void SetConverterErrorWindowHook(ConverterErrorWindowHook hook);
