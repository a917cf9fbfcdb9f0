// The scanning product's documents, written by a small Python script from
// their published layout: the version-3 picture and the version-4 cells
// read to what the script put in, and damaged documents give errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/CBufferedFileStream.h"
#include "core/CSharedBytesStream.h"
#include "imageimport/CShapesList.h"
#include "imageimport/WKDImageReader.h"
#include "imageimport/separation/SeparationStream.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"
#include "tests/common/RunCommand.h"
#include "tests/common/WindowTestSupport.h"

namespace
{

// GoogleTest builds a new fixture object for each test, so each one has its own temporary folder,
// filled by the script in SetUp. The helpers read the finished files from there by name. A test
// then compares what the reader made of a document with the text file written beside it.
class WKDDocuments : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string script = std::string(PM_SOURCE_DIR) + "/tests/imageimport/scripts/make_wkd_documents.py";
        // A fatal failure in SetUp keeps the test body from running, so a script that fails shows
        // up here and not as a row of puzzling comparison errors.
        ASSERT_EQ(pmtest::RunCommand("python3 '" + script + "' '" + folder.Path().string() + "'"), 0);
    }

    std::filesystem::path File(const char* name) const { return folder.Path() / name; }

    // A file that can't be opened gives no lines, so a wrong name shows up as a mismatch in the
    // comparison and not as an error here.
    std::vector<std::string> Lines(const char* name) const
    {
        std::ifstream in(File(name));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Binary mode keeps the bytes as they are on disk, which matters because the damage test
    // patches them at fixed offsets.
    std::vector<uint8_t> Bytes(const char* name) const
    {
        std::ifstream in(File(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // Reads a version-3 document: the picture, or the error thrown.
    std::unique_ptr<CPixMap> ReadV3(const std::vector<uint8_t>& bytes, int16_t& error)
    {
        // Cleared on each call, so a code left from an earlier read can't be taken for this one's.
        // A null result with error 0 means the document has no picture; a null result with another
        // value means the read threw.
        error = 0;
        CSharedBytesStream in(std::make_shared<std::vector<uint8_t>>(bytes));
        try {
            return std::unique_ptr<CPixMap>(ReadWKDImage(in));
        } catch (int16_t e) {
            // The handler takes exactly int16_t, the type the reader's codes have. An exception of
            // another type passes through and fails the test.
            error = e;
        }
        return nullptr;
    }

    // The picture's ink as the script's text rows.
    static std::vector<std::string> InkRows(const CPixMap& image)
    {
        std::vector<std::string> rows;
        for (int32_t y = 0; y < image.Height(); ++y) {
            std::string row;
            // Ink is judged by the pixel's colour and not by its stored value, so the rows don't
            // depend on how the image encodes black.
            for (int32_t x = 0; x < image.Width(); ++x)
                row += image.GetPixelColor(x, y).Red() < 128 ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }

    TempFolder folder;
};

TEST_F(WKDDocuments, VersionThreePictureReadsToTheScriptsCells)
{
    for (const char* name : {"one", "wide"}) {
        SCOPED_TRACE(name);
        int16_t error = 0;
        std::unique_ptr<CPixMap> image = ReadV3(Bytes((std::string(name) + ".wkd").c_str()), error);
        ASSERT_EQ(error, 0);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Depth(), 1);
        EXPECT_EQ(InkRows(*image), Lines((std::string(name) + ".txt").c_str()));
    }
}

TEST_F(WKDDocuments, VersionThreeTakesTheFirstPictureAndChecksTheHeader)
{
    int16_t error = 0;
    std::unique_ptr<CPixMap> image = ReadV3(Bytes("two.wkd"), error);
    ASSERT_TRUE(image);
    // two.wkd must give the same rows as one.wkd, whose cells its first picture shares.
    EXPECT_EQ(InkRows(*image), Lines("one.txt"));

    EXPECT_FALSE(ReadV3(Bytes("version2.wkd"), error));
    EXPECT_EQ(error, kWKDErrorVersion);

    std::vector<uint8_t> bytes = Bytes("one.wkd");
    // Flipping all eight bits is certain to change the byte, whatever value it had.
    bytes[0] ^= 0xFF;
    EXPECT_FALSE(ReadV3(bytes, error));
    EXPECT_EQ(error, kWKDErrorDamaged);

    // A document without a picture reads to none.
    EXPECT_FALSE(ReadV3(Bytes("noimage.wkd"), error));
    EXPECT_EQ(error, 0);
}

TEST_F(WKDDocuments, DamagedVersionThreeCountsGiveErrorsNotPictures)
{
    const std::vector<uint8_t> good = Bytes("one.wkd");
    // Offsets past the 136-byte header and the skipped 11-byte record.
    constexpr size_t kImage = 136 + 11;
    // Writes the value over four bytes of a fresh copy, lowest byte first: 0x7FFFFFF0 goes in as
    // F0 FF FF 7F. The good bytes stay intact for the next case.
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> b = good;
        if (b.size() < at + 4)
        {
            // ADD_FAILURE and not ASSERT, because ASSERT returns without a value and this lambda
            // must return the bytes.
            ADD_FAILURE() << "the fixture ends before offset " << at;
            return b;
        }
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(value >> (8 * i));
        return b;
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The picture's record starts at 147 (136 + 11). Its length is patched at 149, the width at
    // 153, the height at 157 and the packed size at 161. The cut at 170 leaves these fields whole
    // and ends five bytes after them, while the last two cases end at the header or inside it.
    const Case cases[] = {
        {"record longer than the file", patched(kImage + 2, 0x7FFFFFF0u)},
        {"packed size beyond its record", patched(kImage + 6 + 8, 100000)},
        {"negative width", patched(kImage + 6, 0xFFFFFFFFu)},
        {"huge height", patched(kImage + 6 + 4, 30000)},
        {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + 170)},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 136)},
        {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int16_t error = 0;
        EXPECT_FALSE(ReadV3(c.bytes, error));
        // A null picture alone proves little, since a document without a picture also reads to
        // null. The code has to be nonzero as well.
        EXPECT_NE(error, 0);
    }
}

TEST_F(WKDDocuments, VersionFourReadsThePictureAndTheCells)
{
    CBufferedFileStream file(File("cells.wk"));
    ASSERT_EQ(file.Open(CBufferedFileStream::kModeRead), 1);
    CPixMap image;
    CShapesList list(false);
    COutlineContour outline;
    uint32_t companion = 7;
    ASSERT_EQ(ReadChunkedSeparationFile(file, &image, &list, &outline, &companion, 7), 0);
    EXPECT_EQ(InkRows(image), Lines("cells.txt"));
    EXPECT_TRUE(outline.IsEmpty());
    EXPECT_DOUBLE_EQ(list.defaultScale, 1.5);
    EXPECT_EQ(list.threshold.level, 140);
    const std::vector<std::string> expected = Lines("cells-list.txt");
    // Fatal, because the loop below takes one expected line for each cell and would run past the
    // end of the lines if the counts differed.
    ASSERT_EQ(list.GetCount(), int32_t(expected.size()));
    for (int32_t i = 1; i <= list.GetCount(); ++i) {
        // Cells are numbered from 1 and the lines from 0. Each line holds the four edges, the row,
        // the baseline, the scale and the width, in that order.
        std::istringstream in(expected[size_t(i - 1)]);
        int32_t l, t, r, b, row;
        double baseline, scale, width;
        in >> l >> t >> r >> b >> row >> baseline >> scale >> width;
        const CShapesInfo* cell = list.GetCell(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(cell->GetRect(), (PixRect{l, t, r, b}));
        EXPECT_EQ(cell->row, row);
        EXPECT_DOUBLE_EQ(cell->baseline, baseline);
        EXPECT_DOUBLE_EQ(cell->scale, scale);
        EXPECT_DOUBLE_EQ(cell->width, width);
    }
}

} // namespace
