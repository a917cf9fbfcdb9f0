#pragma once
// CImageDocView: the image-import view as the image window hosts it: it takes
// the side panels of its scroller, paints through a buffered canvas, sends
// the zoom menu to the scroller and the panel commands to its listener, and
// answers the image window's kind.
#include "imageimport/CImgImportView.h"

class CImageDocView : public CImgImportView
{
public:
    DECLARE_DYNCREATE(CImageDocView)

    // The kind answered to the window-kind query.
    static constexpr LRESULT kWindowKind = 5004;

    CImageDocView();
    ~CImageDocView() override;

    int OnCreate(LPCREATESTRUCT createStruct);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnTimer(UINT id) override;
    void OnDestroy();
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnZoomMenuRange(UINT id);
    void OnPanelCommand(UINT id);
    LRESULT OnGetWindowKind(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()
};
