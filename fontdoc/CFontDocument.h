#pragma once
// The document of one open bitmap font. The font belongs to a font handler;
// the document edits it through the handler, keeps the undo list of font
// operations, names its window, runs the save family and broadcasts every
// change to the views of the font.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "core/LBroadcaster.h"
#include "core/LListener.h"
#include "core/LSingleDoc.h"
#include "fontdoc/TOperationList.h"
#include "fontdoc/CFontDocumentEditing.h"
#include "fontdoc/CFontDocumentHooks.h"
#include "fontdoc/CFontIndex.h"
#include "fontdoc/FontDocumentMessage.h"
#include "fontdoc/SFontInfoSet.h"
#include "formats/CFontHandlerLink.h"

class CFontDocumentWindow;
class CFontHandler;
class CPixMap;

// Commands the font document runs itself.
constexpr uint32_t kCmdFontSaveCopyAs = 32887;
constexpr uint32_t kCmdFontClose = 57602;
constexpr uint32_t kCmdEditUndo = 57643;
constexpr uint32_t kCmdEditRedo = 57644;


// What the font document asks of the running application beyond the common
// services: the recent-file list and the warning about colour fonts on the
// Macintosh. Unset hooks: no recent-file list, and the warning is shown
// through the message boxes once per run.
struct SFontDocumentAppHooks
{
    std::function<void(const std::filesystem::path&)> addRecentFile;
    std::function<void()> warnColorFontsOnMac;
};

class CFontDocument : public LSingleDoc,
                      public LListener,
                      public LBroadcaster,
                      public CFontInfoReceiverMixIn,
                      public CFontNotifications,
                      public CFontDocumentHooks,
                      public CFontDocumentLink
{
public:
    using UndoList = TOperationList<CBmpFont>;

    // Asks the application for the font window (FontDocServices); throws
    // kErrAssert, with the handler and its font untouched, when none is made.
    explicit CFontDocument(CFontHandler* handler);
    // The same without the exception: null when no window could be made.
    static CFontDocument* Create(CFontHandler& handler);
    ~CFontDocument() override;

    static void SetAppHooks(SFontDocumentAppHooks hooks);

    // Parts.
    CBmpFont* GetFont() const override;
    CFontHandler* GetHandler() const { return mHandler; }
    CFontDocumentWindow* GetWindow() const { return mWindow; }
    // The window maker hands the window over here (null: no window any more).
    void SetWindow(CFontDocumentWindow* window);
    void* GetDocumentWindow() const override;
    UndoList& GetUndoList() { return mUndoList; }
    // The cells of the font window, their arrangement and selection.
    CFontIndex& GetIndex() { return mIndex; }
    // Prepares a pixmap with the font's depth and colour table.
    void InitPixMapForFont(CPixMap& pixmap) const;

    bool IsBusy() const { return mBusy != 0; }
    void SetBusy(bool busy) { mBusy = busy ? 1 : 0; }
    void SetBusy() { mBusy = 1; }
    void ClearBusy() { mBusy = 0; }
    int32_t GetTraceDialogSuppressed() const { return mTraceDialogSuppressed; }
    void SetTraceDialogSuppressed(int32_t value) { mTraceDialogSuppressed = value; }
    int32_t GetSavedCodePage() const { return mSavedCodePage; }
    void SetSavedCodePage(int32_t page) { mSavedCodePage = page; }

    // Modified flag and title.
    virtual void SetModified(bool modified);
    void UpdateTitle();
    // The window text UpdateTitle gives the frame.
    std::string MakeTitle() const;
    // The shown form of a path: whole when its folder part is short, else
    // shortened to the last folder ("/.../fonts/a.bdf").
    static std::string FormatPathForTitle(const std::filesystem::path& path);

    // The font and the handler.
    void InitFromFont(CBmpFont* font, bool reloading);
    void ReplaceHandler(CFontHandler* handler);
    void RefreshGlyphIndex(bool resetSelection, bool rebuildIndex);
    // Arrangement of the cells (the font view calls them).
    void SetArrangementMode(int32_t mode);
    void SetArrangementParameter(int32_t parameter);
    void RefreshArrangement();
    // The list owns the operation from now on.
    void AddUndoOperation(TOperation<CBmpFont>* operation);

    // The save family.
    void CloseDocument();
    // The save-before-closing prompt; true when the document closed.
    bool SaveModified();
    // True when the save succeeded.
    bool SaveDocument();
    // Runs the file dialog (the path gets the chosen one); false on Cancel.
    bool SaveDocumentAs(std::filesystem::path& path, int32_t flag);
    // True when the save succeeded.
    virtual bool SaveDocumentTo(const std::filesystem::path& path, uint32_t typeCode);
    bool SaveCopyAs();
    void DiscardChanges();
    void SaveIfModified();
    // The proposed file name; answers the proposed type code (0: none).
    uint32_t MakeDefaultFileName(std::string& name, bool asCopy) const;

    // CFontInfoReceiverMixIn: one undo record for each copy-back.
    void OnFontInfoApplying() override;
    void OnFontInfoApplied() override;

    // LDocument
    void DeleteSelf() override;
    bool AskSaveChanges(bool unused, int kind) override;
    // Whoever closes it, the prompt speaks of a font.
    int SaveCloseKind(int) const override { return kSaveCloseFont; }
    void Save() override;
    bool SaveAs(const std::filesystem::path& path, int32_t flag) override;
    void Revert() override;
    void GetDocumentName(std::string& name) const override;
    bool ExecuteCommand(uint32_t command, intptr_t parameter) override;
    void UpdateCommandUI(CCmdUI& ui) override;

    // Sending. Payloads live on the stack for the length of the broadcast.
    void NotifyGlyphChanged(const SGlyphChangedMsg& change);
    void NotifyGlyphChanged(int32_t glyph, int16_t code = 0) { NotifyGlyphChanged(SGlyphChangedMsg{glyph, code}); }
    void NotifyGlyphsRenumbered(const GlyphIndexesArray& table);
    void NotifyKerningPairAdded(int32_t left, int32_t right, int32_t value);
    void NotifyKerningPairRemoved(int32_t left, int32_t right);
    void NotifyKerningPairChanged(int32_t left, int32_t right, int32_t value);
    void NotifyFontClosing();
    void NotifyFlush();
    void NotifyDepthChanged();
    void NotifyFontInfoChanged();
    void NotifyFontChanged();
    void NotifyCurrentGlyph(const SCurrentGlyphMsg& current);

    // CFontNotifications (the font model calls them through its document pointer)
    void NotifyGlyphInserted(int32_t glyph) override;
    void NotifyGlyphDeleted(int32_t glyph) override;
    void NotifyGlyphsDeleted(const GlyphIndexesArray& glyphs) override;
    void NotifyGlyphOrderChanged(const GlyphIndexesArray& table) override { NotifyGlyphsRenumbered(table); }
    GlyphIndexEx GetCurrentGlyph() const override { return mCurrentGlyph; }
    // A fresh index of the document's font in that mode (FontReencodeCommand.cpp).
    bool LayOutCells(int32_t mode, int32_t parameter, GlyphIndexesArrayEx& cells, int32_t& fixedCount) override;

    // The relay of the sub-views' messages.
    void ListenToMessage(int32_t message, void* parameter) override;

    // Sets (value 0: removes) a kerning pair, recording undo when asked, and
    // broadcasts the change with 'GlCh' for the left glyph.
    void SetKerningPair(int32_t left, int32_t right, int32_t value, bool undo);

    // Editing services (CFontDocumentEditing*.cpp). Each does nothing
    // without a font unless said otherwise.
    static void SetEditingHooks(SFontEditingHooks hooks);
    static SFontEditingHooks& EditingHooks();
    // The sub-view with the focus (null: the chart answers the selection).
    void SetActiveSubView(CFontSelectionSource* view) { mActiveSubView = view; }
    CFontSelectionSource* GetActiveSubView() const { return mActiveSubView; }
    void SetChart(CFontChartLink* chart) { mChart = chart; }
    CFontChartLink* GetChart() const { return mChart; }
    // The selected cells; anyGlyph tells whether one of them holds a glyph.
    bool GetActionSelection(BitSet& set, bool& anyGlyph);
    GlyphIndexEx GetChartCurrentEntry();
    void SelectGlyphCell(int32_t glyph);
    GlyphIndexEx FindGlyphByText(const std::string& text) const;
    void* FindGlyphWindow();
    void EditGlyph(int32_t glyph, int32_t code, bool newWindow);
    // The new glyph's number, or -1 when it stays unopened. A glyph made
    // only to be opened (provisional) does not mark the font changed, and it
    // goes again when no glyph view shows it any more before anything was
    // changed (ReleaseGlyph).
    int32_t CreateGlyphAt(int32_t slot, bool newWindow, bool provisional = false);
    // A glyph view stopped showing the glyph.
    void ReleaseGlyph(int32_t glyph);
    // The glyph of the first listed slot (existing or new).
    int32_t CreateGlyphs(const std::vector<int32_t>& slots);
    void CreateGlyphsInSelection();
    void DeleteGlyphs(const GlyphIndexesArray& glyphs);
    // Called before a view changes the glyph's pixels.
    void SaveGlyphUndo(int32_t glyph);
    void SetGlyphMetrics(int32_t glyph, int32_t left, int32_t bottom, int32_t advance, int32_t scalable, bool undo);
    // kind: 1/5 left offset, 2/7 bottom offset, 3 advance, 4 scalable width,
    // 6 right side bearing.
    void SetGlyphsMetric(const GlyphIndexesArray& glyphs, int32_t value, int32_t kind, bool undo);
    void SetFontMetric(int32_t metric, int32_t delta, bool undo);
    // triples: count × {left, right, value}.
    void SetKerningPairs(int32_t count, const int32_t* triples, bool undo);
    // pairs: count × {left, right}.
    void RemoveKerningPairs(int32_t count, const int32_t* pairs, bool undo);
    void RemoveGlyphKerning(int32_t left, bool undo);
    // glyphs: the metrics window's text (-1 at line breaks); position: the
    // caret's item + 1 (at least 1, at most the count), or 0 without one.
    void RemoveKerning(const GlyphIndexesArray& glyphs, int32_t position);
    void AutoKerning(const GlyphIndexesArray& glyphs, int32_t position);
    // Auto Kerning over a pair-list file: every neighbouring pair of each
    // line goes to kern, under the "Generating kerning..." progress.
    void KernPairList(const std::filesystem::path& path, const std::function<void(int32_t, int32_t)>& kern);
    // A glyph text to glyph numbers (-2 a line break, with flags bit 0):
    // characters, backslash and slash escapes, glyph names; "@" stands for
    // currentGlyph unless it is -1. positions (maxCount + 1 places, may be
    // null) gets each entry's text offset, then the text's length. Answers
    // the number of entries.
    int32_t ParseGlyphText(int32_t* values, int32_t maxCount, std::u16string_view text, int32_t* positions,
                           int32_t currentGlyph, uint32_t flags) const;
    // The same for 8-bit text, each byte one character.
    int32_t ParseGlyphTextNarrow(int32_t* values, int32_t maxCount, std::string_view text, int32_t* positions,
                                 int32_t currentGlyph, uint32_t flags) const;

    // Makes the picture's content (its non-white pixels) the bitmap of the
    // cell's glyph (a new glyph for an empty cell, glyph -1), reduced to the
    // box or ascent height and placed by the pasting options, with one undo
    // record; then selects the glyph's cell. A picture without ink places
    // nothing.
    struct SPicturePlacement
    {
        int32_t size = 0;     // 1 the box height, 2 the ascent, else no reduction
        int32_t position = 0; // 0 on the baseline, 1 under the ascent, 2 and 3 centred in the box
    };
    void PlacePictureIntoCell(CPixMap& work, const CPixMap& picture, int32_t glyph, int32_t code, int32_t slot,
                              const SPicturePlacement& placement);

    // The chart selection kept by glyph-set undo records.
    void WriteSelection(LStream& stream) const { mIndex.WriteSelection(stream); }
    void ReadSelection(LStream& stream) { mIndex.ReadSelection(stream); }

    // CFontDocumentHooks
    void OnFontInfoChanged() override { NotifyFontInfoChanged(); }
    void OnFontChanged() override { NotifyFontChanged(); }
    void OnProjectMembershipChanged() override { UpdateTitle(); }
    void OnFontReplaced() override;
    void SwitchToHandler(CFontHandler& handler) override;
    void ReleaseFontReferences() override;
    void ForgetHandler() override;
    void BringToFront() override;
    bool SaveNow() override;
    void RemoveGlyphsUndoable(const GlyphIndexesArray& glyphs) override;
    // Export > Outline Font's "Always apply these settings for current document".
    int32_t& OutlineExportAlwaysApply() { return mOutlineExportAlwaysApply; }

private:
    void RenewFile();
    bool HandlerSavesInPlace() const;
    void WarnColorOnMac() const;
    void AddRecentFile(const std::filesystem::path& path) const;
    void Send(int32_t message, void* parameter) { SendToListeners(message, parameter); }
    // Rebuilds the index; a failure leaves it without cells (never thrown on).
    void RefreshIndex();
    void EndArrangementChange();

    int32_t mBusy = 0;
    int32_t mOutlineExportAlwaysApply = 0;
    CFontHandler* mHandler = nullptr;
    int32_t mTraceDialogSuppressed = 0;
    CFontIndex mIndex;
    bool mIndexCurrent = false; // the index was built from the font as it is
    CFontDocumentWindow* mWindow = nullptr;
    int32_t mSavedCodePage = 0;
    UndoList mUndoList;
    GlyphIndexEx mCurrentGlyph;
    bool mClosing = false;
    CFontSelectionSource* mActiveSubView = nullptr;
    CFontChartLink* mChart = nullptr;
    // Counts the changes that marked the font modified.
    uint32_t mChangeSerial = 0;
    // The glyph made only to be opened, and the state of the font after.
    struct SProvisionalGlyph
    {
        int32_t glyph = -1;
        uint32_t changeSerial = 0;
        int32_t undoCounter = 0;
        int32_t glyphCount = 0;
    } mProvisional;
    // Cleared by the destructor: code that may close the document checks it.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
