#pragma once
// The base of the formats that hold one font per file: reading and writing a
// font through a file stream, the export-constraint check and its texts.
// Every save goes through the safe-replace writer: the new file is complete
// and flushed before it replaces the old one, and a failed save leaves the
// old file as it was.
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/CDocumentStorage.h"
#include "formats/CFontHandlerLink.h"
#include "formats/SFontLocation.h"

class LStream;
class CBmpFont;
class CSafeFileWriter;
class CEncodedGlyphsTable;
class GlyphIndexesArray;
struct SFontNamingInfo;
class CStyleInfo;

// Export constraint bits.
constexpr uint32_t kNeedNames = 0x1;
constexpr uint32_t kNeedEncoded = 0x2;
constexpr uint32_t kNeedUnicode = 0x4;
constexpr uint32_t kNeedUniqueUnicode = 0x20;
constexpr uint32_t kNeedCodePageRange = 0x40;
constexpr uint32_t kAddDefaultChar = 0x80;
constexpr uint32_t kNeedSize255 = 0x100;
constexpr uint32_t kNeedDepth1 = 0x200;
constexpr uint32_t kNeedDepth4 = 0x400;
constexpr uint32_t kNeedDepth8 = 0x800;
constexpr uint32_t kNeedGrayscale = 0x1000;
constexpr uint32_t kNeedNotEmpty = 0x4000;
constexpr uint32_t kDefaultCharNone = 0x8000;
constexpr uint32_t kInternalError = 0x80000000;

// Export statuses of single-font converters.
constexpr int16_t kStatusNoFont = 3515;
constexpr int16_t kStatusWriteRestored = 2007;
constexpr int16_t kStatusNotThisFormat = 3519;

// Import warnings: false when the user asked for quiet mode.
void SetImportWarningsOption(bool report);
bool ImportWarningsOption();

class CFontFileConverter : public CDocumentStorage
{
public:
    CFontFileConverter(const std::string& formatName, uint32_t typeCode, const std::string& extension,
                       uint32_t flags);
    CFontFileConverter(int32_t formatNameId, uint32_t typeCode, int32_t extensionId, uint32_t flags,
                       const char* formatName, const char* extension);

    bool CanPerform(uint32_t operations, LDocument* document) override;
    bool RecognizeFile(const std::filesystem::path& path) override;
    void ForgetProbedFile() override;
    bool ShouldReportErrors() const override { return ImportWarningsOption(); }

    // A buffered stream on the current location's path, or null.
    virtual LStream* OpenInputStream();
    // A safe-replace writer on the current location's path (the target is
    // untouched until it commits).
    virtual CSafeFileWriter* OpenOutputStream();
    virtual void CloseStream(LStream* stream);
    // Reads one font; null or an exception when the file is not readable.
    virtual CBmpFont* ReadFont(LStream& stream);
    // Writes one font; every failure throws.
    virtual void WriteFont(LStream& stream, CBmpFont& font, int32_t saveValue);
    virtual int32_t GetReadTitleId() const { return kStrReadingFont; }
    virtual int32_t GetWriteTitleId() const { return kStrSavingFont; }
    virtual CBmpFont* ImportFile(SFontLocation& location, CFontHandlerLink* handler);
    virtual bool IdentifyStream(LStream& stream);
    // 0, kStatusNoFont, or kStatusWriteRestored (the old file is unchanged).
    virtual int16_t ExportFile(CFontHandlerLink& handler);

    CBmpFont* ImportForHandler(CFontHandlerLink& handler) { return ImportFile(handler.GetLocation(), &handler); }
    // Reads or writes a font at a path without a handler.
    CBmpFont* ImportPath(const std::filesystem::path& path);
    int16_t ExportFont(const std::filesystem::path& path, CBmpFont& font, int32_t saveValue = 0);
    // The reason of the last failed export (empty when it succeeded).
    const std::string& GetLastExportError() const { return mLastExportError; }

    SFontLocation* GetCurrentLocation() const { return mCurrentLocation; }
    CFontHandlerLink* GetCurrentHandler() const { return mCurrentHandler; }

    // Fills the problem mask and the lists of passing and failing glyphs.
    static void CheckExportConstraints(uint32_t mask, CBmpFont& font, uint32_t& problems,
                                       CEncodedGlyphsTable& table, GlyphIndexesArray& passing,
                                       GlyphIndexesArray& failing, const SFontNamingInfo& naming,
                                       const CStyleInfo& style);
    static void FormatExportProblems(uint32_t problems, std::string& text);
    static void FormatExportAdvice(uint32_t problems, std::string& text);

protected:
    void SetCurrent(SFontLocation* location, CFontHandlerLink* handler)
    {
        mCurrentLocation = location;
        mCurrentHandler = handler;
    }
    int16_t WriteToTarget(CBmpFont& font, int32_t saveValue);

private:
    SFontLocation mOwnLocation;
    SFontLocation* mCurrentLocation = nullptr;
    CFontHandlerLink* mCurrentHandler = nullptr;
    std::string mLastExportError;
};

// True for the Macintosh font file types 'ffil', 'FFIL' and 'tfil'.
bool IsMacFontFileType(uint32_t typeCode);

// Writes a block and throws the write error when it does not all reach the stream.
void WriteChecked(LStream& stream, const void* data, int32_t count);
