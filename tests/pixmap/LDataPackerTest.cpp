/*
 * Checks a run-length byte coder against known codes, its own decoder and libtiff. Pack and Unpack
 * work on plain buffers, while PackToStream and UnpackFromStream split the codes into chunks, with
 * a 4-byte length before each. The image packer first sorts 16- and 32-bit pixels into byte
 * planes, so that equal bytes lie together. Pattern makes repeatable data for the round trips. For
 * the libtiff tests, ChunkCodes removes the chunk lengths, and one-strip TIFF files carry the
 * codes in both directions.
 */
#include "pixmap/LDataPacker.h"
#include "pixmap/LImageDataPacker.h"

#include "core/LHandleStream.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Pack returns how many input bytes it used and moves o past what it wrote, so the packed size is
// the distance o has travelled. The capacity must hold the whole result, as there is no second
// call.
Bytes PackAll(const Bytes& data, int32_t capacity = 1 << 20)
{
    Bytes out(size_t(capacity) + 8);
    const uint8_t* in = data.data();
    uint8_t* o = out.data();
    int32_t used = LDataPacker::Pack(in, static_cast<int32_t>(data.size()), o, capacity);
    EXPECT_EQ(used, static_cast<int32_t>(data.size()));
    out.resize(size_t(o - out.data()));
    return out;
}

// Cuts the result to the bytes actually produced, so a short decode shows up as a size mismatch in
// the caller's comparison.
Bytes UnpackAll(const Bytes& packed, int32_t size)
{
    Bytes out(size_t(size), 0xEE);
    uint8_t* o = out.data();
    int32_t got = LDataPacker::Unpack(packed.data(), static_cast<int32_t>(packed.size()), o, size);
    out.resize(size_t(got));
    return out;
}

// Test images: noise, runs, mixed, flat, with a seedable generator.
Bytes Pattern(int kind, size_t size, uint32_t seed = 1)
{
    std::mt19937 rng(seed);
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) {
        switch (kind) {
        case 0: b[i] = uint8_t(rng()); break;
        case 1: b[i] = uint8_t((i / 37) % 3 == 0 ? 0xFF : 0x00); break;
        case 2: b[i] = (rng() % 8 == 0) ? uint8_t(rng()) : uint8_t(i / 300); break;
        case 3: b[i] = 0x55; break;
        // About one byte in three repeats its neighbour, which gives many short runs. At i = 0 it
        // reads b[0] itself, still 0 from the vector.
        default: b[i] = uint8_t((rng() % 3 == 0) ? b[i ? i - 1 : 0] : rng() % 4); break;
        }
    }
    return b;
}

TEST(LDataPacker, KnownCodes)
{
    struct Case { Bytes in; Bytes packed; };
    // A header n from 0 to 127 means n + 1 literal bytes follow; a negative -n means n + 1 copies
    // of the next byte. So 300 equal bytes are 128 + 128 + 44, and 44 copies are coded as -43. Two
    // equal bytes inside a literal stay in it, as in ABBC, while three break it up, as in ABBBC.
    const Case cases[] = {
        {Bytes(300, 'x'), {0x81, 'x', 0x81, 'x', uint8_t(-43), 'x'}},
        {{'A', 'A', 'B'}, {0xFF, 'A', 0x00, 'B'}},
        {{'A', 'B', 'B', 'C'}, {0x03, 'A', 'B', 'B', 'C'}},
        {{'A', 'B', 'B', 'B', 'C'}, {0x00, 'A', 0xFE, 'B', 0x00, 'C'}},
        {{'Q'}, {0x00, 'Q'}},
        {Bytes(128, 'r'), {0x81, 'r'}},
        {Bytes(129, 'r'), {0x81, 'r', 0x00, 'r'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackAll(c.in), c.packed);
        EXPECT_EQ(UnpackAll(c.packed, static_cast<int32_t>(c.in.size())), c.in);
    }
    Bytes distinct(129);
    for (int i = 0; i < 129; ++i)
        distinct[size_t(i)] = uint8_t(i);
    Bytes p = PackAll(distinct);
    // A literal holds at most 128 bytes: 1 + 128 for the first, then 1 + 1 for the byte left over,
    // whose header is at index 129.
    ASSERT_EQ(p.size(), 131u);
    EXPECT_EQ(p[0], 127);
    EXPECT_EQ(p[129], 0);
}

TEST(LDataPacker, StreamChunks)
{
    { // empty: no chunk
        LHandleStream s;
        LDataPacker().PackToStream(nullptr, 0, s);
        EXPECT_EQ(s.GetLength(), 0);
    }
    { // 300 equal bytes: one chunk of 6
        LHandleStream s;
        Bytes in(300, 'x');
        LDataPacker().PackToStream(in.data(), 300, s);
        // 4 bytes of length and 6 of codes.
        ASSERT_EQ(s.GetLength(), 10);
        s.SetPosition(0);
        int32_t len;
        s.ReadInt32(len);
        EXPECT_EQ(len, 6);
    }
    { // 20,000 bytes that never repeat: chunks of 16,383 and the rest
        Bytes in(20000);
        // The values climb by one; adding the parity of the block keeps the step at each multiple
        // of 251 from repeating, such as 250 followed by 1.
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = uint8_t(i % 251 + (i / 251) % 2);
        for (size_t i = 1; i < in.size(); ++i)
            ASSERT_NE(in[i], in[i - 1]);
        for (bool swap : {false, true}) {
            LHandleStream s;
            s.SetSwapBytes(swap);
            LDataPacker().PackToStream(in.data(), 20000, s);
            s.SetPosition(0);
            int32_t first;
            s.ReadInt32(first);
            EXPECT_EQ(first, 16383);
            s.SetPosition(16383, LStream::kFromMarker);
            int32_t second;
            s.ReadInt32(second);
            // The first chunk holds 127 literals of 1 + 128 bytes, exactly 16,383, and so uses 127
            // * 128 = 16,256 input bytes. That leaves 3744, which need 30 headers: 3774 bytes in
            // all.
            EXPECT_EQ(second, 3744 + 3744 / 128 + 1);
            s.SetPosition(0);
            Bytes out(20000);
            LDataPacker().UnpackFromStream(s, out.data(), 20000);
            EXPECT_EQ(out, in);
            EXPECT_EQ(s.GetRemaining(), 0);
        }
    }
}

TEST(LDataPacker, RoundTripsEveryPatternAndSize)
{
    // The sizes sit on both sides of the two limits, 128 bytes for one code and 16,383 for one
    // chunk.
    for (int kind = 0; kind < 5; ++kind)
        for (size_t size : {1u, 2u, 3u, 127u, 128u, 129u, 16383u, 16384u, 16385u, 50000u}) {
            Bytes in = Pattern(kind, size, uint32_t(size));
            LHandleStream s;
            LDataPacker().PackToStream(in.data(), static_cast<int32_t>(size), s);
            s.SetPosition(0);
            Bytes out(size);
            LDataPacker().UnpackFromStream(s, out.data(), static_cast<int32_t>(size));
            ASSERT_EQ(out, in) << kind << "/" << size;
        }
}

TEST(LDataPacker, SmallOutputMovesOpenLiteralWhole)
{
    const Bytes in = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const uint8_t* p = in.data();
    Bytes out(8);
    uint8_t* o = out.data();
    int32_t used = LDataPacker::Pack(p, 10, o, 8);
    EXPECT_EQ(used, 0); // the literal did not fit whole: nothing consumed
    EXPECT_EQ(o, out.data());
    // Mixed: the run fits, the literal after it goes to the next call.
    Bytes in2 = {7, 7, 7, 7};
    for (uint8_t i = 0; i < 40; ++i)
        in2.push_back(uint8_t(100 + i));
    Bytes out2(30);
    p = in2.data();
    o = out2.data();
    used = LDataPacker::Pack(p, static_cast<int32_t>(in2.size()), o, 30);
    // The run of four takes 2 of the 30 bytes. The literal of 40 would need 41, so it is left
    // whole and the return value tells the caller where to go on.
    EXPECT_EQ(used, 4);
    EXPECT_EQ(out2[0], 0xFD);
    EXPECT_EQ(o - out2.data(), 2);
}

TEST(LDataPacker, HostileChunksFailCleanly)
{
    struct Case { Bytes stream; int32_t size; bool assert; };
    const Case cases[] = {
        {{0x01, 0x41, 0, 0}, 10, true},              // chunk length 16,641
        {{0, 0, 0, 0}, 10, false},                   // empty chunk: no progress
        {{1, 0, 0, 0, 0x80}, 10, false},             // only a no-op code
        {{2, 0, 0, 0, 0x7F, 'a'}, 10, false},        // literal cut by the chunk: 1 byte, then the stream ends
        {{2, 0, 0, 0, 0xFD, 'a', 9, 0, 0}, 10, false}, // chunk length passes the stream
        {{1, 0, 0, 0, 0xFD}, 10, false},             // run without its byte
        {{2, 0, 0, 0, 0xF0, 'z'}, 100, false},        // too little data
    };
    for (const Case& c : cases) {
        LHandleStream s;
        s.WriteBlock(c.stream.data(), static_cast<int32_t>(c.stream.size()));
        s.SetPosition(0);
        Bytes out(size_t(c.size), 0xEE);
        bool gotAssert = false, gotRead = false;
        try {
            LDataPacker().UnpackFromStream(s, out.data(), c.size);
        } catch (int32_t e) {
            // A handler matches the thrown type exactly, with no conversion between integer types,
            // so the two error kinds need a handler each. If nothing is thrown, both flags stay
            // false and one of the checks below fails.
            gotAssert = e == kErrAssert;
        } catch (int16_t e) {
            gotRead = e == kErrRead;
        }
        EXPECT_EQ(gotAssert, c.assert);
        EXPECT_EQ(gotRead, !c.assert);
        for (uint8_t b : out)
            ASSERT_NE(b, 0xEE); // nothing left unset
    }
    // Unpack never reads past its input: a literal header at the very end.
    const uint8_t lone[] = {0x05};
    Bytes out(10, 0xEE);
    uint8_t* o = out.data();
    EXPECT_EQ(LDataPacker::Unpack(lone, 1, o, 10), 0);
}

TEST(LImageDataPacker, PlanesAndDepths)
{
    // 32-bit pixels with opaque alpha: the fourth plane is a few run codes.
    const int32_t pixels = 1000;
    Bytes img(size_t(pixels) * 4);
    for (int32_t i = 0; i < pixels; ++i) {
        img[size_t(i) * 4 + 0] = uint8_t(i);
        img[size_t(i) * 4 + 1] = uint8_t(i * 3);
        img[size_t(i) * 4 + 2] = uint8_t(i / 10);
        img[size_t(i) * 4 + 3] = 0xFF;
    }
    LHandleStream s;
    LImageDataPacker(32).PackToStream(img.data(), static_cast<int32_t>(img.size()), s);
    s.SetPosition(0);
    // Skip three planes, then look at the alpha plane's chunk.
    for (int plane = 0; plane < 3; ++plane) {
        // A plane of 1000 bytes takes at most 1008 bytes of codes, well within one chunk, so
        // skipping one chunk skips one plane.
        int32_t len;
        s.ReadInt32(len);
        s.SetPosition(len, LStream::kFromMarker);
    }
    int32_t alphaLen;
    s.ReadInt32(alphaLen);
    EXPECT_EQ(alphaLen, 16); // 1000 = 7 x 128 + 104: eight runs
    s.SetPosition(0);
    Bytes back(img.size());
    LImageDataPacker(32).UnpackFromStream(s, back.data(), static_cast<int32_t>(back.size()));
    EXPECT_EQ(back, img);

    // 16-bit: low bytes first.
    const Bytes px16 = {0x01, 0xA0, 0x02, 0xA0, 0x03, 0xA0};
    LHandleStream s16;
    LImageDataPacker(16).PackToStream(px16.data(), 6, s16);
    s16.SetPosition(0);
    int32_t len;
    s16.ReadInt32(len);
    // Three low bytes that differ make one literal: header 0x02 and the bytes themselves, 4 in
    // all.
    uint8_t first[4];
    s16.ReadBlock(first, len);
    EXPECT_EQ(Bytes(first, first + 4), (Bytes{0x02, 0x01, 0x02, 0x03}));
    s16.SetPosition(0);
    Bytes back16(6);
    LImageDataPacker(16).UnpackFromStream(s16, back16.data(), 6);
    EXPECT_EQ(back16, px16);

    // Bytes after the last whole pixel are not stored; they read back as 0.
    const Bytes odd = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    LHandleStream so;
    LImageDataPacker(32).PackToStream(odd.data(), 10, so);
    so.SetPosition(0);
    // Filled with 0xEE to prove that the last two bytes are really set to 0, not just left alone.
    Bytes backOdd(10, 0xEE);
    LImageDataPacker(32).UnpackFromStream(so, backOdd.data(), 10);
    EXPECT_EQ(backOdd, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));

    for (int16_t depth : {1, 2, 4, 8}) {
        Bytes in = Pattern(2, 999, depth);
        LHandleStream a, b;
        LImageDataPacker(depth).PackToStream(in.data(), 999, a);
        LDataPacker().PackToStream(in.data(), 999, b);
        EXPECT_EQ(a.GetLength(), b.GetLength());
    }
}

// ---- interchange with libtiff

class TempDir
{
public:
    TempDir()
    {
        // mkdtemp writes the final name over the X characters, so it needs a buffer it may change.
        std::string pattern = (fs::temp_directory_path() / "pmpackbits-XXXXXX").string();
        mPath = mkdtemp(pattern.data());
    }
    // Deletes the directory with its contents, so a TempDir must not be copied: the first copy to
    // go would take the files from the other.
    ~TempDir() { fs::remove_all(mPath); }
    fs::path operator/(const char* name) const { return mPath / name; }

private:
    fs::path mPath;
};

// One 8-bit grey strip. raw: the strip's bytes as stored (already coded when
// compression is PackBits); otherwise libtiff codes the pixels itself.
bool WriteTiff(const fs::path& path, uint32_t width, uint32_t height, uint16_t compression, const Bytes& bytes, bool raw)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t)
        return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    // As many rows per strip as the image has makes a single strip, so strip 0 holds the whole
    // picture.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
    tmsize_t r = raw ? TIFFWriteRawStrip(t, 0, const_cast<uint8_t*>(bytes.data()), tmsize_t(bytes.size()))
                     : TIFFWriteEncodedStrip(t, 0, const_cast<uint8_t*>(bytes.data()), tmsize_t(bytes.size()));
    TIFFClose(t);
    return r == tmsize_t(bytes.size()) || (!raw && r > 0);
}

Bytes ReadStrip(const fs::path& path, bool raw, uint16_t* compression = nullptr)
{
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (!t)
        return {};
    uint16_t c = 0;
    TIFFGetField(t, TIFFTAG_COMPRESSION, &c);
    if (compression)
        *compression = c;
    Bytes out;
    if (raw) {
        uint64_t* counts = nullptr;
        // libtiff owns this array, so it is not freed here and is read before TIFFClose.
        TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts);
        out.resize(size_t(counts[0]));
        TIFFReadRawStrip(t, 0, out.data(), tmsize_t(out.size()));
    } else {
        out.resize(size_t(TIFFStripSize(t)));
        tmsize_t n = TIFFReadEncodedStrip(t, 0, out.data(), tmsize_t(out.size()));
        // A decoding error returns a negative count and becomes an empty result, which the
        // callers' checks catch.
        out.resize(n < 0 ? 0 : size_t(n));
    }
    TIFFClose(t);
    return out;
}

// The codes of all chunks of a stream, one after the other.
Bytes ChunkCodes(const Bytes& pixels)
{
    LHandleStream s;
    LDataPacker().PackToStream(pixels.data(), static_cast<int32_t>(pixels.size()), s);
    s.SetPosition(0);
    Bytes codes;
    // A TIFF strip holds bare codes, so the chunk lengths are dropped. The chunks can be joined
    // because no code is split between two of them.
    while (s.GetRemaining() > 0) {
        int32_t len;
        s.ReadInt32(len);
        size_t at = codes.size();
        codes.resize(at + size_t(len));
        s.ReadBlock(codes.data() + at, len);
    }
    return codes;
}

struct Image { uint32_t width, height; int kind; };
// The list runs from a single pixel to 40,000 bytes. The 257 x 80 noise has 20,560 bytes and
// cannot fit into one chunk.
const Image kImages[] = {{1, 1, 0}, {64, 64, 1}, {300, 100, 2}, {257, 80, 0}, {1000, 40, 3}, {333, 77, 4}};

TEST(LDataPackerTiff, OurCodesDecodeWithLibtiff)
{
    TempDir dir;
    for (const Image& im : kImages) {
        Bytes pixels = Pattern(im.kind, size_t(im.width) * im.height, im.width);
        fs::path p = dir / "ours.tif";
        // The packer is not told the width, so its codes may run across row ends; libtiff has to
        // accept that.
        ASSERT_TRUE(WriteTiff(p, im.width, im.height, COMPRESSION_PACKBITS, ChunkCodes(pixels), true));
        uint16_t compression = 0;
        Bytes decoded = ReadStrip(p, false, &compression);
        EXPECT_EQ(compression, 32773);
        EXPECT_EQ(decoded, pixels) << im.width << "x" << im.height;
    }
}

TEST(LDataPackerTiff, LibtiffCodesDecodeWithOurs)
{
    TempDir dir;
    for (const Image& im : kImages) {
        Bytes pixels = Pattern(im.kind, size_t(im.width) * im.height, im.width + 1);
        fs::path p = dir / "theirs.tif";
        ASSERT_TRUE(WriteTiff(p, im.width, im.height, COMPRESSION_PACKBITS, pixels, false));
        Bytes codes = ReadStrip(p, true);
        // ReadStrip returns nothing when the file cannot be opened, so this stops the test before
        // a useless comparison.
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(UnpackAll(codes, static_cast<int32_t>(pixels.size())), pixels) << im.width;
    }
}

TEST(LDataPackerTiff, TiffcpStripsDecodeWithOurs)
{
    const char* tiffcp = "/usr/bin/tiffcp";
    if (access(tiffcp, X_OK) != 0)
        GTEST_FAIL() << "tiffcp not installed";
    TempDir dir;
    for (const Image& im : kImages) {
        Bytes pixels = Pattern(im.kind, size_t(im.width) * im.height, im.height);
        fs::path plain = dir / "plain.tif", packed = dir / "packed.tif";
        ASSERT_TRUE(WriteTiff(plain, im.width, im.height, COMPRESSION_NONE, pixels, false));
        // Passing the height to -r keeps the output in one strip, the only one ReadStrip reads.
        // The quotes let the paths contain spaces.
        std::string cmd = std::string(tiffcp) + " -c packbits -r " + std::to_string(im.height) + " '" +
                          plain.string() + "' '" + packed.string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        uint16_t compression = 0;
        Bytes codes = ReadStrip(packed, true, &compression);
        ASSERT_EQ(compression, COMPRESSION_PACKBITS);
        EXPECT_EQ(UnpackAll(codes, static_cast<int32_t>(pixels.size())), pixels) << im.width;
    }
}

} // namespace
