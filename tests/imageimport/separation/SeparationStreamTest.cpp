// The separation-info stream, the chunked ".sep" file and the clipboard
// form of separated cells.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "RenderedText.h"
#include "core/CSharedBytesStream.h"
#include "core/Errors.h"
#include "core/LHandleStream.h"
#include "core/MemoryHandle.h"
#include "imageimport/CShapesList.h"
#include "imageimport/separation/SeparationRun.h"
#include "imageimport/separation/SeparationStream.h"
#include "pixmap/CPixMap.h"

using namespace septest;

namespace {

// Copies the stream's contents up to GetLength(), the length written, and doesn't ask the handle
// for its own size. A stream without a handle or data gives an empty vector, so callers can
// compare or measure the result without a null check.
std::vector<uint8_t> Bytes(const LHandleStream& s)
{
    const MemoryHandle* h = s.GetDataHandle();
    if (!h || !h->data)
        return {};
    return std::vector<uint8_t>(h->Bytes(), h->Bytes() + s.GetLength());
}

// The byte order has to be set before Write, since it applies to the numbers as they are written.
// The stream carries no mark of its order, so a reader must be given the same setting.
std::vector<uint8_t> WriteList(const CShapesList& list, bool bigEndian = false)
{
    LHandleStream s;
    s.SetSwapBytes(bigEndian);
    list.Write(s);
    return Bytes(s);
}

// A separation of rendered text, masks and rows included.
void SeparateText(CShapesList& list)
{
    // The result goes out through the list parameter because the ASSERT macros need a function
    // returning void.
    std::unique_ptr<CPixMap> image = RenderLabel({"Hij quiz", "Boxy jig"}, 36);
    ASSERT_NE(image, nullptr);
    AutosplitOptions options;
    // Three different bytes, so a lost or reordered colour byte shows up when the round-trip test
    // reads the colour back.
    options.thresholdColor = 0x00123456;
    RunSeparation(*image, options, list);
    ASSERT_GT(list.GetCount(), 10);
    ASSERT_GT(list.rows.GetCount(), 0);
    // A quarter is 8192 / 32768, which the fixed-point form holds exactly, so the baseline can be
    // compared with plain equality after reading. Cell 3 exists because more than ten cells were
    // asserted above.
    list.GetCellForChange(3)->baseline += 0.25; // a fraction to carry
}

// A file that can't be opened gives an empty vector, which the callers' size checks or comparisons
// turn into a failure.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The caller must make sure that at + 3 is inside the vector, as nothing is checked here. The top
// byte is widened to unsigned before the shift, because 0x80 or more shifted by 24 would not fit a
// signed int.
uint32_t BigEndian32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

TEST(SeparationStream, EmptyListWritesTwentyNineBytes)
{
    CShapesList list(false);
    const std::vector<uint8_t> bytes = WriteList(list);
    // The other tests rely on these offsets: the cell count is at byte 10, cells start at 14, and
    // the three colour bytes come last. With no cells the row block starts at 14, so the sizes add
    // up to 14 + 12 + 3 = 29.
    const std::vector<uint8_t> expected = {
        3,                      // version
        0x00, 0x00, 0x32, 0x00, // 100.0 x 32768, little-endian
        50, 0,                  // threshold
        1, 0,                   // luminosity
        0,                      // not inverted
        0, 0, 0, 0,             // no cells
        0, 0, 0, 0,             // no row entries
        0, 0, 0, 0,             // capacity
        10, 0, 0, 0,            // growth step
        0, 0, 0,                // colour
    };
    EXPECT_EQ(bytes, expected);
}

// Ties go towards minus infinity, not towards zero: 1.5 steps become 1, but -1.5 steps become -2.
// One step is 1 / 32768, so 12.25 gives 12 * 32768 + 8192 = 401408. Values beyond about 65536
// either way don't fit 32 bits and stop at the integer limits.
TEST(SeparationStream, FixedPointRoundsHalfDownAndClamps)
{
    struct Case
    {
        double value;
        int32_t fixed;
    } cases[] = {
        {100.0, 100 * 32768}, {0.5 / 32768, 0},          {1.5 / 32768, 1},           {-0.5 / 32768, -1},
        {-1.5 / 32768, -2},   {1e12, INT32_MAX},          {-1e12, INT32_MIN},          {12.25, 401408},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToSeparationFixed(c.value), c.fixed) << c.value;
}

TEST(SeparationStream, WriteReadWriteOfSeparatedTextIsByteIdentical)
{
    CShapesList list(false);
    SeparateText(list);
    for (bool bigEndian : {false, true}) {
        const std::vector<uint8_t> first = WriteList(list, bigEndian);
        auto shared = std::make_shared<std::vector<uint8_t>>(first);
        CSharedBytesStream in(shared);
        in.SetSwapBytes(bigEndian);
        CShapesList back(false);
        back.Read(in);
        // The reader must use up exactly what the writer produced; leftover bytes would mean that
        // the two disagree about the layout.
        EXPECT_EQ(in.GetRemaining(), 0);
        ASSERT_EQ(back.GetCount(), list.GetCount());
        // Cells are numbered from 1 to GetCount() inclusive.
        for (int32_t i = 1; i <= list.GetCount(); ++i) {
            EXPECT_EQ(back.GetCell(i)->GetRect(), list.GetCell(i)->GetRect());
            EXPECT_EQ(back.GetCell(i)->HasMask(), list.GetCell(i)->HasMask());
            EXPECT_EQ(back.GetCell(i)->baseline, list.GetCell(i)->baseline);
        }
        EXPECT_EQ(ThresholdColorRef(back.threshold), 0x00123456u);
        const std::vector<uint8_t> second = WriteList(back, bigEndian);
        // Finds the first differing offset, so a failure reports one position instead of two long
        // byte dumps. If the second stream is merely longer, the offset still reaches
        // first.size(), and the size comparison below catches it.
        size_t at = 0;
        while (at < first.size() && at < second.size() && first[at] == second[at])
            ++at;
        EXPECT_EQ(at, first.size()) << (bigEndian ? "big-endian" : "little-endian") << ": first difference";
        EXPECT_EQ(second.size(), first.size());
    }
}

TEST(SeparationStream, RowEntriesStayLittleEndianInABigEndianStream)
{
    CShapesList list(false);
    list.rows.Add(0x01020304);
    list.rows.Add(0x05060708);
    const std::vector<uint8_t> b = WriteList(list, true);
    // version, scale, threshold, mode, inverted, count: 14 bytes; then the row block.
    ASSERT_EQ(b.size(), 29u + 8u);
    // The row block starts at 14 with its count, capacity and growth step, four bytes each, so the
    // entries start at 14 + 12 = 26. The count follows the stream's byte order, while 0x01020304
    // is still stored as 4, 3, 2, 1.
    EXPECT_EQ(BigEndian32(b, 14), 2u);                                  // count, big-endian
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 26, b.begin() + 30), (std::vector<uint8_t>{4, 3, 2, 1}));
}

// A version-1 or -2 stream written by hand: no rows (1), no colour (1, 2).
std::vector<uint8_t> OldStream(uint8_t version, int16_t mode)
{
    LHandleStream s;
    s.WriteUInt8(version);
    // The scale is stored in steps of 1 / 32768, so this must read back as a defaultScale of 20.
    s.WriteInt32(20 * 32768);
    s.WriteInt16(40);
    s.WriteInt16(mode);
    s.WriteUInt8(1);
    s.WriteUInt32(1);
    CShapesInfo cell(PixRect{-3, 4, 10, 20}, 18);
    cell.Write(s);
    // A version-1 stream ends right after its cells, so the reader must choose by the version byte
    // which blocks to expect; looking for rows or a colour here would run past the end.
    if (version >= 2) {
        CRowList rows;
        rows.Add(4);
        rows.Add(21);
        rows.WriteToStream(s);
    }
    return Bytes(s);
}

// The expected mode is the converted number: 5, 6 and 7 become 2, 5 and 6, while 0, 4, 8 and -1
// all end up as 1. The row entries tell the versions apart, none for version 1 and the two written
// by OldStream for version 2.
TEST(SeparationStream, OldVersionsConvertTheirModes)
{
    struct Case
    {
        uint8_t version;
        int16_t mode;
        int32_t expected;
        int32_t rowEntries;
    } cases[] = {
        {1, 0, 1, 0}, {1, 4, 1, 0}, {2, 5, 2, 2}, {2, 6, 5, 2}, {2, 7, 6, 2}, {2, 8, 1, 2}, {2, -1, 1, 2},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = OldStream(c.version, c.mode);
        CShapesList list(false);
        ASSERT_EQ(SeparatedCellsFromBytes(bytes.data(), bytes.size(), list), 0) << int(c.version) << " " << c.mode;
        EXPECT_EQ(list.threshold.mode, c.expected) << int(c.version) << " " << c.mode;
        EXPECT_EQ(list.rows.GetCount(), c.rowEntries);
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_EQ(list.GetCell(1)->left, -3); // sign-extended
        EXPECT_EQ(list.GetCell(1)->baseline, 18);
        EXPECT_EQ(list.defaultScale, 20);
        EXPECT_EQ(list.inverted, 1);
    }
}

TEST(SeparationStream, DamagedStreamsFailAndLeaveTheListAlone)
{
    CShapesList source(false);
    SeparateText(source);
    const std::vector<uint8_t> good = SeparatedCellsToBytes(source);
    // Every cut of the stream, and a count far beyond the bytes that follow.
    std::vector<std::vector<uint8_t>> damaged;
    // The cuts fall at chosen places: nothing at all, only the version, before the inverted flag,
    // right after the cell count at 14, further in, halfway, and one byte short of the full
    // colour.
    for (size_t cut : {size_t(0), size_t(1), size_t(9), size_t(14), size_t(40), good.size() / 2, good.size() - 1})
        damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    std::vector<uint8_t> hugeCount = good;
    // The count at bytes 10 to 13 becomes 0x0FFFFFFF, or 268435455. It stays positive as a signed
    // number, so a check for negative counts alone would not stop it.
    hugeCount[10] = 0xFF, hugeCount[11] = 0xFF, hugeCount[12] = 0xFF, hugeCount[13] = 0x0F;
    damaged.push_back(hugeCount);
    std::vector<uint8_t> badVersion = good;
    badVersion[0] = 9;
    damaged.push_back(badVersion);
    for (const std::vector<uint8_t>& bytes : damaged) {
        CShapesList list(false);
        // The list starts with a cell of its own, so the checks below can tell an untouched list
        // from one that was emptied or partly filled before the error.
        list.AppendCell(new CShapesInfo(PixRect{1, 2, 3, 4}));
        EXPECT_NE(SeparatedCellsFromBytes(bytes.data(), bytes.size(), list), 0) << bytes.size();
        ASSERT_EQ(list.GetCount(), 1) << bytes.size();
        EXPECT_EQ(list.GetCell(1)->GetRect(), (PixRect{1, 2, 3, 4}));
    }
}

TEST(SeparationStream, SettingsStreamCarriesTheNumbersOfEveryCell)
{
    CShapesList list(false);
    SeparateText(list);
    LHandleStream s;
    list.WriteInfo(s);
    // A fixed part of 21 bytes, then 16 for each cell; 11 cells would take 21 + 176 = 197 bytes.
    EXPECT_EQ(s.GetLength(), 4 + 12 + 1 + 4 + 16 * list.GetCount());
    CShapesList changed(list, false);
    for (int32_t i = 1; i <= changed.GetCount(); ++i) {
        changed.GetCellForChange(i)->baseline = 0;
        changed.GetCellForChange(i)->row = 77;
    }
    // Writing left the position at the end, so without going back there would be nothing to read.
    s.SetPosition(0);
    changed.ReadInfo(s);
    for (int32_t i = 1; i <= list.GetCount(); ++i) {
        EXPECT_EQ(changed.GetCell(i)->baseline, list.GetCell(i)->baseline);
        EXPECT_EQ(changed.GetCell(i)->row, list.GetCell(i)->row);
    }
}

TEST(SeparationFile, SepFileHoldsAnEmptyPngChunkThenTheCellsAndReadsBack)
{
    CShapesList list(false);
    SeparateText(list);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "cells.sep";
    ASSERT_EQ(SaveSeparationFile(list, path, 0x11223344), 0);
    const std::vector<uint8_t> b = ReadFile(path);
    // Forty bytes is the least such a file can take: 8 for the header and 8 for the tag and length
    // of each of the four chunks. The check also keeps the fixed offsets below inside the vector.
    ASSERT_GE(b.size(), 40u);
    EXPECT_EQ(BigEndian32(b, 0), kSeparationFileVersion);
    EXPECT_EQ(BigEndian32(b, 4), 0x11223344u);
    EXPECT_EQ(BigEndian32(b, 8), kChunkPng);
    EXPECT_EQ(BigEndian32(b, 12), 0u);
    EXPECT_EQ(BigEndian32(b, 16), kChunkShapes);
    // The cells' length is known only from the file, so the chunks after them are found relative
    // to it, starting at 24 + shapes.
    const uint32_t shapes = BigEndian32(b, 20);
    EXPECT_EQ(BigEndian32(b, 24 + shapes), kChunkOutline);
    EXPECT_EQ(BigEndian32(b, 28 + shapes), 0u);
    EXPECT_EQ(BigEndian32(b, 32 + shapes), kChunkEnd);
    EXPECT_EQ(BigEndian32(b, 36 + shapes), 0u);
    EXPECT_EQ(b.size(), 40u + shapes);

    CShapesList back(false);
    ASSERT_EQ(LoadSeparationFile(back, path), 0);
    ASSERT_EQ(back.GetCount(), list.GetCount());
    const std::filesystem::path again = std::filesystem::temp_directory_path() / "again.sep";
    // The second header word is passed in again, so this proves that the cells survive loading,
    // not that the word does.
    ASSERT_EQ(SaveSeparationFile(back, again, 0x11223344), 0);
    EXPECT_EQ(ReadFile(again), b);
}

// A chunked file written by hand from (tag, data) chunks.
std::vector<uint8_t> Chunked(uint32_t version, const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& chunks)
{
    LHandleStream s;
    s.SetSwapBytes(true);
    s.WriteUInt32(version);
    s.WriteUInt32(0);
    for (const auto& [tag, data] : chunks) {
        s.WriteUInt32(tag);
        // The length counts the data only, not the eight bytes of tag and length before it.
        s.WriteUInt32(static_cast<uint32_t>(data.size()));
        if (!data.empty())
            s.WriteBlock(data.data(), static_cast<int32_t>(data.size()));
    }
    return Bytes(s);
}

TEST(SeparationFile, ReaderSkipsOtherAndEmptyChunksAndChecksTheVersion)
{
    CShapesList source(false);
    source.AppendCell(new CShapesInfo(PixRect{5, 6, 7, 8}));
    LHandleStream big;
    // The cells inside a chunk use the same big-endian order as the chunk headers.
    big.SetSwapBytes(true);
    source.Write(big);
    const std::vector<uint8_t> shapes = Bytes(big);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
        int16_t result;
        // Cells expected in the list after the call, failed calls included. A missing end chunk
        // still leaves the one cell already read, but a chunk that is itself cut short adds none.
        int32_t cells;
    } cases[] = {
        {"unknown chunk skipped",
         Chunked(kSeparationFileVersion, {{0x58595A57, {1, 2, 3}}, {kChunkShapes, shapes}, {kChunkEnd, {}}}), 0, 1},
        {"empty image chunk skipped",
         Chunked(kSeparationFileVersion, {{kChunkImage, {}}, {kChunkShapes, shapes}, {kChunkEnd, {}}}), 0, 1},
        {"other version", Chunked(0x01042004, {{kChunkShapes, shapes}, {kChunkEnd, {}}}), kErrHeaderMismatch, 0},
        {"no end", Chunked(kSeparationFileVersion, {{kChunkShapes, shapes}}), kErrRead, 1},
        {"chunk longer than the file",
         [&] {
             auto f = Chunked(kSeparationFileVersion, {{kChunkShapes, shapes}, {kChunkEnd, {}}});
             // Byte 12 is the top byte of the first chunk's length, after 8 bytes of header and 4
             // of tag. Setting it to 0x7F claims about two billion bytes.
             f[12] = 0x7F;
             return f;
         }(),
         kErrRead, 0},
        {"cells cut inside their chunk",
         Chunked(kSeparationFileVersion,
                 {{kChunkShapes, std::vector<uint8_t>(shapes.begin(), shapes.end() - 5)}, {kChunkEnd, {}}}),
         kErrRead, 0},
    };
    for (const Case& c : cases) {
        auto shared = std::make_shared<std::vector<uint8_t>>(c.file);
        CSharedBytesStream in(shared);
        CShapesList list(false);
        EXPECT_EQ(ReadChunkedSeparationFile(in, nullptr, &list, nullptr, nullptr, kSeparationPartShapes), c.result)
            << c.name;
        EXPECT_EQ(list.GetCount(), c.cells) << c.name;
    }
}

TEST(SeparationFile, LoadingAMissingFileFails)
{
    CShapesList list(false);
    // This relies on no file of that name being in the temporary folder.
    EXPECT_EQ(LoadSeparationFile(list, std::filesystem::temp_directory_path() / "missing.sep"), kErrRead);
}

} // namespace

namespace {

TEST(SeparationFile, ImageChunkIsAPngThatPngcheckAcceptsAndReadsBack)
{
    std::unique_ptr<CPixMap> image = RenderLabel({"Quiz"}, 30);
    ASSERT_NE(image, nullptr);
    CShapesList list(false);
    RunSeparation(*image, AutosplitOptions{}, list);
    LHandleStream s;
    ASSERT_EQ(WriteChunkedSeparationFile(s, image.get(), &list, nullptr, 0, 7), 0);
    const std::vector<uint8_t> file = Bytes(s);
    // The first chunk's data starts at 16, after the 8-byte file header and the chunk's own tag
    // and length.
    ASSERT_GE(file.size(), 16u);
    ASSERT_EQ(BigEndian32(file, 8), kChunkPng);
    const uint32_t pngLength = BigEndian32(file, 12);
    ASSERT_LE(16u + pngLength, file.size());

    // The chunk's data is a PNG file of its own.
    const std::filesystem::path png = std::filesystem::temp_directory_path() / "chunk.png";
    {
        // The inner block closes the file before pngcheck runs; otherwise buffered bytes might not
        // be on disk yet.
        std::ofstream out(png, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data() + 16), pngLength);
    }
    std::string report;
    // Error output is merged into the report, so the failure message can show why the file was
    // rejected.
    EXPECT_EQ(RunCommand("/usr/bin/pngcheck " + Quote(png.string()) + " 2>&1", &report), 0)
        << "pngcheck (package pngcheck) rejects the image chunk: " << report;

    auto shared = std::make_shared<std::vector<uint8_t>>(file);
    CSharedBytesStream in(shared);
    CPixMap back;
    CShapesList cells(false);
    ASSERT_EQ(ReadChunkedSeparationFile(in, &back, &cells, nullptr, nullptr,
                                        kSeparationPartImage | kSeparationPartShapes),
              0);
    // Equal bounds come first, so that the loop compares the same coordinates in both images.
    // Pixels are compared only as zero or not zero, which leaves the exact ink value open.
    ASSERT_EQ(back.Bounds(), image->Bounds());
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x)
            ASSERT_EQ(back.GetPixel(x, y) != 0, image->GetPixel(x, y) != 0) << x << "," << y;
    // One cell for each letter of "Quiz", the dot of the i belonging to its letter.
    EXPECT_EQ(cells.GetCount(), 4);

    // Asked for the cells only, the image is left alone.
    CSharedBytesStream again(shared);
    // An image pointer is passed this time too, so it must be the part flags, not a null pointer,
    // that keep the image from being read.
    CPixMap untouched;
    ASSERT_EQ(ReadChunkedSeparationFile(again, &untouched, &cells, nullptr, nullptr, kSeparationPartShapes), 0);
    EXPECT_TRUE(untouched.IsEmpty());
}

} // namespace
