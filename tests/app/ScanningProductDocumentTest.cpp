// The scanning product's documents opened through the application: a
// version-4 document becomes an image document with its cells, a version-3
// document with its picture alone; saving as version 4 and opening again
// keeps the picture and the cells. The documents come from the Python
// script that writes them from their published layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/application/WindowFactories.h"
#include "imageimport/CEPSConverter.h"
#include "imageimport/CNewWKDConverter.h"
#include "imageimport/CShapesList.h"
#include "imageimport/CWKDConverter.h"
#include "imageimport/WKDImageReader.h"
#include "tests/app/ImageDocumentTestSupport.h"
#include "tests/common/RunCommand.h"

namespace
{

// Runs a Python script to write sample documents into a folder under the test environment, opens
// them through the running application, and checks the resulting picture and cells. Both are
// flattened to lines of text, so a mismatch prints readably and results from different documents
// compare as plain vectors. The converters must be registered before a document is opened, which
// is why setup does that first. Saving is checked by opening a copy of the saved file and
// comparing it with text taken before the save.
class ScanningProductDocuments : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ok);
        CStorageManager& images = env.App().m_imageStorage;
        // Each converter is added only when no readable one answers for its type, so a list that
        // already has it gets no duplicate.
        if (!images.FindStorage(kTypeWKD3, kCanRead))
            images.AddStorage(new CWKDConverter);
        if (!images.FindStorage(kSeparationDocumentType, kCanRead))
            images.AddStorage(new CNewWKDConverter);
        const std::string script = std::string(PM_SOURCE_DIR) + "/tests/imageimport/scripts/make_wkd_documents.py";
        // A nonzero exit from the script is a fatal failure in setup, so the test body does not
        // run without its input files.
        ASSERT_EQ(pmtest::RunCommand("python3 '" + script + "' '" + Folder().string() + "'"), 0);
    }

    std::filesystem::path Folder() const { return env.Folder() / "wkd"; }

    // Opens a file through the application; its image document or null.
    CImgImportDocument* Open(const std::filesystem::path& path)
    {
        // The document list counts from 1, so with 2 documents open the new one is found at index
        // 3. A count that has not grown by exactly one gives null, which is how a refused file
        // shows.
        const int32_t before = LDocument::AllDocuments().GetCount();
        env.App().OpenPath(path.string());
        PumpEvents();
        if (LDocument::AllDocuments().GetCount() != before + 1)
            return nullptr;
        return dynamic_cast<CImgImportDocument*>(LDocument::AllDocuments()[before + 1]);
    }

    // A file that cannot be opened yields no lines, which then fails the comparison with a picture
    // that has rows.
    std::vector<std::string> Lines(const char* name) const
    {
        std::ifstream in(Folder() / name);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Red below 128 counts as ink: 127 gives '#', 128 gives '.'. Reading through the pixel colour
    // keeps the result independent of the image's depth.
    static std::vector<std::string> InkRows(const CPixMap& image)
    {
        std::vector<std::string> rows;
        for (int32_t y = 0; y < image.Height(); ++y) {
            std::string row;
            for (int32_t x = 0; x < image.Width(); ++x)
                row += image.GetPixelColor(x, y).Red() < 128 ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }

    // Cells count from 1, unlike pixels. Default stream formatting drops trailing zeros, so a
    // scale of 1.0 reads "1".
    static std::vector<std::string> Cells(const CShapesList& list)
    {
        std::vector<std::string> out;
        for (int32_t i = 1; i <= list.GetCount(); ++i) {
            const CShapesInfo* c = list.GetCell(i);
            std::ostringstream line;
            line << c->left << ' ' << c->top << ' ' << c->right << ' ' << c->bottom << ' ' << c->row << ' '
                 << c->baseline << ' ' << c->scale << ' ' << c->width;
            out.push_back(line.str());
        }
        return out;
    }

    ImageDocEnv env;
};

TEST_F(ScanningProductDocuments, VersionFourOpensWithItsCells)
{
    CImgImportDocument* document = Open(Folder() / "cells.wk");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->GetFileType(), kSeparationDocumentType);
    EXPECT_EQ(InkRows(*document->GetImage()), Lines("cells.txt"));
    // The second cell spans 12 to 20, a difference of 8, yet its width is 8.5: the width is
    // checked as a value of its own, not derived from the edges.
    EXPECT_EQ(Cells(document->GetShapesList()),
              (std::vector<std::string>{"1 2 9 12 1 10.5 1 8", "12 2 20 14 1 10.5 1.25 8.5", "3 15 30 23 2 21 0.5 27"}));
    EXPECT_FALSE(document->HasOutline());
    EXPECT_TRUE(env.services.texts.empty());

    CImgImportDocument* plain = Open(Folder() / "picture.wk");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->HasCells());
}

TEST_F(ScanningProductDocuments, VersionThreeOpensAsItsPicture)
{
    CImgImportDocument* document = Open(Folder() / "two.wkd");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->GetFileType(), kTypeWKD3);
    EXPECT_EQ(document->GetImage()->Depth(), 1);
    EXPECT_EQ(InkRows(*document->GetImage()), Lines("one.txt"));
    EXPECT_FALSE(document->HasCells());
    // Read only: the document keeps no cells in its file.
    CDocumentStorage* v3 = env.App().m_imageStorage.FindStorage(kTypeWKD3, kCanRead);
    ASSERT_TRUE(v3);
    // Equality rather than a bit test, so gaining any further flag would fail here.
    EXPECT_EQ(v3->GetFlags(), kCanRead);
    EXPECT_FALSE(v3->ShouldReportErrors());

    // A version-2 header is refused with its code, and no document is made.
    env.services.texts.clear();
    EXPECT_FALSE(Open(Folder() / "version2.wkd"));
    // The code is read from the converter found above, after the failed open has set it. The cast
    // relies on that type being served by this class.
    EXPECT_EQ(static_cast<CWKDConverter*>(v3)->GetLastError(), kWKDErrorVersion);
    EXPECT_EQ(env.services.texts.size(), 1u);
}

TEST_F(ScanningProductDocuments, SavingAsVersionFourKeepsPictureAndCells)
{
    CImgImportDocument* document = Open(Folder() / "cells.wk");
    ASSERT_TRUE(document);
    // Taken as text before the save, so nothing the save does to the document can alter the
    // expected values.
    const std::vector<std::string> cells = Cells(document->GetShapesList());
    const std::vector<std::string> ink = InkRows(*document->GetImage());
    const std::filesystem::path copy = env.Folder() / "copy.wk";
    ASSERT_TRUE(document->SaveToPath(copy, kSeparationDocumentType));
    std::ifstream in(copy, std::ios::binary);
    // Zero-filled, so a file shorter than four bytes compares unequal instead of reading
    // indeterminate values.
    char start[4] = {};
    in.read(start, 4);
    EXPECT_EQ(std::string(start, 4), std::string("\x01\x04\x20\x03", 4));

    // The document now is the copy: another name opens a second one.
    const std::filesystem::path second = env.Folder() / "second.wk";
    std::filesystem::copy_file(copy, second);
    CImgImportDocument* again = Open(second);
    ASSERT_TRUE(again);
    EXPECT_EQ(Cells(again->GetShapesList()), cells);
    EXPECT_EQ(InkRows(*again->GetImage()), ink);
}

// Starts its own application without the fixture, so the converters seen here are not ones added
// by the fixture's setup.
TEST(ScanningProductRegistration, FollowsEPSInTheImageConverters)
{
    RunningApp app;
    ASSERT_TRUE(app.StartApp(kAsTheProgramHidden));
    std::vector<std::string> names;
    const CStorageManager& images = app.t.App().m_imageStorage;
    // Storages count from 0, unlike documents and cells.
    for (int32_t i = 0; i < images.GetCount(); ++i)
        names.push_back(images.GetStorage(i)->GetFormatName());
    const auto eps = std::find(names.begin(), names.end(), "Encapsulated PostScript File");
    ASSERT_NE(eps, names.end());
    // Two entries must follow, since both are read below: among 5 names, index 2 is the last
    // position that passes.
    ASSERT_LT(eps + 2, names.end());
    EXPECT_EQ(eps[1], "Brimlock 3 Document");
    EXPECT_EQ(eps[2], "Brimlock 4 Document");
    EXPECT_EQ(images.FindStorage(kSeparationDocumentType, kCanWrite)->GetExtension(), ".wk");
}

} // namespace
