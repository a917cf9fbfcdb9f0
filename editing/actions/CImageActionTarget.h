#pragma once
// CImageActionTarget: what an image action works on. It hands the action the
// bitmap to change, the selection mask that moves with it and a copy of the
// item's outline; derived targets record the undo state and write the result
// back.
#include <cmath>
#include <cstdint>
#include <memory>

#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"
#include "pixmap/PixRect.h"

// Kinds of image actions: 0 changes pixel values, 1 moves pixels or bounds.
constexpr int kImageActionValues = 0;
constexpr int kImageActionGeometry = 1;

struct SOutlinePointD
{
    double x = 0.0;
    double y = 0.0;
};

class CImageActionTarget
{
public:
    CImageActionTarget(CPixMap* pixmap, CPixMap* mask, const COutlineContour* outline, int32_t pixelsPerEm,
                       int32_t yFlipped, int32_t originX, int32_t originY)
        : m_originX(originX), m_originY(originY), m_pixmap(pixmap), m_mask(mask),
          m_outline(outline ? new COutlineContour(*outline) : new COutlineContour()),
          m_hasOutline(outline ? 1 : 0), m_pixelsPerEm(pixelsPerEm), m_yFlipped(yFlipped)
    {
    }
    CImageActionTarget(const CImageActionTarget&) = delete;
    CImageActionTarget& operator=(const CImageActionTarget&) = delete;

    virtual ~CImageActionTarget()
    {
        delete m_outline;
        // An action may hand back the bitmap it was given; that one is not ours.
        if (m_newImage != m_pixmap)
            delete m_newImage;
    }
    virtual int CanApply(int /*kind*/) { return 1; }
    virtual void BeginAction(int /*kind*/) {}
    virtual void CommitAction(int /*kind*/) {}
    virtual void OnImageScaled(double /*sx*/, double /*sy*/) {}

    // Copies of the bitmap, the mask and the outline, taken before an action
    // begins, so that a failed action can be taken back.
    void KeepForAbort()
    {
        m_keptPixMap.reset(m_pixmap ? new CPixMap(*m_pixmap, true) : nullptr);
        m_keptMask.reset(m_mask ? new CPixMap(*m_mask, true) : nullptr);
        m_keptOutline.reset(m_outline ? new COutlineContour(*m_outline) : nullptr);
    }
    // An action failed part-way: the bitmap, the mask and the outline get
    // their kept content back and a new image is dropped. Derived targets
    // take back their own steps, then call this.
    virtual void AbortAction(int /*kind*/)
    {
        if (m_pixmap && m_keptPixMap)
            m_pixmap->Assign(*m_keptPixMap);
        if (m_mask && m_keptMask)
            m_mask->Assign(*m_keptMask);
        if (m_keptOutline) {
            delete m_outline;
            m_outline = m_keptOutline.release();
        }
        m_outlineChanged = 0;
        SetNewImage(nullptr);
        m_shiftX = m_shiftY = 0;
    }

    // The new image built by the action; the caller owns what it takes.
    CPixMap* TakeNewImage()
    {
        CPixMap* image = m_newImage;
        m_newImage = nullptr;
        return image;
    }
    // Replaces (and deletes) a new image not yet taken.
    void SetNewImage(CPixMap* image)
    {
        if (image != m_newImage && m_newImage != m_pixmap)
            delete m_newImage;
        m_newImage = image;
    }
    CPixMap* GetNewImage() const { return m_newImage; }

    // The centre of a pixel rectangle in outline units.
    SOutlinePointD OutlineCentre(const PixRect& rect, int32_t unitsPerEm) const
    {
        const double s = OutlineScale(unitsPerEm);
        const double sy = m_yFlipped ? -s : s;
        const int32_t x0 = RoundUnits(s * rect.left);
        const int32_t x1 = RoundUnits(s * rect.right);
        const int32_t y0 = RoundUnits(sy * rect.top);
        const int32_t y1 = RoundUnits(sy * rect.bottom);
        return SOutlinePointD{(static_cast<double>(x0) + x1) * 0.5, (static_cast<double>(y0) + y1) * 0.5};
    }
    // One pixel position in outline units, at the pixel's centre when asked.
    void PixelToOutline(int32_t x, int32_t y, int32_t unitsPerEm, bool centre, int32_t& ox, int32_t& oy) const
    {
        const double s = OutlineScale(unitsPerEm);
        const double sy = m_yFlipped ? -s : s;
        const double half = centre ? 0.5 : 0.0;
        ox = RoundUnits(s * (x + half));
        oy = RoundUnits(sy * (y + half));
    }
    // A pixel count in outline units.
    double PixelsToOutlineUnits(double count, double unitsPerEm) const
    {
        return m_pixelsPerEm != 0 ? count * unitsPerEm / m_pixelsPerEm : count * unitsPerEm;
    }

    CPixMap* GetPixMap() const { return m_pixmap; }
    CPixMap* GetMask() const { return m_mask; }
    COutlineContour* GetOutline() const { return m_outline; }
    bool HasOutline() const { return m_hasOutline != 0; }
    bool IsOutlineChanged() const { return m_outlineChanged != 0; }
    void SetOutlineChanged(bool changed) { m_outlineChanged = changed ? 1 : 0; }
    int32_t GetPixelsPerEm() const { return m_pixelsPerEm; }
    bool IsYFlipped() const { return m_yFlipped != 0; }
    bool KeepsBounds() const { return m_keepBounds != 0; }
    void SetKeepBounds(bool keep) { m_keepBounds = keep ? 1 : 0; }
    int32_t OriginX() const { return m_originX; }
    int32_t OriginY() const { return m_originY; }
    int32_t ShiftX() const { return m_shiftX; }
    int32_t ShiftY() const { return m_shiftY; }

protected:
    double OutlineScale(int32_t unitsPerEm) const
    {
        return m_pixelsPerEm != 0 ? static_cast<double>(unitsPerEm) / m_pixelsPerEm : static_cast<double>(unitsPerEm);
    }
    static int32_t RoundUnits(double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); }

    int32_t m_keepBounds = 0;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    CPixMap* m_pixmap = nullptr;
    CPixMap* m_mask = nullptr;
    CPixMap* m_newImage = nullptr;
    COutlineContour* m_outline = nullptr;
    int32_t m_hasOutline = 0;
    int32_t m_outlineChanged = 0;
    int32_t m_pixelsPerEm = 1;
    int32_t m_yFlipped = 0;
    int32_t m_shiftX = 0;
    int32_t m_shiftY = 0;
    std::unique_ptr<CPixMap> m_keptPixMap;
    std::unique_ptr<CPixMap> m_keptMask;
    std::unique_ptr<COutlineContour> m_keptOutline;
};
