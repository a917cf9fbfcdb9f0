// The image-import document: its type and title without a file, the window
// it makes, a PNG made by ImageMagick opened, edited, saved (checked by
// pngcheck and read back by ImageMagick), Save As and Revert, the message
// when the format has no writer, and the converters' maker hook.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include <QMdiSubWindow>

#include "core/Errors.h"
#include "imageimport/CShapesList.h"
#include "pixmap/PixMapPNG.h"
#include "tests/app/ImageDocumentTestSupport.h"

namespace {

// Reads the caption from the real frame window, so a test comparing it also proves that the
// document passed its title on. Without a frame the result is empty and the comparison fails
// instead of crashing.
std::string FrameTitle(CImgImportDocument& document)
{
    CWnd* frame = document.GetFrameWindow();
    return frame ? frame->GetWindowText() : std::string();
}

// A 6 x 4 PNG of white with black at (1, 1) and red at (4, 2), made by ImageMagick.
bool MakePng(const std::filesystem::path& path)
{
    // False stands for a missing tool as well as a failed command; the tests turn both into a
    // failure, not a skip.
    if (!HaveTool("/usr/bin/convert"))
        return false;
    // The PNG24: prefix forces plain RGB output, where ImageMagick could otherwise pick a palette
    // or grey format for so few colours. The path stands in single quotes, so it must not contain
    // one.
    return RunShell("/usr/bin/convert -size 6x4 xc:white -fill black -draw 'point 1,1' -fill red -draw 'point 4,2' "
               "PNG24:'" + path.string() + "'");
}

// The colour ImageMagick reads at a pixel, as "r,g,b" (0 to 255).
std::string MagickPixel(const std::filesystem::path& path, int x, int y)
{
    // ImageMagick crops the one pixel and lists it as text in a file beside the image, such as
    // sheet.png.txt. Reading with a foreign program keeps an error shared by our own PNG reader
    // and writer from going unnoticed.
    const std::filesystem::path out = path.string() + ".txt";
    if (!RunShell("/usr/bin/convert '" + path.string() + "[1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                  "]' -depth 8 'txt:" + out.string() + "'"))
        return "";
    // "0,0: (r,g,b)  #RRGGBB  name" on the second line.
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    const size_t open = line.find('('), close = line.find(')');
    if (open == std::string::npos || close == std::string::npos)
        return "";
    std::string rgb = line.substr(open + 1, close - open - 1);
    // An alpha value, when there is one, is left out.
    const size_t third = rgb.find(',', rgb.find(',', rgb.find(',') + 1) + 1);
    // The nested finds look for the third comma: "255,0,0,1" is cut there to "255,0,0", while
    // "0,0,255" has only two commas and is returned whole.
    return third == std::string::npos ? rgb : rgb.substr(0, third);
}

// Opens the file through the registered converter that can read PNG. Null means that no such
// converter exists or that the result is not an image document, so callers assert on it.
CImgImportDocument* OpenPng(ImageDocEnv& env, const std::filesystem::path& path)
{
    CDocumentStorage* png = env.App().m_imageStorage.FindStorage(kTypePNG, kCanRead);
    if (!png)
        return nullptr;
    return dynamic_cast<CImgImportDocument*>(png->OpenFile(env.App().m_imageStorage, path));
}

TEST(ImageDocument, NewImageHasTheSeparationTypeAndAnUntitledTitle)
{
    ImageDocEnv env;
    ASSERT_TRUE(env.ok);
    // PNG is passed as the type, but with no path the document still reports the separation type.
    // The tests never delete their documents; the destructor of ImageDocEnv closes those still
    // listed.
    auto* document = new CImgImportDocument(MakeTestImage(20, 10), nullptr, 0, nullptr, kTypePNG);
    EXPECT_FALSE(document->HasFile());
    EXPECT_EQ(document->GetFileType(), kSeparationDocumentType);
    EXPECT_FALSE(document->CanKeepContentsInFile());
    ASSERT_NE(document->GetView(), nullptr);
    EXPECT_EQ(document->GetView()->GetDocument(), document);
    EXPECT_EQ(document->GetImage()->Width(), 20);
    EXPECT_EQ(document->GetOutlineCompanionValue(), 1); // below 1 counts as 1
    EXPECT_EQ(FrameTitle(*document), "Image: Untitled");
    EXPECT_FALSE(document->IsModified());
    // An edit marks it modified, and the title shows it.
    document->GetView()->SetImageDirty(1);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(FrameTitle(*document), "Image: Untitled*");
    // The scroller shows actual pixels.
    EXPECT_EQ(document->GetView()->GetScroller()->GetZoom(), 1);
}

// Pins the point where shortening starts: a folder part of 40 characters, both outer slashes
// counted, stays whole, and one of 41 has its first folder replaced by "...". The shortened folder
// is 43 characters here (5 + 37 + 1), so the limit decides when to shorten, not how long the
// result may be.
TEST(ImageDocument, TitleShortensLongFolders)
{
    const std::string forty = "/" + std::string(38, 'a') + "/";        // a folder part of 40 characters
    const std::string fortyOne = "/b/" + std::string(37, 'c') + "/";    // 41 characters
    ASSERT_EQ(forty.size(), 40u);
    // Guards the test data: if either length drifted, the cases would no longer sit on the two
    // sides of the limit.
    ASSERT_EQ(fortyOne.size(), 41u);
    struct Case
    {
        std::string path;
        bool modified;
        std::string title;
    } cases[] = {
        {"", false, "Image: Untitled"},
        {"", true, "Image: Untitled*"},
        {forty + "x.png", false, "Image: " + forty + "x.png"},
        {fortyOne + "x.png", true, "Image: /.../" + std::string(37, 'c') + "/x.png*"},
        {"/short/name.tif", false, "Image: /short/name.tif"},
    };
    // MakeTitle is called without a document, so this test needs no running application.
    for (const Case& c : cases)
        EXPECT_EQ(CImgImportDocument::MakeTitle(c.path, c.modified), c.title) << c.path;
}

TEST(ImageDocument, PngOpensShowsItsPixelsAndSavesBack)
{
    ImageDocEnv env;
    ASSERT_TRUE(env.ok);
    const std::filesystem::path path = env.Folder() / "sheet.png";
    if (!MakePng(path))
        GTEST_FAIL() << "ImageMagick is missing";
    CImgImportDocument* document = OpenPng(env, path);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->HasFile());
    EXPECT_EQ(document->GetFileType(), kTypePNG);
    EXPECT_TRUE(document->CanKeepContentsInFile());
    // The length of the temporary folder is not known here, so the expected title comes from
    // MakeTitle, whose exact output TitleShortensLongFolders checks.
    EXPECT_EQ(FrameTitle(*document), CImgImportDocument::MakeTitle(path, false)); // long folders shortened
    CPixMap* image = document->GetImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Width(), 6);
    ASSERT_EQ(image->Height(), 4);
    // Red 0 is enough to tell black from white. The red pixel also needs its green checked, since
    // white has red 255 too.
    EXPECT_EQ(image->GetPixelColor(1, 1).Red(), 0);
    EXPECT_EQ(image->GetPixelColor(4, 2).Red(), 255);
    EXPECT_EQ(image->GetPixelColor(4, 2).Green(), 0);

    // The view paints the image's pixels into its back buffer.
    CImageDocView* view = document->GetView() ? dynamic_cast<CImageDocView*>(document->GetView()) : nullptr;
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<CMDIChildWnd*>(document->GetFrameWindow());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->SubWindow(), nullptr);
    // The order matters: the window gets its size and the events are delivered before zoom and
    // redraw, and the view points are computed only after the zoom is set, because they depend on
    // it.
    frame->SubWindow()->resize(400, 300);
    PumpEvents();
    view->GetScroller()->SetZoom(4, nullptr);
    view->RedrawWindow();
    PumpEvents();
    const PixPoint black = view->ImageToViewPoint(PixPoint{1, 1});
    const PixPoint red = view->ImageToViewPoint(PixPoint{4, 2});
    const PixPoint white = view->ImageToViewPoint(PixPoint{3, 3});
    // At zoom 4 an image pixel covers 4 x 4 view pixels, so one step right and down samples inside
    // the block, not on its border. The mask drops the alpha byte.
    EXPECT_EQ(view->GetSurface().pixel(black.x + 1, black.y + 1) & 0xFFFFFF, 0x000000u)
        << "surface " << view->GetSurface().width() << "x" << view->GetSurface().height() << " at " << black.x << ","
        << black.y << " zoom " << view->GetScroller()->GetZoom() << " painted " << view->IsPainted() << " view "
        << view->GetClientRect().Width() << "x" << view->GetClientRect().Height() << " scroller "
        << view->GetScroller()->GetClientRect().Width() << " frame "
        << document->GetFrameWindow()->GetClientRect().Width() << " visible " << view->IsWindowVisible();
    EXPECT_EQ(view->GetSurface().pixel(red.x + 1, red.y + 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(view->GetSurface().pixel(white.x + 1, white.y + 1) & 0xFFFFFF, 0xFFFFFFu);

    // An edit, then Save through the document's command.
    image->SetPixel(0, 3, image->PixelValueForColor(RGBAColor(0xFF0000FFu)));
    // The pixel was written straight into the pixmap, so the view is told of the edit separately;
    // the checks on IsModified before and after Save rely on this mark.
    view->SetImageDirty(1);
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(document->ExecuteCommand(kCmdFileSave, 0));
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(FrameTitle(*document), CImgImportDocument::MakeTitle(path, false)); // long folders shortened
    // A missing pngcheck is reported as a failure, but the test goes on, so the pixel checks below
    // still run.
    EXPECT_TRUE(HaveTool("/usr/bin/pngcheck")) << "pngcheck is needed";
    if (HaveTool("/usr/bin/pngcheck")) {
        EXPECT_TRUE(RunShell("/usr/bin/pngcheck -q '" + path.string() + "'"));
    }
    // The first pixel is the edit, opaque blue; the other three must have survived the save
    // unchanged.
    EXPECT_EQ(MagickPixel(path, 0, 3), "0,0,255");
    EXPECT_EQ(MagickPixel(path, 1, 1), "0,0,0");
    EXPECT_EQ(MagickPixel(path, 4, 2), "255,0,0");
    EXPECT_EQ(MagickPixel(path, 5, 0), "255,255,255");
    // Saved paths join the recent files.
    ASSERT_FALSE(env.App().m_recentFiles.empty());
    EXPECT_EQ(env.App().m_recentFiles.front(), path.string());
}

TEST(ImageDocument, RevertReadsTheFileAgainAndDropsTheCells)
{
    ImageDocEnv env;
    ASSERT_TRUE(env.ok);
    const std::filesystem::path path = env.Folder() / "revert.png";
    if (!MakePng(path))
        GTEST_FAIL() << "ImageMagick is missing";
    CImgImportDocument* document = OpenPng(env, path);
    ASSERT_NE(document, nullptr);
    CImgImportView* view = document->GetView();
    // Paints the file's black pixel white, so that red 0 after Revert can only come from the file.
    view->GetImage()->SetPixel(1, 1, view->GetImage()->PixelValueForColor(RGBAColor(0xFFFFFFFFu)));
    view->AddCellFromRect(PixRect{0, 0, 3, 3}, false, false);
    ASSERT_TRUE(document->HasCells());
    // With cells only the separation document keeps the contents.
    EXPECT_FALSE(document->CanKeepContentsInFile());
    document->Revert();
    EXPECT_FALSE(document->HasCells());
    // The image is asked for again after Revert, so the test does not depend on the old pixmap
    // still being there.
    EXPECT_EQ(document->GetImage()->GetPixelColor(1, 1).Red(), 0);
}

TEST(ImageDocument, RevertWithoutFileThrows)
{
    ImageDocEnv env;
    ASSERT_TRUE(env.ok);
    auto* document = new CImgImportDocument(MakeTestImage(4, 4), nullptr, 1, nullptr, 0);
    // Errors are thrown as plain int32_t codes; this checks the type and not which code it is.
    EXPECT_THROW(document->Revert(), int32_t);
}

TEST(ImageDocument, SaveWithoutWriterAsksForAnotherFormat)
{
    ImageDocEnv env;
    ASSERT_TRUE(env.ok);
    std::vector<SSaveDialogRequest> asked;
    const std::filesystem::path chosen = env.Folder() / "chosen.png";
    // The runner captures locals by reference. That works because the destructor of ImageDocEnv
    // removes the runner before it closes any document.
    SetSaveDialogRunner([&](const SSaveDialogRequest& request, std::filesystem::path& out) {
        asked.push_back(request);
        out = chosen;
        return true;
    });
    // A document of a format nobody writes.
    const std::filesystem::path source = env.Folder() / "source.gif";
    // One byte will do: the pixels come from MakeTestImage, and the file only gives the document a
    // path of GIF type.
    std::ofstream(source) << "x";
    auto* document = new CImgImportDocument(MakeTestImage(5, 3), nullptr, 1, &source, kTypeGIF);
    document->GetView()->SetImageDirty(1);
    document->ExecuteCommand(kCmdFileSave, 0);
    // The recorded message box answers at once, so the save goes straight on to the dialog;
    // exactly one of each is expected.
    ASSERT_EQ(env.services.texts.size(), 1u);
    EXPECT_EQ(env.services.texts[0], kTextCannotSaveInSource);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, kTextSaveFileAs);
    // The document now uses the chosen PNG file.
    EXPECT_EQ(document->GetFileType(), kTypePNG);
    EXPECT_TRUE(document->UsesFile(chosen));
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(std::filesystem::exists(chosen));
    EXPECT_TRUE(HaveTool("/usr/bin/pngcheck")) << "pngcheck is needed";
    if (HaveTool("/usr/bin/pngcheck")) {
        EXPECT_TRUE(RunShell("/usr/bin/pngcheck -q '" + chosen.string() + "'"));
    }
}

TEST(ImageDocument, SaveAsTheSameFileIsAPlainSaveAndCancelChangesNothing)
{
    ImageDocEnv env;
    ASSERT_TRUE(env.ok);
    const std::filesystem::path path = env.Folder() / "same.png";
    // The document has a path from the start but nothing is on disk yet, so the file's existence
    // later shows whether a save wrote it.
    auto* document = new CImgImportDocument(MakeTestImage(3, 3), nullptr, 1, &path, kTypePNG);
    int runs = 0;
    bool accept = false;
    SetSaveDialogRunner([&](const SSaveDialogRequest&, std::filesystem::path& out) {
        ++runs;
        out = path;
        return accept;
    });
    document->GetView()->SetImageDirty(1);
    // The runner fills in the path even when it returns false, so this also checks that the
    // refusal counts and not the path.
    EXPECT_FALSE(document->SaveAs({}, 0));
    EXPECT_TRUE(document->IsModified());
    EXPECT_FALSE(std::filesystem::exists(path));
    accept = true;
    EXPECT_TRUE(document->SaveAs({}, 0));
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(document->GetFileType(), kTypePNG);
}

TEST(ImageDocument, RefusedSaveWhileClosingKeepsTheDocument)
{
    ImageDocEnv env;
    ASSERT_TRUE(env.ok);
    auto* document = new CImgImportDocument(MakeTestImage(6, 6), nullptr, 1, nullptr, 0);
    document->GetView()->AddCellFromRect(PixRect{0, 0, 3, 3}, false, false);
    ASSERT_TRUE(document->IsModified());
    const std::filesystem::path chosen = env.Folder() / "cells.png";
    SetSaveDialogRunner([&](const SSaveDialogRequest&, std::filesystem::path& out) {
        out = chosen;
        return true;
    });
    // Yes in the close prompt; the PNG writer refuses an image with cells.
    env.services.saveCloseAnswer = kIdYes;
    const int32_t before = LDocument::AllDocuments().GetCount();
    // The whole chain runs here: Yes in the prompt, cells.png from the dialog, refusal by the
    // writer, a message. False tells the caller not to close, so the unsaved cells stay.
    EXPECT_FALSE(document->AskSaveChanges(true, 0));
    EXPECT_EQ(LDocument::AllDocuments().GetCount(), before);
    EXPECT_TRUE(document->IsModified());
    EXPECT_FALSE(std::filesystem::exists(chosen));
    ASSERT_FALSE(env.services.texts.empty());
}

TEST(ImageDocument, ConvertersMakeDocumentsThroughTheHook)
{
    ImageDocEnv env;
    ASSERT_TRUE(env.ok);
    const std::filesystem::path path = env.Folder() / "hook.png";
    // No document receives this pixmap, so the test owns and frees it.
    std::unique_ptr<CPixMap> pixels(MakeTestImage(8, 2));
    ASSERT_EQ(SavePixMapAsPNGFile(*pixels, path), 0);
    LDocument* opened = env.App().m_imageStorage.OpenFileByType(path);
    auto* document = dynamic_cast<CImgImportDocument*>(opened);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetImage()->Width(), 8);
    // The hooks take the document and must hand out the very pixmap it shows, not a copy.
    EXPECT_EQ(GetImageDocumentHooks().imageOf(document), document->GetImage());
    EXPECT_FALSE(GetImageDocumentHooks().hasCells(document));
    document->GetView()->AddCellFromRect(PixRect{0, 0, 2, 2}, false, false);
    EXPECT_TRUE(GetImageDocumentHooks().hasCells(document));
    // A document with cells is not written as a plain picture.
    CDocumentStorage* png = env.App().m_imageStorage.FindStorage(kTypePNG, kCanWrite);
    // A PNG writer does exist, so the refusal below is about this document and not about a missing
    // converter.
    ASSERT_NE(png, nullptr);
    EXPECT_FALSE(png->CanPerform(kCanWrite, document));
}

// GetImage and HasCells pass through to the view, and must throw an error code when there is none
// instead of following a null pointer.
TEST(ImageDocument, ForwardedOperationsNeedAView)
{
    ImageDocEnv env;
    ASSERT_TRUE(env.ok);
    auto* document = new CImgImportDocument(MakeTestImage(3, 3), nullptr, 1, nullptr, 0);
    CImgImportView* view = document->GetView();
    document->SetView(nullptr);
    EXPECT_THROW(document->GetImage(), int32_t);
    EXPECT_THROW(document->HasCells(), int32_t);
    // The view is put back so that the document is complete again when the environment closes it.
    document->SetView(view);
    EXPECT_NO_THROW(document->GetImage());
}

TEST(ImageDocument, NoWindowMeansNoDocument)
{
    ImageDocEnv env;
    ASSERT_TRUE(env.ok);
    env.App().m_windowFactories.image = nullptr;
    const int32_t before = LDocument::AllDocuments().GetCount();
    try {
        // The constructor itself must throw, so no pointer is kept; C++ releases the object's
        // memory in that case. The next line is reached only if it wrongly succeeds.
        new CImgImportDocument(MakeTestImage(3, 3), nullptr, 1, nullptr, 0);
        ADD_FAILURE() << "no exception";
    } catch (int32_t e) {
        EXPECT_EQ(e, kErrNilPointer);
    }
    // The failed document must also have left the global list, or later walks over it would meet a
    // dead entry.
    EXPECT_EQ(LDocument::AllDocuments().GetCount(), before);
}

} // namespace
