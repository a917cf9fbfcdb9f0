/*
 * Lists the fonts open in the outline editor and turns one of them into bitmap fonts over the
 * editor link. Open fetches all glyphs once; then, for each size, ReadFontInfo sets the scale from
 * editor units to pixels, BeginGlyphs sets the drawing budget, ReadGlyph renders one glyph and
 * AfterGlyphs adds the kerning. These steps share mScale and mGlyphs, so they depend on that
 * order. A failure shown to the user sets mReported, which lets the caller avoid a second message.
 */
#include "formats/CKeroviaFontImporter.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CCodePage.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CFormatSpecificInfo.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CStyleInfo.h"
#include "core/AppServices.h"
#include "core/Rounding.h"
#include "core/StatusViewer.h"
#include "formats/CompositeLimits.h"
#include "formats/OutlineFontServices.h"
#include "outline/bridge/CRasterizer.h"
#include "outline/bridge/KVClient.h"
#include "outline/bridge/KVLinkCommands.h"
#include "outline/bridge/KVLinkGlyph.h"
#include "outline/bridge/RasterWork.h"
#include "outline/engine/GLYPH.h"

namespace
{
constexpr int32_t kLimit = 32767;

// Turns editor units into whole pixels, where scale is units per pixel: 700 units at a scale of 50
// give 14. The clamp keeps a wild property value within 16 bits.
int32_t Scaled(double value, double scale)
{
    return static_cast<int32_t>(RoundHalfDownClamped(value / scale, -kLimit, kLimit));
}
} // namespace

const char* ImportErrorText(int code)
{
    // The link's texts, except that a busy editor counts as not responding.
    switch (code)
    {
    case kKVNoServer:
    case kKVNoLaunchMemory:
    case kKVWrongVersion:
    case kKVCanceled:
    case kKVNoMemory:
    case kKVNoServer2: return KVLinkErrorText(code);
    default: return KVLinkErrorText(kKVNotResponding);
    }
}

void ReportImportError(int code) { ShowMessageBox(0, ImportErrorText(code), kStrCaption, kMbIconStop); }

// ------------------------------------------------------------ list source

bool CKeroviaFontListSource::Update()
{
    Refill();
    return true;
}

void CKeroviaFontListSource::Refill()
{
    // Emptied before the availability test, so an unavailable link leaves an empty list and an
    // error code of 0.
    mNames.clear();
    mLastError = 0;
    if (!KVLinkIsAvailable())
        return;
    KVLinkHandle* link = nullptr;
    mLastError = KVLinkOpen(0, nullptr, 0, &link);
    if (mLastError == 0)
    {
        int32_t count = 0;
        mLastError = KVLinkGetFontCount(link, &count);
        // No editor holds more fonts than it could name.
        count = std::min(count, kKVMaxGlyphCount);
        int32_t untitled = 0;
        for (int32_t i = 0; mLastError == 0 && i < count; ++i)
        {
            std::string name;
            for (int32_t id : {kKVStrFaceName, kKVStrFontName, kKVStrFamilyName, kKVStrMenuName})
            {
                // One byte longer than the length asked for and zeroed, so a text that fills all
                // 256 bytes still ends in a null.
                char buffer[257] = {};
                if (KVLinkGetStringProperty(link, i, id, 0, 256, buffer) == 0 && buffer[0])
                {
                    name = buffer;
                    break;
                }
            }
            // The number counts nameless fonts only, so the third font of the editor can be
            // "Untitled 1".
            if (name.empty())
                name = std::string(kTextUntitled) + " " + std::to_string(++untitled);
            mNames.push_back(name);
        }
    }
    // Tests the handle and not the error code, because the link must also be closed when a call
    // after KVLinkOpen failed.
    if (link)
        KVLinkClose(link);
}

const char* CKeroviaFontListSource::GetName(int32_t index, int32_t) const
{
    return index >= 0 && index < GetCount() ? mNames[static_cast<size_t>(index)].c_str() : nullptr;
}

int32_t CKeroviaFontListSource::GetFontIndex(int32_t index, int32_t) const
{
    // Refill adds exactly one name per font, so the list position is also the editor's font index
    // as of the last refill.
    return index >= 0 && index < GetCount() ? index : -1;
}

// --------------------------------------------------------------- importer

CKeroviaFontImporter::CKeroviaFontImporter(const SFontImportChoice& choice) : CFontImporter(choice)
{
    if (choice.depth < 2)
        mRasterizer = std::make_unique<CBlackWhiteRasterizer>();
    else
        mRasterizer = std::make_unique<CGraysRasterizer>(100);
}

CKeroviaFontImporter::~CKeroviaFontImporter()
{
    KVLinkFreeGlyphArray(mGlyphs);
    if (mLink)
        KVLinkClose(mLink);
}

bool CKeroviaFontImporter::Open()
{
    int code = KVLinkOpen(0, nullptr, 0, &mLink);
    // No font was chosen. This returns without a message and leaves mReported false.
    if (code == 0 && mChoice.sourceIndex < 0)
        return false;
    if (code == 0)
    {
        std::unique_ptr<StatusViewer> progress;
        // Phase 0 creates the progress window, phase 1 moves it, and other phases close it. The
        // answer of SetPosition goes back to the link; without a window the answer is 0.
        code = KVLinkGetAllGlyphs(mLink, mChoice.sourceIndex, mGlyphs, [&](int32_t phase, int32_t value) {
            if (phase == 0)
                progress = std::make_unique<StatusViewer>(0, value, kTextGettingOutlines);
            else if (phase == 1)
                return progress ? progress->SetPosition(value) : 0;
            else
                progress.reset();
            return 0;
        });
    }
    if (code == 0)
        code = KVLinkGetGlyphCount(mLink, mChoice.sourceIndex, &mEditorCount);
    // Glyph indices up to mEditorCount are used with mGlyphs, so a count larger than the array
    // received is treated as a failed answer.
    if (code == 0 && (mEditorCount < 0 || static_cast<size_t>(mEditorCount) > mGlyphs.size()))
        code = kKVNotResponding;
    if (code != 0)
    {
        // The link's own reason, in place of the unknown error.
        ReportImportError(code);
        mReported = true;
        return false;
    }
    return true;
}

bool CKeroviaFontImporter::ReadFontInfo(int32_t size, int32_t horizontal, int32_t vertical)
{
    if (mChoice.sourceIndex < 0 || !mLink)
        return false;
    // The base call comes first because everything below writes into mFont and takes the pixel
    // size from it.
    if (!CFontImporter::ReadFontInfo(size, horizontal, vertical) || !mFont)
        return false;
    const int32_t f = mChoice.sourceIndex;
    try
    {
        // Both helpers answer false when a property cannot be read. v and s are reused throughout,
        // so after a false answer they may still hold an earlier property's value.
        auto number = [&](int32_t id, int32_t& out) { return KVLinkGetNumberProperty(mLink, f, id, 0, &out) == 0; };
        auto text = [&](int32_t id, size_t size, std::string& out) {
            std::vector<char> buffer(size + 1, 0);
            if (KVLinkGetStringProperty(mLink, f, id, 0, static_cast<int32_t>(size), buffer.data()) != 0)
                return false;
            out = buffer.data();
            return true;
        };
        SFontNamingInfo& naming = mFont->GetNaming();
        CStyleInfo& style = mFont->GetStyle();
        CFontDimensions& dim = mFont->GetDimensions();
        std::string s;
        naming.FAMILY_NAME = text(kKVStrFamilyName, 255, s) && !s.empty() ? s : mChoice.fontName;
        int32_t v = 0;
        // The Windows charset is consulted only when property 21 is missing or 0, and a charset
        // without a page name leaves the code page alone.
        if (number(21, v) && v != 0)
            naming.SetMacScript(ScriptFromFondId(v), true);
        else if (number(kKVNumWindowsCharset, v))
            if (const char* page = CodePageNameForCharset(v))
                naming.SetCodePageByName(page, true);
        if (text(17, 9, s) && !s.empty())
            naming.PCL_CHARSET = s;
        mUnitsPerEm = number(kKVNumUnitsPerEm, v) && v > 0 ? v : 1000;
        // At least one pixel, so the scale below is never a division by zero. With 1000 units and
        // 20 pixels it becomes 50; ReadGlyph and AfterGlyphs divide by it as well.
        const int32_t pixels = std::max<int32_t>(1, dim.PIXEL_SIZE);
        mScale = static_cast<double>(mUnitsPerEm) / pixels;
        dim.FONT_ASCENT = Scaled(number(kKVNumAscender, v) && v != 0 ? v : 700, mScale);
        // The editor's descender is negative below the baseline while FONT_DESCENT is positive:
        // -200 units at a scale of 50 become 4 pixels.
        dim.FONT_DESCENT = -Scaled(number(kKVNumDescender, v) && v != 0 ? v : -200, mScale);
        if (number(kKVNumXHeight, v))
            dim.X_HEIGHT = Scaled(v, mScale);
        if (number(kKVNumCapHeight, v))
            dim.CAP_HEIGHT = Scaled(v, mScale);
        // Stored in tenths of a pixel: 500 units at a scale of 50 are 10 pixels and give 100. A
        // missing or zero value falls back to the font's own average.
        if (number(kKVNumAverageWidth, v) && v != 0)
            dim.AVERAGE_WIDTH = Scaled(10.0 * v, mScale);
        else
            dim.AVERAGE_WIDTH = mFont->GetAverageWidth();
        if (number(kKVNumUnderlinePosition, v))
            dim.UNDERLINE_POSITION = Scaled(v, mScale);
        if (number(kKVNumUnderlineThickness, v))
            dim.UNDERLINE_THICKNESS = Scaled(v, mScale);
        if (number(kKVNumMajorVersion, v))
            style.HI_VERSION = v;
        if (number(kKVNumMinorVersion, v))
            style.LO_VERSION = v;
        if (number(kKVNumCreationYear, v))
            naming.CREATION_YEAR = v;
        const struct
        {
            int32_t id;
            std::string* target;
        } strings[] = {
            {kKVStrVersion, &style.VERSION},         {kKVStrCopyright, &naming.COPYRIGHT},
            {kKVStrFoundry, &naming.FOUNDRY},        {kKVStrAddStyleName, &style.ADD_STYLE_NAME},
            {kKVStrWeightName, &style.WEIGHT_NAME},  {kKVStrSetWidthName, &style.SETWIDTH_NAME},
            {kKVStrMenuName, &style.MENU_NAME},      {kKVStrFaceName, &style.FACE_NAME},
            {kKVStrFontName, &style.FONT_NAME},      {kKVStrUniqueId, &style.UNIQUE_FONT_ID},
            {kKVStrNotice, &naming.NOTICE},          {kKVStrTrademark, &naming.TRADEMARK},
            {18, &naming.VENDOR},
        };
        // A property that can be read replaces the field even when its text is empty; the comment
        // lines below skip empty texts.
        for (const auto& entry : strings)
            if (text(entry.id, 255, s))
                *entry.target = s;
        const struct
        {
            int32_t id;
            const char* prefix;
        } comments[] = {{12, "Designer: "}, {13, "DesignerURL: "}, {14, "VendorURL: "}};
        for (const auto& entry : comments)
            if (text(entry.id, 255, s) && !s.empty())
                mFont->GetComments().AddLine((entry.prefix + s).c_str());
    }
    catch (...)
    {
        ReportImportError(kKVNoInterface);
        mReported = true;
        return false;
    }
    return true;
}

CGlyph* CKeroviaFontImporter::ReadGlyph(int32_t index)
{
    // After a failed glyph the count is 0, so later calls end here without showing the message
    // again.
    if (mEditorCount == 0)
        return nullptr;
    KVLinkGlyph* handle = nullptr;
    if (KVLinkGlyphFromArray(mGlyphs, index, &handle) != 0 || !handle)
    {
        ShowMessageBox(0, kTextGlyphImportError, kStrCaption, kMbIconStop);
        mReported = true;
        // Ends this font's glyph loop, and the next size finds no glyphs.
        mCount = mEditorCount = 0;
        return nullptr;
    }
    // The glyph exists before its outline is read. If the outline is missing or its drawing
    // refused, it is still returned with its advance, name and Unicode values.
    auto glyph = std::make_unique<CGlyph>(mFont->GetDepth());
    int16_t advance = 0;
    if (KVLinkGetAdvance(handle, &advance) == 0)
        glyph->SetAdvance(*mFont, advance / mScale);
    char name[255] = {};
    if (KVLinkGetGlyphName(handle, sizeof name, name) == 0 && name[0])
        glyph->SetName(name);
    uint16_t unicodes = 0;
    if (KVLinkGetUnicodeCount(handle, &unicodes) == 0)
        for (int32_t i = 0; i < unicodes; ++i)
        {
            uint16_t u = 0;
            if (KVLinkGetUnicode(handle, i, &u) == 0)
                glyph->AddUnicode(u);
        }
    auto contour = std::make_unique<COutlineContour>(mUnitsPerEm);
    if (KVLinkArrayGlyphToContour(mGlyphs, index, mUnitsPerEm, *contour) == 0)
    {
        const double pixels = mFont->GetDimensions().PIXEL_SIZE;
        // The points add up over all glyphs of this size and raise the budget before the drawing
        // starts. The lower bound of 0 keeps a negative count from turning into a huge unsigned
        // one.
        mDrawnPoints += static_cast<uint64_t>(std::max(0, contour->GetPointCount()));
        mDrawing->Raise(FontDrawingBudget(mDrawnPoints, pixels));
        std::unique_ptr<CPixMap> rendered;
        // A refused drawing is noted by name and size, as in "A at 24 pixels", or by index when
        // the glyph has no name.
        if (RefusedWithin(*mDrawing,
                          [&] { rendered.reset(contour->Render(pixels, pixels, 0, mRasterizer.get(), true, 0)); }))
            mOverworked.push_back((name[0] ? std::string(name) : "glyph " + std::to_string(index)) + " at " +
                                  std::to_string(mFont->GetDimensions().PIXEL_SIZE) + " pixels");
        // This gives the contour away, so it must stay after the rendering.
        if (mChoice.keepOutlines)
            glyph->SetOutline(contour.release());
        // The grey rendering's opacity is the coverage already: kept as it is.
        if (rendered)
            glyph->CopyBitmapFrom(mPixMap, *rendered, 0, 0, nullptr, nullptr, false);
    }
    KVLinkFreeGlyph(handle);
    return glyph.release();
}

// Must run before the glyphs of each size: ReadGlyph uses mDrawing without a test, and the point
// count has to start again from zero.
void CKeroviaFontImporter::BeginGlyphs()
{
    const double pixels = mFont ? mFont->GetDimensions().PIXEL_SIZE : 1;
    mDrawnPoints = 0;
    mDrawing = std::make_unique<CRasterWork>(FontDrawingBudget(0, pixels), pixels);
}

std::string CKeroviaFontImporter::DescribeOverworked() const
{
    if (mOverworked.empty())
        return {};
    // GlyphNameList works on numbers, so the positions in mOverworked serve as items and the
    // lambda supplies the text. A glyph refused at two sizes appears twice.
    std::vector<uint32_t> items(mOverworked.size());
    std::iota(items.begin(), items.end(), 0U);
    return PastDrawingText(GlyphNameList(items, [this](uint32_t i) { return mOverworked[i]; }), false);
}

// Kerning waits until all glyphs are read, since a pair can name a glyph that comes later.
// mGlyphMap leads from the editor's index to the font's; a negative entry means the glyph is not
// in this font, and its pairs are dropped.
void CKeroviaFontImporter::AfterGlyphs()
{
    const int32_t n = static_cast<int32_t>(std::min(mGlyphMap.size(), mGlyphs.size()));
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t left = mGlyphMap[static_cast<size_t>(i)];
        if (left < 0)
            continue;
        KVLinkGlyph* handle = nullptr;
        if (KVLinkGlyphFromArray(mGlyphs, i, &handle) != 0)
            continue;
        int32_t keys = 0;
        KVLinkGetKeyedValueCount(handle, &keys);
        for (int32_t j = 0; j < keys; ++j)
        {
            int32_t right = -1;
            int16_t value = 0;
            if (KVLinkGetKeyedValue(handle, j, &right, &value) != 0)
                continue;
            if (right < 0 || right >= mEditorCount || static_cast<size_t>(right) >= mGlyphMap.size() ||
                mGlyphMap[static_cast<size_t>(right)] < 0)
                continue;
            // Converted like the other measures: -30 units at a scale of 50 are -0.6 and round to
            // -1 pixel, while small values can round to 0.
            mFont->GetGlyphs().SetKerning(left, mGlyphMap[static_cast<size_t>(right)],
                                          RoundHalfDownToInt(value / mScale));
        }
        KVLinkFreeGlyph(handle);
    }
}
