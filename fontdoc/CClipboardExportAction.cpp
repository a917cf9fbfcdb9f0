/*
 * Gathers the visited glyphs in memory streams and hands them to the clipboard in a single call.
 * BeginGlyphs resets the streams, ChangeGlyph appends one glyph per call and takes the picture
 * formats from the first one with a bitmap, and EndGlyphs turns the streams into blocks. mFailed
 * carries a failure from the middle step to the last, which then puts nothing.
 */
#include "fontdoc/CClipboardExportAction.h"

#include "bmpfont/CGlyph.h"
#include "bmpfont/FontStreamFormat.h"
#include "core/LHandleStream.h"
#include "core/MemoryHandle.h"
#include "fontdoc/GlyphClipboard.h"
#include "pixmap/CPixMapDIB.h"
#include "pixmap/CPixMapSerializer.h"
#include "pixmap/PixMapPNG.h"

namespace
{
// Copies the stream's bytes into a vector of their own; a missing handle or an empty stream gives
// an empty vector.
std::vector<uint8_t> BytesOf(const LHandleStream& stream)
{
    const MemoryHandle* handle = stream.GetDataHandle();
    const int32_t length = stream.GetLength();
    if (!handle || length <= 0)
        return {};
    return std::vector<uint8_t>(handle->Bytes(), handle->Bytes() + length);
}
} // namespace

CClipboardExportAction::CClipboardExportAction(bool detached, CBmpFont* font)
    : CFontTransformAction(detached, font, kClipboardCopyTitle)
{
}

CClipboardExportAction::~CClipboardExportAction() = default;

bool CClipboardExportAction::ConfirmWholeFont()
{
    gApplyToWholeFont = 0;
    return true;
}

void CClipboardExportAction::BeginGlyphs()
{
    mGlyphStream = std::make_unique<LHandleStream>();
    mPixMapStream.reset();
    mPngStream.reset();
    mPixMapTaken = false;
    mOffsetLeft = mOffsetTop = 0;
    // The count precedes the glyphs, so mGlyphTotal must already equal the number that ChangeGlyph
    // will append.
    PutU32(*mGlyphStream, uint32_t(mGlyphTotal));
}

int32_t CClipboardExportAction::ChangeGlyph(bool)
{
    // A glyph that cannot be written ends the copy with nothing put.
    mFailed = true;
    mCurrentGlyph->WriteWithPixMap(*mGlyphStream, mWork);
    if (!mPixMapTaken && mCurrentGlyph->HasBitmap()) {
        mPixMapTaken = true;
        mCurrentGlyph->GetPixMap(mWork, false);
        mPixMapStream = std::make_unique<LHandleStream>();
        if (const int16_t error = WritePixMapToStream(mWork, *mPixMapStream, nullptr))
            throw error;
        mOffsetLeft = mWork.Bounds().left;
        mOffsetTop = mWork.Bounds().top;
        // The standard bitmap holds the pixels made opaque over white (none
        // for a glyph too wide for a display bitmap).
        if (mWork.Width() < kMaxDIBWidth) {
            CPixMapDIB flat(mWork.Bounds());
            flat.CopyPixelsFrom(mWork, 0, 0);
            flat.FlattenOverPattern(nullptr);
            auto png = std::make_unique<LHandleStream>();
            // A failed PNG encoding only leaves out the standard bitmap, while a failed pixmap
            // record above throws and ends the copy.
            if (WritePixMapAsPNG(flat, *png) == kPngOK)
                mPngStream = std::move(png);
        }
    }
    mFailed = false;
    // Zero reports the glyph as unchanged, since it was only read.
    return 0;
}

void CClipboardExportAction::EndGlyphs()
{
    ReleaseWork();
    IGlyphClipboard* clipboard = GetGlyphClipboard();
    if (!clipboard || !mGlyphStream || mFailed)
        return;
    std::vector<SClipboardBlock> blocks;
    if (mGlyphStream->GetLength() > 0)
        blocks.push_back({kGlyphsStreamFormat, BytesOf(*mGlyphStream)});
    if (mPixMapStream)
        blocks.push_back({kPixMapDataFormat, BytesOf(*mPixMapStream)});
    if (mPngStream)
        blocks.push_back({kStandardBitmapFormat, BytesOf(*mPngStream)});
    LHandleStream offset;
    PutI32(offset, mOffsetLeft);
    PutI32(offset, mOffsetTop);
    // The offset block is added even when no glyph had a bitmap; it then holds 0, 0.
    blocks.push_back({kRelativeOffsetFormat, BytesOf(offset)});
    mPut = clipboard->Put(blocks);
}
