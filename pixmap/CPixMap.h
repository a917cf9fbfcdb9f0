#pragma once
// CPixMap: the raster image of the program. Indexed pixels of 1, 2, 4 or 8
// bits with a colour table, or direct 16-bit (5-5-5) and 32-bit RGBAColor
// pixels; an alpha-channel flag turns the values into coverage levels.
#include <cstdint>
#include <cstddef>

#include "pixmap/PixRect.h"
#include "pixmap/RGBAColor.h"

class CInvColorTable;
struct ThresholdSettings;

// Pixel header, in the field order of the classic PixMap record; copied as one unit.
struct PixMapHeader
{
    uint8_t* data = nullptr;      // first byte of the top row
    uint16_t rowBytes = 0;        // bits 0-14 bytes per row, bit 15 always set
    PixRect bounds;               // left, top, right, bottom
    uint16_t version = 0;
    uint16_t packType = 0;
    int32_t packSize = 0;
    int32_t hRes = 0;             // 16.16 fixed point
    int32_t vRes = 0;
    uint16_t pixelType = 0;       // 0 indexed, 16 direct
    uint16_t pixelSize = 0;       // the depth
    uint16_t cmpCount = 0;
    uint16_t cmpSize = 0;
    int32_t planeBytes = 0;
    PixColorTable* colorTable = nullptr; // never owned
    int32_t reserved = 0;
};

// Transfer modes of blits, row combination and mask operations.
enum PixelTransferMode : int16_t
{
    kTransferCopy = 0,
    kTransferAlphaBlend = 1,
    kTransferCopyNonWhite = 2,
    kTransferAnd = 3,
    kTransferOr = 4,
    kTransferXor = 5,
    kTransferAdd = 6,
    kTransferSubtract = 7,
};

constexpr uint16_t kRowBytesFlag = 0x8000;
constexpr uint16_t kRowBytesMask = 0x7FFF;

// Row alignment: code 0-4 for 1, 2, 4, 8 or 16 bytes; initially 1. The code
// is kept per thread, so a preview worker never sees another thread's setting.
int SetRowAlignmentCode(int code);
int GetRowAlignmentCode();
// Default row bytes of a width at a depth under the current alignment;
// throws 'asrt' when the result would be 0x8000 or more (computed in 64 bits).
uint16_t DefaultRowBytesFor(int32_t width, int depth);

// Pixel memory of pixmaps (malloc family, so C libraries may adopt it);
// failure throws std::bad_alloc.
uint8_t* AllocPixelMemory(size_t bytes);
void FreePixelMemory(void* memory);

void FillWithWhite(uint32_t byteCount, int depth, void* memory);
int CountBitsInRange(const uint8_t* row, int32_t first, int32_t span);
void CombinePixelRow(uint32_t* dst, const uint32_t* src, int32_t n, bool dstIsAlpha, int mode,
                     const uint8_t* mask);

class CPixMap
{
public:
    // ---- construction ----
    CPixMap();
    CPixMap(const PixMapHeader& header, bool ownsData);
    CPixMap(const PixRect& bounds, int depth, PixColorTable* table, uint16_t rowBytes, const void* pixels,
            bool copy);
    CPixMap(const PixRect& bounds, int depth, PixColorTable* table, uint32_t** pixelsInOut, bool adopt);
    CPixMap(const CPixMap& source, bool copyPixels);
    CPixMap(const CPixMap& source, const CPixMap* mask, bool useMaskBounds);
    CPixMap(const CPixMap& source, const PixRect* rect, bool useRect);
    virtual ~CPixMap();

    CPixMap(const CPixMap&) = delete;
    CPixMap& operator=(const CPixMap&) = delete;

    // ---- header and memory ----
    void Init(const PixRect& bounds, int depth, uint16_t rowBytes, PixColorTable* table, const void* pixels,
              bool copy);
    void SetDepthFields(int depth, PixColorTable* table);
    void SetData(void* pixels, uint16_t rowBytes, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 bool owns);
    void DetachData(uint8_t*& pixels, uint16_t& rowBytes, uint32_t& byteSize);
    void Clear();
    void EraseToWhite();
    uint32_t WhiteValue() const;
    uint16_t DefaultRowBytes() const;
    void Assign(const CPixMap& source);
    void Offset(int32_t dx, int32_t dy);
    bool ContainsPoint(int32_t x, int32_t y) const;

    // ---- accessors ----
    uint8_t* Data() const { return fHeader.data; }
    uint16_t RowBytes() const { return fHeader.rowBytes & kRowBytesMask; }
    const PixRect& Bounds() const { return fHeader.bounds; }
    int32_t Width() const { return fHeader.bounds.right - fHeader.bounds.left; }
    int32_t Height() const { return fHeader.bounds.bottom - fHeader.bounds.top; }
    int Depth() const { return fHeader.pixelSize; }
    PixColorTable* ColorTable() const { return fHeader.colorTable; }
    const PixMapHeader& Header() const { return fHeader; }
    bool OwnsData() const { return fOwnsData; }
    bool IsAlphaChannel() const { return fIsAlpha != 0; }
    void SetAlphaFlags(bool alpha) { fIsAlpha = fIsAlpha2 = alpha ? 1 : 0; }
    bool IsEmpty() const { return fHeader.data == nullptr || fHeader.bounds.IsEmpty(); }
    uint8_t* RowPointer(int32_t y) const;
    uint32_t MaxValue() const; // 2^depth - 1 (0xFFFFFFFF for 32 bits)

    RGBAColor fForeColor = kOpaqueBlack;
    RGBAColor fBackColor = kTransparentWhite;

    // ---- pixels and colour model ----
    uint32_t GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, uint32_t value);
    void SetPixelClipped(int32_t x, int32_t y, uint32_t value);
    RGBAColor GetPixelColor(int32_t x, int32_t y) const;
    void ColorOfValue(RGBAColor& out, uint32_t value) const;
    uint32_t PixelValueForColor(RGBAColor color) const;
    uint8_t GetColorIndex(RGBAColor color) const;
    uint8_t IndexForColor(const RGBAColor& color) const { return GetColorIndex(color); }
    uint32_t InkValue() const;
    uint32_t ForegroundValue() const { return PixelValueForColor(fForeColor); }
    void ClearRowPadding();
    bool HasSameColorModel(const CPixMap& other) const;
    CInvColorTable* InverseColorTable() const;
    bool HasGrayColorTable() const;
    bool HasStandardColorTable() const;
    PixColorTable* IndexedColorTable() const;
    void SwapRedBlue();
    void MakeOpaque(bool onlyIfNoAlpha);
    bool HasVaryingAlpha() const;
    bool IsBlackAndWhite() const;
    void ResetColors();

    // ---- rows (x, y relative to the pixmap's origin) ----
    void ReadRowRGB(int32_t x, int32_t y, int32_t n, uint32_t* out) const;
    void ReadRowWithDefault(int32_t x, int32_t y, int32_t n, uint32_t* out, uint32_t fill) const;
    void ReadColumnWithDefault(int32_t x, int32_t y, int32_t n, uint32_t* out, uint32_t fill) const;
    void ReadRows(int32_t x, int32_t y, int32_t width, int32_t count, uint32_t* out) const;
    void ReadRowConverted(int32_t x, int32_t y, int32_t n, uint32_t* out) const;
    void ReadRawRowBytes(int32_t x, int32_t y, int32_t n, uint8_t* out) const;
    void WriteRowRGB(int32_t x, int32_t y, int32_t n, const uint32_t* colors);
    void WriteRowsRGB(int32_t x, int32_t y, int32_t width, int32_t count, const uint32_t* colors);
    void WriteRowValues(int32_t x, int32_t y, int32_t n, const uint32_t* values);
    void WriteColumnValues(int32_t x, int32_t y, int32_t n, const uint32_t* values);
    void WriteRowBytes(int32_t x, int32_t y, int32_t n, const uint8_t* bytes);
    void WriteRowsBytes(int32_t x, int32_t y, int32_t width, int32_t count, const uint8_t* bytes);
    void WriteRawRowBytes(int32_t x, int32_t y, int32_t n, const uint8_t* bytes);

    // ---- transfers ----
    void BlitWithMode(const PixRect& rect, int32_t dx, int32_t dy, const CPixMap& source, const CPixMap* mask,
                      int mode);
    void BlitRect(const CPixMap& source, PixPoint sourcePoint, const PixRect& destRect, const CPixMap* mask,
                  int mode);
    void CopyPixelsFrom(const CPixMap& source, int32_t dx, int32_t dy);
    void CopyPixelsTo(CPixMap& destination) const;
    void CopyConvertedFrom(const CPixMap& source, RGBAColor background);
    void CopyMappedFrom(CPixMap& destination, const ThresholdSettings& settings) const;
    int ImportRawRows(const uint8_t* rows, int32_t pixelsPerRow, int32_t rowCount, int32_t bytesPerRow,
                      int samplesPerPixel, int bitsPerPixel, int bitsPerSample);
    void EraseByCoverage(const CPixMap& source, const CPixMap& coverage, const PixRect& rect);
    bool BlendWith(const CPixMap& top, int mode, int32_t dx, int32_t dy, uint8_t opacity);
    void MakeAlphaFromInk(int mode);
    void CopyRectSameModel(const PixRect& rect, int32_t dx, int32_t dy, const CPixMap& source);
    void SetRowsFrom(const void* rows, int32_t stride);

    // ---- spans, single pixels, lines, sampling (bounds coordinates) ----
    void FillRowSpan(int32_t x1, int32_t x2, int32_t y, uint32_t value);
    void FillColumnSpan(int32_t y1, int32_t y2, int32_t x, uint32_t value);
    void BlendRowSpan(int32_t x1, int32_t x2, int32_t y, RGBAColor color, bool flatten);
    void BlendPixel(int32_t x, int32_t y, uint8_t coverage, RGBAColor color);
    void DrawAntialiasedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, RGBAColor color);
    RGBAColor SampleColorBilinear(int32_t x, int32_t y) const;
    uint32_t SampleValueBilinear(int32_t x, int32_t y) const;
    void RotatedBounds(double cx, double cy, double angle, PixRect& out, bool useBounds) const;

    // ---- drawing and ink ----
    void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t value, int smooth);
    void DrawPolygon(const PixPoint* points, int n, uint32_t value, int open);
    void FillPolygon(const PixPoint* points, int n, int evenOdd, uint32_t value);
    bool ScanFillPolygons(const PixPoint* points, const int* counts, int polygonCount, int evenOdd,
                          uint32_t value);
    void FillPolyPolygon(const PixPoint* points, const int* counts, int polygonCount, int evenOdd,
                         uint32_t value);
    void DrawEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, int outlineOnly);
    void PlotEllipsePoints(int32_t dx, int32_t dy, int32_t cx, int32_t cy, uint8_t coverage);
    void FillRectForeground(int32_t left, int32_t top, int32_t right, int32_t bottom, int outlineOnly);
    void FillRectBackground(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void FillUnderMask(const CPixMap* mask, int complement);
    void EraseUnderMask(const CPixMap* mask, int complement);
    void CompositeMasked(const CPixMap& source, const CPixMap& mask, const PixRect& rect);
    int32_t CountInkPixels(int32_t x0, int32_t x1, int32_t y, bool alpha) const;
    int32_t CountInkPixelsInColumn(int32_t y0, int32_t y1, int32_t x, bool alpha) const;
    int32_t ColumnInkMask(const PixRect& rect, int32_t& blankColumns, int32_t& blankRows) const;
    int32_t FindBaselineRow(const PixRect& rect) const;

    // ---- geometry ----
    void FlipHorizontal();
    void FlipVertical();
    void Rotate180();
    // The operations that grow the canvas answer false, leaving the pixmap
    // unchanged, when the new canvas would exceed the pixmap limits.
    bool RotateQuarterA();
    bool RotateQuarterB();
    void RotateColumnsToRows(CPixMap& destination) const;
    void RotateColumnsToRowsReversed(CPixMap& destination) const;
    bool FreeRotate(double cx, double cy, double angle);
    bool Slant(double angle, int useBounds);
    bool EmboldenHorizontally(int n);
    // Returns false, leaving the pixmap unchanged, when the request is wider
    // than a row can hold or larger than the pixel-memory limit.
    bool ResizeCanvas(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t rowBytes,
                      int keepPixels);
    void TrimToContent(int freeWhenEmpty);
    bool InflateCanvas(int32_t dx, int32_t dy);
    void CropTo(const PixRect& rect);
    int GetContentBounds(PixRect& rect, int startFromBounds) const;
    void MirroredBounds(int horizontally, int vertically);
    void TogglePixel(int32_t x, int32_t y, uint32_t a, uint32_t b);
    bool PixelEquals(int32_t x, int32_t y, uint32_t v) const;
    void RaisePixel8(int32_t x, int32_t y, uint8_t v);
    CPixMap* MakeInkMask(int depth) const;

    // ---- scaling ----
    void ScaleInto(CPixMap& destination, int16_t method, int16_t sharpness) const;
    bool ScaleBy(double sx, double sy, int method, int sharpness);
    // Scales the source rectangle that maps onto (x0, y0, x1, y1) of the destination by (sx, sy).
    void ScaleRectInto(CPixMap& destination, int32_t x0, int32_t y0, int32_t x1, int32_t y1, double sx, double sy,
                       int16_t method, int16_t sharpness) const;

    // ---- subpixel colours ----
    void ToSubpixelColors(int order);

    // ---- filters, masks, region fill, quantisation, stream records, PNG ----
    // Convolutions and adjustments (pixmap/CPixMapFilters.cpp).
    bool ApplyCustomFilter(CPixMap& destination, const int16_t* kernel, int32_t scale, int16_t size) const;
    bool ApplyRealKernel(CPixMap& destination, const double* kernel, int16_t size) const;
    void Sharpen(int amount);
    void Soften(int amount);
    void FindEdges();
    void GaussianBlur(double radius);
    void ApplyKernel8(CPixMap& destination, const int16_t* kernel, int32_t scale, int16_t size) const;
    void Emboss(double angle, uint16_t radius, int amount);
    void AdjustHueSaturation(double hue, double saturation, double lightness);
    void AdjustBrightnessContrast(int16_t contrast, int16_t brightness, int16_t opacity);
    void ApplyThreshold(const ThresholdSettings& settings);
    void Invert();
    void ReadIndexRow(int32_t x, int32_t y, int32_t n, uint8_t* out) const;
    // Noise filters (pixmap/CPixMapNoise.cpp).
    void SmartBlur(int level);
    void SmartDeNoise(int level, int limit);
    void MedianFilter(uint16_t size);
    void ReduceNoise(const ThresholdSettings& settings, uint32_t area);
    void ChannelMedianFilter(double radius);
    // Masks (pixmap/CPixMapMasks.cpp); rectangles in bounds coordinates.
    void SetMaskRect(const PixRect& rect);
    void AddInkRect(const PixRect& rect);
    void EraseRect(const PixRect& rect);
    void SetMaskPolygon(const PixRect& rect, const PixPoint* points, int n);
    void AddMaskPolygon(const PixRect& rect, const PixPoint* points, int n);
    void ErasePolygon(const PixPoint* points, int n);
    void SetMaskFrom(const CPixMap& other);
    void AddMask(const CPixMap& other);
    void SubtractMask(const CPixMap& other);
    void IntersectMask(const CPixMap& other);
    void OrMask(const CPixMap& other);
    void XorMask(const CPixMap& other);
    bool XorDifference(const CPixMap& other);
    bool ReadCoverageRow(int32_t x, int32_t y, int32_t n, uint8_t* out, bool complement) const;
    // Region fill and shapes (pixmap/CPixMapFill.cpp).
    void FloodFill(PixPoint point, int16_t tolerance, PixRect& filled);
    void MakeFillRegionMask(int32_t x, int32_t y, int16_t tolerance, CPixMap& mask, const CPixMap* other) const;
    // Hands every region of at least minimum pixels to the sink as a new pixmap
    // of the depth (the sink owns it); answers the number handed over.
    int SplitIntoShapes(uint32_t minimum, int depth, void (*sink)(CPixMap* shape, void* context),
                        void* context) const;
    void RemoveBackground(const struct BackgroundRemovalSettings& settings, class CPixMapBackgroundRemover* remover);
    void DominantColor(uint8_t& red, uint8_t& green, uint8_t& blue) const;
    // Level maps (pixmap/CPixMapLevelMap.cpp): width x height bytes; allocated
    // with new[] when output is null.
    uint8_t* MakeLevelMap(const struct LevelMapParams& params, uint8_t* output, int blackPoint, int whiteCut,
                          int weightByAlpha) const;
    // Colorize (pixmap/CPixMapColorize.cpp).
    void Colorize(const uint8_t color[3], int noiseChannels, int noiseAmount, int assignBy,
                  const uint8_t reference[3]);
    void ColorizeWithImage(const CPixMap& picture, int placement, int16_t noScale, int assignBy,
                           const uint8_t reference[3]);
    // Difference records (pixmap/CPixMapSerializer.cpp).
    void WriteDifferences(const CPixMap& other, const PixRect& rect, class LStream& stream) const;
    void RestoreDifferences(class LStream& stream, PixRect& rect);
    // ---- end of filters block ----

protected:
    uint32_t RawValueForColor(RGBAColor color, const CInvColorTable* inv) const;

    int32_t fIsAlpha = 0;
    int32_t fIsAlpha2 = 0;
    mutable CInvColorTable* fInvTable = nullptr;
    mutable const PixColorTable* fInvTableFor = nullptr;
    PixMapHeader fHeader;
    int32_t fOwnsData = 0;
};

// Largest pixel memory a canvas may hold, in bytes.
constexpr int64_t kMaxPixMapBytes = 20000000;

int32_t XorBuffers(int32_t length, const void* source, void* target);
