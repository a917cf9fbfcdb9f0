/*
 * Checks file format converters and the managers that hold them. CWordConverter recognises a file
 * by a word in its text and counts how often it is asked or told to save. Tests hand converters to
 * a CStorageManager, then look up readers and writers, build dialog filters and save.
 * DetectFileType and BuildOpenFilter are given no manager, so their answers depend on the managers
 * alive at that moment. The hooks and services set here are global and are taken out again before
 * the locals they refer to go.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/AppServices.h"
#include "core/CDocumentStorage.h"
#include "core/CStorageManager.h"
#include "core/LDocument.h"

namespace fs = std::filesystem;

namespace
{
// Packs four characters with the first in the highest byte, so "TEXT" is 0x54455854. s must hold
// at least four; the uint8_t casts keep characters above 127 from spreading their sign into the
// other bytes.
uint32_t Code(const char* s)
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) | uint8_t(s[3]);
}

// A converter that recognises files by a word in them.
class CWordConverter : public CDocumentStorage
{
public:
    // In flags, 1 marks a converter that reads and 2 one that writes; 3 is both. An empty word
    // makes it recognise nothing.
    CWordConverter(const char* name, const char* type, const char* ext, uint32_t flags, std::string word,
                   bool needsExtension = false)
        : CDocumentStorage(name, Code(type), ext, flags), mWord(std::move(word)), mNeedsExtension(needsExtension)
    {
    }
    bool RecognizeFile(const fs::path& path) override
    {
        // Counted before the file is opened, so the tests can tell which converters were consulted
        // even for a path that does not exist.
        ++asked;
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        return !mWord.empty() && text.find(mWord) != std::string::npos;
    }
    bool RequiresExtensionMatch() const override { return mNeedsExtension; }
    // Reading and calls without a document pass; writing a given document depends on allowDocs.
    bool CanPerform(uint32_t ops, LDocument* doc) override { return (ops & kCanRead) || doc == nullptr || allowDocs; }
    int16_t SaveDocument(const fs::path&, LDocument*) override
    {
        ++saves;
        return 0;
    }
    int asked = 0, saves = 0;
    bool allowDocs = true;

private:
    std::string mWord;
    bool mNeedsExtension;
};

class CQuietDoc : public LDocument
{
};

class CBoxes : public IAppServices
{
public:
    CBoxes() { mPrevious = SetAppServices(this); }
    ~CBoxes() override { SetAppServices(mPrevious); }
    int ShowMessageBox(int, const std::string& text, int, int style) override
    {
        boxes.push_back(text + "|" + std::to_string(style));
        return kIdOk;
    }
    intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
    int RunSaveCloseDialog(int, const std::string&) override { return kIdCancel; }
    std::vector<std::string> boxes;

private:
    IAppServices* mPrevious;
};

fs::path Scratch(const char* name)
{
    fs::path p = fs::temp_directory_path() / (std::string("pm_core_storage_") + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
} // namespace

TEST(CDocumentStorage, RegistrationRecordAndErrors)
{
    CWordConverter c("BDF Font", "TEXT", ".BDF", 3, "x");
    EXPECT_EQ(c.GetExtension(), ".bdf");
    EXPECT_EQ(std::string(c.GetFormatRecord().extensionCode, 4), ".bdf");
    EXPECT_EQ(c.GetFormatRecord().type, MakeTypeCode("TEXT"));
    EXPECT_EQ(c.GetFormatRecord().types[1], MakeTypeCode("TEXT"));
    EXPECT_STREQ(c.GetFormatRecord().name, "BDF Font");
    EXPECT_TRUE(c.IsFormat(MakeTypeCode("TEXT")));
    EXPECT_FALSE(c.IsFormat(kTypeNone));
    EXPECT_FALSE(c.IsFormat(kTypeAll));
    CStorageManager manager;
    // The qualified call runs the base version, which opens nothing but still remembers the file
    // name without its folders.
    EXPECT_EQ(c.CDocumentStorage::OpenFile(manager, "/some/folder.x/font.bdf"), nullptr);
    EXPECT_EQ(c.GetCurrentFileName(), "font.bdf");
    EXPECT_EQ(c.CDocumentStorage::SaveDocument("/x", nullptr), 0);

    // The error log: one line per report, closed after 8192 characters.
    std::vector<std::string> shown;
    SetConverterErrorWindowHook([&](CDocumentStorage&, const std::string& text) { shown.push_back(text); });
    c.ReportError("first");
    EXPECT_EQ(c.GetErrorLog()->GetText(), "font.bdf : first\r\n");
    // Each line is 33 characters: "font.bdf : " is 11, the text 20 and the line end 2. A thousand
    // reports would come to 33,000, so the limit must be hit; the last line and the notice may
    // pass it by less than 100.
    for (int i = 0; i < 1000; ++i)
        c.ReportError(std::string(20, 'e'));
    const std::string& text = c.GetErrorLog()->GetText();
    EXPECT_FALSE(c.GetErrorLog()->IsAccepting());
    EXPECT_NE(text.find("*** Many mode error messages skipped\r\n"), std::string::npos);
    EXPECT_LT(text.size(), 8192u + 100u);
    const size_t count = shown.size();
    c.ReportError("ignored");
    EXPECT_EQ(shown.size(), count);
    c.CloseErrorLog();
    c.ReportError("fresh");
    EXPECT_EQ(c.GetErrorLog()->GetText(), "font.bdf : fresh\r\n");
    SetConverterErrorWindowHook(nullptr);
}

TEST(CStorageManager, FindingTheReaderOfAFile)
{
    const fs::path dir = Scratch("find");
    CStorageManager manager;
    auto* first = new CWordConverter("First", "AAAA", ".aaa", 3, "shared");
    auto* second = new CWordConverter("Second", "BBBB", ".bbb", 3, "shared");
    auto* bmp = new CWordConverter("Picture", "BMPf", ".bmp", 1, "shared", true);
    auto* writeOnly = new CWordConverter("Writer", "WWWW", ".www", 2, "shared");
    manager.AddStorage(writeOnly);
    manager.AddStorage(bmp);
    manager.AddStorage(first);
    manager.AddStorage(second);
    manager.AddStorage(nullptr);
    EXPECT_EQ(manager.GetCount(), 4);
    Write(dir / "picture.png", "shared");
    // The picture converter needs its extension; the first of the others wins.
    EXPECT_EQ(manager.FindStorageForFile(dir / "picture.png"), first);
    EXPECT_EQ(bmp->asked, 0);
    EXPECT_EQ(writeOnly->asked, 0);
    EXPECT_EQ(second->asked, 0);
    EXPECT_EQ(first->GetCurrentFileName(), "picture.png");
    Write(dir / "a.BMP", "shared");
    // The extension test ignores case, and Picture was added before First, so it now wins.
    EXPECT_EQ(manager.FindStorageForFile(dir / "a.BMP"), bmp);
    // Paths no longer than the extension pass the extension test.
    EXPECT_EQ(manager.FindStorageForFile("a"), nullptr);
    EXPECT_EQ(bmp->asked, 2);
    EXPECT_EQ(manager.FindStorage(MakeTypeCode("BBBB"), 1), second);
    EXPECT_EQ(manager.FindStorage(MakeTypeCode("WWWW"), 1), nullptr);
    EXPECT_EQ(manager.FindStorage(MakeTypeCode("WWWW"), 2), writeOnly);
    EXPECT_EQ(manager.GetFormatName(MakeTypeCode("ZZZZ")), "Unknown format");
    fs::remove_all(dir);
}

TEST(CStorageManager, DetectFileTypeUsesTheFileNamesExtension)
{
    const fs::path dir = Scratch("detect");
    CStorageManager manager;
    // The empty word recognises no content, so a TEXT answer below can only come from the name.
    // The file must also exist, as missing.bdf shows.
    manager.AddStorage(new CWordConverter("BDF Font", "TEXT", ".bdf", 3, ""));
    fs::create_directories(dir / "fonts.bdf");
    Write(dir / "FONT.BDF", "");
    Write(dir / "README", "");
    Write(dir / "fonts.bdf" / "README", "");
    EXPECT_EQ(DetectFileType(dir / "FONT.BDF"), MakeTypeCode("TEXT"));
    EXPECT_EQ(DetectFileType(dir / "README"), kTypeNone);
    EXPECT_EQ(DetectFileType(dir / "missing.bdf"), kTypeNone);
    // A dot in a folder name is not the file's extension.
    EXPECT_EQ(DetectFileType(dir / "fonts.bdf" / "README"), kTypeNone);
    fs::remove_all(dir);
}

TEST(CStorageManager, FormatListsAndTheOpenFilter)
{
    std::string filter;
    {
        CStorageManager fonts;
        CStorageManager images;
        CStorageManager::BuildOpenFilter(filter);
        EXPECT_EQ(filter, "");
        fonts.AddStorage(new CWordConverter("Pixmarque 3 Document", "PQB ", ".pqb", 3, ""));
        fonts.AddStorage(new CWordConverter("BDF Font", "TEXT", ".bdf", 3, ""));
        fonts.AddStorage(new CWordConverter("Windows Font", "FNT ", ".fnt", 2, ""));
        images.AddStorage(new CWordConverter("PNG Image", "PNGf", ".png", 1, ""));
        // Covers both managers in the order they were made; Windows Font is left out because it
        // only writes.
        CStorageManager::BuildOpenFilter(filter);
        filter += "All files (*.*)|*.*||";
        EXPECT_EQ(filter, "All readable files|*.pqb;*.bdf;*.png|Pixmarque 3 Document (*.pqb)|*.pqb|BDF Font "
                          "(*.bdf)|*.bdf|PNG Image (*.png)|*.png|All files (*.*)|*.*||");

        // Two of the font converters can read, yet the count is 3: entry 0 has the PQB type and no
        // converter behind it. The writing list below counts just the three writers.
        FormatChoiceList reading(fonts, 1, static_cast<LDocument*>(nullptr));
        EXPECT_EQ(reading.GetCount(), 3);
        EXPECT_EQ(reading.GetEntry(0).storage, nullptr);
        EXPECT_EQ(reading.TypeCodeAt(0), MakeTypeCode("PQB "));
        EXPECT_EQ(reading.TypeCodeAt(2), MakeTypeCode("TEXT"));
        EXPECT_EQ(reading.TypeCodeAt(-1), kTypeNone);
        EXPECT_EQ(reading.TypeCodeAt(3), kTypeNone);
        FormatChoiceList writing(fonts, 2, static_cast<LDocument*>(nullptr));
        EXPECT_EQ(writing.GetCount(), 3);
        std::vector<std::string> lines;
        writing.FillComboBox(lines);
        EXPECT_EQ(lines[1], "BDF Font (*.bdf)");
        EXPECT_TRUE(writing.MoveToFront(MakeTypeCode("FNT ")));
        EXPECT_EQ(writing.TypeCodeAt(0), MakeTypeCode("FNT "));
        EXPECT_FALSE(writing.MoveToFront(MakeTypeCode("ZZZZ")));
        EXPECT_EQ(writing.DefaultExtensionFor(MakeTypeCode("TEXT")), ".bdf");
        EXPECT_EQ(writing.TypeCodeForExtension(".BDF"), MakeTypeCode("TEXT"));
        EXPECT_EQ(writing.TypeCodeForExtension(".xyz"), 0u);
    }
    // No manager left: no readable formats.
    CStorageManager::BuildOpenFilter(filter);
    // The filter held text before, so the call replaces its argument instead of adding to it.
    EXPECT_EQ(filter, "");
}

TEST(CStorageManager, SaveDialogAndSavingThroughAWriter)
{
    CStorageManager fonts;
    auto* bdf = new CWordConverter("BDF Font", "TEXT", ".bdf", 3, "");
    auto* fnt = new CWordConverter("Windows Font", "FNT ", ".fnt", 3, "");
    fonts.AddStorage(bdf);
    fonts.AddStorage(fnt);
    SSaveDialogRequest seen;
    // Takes the place of the dialog: it keeps the request for the checks below and picks a path.
    SetSaveDialogRunner([&](const SSaveDialogRequest& request, fs::path& chosen) {
        seen = request;
        chosen = "/tmp/out/Font.XYZ";
        return true;
    });
    SSaveReply reply;
    uint32_t type = MakeTypeCode("FNT ");
    // type goes in as the preferred format, which puts Windows Font first in the filter and sets
    // the default extension. It comes back as the type of the chosen extension, and .XYZ has none,
    // so it ends as 0.
    EXPECT_EQ(fonts.RunSaveDialog("Export", 0, "old name.bdf", reply, type, 2), 1);
    EXPECT_EQ(seen.filter, "Windows Font (*.fnt)|*.fnt|BDF Font (*.bdf)|*.bdf|");
    EXPECT_EQ(seen.proposedName, "old name");
    EXPECT_EQ(seen.defaultExtension, ".fnt");
    EXPECT_EQ(reply.accepted, 1);
    EXPECT_EQ(type, 0u); // an extension no listed converter has
    // No converter of that kind: an empty filter.
    type = MakeTypeCode("TEXT");
    EXPECT_EQ(fonts.RunSaveDialog("Export", kKindFont, "x", reply, type, 2), 1);
    EXPECT_EQ(seen.filter, "");
    SetSaveDialogRunner(nullptr);
    type = MakeTypeCode("TEXT");
    EXPECT_EQ(fonts.RunSaveDialog("Export", 0, "x", reply, type, 2), 0);
    EXPECT_EQ(reply.accepted, 0);

    CQuietDoc doc;
    CBoxes boxes;
    // The converter's SaveDocument returns 0 for success, which the manager reports as 1. No file
    // appears, since that method only counts.
    EXPECT_EQ(fonts.SaveDocumentAs("/tmp/a.bdf", MakeTypeCode("TEXT"), &doc), 1);
    EXPECT_EQ(bdf->saves, 1);
    EXPECT_EQ(bdf->GetCurrentFileName(), "a.bdf");
    fnt->allowDocs = false;
    // With allowDocs off, CanPerform refuses the document: the manager shows a box naming the
    // format, returns 0 and leaves SaveDocument uncalled.
    EXPECT_EQ(fonts.SaveDocumentAs("/tmp/a.fnt", MakeTypeCode("FNT "), &doc), 0);
    EXPECT_EQ(fnt->saves, 0);
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{"This document cannot be saved as a Windows Font.|16"});
    EXPECT_EQ(fonts.SaveDocumentAs("/tmp/a.zzz", MakeTypeCode("ZZZZ"), &doc), 0);
}
