#pragma once
// A font document with its chart view for the font view tests: the misc 4x6
// font (95 glyphs, space .. asciitilde) or a font of the test's own, in the
// arrangement asked for, with the chart as the document's active view.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CUnicodeRangeArray.h"
#include "core/CCmdUI.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontIndex.h"
#include "fontdoc/TOperationList.h"
#include "formats/CBDFConverter.h"
#include "fontviews/CFontView.h"

namespace fontview_test
{
inline const std::filesystem::path kMisc =
    std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf";

// A font document (of the misc font, or of a font given) with its chart view.
struct Chart
{
    CFontDocument* document = nullptr;
    std::unique_ptr<CWnd> parent;
    std::unique_ptr<CFontView> view;

    void Open(int32_t mode, const std::vector<const char*>& without = {})
    {
        CBDFConverter converter;
        CBmpFont* font = converter.ImportPath(kMisc);
        ASSERT_NE(font, nullptr);
        OpenFont(font, mode, without);
    }
    void OpenFont(CBmpFont* font, int32_t mode, const std::vector<const char*>& without = {})
    {
        GlyphIndexesArray gone;
        for (const char* name : without)
            gone.Add(font->FindGlyphByName(name, false).glyph);
        if (gone.GetCount())
            font->DeleteGlyphs(gone);
        CFontHandler* handler = CFontHandler::CreateForFont(font, false);
        document = CFontDocument::Create(*handler);
        ASSERT_NE(document, nullptr);
        document->SetArrangementMode(mode);
        if (mode == kArrangeUnicodeRange)
            document->SetArrangementParameter(CUnicodeRangeArray::Global()->FindByName("Basic Latin"));
        parent = std::make_unique<CWnd>();
        ASSERT_TRUE(parent->Create("", "", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
        view = std::make_unique<CFontView>();
        ASSERT_TRUE(view->Create("", CRect(0, 0, 160, 160), parent.get(),
                                 WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 59648));
        view->SetDocument(document);
        view->SetLayoutWidth(160);
        view->SetCellSize(0);
        // The chart has the focus: the actions take its selection.
        document->SetActiveSubView(view.get());
    }
    void Close()
    {
        if (document)
            document->SetActiveSubView(nullptr);
        view.reset();
        parent.reset();
        if (document)
            document->CloseDocument();
        document = nullptr;
    }
    CBmpFont& Font() { return *document->GetFont(); }
    CFontIndex& Index() { return document->GetIndex(); }
    const CGlyph* Named(const char* name) { return Font().GetGlyph(Font().FindGlyphByName(name, false).glyph); }
    int32_t CellOf(const char* name) { return Index().FindGlyph(Font().FindGlyphByName(name, false).glyph); }
    void Select(const std::vector<const char*>& names)
    {
        Index().ClearSelection();
        for (const char* name : names)
            Index().SelectCell(CellOf(name), true);
    }
    bool Enabled(UINT id)
    {
        CCmdUI ui(id);
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        return ui.EnableChanged() && ui.IsEnabled();
    }
    void Command(UINT id) { view->OnCmdMsg(id, CN_COMMAND, nullptr); }
    int32_t UndoSteps() { return document->GetUndoList().GetPosition(); }
};

} // namespace fontview_test
