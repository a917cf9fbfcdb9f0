/*
 * Moves sets of Windows raster fonts between executable files and projects or plain lists of
 * members. Reading loads the file into memory, finds its FONT resources through CWinResTable and
 * makes one SFonFont from each that loads, which ReadFamily then hands to the project layer.
 * Writing goes the other way: BuildFontSet turns members into resources plus a matching directory
 * and returns the finished file as bytes, which WriteBytes stores. Because the bytes are complete
 * before a file is opened, a font that cannot be converted leaves the target alone. The last error
 * text and the description flag are kept in the converter between calls.
 */
#include "formats/CFONConverter.h"

#include <cstdio>
#include <fstream>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "core/CSafeFileWriter.h"
#include "core/Errors.h"
#include "core/Rounding.h"
#include "core/StReportTally.h"
#include "formats/CFontFileConverter.h"
#include "formats/CWinFontResource.h"
#include "formats/CWinResTable.h"
#include "formats/CompressedFontFile.h"

namespace
{

constexpr uintmax_t kMaxFontSet = 64u << 20;

// The whole file, unpacked when it is gzip-compressed; null when it cannot be read or is empty.
std::shared_ptr<const std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path)
{
    std::string error;
    std::shared_ptr<const std::vector<uint8_t>> data = ReadFontFileBytes(path, error, kMaxFontSet);
    return data && !data->empty() ? data : nullptr;
}

// The pattern must fit the arguments: with an empty file it may use the name alone, otherwise
// name, id and file in that order. The result is cut at 599 characters.
std::string FormatName(const char* pattern, const std::string& name, int32_t id, const std::string& file)
{
    char buffer[600];
    if (file.empty())
        std::snprintf(buffer, sizeof buffer, pattern, name.c_str());
    else
        std::snprintf(buffer, sizeof buffer, pattern, name.c_str(), id, file.c_str());
    return buffer;
}

} // namespace

CFONConverter::CFONConverter()
    : CFamilyFileConverter(kStrFONName, kTypeFON, kStrFONExtension, kCanRead | kCanWrite | kHoldsSeveralFonts,
                           "Windows Font Set", ".fon")
{
}

bool CFONConverter::IdentifyFile(const std::filesystem::path& path)
{
    // A font set is an executable: a plain file without its signature is
    // none, whatever else it holds.
    uint8_t head[2] = {0, 0};
    // A compressed file starts with gzip's own bytes, so the MZ test applies to plain files only;
    // it rejects them after two bytes, without loading the rest.
    if (!IsGzipFile(path) && (ReadFileHead(path, head, 2) != 2 || head[0] != 'M' || head[1] != 'Z'))
        return false;
    const std::shared_ptr<const std::vector<uint8_t>> data = ReadWholeFile(path);
    return data && CWinResTable(data->data(), data->size()).IsValid();
}

int16_t CFONConverter::ReadFamily(const std::filesystem::path& path, CProjectStorage& storage)
{
    std::string projectName;
    std::vector<SFonFont> fonts;
    const int16_t status = ReadFonts(path, projectName, fonts);
    if (status != 0)
        return status;
    SFamilyContents contents;
    // ReadFonts has just set mHadDescription, so a file without a description does not rename the
    // project.
    contents.setProjectName = mHadDescription;
    contents.projectName = projectName;
    for (SFonFont& f : fonts)
    {
        // Font ID: the family id drawn for the naming; second ID: the resource's position.
        SFamilyMember m(SFontLocation(path, f.index, f.naming.macFamilyId, f.vector ? kLocationOutlineSfnt : 0),
                        kTypeFON, static_cast<int16_t>(f.pixelSize), 0, true, f.naming, f.style, false);
        // The font may be null here; the member then still carries its location and records.
        m.font = std::move(f.font);
        contents.members.push_back(std::move(m));
    }
    return AddMembers(storage, contents);
}

int16_t CFONConverter::WriteFamily(const std::filesystem::path& path, CProjectStorage& storage)
{
    SFamilyWriteSet set;
    if (const int16_t status = CollectItems(storage, set))
        return status;
    std::vector<SFonMember> members;
    for (SFamilyItem& item : set.items)
    {
        if (!LoadBitmapItem(item))
            continue;
        // The member borrows font, naming and style from the project, so the fonts may not be
        // released until BuildFontSet has finished with them.
        SFonMember m;
        m.name = item.name;
        m.font = item.font;
        m.naming = item.naming;
        m.style = item.style;
        members.push_back(m);
    }
    std::vector<uint8_t> bytes;
    mLastError.clear();
    SetFileNameFromPath(path);
    try
    {
        bytes = BuildFontSet(set.projectName.empty() ? path.string() : set.projectName, members);
    }
    catch (...)
    {
        // The loaded fonts are dropped on failure as well as on success; the bytes built for a
        // good set no longer depend on them.
        ReleaseAllFonts(storage);
        mLastError = "a font cannot be stored in a font set";
        return kStatusWriteFailed;
    }
    ReleaseAllFonts(storage);
    return WriteBytes(path, bytes);
}

int16_t CFONConverter::ReadFonts(const std::filesystem::path& path, std::string& projectName,
                                 std::vector<SFonFont>& fonts)
{
    fonts.clear();
    mLastError.clear();
    SetFileNameFromPath(path);
    const std::shared_ptr<const std::vector<uint8_t>> data = ReadWholeFile(path);
    if (!data)
    {
        mLastError = "cannot read the file";
        return kStatusNotThisFormat;
    }
    return ReadFontsFromMemory(data->data(), data->size(), projectName, fonts);
}

int16_t CFONConverter::ReadFontsFromMemory(const uint8_t* data, size_t size, std::string& projectName,
                                           std::vector<SFonFont>& fonts)
{
    fonts.clear();
    CWinResTable table(data, size);
    if (size == 0 || !table.IsValid())
    {
        mLastError = "not a Windows executable";
        return kStatusNotThisFormat;
    }
    std::string description;
    // Cleared for each file, since one converter may read several and ReadFamily relies on the
    // flag.
    mHadDescription = false;
    if (table.GetNonResidentName(1, description))
    {
        mHadDescription = true;
        // "FONTRES 100, x, y : name"; a description without its colon is taken whole.
        const size_t colon = description.find(':');
        // "FONTRES 100, 96, 96 : Tiny" has its first colon at index 20; the scan starts at 21,
        // skips the space and takes "Tiny" from 22. Later colons stay part of the name.
        if (description.compare(0, 8, "FONTRES ") == 0 && colon != std::string::npos)
        {
            size_t from = colon + 1;
            while (from < description.size() && description[from] == ' ')
                ++from;
            projectName = description.substr(from);
        }
        else
            projectName = description;
    }
    const int32_t count = table.CountResources(kWinResFont);
    // The glyphs a font skips are named once for all the fonts they are in.
    StReportTally tally(*this, "font", "fonts");
    for (int32_t i = 0; i < count; ++i)
    {
        tally.SetSubject(i + 1);
        std::unique_ptr<CWinResource> loaded = table.LoadResource(kWinResFont, i);
        // The cast gives null both for a resource that did not load and for one of another class.
        // Skipped resources leave a gap in the indexes, so f.index remains the true position in
        // the file.
        auto* res = dynamic_cast<CWinFontResource*>(loaded.get());
        if (!res)
            continue;
        SFonFont f;
        f.index = i;
        f.naming.FAMILY_NAME = res->faceName;
        f.naming.SetMsCharset(res->charSet, true, res->DefaultCode());
        f.naming.COPYRIGHT = CopyFixedText(res->copyright, 60);
        // Bit 1 is italic and bit 0 bold. Weight 700 with italic gives 3, while weight 500 upright
        // gives 0 because bold starts above 500.
        f.style.MAC_FONT_STYLE = (res->italic ? 2 : 0) + (res->weight > 500 ? 1 : 0);
        f.style.SetWeightClass(res->weight);
        f.style.SetSpacing(res->pixWidth != 0, false);
        f.vector = (res->type & 1) != 0;
        // Points become pixels at the font's vertical resolution: 10 points at 96 dpi is 13.33, so
        // 13. A resolution of zero gives 0.
        f.pixelSize = res->vertRes ? RoundHalfDownToInt(res->points * static_cast<double>(res->vertRes) / 72.0) : 0;
        // One damaged font must not stop the set: it is still listed with its header data, but
        // with a null font.
        try
        {
            f.font = ReadFntResource(*res, this);
        }
        catch (...)
        {
            f.font.reset();
        }
        fonts.push_back(std::move(f));
    }
    return 0;
}

std::vector<uint8_t> CFONConverter::BuildFontSet(const std::string& projectName,
                                                 const std::vector<SFonMember>& members)
{
    std::vector<const SFonMember*> taken;
    for (const SFonMember& m : members)
    {
        if (m.outline)
            ReportError(FormatName("Inappropriate font '%s' skipped.", m.name, 0, ""));
        else if (!m.font)
            ReportError(FormatName("Cannot load the font '%s' (ID=%d) from the file '%s'\n", m.name, 0, "?"));
        else
            taken.push_back(&m);
    }
    CWinResTable table;
    auto dir = std::make_unique<CWinFontDirResource>(0);
    int32_t resX = 96, resY = 96;
    uint16_t number = 0;
    SSaveLosses losses;
    // -2 means no font has lost characters yet and -1 means that such fonts differ in character
    // set. Sets 0 and 0 keep 0; 0 and then 204 give -1, which stays for the rest.
    int32_t charset = -2;
    bool ownEncoding = false;
    for (const SFonMember* m : taken)
    {
        SSaveLosses lost;
        std::unique_ptr<CWinFontResource> res = BuildFntResource(*m->font, m->naming, m->style, &lost);
        losses += lost;
        if (lost.notInSet > 0)
        {
            const SFontNamingInfo& naming = m->naming ? *m->naming : m->font->GetNaming();
            charset = charset == -2 || charset == naming.MS_CHARSET ? naming.MS_CHARSET : -1;
            ownEncoding = ownEncoding || naming.ENC_MODE != 2;
        }
        // The description has room for one resolution, so that of the last font taken is used.
        resX = static_cast<int32_t>(m->font->GetDimensions().RESOLUTION_X);
        resY = static_cast<int32_t>(m->font->GetDimensions().RESOLUTION_Y);
        ++number;
        SWinFontDirEntry e;
        e.number = number;
        // Copies just the header part of the resource into the directory entry. This and the reads
        // of size and names must come before res is moved into the table below.
        static_cast<SWinFontHeader&>(e) = *res;
        e.size = res->GetSize();
        e.deviceName = res->deviceName;
        e.faceName = res->faceName;
        dir->mEntries.push_back(std::move(e));
        table.AddNumberedResource(0x8008, number, 0x1C30, std::move(res));
    }
    // An empty result tells WriteBytes that there was nothing to write.
    if (dir->mEntries.empty())
        return {};
    if (losses.Any())
        ReportError(DescribeSaveLosses(losses, WindowsSetName(charset, ownEncoding)));
    table.AddNamedResource(0x8007, "FONTDIR", 0x0C50, std::move(dir));
    char description[400];
    // ReadFontsFromMemory parses this same layout, so the name comes back after the colon. The
    // whole text is cut at 399 characters.
    std::snprintf(description, sizeof description, "FONTRES 100, %d, %d : %s", resX, resY,
                  projectName.empty() ? "Untitled" : projectName.c_str());
    table.AddNonResidentName(description);
    table.AddResidentName("FONMAKER");
    return table.WriteNeFile();
}

int16_t CFONConverter::WriteFonts(const std::filesystem::path& path, const std::string& projectName,
                                  const std::vector<SFonMember>& members)
{
    mLastError.clear();
    SetFileNameFromPath(path);
    std::vector<uint8_t> bytes;
    try
    {
        bytes = BuildFontSet(projectName.empty() ? path.string() : projectName, members);
    }
    catch (...)
    {
        mLastError = "a font cannot be stored in a font set";
        return kStatusWriteFailed;
    }
    return WriteBytes(path, bytes);
}

int16_t CFONConverter::WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // Tested before the writer is created, so an empty set does not touch the existing file.
    if (bytes.empty())
    {
        mLastError = "no font to write";
        return kErrHeaderMismatch;
    }
    CSafeFileWriter writer(path);
    if (!writer.IsOpen())
    {
        mLastError = writer.GetError();
        return kStatusWriteFailed;
    }
    // Commit runs only after the whole block was written; if either step fails, the error text is
    // fetched first and the writer is then abandoned.
    if (writer.Stream().WriteBlock(bytes.data(), static_cast<int32_t>(bytes.size())) != 0 || !writer.Commit())
    {
        mLastError = writer.GetError().empty() ? std::string("write failed") : writer.GetError();
        writer.Abandon();
        return kStatusWriteFailed;
    }
    return 0;
}
