#pragma once
// The standard editing tool of an editable view: converts pointer positions
// to image pixels, tracks the press, the drag and the release, nudges the
// selection with the arrow keys, owns a cursor and optionally a floating
// options window, and offers the hooks every concrete tool overrides.
//
// Hooks receive image pixels and the program's modifier bits (Ctrl 0x1100,
// Shift 0x0200, Alt 0x0800; tools test Ctrl as 0x1000).
#include <cstdint>

#include "editing/tools/CXorViewTool.h"
#include "platform/PlatformTypes.h"

class CEditableZoomView;
class CWnd;

// Modifier bits as the tools test them.
constexpr uint16_t kToolCtrl = 0x1000;
constexpr uint16_t kToolShift = 0x0200;
constexpr uint16_t kToolAlt = 0x0800;

// Message of a window or broadcaster going away.
constexpr int32_t kToolMsgGoingAway = 202;

// The cursor a tool starts with.
constexpr int32_t kToolDefaultCursor = 168;

class CStEditTool : public CXorViewTool
{
public:
    CStEditTool(CEditableZoomView* editView, int32_t flags);
    // Destroys the options window first.
    ~CStEditTool() override;

    // ---- overrides of the view tool ----
    bool IsFeedbackVisible() override;
    bool SetPoint(const PixPoint& point, uint16_t flags) override;

    // ---- operations added, in slot order ----
    virtual void UpdateForModifiers(uint16_t flags);                      // 15
    virtual bool ShowsHoverFeedback();                                    // 16
    virtual bool StepsOnEveryMove();                                      // 17
    virtual void ListenToMessage(int32_t message, void* parameter);       // 18
    virtual void OnToolMessage(int32_t message, void* parameter);         // 19
    virtual bool HasOptionsWindow();                                      // 20
    virtual int16_t GetOptionsWindowWidthHint();                          // 21
    virtual void CreateOptionsWindow();                                   // 22
    virtual void DestroyOptionsWindow();                                  // 23
    virtual void OnOptionsWindowCreated();                                // 24
    virtual void OnOptionsWindowClosed();                                 // 25
    virtual CPoint GetOptionsWindowPos();                                 // 26
    virtual void ApplyCursor();                                           // 27
    virtual bool HandlesModifiers();                                      // 28
    virtual void OnButtonDown(uint16_t flags, const PixPoint& point);     // 29
    virtual void OnButtonUp(uint16_t flags, const PixPoint& point);       // 30
    virtual void OnDoubleClick(uint16_t flags, const PixPoint& point);    // 31
    virtual void OnMouseMove(uint16_t flags, const PixPoint& point);      // 32
    virtual void Cancel();                                                // 33
    virtual void OnFlagsHook(uint16_t flags);                             // 34
    virtual void SetCurrentFlags(uint16_t flags);                         // 35
    virtual void Activate(uint16_t flags);                                // 36
    virtual void Deactivate();                                            // 37
    virtual void OnColorChanged();                                        // 38
    virtual bool IsPressed();                                             // 39
    virtual bool IsPlainTool();                                           // 40
    virtual int32_t GetCurrentFlags();                                    // 41
    virtual bool WantsSelectionUndo();                                    // 42
    virtual int OnKeyDown(UINT key, UINT repeat, uint16_t flags);         // 43
    virtual void OnIdleHook();                                            // 44
    virtual int32_t GetStatusTextId();                                    // 45

    // Loads cursor resource cursorId unless it is the current one; shows it
    // unless onlyIfOver is set and the pointer is not over the view.
    void SetToolCursor(int32_t cursorId, bool onlyIfOver);
    // True when the pointer is over the view's window.
    bool PointerOverView() const;

    CEditableZoomView* GetEditView() const { return m_editView; }
    int32_t GetToolId() const { return m_toolId; }
    void SetToolId(int32_t id) { m_toolId = id; }
    int32_t GetCursorId() const { return m_cursorId; }
    HCURSOR GetCursor() const { return m_cursor; }
    CWnd* GetOptionsWindow() const { return m_optionsWindow; }
    void SetOptionsWindow(CWnd* window) { m_optionsWindow = window; }
    PixPoint GetDownPoint() const { return m_downPoint; }
    PixPoint GetCurrentPoint() const { return m_currentPoint; }
    PixPoint GetUpPoint() const { return m_upPoint; }
    PixPoint GetCurrentViewPoint() const { return m_currentViewPoint; }
    PixPoint GetLastImagePoint() const { return {m_lastImageX, m_lastImageY}; }
    CPoint GetPressViewPosition() const { return m_pressViewPosition; }
    int32_t GetDownFlags() const { return m_downFlags; }

protected:
    int32_t m_lastImageX = -1;
    int32_t m_lastImageY = -1;
    CEditableZoomView* m_editView = nullptr;
    CWnd* m_optionsWindow = nullptr;
    int32_t m_pressed = 0;
    HCURSOR m_cursor = nullptr;
    int32_t m_cursorId = kToolDefaultCursor;
    PixPoint m_downPoint;
    PixPoint m_currentPoint;
    PixPoint m_upPoint;
    PixPoint m_currentViewPoint;
    CPoint m_pressViewPosition;
    int32_t m_downFlags = 0;
    int32_t m_currentFlags = 0;
    int32_t m_toolId = 0;
};
