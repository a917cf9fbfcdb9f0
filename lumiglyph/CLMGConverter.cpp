/*
 * Moves fonts between Lumiglyph files and a project. Reading loads the bytes, parses them into a
 * header and a list of fonts, hands the fonts to AddMembers as family members, and then copies the
 * header's version and texts to the storage. Writing goes the other way: it gathers the fonts of
 * one style, builds the whole file in memory, gives the project's fonts back, then writes the
 * pictures beside the file and last the file itself. Both directions clear mLastError first and
 * leave their own failure texts in it, while the return value carries the status.
 */
#include "lumiglyph/CLMGConverter.h"

#include <fstream>
#include <memory>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "core/CSafeFileWriter.h"
#include "core/StURI.h"
#include "core/StatusViewer.h"
#include "formats/CompressedFontFile.h"
#include "formats/CFontFileConverter.h"
#include "fontdoc/CProjectStorage.h"
#include "lumiglyph/LgModel.h"
#include "lumiglyph/LumiglyphFile.h"
#include "lumiglyph/xml/XmlError.h"

namespace {
constexpr uintmax_t kMaxLumiglyphFile = uintmax_t(512) << 20;
constexpr int16_t kStatusNothingToWrite = -50;
} // namespace

CLMGConverter::CLMGConverter()
    : CFamilyFileConverter(kStrLMGName, kTypeLMG, kStrLMGExtension, kCanRead | kCanWrite | kHoldsSeveralFonts,
                           "Lumiglyph", ".lmg")
{
    RegisterXmlMessages();
}

// The format is judged from at most the first 10000 bytes. A shorter file, or one that does not
// open, needs no special case: gcount tells how many bytes came, and the buffer is cut to that.
bool CLMGConverter::IdentifyFile(const std::filesystem::path& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> head(10000);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    return LooksLikeLumiglyph(head.data(), head.size());
}

uint32_t CLMGConverter::GetOwnExportConstraints(const CBmpFont*, uint32_t)
{
    return 0x2000;
}

int16_t CLMGConverter::ReadFamily(const std::filesystem::path& path, CProjectStorage& storage)
{
    mLastError.clear();
    SetFileNameFromPath(path);
    const std::shared_ptr<const std::vector<uint8_t>> bytes = ReadFontFileBytes(path, mLastError, kMaxLumiglyphFile);
    if (!bytes || bytes->empty()) {
        // An empty file can arrive here without an error text, so a reason is supplied.
        if (mLastError.empty())
            mLastError = "cannot read the file";
        NoteFailureReason(mLastError);
        return kStatusNotThisFormat;
    }
    SLumiglyphHeader header;
    std::vector<std::unique_ptr<CBmpFont>> fonts;
    std::vector<std::string> warnings;
    // A bare file name lies in the current folder.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(path, ec).parent_path();
    if (!ReadLumiglyph(bytes->data(), bytes->size(), header, fonts, mLastError, &folder, &warnings)) {
        NoteFailureReason(mLastError);
        return kStatusNotThisFormat;
    }
    for (const std::string& w : warnings)
        ReportError(w);
    SFamilyContents contents;
    contents.setProjectName = !header.fullName.empty();
    contents.projectName = header.fullName;
    contents.setCopyright = !header.copyright.empty();
    contents.copyright = header.copyright;
    // Members are numbered from 128 in file order, so the third font gets 130.
    int32_t n = 128;
    for (auto& font : fonts) {
        SFontNamingInfo naming = font->GetNaming();
        CStyleInfo style = font->GetStyle();
        SFamilyMember m(SFontLocation(path, n++, 128, 0), kTypeLMG, font->GetDimensions().GetPixelSize(false), 32,
                        false, naming, style, false);
        // Moved last, because the lines above still read the font's naming, style and pixel size.
        m.font = std::move(font);
        contents.members.push_back(std::move(m));
    }
    // Taken before AddMembers receives contents, so the test below does not depend on what that
    // call leaves in it.
    const bool any = !contents.members.empty();
    if (const int16_t status = AddMembers(storage, contents))
        return status;
    // The project's texts and version, when the file gave a font.
    if (any) {
        storage.longVersion = header.version;
        storage.versMajor = header.verHi;
        storage.versMinor = header.verLo;
        storage.versFix = header.verFix;
        storage.versStage = header.stage;
        // A file without a stage number keeps the build number the storage already had.
        if (header.stageGiven)
            storage.versBuild = header.stageNumber;
        storage.copyright = header.copyright;
        storage.foundry = header.source;
        storage.notice = header.notice;
        storage.version = header.shortVersion;
    }
    return 0;
}

int16_t CLMGConverter::WriteFamily(const std::filesystem::path& path, CProjectStorage& storage)
{
    mLastError.clear();
    SetFileNameFromPath(path);
    SFamilyWriteSet set;
    if (const int16_t status = CollectItems(storage, set))
        return status;
    // The first family's first style that holds a bitmap font: the file
    // cannot hold the fonts of other styles and families (the project's
    // check named them before the write).
    std::vector<const CBmpFont*> fonts;
    SLumiglyphHeader header;
    int32_t family = -1, style = -1;
    for (SFamilyItem& item : set.items) {
        // The first item settles the family even when it holds no bitmap font; the style waits for
        // the first item that loads. If style 0 does not load and style 1 does, style 1 is
        // written.
        if (family < 0)
            family = item.familyNumber;
        if (item.familyNumber != family || (style >= 0 && item.styleNumber != style))
            continue;
        if (!LoadBitmapItem(item))
            continue;
        // The header's texts come from the first loaded item alone. Its naming and style may be
        // null, and the matching header fields then keep their defaults.
        if (style < 0) {
            style = item.styleNumber;
            if (item.naming) {
                header.family = item.naming->FAMILY_NAME;
                header.copyright = item.naming->COPYRIGHT;
                header.source = item.naming->FOUNDRY;
                header.notice = item.naming->NOTICE;
                header.codePage = item.naming->GetCodePageName();
            }
            if (item.style) {
                header.faceName = item.style->FONT_NAME;
                header.fullName = item.style->FACE_NAME;
                header.style = item.style->ADD_STYLE_NAME;
            }
        }
        fonts.push_back(item.font);
    }
    if (fonts.empty()) {
        ReleaseAllFonts(storage);
        mLastError = "no bitmap font to write";
        return kStatusNothingToWrite;
    }
    header.version = storage.longVersion;
    header.verHi = storage.versMajor;
    header.verLo = storage.versMinor;
    header.verFix = storage.versFix;
    header.stage = storage.versStage;
    header.stageNumber = storage.versBuild;
    header.shortVersion = storage.version;
    const SLumiglyphOptions& options = GetLumiglyphOptions();
    std::vector<uint8_t> bytes;
    std::vector<SLumiglyphPictureFile> pictures;
    // Both handlers give the fonts back before returning; an exception leaving this method would
    // skip that release.
    try {
        bytes = WriteLumiglyph(fonts, header, options, path.stem().string(), &pictures);
    } catch (const lg::error& e) {
        ReleaseAllFonts(storage);
        mLastError = e.code == kLgErrTooLarge ? "a picture would be too large for a Lumiglyph file"
                                              : "the fonts cannot be written as a Lumiglyph file";
        return kStatusWriteFailed;
    } catch (...) {
        ReleaseAllFonts(storage);
        mLastError = "the fonts cannot be written as a Lumiglyph file";
        return kStatusWriteFailed;
    }
    // fonts holds plain pointers to the items' fonts, so the release has to wait until the bytes
    // are complete, and fonts must not be used below.
    ReleaseAllFonts(storage);
    // WriteBlock gets a 32-bit count, so a larger size would not survive the cast.
    if (bytes.size() > size_t(INT32_MAX)) {
        mLastError = "the file would be too large";
        return kStatusWriteFailed;
    }
    // The pictures beside the file first: when one fails, the old file stays.
    std::error_code ec;
    if (const int16_t status = WritePictureFiles(std::filesystem::absolute(path, ec).parent_path(), pictures))
        return status;
    CSafeFileWriter writer(path);
    if (!writer.IsOpen()) {
        mLastError = writer.GetError();
        return kStatusWriteFailed;
    }
    if (writer.Stream().WriteBlock(bytes.data(), static_cast<int32_t>(bytes.size())) != 0 || !writer.Commit()) {
        // The error text is read before Abandon is called, and a fallback covers a failure that
        // left none.
        mLastError = writer.GetError().empty() ? std::string("write failed") : writer.GetError();
        writer.Abandon();
        return kStatusWriteFailed;
    }
    return 0;
}

// Stops at the first failure or when the progress step reports a cancel. Pictures committed by
// then stay on disk.
int16_t CLMGConverter::WritePictureFiles(const std::filesystem::path& folder,
                                         const std::vector<SLumiglyphPictureFile>& pictures)
{
    StatusViewer progress(0, static_cast<int32_t>(pictures.size()), "Writing images...");
    for (const SLumiglyphPictureFile& picture : pictures) {
        if (progress.Step()) {
            mLastError = "cancelled";
            return kStatusWriteFailed;
        }
        // relative_path drops a root from the unescaped name: /img/a.png becomes img/a.png below
        // folder. Joined with its root, the name would replace folder instead.
        const std::filesystem::path file = folder / std::filesystem::path(UnescapeURIText(picture.path)).relative_path();
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        CSafeFileWriter writer(file);
        // create_directories reports no error for a folder that exists already, so ec means a real
        // failure and is tested before any byte is written.
        if (ec || !writer.IsOpen() ||
            writer.Stream().WriteBlock(picture.png.data(), static_cast<int32_t>(picture.png.size())) != 0 ||
            !writer.Commit()) {
            writer.Abandon();
            mLastError = "Cannot write the picture file '" + file.string() + "'";
            ReportError(mLastError);
            return kStatusWriteFailed;
        }
    }
    return 0;
}
