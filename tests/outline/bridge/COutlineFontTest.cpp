/*
 * Checks the holder of a whole font file: how it takes bytes from memory, a stream, a path, a
 * collection or a parsed font, and how it gives them back through Write and SaveToFile. Content
 * held as sfnt loses its bitmap tables on the way in, while other kinds are kept byte for byte.
 * Stripped fonts are judged by fontTools in a separate Python process, whose printed markers the
 * tests search for. The last two tests cover the handle-backed font stream, with its seeking,
 * growth and handle ownership.
 */
#include "outline/bridge/COutlineFont.h"
#include "outline/bridge/TTF_FILE_HANDLE.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/Errors.h"
#include "core/LHandleStream.h"
#include "core/MemoryHandle.h"
#include "outline/opentype/FontCollection.h"
#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"

namespace fs = std::filesystem;

namespace {

// PM_TEST_DATA comes from the build and must be a string naming the test data folder.
const fs::path kSfntData = fs::path(PM_TEST_DATA) / "formats" / "sfnt";
const fs::path kPython = "/usr/bin/python3";

// A file that cannot be opened gives an empty vector and no error, so callers check for emptiness
// where a missing input matters.
std::vector<uint8_t> ReadFileBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any existing content. An empty vector leaves a file of zero length, which the path test
// relies on.
void WriteFileBytes(const fs::path& p, const std::vector<uint8_t>& b)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A scratch folder for one test. The process id in its name keeps parallel runs apart, leftovers
// under the same name are cleared first, and the destructor removes the folder even when an ASSERT
// leaves the test early.
struct TempDir
{
    fs::path path;
    explicit TempDir(const std::string& name)
        : path(fs::temp_directory_path() / ("pm_outline_font_" + name + "_" + std::to_string(::getpid())))
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Reads the handle behind the stream directly, so the stream position does not move. A stream
// without a handle counts as empty.
std::vector<uint8_t> HandleBytes(const LHandleStream& s)
{
    const MemoryHandle* h = s.GetDataHandle();
    if (!h)
        return {};
    return {h->Bytes(), h->Bytes() + h->size};
}

// Runs the script with the file as its single argument and returns all it prints. Error output is
// merged in, so a Python traceback appears in the failure message. The exit status is not looked
// at; callers must search for a marker that the script prints only on success. The script file has
// one name per process, so calls must not overlap.
std::string RunPython(const std::string& script, const fs::path& file)
{
    fs::path scriptFile = fs::temp_directory_path() / ("pm_outline_font_" + std::to_string(::getpid()) + ".py");
    {
        // The inner block closes the stream, which flushes the script to disk before the
        // interpreter opens it.
        std::ofstream out(scriptFile);
        out << script;
    }
    std::string cmd = kPython.string() + " " + scriptFile.string() + " '" + file.string() + "' 2>&1";
    std::string result;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p))
            result += buf;
        ::pclose(p);
    }
    fs::remove(scriptFile);
    return result;
}

// The output must begin with ok: a failed import prints a traceback instead, so a match further on
// would prove nothing. The argument x is a dummy that the script ignores.
bool HaveFontTools()
{
    return fs::exists(kPython) && RunPython("import fontTools\nprint('ok')\n", "x").find("ok") == 0;
}

} // namespace

TEST(COutlineFontStream, BothByteOrdersOfTheHeader)
{
    // The length 0x00012345 is 74565 and its four bytes all differ, so any wrong byte order in the
    // header shows.
    std::vector<uint8_t> body(0x00012345, 0xA5);
    COutlineFont font(body.data(), body.size(), COutlineFont::kKindType1);
    struct Case { bool swap; int16_t kind; uint8_t head[6]; };
    // kind 1 and a length of 0x00012345, as the two orders write them
    const Case cases[] = {
        {true, 1, {0x00, 0x01, 0x00, 0x01, 0x23, 0x45}},
        {false, 1, {0x01, 0x00, 0x45, 0x23, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        LHandleStream s;
        s.SetSwapBytes(c.swap);
        COutlineFont held(body.data(), body.size(), c.kind); // kind 1 content is no sfnt: kept as it is
        held.Write(s);
        std::vector<uint8_t> out = HandleBytes(s);
        // The header is a two-byte kind followed by a four-byte length, and the font bytes follow
        // without padding.
        ASSERT_EQ(out.size(), 6 + body.size());
        EXPECT_EQ(0, std::memcmp(out.data(), c.head, 6)) << "swap " << c.swap;
        EXPECT_TRUE(std::equal(body.begin(), body.end(), out.begin() + 6));

        s.SetPosition(0);
        COutlineFont back(s);
        EXPECT_EQ(back.GetKind(), c.kind);
        EXPECT_EQ(back.GetBytes(), body);
        // The constructor must stop exactly behind the font bytes, so that whatever follows in the
        // stream can be read next.
        EXPECT_EQ(s.GetPosition(), static_cast<int32_t>(out.size()));
    }
    EXPECT_EQ(font.GetBytes(), body);
}

// With no data the kind is still written, followed by a length of zero, and it survives the round
// trip. The stream's swap flag is left at its default, which puts the low byte first.
TEST(COutlineFontStream, EmptyFontIsSixBytes)
{
    for (int16_t kind : {0, 1, 2}) {
        LHandleStream s;
        COutlineFont empty(nullptr, 0, kind);
        empty.Write(s);
        std::vector<uint8_t> out = HandleBytes(s);
        ASSERT_EQ(out.size(), 6u);
        std::vector<uint8_t> want = {static_cast<uint8_t>(kind), 0, 0, 0, 0, 0};
        EXPECT_EQ(out, want);
        s.SetPosition(0);
        COutlineFont back(s);
        EXPECT_EQ(back.GetKind(), kind);
        EXPECT_FALSE(back.HasData());
    }
}

// The stream constructor reports damage by throwing an int16_t code, so an object never comes into
// being from a cut record.
TEST(COutlineFontStream, DamagedLengthsAreReadErrors)
{
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    // Lengths are low byte first here. 0xFFFFFFFF is also -1 when taken as signed, so it must be
    // refused in either reading, and a length of 4 with three bytes left checks the exact
    // boundary.
    const Case cases[] = {
        {"length far beyond the stream", {1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}},
        {"length one past the end", {1, 0, 4, 0, 0, 0, 1, 2, 3}},
        {"truncated length", {1, 0, 4, 0}},
        {"truncated kind", {1}},
    };
    for (const Case& c : cases) {
        MemoryHandle* h = AllocMemoryHandle(static_cast<uint32_t>(c.bytes.size()));
        std::memcpy(h->data, c.bytes.data(), c.bytes.size());
        LHandleStream s(h);
        try {
            COutlineFont f(s);
            // Reached only if the constructor did not throw.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (int16_t e) {
            EXPECT_EQ(e, kErrRead) << c.what;
        }
    }
}

// Kinds outside the known range, such as 5 and -1, must give the same neutral values as kind 0.
// The fonts hold no data, so the values depend on the kind alone.
TEST(COutlineFontKinds, PerKindValues)
{
    struct Case { int16_t kind; const char* ext; const char* type; const char* creator; int32_t flags; };
    const Case cases[] = {
        {0, "", "????", "????", 0},
        {1, ".ttf", "sfnt", "KVia", 0x7FFFFFFE},
        {2, "", "LWFN", "KVia", 0x7FFFFFFF},
        {5, "", "????", "????", 0},
        {-1, "", "????", "????", 0},
    };
    // Packs four characters with the first in the highest byte, so "sfnt" becomes 0x73666E74.
    // Going through uint8_t keeps a negative char from spreading its sign into the higher bytes.
    auto code = [](const char* s) {
        return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
               uint8_t(s[3]);
    };
    for (const Case& c : cases) {
        COutlineFont f(nullptr, 0, c.kind);
        EXPECT_EQ(f.GetExtension(), c.ext) << c.kind;
        EXPECT_EQ(f.GetFileType(), code(c.type)) << c.kind;
        EXPECT_EQ(f.GetCreator(), code(c.creator)) << c.kind;
        EXPECT_EQ(f.GetKindFlags(), c.flags) << c.kind;
    }
    // A held font of CFF outlines is saved as an OpenType file.
    const uint8_t otto[16] = {'O', 'T', 'T', 'O'};
    // Here the content decides: the data starts with OTTO, so the extension is .otf, while the
    // same kind without data gives .ttf.
    EXPECT_EQ(COutlineFont(otto, sizeof otto, COutlineFont::kKindSfnt).GetExtension(), ".otf");
}

// The extension alone picks the kind, without regard to case, and the constructor then overrides
// the kind 0 it was passed. Only the last extension counts, so x.ttf.bak is refused, and a bare
// name without a dot has none.
TEST(COutlineFontKinds, TrueTypePathsAndThePathConstructor)
{
    EXPECT_TRUE(IsTrueTypePath("a/b/Font.TTF"));
    EXPECT_TRUE(IsTrueTypePath("x.ttf"));
    EXPECT_TRUE(IsTrueTypePath("x.tTf"));
    EXPECT_TRUE(IsTrueTypePath("x.otf"));
    EXPECT_TRUE(IsTrueTypePath("x.OTF"));
    EXPECT_TRUE(IsTrueTypePath("x.ttc"));
    EXPECT_TRUE(IsTrueTypePath("x.Otc"));
    EXPECT_FALSE(IsTrueTypePath("x.pfb"));
    EXPECT_FALSE(IsTrueTypePath("x.ttf.bak"));
    EXPECT_FALSE(IsTrueTypePath("ttf"));
    EXPECT_TRUE(IsType1Path("x.pfa"));
    EXPECT_TRUE(IsType1Path("a/X.PFB"));
    EXPECT_FALSE(IsType1Path("x.t1"));
    EXPECT_FALSE(IsType1Path("x.pfm"));

    TempDir dir("path");
    const fs::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (!fs::exists(dejavu))
        GTEST_FAIL() << "DejaVu fonts missing";
    std::vector<uint8_t> bytes = ReadFileBytes(dejavu);
    fs::copy_file(dejavu, dir.path / "MONO.TTF");
    // The same font under a name with an unknown extension, to show that the content is not
    // examined to find the kind.
    fs::copy_file(dejavu, dir.path / "mono.bin");

    COutlineFont upper(dir.path / "MONO.TTF", 0);
    EXPECT_EQ(upper.GetKind(), COutlineFont::kKindSfnt);
    EXPECT_EQ(upper.GetBytes(), bytes); // no bitmap tables: byte for byte
    COutlineFont other(dir.path / "mono.bin", 0);
    EXPECT_EQ(other.GetKind(), COutlineFont::kKindNone);
    EXPECT_FALSE(other.HasData());

    // An empty file still gets its kind from the name but holds no data, whereas a missing file
    // makes the constructor throw.
    WriteFileBytes(dir.path / "empty.ttf", {});
    COutlineFont empty(dir.path / "empty.ttf", 0);
    EXPECT_EQ(empty.GetKind(), COutlineFont::kKindSfnt);
    EXPECT_FALSE(empty.HasData());

    EXPECT_ANY_THROW(COutlineFont(dir.path / "missing.ttf", 0));

    // A Type 1 program is held as it is, bitmap tables or not.
    fs::copy_file(dejavu, dir.path / "odd.pfb");
    COutlineFont type1(dir.path / "odd.pfb", 0);
    // The bytes are a TrueType font, so this kind can only come from the .pfb name.
    EXPECT_EQ(type1.GetKind(), COutlineFont::kKindType1);
    EXPECT_EQ(type1.GetBytes(), bytes);
}

// A font collection is held as the face the constructor names, a font file
// of its own; a face it lacks holds nothing.
TEST(COutlineFontKinds, TheFaceOfACollectionIsHeld)
{
    TempDir dir("collection");
    const fs::path ttc = dir.path / "Two.TTC";
    // The collection is made on the spot by a script from the source tree, and the test depends on
    // it having exactly two faces. Paths are quoted for the shell.
    const std::string make = kPython.string() + " '" + (fs::path(PM_SOURCE_DIR) / "tools" / "make_font_collection.py").string() +
                             "' '" + ttc.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0) << "make_font_collection.py failed";
    const std::vector<uint8_t> bytes = ReadFileBytes(ttc);
    for (int32_t face = 0; face < 2; ++face) {
        std::vector<uint8_t> alone;
        // Extracting the face directly gives the reference that the held bytes are compared with.
        ASSERT_TRUE(ExtractCollectionFace(bytes, face, alone));
        COutlineFont held(ttc, 0, face);
        EXPECT_EQ(held.GetKind(), COutlineFont::kKindSfnt);
        EXPECT_EQ(held.GetBytes(), alone) << face;
        EXPECT_EQ(held.GetExtension(), ".ttf");
    }
    // Leaving out the face means face 0.
    EXPECT_EQ(COutlineFont(ttc, 0).GetBytes(), COutlineFont(ttc, 0, 0).GetBytes());
    // Face 2 is one past the last, -1 lies below the first and 128 is far beyond. None of them may
    // fall back to another face.
    for (const int32_t face : {2, -1, 128}) {
        COutlineFont none(ttc, COutlineFont::kKindSfnt, face);
        EXPECT_FALSE(none.HasData()) << face;
    }
    // A font that is no collection is held whole, whatever face is named.
    const fs::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    EXPECT_EQ(COutlineFont(dejavu, 0, 128).GetBytes(), ReadFileBytes(dejavu));
}

TEST(COutlineFontBitmapTables, RemovedAndFontStillValid)
{
    // A missing fontTools counts as a failure and not as a skip, because without it the stripped
    // fonts would go unchecked.
    if (!HaveFontTools())
        GTEST_FAIL() << "fontTools missing";
    TempDir dir("strip");
    for (const char* name : {"misc4x6-ms.ttf", "misc6x10-ms.ttf", "misc4x6-apple.ttf"}) {
        std::vector<uint8_t> in = ReadFileBytes(kSfntData / name);
        ASSERT_FALSE(in.empty()) << name;
        // Through every way in: memory, a TTF_FILE and a path.
        COutlineFont fromMemory(in.data(), in.size(), COutlineFont::kKindSfnt);
        TTF_FILE_RAM ram(in.data(), static_cast<int64_t>(in.size()));
        // Starting away from position 0 shows that the constructor reads the whole file wherever
        // the stream stands and then puts the position back.
        ram.Seek(17, 0);
        COutlineFont fromStream(ram, COutlineFont::kKindSfnt);
        EXPECT_EQ(ram.Tell(), 17) << name;
        COutlineFont fromPath(kSfntData / name, 0);
        EXPECT_EQ(fromStream.GetBytes(), fromMemory.GetBytes()) << name;
        EXPECT_EQ(fromPath.GetBytes(), fromMemory.GetBytes()) << name;
        // Each of these inputs carries bitmap tables, so removing them must make the font smaller.
        EXPECT_LT(fromMemory.GetBytes().size(), in.size()) << name;

        fs::path out = dir.path / name;
        ASSERT_EQ(fromMemory.SaveToFile(out), 0);
        EXPECT_EQ(ReadFileBytes(out), fromMemory.GetBytes());
        // fontTools: the bitmap tables are gone, every other table is the same,
        // every checksum and the whole-file adjustment are right.
        std::string script = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.sfnt import calcChecksum
f = TTFont(sys.argv[1], checkChecksums=2)
r = f.reader
data = open(sys.argv[1], 'rb').read()
# bhed is an Apple font's only header when it has no head: it stays then.
dropped = ('EBLC','EBSC','EBDT','bdat','bloc') + (('bhed',) if 'head' in r.tables else ())
gone = [t for t in dropped if t in r.tables]
print('gone', 'yes' if not gone else gone)
print('bhed', 'bhed' in r.tables)
total = 0
for i in range(0, len(data), 4):
    total = (total + int.from_bytes(data[i:i+4].ljust(4, b'\0'), 'big')) & 0xFFFFFFFF
print('whole', hex(total) if 'head' in r.tables else '0xb1b0afba')
for t in sorted(r.tables):
    e = r.tables[t]
    print('T', t, e.length, calcChecksum(r[t] if t != 'head' else r[t][:8] + b'\0\0\0\0' + r[t][12:]) == e.checkSum, e.offset % 4)
f['maxp']; f['cmap']; f['name']
print('loaded')
)PY";
        std::string got = RunPython(script, out);
        EXPECT_NE(got.find("gone yes"), std::string::npos) << name << "\n" << got;
        // With a head table, the big-endian 32-bit words of the whole file must add up to
        // 0xB1B0AFBA, which holds only if the adjustment in head was recomputed after the tables
        // were removed. Without a head table the script prints that value itself, so the check has
        // no effect there.
        EXPECT_NE(got.find("whole 0xb1b0afba"), std::string::npos) << name << "\n" << got;
        // A wrong table checksum prints False between two spaces in its T line. The line "bhed
        // False" ends right after the word, so it does not match by accident.
        EXPECT_EQ(got.find(" False "), std::string::npos) << name << "\n" << got;
        EXPECT_NE(got.find("loaded"), std::string::npos) << name << "\n" << got;
        // The Apple font has no head table, so its bhed must stay; in the other two bhed must be
        // gone.
        const bool apple = std::string(name).find("apple") != std::string::npos;
        EXPECT_NE(got.find(apple ? "bhed True" : "bhed False"), std::string::npos) << name << "\n" << got;
        // Every kept table is byte for byte the one of the input.
        std::string compare = R"PY(
import sys
from fontTools.ttLib.sfnt import SFNTReader
a = SFNTReader(open(sys.argv[1], 'rb'))
b = SFNTReader(open(sys.argv[1] + '.orig', 'rb'))
dropped = ('EBLC','EBSC','EBDT','bdat','bloc') + (('bhed',) if 'head' in b.tables else ())
kept = [t for t in b.tables if t not in dropped]
same = sorted(kept) == sorted(a.tables) and all(
    (a[t] == b[t]) if t != 'head' else (a[t][:8] == b[t][:8] and a[t][12:] == b[t][12:]) for t in kept)
print('same', same)
)PY";
        // The comparison script finds the input by adding .orig to the path it is given, so this
        // copy must exist before it runs. Bytes 8 to 11 of head are left out of the comparison, as
        // the adjustment stored there changes with the file.
        fs::copy_file(kSfntData / name, fs::path(out.string() + ".orig"));
        EXPECT_NE(RunPython(compare, out).find("same True"), std::string::npos) << name;
    }
}

// Without bitmap tables nothing is rebuilt, so even table order and padding stay. The same goes
// for directories that cannot be followed: six bytes are shorter than the 12-byte header, and the
// second case claims 65535 tables with no entry behind it.
TEST(COutlineFontBitmapTables, FontWithoutThemIsKeptByteForByte)
{
    std::vector<uint8_t> in = ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (in.empty())
        GTEST_FAIL() << "DejaVu fonts missing";
    COutlineFont f(in.data(), in.size(), COutlineFont::kKindSfnt);
    EXPECT_EQ(f.GetBytes(), in);
    // Damaged directories are held as they came.
    std::vector<std::vector<uint8_t>> damaged = {
        {0, 1, 0, 0, 0, 1},
        {0, 1, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0},
    };
    // The first 300 bytes keep the header with its table count, but the tables that the directory
    // points to lie past the end.
    std::vector<uint8_t> pastEnd(in.begin(), in.begin() + 300);
    damaged.push_back(pastEnd);
    for (const auto& d : damaged) {
        COutlineFont g(d.data(), d.size(), COutlineFont::kKindSfnt);
        EXPECT_EQ(g.GetBytes(), d);
    }
}

// Each failing save must return its error code and leave what was at the target. A save that works
// comes last and replaces the old file.
TEST(COutlineFontSave, FailuresLeaveTheOldFile)
{
    TempDir dir("save");
    fs::path target = dir.path / "keep.ttf";
    std::vector<uint8_t> old = {'o', 'l', 'd'};
    WriteFileBytes(target, old);

    COutlineFont empty(nullptr, 0, COutlineFont::kKindSfnt);
    // An empty font is refused, so a good file is not replaced by one of zero length.
    EXPECT_EQ(empty.SaveToFile(target), kErrHeaderMismatch);
    EXPECT_EQ(ReadFileBytes(target), old);

    std::vector<uint8_t> body = {1, 2, 3, 4, 5};
    COutlineFont f(body.data(), body.size(), COutlineFont::kKindType1);
    // A folder that cannot be written to: the save fails and the file stays.
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    // Permission bits do not stop root, so the check runs only where the folder really is closed
    // to writing. The old file itself stays writable, so the expected error means that saving
    // needs write access to the folder and does not write over the file in place.
    bool writable = ::access(dir.path.c_str(), W_OK) == 0; // root can write anyway
    if (!writable) {
        EXPECT_EQ(f.SaveToFile(target), kErrWrite);
        EXPECT_EQ(ReadFileBytes(target), old);
    }
    // Write access must come back before the next steps, which create a folder and save a file
    // here, and before TempDir removes the folder.
    fs::permissions(dir.path, fs::perms::owner_all);
    // A target that is a folder cannot be replaced.
    fs::create_directories(dir.path / "folder.ttf");
    EXPECT_EQ(f.SaveToFile(dir.path / "folder.ttf"), kErrWrite);
    EXPECT_TRUE(fs::is_directory(dir.path / "folder.ttf"));

    EXPECT_EQ(f.SaveToFile(target), 0);
    EXPECT_EQ(ReadFileBytes(target), body);
}

// The font of an sfnt resource is written whole and held as an sfnt that
// fontTools reads with the same glyphs and valid checksums.
TEST(COutlineFontResource, TheResourcesFontIsWrittenAndHeld)
{
    std::vector<uint8_t> in = ReadFileBytes(kSfntData / "misc6x10-ms.ttf");
    ASSERT_FALSE(in.empty());
    TTF_FILE_RAM ram(in.data(), static_cast<int64_t>(in.size()));
    // The stream is declared before the font that reads from it, so it is destroyed after it.
    // SetInput must come before ReadFont.
    TTF font(0);
    font.SetInput(&ram);
    font.ReadFont();
    // A range error from reading this font is tolerated; any other error ends the test.
    ASSERT_TRUE(font.GetError() == 0 || font.GetError() == kTTErrRange) << font.GetError();
    COutlineFont held(font);
    EXPECT_EQ(held.GetKind(), COutlineFont::kKindSfnt);
    EXPECT_EQ(held.GetKindFlags(), kOutlineKindSfnt);
    ASSERT_TRUE(held.HasData());
    TempDir dir("resource");
    const fs::path out = dir.path / "held.ttf";
    ASSERT_EQ(held.SaveToFile(out), 0);
    // The comparison covers glyph order and character map and not raw bytes, since the font is
    // written anew from its parsed form. With checkChecksums=2 fontTools raises an exception on a
    // wrong checksum, and then the markers looked for below are missing.
    const std::string got = RunPython(R"PY(
import sys
from fontTools.ttLib import TTFont
a = TTFont(sys.argv[1], checkChecksums=2)
b = TTFont(sys.argv[1] + '.orig')
print('glyphs', a.getGlyphOrder() == b.getGlyphOrder(), len(a.getGlyphOrder()))
print('cmap', a.getBestCmap() == b.getBestCmap())
)PY",
                                      [&] {
                                          // Arguments are evaluated before RunPython starts, so
                                          // the .orig copy is in place when the script opens it.
                                          fs::copy_file(kSfntData / "misc6x10-ms.ttf", fs::path(out.string() + ".orig"));
                                          return out;
                                      }());
    EXPECT_NE(got.find("glyphs True"), std::string::npos) << got;
    EXPECT_NE(got.find("cmap True"), std::string::npos) << got;
}

TEST(COutlineFontCopy, CopiesBytesAndKind)
{
    std::vector<uint8_t> body = {9, 8, 7};
    COutlineFont a(body.data(), body.size(), COutlineFont::kKindType1);
    COutlineFont b(a);
    EXPECT_EQ(b.GetBytes(), body);
    EXPECT_EQ(b.GetKind(), COutlineFont::kKindType1);
    // The copy must have its own buffer; equal bytes alone would not show that.
    EXPECT_NE(b.GetBytes().data(), a.GetBytes().data());
    COutlineFont c(nullptr, 0, 0);
    c.Assign(a);
    EXPECT_EQ(c.GetBytes(), body);
    EXPECT_EQ(c.GetKind(), COutlineFont::kKindType1);
}

TEST(COutlineFontServices, WithoutServicesNothingIsRead)
{
    std::vector<uint8_t> body = {1};
    COutlineFont f(body.data(), body.size(), COutlineFont::kKindSfnt);
    // The font does hold data, so the false result comes from the null arguments and not from an
    // empty font.
    EXPECT_FALSE(f.LoadGlyphOutlines(nullptr, false, nullptr));
}

// Size follows what has been written, while the capacity is the space in the handle. A handle
// passed in counts as fully written, so both start at 10 here. The steps build on each other,
// because each Seek starts from the position the one before left.
TEST(TTF_FILE_HANDLE, SeekGrowAndReadAtTheEnd)
{
    MemoryHandle* h = AllocMemoryHandle(10);
    for (int i = 0; i < 10; ++i)
        h->Bytes()[i] = static_cast<uint8_t>(i);
    TTF_FILE_HANDLE s(h, true);
    EXPECT_TRUE(s.IsOk());
    EXPECT_EQ(s.Size(), 10);
    // Origin 2 counts back from the last byte: 10 - 1 - 3 = 6.
    EXPECT_EQ(s.Seek(3, 2), 6);
    EXPECT_EQ(s.Seek(100, 0), 9); // clamped to the capacity
    // Origin 1 is relative to the current position 9; the result is clamped at 0.
    EXPECT_EQ(s.Seek(-100, 1), 0);
    EXPECT_EQ(s.Seek(4, 7), 0);   // unknown origin keeps the position
    EXPECT_EQ(s.Seek(8, 0), 8);
    const uint8_t data[5] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4};
    // Five bytes from position 8 end at 13, past the capacity of 10, so the handle grows by 4096
    // to 4106 while the size becomes only 13.
    EXPECT_EQ(s.Write(data, 5), 5);
    EXPECT_EQ(s.GetCapacity(), 4106u);
    EXPECT_EQ(s.Size(), 13);
    EXPECT_EQ(s.Tell(), 13);
    uint8_t buf[8] = {};
    // The position equals the size, so there is nothing to read: the call returns 0 and the stream
    // goes into its error state.
    EXPECT_EQ(s.Read(buf, 8), 0);
    EXPECT_FALSE(s.IsOk());
    EXPECT_EQ(s.GetStatus(), 1);
    s.Seek(6, 0);
    // Eight bytes are asked for but only 13 - 6 = 7 remain, so the read is cut short. The bytes 6
    // and 7 show that growing kept the old content.
    EXPECT_EQ(s.Read(buf, 8), 7);
    const uint8_t want[7] = {6, 7, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4};
    EXPECT_EQ(0, std::memcmp(buf, want, 7));
}

TEST(TTF_FILE_HANDLE, WithoutAHandleEverythingIsZero)
{
    // With a null handle each call returns 0 and the stream reports that it is not usable.
    TTF_FILE_HANDLE s(nullptr, false);
    uint8_t b[4] = {};
    EXPECT_FALSE(s.IsOk());
    EXPECT_EQ(s.Write(b, 4), 0);
    EXPECT_EQ(s.Read(b, 4), 0);
    EXPECT_EQ(s.Seek(2, 0), 0);
    EXPECT_EQ(s.Tell(), 0);
    EXPECT_EQ(s.Size(), 0);

    // The explicit uint32_t selects the constructor that takes a capacity. Unlike a handle passed
    // in, a new one has size 0 until something is written.
    TTF_FILE_HANDLE fresh(uint32_t{16});
    EXPECT_TRUE(fresh.IsOk());
    EXPECT_EQ(fresh.Size(), 0);
    EXPECT_EQ(fresh.Write(b, 4), 4);
    EXPECT_EQ(fresh.Size(), 4);
    EXPECT_EQ(fresh.GetCapacity(), 16u);

    // A handle not owned stays with its owner.
    MemoryHandle* h = AllocMemoryHandle(4);
    {
        TTF_FILE_HANDLE borrowed(h, false);
        borrowed.Write(b, 4);
    }
    // The stream has been destroyed at the end of the block, yet the handle is still valid. The
    // four bytes fitted exactly, so it did not grow either, and this test has to dispose of it.
    EXPECT_EQ(h->size, 4u);
    DisposeMemoryHandle(h);
}
