#pragma once
// A started application whose image windows are the real ones, with the PNG
// converter registered and the message boxes recorded; small PNG files made
// by ImageMagick.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEvent>

#include "app/application/CPixmarque.h"
#include "core/AppServices.h"
#include "core/CStorageManager.h"
#include "core/LDocument.h"
#include "editing/zoom/CZoomScroller.h"
#include "imageimport/CImageDocView.h"
#include "imageimport/CImageFileConverter.h"
#include "imageimport/CImgImportDocument.h"
#include "imageimport/CPNGFileConverter.h"
#include "pixmap/CPixMap.h"
#include "tests/app/AppTestSupport.h"
#include "imageimport/CImageDocFrame.h"
#include "app/application/WindowFactories.h"

inline void PumpEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Message boxes answered with a chosen button and recorded; the save prompt
// answered with a chosen button too.
class ImageDocServices : public IAppServices
{
public:
    std::vector<std::string> texts;
    int answer = kIdOk;
    int saveCloseAnswer = kIdCancel;
    int ShowMessageBox(int, const std::string& text, int, int) override
    {
        texts.push_back(text);
        return answer;
    }
    intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
    int RunSaveCloseDialog(int, const std::string&) override { return saveCloseAnswer; }
};

class ImageDocEnv : public RunningApp
{
public:
    // settings: the text of the settings file the program starts with (as
    // an earlier run left it); empty: none.
    explicit ImageDocEnv(const std::string& settings = std::string())
    {
        if (!settings.empty())
            UseSettings(t, settings);
        ok = StartApp({.services = &services, .appFontDocServices = true});
        CPixmarque& app = t.App();
        app.m_windowFactories.image = [&app](CImgImportDocument* document) -> CWnd* {
            return MakeImageWindow(app, document);
        };
        InstallImageDocumentHooks();
        if (!app.m_imageStorage.FindStorage(kTypePNG, kCanRead))
            app.m_imageStorage.AddStorage(new CPNGFileConverter);
    }
    ~ImageDocEnv()
    {
        SetSaveDialogRunner(nullptr);
        // Whatever is still open goes without asking.
        services.saveCloseAnswer = kIdOk;
        std::vector<LDocument*> open;
        for (int32_t i = 1; i <= LDocument::AllDocuments().GetCount(); ++i)
            open.push_back(LDocument::AllDocuments()[i]);
        for (LDocument* d : open)
            if (auto* image = dynamic_cast<CImgImportDocument*>(d)) {
                CWnd* frame = image->GetFrameWindow();
                image->DeleteSelf();
                if (frame)
                    frame->DestroyWindow();
            }
        PumpEvents();
        StopApp();
    }

    CPixmarque& App() { return t.App(); }
    const std::filesystem::path& Folder() const { return t.Folder().Path(); }

    ImageDocServices services;
    bool ok = false;
};

inline bool HaveTool(const char* path) { return std::filesystem::exists(path); }

// Runs a shell command; true when it exits with 0.
inline bool RunShell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A 32-bit white image with a few black pixels.
inline CPixMap* MakeTestImage(int32_t w, int32_t h)
{
    auto* image = new CPixMap(PixRect{0, 0, w, h}, 32, nullptr, 0, nullptr, false);
    image->EraseToWhite();
    return image;
}
