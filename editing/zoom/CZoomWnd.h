#pragma once
// A light zoomable, hand-scrollable window over an image it does not own: the
// derived class draws the needed part of its image at image resolution and
// the window enlarges it by pixel replication or reduces it by box averaging,
// tile by tile.
#include <cstdint>

#include "platform/CWnd.h"
#include "platform/GDI.h"
#include "platform/PlatformTypes.h"

class CDC;

// Cursor resource of the drag hand.
constexpr int kZoomWndHandCursor = 284;
// Largest tile buffer in bytes (32-bit pixels).
constexpr int64_t kZoomWndTileBytes = 0x100000;

class CZoomWnd : public CWnd
{
public:
    CZoomWnd();
    ~CZoomWnd() override;

    // The image's bounds in image coordinates.
    virtual void GetImageBounds(CRect& rect) = 0;
    // Draws imageRect of the image into dc, whose viewport origin puts the
    // rectangle's top-left corner on the tile's first pixel; outside the
    // image is left white.
    virtual void DrawTile(CDC* dc, const CRect& imageRect) = 0;
    // Drawn on top of the painted tiles.
    virtual void DrawOverlay(CDC* dc, const CRect& innerRect, int num, int den, int scrollX, int scrollY) = 0;

    void SetScale(int num, int den);
    void SetZoomRatio(int num, int den);
    void ScrollTo(int x, int y, BOOL redraw);
    // The image area the window shows; empty until a scale is set.
    void GetImageRect(CRect& rect);

    // The scroll position limited to the image (centring a small one); the
    // request is null for the default position.
    CPoint ClampScroll(const CPoint* request);
    void AllocateTiles();

    int GetNum() const { return m_num; }
    int GetDen() const { return m_den; }
    CPoint GetScroll() const { return CPoint(m_scrollX, m_scrollY); }
    CSize GetDestTileSize() const { return CSize(m_destTileSize[0], m_destTileSize[1]); }
    CSize GetSourceTileSize() const { return CSize(m_sourceTileSize[0], m_sourceTileSize[1]); }
    bool HasTiles() const { return m_sourceTile != nullptr; }
    bool IsDragging() const { return m_dragging != 0; }

    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    void OnPaint();

protected:
    void DeleteTiles();
    void RenderTile(CDC* dc, const CRect& viewRect, CPoint destPoint);
    // The view rectangle in image coordinates (outward rounding).
    CRect ViewToImage(const CRect& view) const;
    CRect ScaledImageBounds();

    int32_t m_scaleSet = 0;
    int32_t m_num = 1;
    int32_t m_den = 1;
    HBITMAP m_sourceTile = nullptr;
    HBITMAP m_destTile = nullptr;
    int32_t m_sourceTileSize[2] = {0, 0};
    int32_t m_destTileSize[2] = {0, 0};
    uint32_t* m_sourceBits = nullptr;
    uint32_t* m_destBits = nullptr;
    int32_t m_scrollX = 0;
    int32_t m_scrollY = 0;
    int32_t m_dragPointX = 0;
    int32_t m_dragPointY = 0;
    int32_t m_dragging = 0;
    HCURSOR m_handCursor = nullptr;
    HCURSOR m_arrowCursor = nullptr;

    DECLARE_MESSAGE_MAP()
};
