/*
 * Loads, stores and saves a font held as either a bitmap or an outline object; the location's kind
 * decides which of the two pointers counts as the loaded font. The constructors set the size data
 * and name, look up converters for the type code and then enter the handler in the global table,
 * which the destructor leaves again. Load takes the temporary stream before the file, so unsaved
 * state wins over the disk, and unloading writes the font to that stream before dropping it. The
 * remaining functions build captions, style strings and file names from size, depth and style
 * bits.
 */
#include "fontdoc/CFontHandler.h"

#include <cstdio>
#include <optional>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "core/AppServices.h"
#include "core/CStorageManager.h"
#include "core/CTmpFileStream.h"
#include "core/Errors.h"
#include "core/LDocument.h"
#include "core/LFile.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocumentHooks.h"
#include "fontdoc/CFontHandlersTable.h"
#include "formats/CompressedFontFile.h"
#include "formats/CFamilyFileConverter.h"
#include "formats/CFontFileConverter.h"
#include "formats/CPQBConverter.h"
#include "outline/bridge/COutlineFont.h"

namespace
{
// Not deleted here. While it is null, GetFontManager falls back to the list of existing managers.
CStorageManager* gFontManager = nullptr;
uint32_t gDefaultFontType = kTypePQB;

// Fills the first %s only; a text without the placeholder comes back unchanged.
std::string Replace(std::string text, const std::string& value)
{
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}
} // namespace

void CFontHandler::SetFontManager(CStorageManager* manager) { gFontManager = manager; }

void CFontHandler::SetDefaultFontType(uint32_t typeCode) { gDefaultFontType = typeCode; }

uint32_t CFontHandler::GetDefaultFontType() { return gDefaultFontType; }

// A null font throws. The location gets an empty path and the font's own id, so HasOwnFile is
// false and the font lives in memory until it is relocated.
CFontHandler* CFontHandler::CreateForFont(CBmpFont* font, bool createDocument)
{
    if (!font)
        ThrowAssert();
    const SFontLocation location(std::filesystem::path(), static_cast<int32_t>(font->id), -1, 0);
    return new CFontHandler(font, location, gDefaultFontType, createDocument);
}

CStorageManager* CFontHandler::GetFontManager()
{
    if (gFontManager)
        return gFontManager;
    TArray<CStorageManager*>* all = CStorageManager::AllManagers();
    return (all && all->GetCount() > 0) ? (*all)[1] : nullptr;
}

// Nothing is read from disk here: size, depth and gray are the caller's word until Load replaces
// them with the values of the real font. An empty name becomes the size caption, which SetSizeInfo
// later recognises and keeps up to date.
CFontHandler::CFontHandler(const std::string& name, const SFontLocation& location, uint32_t typeCode,
                           int16_t pixelSize, int16_t depth, bool gray, LDocument* document)
    : mLocation(location), mTypeCode(typeCode), mPixelSize(pixelSize), mDepth(depth), mGray(gray),
      mDocument(document)
{
    mName = name.empty() ? FormatSizeText() : name;
    BindConverters();
    Register();
}

// A null font is accepted and leaves the default size data, 0 pixels at depth 1. The handler is
// bound and registered before the document is made, because the document service receives a
// handler that must be ready for use.
CFontHandler::CFontHandler(CBmpFont* font, const SFontLocation& location, uint32_t typeCode, bool createDocument)
    : mFont(font), mLocation(location), mTypeCode(typeCode)
{
    if (font)
    {
        mPixelSize = font->GetDimensions().GetPixelSize(false);
        mDepth = static_cast<int16_t>(font->GetDepth());
        mGray = font->IsGrayscale();
    }
    mName = FormatSizeText();
    BindConverters();
    Register();
    // Creating the document may already have attached it to this handler; the test of mDocument
    // keeps it from being attached a second time.
    if (createDocument)
        if (LDocument* document = FontDocServices().CreateFontDocument(*this); document && !mDocument)
            SetDocument(document);
}

CFontHandler::CFontHandler(COutlineFont* font, const SFontLocation& location, uint32_t typeCode)
    : mOutline(font), mLocation(location), mTypeCode(typeCode), mDepth(0)
{
    // The outline font's kind decides when the location does not name one.
    if (font && !mLocation.IsOutline() && font->GetKindFlags() >= kLocationOutlineSfnt)
        mLocation.kind = font->GetKindFlags();
    mName = FormatSizeText();
    BindConverters();
    Register();
}

namespace
{
// Throws the int16_t code itself, so a handler that wants the value must catch that type. Zero
// means the write succeeded.
void CheckWrite(int16_t error)
{
    if (error)
        throw error;
}
} // namespace

// Reads the fields in the order WriteToStream writes them: name, pixel size, depth, gray flag,
// font flag, then the outline flag and the font. Registration comes last, so a stream that throws
// halfway leaves no entry in the table for an object that was never completed.
CFontHandler::CFontHandler(LStream& stream) : mTypeCode(kTypeScrap)
{
    stream.ReadCString(mName);
    int16_t pixelSize = 0, depth = 0;
    uint8_t gray = 0, hasFont = 0;
    stream.ReadInt16(pixelSize);
    stream.ReadInt16(depth);
    stream.ReadUInt8(gray);
    stream.ReadUInt8(hasFont);
    // Both flags are written as 0 or 1 only, so another value means the stream is out of step or
    // damaged, and reading stops before a font is built from it.
    if (gray > 1 || hasFont > 1)
        ThrowReadError();
    mPixelSize = pixelSize;
    mDepth = depth;
    mGray = gray != 0;
    if (hasFont)
    {
        uint8_t outline = 0;
        stream.ReadUInt8(outline);
        if (outline > 1)
            ThrowReadError();
        if (outline)
        {
            mOutline = std::make_unique<COutlineFont>(stream);
            const int32_t kind = mOutline->GetKindFlags();
            if (kind < kLocationOutlineSfnt)
                ThrowReadError();
            // The kind has to be copied into the location, since IsLoaded and the store functions
            // choose between the two font pointers by it. Size and depth have no meaning for an
            // outline and are zeroed.
            mLocation.kind = kind;
            mPixelSize = mDepth = 0;
            mGray = false;
        }
        else
            mFont = std::make_unique<CBmpFont>(stream);
    }
    BindConverters();
    Register();
}

// The order and width of the fields must match the stream constructor. Any write error is thrown,
// and the font then stays in memory because the release at the end is not reached.
void CFontHandler::WriteToStream(LStream& stream)
{
    stream.WriteCString(mName);
    CheckWrite(stream.GetWriteError());
    CheckWrite(stream.WriteInt16(mPixelSize));
    CheckWrite(stream.WriteInt16(mDepth));
    CheckWrite(stream.WriteUInt8(mGray ? 1 : 0));
    // The font may still be in its file or in the temporary stream, so it is loaded first. If that
    // fails, a 0 flag is written and the form ends there, which the stream constructor reads as a
    // handler without a font.
    const bool hasFont = EnsureLoaded(nullptr);
    CheckWrite(stream.WriteUInt8(hasFont ? 1 : 0));
    if (hasFont)
    {
        const bool outline = mLocation.IsOutline();
        CheckWrite(stream.WriteUInt8(outline ? 1 : 0));
        if (outline)
            mOutline->Write(stream);
        else
            mFont->Write(stream);
        CheckWrite(stream.GetWriteError());
    }
    // A font that lives only in memory keeps its state in the temporary stream.
    ReleaseKeepingState();
}

CFontHandler::~CFontHandler()
{
    *mAlive = false;
    // A document still attached (the table going at exit) must not call back.
    if (auto* hooks = dynamic_cast<CFontDocumentHooks*>(mDocument))
        hooks->ForgetHandler();
    // The font object belongs to another handler; letting go of the pointers stops the unique_ptr
    // members from deleting it when this body ends.
    if (mSharedFont)
    {
        (void)mFont.release();
        (void)mOutline.release();
    }
    if (CFontHandlersTable* table = CFontHandlersTable::Global())
        table->Remove(this);
}

void CFontHandler::Register()
{
    if (CFontHandlersTable* table = CFontHandlersTable::Global())
        table->Add(this);
}

// Must run again after mTypeCode changes, or the reader and writer stay those of the old format.
// Either one is null when no manager or no matching converter is found.
void CFontHandler::BindConverters()
{
    CStorageManager* manager = GetFontManager();
    mReader = manager ? manager->FindStorage(mTypeCode, kCanRead) : nullptr;
    mWriter = manager ? manager->FindStorage(mTypeCode, kCanWrite) : nullptr;
}

bool CFontHandler::IsFamilyFile() const { return mReader && mReader->GetKind() == kKindFamily; }

// Answers with the code of the bound converter, the writer before the reader, not with mTypeCode.
// Without a converter the answer is 0, even if mTypeCode is set.
uint32_t CFontHandler::GetTypeCode() const
{
    if (mWriter)
        return mWriter->GetTypeCode();
    return mReader ? mReader->GetTypeCode() : 0;
}

std::string CFontHandler::GetFormatName() const { return mReader ? mReader->GetFormatName() : "Unknown"; }

// A path alone is not enough: with type 'ffil' and font id -1 the location names no single font in
// the file, so the handler counts as having no file of its own.
bool CFontHandler::HasOwnFile() const
{
    return !mLocation.path.empty() && !(mTypeCode == MakeTypeCode("ffil") && mLocation.fontId == -1);
}

bool CFontHandler::CanSaveInPlace() const { return mWriter && !HasCompressedFontName(mLocation.path); }

bool CFontHandler::IsLocatedAt(const std::filesystem::path& path) const
{
    LFile file(mLocation.path);
    return file.PathEquals(path);
}

bool CFontHandler::IsAvailable() { return IsLoaded() || mTemp || (HasOwnFile() && mLocation.FileExists()); }

namespace
{
constexpr const char* kTextUnknownFormat = "Unknown file format.\nPixmarque doesn't know how to handle it.";
constexpr const char* kTextUnknownType = "Unknown file type.\nPixmarque doesn't know how to handle this type of file.";

// Every location kind other than Type 1 is opened as sfnt.
int16_t OutlineKindOf(int32_t locationKind)
{
    return locationKind == kLocationOutlineType1 ? COutlineFont::kKindType1 : COutlineFont::kKindSfnt;
}
} // namespace

// The stream is rewound because writing left its position at the end. It is kept after the read,
// and the location's kind must be the same as when the font was stored, as it selects the class
// that parses the data.
bool CFontHandler::LoadFromTemp()
{
    mTemp->SetPosition(0);
    if (mLocation.IsOutline())
        mOutline = std::make_unique<COutlineFont>(*mTemp);
    else
        mFont = std::make_unique<CBmpFont>(*mTemp);
    return true;
}

// Asks again after a file of an unknown format, until the user picks a usable one or cancels. Sets
// relocated only when another file was chosen, so that Load can mark the projects that refer to it
// as changed.
bool CFontHandler::LocateFile(bool& relocated)
{
    mLocation.ClearCache();
    if (mLocation.FileExists())
        return true;
    CStorageManager* manager = GetFontManager();
    for (;;)
    {
        const std::optional<std::filesystem::path> chosen = FontDocServices().LocateFontFile(mLocation.path);
        if (!chosen)
            return false;
        CDocumentStorage* converter = manager ? manager->FindStorageForFile(*chosen) : nullptr;
        if (converter && (converter->GetKind() == kKindFamily || converter->GetKind() == kKindFont))
        {
            // Only the path changes; the ids and the kind are kept, so the same font is looked for
            // inside the new file. The type code and both converters follow the chosen file's
            // format.
            mLocation.Set(*chosen, mLocation.secondaryId, mLocation.fontId, mLocation.kind);
            mTypeCode = converter->GetTypeCode();
            mReader = converter;
            mWriter = manager->FindStorage(mTypeCode, kCanWrite);
            relocated = true;
            return true;
        }
        ShowMessageBox(0, kTextUnknownFormat, kStrCaption, kMbIconStop);
    }
}

// Returns at once for a loaded font, so it can be called before each use. Exceptions do not leave
// it: they end as false without a message from here, whereas a converter that simply returns no
// font leads to a message box when report is set.
bool CFontHandler::Load(bool report)
{
    if (IsLoaded())
        return true;
    bool relocated = false;
    try
    {
        if (mTemp)
            return LoadFromTemp();
        if (!LocateFile(relocated))
            return false;
        const bool outline = mLocation.IsOutline();
        std::string message;
        // Clears a flag left by an earlier read, so that the test after this load speaks of this
        // failure alone.
        if (mReader)
            mReader->TakeFailureShown();
        if (outline)
        {
            // The outline file is held as it is, whatever converter its type names
            // (the sfnt type of a held outline font belongs to a family converter).
            // Of a font collection, the face its index in the file names.
            mOutline = std::make_unique<COutlineFont>(mLocation.path, OutlineKindOf(mLocation.kind), mLocation.fontId);
        }
        else if (mReader && mReader->GetKind() == kKindFont)
            mFont.reset(static_cast<CFontFileConverter*>(mReader)->ImportForHandler(*this));
        else if (mReader && mReader->GetKind() == kKindFamily)
            mFont.reset(static_cast<CFamilyFileConverter*>(mReader)->OpenAsSingleFont(*this));
        else
            message = kTextUnknownType;
        // The object exists even if the file gave it nothing, so the pointer alone would make
        // IsLoaded true; an outline without data is dropped to count as a failed load.
        if (mOutline && !mOutline->HasData())
            mOutline.reset();
        if (!IsLoaded())
        {
            // Still empty when a converter or the outline reader ran but produced no font; the
            // unknown type text is set only when no reader fitted.
            if (message.empty())
                message = kTextUnknownFormat;
            // A reader that showed its own message for the failure is not echoed.
            if (report && !(mReader && mReader->TakeFailureShown()))
                ShowMessageBox(0, message, kStrCaption, kMbIconStop);
        }
        else if (mFont)
            SetSizeInfo(mFont->GetDimensions().GetPixelSize(false), static_cast<int16_t>(mFont->GetDepth()),
                        mFont->IsGrayscale());
        if (relocated)
            MarkProjectsChanged(true);
        return IsLoaded();
    }
    catch (...)
    {
        // The new location was already accepted before the read failed, so the projects still need
        // to record it.
        if (relocated)
            MarkProjectsChanged(true);
        return false;
    }
}

// Load shows its own message box; the text added here is for callers that gather errors for
// several fonts, hence appended with a line end.
bool CFontHandler::EnsureLoaded(std::string* errors)
{
    if (Load(true))
        return true;
    if (errors)
    {
        const std::string path = mLocation.path.string();
        if (HasDocument() || mLocation.FileExists())
            *errors += "Cannot load the font '" + mName + "' (ID=" + std::to_string(mLocation.fontId) +
                       ") from the file '" + path + "'\n";
        else
            *errors += "Cannot find the font file '" + path + "'\n";
    }
    return false;
}

// Empties an existing stream instead of making a new one, so a shorter font leaves no old bytes
// behind it.
CTmpFileStream& CFontHandler::ResetTemp()
{
    if (!mTemp)
        mTemp = std::make_unique<CTmpFileStream>();
    mTemp->SetLength(0);
    mTemp->SetPosition(0);
    return *mTemp;
}

// With keep the handler takes ownership of the font and the stream stays empty; without it the
// font is written and remains the caller's. The pointer comparison matters because resetting mFont
// to the object it already holds would delete that object.
void CFontHandler::StoreBitmapToTemp(CBmpFont* font, bool keep)
{
    CTmpFileStream& temp = ResetTemp();
    if (keep)
    {
        if (mFont.get() != font)
            mFont.reset(font);
    }
    else if (font)
    {
        font->Write(temp);
        CheckWrite(temp.GetWriteError());
    }
    if (font)
        SetSizeInfo(font->GetDimensions().GetPixelSize(false), static_cast<int16_t>(font->GetDepth()),
                    font->IsGrayscale());
}

void CFontHandler::StoreOutlineToTemp(COutlineFont* font)
{
    CTmpFileStream& temp = ResetTemp();
    if (font)
    {
        font->Write(temp);
        CheckWrite(temp.GetWriteError());
    }
}

// Unlike ReleaseFont it does not look for a document and lets a write error through. Storing comes
// before the resets, so a failed write leaves the font in memory.
void CFontHandler::UnloadFont()
{
    if (mSharedFont)
        return;
    if (mFont && !mLocation.IsOutline())
        StoreBitmapToTemp(mFont.get(), false);
    else if (mOutline && mLocation.IsOutline())
        StoreOutlineToTemp(mOutline.get());
    mFont.reset();
    mOutline.reset();
}

// Returns 1 also when a document or a shared font keeps the object in place, so 1 does not prove
// that memory was freed. 0 means storing threw, and the font is then still loaded.
int32_t CFontHandler::ReleaseFont(bool store)
{
    if (mDocument || mSharedFont)
        return 1;
    try
    {
        if (store)
        {
            if (mFont && !mLocation.IsOutline())
                StoreBitmapToTemp(mFont.get(), false);
            else if (mOutline && mLocation.IsOutline())
                StoreOutlineToTemp(mOutline.get());
        }
        mFont.reset();
        mOutline.reset();
        return 1;
    }
    catch (...)
    {
        return 0;
    }
}

// Ownership passes to the caller and the handler is left without a bitmap. Null is returned for an
// outline or for a font that another handler owns.
CBmpFont* CFontHandler::TakeBitmapFont()
{
    return (mLocation.IsOutline() || mSharedFont) ? nullptr : mFont.release();
}

void CFontHandler::SetFont(CBmpFont* font) { mFont.reset(font); }

void CFontHandler::SetOutlineFont(COutlineFont* font) { mOutline.reset(font); }

void CFontHandler::SetSizeInfo(int16_t pixelSize, int16_t depth, bool gray)
{
    if (pixelSize == mPixelSize && depth == mDepth && gray == mGray)
        return;
    // Must be tested before the fields change. At depth 1 a font named "12 Pixels" that grows to
    // 14 is renamed "14 Pixels", while a name that differs from the caption stays.
    const bool captionName = mName == FormatSizeText();
    mPixelSize = pixelSize;
    mDepth = depth;
    mGray = gray;
    if (captionName)
        mName = FormatSizeText();
    RedrawProjectViews();
}

// Font id -1 and kind 0 drop the old place inside a file, and the secondary id is kept. A font in
// memory is not touched, nor is anything written.
void CFontHandler::Relocate(const std::filesystem::path& path, uint32_t typeCode)
{
    mLocation.Set(path, mLocation.secondaryId, -1, 0);
    mTypeCode = typeCode;
    BindConverters();
}

// Handles bitmap fonts only and returns false without a message when none is loaded.
bool CFontHandler::SaveFont(uint32_t typeCode)
{
    if (!mFont)
        return false;
    CStorageManager* manager = GetFontManager();
    CDocumentStorage* writer = typeCode ? (manager ? manager->FindStorage(typeCode, kCanWrite) : nullptr) : mWriter;
    // Starts as a failure so that a missing writer, or one of another kind, is reported like a
    // failed write.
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

// Depths 2 to 8 give the number of values, so 12 pixels at depth 4 with gray reads "12 Pixels, 16
// Grays". A depth above 8 other than 16 and 32 yields an empty string.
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

// StyleNames supplies its own leading space, so none is added after the family. With no bitmap
// loaded the family is empty and the style plain, which gives " Plain Outline" for an outline.
std::string CFontHandler::FormatTitle() const
{
    const std::string family = mFont ? mFont->GetNaming().FAMILY_NAME : std::string();
    const uint32_t style = mFont ? static_cast<uint32_t>(mFont->GetStyle().MAC_FONT_STYLE) : 0;
    return family + StyleNames(style, true, false) + " " + FormatSizeText();
}

// Uses the low 16 bits. Bits 0 to 6 have names: 3 gives " Bold Italic" in the long form and " BI"
// in the short one. Higher bits show only in the long form, so 0x81 gives " Bold Others (0x80)".
// markPlain matters only for the short form of a zero style.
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

// Keeps unnamed bits as hex so that styles differing only there get different codes: 5 gives
// "BolUnd" and 0x81 gives "Bol080". Zero gives an empty string.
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

// Shortens the family and never the suffix, because style and size tell the files of one family
// apart. With limit 10, "Helvetica", bold, 12 pixels and depth 1, the suffix "Bol 12" takes 6
// characters, leaving 4 for "Helv": "HelvBol 12". A limit of 0 or less means none.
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
