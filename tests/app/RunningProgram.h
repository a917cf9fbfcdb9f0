#pragma once
// The program as it starts for the user (its window factories, then its
// start-up, the main window shown), with a glyph window opened on a small
// BDF font, and its menus' commands chosen as the user chooses them.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "app/Resources.h"
#include "app/application/CMainFrame.h"
#include "app/application/WindowFactories.h"
#include "fontdoc/CFontDocument.h"
#include "fontviews/CGlyphDocFrame.h"
#include "platform/CDialog.h"
#include "tests/app/AppTestSupport.h"

class RunningProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallWindowFactories(t.App());
        ASSERT_TRUE(t.Start(true));
        main = t.App().m_pMainFrame;
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override
    {
        // Changed documents close without being saved.
        CDialog::SetModalHook([](CDialog& d) { d.EndDialog(d.GetTemplateId() == IDD_SAVECLOSE ? 1 : IDCANCEL); });
        CloseAllDocuments();
        CDialog::SetModalHook(nullptr);
    }

    // The menus and bars take their states, as at idle time.
    void Settle()
    {
        PumpAppEvents();
        main->UpdateCmdUI();
        PumpAppEvents();
    }

    // The item of a command in the menus the menu bar shows (null when none).
    QAction* MenuItem(UINT id)
    {
        Settle();
        for (QAction* top : main->MainWindow()->menuBar()->actions())
            if (top->menu() && top->isVisible())
                if (QAction* item = FindMenuAction(top->menu(), id))
                    return item;
        return nullptr;
    }

    // Chooses a command from the menus; it must be there and enabled.
    void Choose(UINT id)
    {
        QAction* item = MenuItem(id);
        ASSERT_NE(item, nullptr) << "no menu item " << id;
        ASSERT_TRUE(item->isEnabled()) << "menu item " << id << " is grey";
        item->trigger();
        PumpAppEvents();
    }

    // A, B and a glyph without a code (5 by 8 pixels) in a copy of our own,
    // opened as a file, and the active glyph window of its first glyph.
    CGlyphDocFrame* OpenGlyphWindow()
    {
        const std::filesystem::path path = t.Folder().Path() / "three-glyphs.bdf";
        std::error_code ec;
        std::filesystem::copy_file(std::filesystem::path(PM_TEST_DATA) / "app" / "three-glyphs.bdf", path,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (!t.App().OpenPath(path.string()))
            return nullptr;
        PumpAppEvents();
        TArray<LDocument*>& docs = LDocument::AllDocuments();
        document = docs.GetCount() ? dynamic_cast<CFontDocument*>(docs[docs.GetCount()]) : nullptr;
        CWnd* w = document ? t.App().CreateGlyphWindow(document) : nullptr;
        while (w && !dynamic_cast<CGlyphDocFrame*>(w))
            w = w->GetParent();
        auto* frame = dynamic_cast<CGlyphDocFrame*>(w);
        if (frame) {
            frame->ShowGlyph(0);
            frame->ShowWindow(SW_SHOWNORMAL);
            frame->MDIActivate();
            Settle();
        }
        return frame;
    }

    TestPixmarque t;
    CMainFrame* main = nullptr;
    CFontDocument* document = nullptr;
};
