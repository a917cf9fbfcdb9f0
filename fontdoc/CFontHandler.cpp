#include "fontdoc/CFontHandler.h"

#include <cstdio>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "core/AppServices.h"
#include "core/CStorageManager.h"
#include "core/CTmpFileStream.h"
#include "core/LFile.h"
#include "fontdoc/CFontHandlersTable.h"
#include "formats/CFamilyFileConverter.h"
#include "formats/CFontFileConverter.h"
#include "outline/bridge/COutlineFont.h"

namespace
{
CStorageManager* gFontManager = nullptr;

std::string Replace(std::string text, const std::string& value)
{
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}
} // namespace

void CFontHandler::SetFontManager(CStorageManager* manager) { gFontManager = manager; }

CStorageManager* CFontHandler::GetFontManager()
{
    if (gFontManager)
        return gFontManager;
    TArray<CStorageManager*>* all = CStorageManager::AllManagers();
    return (all && all->GetCount() > 0) ? (*all)[1] : nullptr;
}

CFontHandler::CFontHandler(const std::string& name, const SFontLocation& location, uint32_t typeCode,
                           int16_t pixelSize, int16_t depth, bool gray, LDocument* document)
    : mLocation(location), mTypeCode(typeCode), mPixelSize(pixelSize), mDepth(depth), mGray(gray),
      mDocument(document)
{
    mName = name.empty() ? FormatSizeText() : name;
    BindConverters();
    if (CFontHandlersTable* table = CFontHandlersTable::Global())
        table->Add(this);
}

CFontHandler::CFontHandler(CBmpFont* font, const SFontLocation& location, uint32_t typeCode, bool createDocument)
    : mFont(font), mLocation(location), mTypeCode(typeCode)
{
    (void)createDocument; // documents come with the font document
    if (font)
    {
        mPixelSize = font->GetDimensions().GetPixelSize(false);
        mDepth = static_cast<int16_t>(font->GetDepth());
        mGray = font->IsGrayscale();
    }
    mName = FormatSizeText();
    BindConverters();
    if (CFontHandlersTable* table = CFontHandlersTable::Global())
        table->Add(this);
}

CFontHandler::~CFontHandler()
{
    if (CFontHandlersTable* table = CFontHandlersTable::Global())
        table->Remove(this);
}

void CFontHandler::BindConverters()
{
    CStorageManager* manager = GetFontManager();
    mReader = manager ? manager->FindStorage(mTypeCode, kCanRead) : nullptr;
    mWriter = manager ? manager->FindStorage(mTypeCode, kCanWrite) : nullptr;
}

bool CFontHandler::IsFamilyFile() const { return mReader && mReader->GetKind() == kKindFamily; }

uint32_t CFontHandler::GetTypeCode() const
{
    if (mWriter)
        return mWriter->GetTypeCode();
    return mReader ? mReader->GetTypeCode() : 0;
}

std::string CFontHandler::GetFormatName() const { return mReader ? mReader->GetFormatName() : "Unknown"; }

bool CFontHandler::HasOwnFile() const
{
    return !mLocation.path.empty() && !(mTypeCode == MakeTypeCode("ffil") && mLocation.fontId == -1);
}

bool CFontHandler::IsLocatedAt(const std::filesystem::path& path) const
{
    LFile file(mLocation.path);
    return file.PathEquals(path);
}

bool CFontHandler::IsAvailable() { return IsLoaded() || mTemp || (HasOwnFile() && mLocation.FileExists()); }

bool CFontHandler::LoadFromTemp()
{
    mTemp->SetPosition(0);
    mFont = std::make_unique<CBmpFont>(*mTemp);
    return true;
}

bool CFontHandler::Load(bool report)
{
    if (IsLoaded())
        return true;
    try
    {
        if (mTemp)
            return LoadFromTemp();
        mLocation.ClearCache();
        std::string message;
        if (!mLocation.FileExists())
            message = "Unknown file format.\nPixmarque doesn't know how to handle it.";
        else if (mReader && mReader->GetKind() == kKindFont)
            mFont.reset(static_cast<CFontFileConverter*>(mReader)->ImportForHandler(*this));
        else if (mReader && mReader->GetKind() == kKindFamily)
            mFont.reset(static_cast<CFamilyFileConverter*>(mReader)->OpenAsSingleFont(*this));
        else
            message = "Unknown file type.\nPixmarque doesn't know how to handle this type of file.";
        if (!mFont && message.empty())
            message = "Unknown file format.\nPixmarque doesn't know how to handle it.";
        if (!mFont && report)
            ShowMessageBox(0, message, kStrCaption, kMbIconStop);
        if (mFont)
            SetSizeInfo(mFont->GetDimensions().GetPixelSize(false), static_cast<int16_t>(mFont->GetDepth()),
                        mFont->IsGrayscale());
        return mFont != nullptr;
    }
    catch (...)
    {
        return false;
    }
}

bool CFontHandler::EnsureLoaded(std::string* errors)
{
    if (Load(true))
        return true;
    if (errors)
    {
        char line[1200];
        if (HasDocument() || mLocation.FileExists())
            std::snprintf(line, sizeof line, "Cannot load the font '%s' (ID=%d) from the file '%s'\n", mName.c_str(),
                          mLocation.fontId, mLocation.path.string().c_str());
        else
            std::snprintf(line, sizeof line, "Cannot find the font file '%s'\n", mLocation.path.string().c_str());
        *errors += line;
    }
    return false;
}

void CFontHandler::StoreBitmapToTemp(CBmpFont* font, bool keep)
{
    if (!mTemp)
        mTemp = std::make_unique<CTmpFileStream>();
    mTemp->SetLength(0);
    mTemp->SetPosition(0);
    if (keep)
    {
        if (mFont.get() != font)
            mFont.reset(font);
    }
    else if (font)
        font->Write(*mTemp);
    if (font)
        SetSizeInfo(font->GetDimensions().GetPixelSize(false), static_cast<int16_t>(font->GetDepth()),
                    font->IsGrayscale());
}

void CFontHandler::UnloadFont()
{
    if (!mFont)
        return;
    StoreBitmapToTemp(mFont.get(), false);
    mFont.reset();
}

int32_t CFontHandler::ReleaseFont(bool store)
{
    if (mDocument)
        return 1;
    try
    {
        if (mFont && store)
            StoreBitmapToTemp(mFont.get(), false);
        mFont.reset();
        return 1;
    }
    catch (...)
    {
        return 0;
    }
}

CBmpFont* CFontHandler::TakeBitmapFont() { return mFont.release(); }

void CFontHandler::SetFont(CBmpFont* font) { mFont.reset(font); }

void CFontHandler::SetSizeInfo(int16_t pixelSize, int16_t depth, bool gray)
{
    if (pixelSize == mPixelSize && depth == mDepth && gray == mGray)
        return;
    const bool captionName = mName == FormatSizeText();
    mPixelSize = pixelSize;
    mDepth = depth;
    mGray = gray;
    if (captionName)
        mName = FormatSizeText();
}

void CFontHandler::Relocate(const std::filesystem::path& path, uint32_t typeCode)
{
    mLocation.Set(path, mLocation.secondaryId, -1, 0);
    mTypeCode = typeCode;
    BindConverters();
}

bool CFontHandler::SaveFont(uint32_t typeCode)
{
    if (!mFont)
        return false;
    CStorageManager* manager = GetFontManager();
    CDocumentStorage* writer = typeCode ? (manager ? manager->FindStorage(typeCode, kCanWrite) : nullptr) : mWriter;
    int16_t status = kStatusWriteFailed;
    std::string reason;
    if (writer && writer->GetKind() == kKindFont)
    {
        auto* converter = static_cast<CFontFileConverter*>(writer);
        status = converter->ExportFile(*this);
        reason = converter->GetLastExportError();
    }
    else if (writer && writer->GetKind() == kKindFamily)
        status = static_cast<CFamilyFileConverter*>(writer)->SaveFontAsFamily(*this, false);
    if (status == 0)
        return true;
    std::string text = Replace("Cannot save the font to the file '%s'.", mLocation.path.string());
    if (!reason.empty())
        text += "\n" + reason;
    ShowMessageBox(0, text, kStrCaption, kMbIconStop);
    return false;
}

std::string CFontHandler::FormatSizeText(bool outline, int32_t pixelSize, int32_t depth, bool gray)
{
    char text[96];
    if (outline)
        return "Outline";
    if (depth <= 1)
        std::snprintf(text, sizeof text, "%d Pixels", pixelSize);
    else if (depth <= 8)
        std::snprintf(text, sizeof text, "%d Pixels, %d %s", pixelSize, 1 << depth, gray ? "Grays" : "Colors");
    else if (depth == 16)
        std::snprintf(text, sizeof text, "%d Pixels, Thousands Colors", pixelSize);
    else if (depth == 32)
        std::snprintf(text, sizeof text, "%d Pixels, Millions Colors", pixelSize);
    else
        return std::string();
    return text;
}

std::string CFontHandler::FormatSizeText() const
{
    return FormatSizeText(mLocation.IsOutline(), mPixelSize, mDepth, mGray);
}

std::string CFontHandler::FormatTitle() const
{
    const std::string family = mFont ? mFont->GetNaming().FAMILY_NAME : std::string();
    const uint32_t style = mFont ? static_cast<uint32_t>(mFont->GetStyle().MAC_FONT_STYLE) : 0;
    return family + StyleNames(style, true, false) + " " + FormatSizeText();
}

std::string CFontHandler::StyleNames(uint32_t bits, bool longForm, bool markPlain)
{
    static const char* const kLong[] = {" Bold", " Italic", " Underline", " Outline", " Shadow", " Condense", " Extend"};
    static const char kShort[] = "BIUOSCE";
    bits &= 0xFFFF;
    if (bits == 0)
        return longForm ? " Plain" : (markPlain ? " P" : "");
    std::string text = longForm ? "" : " ";
    for (int i = 0; i < 7; ++i)
        if (bits & (1u << i))
        {
            if (longForm)
                text += kLong[i];
            else
                text += kShort[i];
        }
    if (longForm && (bits & 0xFF80))
    {
        char extra[32];
        std::snprintf(extra, sizeof extra, " Others (0x%.2x)", bits & 0xFF80);
        text += extra;
    }
    return text;
}

std::string CFontHandler::StyleCodes(uint32_t bits)
{
    static const char* const kCodes[] = {"Bol", "Ita", "Und", "Out", "Sha", "Con", "Ext"};
    bits &= 0xFFFF;
    std::string text;
    for (int i = 0; i < 7; ++i)
        if (bits & (1u << i))
            text += kCodes[i];
    if (bits & 0xFF80)
    {
        char extra[16];
        std::snprintf(extra, sizeof extra, "%.3x", bits & 0xFF80);
        text += extra;
    }
    return text;
}

std::string CFontHandler::MakeFileNameBase(bool outline, int32_t depth, int32_t pixelSize, const std::string& family,
                                           uint32_t styleBits, int32_t limit)
{
    std::string suffix = StyleCodes(styleBits);
    if (!outline)
    {
        char size[32];
        if (depth > 1)
            std::snprintf(size, sizeof size, " %d %d", pixelSize, depth);
        else
            std::snprintf(size, sizeof size, " %d", pixelSize);
        suffix += size;
    }
    std::string name = family.substr(0, 255);
    if (limit > 0 && static_cast<int32_t>(name.size() + suffix.size()) > limit)
    {
        const int32_t cut = limit - static_cast<int32_t>(suffix.size());
        if (cut > 0 && cut < static_cast<int32_t>(name.size()))
            name.resize(static_cast<size_t>(cut));
    }
    return name + suffix;
}
