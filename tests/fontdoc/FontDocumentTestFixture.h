#pragma once
// Set-up of the font document tests: real converters, a handler table, a
// scratch folder, scripted answers for the prompts and the save dialog, a
// window that records its titles and a listener that records broadcasts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/AppServices.h"
#include "core/CStorageManager.h"
#include "core/LHandleStream.h"
#include "core/LListener.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontDocumentEditing.h"
#include "fontdoc/CFontDocumentWindow.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/FontDocumentMessage.h"
#include "formats/CBDFConverter.h"
#include "formats/FormatRegistration.h"
#include "FontDocTestSupport.h"

namespace fontdoctest
{
namespace fs = std::filesystem;

// The application's prompts: recorded and answered from scripts.
class ScriptedApp : public IAppServices
{
public:
    int ShowMessageBox(int, const std::string& text, int, int) override
    {
        messages.push_back(text);
        return messageAnswer;
    }
    intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
    int RunSaveCloseDialog(int kind, const std::string& name) override
    {
        closeKinds.push_back(kind);
        closeNames.push_back(name);
        return closeAnswer;
    }

    std::vector<std::string> messages;
    int messageAnswer = kIdOk;
    std::vector<int> closeKinds;
    std::vector<std::string> closeNames;
    int closeAnswer = kIdCancel;
};

// A chart that only answers with its selection.
class SelectionChart : public CFontChartLink
{
public:
    bool GetSelectedCells(BitSet& set) override
    {
        set = selection;
        return !selection.IsEmpty();
    }
    GlyphIndexEx GetChartEntry() override { return {}; }
    void SelectCell(int32_t) override {}
    void SetCurrentCell(int32_t) override {}
    BitSet selection;
};

// The font window as the document sees it.
class FakeWindow : public CFontDocumentWindow
{
public:
    void SetTitle(const std::string& text) override { titles.push_back(text); }
    void RefreshPanes() override { ++refreshes; }
    void RebuildCells(bool resetSelection) override { rebuilds.push_back(resetSelection); }
    void BringToFront() override { ++broughtToFront; }
    std::string Title() const { return titles.empty() ? std::string() : titles.back(); }

    std::vector<std::string> titles;
    std::vector<bool> rebuilds;
    int refreshes = 0, broughtToFront = 0;
};

// Makes font documents with a fake window (or none when told).
class DocServices : public CFontDocServices
{
public:
    bool CreateFontWindow(CFontDocument& document) override
    {
        ++windowsAsked;
        if (!makeWindows)
            return false;
        windows.push_back(std::make_unique<FakeWindow>());
        document.SetWindow(windows.back().get());
        return true;
    }
    LDocument* CreateFontDocument(CFontHandler& handler) override { return CFontDocument::Create(handler); }
    FakeWindow& LastWindow() { return *windows.back(); }

    bool makeWindows = true;
    int windowsAsked = 0;
    std::vector<std::unique_ptr<FakeWindow>> windows;
};

// One broadcast as a listener saw it, with its payload decoded.
struct Heard
{
    int32_t code = 0;
    int32_t glyph = 0, code16 = 0; // 'GlCh', 'GlIn', 'GlDl', 'CGlC'
    SKernPairMsg pair;             // kerning codes
    std::vector<int32_t> list;     // 'GlDB', 'FMCh'
};

class RecordingListener : public LListener
{
public:
    void ListenToMessage(int32_t message, void* parameter) override
    {
        Heard h;
        h.code = message;
        switch (message)
        {
        case kMsgGlyphChanged: {
            const auto* m = static_cast<const SGlyphChangedMsg*>(parameter);
            h.glyph = m->glyph;
            h.code16 = m->code;
            break;
        }
        case kMsgGlyphInserted:
        case kMsgGlyphDeleted:
            h.glyph = *static_cast<const int32_t*>(parameter);
            break;
        case kMsgCurrentGlyphChanged: {
            const auto* m = static_cast<const SCurrentGlyphMsg*>(parameter);
            h.glyph = m->glyph;
            h.code16 = m->code;
            break;
        }
        case kMsgKernPairAdded:
        case kMsgKernPairRemoved:
        case kMsgKernPairChanged:
        case kMsgCurrentKernPairChanged:
            h.pair = *static_cast<const SKernPairMsg*>(parameter);
            break;
        case kMsgGlyphsDeleted:
        case kMsgGlyphsRenumbered: {
            const auto* a = static_cast<const GlyphIndexesArray*>(parameter);
            for (int32_t i = 0; i < a->GetCount(); ++i)
                h.list.push_back((*a)[i]);
            break;
        }
        default:
            break;
        }
        heard.push_back(h);
    }
    std::vector<int32_t> Codes() const
    {
        std::vector<int32_t> codes;
        for (const Heard& h : heard)
            codes.push_back(h.code);
        return codes;
    }
    int Count(int32_t code) const
    {
        int n = 0;
        for (const Heard& h : heard)
            n += h.code == code ? 1 : 0;
        return n;
    }
    std::vector<Heard> heard;
};

inline std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The whole font in its stream form, for comparing states.
inline std::string FontBytes(const CBmpFont& font)
{
    LHandleStream stream;
    font.Write(stream);
    const MemoryHandle* h = stream.GetDataHandle();
    return h ? std::string(reinterpret_cast<const char*>(h->Bytes()), static_cast<size_t>(stream.GetLength()))
             : std::string();
}

// The glyphs with their names, code points, metrics and bitmaps, and the
// kerning: what an edit changes (the naming record of a font read from a file
// gets a fresh Macintosh family id at each load).
inline std::string GlyphBytes(const CBmpFont& font)
{
    LHandleStream stream;
    font.GetGlyphs().Write(stream);
    const MemoryHandle* h = stream.GetDataHandle();
    return h ? std::string(reinterpret_cast<const char*>(h->Bytes()), static_cast<size_t>(stream.GetLength()))
             : std::string();
}

// A 1-bit font of n named, encoded glyphs with different bitmaps and advances.
inline CBmpFont* MakeFont(int32_t n, const std::string& family = "Small")
{
    auto* font = new CBmpFont();
    font->SetDepth(1);
    font->GetNaming().FAMILY_NAME = family;
    font->GetDimensions().SetPixelSize(12, 0);
    font->GetDimensions().SetAscentDescent(10, 2, 3);
    font->GetNaming().SetCodePage(1, false);
    for (int32_t i = 0; i < n; ++i)
    {
        const std::string name = "g" + std::to_string(i);
        auto* g = new CGlyph(name.c_str());
        g->SetBBox(8, 2, 8, 0);
        g->SetDepth(1);
        g->GetBitmap()[0] = static_cast<uint8_t>(i * 37 + 1);
        g->AddUnicode(static_cast<uint16_t>(0x41 + i));
        g->SetAdvance(*font, 4 + i);
        font->AppendGlyph(g);
    }
    return font;
}

class DocumentFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterFontConverters(mManager);
        CFontHandler::SetFontManager(&mManager);
        mOldApp = SetAppServices(&mApp);
        SetFontDocServices(&mServices);
        SetSaveDialogRunner([this](const SSaveDialogRequest& request, fs::path& chosen) {
            mDialogNames.push_back(request.proposedName);
            mDialogFilters.push_back(request.filter);
            if (mDialogAnswers.empty())
                return false;
            chosen = mDialogAnswers.front();
            mDialogAnswers.pop_front();
            return !chosen.empty();
        });
        CFontDocument::SetAppHooks({[this](const fs::path& p) { mRecent.push_back(p); }, nullptr});
        mDir = fs::temp_directory_path() /
               ("pm_fontdoc_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    void TearDown() override
    {
        // Documents still open close (without prompts) before the handlers go.
        mApp.closeAnswer = kIdOk;
        for (bool found = true; found;)
        {
            found = false;
            TArray<LDocument*>& all = LDocument::AllDocuments();
            for (int32_t i = 1; i <= all.GetCount(); ++i)
                if (auto* doc = dynamic_cast<CFontDocument*>(all[i]))
                {
                    doc->CloseDocument();
                    found = true;
                    break;
                }
        }
        mTable.reset();
        CFontDocument::SetAppHooks({});
        SetSaveDialogRunner(nullptr);
        SetFontDocServices(nullptr);
        SetAppServices(mOldApp);
        CFontHandler::SetFontManager(nullptr);
        fs::remove_all(mDir);
    }

    // A copy of a small BDF font of the test data in the scratch folder.
    fs::path CopyBdf(const std::string& name = "misc4x6.bdf")
    {
        const fs::path source = fs::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf";
        const fs::path target = mDir / name;
        fs::copy_file(source, target, fs::copy_options::overwrite_existing);
        return target;
    }
    // A document on a font file (its handler reads the file).
    CFontDocument* OpenFile(const fs::path& path, uint32_t type = kTypeBDF)
    {
        auto* handler = new CFontHandler("", SFontLocation(path, -1, -1, 0), type, 0, 1, false, nullptr);
        CFontDocument* doc = CFontDocument::Create(*handler);
        if (!doc)
            delete handler;
        return doc;
    }
    // A document on a font that has no file.
    CFontDocument* OpenNew(CBmpFont* font)
    {
        CFontHandler* handler = CFontHandler::CreateForFont(font, false);
        CFontDocument* doc = CFontDocument::Create(*handler);
        if (!doc)
            delete handler;
        return doc;
    }
    bool IsOpen(const CFontDocument* doc) const
    {
        TArray<LDocument*>& all = LDocument::AllDocuments();
        for (int32_t i = 1; i <= all.GetCount(); ++i)
            if (all[i] == doc)
                return true;
        return false;
    }

    StBuiltInCodePages mPages;
    CStorageManager mManager;
    ScriptedApp mApp;
    IAppServices* mOldApp = nullptr;
    DocServices mServices;
    std::unique_ptr<CFontHandlersTable> mTable = std::make_unique<CFontHandlersTable>();
    std::deque<fs::path> mDialogAnswers;
    std::vector<std::string> mDialogNames;
    std::vector<std::string> mDialogFilters;
    std::vector<fs::path> mRecent;
    fs::path mDir;
};
} // namespace fontdoctest
