// Font collections (.ttc): each face imported as fontTools reads it, one
// face written out as a font file of its own, and damaged collection
// headers refused.
#include <gtest/gtest.h>

#include <string>

#include "OpenTypeTestSupport.h"
#include "OutlineDump.h"
#include "outline/font/FONT.h"
#include "outline/opentype/FontCollection.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"

using namespace ottest;

namespace {

// Paths of the files that one tool run makes. faces[i] is the standalone copy of face i in ttc, so
// one face number serves for both.
struct Collection
{
    std::filesystem::path dir, ttc, faces[2];
};

// The collection of two DejaVu faces, and each face saved alone by fontTools.
// The glyphs of each face: .notdef, the letters kept and the components of
// the accented ones, as fontTools' subsetter keeps them.
constexpr size_t kFaceGlyphs[2] = {123, 104};

// The tool runs on the first call, inside the static's initialiser, and later calls return the
// same paths, so tests must leave these files unchanged. A failed run is recorded with EXPECT,
// since ASSERT cannot be used where a value is returned, and the paths come back even so.
const Collection& TwoFaces()
{
    static const Collection c = [] {
        Collection made;
        made.dir = TempDir() / "collection";
        std::filesystem::create_directories(made.dir);
        made.ttc = made.dir / "two.ttc";
        made.faces[0] = made.dir / "face0.ttf";
        made.faces[1] = made.dir / "face1.ttf";
        const int rc = RunCommand(std::string(kPython) + " " + ToolScript("make_font_collection.py") + " " +
                                  Quote(made.ttc) + " " + Quote(made.faces[0]) + " " + Quote(made.faces[1]) +
                                  " 2>/dev/null");
        EXPECT_EQ(rc, 0) << "make_font_collection.py failed";
        return made;
    }();
    return c;
}

// Imports one face from memory and returns the importer's code, 0 for success. The face number
// travels in the reader rather than as an argument of the import.
int32_t Import(const std::vector<uint8_t>& bytes, int32_t face, FONT& font)
{
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    reader.face = face;
    return ImportOpenTypeFont(reader, &stream, &font, 0);
}

} // namespace

TEST(FontCollection, EachFaceImportsAsFontToolsReadsIt)
{
    const Collection& c = TwoFaces();
    const std::vector<uint8_t> bytes = ReadFile(c.ttc);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(IsFontCollection(bytes));
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    EXPECT_TRUE(IsFontCollection(&stream));
    EXPECT_EQ(ReadCollectionFaces(&stream).size(), 2u);
    const char* fullNames[] = {"DejaVu Sans", "DejaVu Sans Bold"};
    for (int32_t face = 0; face < 2; ++face) {
        SCOPED_TRACE(face);
        FONT font(1);
        ASSERT_EQ(Import(bytes, face, font), 0);
        std::string expected;
        ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_dump.py") + " " + Quote(c.faces[face]),
                             &expected),
                  0);
        // The names come out of the expected dump, so our glyphs are printed under fontTools'
        // names and the comparison is about outlines. The counts are checked first so that names
        // and glyphs pair up.
        const std::vector<std::string> names = NamesOf(expected);
        ASSERT_EQ(names.size(), kFaceGlyphs[face]);
        ASSERT_EQ(font.glyphs.size(), names.size());
        EXPECT_EQ(FirstDifference(DumpGlyphs(font, names), expected), "");
        EXPECT_EQ(font.info.familyName, "DejaVu Sans");
        EXPECT_EQ(font.info.fullName, fullNames[face]);
        EXPECT_EQ(font.info.unitsPerEm, 2048);
    }
}

TEST(FontCollection, AFaceTheCollectionLacksOrADamagedHeaderIsRefused)
{
    const std::vector<uint8_t> good = ReadFile(TwoFaces().ttc);
    // Leaves room for the patches at bytes 8 and 16 and for the subtraction of 4 below.
    ASSERT_GT(good.size(), 100u);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t face;
    };
    std::vector<uint8_t> noFaces = good;
    // In a collection header the face count is at byte 8 and the 32-bit face offsets start at byte
    // 12, so face 1 has its offset at byte 16.
    Put32(noFaces, 8, 0);
    std::vector<uint8_t> countPastEnd = good;
    // At four bytes per offset this count needs 0x40000000 * 4 = 0x100000000 bytes, which is 0 in
    // 32 bits, so a size check done in 32 bits would let it through.
    Put32(countPastEnd, 8, 0x40000000);
    std::vector<uint8_t> facePastEnd = good;
    // Face 1 now starts four bytes before the end: its version tag fits, the rest of its 12-byte
    // table header does not.
    Put32(facePastEnd, 16, uint32_t(good.size()) - 4);
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 12);
    const Case cases[] = {
        {"a third face", good, 2},
        {"a negative face", good, -1},
        {"no faces", noFaces, 0},
        {"a count the file cannot hold", countPastEnd, 0},
        {"a face whose offset table runs past the end", facePastEnd, 1},
        {"the header without its offsets", headerOnly, 0},
    };
    for (const Case& c : cases) {
        FONT font(1);
        EXPECT_EQ(Import(c.bytes, c.face, font), kOTErrDirectory) << c.what;
        EXPECT_EQ(font.GetGlyphCount(), 0) << c.what;
        // A sentinel: a refused extraction must leave the caller's buffer as it was, neither
        // cleared nor half written.
        std::vector<uint8_t> out = {1, 2, 3};
        EXPECT_FALSE(ExtractCollectionFace(c.bytes, c.face, out)) << c.what;
        EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3})) << c.what;
    }
    // The first face of a collection whose second is damaged still reads.
    FONT font(1);
    // The same bytes are refused for face 1 above, so an offset has to be judged when its own face
    // is asked for.
    EXPECT_EQ(Import(facePastEnd, 0, font), 0);
    EXPECT_EQ(font.GetGlyphCount(), int32_t(kFaceGlyphs[0]));
    std::vector<uint8_t> alone;
    EXPECT_TRUE(ExtractCollectionFace(facePastEnd, 0, alone));
}

TEST(FontCollection, AFaceWrittenAloneHoldsTheFacesTablesAsFontToolsReadsThem)
{
    const Collection& c = TwoFaces();
    const std::vector<uint8_t> bytes = ReadFile(c.ttc);
    for (int32_t face = 0; face < 2; ++face) {
        std::vector<uint8_t> alone;
        ASSERT_TRUE(ExtractCollectionFace(bytes, face, alone)) << face;
        EXPECT_FALSE(IsFontCollection(alone));
        const std::filesystem::path out = c.dir / ("alone" + std::to_string(face) + ".ttf");
        ASSERT_TRUE(WriteFile(out, alone));
        // fontTools: the same tables with the same bytes as the face in the
        // collection, and a file whose checksums hold.
        const std::string script =
            "import sys\n"
            "from fontTools.ttLib import TTFont\n"
            "a = TTFont(sys.argv[1], fontNumber=int(sys.argv[3]))\n"
            "b = TTFont(sys.argv[2], checkChecksums=2)\n"
            "assert sorted(a.reader.keys()) == sorted(b.reader.keys()), (a.reader.keys(), b.reader.keys())\n"
            "for tag in a.reader.keys():\n"
            "    if tag != 'head':\n"
            "        assert a.reader[tag] == b.reader[tag], tag\n"
            "ha, hb = a['head'], b['head']\n"
            "for f in ('unitsPerEm', 'xMin', 'yMin', 'xMax', 'yMax', 'macStyle', 'indexToLocFormat'):\n"
            "    assert getattr(ha, f) == getattr(hb, f), f\n"
            "print('same')\n";
        // The script compares 'head' by field because its checksum adjustment depends on the whole
        // file and so changes when a face gets a file of its own. With checkChecksums=2 fontTools
        // raises an error on a bad checksum instead of warning.
        const std::filesystem::path py = c.dir / "compare.py";
        ASSERT_TRUE(WriteFile(py, std::vector<uint8_t>(script.begin(), script.end())));
        std::string said;
        // A failed assert in the script prints its traceback to stderr; 2>&1 brings it into said,
        // which the failure message shows.
        EXPECT_EQ(RunCommand(std::string(kPython) + " " + Quote(py) + " " + Quote(c.ttc) + " " + Quote(out) + " " +
                                 std::to_string(face) + " 2>&1",
                             &said),
                  0)
            << said;
        EXPECT_EQ(said, "same\n") << face;
    }
}
