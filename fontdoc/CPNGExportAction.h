#pragma once
// Export > Set of Images: every selected glyph becomes a PNG (or, through the
// application's picture writer, BMP) file of its own in a new folder named
// after the font. File and folder names come from
// glyph and family names and are made safe; every file goes through the
// safe-replace writer.
#include <cstdint>
#include <filesystem>
#include <string>

#include "bmpfont/CGlyph.h"
#include "fontdoc/CFontTransformAction.h"

constexpr int32_t kExportTitle = 50180; // "Export"

// The options of the export (process-wide; the options dialog writes them).
struct SExportImagesOptions
{
    int32_t format = 2; // 1 the BMP entry, 2 PNG
    int32_t naming = 1; // 1 the glyph's name, 2 its first Unicode value
    int32_t leftBearing = 0;
    int32_t rightBearing = 1;
    std::filesystem::path baseFolder;
};
SExportImagesOptions& ExportImagesOptions();

// A file or folder name made from outside text: no path separators, no
// characters the shells and file systems treat specially, no control
// characters, no leading dots or blanks, no trailing blanks.
std::string SafeFileName(const std::string& text);

class CFontDocument;

// Export > Set of Images (32898) of the font window, and its enabling rule.
void RunExportImageSet(CFontDocument& document);
bool CanExportImageSet(const CFontDocument& document);

class CPNGExportAction : public CFontTransformAction
{
public:
    CPNGExportAction(bool detached, CBmpFont* font);

    bool VisitsEveryCell() override { return true; }
    bool RecordsUndo() override { return false; }
    // The options dialog, then the base folder.
    bool RunDialog() override;
    // Makes the output folder; false (with a message) when it cannot be made.
    bool Prepare() override;
    // Writes the glyph's file; a failure ends the run with a message.
    int32_t ChangeGlyph(bool alreadyDone) override;
    void AfterGlyphChange() override {}

    const std::filesystem::path& GetOutputFolder() const { return mFolder; }
    // The picture of a glyph: the glyph's bitmap with the side bearings, as
    // high as the font's bounding box (white elsewhere).
    static void MakeGlyphPicture(const CBmpFont& font, CGlyph& glyph, CPixMap& work, int32_t leftBearing,
                                 int32_t rightBearing, CPixMap& picture);

private:
    std::string FileNameOf(CGlyph& glyph);

    std::filesystem::path mFolder;
    int32_t mUntitled = 1;
    SGlyphRect mFontRect;
};
