#include "formats/CTTFConverter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "core/AppServices.h"
#include "core/CSafeFileWriter.h"
#include "core/KeptFileBytes.h"
#include "core/SaveFailure.h"
#include "core/StatusViewer.h"
#include "core/StReportTally.h"
#include "formats/CSFNTResource.h"
#include "formats/CTTReader.h"
#include "formats/CompressedFontFile.h"
#include "outline/opentype/FontCollection.h"
#include "outline/opentype/OTF_FONT.h"
#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"

namespace
{
constexpr int32_t kStrPreparingToRead = 51724;
constexpr int32_t kStrSaving = 50418;
constexpr int16_t kStatusNotThisFormat = 3519;
constexpr int16_t kStatusDamaged = -19;
constexpr int64_t kMaxFileSize = int64_t(1) << 30;
// A collection holds a few faces; a file of a few KB can name a million
// faces that share one directory, each of which would become fonts.
constexpr size_t kMaxCollectionFaces = 256;
// The faces' own files together, each with the tables it shares with others
// (the faces of the largest collections hold some 200 MB so): a file of a
// few KB can name hundreds of faces that all share one large face.
constexpr uint64_t kMaxCollectionFaceBytes = uint64_t(256) << 20;

// The whole file, unpacked when it is gzip-compressed; null when it cannot be read.
std::shared_ptr<const std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path)
{
    std::string error;
    return ReadFontFileBytes(path, error, static_cast<size_t>(kMaxFileSize));
}

// True when the file begins with the tag of a font collection.
bool IsCollectionFile(const std::filesystem::path& path)
{
    uint8_t tag[4] = {};
    return ReadFileHead(path, tag, 4) == 4 && std::memcmp(tag, "ttcf", 4) == 0;
}

// Whether the sfnt's table directory lists a 'maxp' table among the records
// the file holds whole: the reader takes no other file, and this answers so
// without making a font.
bool ListsMaxpTable(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 12)
        return false;
    const size_t count = size_t{bytes[4]} << 8 | bytes[5];
    if (count == 0 || count > 1024)
        return false;
    const size_t end = std::min(bytes.size(), 12 + count * 16);
    for (size_t at = 12; at + 16 <= end; at += 16)
        if (std::memcmp(bytes.data() + at, "maxp", 4) == 0)
            return true;
    return false;
}

// The format's message: the strikes could not be made into a font.
void ShowNotSaved()
{
    ShowMessageBox(0, "The font or project is not valid. Font was not saved.", kStrCaption, kMbIconStop);
}

// Writes the whole file through the safe-replace writer; false, with the
// file and the system's reason in `error`, when the system refused it.
bool WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    if (bytes.size() > 0x7FFFFFFF)
    {
        NoteSaveFailure(path, EFBIG);
        error = FormatSaveFailure(SSaveFailure{path, EFBIG, std::string()});
        return false;
    }
    CSafeFileWriter writer(path);
    if (writer.IsOpen())
    {
        writer.Stream().WriteBlock(bytes.data(), static_cast<int32_t>(bytes.size()));
        if (writer.Commit())
            return true;
    }
    error = writer.GetError();
    if (error.empty())
        error = FormatSaveFailure(SSaveFailure{path, EIO, std::string()});
    return false;
}
} // namespace

STTFamily::STTFamily() = default;
STTFamily::~STTFamily() = default;

CTTFConverter::CTTFConverter()
    : CFamilyFileConverter(kStrTTFName, kTypeSfnt, kStrTTFExtension, 7, "OpenType SBIT (Bitmap) Font", ".ttf")
{
}

CTTFConverter::~CTTFConverter() = default;

bool CTTFConverter::IdentifyFile(const std::filesystem::path& path)
{
    // An sfnt whose tables are damaged is still one: reading it says what is damaged.
    if (IsGzipFile(path) || IsCollectionFile(path))
    {
        const std::shared_ptr<const std::vector<uint8_t>> whole = ReadWholeFile(path);
        if (!whole)
            return false;
        const std::vector<uint8_t>& bytes = *whole;
        // A collection is known by its tag: reading it tells which faces
        // are damaged.
        if (IsFontCollection(bytes))
            return true;
        TTF_FILE_RAM memory(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
        CTTReader reader(&memory);
        return reader.HasFont() || !reader.DamagedTables().empty();
    }
    if (const std::shared_ptr<const std::vector<uint8_t>> kept = KeptFileBytes(path))
    {
        if (!ListsMaxpTable(*kept))
            return false;
        TTF_FILE_RAM memory(static_cast<const void*>(kept->data()), static_cast<int64_t>(kept->size()));
        CTTReader reader(&memory);
        return reader.HasFont() || !reader.DamagedTables().empty();
    }
    TTF_FILE_BUFFERED file(path, 0);
    if (!file.IsOk())
        return false;
    CTTReader reader(&file);
    return reader.HasFont() || !reader.DamagedTables().empty();
}

int16_t CTTFConverter::ReadFamily(const std::filesystem::path& path, CProjectStorage& storage)
{
    const std::shared_ptr<const std::vector<uint8_t>> whole = ReadWholeFile(path);
    if (!whole)
        return kStatusNotThisFormat;
    const std::vector<uint8_t>& bytes = *whole;
    if (IsFontCollection(bytes))
        return ReadCollection(path, bytes, storage);
    STTFamily family;
    const int16_t status = ReadFamilyBytes(bytes.data(), bytes.size(), family);
    if (status != 0)
    {
        if (!family.damage.empty())
            NoteFailureReason(family.damage);
        return status;
    }
    SFamilyContents contents;
    contents.setCopyright = true;
    contents.copyright = family.naming.COPYRIGHT;
    contents.setProjectName = true;
    contents.projectName = family.style.FACE_NAME;
    AddFamilyMembers(path, kLocationWholeFile, family, contents);
    return AddMembers(storage, contents);
}

int16_t CTTFConverter::ReadCollection(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                                      CProjectStorage& storage)
{
    // Each face is a font of the project, at its own place in its family
    // and style, holding the face as an sfnt file of its own.
    std::vector<uint32_t> offsets;
    try
    {
        TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
        offsets = ReadCollectionFaces(&stream);
    }
    catch (const OT_EXCEPTION&)
    {
        offsets.clear();
    }
    SetFileNameFromPath(path);
    SFamilyContents contents;
    std::vector<std::string> unread;
    if (offsets.size() > kMaxCollectionFaces)
        unread.push_back("The font collection holds " + std::to_string(offsets.size()) + " faces; only the first " +
                         std::to_string(kMaxCollectionFaces) + " were read.");
    // The faces' own files together stay within their bound.
    uint64_t held = 0;
    // A warning of several faces is given once, naming them.
    std::optional<StReportTally> tally;
    tally.emplace(*this, "face", "faces");
    for (size_t i = 0; i < offsets.size() && i < kMaxCollectionFaces; ++i)
    {
        const int32_t face = static_cast<int32_t>(i);
        tally->SetSubject(face + 1);
        std::vector<uint8_t> one;
        STTFamily family;
        const bool extracted = ExtractCollectionFace(bytes, face, one);
        if (extracted && held + one.size() > kMaxCollectionFaceBytes)
        {
            unread.push_back("The faces of the font collection from face " + std::to_string(face + 1) +
                             " on were not read: with them the faces would hold more than " +
                             std::to_string(kMaxCollectionFaceBytes >> 20) + " MB.");
            break;
        }
        held += one.size();
        if (!extracted || ReadFamilyBytes(one.data(), one.size(), family) != 0)
        {
            unread.push_back("Face " + std::to_string(face + 1) + " of " + std::to_string(offsets.size()) +
                             " of the font collection is damaged" +
                             (family.damage.empty() ? std::string() : " (" + family.damage + ")") +
                             "; it was not read.");
            continue;
        }
        if (contents.members.empty())
        {
            contents.setCopyright = true;
            contents.copyright = family.naming.COPYRIGHT;
            contents.setProjectName = true;
            contents.projectName = family.naming.FAMILY_NAME;
        }
        AddFamilyMembers(path, face, family, contents);
    }
    tally.reset();
    for (const std::string& line : unread)
        ReportError(line);
    if (contents.members.empty())
    {
        if (offsets.empty())
            ReportError("The font collection's header is damaged: it names no face that lies in the file.");
        NoteFailureShown();
        return kStatusNotThisFormat;
    }
    return AddMembers(storage, contents);
}

void CTTFConverter::AddFamilyMembers(const std::filesystem::path& path, int32_t fontIndex, STTFamily& family,
                                     SFamilyContents& contents)
{
    for (const std::string& warning : family.warnings)
        ReportError(warning);
    int32_t kind = 0;
    for (std::unique_ptr<CBmpFont>& font : family.fonts)
    {
        SFamilyMember m(SFontLocation(path, 128, fontIndex, ++kind), kTypeSfnt,
                        font->GetDimensions().GetPixelSize(false), static_cast<int16_t>(font->GetDepth()),
                        font->IsGrayscale(), family.naming, family.style, true);
        m.font = std::move(font);
        contents.members.push_back(std::move(m));
    }
    if (!family.outlineFont.empty())
    {
        SFamilyMember m(SFontLocation(path, 128, fontIndex, kLocationOutlineSfnt), kTypeSfnt, 0, 0, false,
                        family.naming, family.style, false);
        m.outlineBytes = std::move(family.outlineFont);
        contents.members.push_back(std::move(m));
    }
}

int16_t CTTFConverter::WriteFamily(const std::filesystem::path& path, CProjectStorage& storage)
{
    SFamilyWriteSet set;
    if (CollectItems(storage, set) != 0)
        return -1;
    SetFileNameFromPath(path);
    // The first style (of the first family) that holds fonts.
    int32_t family = 0, style = 0;
    if (!set.items.empty())
    {
        family = set.items.front().familyNumber;
        style = set.items.front().styleNumber;
    }
    std::vector<CBmpFont*> strikes;
    const std::vector<uint8_t>* outline = nullptr;
    const SFontNamingInfo* naming = nullptr;
    const CStyleInfo* record = nullptr;
    for (SFamilyItem& item : set.items)
    {
        if (item.familyNumber != family || item.styleNumber != style)
            continue;
        naming = item.naming;
        record = item.style;
        if (item.location.kind > kLocationOutlineSfnt)
            continue; // other outline kinds are passed over silently
        const bool taken = !item.notValid && (!item.IsOutline() || !outline) && LoadItem(item, false);
        if (taken && !item.IsOutline() && item.font)
            strikes.push_back(item.font);
        else if (taken && item.IsOutline() && item.outlineBytes && !item.outlineBytes->empty())
            outline = item.outlineBytes;
        else
            ReportSkipped(item);
    }
    if (!naming || (strikes.empty() && !outline))
    {
        ShowNotSaved();
        return -1;
    }
    const int16_t status = WriteFamilyFile(path, strikes, outline, *naming, *record);
    if (status == 0)
        ReleaseAllFonts(storage);
    return status;
}

int16_t CTTFConverter::ReadFamilyBytes(const uint8_t* bytes, size_t size, STTFamily& family)
{
    StatusViewer viewer(0, 2, kStrPreparingToRead);
    viewer.Step();
    TTF_FILE_RAM stream(static_cast<const void*>(bytes), static_cast<int64_t>(size));
    CTTReader reader(&stream);
    if (!reader.HasFont())
    {
        const std::vector<std::string>& damaged = reader.DamagedTables();
        if (damaged.empty())
            return kStatusNotThisFormat;
        std::string names;
        for (size_t i = 0; i < damaged.size(); ++i)
            names += (i == 0 ? "" : i + 1 == damaged.size() ? " and " : ", ") + ("'" + damaged[i] + "'");
        family.damage = "the font's " + names + (damaged.size() == 1 ? " table is" : " tables are") + " damaged";
        return kStatusDamaged;
    }
    std::vector<CBmpFont*> fonts;
    try
    {
        reader.ReadStrikes(family.naming, family.style, fonts, &viewer);
    }
    catch (...)
    {
        // a failing strike leaves fewer fonts
    }
    for (CBmpFont* f : fonts)
        family.fonts.emplace_back(f);
    if (reader.DroppedBrokenOutlines())
        family.warnings.push_back("The outline tables ('loca', 'glyf') are damaged; they were dropped and the "
                                  "bitmaps were read.");
    if (reader.HasOutlines())
    {
        family.outlineFont.assign(bytes, bytes + size);
        // Outlines the import leaves out: named once here.
        if (const std::string leftOut = reader.DescribeOutlinesLeftOut(); !leftOut.empty())
            family.warnings.push_back(leftOut);
    }
    return kStatusOk;
}

int16_t CTTFConverter::ReadFamilyFile(const std::filesystem::path& path, STTFamily& family)
{
    const std::shared_ptr<const std::vector<uint8_t>> bytes = ReadWholeFile(path);
    if (!bytes)
        return kStatusNotThisFormat;
    return ReadFamilyBytes(bytes->data(), bytes->size(), family);
}

std::vector<uint8_t> CTTFConverter::BuildFamilyBytes(const std::vector<CBmpFont*>& strikes,
                                                     const std::vector<uint8_t>* outlineFont,
                                                     const SFontNamingInfo& naming, const CStyleInfo& style)
{
    if (strikes.empty() && (!outlineFont || outlineFont->empty()))
        return {};
    try
    {
        CSFNTResource resource;
        if (outlineFont && !outlineFont->empty())
        {
            // The held font's own strikes give way to the new ones.
            std::vector<uint8_t> stripped;
            const std::vector<uint8_t>& source = StripBitmapTables(*outlineFont, stripped) ? stripped : *outlineFont;
            if (resource.ReadFont(source.data(), source.size()))
                return {};
            if (strikes.empty())
                resource.WriteNamesAndStyle(naming, style);
            else
            {
                resource.PrepareBitmapTables(CSFNTResource::kModeKeep | CSFNTResource::kModeOutlines, naming);
                for (CBmpFont* f : strikes)
                {
                    f->SetNamingInfo(naming);
                    f->GetStyle() = style;
                    resource.AddStrike(f);
                }
                resource.BuildFont(naming, style, nullptr);
            }
        }
        else
        {
            if (resource.CreateFont())
                return {};
            resource.PrepareBitmapTables(CSFNTResource::kModeOutlines, naming);
            for (CBmpFont* f : strikes)
            {
                f->SetNamingInfo(naming);
                f->GetStyle() = style;
                resource.AddStrike(f);
            }
            resource.BuildFont(naming, style, nullptr);
        }
        if (resource.GetError())
            return {};
        return resource.WriteFont();
    }
    catch (...)
    {
        return {};
    }
}

int16_t CTTFConverter::WriteFamilyFile(const std::filesystem::path& path, const std::vector<CBmpFont*>& strikes,
                                       const std::vector<uint8_t>* outlineFont, const SFontNamingInfo& naming,
                                       const CStyleInfo& style)
{
    StatusViewer viewer(0, 100, kStrSaving);
    std::vector<uint8_t> bytes = BuildFamilyBytes(strikes, outlineFont, naming, style);
    if (bytes.empty())
    {
        ShowNotSaved();
        return -1;
    }
    // The target is replaced only by a complete file; a refusal of the
    // system is told with its reason alone (the font was valid).
    std::string error;
    if (!WriteWholeFile(path, bytes, error))
    {
        if (!ShowSaveFailure())
            ShowMessageBox(0, error, kStrCaption, kMbIconStop);
        return -1;
    }
    return kStatusOk;
}

