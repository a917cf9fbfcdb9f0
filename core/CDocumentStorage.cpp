/*
 * Holds a converter's registration data, its current file and its error messages, with default
 * operations for derived converters to override. Both constructors go through Init, which fills
 * the format record. ReportError sends a message to the open tally if there is one, otherwise to a
 * log created on first need, whose whole text then goes to the window hook. The hook is shared by
 * the whole process, while log and tally belong to one converter.
 */
#include "core/CDocumentStorage.h"
#include "core/StReportTally.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/AppServices.h"
#include "core/TextUtilities.h"

namespace
{
ConverterErrorWindowHook& ErrorWindowHook()
{
    // Built on first use, so a hook can be installed even during another file's static
    // initialisation.
    static ConverterErrorWindowHook hook;
    return hook;
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string LoadText(int32_t id, const char* fallback)
{
    const char* text = LoadStringIntoSharedCString(id);
    // A null or empty string falls back to the literal, and a null literal to empty text.
    if (text && *text)
        return text;
    return fallback ? fallback : "";
}
} // namespace

std::string TypeCodeText(uint32_t code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[static_cast<size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

void SetConverterErrorWindowHook(ConverterErrorWindowHook hook) { ErrorWindowHook() = std::move(hook); }

bool CConverterErrorLog::AddLine(const std::string& fileName, const std::string& text)
{
    if (!mAccepting)
        return false;
    std::string line;
    // The size is tested before adding, so a log of exactly 8192 bytes still takes one more line.
    // The first call beyond that adds the notice instead and returns true, so the notice is shown
    // too; later calls return false.
    if (mText.size() > kLimit)
    {
        line = kSkippedLine;
        mAccepting = false;
    }
    else
        line = fileName + " : " + text;
    mText += line;
    mText += "\r\n";
    return true;
}

CDocumentStorage::CDocumentStorage(const std::string& formatName, uint32_t typeCode, const std::string& extension,
                                   uint32_t flags)
{
    Init(formatName, typeCode, extension, flags);
}

CDocumentStorage::CDocumentStorage(int32_t formatNameId, uint32_t typeCode, int32_t extensionId, uint32_t flags,
                                   const char* formatName, const char* extension)
{
    Init(LoadText(formatNameId, formatName), typeCode, LoadText(extensionId, extension), flags);
}

void CDocumentStorage::Init(const std::string& formatName, uint32_t typeCode, const std::string& extension,
                            uint32_t flags)
{
    mFormatName = formatName;
    mExtension = LowerAscii(extension);
    uint32_t extCode = 0;
    for (size_t i = 0; i < 4; ++i)
    {
        // Short extensions are padded with zero bytes and long ones cut to four: "ttf" gives
        // 0x74746600.
        const char c = i < mExtension.size() ? mExtension[i] : 0;
        mFormatRecord.extensionCode[i] = c;
        extCode = (extCode << 8) | static_cast<unsigned char>(c);
    }
    mFormatTypes[0] = 0;
    mFormatTypes[1] = typeCode;
    mFormatTypes[2] = extCode;
    mFlags = flags;
    mKind = 0;
    mFormatRecord.creator = 0;
    mFormatRecord.type = typeCode;
    mFormatRecord.typeCount = 1;
    const size_t n = std::min<size_t>(formatName.size(), 255);
    std::memcpy(mFormatRecord.name, formatName.data(), n);
    mFormatRecord.name[n] = 0;
    // Points into this object, so a copied record's types are valid only while the converter
    // lives.
    mFormatRecord.types = mFormatTypes;
}

CDocumentStorage::~CDocumentStorage() { delete mErrorLog; }

uint32_t CDocumentStorage::GetExportConstraints(const CBmpFont*, uint32_t) { return 0; }

bool CDocumentStorage::CanPerform(uint32_t, LDocument*) { return true; }

bool CDocumentStorage::RecognizeFile(const std::filesystem::path&) { return false; }

uint32_t CDocumentStorage::TranslateFileType(uint32_t suggested, const std::filesystem::path&) { return suggested; }

LDocument* CDocumentStorage::OpenFile(CStorageManager&, const std::filesystem::path& path)
{
    SetFileNameFromPath(path);
    return nullptr;
}

int16_t CDocumentStorage::SaveDocument(const std::filesystem::path&, LDocument*) { return 0; }

void CDocumentStorage::SetFileNameFromPath(const std::filesystem::path& path)
{
    mCurrentPath = path;
    mCurrentFileName = path.filename().string();
}

void CDocumentStorage::BeginWaitCursor(int32_t, int32_t)
{
    mProgressPosition = -1;
    SendProgressMessage(kProgressBeginWait, 0);
}

void SendEndWaitCursor() { SendProgressMessage(kProgressEndWait, 0); }

void CDocumentStorage::ReportError(const std::string& text)
{
    if (!ShouldReportErrors())
        return;
    // The tally gets the bare text, without the file name, and both log and hook are bypassed.
    if (mTally)
    {
        mTally->Collect(text);
        return;
    }
    if (!mErrorLog)
        mErrorLog = new CConverterErrorLog;
    if (!mErrorLog->AddLine(mCurrentFileName, text))
        return;
    if (ErrorWindowHook())
        ErrorWindowHook()(*this, mErrorLog->GetText());
}

void CDocumentStorage::CloseErrorLog()
{
    delete mErrorLog;
    // ReportError tests this pointer to create a new log, and the destructor deletes it again.
    mErrorLog = nullptr;
}
