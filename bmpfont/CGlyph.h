#pragma once
// One character image of a bitmap font: name and Unicode values, a bitmap of
// 1 to 32 bits per pixel placed on the baseline by its box, the advance in
// pixels, the scalable width in 1/1000 em and an optional outline.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "bmpfont/CGlyphData.h"

class LStream;
class CBlockArena;
class CGlyphBatch;
class CPixMap;
class COutlineContour;
class CGlyphsList;
class CBmpFont;
class CFontDimensions;
struct ThresholdSettings;
class IMAGE;
class CColorTable;
struct PixRect;

// Bounds of a glyph as i32 rectangle (y grows downwards).
struct SGlyphRect
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The i16 box of a glyph: width, height, x offset, y offset.
struct SGlyphBox
{
    int16_t width = 0, height = 0, xOffset = 0, yOffset = 0;
};

class CGlyph : public CGlyphData
{
public:
    CGlyph();
    explicit CGlyph(uint16_t depth);
    explicit CGlyph(const char* name);
    // With an arena, the first bitmap comes from it (CGlyphBatch).
    CGlyph(const SGlyphBox& box, uint16_t depth, uint16_t rowBytes, const uint8_t* bytes, uint32_t byteCount,
           int32_t layout, CBlockArena* bitmapArena = nullptr);
    explicit CGlyph(LStream& stream);
    CGlyph(LStream& stream, CPixMap& work);
    CGlyph(const CGlyph* source, CPixMap* sourceWork, CPixMap* targetWork, bool copyOutline, bool skipBitmap);
    CGlyph(const CGlyph&) = delete;
    CGlyph& operator=(const CGlyph&) = delete;
    ~CGlyph() override;

    // Glyphs live on the heap, or in an arena (new (arena) CGlyph(...)) that
    // lives while any glyph placed in it does; delete suits both.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    // The glyph takes one reference to the arena, or one of the spare
    // references its maker holds for it (spare > 0 is counted down).
    static void* operator new(std::size_t size, CBlockArena& arena);
    static void* operator new(std::size_t size, CBlockArena& arena, int64_t& spare);
    static void operator delete(void* p, std::size_t size);
    static void operator delete(void* p, const std::nothrow_t&) noexcept;
    static void operator delete(void* p, CBlockArena& arena);
    static void operator delete(void* p, CBlockArena& arena, int64_t& spare);
    // In the arena of a batch, holding one of its references.
    static void* operator new(std::size_t size, CGlyphBatch& batch);
    static void operator delete(void* p, CGlyphBatch& batch);
    // The arena that holds a glyph made by new, null for one on the heap.
    CBlockArena* GetArena() const;
    // True while the bitmap bytes are the arena's (until the bitmap changes).
    bool IsBitmapInArena() const { return mBitmapInArena; }

    // Names and Unicode values.
    bool AddUnicode(uint32_t value);
    bool RemoveUnicode(uint16_t value);
    void ReplaceUnicode(uint16_t oldValue, uint16_t newValue);
    void ClearUnicodes();
    void ClearNameAndUnicodes();
    void SetUnicodes(const SUnicodeList& list);
    void SetUnicodesFromText(const char* text);
    void SetNameWithUnicodes(const char* text);
    std::string GetNameWithUnicodes() const;
    // The name, else the name-table name of the first value, else empty.
    std::string GetName() const;
    std::string GetDisplayName(int32_t glyphNumber) const;
    std::string GetUnicodesText() const;
    std::string GetFileName(bool keepEmpty) const;
    std::string GetKey() const;
    void SetUnicodeIndex(SUnicodeIndex* index);
    void DetachUnicodeIndex(SUnicodeIndex* index);

    // Owner.
    CGlyphsList* GetOwner() const { return mOwner; }
    void SetOwner(CGlyphsList* owner);
    void MarkMetricsChanged();
    void MarkOutlinesChanged();

    // Bitmap.
    bool HasBitmap() const { return mBitmap != nullptr && mBitmapSize != 0; }
    const uint8_t* GetBitmap() const { return mBitmap; }
    uint8_t* GetBitmap() { return mBitmap; }
    uint32_t GetBitmapSize() const { return mBitmapSize; }
    uint16_t GetRowBytes() const { return mRowBytes; }
    uint16_t GetDepth() const { return mDepth; }
    // Ink level 0..maximum of the bitmap pixel (x, y), rows top first, 1-bit
    // most significant bit first; 0 outside the bitmap.
    uint32_t GetInkLevel(int32_t x, int32_t y, uint32_t& maximum) const;
    uint16_t GetWidth() const { return mWidth; }
    uint16_t GetHeight() const { return mHeight; }
    int16_t GetXOffset() const { return mXOffset; }
    int16_t GetYOffset() const { return mYOffset; }
    int16_t GetAdvance() const { return mAdvance; }
    int16_t GetScalableWidth() const { return mScalableWidth; }
    int32_t GetRightSideBearing() const { return mAdvance - mXOffset - mWidth; }
    int32_t GetTop() const { return mYOffset + mHeight; }

    void GetPixMap(CPixMap& work, bool detach);
    void SetBitmap(CPixMap& pixmap);
    // The same, keeping the pixmap's bounds (blank margins included) unless trim is set.
    void SetBitmap(CPixMap& pixmap, bool trim);
    void CopyBitmapFrom(CPixMap& work, CPixMap& source, int32_t originX, int32_t originY, const SGlyphRect* rect,
                        CPixMap* mask, bool makeAlpha);
    void CopyFrom(const CGlyph* source, CPixMap* sourceWork, CPixMap* targetWork, bool copyOutline, bool skipBitmap);
    void CopyBitmapInto(CPixMap& work, int32_t width, int32_t height, CGlyph& target) const;
    uint16_t SetDepth(uint16_t depth);
    void SetSize(uint16_t width, uint16_t height);
    void SetBBox(uint16_t width, uint16_t height, int16_t top, int16_t left);
    void FreeBitmap();
    bool DropEmptyBitmap();
    void TrimBitmap(CPixMap& work);
    void LoadBits(const uint8_t* bytes, uint32_t byteCount, int32_t layout);
    // Replaces the box and the bitmap as the constructor of the same
    // arguments makes them (depth included).
    void SetBitmapRows(const SGlyphBox& box, uint16_t depth, uint16_t rowBytes, const uint8_t* bytes,
                       uint32_t byteCount, int32_t layout, CBlockArena* bitmapArena = nullptr);
    // The same with the bitmap in the arena of the batch that made the glyph.
    void SetBitmapRows(const SGlyphBox& box, uint16_t depth, uint16_t rowBytes, const uint8_t* bytes,
                       uint32_t byteCount, int32_t layout, CGlyphBatch& batch);
    // A 1-bit bitmap given by the rows of the box, trimmed to its ink as
    // TrimBitmap leaves it (the box shrinks to the ink; without ink there is
    // no bitmap and the box is empty).
    void SetOneBitRowsTrimmed(const SGlyphBox& box, uint32_t rowBytes, const uint8_t* rows,
                              CBlockArena* bitmapArena = nullptr);
    // Replaces the bitmap with a 1-bit one of the box, its rows of
    // GlyphRowBytes(width) bytes not cleared: the caller writes every byte
    // (padding included) of the bitmap returned (null for an empty box).
    uint8_t* AllocateOneBitBitmap(const SGlyphBox& box, CBlockArena* bitmapArena = nullptr);
    // The same in the arena of the batch that made the glyph.
    uint8_t* AllocateOneBitBitmap(const SGlyphBox& box, CGlyphBatch& batch);
    void SetRowsFrom(const uint8_t* source, uint32_t sourceRowLength, uint32_t startOffset);
    void ReplaceBitmapBytes(const uint8_t* bytes, int32_t n);
    int32_t CopyBitsTo(uint8_t* buffer, int32_t rowLength) const;
    uint8_t* CopyBitmapBytes(uint32_t& outSize, int32_t layout) const; // free with std::free
    void SetRowFromHex(int32_t row, const char* text);
    void SetRowFromHex(int32_t row, const char* text, size_t length); // the first length characters
    void WriteHexRows(std::string& out, const char* lineEnd) const;
    void WriteRows(LStream& stream, uint32_t rowLength, uint32_t alignment) const;

    // Metrics.
    void SetAdvance(const CBmpFont& font, double pixels);
    void SetWidths(int16_t scalableWidth, int16_t advance);
    void SetXOffset(int16_t x);
    void SetYOffset(int16_t y);
    void ShiftYOffset(int32_t dy);
    void ShiftXOffset(const CBmpFont& font, int32_t dx);
    void ShiftAdvance(const CBmpFont& font, int32_t d);
    double GetScalableWidthInPixels(const CFontDimensions& dimensions) const;
    SGlyphRect GetBoundsRect() const;
    void ScaleMetrics(double sx, double sy);

    // Outline.
    bool HasOutline() const;
    COutlineContour* GetOutline() const { return mOutline; }
    COutlineContour* GetOrCreateOutline();
    void SetOutline(COutlineContour* contour);
    void SetOutlineFrom(const COutlineContour* contour);
    COutlineContour* DetachOutline();
    void DeleteOutline();

    // Transformations and automatic metrics.
    void FlipHorizontal(CPixMap& work, bool withOutline);
    void FlipVertical(CPixMap& work, bool withOutline);
    void Rotate(double degrees, CPixMap& work, bool withOutline);
    void Scale(double sx, double sy, int32_t method, int32_t parameter, CPixMap& work, bool withOutline);
    void Slant(float angle, CPixMap& work, bool withOutline);
    // Each run of three pixels becomes one pixel of subpixel colours (the
    // stripe order 1 to 6); the advance is divided by 3.
    void ConvertToSubpixel(int order, CPixMap& work);
    // Blends the other glyph's bitmap, moved by (dx, dy), into this one with
    // the blend mode and its parameter; nothing when the other has no bitmap.
    void BlendWithGlyph(CPixMap& work, CGlyph& other, CPixMap& otherWork, int32_t dx, int32_t dy, int mode,
                        int32_t parameter);
    void Embolden(int32_t n, CPixMap& work, bool withOutline);
    void Invert(const CBmpFont& font, CPixMap& work);
    void ChangeDepth(uint16_t depth, const CColorTable* table, bool keepColours, uint32_t colourKey,
                     const ThresholdSettings& threshold, CPixMap& work);
    bool Offset(double dx, double dy, double pixelsPerEm, bool withOutline);
    // The 1-bit mask of the glyph in the engine's image, inverted unless keepPolarity is set.
    void DrawMask(CPixMap& work, const ThresholdSettings& threshold, IMAGE* mask, bool keepPolarity);
    struct SSidebearingSpec
    {
        int32_t leftMode = 1, leftValue = 0, leftUnit = 1;
        int32_t rightMode = 1, rightValue = 0, rightUnit = 1;
        int32_t pixelSize = 0;
    };
    void AdjustSidebearings(const SSidebearingSpec& spec);
    struct SWidthSpec
    {
        int32_t mode = 1, value = 0, unit = 1, alignment = 1;
    };
    void AdjustWidth(const SWidthSpec& spec);
    // Draws the glyph centred in a cell of the font chart into a 32-bit
    // pixmap (cell in its bounds coordinates), over the pattern or, without
    // one, over what the pixmap holds. The fit box (FitAscender and
    // FitDescender percent of the pixel size) decides the scale: 1, n >= 2
    // enlarged (only when enlargeSmall, at most enlargeLimit) or -n reduced;
    // a reduced bitmap is kept in the render cache for the next drawing at
    // that size. A glyph without bitmap shows its outline in outlineColour
    // when a colour is given. baselineY, when given, receives the baseline.
    int32_t DrawInCell(CPixMap& target, const PixRect& cell, CPixMap& work, int32_t pixelSize, bool enlargeSmall,
                       int32_t enlargeLimit, const uint32_t* outlineColour, const uint32_t* pattern,
                       int32_t* baselineY);
    void GenerateMetrics(CPixMap& work, const CBmpFont& font, int32_t shapeWeight, int32_t spaceLevel, int32_t mode,
                         int32_t leftBearing, int32_t rightBearing, int32_t keepThreshold);
    bool FitKerning(CPixMap& work, const CBmpFont& font, const CGlyph* right, int32_t targetDistance,
                    int32_t keepThreshold, bool allowPositive, int32_t minimum, int32_t current,
                    int32_t& result) const;

    // Stream forms.
    void Write(LStream& stream) const;
    void Read(LStream& stream);
    void WriteNameAndUnicodes(LStream& stream) const;
    void ReadNameAndUnicodes(LStream& stream);
    void WriteBitmap(LStream& stream) const;
    void ReadBitmapAndOutline(LStream& stream);
    void WriteMetrics(LStream& stream) const;
    void ReadMetrics(LStream& stream);
    void WriteWithPixMap(LStream& stream, CPixMap& work) const;

private:
    void FreeRenderCache();
    void AllocateBitmap(uint32_t size, bool fillWhite, CBlockArena* arena = nullptr);
    // The box, depth and row bytes of a bitmap about to be filled (the old
    // one released); answers its size in bytes.
    uint32_t SetBitmapBox(const SGlyphBox& box, uint16_t depth, uint32_t rowBytes);
    // Bytes of the batch's arena as the bitmap of that size.
    void TakeBatchBitmap(uint32_t size, CGlyphBatch& batch);
    void ReleaseBitmapMemory();
    void TrimOneBitBitmap();
    void ReadWithPixMap(LStream& stream, CPixMap& work);
    // Points the pixmap at a private copy of the bitmap, bounds of the glyph.
    void PointPixMap(CPixMap& work, bool detach);

    CGlyphsList* mOwner = nullptr;
    uint8_t* mBitmap = nullptr;
    uint32_t* mRenderCache = nullptr;
    SGlyphRect mRenderCacheRect;
    uint32_t mBitmapSize = 0;
    uint16_t mRowBytes = 0;
    uint16_t mDepth = 0;
    uint16_t mWidth = 0;
    uint16_t mHeight = 0;
    int16_t mXOffset = 0;
    int16_t mYOffset = 0;
    int16_t mAdvance = 0;
    int16_t mScalableWidth = 0;
    bool mBitmapInArena = false;
    COutlineContour* mOutline = nullptr;
};

// Glyph reference keys: "U%.4X", "N" + escaped name, or "XUnknown".
std::string EscapeGlyphName(const char* text, bool decode);
// 1 for a U key (value set), 2 for an N key (name set), else 0.
int32_t ParseGlyphKey(const char* key, std::string& name, uint32_t& value);

// The ink of a 1-bit bitmap (rows most significant bit first): the rows and
// columns holding ink, as [left, right) x [top, bottom) counted from the top
// left pixel; all zero when there is none.
SGlyphRect OneBitInkBounds(const uint8_t* bits, uint32_t width, uint32_t height, uint32_t rowBytes);
// Copies the part of a 1-bit bitmap inside the rectangle to rows of
// outRowBytes, the bits beyond the width cleared.
void CopyOneBitRect(const uint8_t* bits, uint32_t rowBytes, const SGlyphRect& rect, uint8_t* out, uint32_t outRowBytes);

// Hexadecimal rows of the BDF BITMAP lines.
std::string FormatHexRow(const uint8_t* row, uint16_t depth, uint32_t rowBytes);
void ParseHexRow(const char* text, uint8_t* row, uint16_t depth, uint32_t rowBytes);
void ParseHexRow(const char* text, size_t length, uint8_t* row, uint16_t depth, uint32_t rowBytes);
// Copies `bytes` of each of `rows` rows from one bitmap to another.
void CopyRows(const uint8_t* from, uint32_t fromStep, uint8_t* to, uint32_t toStep, uint32_t bytes, uint32_t rows);
// Bytes per row for a row of bits under the current row alignment.
uint32_t GlyphRowBytes(uint32_t bits);
