/*
 * Saves glyphs as separate picture files in a folder made for the export. Prepare finds a free
 * folder name and creates the folder; ChangeGlyph then draws the glyph with MakeGlyphPicture, gets
 * a name from FileNameOf and writes a PNG or BMP under a name not yet taken. The options are
 * shared through ExportImagesOptions, and a picture that cannot be written is signalled by
 * throwing kErrAbandoned.
 */
#include "fontdoc/CPNGExportAction.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <system_error>

#include "bmpfont/CBmpFont.h"
#include "core/AppServices.h"
#include "core/Errors.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/PictureFileHooks.h"
#include "pixmap/CPixMap.h"
#include "pixmap/PixMapPNG.h"

namespace fs = std::filesystem;

namespace
{
constexpr const char* kTextCannotCreateFolder = "Cannot create the output folder";
constexpr const char* kTextCannotWritePicture = "Cannot write the picture file '%s'.";

std::string Trimmed(const std::string& text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t first = 0, last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}
} // namespace

SExportImagesOptions& ExportImagesOptions()
{
    static SExportImagesOptions options;
    return options;
}

// Drops control characters and those with a meaning in paths, then blanks at both ends and leading
// dots: "..My/Font? " becomes "MyFont". The result can be empty, as for "...", so callers need a
// name of their own to fall back on.
std::string SafeFileName(const std::string& text)
{
    std::string out;
    // Read as unsigned, so bytes above 0x7F pass the first test and UTF-8 names survive.
    for (unsigned char c : text)
        if (c >= 0x20 && c != 0x7F && !std::strchr("/\\:*?\"<>|", c))
            out.push_back(char(c));
    out = Trimmed(out);
    const size_t start = out.find_first_not_of(". ");
    return start == std::string::npos ? std::string() : out.substr(start);
}

CPNGExportAction::CPNGExportAction(bool detached, CBmpFont* font) : CFontTransformAction(detached, font, kExportTitle)
{
}

bool CPNGExportAction::RunDialog()
{
    // The options dialog asks for the base folder too.
    return mFont && RunNamedDialog("CExportImagesDlg");
}

void RunExportImageSet(CFontDocument& document)
{
    if (CBmpFont* font = document.GetFont()) {
        CPNGExportAction action(false, font);
        action.Run();
    }
}

bool CanExportImageSet(const CFontDocument& document)
{
    const CBmpFont* font = document.GetFont();
    return font && font->GetGlyphCount() > 0;
}

bool CPNGExportAction::Prepare()
{
    if (!mFont)
        return false;
    mFont->SetupPixMap(mWork);
    std::string family = SafeFileName(mFont->GetNaming().FAMILY_NAME);
    std::string name = family;
    if (name.empty() && mDocument && mDocument->GetHandler())
        name = SafeFileName(mDocument->GetHandler()->FormatTitle());
    if (name.empty())
        name = "Untitled";
    const fs::path base = ExportImagesOptions().baseFolder;
    mFolder = base.empty() ? fs::path(name) : base / name;
    // An existing folder is not reused: create_directory returns false for it, and the next number
    // is tried, as in "Tiny", "Tiny1", "Tiny2".
    for (int32_t n = 1;; ++n) {
        std::error_code error;
        if (fs::create_directory(mFolder, error) && !error)
            break;
        // If nothing exists at the path after the failure, the name was not taken and another
        // number would not help. symlink_status also sees a link whose target is gone. The count
        // ends the search after 9999.
        if (!fs::exists(fs::symlink_status(mFolder, error)) || n > 9999) {
            ShowMessageBox(0, kTextCannotCreateFolder, kStrCaption, kMbIconStop);
            return false;
        }
        const std::string numbered = (family.empty() ? std::string("Untitled") : family) + std::to_string(n);
        mFolder = base.empty() ? fs::path(numbered) : base / numbered;
    }
    mFontRect = mFont->GetBoundsRect();
    return true;
}

void CPNGExportAction::MakeGlyphPicture(const CBmpFont& font, CGlyph& glyph, CPixMap& work, int32_t leftBearing,
                                        int32_t rightBearing, CPixMap& picture)
{
    const SGlyphRect box = font.GetBoundsRect();
    const SGlyphRect bitmap = glyph.GetBoundsRect();
    // The bearings widen the bitmap's box: edges 1 and 6 with bearings 2 and 1 give -1 to 7, 8
    // columns. Negative bearings could leave nothing, so at least one column is kept. Top and
    // bottom come from the font's box, which gives the pictures of one font the same height.
    const int32_t left = bitmap.left - leftBearing;
    const int32_t right = std::max(bitmap.right + rightBearing, left + 1);
    font.SetupPixMap(work);
    const int depth = work.Depth();
    picture.Init(PixRect{left, box.top, right, box.bottom}, depth, 0,
                 (depth >= 2 && depth <= 8) ? work.ColorTable() : nullptr, nullptr, false);
    // A glyph without a bitmap still gets its picture, just with nothing copied into it.
    if (glyph.HasBitmap()) {
        glyph.GetPixMap(work, false);
        picture.CopyPixelsFrom(work, 0, 0);
        work.Clear();
    }
}

std::string CPNGExportAction::FileNameOf(CGlyph& glyph)
{
    std::string name;
    if (ExportImagesOptions().naming == 2 && glyph.HasUnicode()) {
        char text[16];
        // The format pads with spaces, which SafeFileName removes again: 0x41 gives "  41" and
        // then "41".
        std::snprintf(text, sizeof text, "%4x", glyph.GetFirstUnicode());
        name = text;
    } else if (ExportImagesOptions().naming == 1) {
        name = glyph.GetFileName(true);
    }
    name = SafeFileName(name);
    // Reached by a glyph that lacks the chosen kind of name or whose name has no usable character.
    // The counter goes up each time, so these names differ.
    if (name.empty())
        name = "Untitled " + std::to_string(mUntitled++);
    return name;
}

int32_t CPNGExportAction::ChangeGlyph(bool)
{
    CPixMap picture;
    const SExportImagesOptions& options = ExportImagesOptions();
    MakeGlyphPicture(*mFont, *mCurrentGlyph, mWork, options.leftBearing, options.rightBearing, picture);
    const std::string name = FileNameOf(*mCurrentGlyph);
    // BMP goes through the application's picture writer, which shows its own failures.
    const bool bmp = options.format == 1 && PictureFileHooks().save;
    // Without a save hook, format 1 falls back to PNG, and the extension follows what is really
    // written.
    const char* extension = bmp ? ".bmp" : ".png";
    fs::path path = mFolder / (name + extension);
    std::error_code error;
    // Glyphs with the same name do not overwrite each other: after "A.png" comes "A_1.png", then
    // "A_2.png".
    for (int32_t n = 1; fs::exists(fs::symlink_status(path, error)); ++n)
        path = mFolder / (name + "_" + std::to_string(n) + extension);
    if (bmp) {
        if (PictureFileHooks().save(path, kPictureTypeBMP, picture) != 0)
            throw static_cast<int16_t>(kErrAbandoned);
        return 0;
    }
    if (SavePixMapAsPNGFile(picture, path) != kPngOK) {
        char text[1024];
        std::snprintf(text, sizeof text, kTextCannotWritePicture, path.filename().string().c_str());
        ShowMessageBox(0, text, kStrCaption, kMbIconStop);
        // The cast matters, because C++ handlers match a thrown number by its exact type, without
        // converting it.
        throw static_cast<int16_t>(kErrAbandoned);
    }
    return 0;
}
