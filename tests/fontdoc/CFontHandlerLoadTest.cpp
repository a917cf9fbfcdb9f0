// Loading, locating moved files, unloading and the stream form of font handlers.
#include "tests/fontdoc/CFontHandlerTestFixture.h"

#include <fstream>

#include "core/Errors.h"
#include "core/LHandleStream.h"
#include "fontdoc/CFamilyDocument.h"
#include "formats/CBDFConverter.h"
#include "formats/CPQBConverter.h"
#include "outline/bridge/COutlineFont.h"

using namespace handlertest;

namespace
{
// The outline tests read this system file and fail, rather than skip, when it is absent.
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Reading moves the stream's position, so a caller that goes on to read the stream must first set
// the position back to 0, as the round-trip tests do.
std::vector<uint8_t> StreamBytes(LStream& stream)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.GetLength()));
    stream.SetPosition(0);
    if (!bytes.empty())
        stream.ReadBlock(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}

// Replaces the content with the first count bytes and rewinds, so that a handler built from the
// stream next starts at byte 0. count must not exceed bytes.size().
void Fill(LHandleStream& stream, const std::vector<uint8_t>& bytes, size_t count)
{
    // Without this, a short prefix written over longer content would leave the old tail behind it,
    // and the stream would not be cut where the test says.
    stream.SetLength(0);
    stream.SetPosition(0);
    if (count)
        stream.WriteBlock(bytes.data(), static_cast<int32_t>(count));
    stream.SetPosition(0);
}
} // namespace

TEST_F(HandlerFixture, LocatingAMovedFileAsksUntilAFontFileIsChosen)
{
    const fs::path font = mDir / "moved.bdf";
    std::unique_ptr<CBmpFont> source(MakeFont("Moved"));
    CBDFConverter writer;
    ASSERT_EQ(writer.ExportFont(font, *source), 0);
    const fs::path image = mDir / "picture.png";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Load reads it.
    std::ofstream(image, std::ios::binary) << "\x89PNG\r\n\x1a\n not a font";

    auto project = std::make_unique<CFamilyDocument>(&mManager, fs::path(), kTypeNone);
    const fs::path missing = mDir / "gone" / "old.pqb";
    CFontHandler* h =
        mTable->FindOrCreateHandler("", SFontLocation(missing, 7, 3, 0), kTypePQB, 12, 1, false, nullptr);
    h->AddProjectRef(project.get());
    EXPECT_FALSE(project->IsModified());

    // The answers are used in this order: the first question gets the image, the repeated question
    // gets the font.
    mServices.locateAnswers = {image, font};
    ASSERT_TRUE(h->Load(true));
    // The image is refused with its message and the dialog comes again, for the same missing file.
    ASSERT_EQ(mApp.messages.size(), 1u);
    EXPECT_EQ(mApp.messages[0], "Unknown file format.\nPixmarque doesn't know how to handle it.");
    EXPECT_EQ(mApp.captions[0], kStrCaption);
    EXPECT_EQ(mApp.styles[0], kMbIconStop);
    EXPECT_EQ(mServices.locateAsked, (std::vector<fs::path>{missing, missing}));
    // Relocated: path and format follow the chosen file, the IDs stay, the project must save it.
    EXPECT_EQ(h->GetLocation().path, font);
    EXPECT_EQ(h->GetLocation().secondaryId, 7);
    EXPECT_EQ(h->GetLocation().fontId, 3);
    EXPECT_EQ(h->GetTypeCode(), kTypeBDF);
    EXPECT_EQ(h->GetLoadedFont()->GetNaming().FAMILY_NAME, "Moved");
    EXPECT_TRUE(project->IsModified());
    // This is the handler's last project and no document is attached, so h is deleted here and
    // must not be used afterwards.
    h->RemoveProject(project.get());
}

// No locate answers are queued, so the dialog counts as cancelled the first time it is asked. The
// failure is then reported through the string passed in, not in a message box.
TEST_F(HandlerFixture, CancellingTheLocateDialogFailsWithoutMessage)
{
    const fs::path missing = mDir / "nowhere.bdf";
    CFontHandler* h = mTable->FindOrCreateHandler("Gone", SFontLocation(missing, -1, 5, 0), kTypeBDF, 12, 1, false,
                                                  nullptr);
    std::string errors;
    EXPECT_FALSE(h->EnsureLoaded(&errors));
    EXPECT_TRUE(mApp.messages.empty());
    EXPECT_EQ(mServices.locateAsked.size(), 1u);
    EXPECT_EQ(errors, "Cannot find the font file '" + missing.string() + "'\n");
    // With a document attached the line names the font.
    FakeFontDocument doc(h);
    errors.clear();
    EXPECT_FALSE(h->EnsureLoaded(&errors));
    EXPECT_EQ(errors, "Cannot load the font 'Gone' (ID=5) from the file '" + missing.string() + "'\n");
    // The document is on the stack. Both sides of the link are cut before it is destroyed, because
    // a handler in no project is deleted together with its document.
    doc.handler = nullptr;
    h->SetDocument(nullptr);
}

TEST_F(HandlerFixture, ReleaseKeepsTheFontWhileADocumentIsAttached)
{
    const fs::path path = mDir / "file.bdf";
    std::unique_ptr<CBmpFont> source(MakeFont("OnDisk"));
    CBDFConverter writer;
    ASSERT_EQ(writer.ExportFont(path, *source), 0);
    CFontHandler* h = mTable->FindOrCreateHandler("", SFontLocation(path, -1, -1, 0), kTypeBDF, 12, 1, false, nullptr);
    ASSERT_TRUE(h->Load(false));

    // Released with storing: the edit survives in the temporary stream.
    h->GetLoadedFont()->GetNaming().FAMILY_NAME = "Edited";
    // The argument asks for storing: the font object goes, but its content moves to a temporary
    // stream, which is why the handler remains available.
    EXPECT_NE(h->ReleaseFont(true), 0);
    EXPECT_FALSE(h->IsLoaded());
    EXPECT_TRUE(h->HasTempStream());
    EXPECT_TRUE(h->IsAvailable());
    ASSERT_TRUE(h->Load(false));
    // The file on disk still says "OnDisk", so this name has to come from the temporary stream.
    EXPECT_EQ(h->GetLoadedFont()->GetNaming().FAMILY_NAME, "Edited");

    // With a document: nothing is released.
    auto* doc = new FakeFontDocument(h);
    const CBmpFont* font = h->GetLoadedFont();
    EXPECT_NE(h->ReleaseFont(true), 0);
    EXPECT_EQ(h->GetLoadedFont(), font);
    delete doc; // the handler is in no project: it goes with its document
    EXPECT_FALSE(IsListed(h));
}

TEST_F(HandlerFixture, TakeAndSetFontsAndTheOutlineKind)
{
    CFontHandler* h = CFontHandler::CreateForFont(MakeFont(), false);
    EXPECT_EQ(h->GetTypeCode(), kTypePQB);
    EXPECT_FALSE(h->HasFilePath());
    EXPECT_EQ(h->GetName(), "12 Pixels");
    // Taking hands ownership to the caller and leaves the handler unloaded, so a second take gives
    // null. SetFont takes ownership back, hence the release() below.
    std::unique_ptr<CBmpFont> taken(h->TakeBitmapFont());
    ASSERT_TRUE(taken);
    EXPECT_FALSE(h->IsLoaded());
    EXPECT_EQ(h->TakeBitmapFont(), nullptr);
    h->SetFont(taken.release());
    EXPECT_TRUE(h->IsLoaded());

    // A font document is made when asked.
    CFontHandler* withDoc = CFontHandler::CreateForFont(MakeFont(), true);
    EXPECT_EQ(mServices.documentsMade, 1);
    EXPECT_TRUE(withDoc->HasDocument());

    if (!fs::exists(kDejaVu))
        GTEST_FAIL() << "DejaVu fonts are not installed";
    auto* outline = new COutlineFont(kDejaVu, COutlineFont::kKindSfnt);
    ASSERT_TRUE(outline->HasData());
    // The handler takes over the outline font. The location is passed with kind 0, yet it must
    // report an outline afterwards.
    auto* o = new CFontHandler(outline, SFontLocation(kDejaVu, -1, -1, 0), 0x73666E74);
    EXPECT_TRUE(o->GetLocation().IsOutline());
    EXPECT_EQ(o->GetName(), "Outline");
    EXPECT_TRUE(o->IsLoaded());
    EXPECT_EQ(o->GetOutlineFont(), outline);
    EXPECT_EQ(o->TakeBitmapFont(), nullptr);
    // Unloaded into the temporary stream and back.
    o->UnloadFont();
    EXPECT_FALSE(o->IsLoaded());
    ASSERT_TRUE(o->Load(false));
    EXPECT_EQ(o->GetOutlineFont()->GetBytes().size(), fs::file_size(kDejaVu));
    // Outline fonts are not edited in font documents.
    EXPECT_EQ(o->OpenDocument(), nullptr);
    ASSERT_EQ(mApp.messages.size(), 1u);
    EXPECT_EQ(mApp.messages[0],
              "Pixmarque cannot edit outline fonts. Use Kerovia or Quenlark applications instead.");
}

TEST_F(HandlerFixture, StreamFormRoundTripsInBothByteOrders)
{
    for (const bool swap : {false, true})
    {
        SCOPED_TRACE(swap ? "swapped" : "native");
        CBmpFont* font = MakeFont("Streamed");
        font->SetDepth(4);
        font->SetDefaultColorTable();
        CFontHandler* h = CFontHandler::CreateForFont(font, false);
        h->SetName("Pasted font");
        LHandleStream stream;
        stream.SetSwapBytes(swap);
        h->WriteToStream(stream);
        // Written means released; a font that lived only in memory is kept aside.
        EXPECT_FALSE(h->IsLoaded());
        ASSERT_TRUE(h->Load(false));
        EXPECT_EQ(h->GetLoadedFont()->GetGlyphCount(), 3);

        const std::vector<uint8_t> bytes = StreamBytes(stream);
        // The pixel size checked below ends at byte 16: 4 length bytes, 11 name bytes, then bytes
        // 15 and 16. At least 17 bytes are needed for the indexing.
        ASSERT_GT(bytes.size(), 16u);
        // The name leads: 32-bit length, then its bytes.
        const uint32_t length = swap ? (uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 |
                                        uint32_t(bytes[2]) << 8 | bytes[3])
                                     : (uint32_t(bytes[3]) << 24 | uint32_t(bytes[2]) << 16 |
                                        uint32_t(bytes[1]) << 8 | bytes[0]);
        // "Pasted font" has 11 characters. The length is stored as 0B 00 00 00 in native order on
        // a little-endian machine and as 00 00 00 0B when swapped.
        EXPECT_EQ(length, 11u);
        // Pixel size 12 and depth 4 after the name, in the stream's byte order.
        const size_t at = 4 + 11;
        // With 12 pixels the two bytes are 0C 00 in native order and 00 0C when swapped.
        const uint16_t size = swap ? uint16_t(bytes[at] << 8 | bytes[at + 1]) : uint16_t(bytes[at + 1] << 8 | bytes[at]);
        EXPECT_EQ(size, 12);

        stream.SetPosition(0);
        auto* back = new CFontHandler(stream);
        EXPECT_EQ(back->GetName(), "Pasted font");
        EXPECT_EQ(back->GetPixelSize(), 12);
        EXPECT_EQ(back->GetDepth(), 4);
        EXPECT_EQ(back->GetTypeCode(), 0u); // no converter has the stream's code
        ASSERT_TRUE(back->IsLoaded());
        EXPECT_EQ(back->GetLoadedFont()->GetGlyphCount(), 3);
        EXPECT_EQ(back->GetLoadedFont()->GetDepth(), 4);
        EXPECT_EQ(back->GetLoadedFont()->GetNaming().FAMILY_NAME, "Streamed");
        // The new handler is listed in the table, which deletes the handlers it still lists when
        // it goes, so back is not deleted here.
        EXPECT_TRUE(IsListed(back));
    }
}

TEST_F(HandlerFixture, StreamFormOfAnOutlineHandler)
{
    if (!fs::exists(kDejaVu))
        GTEST_FAIL() << "DejaVu fonts are not installed";
    auto* h = new CFontHandler(new COutlineFont(kDejaVu, COutlineFont::kKindSfnt),
                               SFontLocation(kDejaVu, -1, -1, kLocationOutlineSfnt), 0x73666E74);
    LHandleStream stream;
    h->WriteToStream(stream);
    stream.SetPosition(0);
    auto* back = new CFontHandler(stream);
    EXPECT_EQ(back->GetName(), "Outline");
    EXPECT_EQ(back->GetLocation().kind, kLocationOutlineSfnt);
    EXPECT_EQ(back->GetPixelSize(), 0);
    EXPECT_EQ(back->GetDepth(), 0);
    ASSERT_TRUE(back->IsLoaded());
    ASSERT_TRUE(back->GetOutlineFont());
    std::ifstream in(kDejaVu, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back->GetOutlineFont()->GetBytes(), original);
}

TEST_F(HandlerFixture, HostileStreamsAreRefusedWithoutAHandler)
{
    CFontHandler* h = CFontHandler::CreateForFont(MakeFont("Hostile", 2), false);
    LHandleStream stream;
    h->WriteToStream(stream);
    const std::vector<uint8_t> bytes = StreamBytes(stream);
    const int32_t handlers = mTable->GetCount();

    // Every truncation is an error; none leaves a handler behind.
    LHandleStream cut;
    for (size_t n = 0; n < bytes.size(); ++n)
    {
        Fill(cut, bytes, n);
        // The destructor of an object whose constructor throws is not run, so anything entered in
        // the table before the failure has to be undone during construction.
        EXPECT_ANY_THROW({ CFontHandler damaged(cut); }) << "prefix of " << n << " bytes";
    }
    EXPECT_EQ(mTable->GetCount(), handlers);

    // Bad flags and lengths.
    struct Case
    {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    // The stream is in native order, so bytes[0] is the low byte of the name length and is enough
    // for a short name. With the 9 characters of "12 Pixels" the flags are at 4 + 9 + 2 + 2 = 17,
    // 18 and 19; the two 2s are the pixel size and the depth.
    const size_t flags = 4 + bytes[0] + 2 + 2; // gray flag, then has-font, then outline flag
    // Offset 3 is the high byte of the length: 0x7F there claims more than two billion name bytes.
    const Case cases[] = {
        {"gray flag 2", flags, 2},
        {"has-font flag 7", flags + 1, 7},
        {"outline flag 2", flags + 2, 2},
        {"name length past the end", 3, 0x7F},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bad = bytes;
        bad[c.offset] = c.value;
        Fill(cut, bad, bad.size());
        EXPECT_ANY_THROW({ CFontHandler damaged(cut); }) << c.what;
    }
    // An outline flag with bytes that are no outline stream.
    std::vector<uint8_t> fake = bytes;
    fake[flags + 2] = 1;
    Fill(cut, fake, fake.size());
    EXPECT_ANY_THROW({ CFontHandler damaged(cut); });
    EXPECT_EQ(mTable->GetCount(), handlers);

    // The same bytes, untouched, still read.
    Fill(cut, bytes, bytes.size());
    // This succeeds on the stream object that carried the damaged data, so the refusals come from
    // the bytes and not from the way the stream is refilled.
    CFontHandler good(cut);
    EXPECT_EQ(good.GetLoadedFont()->GetGlyphCount(), 2);
}
