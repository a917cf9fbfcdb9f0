// Saves that the system refuses, for every writer that Save As reaches (font
// formats from a font window, multi-font formats from a project window,
// picture formats from an image window, picture and metrics export): a full
// disk, a read-only file system, a read-only folder and a read-only file.
// Each leaves the old file byte for byte and no temporary file, and tells
// the user once which file failed and the system's reason.
//
// The system's refusals come through the safe-replace writer's test hook;
// the read-only file and folder are real (the superuser's writes are not
// stopped by a folder's permissions, so for it the folder's refusal comes
// through the hook too).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <system_error>

#include "app/CMsgDlg.h"
#include "bmpfont/CBmpFont.h"
#include "core/CSafeFileWriter.h"
#include "core/CStorageManager.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CProjectStorage.h"
#include "fontdoc/MetricsFileCommands.h"
#include "formats/CBDFConverter.h"
#include "formats/CProjectConverter.h"
#include "imageimport/CImageFileConverter.h"
#include "imageimport/PictureFiles.h"
#include "platform/CDialog.h"
#include "tests/app/ImageDocumentTestSupport.h"

namespace fs = std::filesystem;

namespace
{

std::string Reason(int error) { return std::error_code(error, std::generic_category()).message(); }

std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = e.is_regular_file() ? ReadFile(e.path()) : std::string("<folder>");
    return files;
}

enum class ESituation
{
    kFullDisk,
    kReadOnlyFileSystem,
    kReadOnlyFolder,
    kReadOnlyFile,
};

struct SSituation
{
    ESituation kind;
    const char* name;
    int error;
};

const SSituation kSituations[] = {
    {ESituation::kFullDisk, "full disk", ENOSPC},
    {ESituation::kReadOnlyFileSystem, "read-only file system", EROFS},
    {ESituation::kReadOnlyFolder, "read-only folder", EACCES},
    {ESituation::kReadOnlyFile, "read-only file", EACCES},
};

// A writer as the user reaches it: saving to a path answers success.
struct SWriter
{
    std::string name;
    std::string extension;
    std::function<bool(const fs::path&)> save;
};

class SaveFailures : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        env = new ImageDocEnv;
        CDialog::SetModalHook([](CDialog& d) {
            // Message boxes come through the services; any other dialog (an
            // export check) would be a failure of the set-up.
            if (!dynamic_cast<CMsgDlg*>(&d))
                dialogs.push_back(d.GetTemplateId());
            if (!d.IsEnded())
                d.EndDialog(IDCANCEL);
        });
        CBDFConverter bdf;
        font.reset(bdf.ImportPath(fs::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf"));
        handler = CFontHandler::CreateForFont(new CBmpFont(*font), false);
        project = new CFamilyDocument(CFontHandler::GetFontManager(), fs::path(), kTypeProject);
        project->GetStorage().AddFont(font->GetNaming(), font->GetStyle(), handler, false, false);
        CPixMap* picture = MakeTestImage(9, 7);
        pixmap.reset(new CPixMap(*picture, true));
        image = new CImgImportDocument(picture, nullptr, 0, nullptr, kSeparationDocumentType);
    }
    static void TearDownTestSuite()
    {
        CDialog::SetModalHook(nullptr);
        pixmap.reset();
        font.reset();
        delete env;
        env = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(env && env->ok);
        ASSERT_TRUE(font && image);
        dir = env->Folder() / "saving";
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        CSafeFileWriter::InjectFault(CSafeFileWriter::EStep::kNone, 0);
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        for (const auto& e : fs::recursive_directory_iterator(dir, ec))
            fs::permissions(e.path(), fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }

    // Every writer of the font manager from a font window, and the
    // multi-font ones from a project window.
    static std::vector<SWriter> FontWriters()
    {
        std::vector<SWriter> out;
        CStorageManager* fonts = CFontHandler::GetFontManager();
        for (int32_t i = 0; fonts && i < fonts->GetCount(); ++i)
        {
            CDocumentStorage* s = fonts->GetStorage(i);
            if (!(s->GetFlags() & kCanWrite))
                continue;
            const uint32_t type = s->GetTypeCode();
            out.push_back({"font as " + s->GetFormatName(), s->GetExtension(), [type](const fs::path& p) {
                               const SFontNamingInfo naming = font->GetNaming();
                               const CStyleInfo style = font->GetStyle();
                               return handler->SaveAs(p, type, true, &naming, &style, false, true);
                           }});
            if (s->GetFlags() & kHoldsSeveralFonts)
                out.push_back({"project as " + s->GetFormatName(), s->GetExtension(),
                               [type](const fs::path& p) { return project->StoreAs(p, type, true); }});
        }
        return out;
    }

    static std::vector<std::string> Names(const std::vector<SWriter>& writers)
    {
        std::vector<std::string> names;
        for (const SWriter& w : writers)
            names.push_back(w.name);
        return names;
    }

    static std::vector<SWriter> PictureWriters()
    {
        std::vector<SWriter> out;
        CStorageManager& images = env->App().m_imageStorage;
        for (int32_t i = 0; i < images.GetCount(); ++i)
        {
            CDocumentStorage* s = images.GetStorage(i);
            if (!(s->GetFlags() & kCanWrite) || !s->CanPerform(kCanWrite, image))
                continue;
            const uint32_t type = s->GetTypeCode();
            out.push_back({"image as " + s->GetFormatName(), s->GetExtension(),
                           [type](const fs::path& p) { return image->SaveToPath(p, type); }});
            if (dynamic_cast<CImageFileConverter*>(s))
                out.push_back({"picture export as " + s->GetFormatName(), s->GetExtension(),
                               [type](const fs::path& p) { return SavePixMapToImageFile(p, type, *pixmap) == 0; }});
        }
        out.push_back({"metrics export as AFM", ".afm", [](const fs::path& p) {
                           std::string error;
                           const bool ok = ExportMetricsFile(*font, p, error);
                           if (!ok)
                               ShowMessageBox(0, error, kStrCaption, kMbIconExclamation);
                           return ok;
                       }});
        out.push_back({"metrics export as PFM", ".pfm", [](const fs::path& p) {
                           std::string error;
                           const bool ok = ExportMetricsFile(*font, p, error);
                           if (!ok)
                               ShowMessageBox(0, error, kStrCaption, kMbIconExclamation);
                           return ok;
                       }});
        return out;
    }

    // Saves over an old file in the situation and checks what is left and
    // what the user was told.
    void ExpectRefused(const SWriter& writer, const SSituation& situation, int index)
    {
        SCOPED_TRACE(writer.name + ", " + situation.name);
        const fs::path folder = dir / std::to_string(index);
        fs::create_directories(folder);
        const fs::path target = folder / ("old" + writer.extension);
        {
            std::ofstream out(target, std::ios::binary);
            out << "the old file of " << writer.name;
        }
        const auto before = Snapshot(folder);
        const bool root = ::geteuid() == 0;
        switch (situation.kind)
        {
        case ESituation::kFullDisk:
            CSafeFileWriter::InjectFault(CSafeFileWriter::EStep::kWrite, ENOSPC);
            break;
        case ESituation::kReadOnlyFileSystem:
            CSafeFileWriter::InjectFault(CSafeFileWriter::EStep::kCreate, EROFS);
            break;
        case ESituation::kReadOnlyFolder:
            ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
            if (root)
                CSafeFileWriter::InjectFault(CSafeFileWriter::EStep::kCreate, EACCES);
            break;
        case ESituation::kReadOnlyFile:
            ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
            break;
        }
        env->services.texts.clear();
        dialogs.clear();
        const bool saved = writer.save(target);
        CSafeFileWriter::InjectFault(CSafeFileWriter::EStep::kNone, 0);
        ::chmod(folder.c_str(), 0755);
        ::chmod(target.c_str(), 0644);

        EXPECT_FALSE(saved);
        // The old file as it was; nothing else but files the save made on
        // purpose (a project's member fonts), and no temporary file.
        const auto after = Snapshot(folder);
        for (const auto& [name, bytes] : before)
        {
            ASSERT_TRUE(after.count(name)) << name;
            EXPECT_TRUE(after.at(name) == bytes) << name;
        }
        for (const auto& [name, bytes] : after)
            EXPECT_NE(name.front(), '.') << "left behind: " << name;
        if (situation.kind != ESituation::kReadOnlyFile)
        {
            EXPECT_EQ(after.size(), before.size());
        }
        EXPECT_TRUE(dialogs.empty());
        // Told once, naming the file and the reason.
        ASSERT_EQ(env->services.texts.size(), 1u);
        const std::string& told = env->services.texts[0];
        EXPECT_NE(told.find("Cannot save the file '" + folder.string() + "/"), std::string::npos) << told;
        EXPECT_NE(told.find("': " + Reason(situation.error)), std::string::npos) << told;
        // The font, project and picture are valid: only the system refused.
        EXPECT_EQ(told.find("not valid"), std::string::npos) << told;
        if (situation.kind == ESituation::kReadOnlyFile)
        {
            EXPECT_NE(told.find("'" + target.string() + "': " + Reason(EACCES) + " (the file is read-only)."),
                      std::string::npos)
                << told;
        }
    }

    void ExpectEveryWriterRefused(const std::vector<SWriter>& writers)
    {
        ASSERT_FALSE(writers.empty());
        int index = 0;
        for (const SWriter& writer : writers)
        {
            // Each writer saves when nothing is in the way.
            env->services.texts.clear();
            const fs::path fresh = dir / ("fresh" + std::to_string(index) + writer.extension);
            EXPECT_TRUE(writer.save(fresh)) << writer.name;
            EXPECT_TRUE(env->services.texts.empty()) << writer.name;
            for (const SSituation& situation : kSituations)
                ExpectRefused(writer, situation, ++index);
        }
    }

    static ImageDocEnv* env;
    static std::unique_ptr<CBmpFont> font;
    static std::unique_ptr<CPixMap> pixmap;
    static CFontHandler* handler;
    static CFamilyDocument* project;
    static CImgImportDocument* image;
    static std::vector<int> dialogs;
    fs::path dir;
};

ImageDocEnv* SaveFailures::env = nullptr;
std::unique_ptr<CBmpFont> SaveFailures::font;
std::unique_ptr<CPixMap> SaveFailures::pixmap;
CFontHandler* SaveFailures::handler = nullptr;
CFamilyDocument* SaveFailures::project = nullptr;
CImgImportDocument* SaveFailures::image = nullptr;
std::vector<int> SaveFailures::dialogs;

} // namespace

TEST_F(SaveFailures, FontAndProjectWriters)
{
    const std::vector<SWriter> writers = FontWriters();
    // Every format offered for writing, in the order of registration; the
    // multi-font formats both ways.
    EXPECT_EQ(Names(writers),
              (std::vector<std::string>{
                  "font as Pixmarque 3 Document", "font as BDF Font", "font as Pixmarque Font Project",
                  "project as Pixmarque Font Project", "font as Lumiglyph", "project as Lumiglyph",
                  "font as OpenType SBIT (Bitmap) Font", "project as OpenType SBIT (Bitmap) Font", "font as Windows Font",
                  "font as Windows Font Set", "project as Windows Font Set", "font as HP Soft Font",
                  "font as PalmOS Font", "project as PalmOS Font", "font as AFP Font Resource",
                  "font as Vectorion 5 Glyph Template"}));
    ExpectEveryWriterRefused(writers);
}

TEST_F(SaveFailures, PictureAndMetricsWriters)
{
    const std::vector<SWriter> writers = PictureWriters();
    // Every image format offered for writing, in the order of registration,
    // as a document and as an exported picture, then the metric files.
    EXPECT_EQ(Names(writers),
              (std::vector<std::string>{"image as PNG Image", "picture export as PNG Image", "image as JPEG Image",
                                        "picture export as JPEG Image", "image as TIFF File",
                                        "picture export as TIFF File", "image as Brimlock 4 Document",
                                        "image as Picture (Windows BMP file)",
                                        "picture export as Picture (Windows BMP file)", "metrics export as AFM",
                                        "metrics export as PFM"}));
    ExpectEveryWriterRefused(writers);
}
