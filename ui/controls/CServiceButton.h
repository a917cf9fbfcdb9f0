#pragma once
// An icon button that, once clicked, turns the cursor into a tool: the next
// press anywhere on the screen starts a drag that the subclass follows.
#include <QImage>

#include "ui/controls/CCheckButton.h"

class CServiceButton : public COwnerDrawButton
{
public:
    CServiceButton() = default;
    ~CServiceButton() override = default;

    // Drag hooks, in client coordinates of the button.
    virtual void OnDragMove(UINT nFlags, int x, int y);
    virtual void OnDragBegin(UINT nFlags, int x, int y);
    virtual void OnDragEnd(UINT nFlags, int x, int y);
    virtual void DrawBackground(CDC* pDC, CRect& rect);
    // Shrinks the rectangle to the content area.
    virtual void DrawFrame(CDC* pDC, CRect& rect, UINT itemState);
    virtual void DrawContent(CDC* pDC, CRect& rect, UINT itemState);

    void DrawItem(SButtonDrawItem& item) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PreSubclassWindow() override;

    // The program-wide switch for themed frames (off: classic frames).
    static void EnableThemedFrames(bool enable);
    static bool ThemedFramesEnabled();

    int32_t m_noFrame = 0;
    int32_t m_parentBackground = 0;
    int32_t m_imageWidth = 0;
    int32_t m_imageHeight = 0;
    int32_t m_pressed = 0;
    int32_t m_armed = 0;
    int32_t m_dragging = 0;
    int32_t m_captured = 0;
    int32_t m_iconId = -1;
    int32_t m_disabledIconId = -1;
    int32_t m_imagesLoaded = 0;
    int32_t m_contentOffsetX = 2;
    int32_t m_contentOffsetY = 2;
    HCURSOR m_dragCursor = nullptr;

protected:
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnCancelMode();
    // Frees the mouse and returns to idle.
    void Release();
    void LoadImages();

    // Image 0 normal, image 1 disabled.
    QImage m_images[2];

    DECLARE_MESSAGE_MAP()
};

// A cursor of the program's resources, or the cross when there is none.
HCURSOR LoadServiceCursor(UINT nIDCursor);
