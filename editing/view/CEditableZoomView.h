#pragma once
// CEditableZoomView: the zoom view in which one image is edited pixel by
// pixel. It adds the current tool, the selection, guide lines, its own undo
// list, the text of the text tool and the link to the colour well of its
// panels. Derived views (glyph views, the image-import view) fill its hooks:
// CommitImage stores the edited image wherever it belongs.
//
// The selection, the tools, the colour well, the scroller and the text
// rendering are reached only through the "links" hooks below, whose defaults
// do nothing; the classes that implement those parts override them.
#include <cstdint>
#include <string>

#include "platform/LOGFONT.h"
#include "core/LListener.h"
#include "editing/zoom/CHotLine.h"
#include "editing/zoom/CZoomView.h"
#include "editing/view/CEditViewSelection.h"
#include "fontdoc/TOperationList.h"

class CCmdUI;
class CPixMap;
class CStEditTool;
class CColorWnd;
class CContour;
class LBroadcaster;
class LStream;

// Timer of the deferred text rendering.
constexpr UINT kEditTextTimer = 180;
constexpr UINT kEditTextTimerPeriod = 500;

// Tool ids the view knows by number (the text tool's is in its header).
constexpr int32_t kSelectToolId = 1436;

// Messages the view listens to.
constexpr int32_t kMsgColorWellChanged = 1035;
constexpr int32_t kCmdLockKeyboard = 51494;
constexpr int32_t kCmdPaletteFirst = 51480;
constexpr int32_t kCmdPaletteLast = 51485;
// Bitmaps of the "Lock keyboard" button.
constexpr int kBitmapKeysLocked = 613;
constexpr int kBitmapKeysUnlocked = 614;
// Cursor resource of the editable view.
constexpr int kEditViewCursor = 284;

// Number of pixel kinds that keep a drawing colour of their own.
constexpr int kPixelKindCount = 11;

// Selection combine modes.
constexpr int32_t kCombineReplace = 0;
constexpr int32_t kCombineAdd = 1;
constexpr int32_t kCombineSubtract = 2;
constexpr int32_t kCombineIntersect = 4;

// Commands of the view.
constexpr UINT kEditCmdUndo = 57643;
constexpr UINT kEditCmdRedo = 57644;
constexpr UINT kEditCmdPaste = 57637;
constexpr UINT kEditCmdErase = 57632;
constexpr UINT kEditCmdCopy = 57634;
constexpr UINT kEditCmdCut = 57635;
constexpr UINT kEditCmdSelectAll = 57642;
constexpr UINT kEditCmdSelectInverse = 3405;
constexpr UINT kEditCmdDeselect = 3407;
constexpr UINT kEditCmdFillSelection = 3409;
constexpr UINT kEditCmdDrawTransparent = 3500;
constexpr UINT kEditCmdDrawOpaque = 3501;
constexpr UINT kEditCmdCombineFirst = 1296;
constexpr UINT kEditCmdCombineLast = 1299;
constexpr UINT kEditCmdTablet = 32865;
constexpr UINT kEditCmdImageFirst = 40501;
constexpr UINT kEditCmdImageLast = 40532;
constexpr UINT kEditCmdRasterize = 40512;
constexpr UINT kEditCmdFillContour = 40513;
constexpr UINT kEditCmdTraceBitmap = 40514;
constexpr UINT kEditCmdTracePixels = 40515;
constexpr UINT kEditCmdClearOutline = 40516;
constexpr UINT kEditCmdInvert = 40520;
constexpr UINT kEditPaneMeterX = 35002;
constexpr UINT kEditPaneMeterY = 35003;
// Transparency display commands.
constexpr UINT kEditCmdTransparencySmallGrid = 32968;
constexpr UINT kEditCmdTransparencyMediumGrid = 32969;
constexpr UINT kEditCmdTransparencyLargeGrid = 32970;
constexpr UINT kEditCmdTransparencyAsColor = 32971;
constexpr UINT kEditCmdTransparencySelectColor = 32972;
constexpr UINT kEditCmdTransparencyAsGrids = 51501;

// Tools of the factory: the tool table (ids; the letter of OnToolHotKey).
struct SEditToolEntry
{
    int32_t id;
    char key;
};
constexpr SEditToolEntry kEditToolTable[] = {
    {1435, 'z'}, {1436, 's'}, {1437, 'a'}, {1438, 'w'}, {3305, 'p'}, {3306, 'b'}, {3307, 'e'}, {3308, 'f'},
    {3309, 'l'}, {3310, 'g'}, {3311, 'r'}, {3312, 'o'}, {3313, 't'}, {3348, 'i'}, {3347, 'm'},
};
constexpr int32_t kEditMetricsToolId = 3347;

// Data exchange: the drag kinds the view takes and the query of an image drag.
constexpr int kDragKindEditImage = 1007;
constexpr int kDragKindGlyph = 1002;
constexpr WPARAM kDragQuerySelectionData = 1011;

class CEditableZoomView : public CZoomView, public virtual LListener
{
public:
    using UndoList = TOperationList<CEditableZoomView>;
    using UndoOperation = TOperation<CEditableZoomView>;

    CEditableZoomView();
    ~CEditableZoomView() override;

    // ---- virtual operations added by the view, in slot order ----
    virtual void ResetEditState();
    virtual void SetImageDirty(int dirty);
    // Stores a committed change; nothing here.
    virtual void CommitImage();
    virtual void ClearEditState();
    virtual bool CanApplyImageAction(int kind);
    // The whole-image undo record of the view; none until image records exist.
    virtual UndoOperation* MakeImageUndoOperation(int kind);
    virtual int32_t UpdateCombineMode(uint16_t keyFlags);
    virtual void AdjustPastePosition(PixRect& rect, PixPoint& point);
    virtual CStEditTool* CreateCustomTool(int32_t id);
    virtual int32_t GetToolAfterPaste();
    virtual bool OnToolHotKey(UINT key);
    virtual PixRect GetSelectionBounds();
    virtual void SelectAll();
    virtual void SaveSelectionUndo();
    virtual void SelectInverse();
    virtual void Cut();
    virtual void Copy();
    virtual void Paste();
    virtual void Erase();
    virtual void OnBeforeCopy();
    virtual bool IsPastePointFixed(const PixPoint& point);
    virtual bool AreKeysLocked();
    virtual bool DropLastUndo(bool undoFirst);
    virtual bool CanEditOutline();
    virtual void OnResetEditState();
    virtual void OnImageAttached();
    virtual void OnUpdateSelectAll(CCmdUI* cmdUI);
    virtual void OnUpdateSelectionCommand(CCmdUI* cmdUI);
    virtual void OnUpdateImagePresent(CCmdUI* cmdUI);
    virtual void OnUpdatePaste(CCmdUI* cmdUI);

    // ---- links to the parts that live in other classes ----
    // Selection: reset, pixel data present, floating layer state, frame, redraw.
    virtual void ResetSelection();
    virtual int SelectionHasPixels();
    virtual void WriteSelectionState(LStream& stream);
    virtual void ReadSelectionState(LStream& stream);
    virtual void DrawSelectionFrame(CDrawCanvas& canvas, const PixRect& imageRect, const CRect& viewRect);
    virtual void RedrawFloatingSelection();
    // Tools: choosing one, and the current tool's operations (nothing while
    // there is no tool).
    virtual void SelectTool(int32_t id);
    virtual void ReleaseTool();
    virtual int ToolIsPressed();
    virtual int ToolWantsSelectionUndo();
    virtual void ToolButtonDown(const PixPoint& pixel, uint16_t keyFlags);
    virtual void ToolButtonUp(const PixPoint& pixel, uint16_t keyFlags);
    virtual void ToolDoubleClick(const PixPoint& pixel, uint16_t keyFlags);
    virtual int ToolKeyDown(UINT key, UINT repeat, uint16_t keyFlags);
    virtual void ToolColorChanged(uint32_t color);
    virtual void ToolActivate(int how);
    virtual void ToolDeactivate();
    // Sets the tool's cursor for a view point; 0 when it sets none.
    virtual int ToolApplyCursor(int32_t x, int32_t y, uint16_t keyFlags);
    // The rectangle of a pressed box tool; false for other tools.
    virtual bool ToolBoxSize(int32_t& width, int32_t& height);
    // The choice of a temporary tool by the modifier keys; true when it
    // changed the tool (the pointer update ends there).
    virtual bool UpdateTemporaryTool(uint16_t keyFlags);
    // Colour well: its broadcaster, its colour, and giving it an image or colour.
    virtual LBroadcaster* ColorWellBroadcaster(CColorWnd* well);
    virtual uint32_t ColorWellColor();
    virtual void ColorWellSetImage(CPixMap* image);
    virtual void ColorWellSetColor(uint32_t color);
    // The "Lock keyboard" button's picture.
    virtual void SetKeyLockButtonImage(int bitmapId);
    // The scroller forgets its ruler markers.
    virtual void ResetScrollerRulerMarkers();
    // Renders text of the text tool (now when deferred is false).
    virtual void RenderText(const std::string& text, bool deferred);

    // ---- commands ----
    // Extended command entries (tools, image commands) answer whether they
    // handled the id; an unhandled one goes on along the routing.
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    // Runs the image action of an image command; false for other ids.
    virtual bool OnImageCommand(UINT id);
    void TraceOutline();
    void TracePixels();
    void InvertImage();
    void FillSelection();
    void SetDrawModeCommand(UINT id);
    void SetCombineModeCommand(UINT id);
    void OnUndo();
    void OnRedo();
    // The tablet options dialog, modal.
    void OnTablet();
    // size + delta steps, kept in 1..1000; repaints.
    void ChangeBrushSize(int32_t delta);
    void ReadBackgroundSettings() override;
    void OnUpdateBackgroundCommand(CCmdUI* cmdUI) override;
    int OnBackgroundCommand(UINT id) override;
    void OnTransparencyAsGrids() { OnBackgroundCommand(kEditCmdTransparencyAsGrids); }
    // Asks for a colour (OK answers true); a dialog unless a test installs one.
    using ColorChooserFn = bool (*)(CWnd* owner, COLORREF& color);
    static void SetColorChooser(ColorChooserFn chooser);
    // Whether the image under edit has more than one bit per pixel.
    bool HasDeepImage() const;

    void OnUpdateUndo(CCmdUI* cmdUI);
    void OnUpdateRedo(CCmdUI* cmdUI);
    void OnUpdateToolCommand(CCmdUI* cmdUI);
    void OnUpdateImageCommand(CCmdUI* cmdUI);
    void OnUpdateAlways(CCmdUI* cmdUI);
    void OnUpdateFillSelection(CCmdUI* cmdUI);
    void OnUpdateDrawMode(CCmdUI* cmdUI);
    void OnUpdateCombineMode(CCmdUI* cmdUI);
    void OnUpdateTraceOutline(CCmdUI* cmdUI);
    void OnUpdateTracePixels(CCmdUI* cmdUI);
    void OnUpdateMeterPane(CCmdUI* cmdUI);

    // ---- clipboard, drops and text ----
    // Places pixels (with their mask, or all of them) as a new floating selection.
    void PasteImage(const CPixMap& image, const PixPoint& point, const CPixMap* mask);
    void PasteBitmap(HBITMAP bitmap, const PixPoint& point);
    LRESULT OnDragAccept(WPARAM kind, LPARAM source);
    LRESULT OnDragEnter(WPARAM, LPARAM);
    LRESULT OnDragGetData(WPARAM query, LPARAM);
    LRESULT OnDrop(WPARAM kind, LPARAM);
    void SetTextFont(const LOGFONTA& logFont);
    void RerenderText();
    // Rectangle (0, 0, w, h) of a text and the font's line height.
    static PixRect MeasureText(const std::string& text, HFONT font, int32_t& lineHeight);

    // ---- overrides of the zoom view ----
    int GetDragKind(int x, int y) override;
    int BeginDrag(int x, int y) override;
    void RefreshPointerFeedback() override;
    void SetViewCursor(int32_t x, int32_t y, const SViewCursorEvent& event) override;
    void SetDrawMode(int32_t mode) override;
    void UpdatePointer(const PixPoint& point, uint16_t keyFlags) override;
    void CreateImage(int32_t width, int32_t height, int32_t originX, int32_t originY, int depth,
                     PixColorTable* colorTable, int redraw) override;
    void SetImage(CPixMap* image, int32_t originX, int32_t originY, int redraw, int owns) override;
    void ReplaceImage(CPixMap* image) override;
    int NormalizeImageBounds(int reference) override;
    void ReleaseImage() override;
    void OnDeferredUpdate() override;
    int HasDeferredUpdate() override;
    int GetTransparencyStyle() override;
    // The checkerboard of the grid size, or the transparency colour.
    const uint32_t* GetBackgroundPattern() override;
    int IsToolTracking() override;
    int OnPreMouseDown(CPoint clientPoint, uint16_t keyFlags) override;
    int OnPreMouseMove(CPoint clientPoint, uint16_t keyFlags) override;
    int OnPreMouseUp(CPoint clientPoint, uint16_t keyFlags) override;
    void OnImageMouseDown(const PixPoint& point, uint16_t keyFlags, int doubleClick) override;
    int OnImageMouseUp(const PixPoint& point, uint16_t keyFlags) override;
    void OnViewMouseMove(UINT mouseFlags, CPoint clientPoint) override;
    void WriteState(LStream& stream) override;
    void ReadState(LStream& stream) override;
    void InitView() override;
    void StartTimers() override;
    void StopTimers() override;
    void DrawSelection(CDrawCanvas& canvas, const PixRect& imageRect, const CRect& viewRect) override;
    HBITMAP DrawHotLines(CDrawCanvas& canvas, const CRect& clientRect, const CRect& viewRect, HBITMAP bitmap,
                         int phase) override;
    int HasSelection() override;
    void OnTimer(UINT id) override;
    int Measure(SColorReading& reading) override;

    // ---- LListener ----
    void ListenToMessage(int32_t message, void* parameter) override;

    // ---- selection (each change records a selection undo first) ----
    CEditViewSelection& GetSelection() { return m_selection; }
    const CEditViewSelection& GetSelection() const { return m_selection; }
    // Mode 0 with a rectangle (polygon) that misses the image drops the selection.
    void SelectRect(const PixRect& rect, int32_t mode);
    void SelectPolygon(CContour& contour, int32_t mode);
    void SelectMask(const CPixMap& mask, int32_t mode);
    // The region connected to (x, y) within the tool tolerance.
    void MagicWandSelect(int32_t x, int32_t y, int32_t mode);
    // Moves the floating selection; unless noRecord, records the move after it.
    void MoveSelection(int32_t dx, int32_t dy, bool noRecord);
    int HitTestSelection(const PixPoint& point) const;
    // Applies a difference record to the floating layer when there is a
    // selection, else to the image, and repaints what it changed.
    void RestoreImageDifferences(LStream& stream);

    // ---- set-up and tear-down ----
    // Called by the derived views' WM_DESTROY handlers.
    void OnDestroyView();

    // ---- colour ----
    uint32_t GetCurrentColor() const;
    void SetCurrentColor(uint32_t color, bool force);

    // ---- edit state ----
    // Hands an operation to the undo list, which owns it from then on.
    void AddUndoOperation(UndoOperation* operation);
    UndoList* GetUndoList() const { return m_undoList; }
    bool IsImageDirty() const { return m_imageDirty != 0; }
    bool IsTracking() const { return m_tracking != 0; }
    // The centre of a zoomed pixel for a view point.
    PixPoint OffsetByHalfZoom(const PixPoint& point) const;

    // ---- text of the text tool ----
    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text) { m_text = text; }
    PixPoint GetTextAnchor() const { return m_textAnchor; }
    void SetTextAnchor(const PixPoint& p) { m_textAnchor = p; }
    const LOGFONTA& GetTextLogFont() const { return m_textLogFont; }
    HFONT GetTextFont() const { return m_textFont; }
    // Starts timer 180: the text is rendered when it fires.
    void StartTextTimer();
    bool IsTextTimerOn() const { return m_textTimerOn != 0; }

    // ---- fields reached by tools and derived views ----
    CHotLinesList& GetHotLines() { return m_hotLines; }
    CStEditTool* GetCurrentTool() const { return m_currentTool; }
    CColorWnd* GetLinkedColorWell() const { return m_colorWell; }
    bool IsColorWellLinked() const { return m_colorWell != nullptr || m_colorWellBroadcaster != nullptr; }
    int16_t GetImageDepth() const { return m_imageDepth; }
    int32_t GetCombineMode() const { return m_combineMode; }
    void SetCombineMode(int32_t mode) { m_combineMode = mode; }
    int32_t GetDefaultCombineMode() const { return m_defaultCombineMode; }
    void SetDefaultCombineMode(int32_t mode) { m_defaultCombineMode = mode; }
    int32_t GetTransparencyKind() const { return m_transparencyKind; }
    int32_t GetGridSize() const { return m_gridSize; }
    // The colour transparent pixels are shown in (Win32 colour value).
    COLORREF GetTransparencyColor();
    void* GetDragData(int index) const { return index >= 0 && index < 3 ? m_dragData[index] : nullptr; }
    void SetDragData(int index, void* data)
    {
        if (index >= 0 && index < 3)
            m_dragData[index] = data;
    }
    CWnd* GetDragPartner() const { return m_dragPartner; }
    void SetDragPartner(CWnd* partner) { m_dragPartner = partner; }
    bool IsToolAfterPastePending() const { return m_toolAfterPastePending != 0; }
    void SetToolAfterPastePending(bool on) { m_toolAfterPastePending = on ? 1 : 0; }
    int32_t GetSavedToolId() const { return m_savedToolId; }
    void SetSavedToolId(int32_t id) { m_savedToolId = id; }
    bool IsPointerInside() const { return m_pointerInside != 0; }
    bool KeysLockedFlag() const { return m_keysLocked != 0; }
    CWnd* GetLinkedKeyLockButton() const { return m_keyLockButton; }
    uint16_t GetPointerKeys() const { return m_pointerKeys; }
    int32_t GetAntsPhase() const { return m_antsPhase; }

    // ---- program-wide state ----
    // The pixel kind of an image (0 without one): log2 of the depth capped at
    // 5, plus 5 for indexed images of 2 to 8 bits with inverse-table data.
    static int PixelKindOf(const CPixMap* image);
    static uint32_t GetKindColor(int kind);
    static void SetKindColor(int kind, uint32_t color);
    static int32_t GetLastToolId() { return s_lastToolId; }
    static void SetLastToolId(int32_t id) { s_lastToolId = id; }
    static bool GetKeysLockedDefault() { return s_keysLocked; }
    static void SetKeysLockedDefault(bool locked) { s_keysLocked = locked; }
    // Back to the state at program start (tests).
    static void ResetProgramState();

    // ---- message handlers ----
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    // Whether a key typed over the view goes to the view before any
    // accelerator: a character above 32 without Ctrl, keys unlocked.
    bool TakesKeyBeforeAccelerators(bool ctrlDown, uint32_t character);
    // WM_DRAG_END: remembers the source as the drag partner.
    LRESULT OnDragEnd(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

protected:
    bool TranslateEvent(QEvent* event) override;

    int32_t m_altWasDown = 0;
    int32_t m_shiftWasDown = 0;
    CEditViewSelection m_selection{this};
    int32_t m_antsPhase = 0;
    int32_t m_imageDirty = 0;
    int32_t m_tracking = 0;
    int32_t m_textTimerOn = 0;
    std::string m_text;
    PixPoint m_textAnchor{0, 0};
    LOGFONTA m_textLogFont{};
    HFONT m_textFont = nullptr;
    int32_t m_combineMode = kCombineReplace;
    int32_t m_defaultCombineMode = kCombineReplace;
    int32_t m_transparencyKind = 0;
    int32_t m_gridSize = 0;
    uint8_t m_transparencyColor[3] = {255, 255, 255};
    HCURSOR m_viewCursor = nullptr;
    HCURSOR m_arrowCursor = nullptr;
    void* m_dragData[3] = {nullptr, nullptr, nullptr};
    CWnd* m_dragPartner = nullptr;
    UndoList* m_undoList = nullptr;
    CHotLinesList m_hotLines;
    CStEditTool* m_currentTool = nullptr;
    int32_t m_toolAfterPastePending = 0;
    int32_t m_savedToolId = 0;
    int16_t m_imageDepth = 0;
    CColorWnd* m_colorWell = nullptr;
    LBroadcaster* m_colorWellBroadcaster = nullptr;
    int32_t m_pointerInside = 0;
    CWnd* m_keyLockButton = nullptr;
    int32_t m_keysLocked = 0;
    // The modifier bits stored with the pointer for the scroller.
    uint16_t m_pointerKeys = 0;

private:
    void AfterImageAttached();

    static int32_t s_lastToolId;
    static uint32_t s_kindColors[kPixelKindCount];
    static bool s_keysLocked;
};
