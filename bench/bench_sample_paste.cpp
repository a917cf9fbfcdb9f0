// Pasting text into the Metrics window's sample view (Qt's offscreen
// platform): a text of 10,000 lines beside one of four million line breaks,
// of which only the first 10,000 lines are kept. Both should take about as
// long; each run checks that the sample holds at most the bound.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/SFontModelCatalogues.h"
#include "core/AppServices.h"
#include "core/ProcessHeap.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontDocumentWindow.h"
#include "fontdoc/CFontHandler.h"
#include "metrics/CFontSampleView.h"
#include "platform/CWnd.h"
#include "ui/canvas/CDrawResources.h"

namespace
{
QApplication& App()
{
    static int argc = 1;
    static char arg0[] = "bench_sample_paste";
    static char* argv[] = {arg0, nullptr};
    static QApplication* app = [] {
        // The heap keeps freed memory, as the program's start sets it
        // (PM_DEFAULT_HEAP=1 measures with the C library's own policy).
        if (!std::getenv("PM_DEFAULT_HEAP"))
            KeepFreedMemoryForReuse();
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The font model's catalogues (code pages, names) from the repository's
// data folder, as the program loads them at start-up.
void LoadCatalogues()
{
    static SFontModelCatalogues* catalogues = [] {
        const std::filesystem::path data = std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
        auto* loaded = new SFontModelCatalogues;
        SCatalogueOptions options;
        loaded->Load(SDataFolders{data, data, data, data, data}, options);
        return loaded;
    }();
    (void)catalogues;
}

class NoWindow : public CFontDocumentWindow
{
public:
    void SetTitle(const std::string&) override {}
};

class DocServices : public CFontDocServices
{
public:
    bool CreateFontWindow(CFontDocument& document) override
    {
        document.SetWindow(&window);
        return true;
    }
    NoWindow window;
};

// Messages are counted, never shown.
class CountingServices : public IAppServices
{
public:
    int messages = 0;
    int ShowMessageBox(int, const std::string&, int, int) override
    {
        ++messages;
        return kIdOk;
    }
    intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
    int RunSaveCloseDialog(int, const std::string&) override { return kIdCancel; }
};

// Glyphs 'A' to 'Z', 8 pixels wide.
CBmpFont* MakeFont()
{
    auto* font = new CBmpFont();
    font->SetDepth(1);
    font->GetNaming().FAMILY_NAME = "Sample";
    font->GetDimensions().SetPixelSize(12, 0);
    font->GetDimensions().FONT_ASCENT = 10;
    font->GetDimensions().FONT_DESCENT = 3;
    for (char c = 'A'; c <= 'Z'; ++c)
    {
        auto* glyph = new CGlyph(std::string(1, c).c_str());
        glyph->SetDepth(1);
        glyph->AddUnicode(static_cast<uint16_t>(c));
        glyph->SetAdvance(*font, 8);
        font->AppendGlyph(glyph);
    }
    return font;
}

// A sample view in a shown window on a font document.
struct Sample
{
    Sample()
    {
        App();
        LoadCatalogues();
        InstallDrawResources(nullptr);
        SetFontDocServices(&services);
        previous = SetAppServices(&messages);
        document = CFontDocument::Create(*CFontHandler::CreateForFont(MakeFont(), false));
        parent.Create("", "", WS_VISIBLE, CRect(0, 0, 640, 480), nullptr, 0);
        view.Create(CRect(0, 0, 600, 440), &parent, 5);
        view.SetDocument(document);
        view.SetMode(kSampleModeText, false, false);
    }
    ~Sample()
    {
        view.DestroyWindow();
        parent.DestroyWindow();
        if (document)
            document->CloseDocument();
        SetAppServices(previous);
        SetFontDocServices(nullptr);
    }
    DocServices services;
    CountingServices messages;
    IAppServices* previous = nullptr;
    CFontDocument* document = nullptr;
    CWnd parent;
    CFontSampleView view;
};

void Paste(benchmark::State& state, const std::string& text, size_t expectedItems)
{
    Sample sample;
    if (!sample.document)
    {
        state.SkipWithError("no font document");
        return;
    }
    for (auto _ : state)
    {
        sample.view.ClearText(false);
        sample.view.InsertLines(text);
        if (sample.view.GetItems().size() != expectedItems)
        {
            state.SkipWithError("the sample does not hold the expected items");
            return;
        }
    }
    state.counters["items"] = double(sample.view.GetItems().size());
    state.counters["messages"] = double(sample.messages.messages);
}

// 10,000 lines: 9,999 line breaks.
void BM_PasteTenThousandLineBreaks(benchmark::State& state)
{
    Paste(state, std::string(9999, '\n'), 9999);
}

// Four million line breaks: the first 10,000 lines kept, the user told.
void BM_PasteFourMillionLineBreaks(benchmark::State& state)
{
    Paste(state, std::string(4000000, '\n'), CFontSampleView::kMaxPastedLines - 1);
}

// 10,000 lines of text, and four million lines of it.
void BM_PasteTenThousandTextLines(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += "ABCDEFGH\r\n";
    text.resize(text.size() - 2);
    Paste(state, text, 10000 * 9 - 1);
}

void BM_PasteFourMillionTextLines(benchmark::State& state)
{
    std::string text;
    text.reserve(4000000 * 10);
    for (int i = 0; i < 4000000; ++i)
        text += "ABCDEFGH\r\n";
    Paste(state, text, 10000 * 9 - 1);
}
} // namespace

BENCHMARK(BM_PasteTenThousandLineBreaks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteFourMillionLineBreaks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteTenThousandTextLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteFourMillionTextLines)->Unit(benchmark::kMillisecond);
