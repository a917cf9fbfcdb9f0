#pragma once
// The sample view tests' fixture: a font document without a font window and
// a sample view on it in Text mode, and a small font made for the tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include <filesystem>
#include <memory>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "fontdoc/CFontHandler.h"
#include "formats/CBDFConverter.h"
#include "metrics/CFontSampleView.h"
#include "tests/common/WindowTestSupport.h"
#include "tests/metrics/SampleDocumentSupport.h"
#include "ui/canvas/CDrawResources.h"

namespace metricstest
{
// A key pressed with modifiers; the release leaves no modifier held, so
// the next test finds the keys up.
inline void SendKey(CWnd& view, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(view.GetSafeHwnd(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(view.GetSafeHwnd(), &release);
}

// Glyphs "g0".."g<n-1>" with code points 'A' + i, 8 pixels wide; the last
// has no code point and the name "a.b".
inline CBmpFont* MakeFont(int32_t n)
{
    auto* font = new CBmpFont();
    font->SetDepth(1);
    font->GetNaming().FAMILY_NAME = "Sample";
    font->GetDimensions().SetPixelSize(12, 0);
    font->GetDimensions().FONT_ASCENT = 10;
    font->GetDimensions().FONT_DESCENT = 3;
    font->GetDimensions().LEADING = 5;
    for (int32_t i = 0; i < n; ++i)
    {
        const std::string name = i == n - 1 ? "a.b" : "g" + std::to_string(i);
        auto* g = new CGlyph(name.c_str());
        g->SetDepth(1);
        if (i != n - 1)
            g->AddUnicode(static_cast<uint16_t>(0x41 + i));
        g->SetAdvance(*font, 12);
        font->AppendGlyph(g);
    }
    return font;
}

class SampleViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }
    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        SetFontDocServices(&mServices);
    }
    void TearDown() override
    {
        mView.reset();
        mParent.reset();
        if (mDocument)
            mDocument->CloseDocument();
        SetFontDocServices(nullptr);
    }
    void Open(CBmpFont* font, int width = 300, int height = 120)
    {
        ASSERT_NE(font, nullptr);
        CFontHandler* handler = CFontHandler::CreateForFont(font, false);
        mDocument = CFontDocument::Create(*handler);
        ASSERT_NE(mDocument, nullptr);
        mParent = std::make_unique<CWnd>();
        ASSERT_TRUE(mParent->Create("", "", WS_VISIBLE, CRect(0, 0, width + 40, height + 40), nullptr, 0));
        mView = std::make_unique<CFontSampleView>();
        ASSERT_TRUE(mView->Create(CRect(0, 0, width, height), mParent.get(), 5));
        mView->SetDocument(mDocument);
        mView->SetZoom(5, false);
        mView->m_wrapping = false;
        mView->SetMode(kSampleModeText, false, false);
    }
    std::string Glyphs() const
    {
        std::string s;
        for (const SSampleItem& item : mView->GetItems())
            s += item.glyph < 0 ? std::string("|") : std::to_string(item.glyph) + ",";
        return s;
    }
    CBmpFont* Font() { return mDocument->GetFont(); }
    // The misc 6x10 font of the test data, read by the BDF converter.
    void OpenMisc6x10(int width, int height)
    {
        CBDFConverter converter;
        Open(converter.ImportPath(std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc6x10.bdf"), width,
             height);
        ASSERT_NE(Font(), nullptr);
    }
    // The view painted whole; the colour of one of its pixels.
    uint32_t PaintedPixel(int x, int y)
    {
        mView->Invalidate(TRUE);
        mView->UpdateWindow();
        return mView->GetSurface().pixel(x, y) & 0xFFFFFFu;
    }

    DocServices mServices;
    CFontDocument* mDocument = nullptr;
    std::unique_ptr<CWnd> mParent;
    std::unique_ptr<CFontSampleView> mView;
};
} // namespace metricstest
