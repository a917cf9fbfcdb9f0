#pragma once
// CGlyphDocView: the editing view of a glyph window. A current-glyph view
// hosted by the frame's zoom scroller; it paints through a canvas, routes
// the zoom menu to the scroller and the view-option commands to the glyph
// view, steps through the glyphs with Ctrl+wheel and finds a glyph by the
// characters typed over it.
#include <cstdint>

#include "fontviews/CCurrGlyphView.h"

class CGlyphViewWindow;

class CGlyphDocView : public CCurrGlyphView
{
public:
    DECLARE_DYNCREATE(CGlyphDocView)

    // Window kind answered to WM_GET_WINDOW_KIND.
    static constexpr LRESULT kWindowKind = 5003;
    // Characters typed within this many ms extend the search text.
    static constexpr uint32_t kTypeToFindPause = 1000;
    static constexpr int kTypedTextSize = 64;
    // The zoom menu's commands.
    static constexpr UINT kCmdZoomFirst = 51447;
    static constexpr UINT kCmdZoomLast = 51478;

    CGlyphDocView();
    ~CGlyphDocView() override;

    // CZoomView: type-to-find.
    int OnViewKey(UINT key, UINT repeat, UINT flags) override;

    // Type-to-find with a character and a time (OnViewKey converts the key
    // first); answers 1 when the character was taken.
    int TypeToFind(char character, uint32_t now);
    const char* GetTypedText() const { return m_typedText; }

    // The glyph window that hosts the view (the parent's parent), if any.
    CGlyphViewWindow* GetGlyphWindow() const;

    // Message handlers.
    int OnCreate(LPCREATESTRUCT createStruct);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnTimer(UINT id) override;
    void OnDestroy();
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnZoomMenuRange(UINT id);
    void OnViewOptionCommand(UINT id);
    void OnUpdateViewOption(CCmdUI* cmdUI);
    LRESULT OnGetWindowKind(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    char m_typedText[kTypedTextSize] = {};
    uint32_t m_lastTyped = 0;
};
