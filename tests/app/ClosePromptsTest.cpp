// The question asked before a changed document closes speaks of the
// document's own kind, whichever way it closes: File > Close All, File >
// Exit, the window manager closing the program, or its own window closing;
// for a font, a project and an image alike. Cancel keeps everything open.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QMdiSubWindow>

#include "app/Resources.h"
#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "core/LDocument.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontDocument.h"
#include "formats/CProjectConverter.h"
#include "imageimport/CImgImportDocument.h"
#include "platform/CDialog.h"
#include "platform/CFrameWnd.h"
#include "tests/app/AppTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The words of the prompt for each kind of document.
struct SWords
{
    const char* headline;
    const char* question;
    // The ampersand marks the keyboard mnemonic and is part of the text compared.
    const char* yes;
};
const SWords kFontWords{"You have unsaved changes in the font you are closing:", "Do you want to save this font?",
                        "&Yes, save the font"};
const SWords kProjectWords{"You have unsaved changes in the project you are closing:",
                           "Do you want to save this project?", "&Yes, save the project"};
const SWords kImageWords{"You have unsaved changes in the image you are closing:", "Do you want to save this image?",
                         "&Yes, save the image"};

enum class EPath
{
    CloseAll,
    Exit,
    WindowManager,
    OwnWindow,
};

const char* PathName(EPath path)
{
    switch (path) {
    case EPath::CloseAll: return "File > Close All";
    case EPath::Exit: return "File > Exit";
    case EPath::WindowManager: return "the window manager closing the program";
    case EPath::OwnWindow: return "closing the document's window";
    }
    return "";
}

// The texts are copied out of the dialog while it is up, since the checks run after it has ended.
struct SPrompt
{
    std::string headline, name, question, yes;
};

// Runs with the application's own services, so each close question is a real dialog that reaches
// the modal hook. The hook records its words in `prompts` and cancels it, which leaves the
// document open for the next way of closing.
class ClosePrompts : public ::testing::Test, protected RunningApp
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartApp(kAsTheProgram));
        ReadAndCancelPrompts();
    }
    void TearDown() override
    {
        // The recording hook would cancel the close prompts and keep changed documents open.
        // StopApp installs its own hook, which lets them close unsaved.
        CDialog::SetModalHook(nullptr);
        StopApp();
    }

    // Every prompt is read and cancelled.
    void ReadAndCancelPrompts()
    {
        CDialog::SetModalHook([this](CDialog& d) {
            // Other dialogs are cancelled without being recorded, so the size of `prompts` counts
            // close questions alone.
            if (d.GetTemplateId() != IDD_SAVECLOSE) {
                d.EndDialog(IDCANCEL);
                return;
            }
            // The braces fill SPrompt by position, so the controls must be read in the order
            // headline, name, question, yes.
            prompts.push_back({d.GetDlgItemText(1183), d.GetDlgItemText(1481), d.GetDlgItemText(1526),
                               d.GetDlgItemText(1900)});
            d.EndDialog(IDCANCEL);
        });
    }

    LDocument* OpenChangedFont()
    {
        OpenFontFile();
        if (!doc)
            return nullptr;
        doc->SetModified(true);
        return doc;
    }
    LDocument* OpenChangedProject()
    {
        // Made in memory: nothing is written at this path here, and the project is marked changed
        // so that closing it has something to ask about.
        auto* project =
            new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / "Prompted.fnp", kTypeProject);
        project->MarkChanged(true);
        return project;
    }
    LDocument* OpenChangedImage()
    {
        const fs::path picture = t.Folder().Path() / "prompted.bmp";
        fs::copy_file(fs::path(PM_TEST_DATA) / "imageimport" / "rgb24.bmp", picture,
                      fs::copy_options::overwrite_existing);
        if (t.App().OpenPath(picture.string()) != 1)
            return nullptr;
        PumpAppEvents();
        TArray<LDocument*>& docs = LDocument::AllDocuments();
        // The document just opened is the last in the list, whose indexes start at 1. The cast
        // gives null if the picture was opened as another kind of document.
        auto* image = docs.GetCount() > 0 ? dynamic_cast<CImgImportDocument*>(docs[docs.GetCount()]) : nullptr;
        if (image)
            image->SetModified(true);
        return image;
    }

    // Exit and Close All go through the menus, so their items must be present and enabled. The
    // other two close the Qt window directly. The ASSERTs, here and in Choose, end only the
    // function they stand in, so the test wraps this call in ASSERT_NO_FATAL_FAILURE.
    void Close(EPath path, LDocument& document)
    {
        switch (path) {
        case EPath::CloseAll: Choose(ID_FILE_CLOSE_ALL); break;
        case EPath::Exit: Choose(ID_APP_EXIT); break;
        case EPath::WindowManager: main->MainWindow()->close(); break;
        case EPath::OwnWindow: {
            auto* frame = dynamic_cast<CMDIChildWnd*>(static_cast<CWnd*>(document.GetDocumentWindow()));
            ASSERT_NE(frame, nullptr);
            ASSERT_NE(frame->SubWindow(), nullptr);
            frame->SubWindow()->close();
            break;
        }
        }
        PumpAppEvents();
    }

    std::vector<SPrompt> prompts;
};

} // namespace

// Three kinds by four ways of closing make twelve prompts. One document per kind serves all four
// ways, because every prompt is cancelled.
TEST_F(ClosePrompts, EveryWayOfClosingAsksInTheDocumentsOwnWords)
{
    struct SKind
    {
        const char* name;
        std::function<LDocument*()> open;
        const SWords& words;
    };
    const SKind kinds[] = {
        {"font", [this] { return OpenChangedFont(); }, kFontWords},
        {"project", [this] { return OpenChangedProject(); }, kProjectWords},
        {"image", [this] { return OpenChangedImage(); }, kImageWords},
    };
    for (const SKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        LDocument* document = kind.open();
        ASSERT_NE(document, nullptr);
        std::string name;
        document->GetDocumentName(name);
        for (EPath path : {EPath::CloseAll, EPath::Exit, EPath::WindowManager, EPath::OwnWindow}) {
            SCOPED_TRACE(PathName(path));
            // Emptied before each close, so a size of 1 proves that this way asked exactly once:
            // neither silently closing nor asking twice.
            prompts.clear();
            ASSERT_NO_FATAL_FAILURE(Close(path, *document));
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_EQ(prompts[0].headline, kind.words.headline);
            EXPECT_EQ(prompts[0].question, kind.words.question);
            EXPECT_EQ(prompts[0].yes, kind.words.yes);
            EXPECT_EQ(prompts[0].name, name);
            // Cancelled: the document, its window and the program stay.
            EXPECT_EQ(LDocument::AllDocuments().IndexOf(document), LDocument::AllDocuments().GetCount());
            // The change mark must survive the cancel, or the next way of closing would have
            // nothing to ask about.
            EXPECT_TRUE(document->IsModified());
            EXPECT_TRUE(main->IsWindow());
        }
        // Closed without saving, the next kind comes alone.
        CDialog::SetModalHook([](CDialog& d) { d.EndDialog(d.GetTemplateId() == IDD_SAVECLOSE ? IDOK : IDCANCEL); });
        // The document is asked directly rather than through a menu, with the hook above answering
        // IDOK. The pointer is not used after this.
        EXPECT_TRUE(document->AskSaveChanges(true, kSaveCloseFont));
        PumpAppEvents();
        // The hook just used would let the next kind close at its first prompt, so the recording
        // one goes back in.
        ReadAndCancelPrompts();
    }
}
