// The offered Lumiglyph operations: external pictures attached to "system"
// pictures, PNG files read by name, the element matcher and the base64 helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "lumiglyph/LgElementMatcher.h"
#include "lumiglyph/LgExternalPictures.h"
#include "lumiglyph/LgMime.h"
#include "lumiglyph/xml/XmlInputBuffer.h"
#include "lumiglyph/xml/XmlReader.h"
#include "lumiglyph/xml/XmlStreams.h"
#include "tests/common/RunCommand.h"

namespace fs = std::filesystem;

namespace {

// Gives pixels to pictures that a font merely names: a PNG file is decoded by name, or a picture
// is attached by public id from a stream or by external path from a buffer. Attaching goes through
// the manager's images in order and fills the first one that waits, setting its pixels and
// loadState. Failed reads and attachments leave their target as it was. The later tests take the
// base64 helpers and the element matcher, whose events are recorded as a list of words. The
// process id in file names keeps parallel runs apart.
fs::path TempPath(const std::string& name)
{
    return fs::temp_directory_path() / ("pm_lgext_" + std::to_string(::getpid()) + "_" + name);
}

// A 3 x 2 picture written by ImageMagick: red, green, blue over white, black,
// half-transparent grey (alpha 127 as ImageMagick rounds it).
fs::path ImageMagickPng()
{
    const fs::path png = TempPath("im.png");
    // Lime is the colour name for full green, 0, 255, 0. The PNG32 prefix asks for eight-bit RGBA
    // whatever the colours in the picture would allow.
    const std::string cmd = "/usr/bin/convert -size 3x2 xc:none -fill red -draw 'point 0,0' -fill lime -draw "
                            "'point 1,0' -fill blue -draw 'point 2,0' -fill white -draw 'point 0,1' -fill black "
                            "-draw 'point 1,1' -fill 'rgba(128,128,128,0.5)' -draw 'point 2,1' PNG32:'" +
                            png.string() + "'";
    // A fatal ASSERT needs a function that returns void, so this one uses EXPECT and returns the
    // path in any case.
    EXPECT_EQ(0, pmtest::RunCommand(cmd)) << "ImageMagick (imagemagick) is needed";
    return png;
}

lgPhotoImage SystemPicture(const std::string& publicId, const std::string& path, int32_t state)
{
    // The loadState that counts as waiting depends on the way in: the public id test fills
    // pictures at 0, the path test fills those at 1 and 2 and passes over 0.
    lgPhotoImage p;
    p.embedded = false;
    p.publicId = publicId;
    p.externalPath = path;
    p.loadState = state;
    return p;
}

std::vector<uint8_t> FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The iterators read the raw bytes to the end of the file; a file that does not open gives an
    // empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(LgExternalPicturesTest, ReadPngFileDecodesImageMagickPixelsAsBgra)
{
    const fs::path png = ImageMagickPng();
    lgPicture picture;
    ASSERT_TRUE(ReadPngFile(png, picture));
    ASSERT_EQ(picture.width, 3);
    ASSERT_EQ(picture.height, 2);
    // Four bytes a pixel in the order blue, green, red, alpha, with the top row first and no
    // padding: red is 0, 0, 255, 255. The grey keeps 128 in its colours, so they are not
    // multiplied by alpha.
    const std::vector<uint8_t> expected = {0, 0, 255, 255,   0, 255, 0, 255,   255, 0, 0, 255,
                                           255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 127};
    EXPECT_EQ(picture.pixels, expected);
    fs::remove(png);
}

TEST(LgExternalPicturesTest, ReadPngFileRefusesMissingDamagedAndEmptyFiles)
{
    lgPicture picture;
    // Known pixels go in first, so that a read which gives up halfway would show.
    picture.width = 1;
    picture.height = 1;
    picture.pixels = {1, 2, 3, 4};
    EXPECT_FALSE(ReadPngFile(TempPath("missing.png"), picture));

    const fs::path png = ImageMagickPng();
    std::vector<uint8_t> bytes = FileBytes(png);
    const fs::path cut = TempPath("cut.png");
    // Half of the file still begins with a proper PNG signature, so the failure has to come from
    // the contents. The temporary stream closes at the end of the statement, before the file is
    // read.
    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size() / 2));
    EXPECT_FALSE(ReadPngFile(cut, picture));
    // Opening with trunc leaves a file of zero bytes.
    std::ofstream(cut, std::ios::binary | std::ios::trunc).flush();
    EXPECT_FALSE(ReadPngFile(cut, picture));
    // A failed read leaves the buffer as it was.
    EXPECT_EQ(picture.width, 1);
    EXPECT_EQ(picture.pixels, (std::vector<uint8_t>{1, 2, 3, 4}));
    fs::remove(png);
    fs::remove(cut);
}

TEST(LgExternalPicturesTest, AttachByPublicIdFillsTheFirstWaitingSystemPicture)
{
    const std::vector<uint8_t> bytes = FileBytes(ImageMagickPng());
    lgPhotoGlyphManager manager;
    lgPhotoImage embedded;
    embedded.publicId = "logo"; // embedded: never attached
    manager.images.push_back(embedded);
    lgPhotoImage loaded = SystemPicture("logo", "", 0);
    loaded.pixels.width = loaded.pixels.height = 1;
    loaded.pixels.pixels = {9, 9, 9, 9}; // has pixels already
    manager.images.push_back(loaded);
    manager.images.push_back(SystemPicture("other", "", 0));
    manager.images.push_back(SystemPicture("logo", "", 0));
    manager.images.push_back(SystemPicture("logo", "", 0));

    // Image 0 is embedded, 1 has pixels and 2 has another id, so 3 is the first that fits. One
    // call fills one picture, and 4 stays empty.
    MemoryInputStream stream(bytes.data(), bytes.size());
    ASSERT_TRUE(AttachPictureByPublicId(manager, "logo", stream));
    EXPECT_TRUE(manager.images[0].pixels.Empty());
    EXPECT_EQ(manager.images[1].pixels.pixels, (std::vector<uint8_t>{9, 9, 9, 9}));
    EXPECT_TRUE(manager.images[2].pixels.Empty());
    EXPECT_EQ(manager.images[3].pixels.width, 3);
    EXPECT_EQ(manager.images[3].loadState, kLgPictureFromExternal);
    EXPECT_TRUE(manager.images[4].pixels.Empty());

    // The first stream has been read, so this call gets a new one over the same bytes.
    MemoryInputStream none(bytes.data(), bytes.size());
    EXPECT_FALSE(AttachPictureByPublicId(manager, "absent", none));
    // Bytes that are no PNG leave the picture waiting.
    const std::string junk = "not a picture at all";
    MemoryInputStream bad(junk.data(), junk.size());
    // With image 3 filled, image 4 is now the one that matches, so the call gets as far as
    // decoding and fails there.
    EXPECT_FALSE(AttachPictureByPublicId(manager, "logo", bad));
    EXPECT_TRUE(manager.images[4].pixels.Empty());
    EXPECT_EQ(manager.images[4].loadState, 0);
}

TEST(LgExternalPicturesTest, AttachByExternalPathTakesOverTheBuffer)
{
    lgPhotoGlyphManager manager;
    manager.images.push_back(SystemPicture("", "a.png", 0)); // not waiting
    manager.images.push_back(SystemPicture("", "a.png", 2));
    manager.images.push_back(SystemPicture("", "a.png", 1));

    lgPicture buffer;
    buffer.width = 2;
    buffer.height = 1;
    buffer.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    // The pixels change hands here: the picture gets them and the buffer is left with no size and
    // no bytes.
    ASSERT_TRUE(AttachPictureByExternalPath(manager, "a.png", buffer));
    EXPECT_TRUE(manager.images[0].pixels.Empty());
    const lgPhotoImage& p = manager.images[1];
    EXPECT_EQ(p.pixels.width, 2);
    EXPECT_EQ(p.pixels.pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(p.loadState, kLgPictureFromExternal);
    // The path is cleared on attaching, so "a.png" no longer leads to this picture.
    EXPECT_TRUE(p.externalPath.empty());
    EXPECT_TRUE(buffer.Empty());
    EXPECT_TRUE(buffer.pixels.empty());

    lgPicture other;
    other.width = other.height = 1;
    other.pixels = {1, 1, 1, 1};
    EXPECT_FALSE(AttachPictureByExternalPath(manager, "b.png", other));
    EXPECT_EQ(other.width, 1); // untouched when nothing waits for it
    // The same path now reaches the next picture that waits, image 2.
    ASSERT_TRUE(AttachPictureByExternalPath(manager, "a.png", other));
    EXPECT_EQ(manager.images[2].loadState, kLgPictureFromExternal);
}

TEST(LgExternalPicturesTest, MoveAndFillPicture)
{
    lgPicture source;
    source.width = 1;
    source.height = 2;
    source.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    lgPicture target;
    target.width = 5;
    target.height = 5;
    // 5 x 5 pixels of four bytes make 100. The move has to replace them, leaving 1 x 2 x 4 = 8
    // bytes.
    target.pixels.assign(100, 7);
    MovePicture(target, source);
    EXPECT_EQ(target.width, 1);
    EXPECT_EQ(target.height, 2);
    EXPECT_EQ(target.pixels.size(), 8u);
    EXPECT_TRUE(source.Empty());
    EXPECT_TRUE(source.pixels.empty());
    // The fill sets each byte, alpha included, and keeps the size.
    FillPicture(target, 0xAB);
    EXPECT_EQ(target.pixels, std::vector<uint8_t>(8, 0xAB));
}

TEST(LgExternalPicturesTest, Base64ValueAndHeaderTokens)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // The position in the alphabet is the value: A is 0, a is 26, the digit 0 is 52 and the slash
    // is 63.
    for (size_t i = 0; i < alphabet.size(); ++i)
        EXPECT_EQ(Base64Value(alphabet[i]), static_cast<int>(i)) << alphabet[i];
    // Padding has a value of its own, apart from the -1 of characters outside the alphabet.
    EXPECT_EQ(Base64Value('='), -2);
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    // The last byte, 0x80, is negative where char is signed.
    for (char c : std::string(" -_.\n\t*\0\x80", 9))
        EXPECT_EQ(Base64Value(c), -1) << static_cast<int>(c);

    std::string header = "Content-Type: image/png; name=a_b~c.png";
    ClearNonTokenCharacters(header);
    // Separators become zero bytes in place and the length stays: colon and blank give two, the
    // equals sign one, while slash, underscore, tilde, hyphen and dot remain. The size minus 1
    // drops the literal's closing zero and keeps the inner ones.
    const char expected[] = "Content-Type\0\0image/png\0\0name\0a_b~c.png";
    EXPECT_EQ(header, std::string(expected, sizeof expected - 1));

    lgMimeDecoder decoder;
    // The byte goes in as it is, without base64 decoding.
    EXPECT_TRUE(decoder.AppendByte(0x42));
    EXPECT_EQ(decoder.Output(), std::vector<uint8_t>{0x42});
}

// ---- the element matcher

struct MatcherRun
{
    std::vector<std::string> seen;
    int finalState = -1;
};

// Runs the matcher to its end. Next brings one event at a time and the Match calls ask what it is.
// AtAttribute is asked after MatchAttribute, so what it reports is an attribute with another name
// than id.
MatcherRun Match(const std::string& xml, const char* root)
{
    MemoryInputStream in(xml.data(), xml.size());
    XmlInputBuffer buffer(in);
    XmlReader reader(buffer);
    lgElementMatcher m(reader, root);
    MatcherRun run;
    while (m.Next()) {
        if (m.MatchAttribute("id"))
            run.seen.push_back("id=" + XmlValueToText(reader.CurrentValue()));
        else if (m.MatchElement("name")) {
            // The matcher stops at the element itself, so the shared reader is moved on to its
            // text. SkipElement then leaves the element, and the matcher can go on behind it.
            reader.Next();
            run.seen.push_back("name:" + XmlValueToText(reader.CurrentValue()));
            reader.SkipElement();
        } else if (m.MatchText())
            run.seen.push_back("text");
        else if (m.AtAttribute())
            run.seen.push_back("other attribute");
    }
    run.finalState = m.GetState();
    return run;
}

TEST(LgElementMatcherTest, MatchesAttributesAndChildrenSkippingTheRest)
{
    // The name inside skip is not reported: children of the root are matched, and one that is not
    // asked for is passed over with all it holds.
    const MatcherRun run = Match("<?xml version=\"1.0\"?><font id=\"7\" size=\"3\"><skip><name>x</name></skip>"
                                 "<name>Serif</name></font>",
                                 "font");
    EXPECT_EQ(run.seen, (std::vector<std::string>{"id=7", "other attribute", "name:Serif"}));
    EXPECT_EQ(run.finalState, lgElementMatcher::kFinished);
}

TEST(LgElementMatcherTest, FailsOnAWrongRootAndOnAChildMetTwice)
{
    EXPECT_TRUE(Match("<glyph id=\"1\"/>", "font").seen.empty());
    const MatcherRun twice = Match("<font><name>a</name><name>b</name><name>c</name></font>", "font");
    // The second name ends the matching, so the third is not seen either. The state is kFinished
    // as after a full match, so the state alone does not tell the two apart.
    EXPECT_EQ(twice.seen, (std::vector<std::string>{"name:a"}));
    EXPECT_EQ(twice.finalState, lgElementMatcher::kFinished);
}

} // namespace
