#pragma once
// The project list: one project shown as a three-level tree of families,
// styles and fonts in an owner-drawn report list. Rows are expanded and
// collapsed, fonts marked embedded and opened, and rows dragged within a
// project or to another project window to move, copy or link fonts.
//
// CFamilyView is the list of a project window: it follows the project
// document's change messages and shows the status text.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/LListener.h"
#include "fontdoc/SProjectPosition.h"
#include "fontdoc/SSendFontEvent.h"
#include "platform/CDC.h"
#include "ui/windows/CDragListCtrl.h"

class CFamilyDocument;
class CProjectStorage;
class CFrameWnd;

// One dragged row handed to the project that receives it: the target
// project, the dragged position, the drop mode (0 move, 1 copy, 2 link) and
// the family and style of the drop row (0 = none).
using SProjectItemRequest = SSendFontEvent;

class CFamilyListView : public CDragListCtrl
{
public:
    enum ERowKind
    {
        kRowNone,
        kRowFamily,
        kRowStyle,
        kRowFont
    };
    // Row icons (image numbers) and the geometry of the rows.
    enum EImage
    {
        kImgCollapsed = 0,
        kImgExpanded = 1,
        kImgStyleRegular = 3,
        kImgStyleBold = 4,
        kImgStyleBoldItalic = 5,
        kImgStyleItalic = 6,
        kImgNotEmbedded = 7,
        kImgEmbedded = 8,
        kImgOutline = 9,
        kImgOneBit = 10,
        kImgGrays = 11,
        kImgColors = 12,
        kImgFamily = 13,
        kImgDropFamily = 14,
        kImgDropStyle = 15,
        kImgReused = 21,
        kImgMillions = 22,
        kImgMissing = 23
    };
    static constexpr int kRowHeight = 20;
    static constexpr UINT kControlId = 59650;
    static constexpr uint32_t kListStyle = 0x4C09;
    static constexpr UINT kContextMenuId = 321;
    static constexpr UINT kCmdDelete = 57632;

    CFamilyListView();
    ~CFamilyListView() override;

    void SetStorage(CProjectStorage* storage) { m_pStorage = storage; }
    CProjectStorage* GetStorage() const { return m_pStorage; }

    // Rebuilds all rows from the project.
    void Rebuild();
    bool IsSuspended() const { return m_suspended != 0; }
    void SetSuspended(bool on) { m_suspended = on ? 1 : 0; }
    bool IsFirstBuild() const { return m_firstBuild != 0; }
    void SetFirstBuild(bool on) { m_firstBuild = on ? 1 : 0; }
    // Row -1: every family (expanding also opens their styles).
    void SetExpanded(int row, bool expanded);

    // The selection, for the frame's and the document's commands.
    bool HasSelection() const;
    bool GetFirstSelected(SProjectPosition& position, int& row);
    bool GetNextSelected(SProjectPosition& position, int& row);
    bool AnySelectedEmbedded() const;
    bool AnySelectedNotEmbedded() const;
    void SelectItem(const SProjectPosition& position);

    // Rows.
    SProjectPosition GetRowPosition(int row) const;
    ERowKind GetRowKind(int row) const;
    // The text of column 0 and its indent.
    std::string GetRowText(int row) const;
    static int GetRowIndent(ERowKind kind);
    // The kind icon of column 0 (image number; -1 for none), the overlay
    // (kImgReused or -1), and whether the text is bold or italic.
    int GetRowIcon(int row) const;
    int GetRowOverlay(int row) const;
    void GetRowFontStyle(int row, bool& bold, bool& italic, bool& grayed) const;
    int GetDropRow() const { return m_dropRow; }
    // The outside-drag flag: a drag from another list hovers over this one.
    bool IsOutsideDrag() const { return m_outsideDrag != 0; }

    // 0 move, 1 copy, 2 link, from the modifier keys (kModAlt, kModCtrl bits).
    int GetDropMode(uint16_t modifiers) const;

    // Drag operations of the list.
    void SetDragCursor(int accepted) override;
    void ShowDropFeedback(int x, int y) override { (void)x, (void)y; }
    int GetDragKind(int x, int y) override
    {
        (void)x, (void)y;
        return kDragKindProjectRows;
    }
    virtual void OnListHook(int value) { (void)value; }
    virtual void ShowContextMenu(int x, int y);

    // Where the requests of a drop go (the project transfers); by default the
    // source storage's document takes them.
    using DropHandler = std::function<void(CProjectStorage& source, const std::vector<SProjectItemRequest>& requests)>;
    static void SetDropHandler(DropHandler handler);

    // The rows being dragged by the drag that runs now: {storage, family, style, item}.
    struct SDragRecord
    {
        CProjectStorage* storage;
        int32_t family, style, item;
    };
    static const std::vector<SDragRecord>& DragList();

    // Message handlers.
    LRESULT OnCreateList(WPARAM, LPARAM);
    LRESULT OnMouseMoveMsg(WPARAM flags, LPARAM point);
    LRESULT OnLButtonUpMsg(WPARAM flags, LPARAM point);
    LRESULT OnRButtonDownMsg(WPARAM flags, LPARAM point);
    LRESULT OnContextMenuMsg(WPARAM, LPARAM);
    LRESULT OnKeyDownMsg(WPARAM key, LPARAM flags);
    LRESULT OnKeyUpMsg(WPARAM key, LPARAM flags);
    LRESULT OnSysKeyMsg(WPARAM key, LPARAM flags);
    LRESULT OnKillFocusMsg(WPARAM, LPARAM);
    LRESULT OnDestroyMsg(WPARAM, LPARAM);
    LRESULT OnTimerMsg(WPARAM, LPARAM);
    LRESULT OnDragQuery(WPARAM kind, LPARAM source);
    LRESULT OnDragMove(WPARAM, LPARAM point);
    LRESULT OnDragDrop(WPARAM kind, LPARAM payload);
    LRESULT OnGetWindowKind(WPARAM, LPARAM) { return kWindowKindProjectList; }
    LRESULT OnWindowQuery(WPARAM code, LPARAM);

    // Modifier keys as the drag sees them (tests set them; -1: the keyboard).
    static void SetModifierOverride(int modifiers);

protected:
    void OnReflectedNotify(UINT code, NMLISTVIEW* info) override;
    void DrawItem(SListDrawItem* item) override;

protected:
    // Deletes every row and its position.
    void ClearRows();

private:
    void DrawRow(SListDrawItem& item);
    void HandleNotify(UINT code, NMLISTVIEW* info);
    int InsertRow(int after, const SProjectPosition& position, const std::string& text);
    int InsertFamilyChildren(int row, int32_t family);
    int InsertStyleChildren(int row, int32_t family, int32_t style);
    // The styles of a family in display order (regular, bold, italic, bold italic, then others).
    std::vector<int32_t> StyleOrder(int32_t family) const;
    void ToggleExpansion(int row);
    void DeselectChildren(int row);
    void StartDrag(CPoint point);
    void OpenRow(int row);
    static uint16_t Modifiers();

    int m_selectionCursor = 0;
    int m_lastVisibleRow = 0;
    CProjectStorage* m_pStorage = nullptr;
    int32_t m_suspended = 0;
    int32_t m_firstBuild = 1;
    int m_focusRow = -1;
    int32_t m_beginPending = 0;
    int m_dropRow = -1;
    int32_t m_outsideDrag = 0;
    CFont m_fonts[4];
    int m_copyCursor = kCursorDragCopy;
    int m_linkCursor = kCursorDragLink;

    DECLARE_MESSAGE_MAP()
};

// The list of a project window, bound to the project document.
class CFamilyView : public CFamilyListView, public LListener
{
public:
    CFamilyView();
    ~CFamilyView() override;

    // Follows the document's messages (detaching from the previous one).
    void SetDocument(CFamilyDocument* document);
    CFamilyDocument* GetDocument() const { return m_pDocument; }
    // Shows the document's project and has the frame refresh the rows.
    void AttachStorage(CFamilyDocument* document);
    virtual void OnProjectChanged(bool modified);
    virtual void OnProjectReloaded();
    void RebuildRows() { Rebuild(); }
    void InvalidateList() { Invalidate(); }
    // Hides the project window.
    virtual void HideFrame();
    void ListenToMessage(int32_t message, void* parameter) override;

    // "Families: n[, fonts: m]".
    std::string GetStatusText() const;
    void SetStatusWindow(CWnd* status) { m_pStatus = status; }

private:
    CFamilyDocument* m_pDocument = nullptr;
    CWnd* m_pStatus = nullptr;
};
