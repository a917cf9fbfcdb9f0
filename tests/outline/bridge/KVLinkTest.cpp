// The link to the outline editor against a fake editor of our own: the exact
// request bytes of each command (those the exports and the import send and
// the editor's further ones), the handshake and its refusals, a silent
// editor, and replies that are short, too long or malformed.
#include <chrono>
#include <filesystem>
#include <functional>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/KVClient.h"
#include "outline/bridge/KVLinkCommands.h"
#include "outline/bridge/KVLinkExtraCommands.h"
#include "outline/bridge/KVLinkGlyph.h"
#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPH.h"
#include "tests/common/FakeKeroviaEditor.h"
#include "tests/common/FakeKeroviaFonts.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// Builds expected requests from 32-bit values with the same KVRequest class that the commands use.
// The cases written out as single bytes are therefore the ones that pin down the byte order, such
// as 8, 0, 0, 0 for the code 8.
Bytes Ints(std::initializer_list<int32_t> values)
{
    KVRequest r;
    for (int32_t v : values)
        r.Int32(v);
    return r.Data();
}

// A glyph record as the editor sends it: masters, engine record, no image,
// no keyed values, 16-bit Unicode values, then the box.
void WriteReceivedGlyph(const GLYPH& glyph, KVRequest& r, std::initializer_list<int16_t> box)
{
    r.Int16(static_cast<int16_t>(glyph.masters));
    BYTESTREAM s;
    s.InitAlloc(256);
    s.growable = 1;
    glyph.Write(s);
    // The position after writing is the record's length. It goes out ahead of the bytes so that
    // the reader knows where the next field starts.
    r.Int32(s.Tell());
    r.Bytes(s.start, static_cast<size_t>(s.Tell()));
    r.Int32(0);
    r.Int16(0);
    // The count and the values are 16 bits each here, while a glyph sent to the editor carries
    // 32-bit values, as AGlyphRecordEndsWithItsUnicodeValues shows.
    r.Int16(static_cast<int16_t>(glyph.GetUnicodeCount()));
    for (int32_t i = 0; i < glyph.GetUnicodeCount(); ++i)
        r.Int16(static_cast<int16_t>(glyph.GetUnicode(i)));
    for (int16_t v : box)
        r.Int16(v);
}

// Opens a link for the length of a scope. The result is kept in opened instead of being asserted,
// because some tests expect the opening to fail. KVLinkOpen can hand out a handle even when it
// fails, so the destructor closes whatever handle there is.
struct Link
{
    KVLinkHandle* handle = nullptr;
    int opened = -1;
    Link() { opened = KVLinkOpen(0, nullptr, 0, &handle); }
    ~Link()
    {
        if (handle)
            KVLinkClose(handle);
    }
};

// Answers every command with 9999 and the results a test expects of it.
Bytes DefaultAnswer(const Bytes& request)
{
    // The numbers are picked to be recognised later: the new font is 3, the replaced glyph 77, the
    // stored one 41 and the block 5, and the tests look for these in their outputs.
    switch (FakeKeroviaEditor::CodeOf(request))
    {
    case 8: return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Int32(2); });
    case 12: return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Int32(3); });
    case 17: return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Int32(2); });
    case 13: return FakeKeroviaEditor::Ok([](KVRequest& r) { r.String("Quire Sans"); });
    // One byte says whether the editor can replace glyphs. KVLinkReplaceGlyphs asks for it first
    // and goes on because it is 1; ReplacingStopsWhenTheEditorCannotReplace answers 0.
    case 26: return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Byte(1); });
    case 25:
        return FakeKeroviaEditor::Ok([](KVRequest& r) {
            r.Int32(1);
            r.Int32(77);
        });
    case 3:
        // The leading 1 is the number of answers; an index and a name follow for each glyph that
        // was sent.
        return FakeKeroviaEditor::Ok([](KVRequest& r) {
            r.Int32(1);
            r.Int32(41);
            r.String("A.alt");
        });
    case 29:
        // A 16-bit value stands before the block index, so the index starts two bytes after the
        // status and not four.
        return FakeKeroviaEditor::Ok([](KVRequest& r) {
            r.Int16(0);
            r.Int32(5);
        });
    default: return FakeKeroviaEditor::Ok();
    }
}
// Takes the first part by value so that calls can be nested on temporaries to put together longer
// requests.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The record WriteLinkGlyph makes of a glyph, for the expected requests.
Bytes RecordOf(const GLYPH* glyph)
{
    // Uses the same writer as the commands, so tests built on it check what stands around the
    // glyph record and its place in the request, not the bytes inside it.
    KVRequest r;
    WriteLinkGlyph(glyph, r);
    return r.Data();
}

// The answers for the further commands, one successful reply for each, with the values
// RequestsAndResults looks for. Commands without a case get a bare success status.
Bytes ExtraAnswer(const Bytes& request)
{
    switch (FakeKeroviaEditor::CodeOf(request))
    {
    // Must be the index the test stores the glyph at: KVLinkStoreGlyph compares the two, and
    // RefusedAndMalformedReplies answers 8 to the same call and has it refused.
    case 1: return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Int32(7); });
    case 3:
        return FakeKeroviaEditor::Ok([](KVRequest& r) {
            r.Int32(1);
            r.Int32(41);
            r.String("A.alt");
        });
    case 4:
        // One index for each name asked for, in the same order; -1 stands for a name the font does
        // not have.
        return FakeKeroviaEditor::Ok([](KVRequest& r) {
            r.Int32(3);
            r.Int32(-1);
        });
    case 6: return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Int32(66); });
    case 9: return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Int32(99); });
    case 18:
        // The count comes first and then that many values, which the command returns in a block of
        // its own.
        return FakeKeroviaEditor::Ok([](KVRequest& r) {
            r.Int32(3);
            r.Int32(10);
            r.Int32(20);
            r.Int32(30);
        });
    case 19:
        return FakeKeroviaEditor::Ok([](KVRequest& r) {
            r.Int32(2);
            r.Int32(0x41);
            r.Int32(0x391);
        });
    case 23: return FakeKeroviaEditor::Ok([](KVRequest& r) { r.String("editor text"); });
    case 24:
        return FakeKeroviaEditor::Ok([](KVRequest& r) {
            for (int i = 0; i < 2; ++i)
            {
                r.String(i == 0 ? "one" : "two");
                // More than 16 bits on purpose: the test expects 5 and 6 in the results, so the
                // low half alone is kept.
                r.Int32(0x10005 + i);
                r.Int32(2);
                r.Byte(0xA0);
                r.Byte(static_cast<uint8_t>(0xB0 + i));
            }
        });
    default: return FakeKeroviaEditor::Ok();
    }
}
} // namespace

// Calls each command once and compares the bytes the editor received: the code, the arguments in
// order and a closing 32-bit zero, each integer with its low byte first. The outputs filled by the
// answers are compared at the end.
TEST(KVLink, RequestsCarryTheCodeTheArgumentsAndAClosingZero)
{
    // Made before the link, which needs an editor to open against, and destroyed after it.
    FakeKeroviaEditor editor(DefaultAnswer);
    Link link;
    ASSERT_EQ(0, link.opened);
    ASSERT_EQ(0, KVLinkPing(link.handle));

    int32_t count = 0, font = 0;
    char name[64] = {};
    const uint8_t block[3] = {0xAA, 0xBB, 0xCC};
    int32_t blockIndex = 0;
    struct Case
    {
        const char* what;
        std::function<int()> call;
        Bytes expected;
    } cases[] = {
        {"font count", [&] { return KVLinkGetFontCount(link.handle, &count); }, {8, 0, 0, 0, 0, 0, 0, 0}},
        {"new font", [&] { return KVLinkNewFont(link.handle, &font); }, Ints({12, 0})},
        {"number property", [&] { return KVLinkSetNumberProperty(link.handle, 2, 38, 0, 800); },
         Ints({16, 2, 38, 0, 800, 0})},
        {"string property",
         [&] { return KVLinkSetStringProperty(link.handle, 2, kKVStrFamilyName, 0, "Ab"); },
         {14, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'A', 'b', 0, 0, 0, 0}},
        {"get string", [&] { return KVLinkGetStringProperty(link.handle, 1, kKVStrFontName, 0, 64, name); },
         Ints({13, 1, 2, 0, 0})},
        {"end font", [&] { return KVLinkEndFont(link.handle, 3); }, Ints({11, 3, 0})},
        {"glyph count", [&] { return KVLinkGetGlyphCount(link.handle, 1, &count); }, Ints({17, 1, 0})},
        {"send block", [&] { return KVLinkSendBlock(link.handle, -1, 0, 1, 3, block, &blockIndex); },
         [] {
             // The three data bytes follow their length without padding, so the closing zero
             // starts at an odd offset. That is why this request cannot be built from 32-bit
             // values alone.
             Bytes b = Ints({29, -1, 0, 1, 3});
             b.insert(b.end(), {0xAA, 0xBB, 0xCC, 0, 0, 0, 0});
             return b;
         }()},
    };
    for (const Case& c : cases)
    {
        // Counted just before the call, so that earlier cases and the ping above do not matter and
        // the call must add exactly one request.
        const size_t before = editor.Requests().size();
        EXPECT_EQ(0, c.call()) << c.what;
        const auto requests = editor.Requests();
        ASSERT_EQ(before + 1, requests.size()) << c.what;
        EXPECT_EQ(c.expected, requests.back()) << c.what;
    }
    // Commands 8 and 17 both wrote this variable, and DefaultAnswer gives 2 to each of them.
    EXPECT_EQ(2, count);
    EXPECT_EQ(3, font);
    EXPECT_STREQ("Quire Sans", name);
    EXPECT_EQ(5, blockIndex);
}

// Looks at both ends of the glyph requests instead of the engine record in the middle: what stands
// before the record when storing and when replacing, and what follows it with and without a
// Unicode value.
TEST(KVLink, AGlyphRecordEndsWithItsUnicodeValues)
{
    FakeKeroviaEditor editor(DefaultAnswer);
    Link link;
    ASSERT_EQ(0, link.opened);
    KVGlyphList* list = nullptr;
    ASSERT_EQ(0, KVLinkNewGlyphList(&list));
    KVLinkGlyph* glyph = nullptr;
    ASSERT_EQ(0, KVLinkNewGlyph(&glyph));
    KVLinkAddUnicode(glyph, 0x41);
    KVLinkSetAdvance(glyph, 500);
    KVLinkAddMoveNode(glyph, KVPackPoint(0, 0));
    KVLinkAddLineNode(glyph, KVPackPoint(100, 0));
    KVLinkAddLineNode(glyph, KVPackPoint(100, 100));
    KVLinkAppendGlyph(list, glyph);

    ASSERT_EQ(0, KVLinkPutGlyphs(link.handle, 2, list, 1, 1, 1000));
    const Bytes request = editor.Requests().back();
    // code, font, flags, units, count, then the record: masters 1, ...
    const Bytes head = {3, 0, 0, 0, 2, 0, 0, 0, 1, 1, 0xE8, 0x03, 0, 0, 1, 0, 0, 0, 1, 0};
    // Keeps both slices within the request: the head is 20 bytes long and the tail 12. In the
    // head, E8 03 00 00 is 1000 with the low byte first.
    ASSERT_GT(request.size(), head.size() + 10);
    EXPECT_EQ(head, Bytes(request.begin(), request.begin() + static_cast<long>(head.size())));
    // ... no keyed values, one Unicode value 0x41, and the closing zero.
    const Bytes tail = {0, 0, 1, 0, 0x41, 0, 0, 0, 0, 0, 0, 0};
    // Read from the back: four closing zeros, 0x41 as a 32-bit value, the 16-bit count 1, and the
    // 16-bit count 0 of the keyed values, 4 + 4 + 2 + 2 = 12 bytes in all.
    EXPECT_EQ(tail, Bytes(request.end() - static_cast<long>(tail.size()), request.end()));
    // The editor's answer names the glyph and gives its index.
    EXPECT_EQ(41, glyph->index);
    // The answer is written into the caller's own glyph: it had no name when it was sent and now
    // carries the one the editor chose.
    EXPECT_STREQ("A.alt", glyph->glyph->name);

    // Replacing asks first whether the editor can, then sends the target.
    std::vector<int32_t> indexes;
    ASSERT_EQ(0, KVLinkReplaceGlyphs(link.handle, 2, 9, list, 0, 1, 1000, &indexes));
    EXPECT_EQ(std::vector<int32_t>{77}, indexes);
    const auto replaced = editor.Requests();
    ASSERT_GE(replaced.size(), 2u);
    // The question with command 26 is the last request but one and the replacing itself the last.
    EXPECT_EQ(Ints({26, 0}), replaced[replaced.size() - 2]);
    // The same layout as the head above, with the target glyph 9 between the font and the two
    // flags: 4 + 4 + 4 + 2 + 4 + 4 = 22 bytes up to the glyph count.
    const Bytes replaceHead = {25, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0, 0, 1, 0xE8, 0x03, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(replaceHead, Bytes(replaced.back().begin(), replaced.back().begin() + 22));

    // A glyph without Unicode values ends with a count of 0.
    glyph->glyph->ClearUnicodes();
    ASSERT_EQ(0, KVLinkPutGlyphs(link.handle, 2, list, 1, 1, 1000));
    const Bytes second = editor.Requests().back();
    const Bytes noUnicodes = {0, 0, 0, 0, 0, 0, 0, 0};
    // Eight zeros: two bytes for no keyed values, two for no Unicode values and the closing four.
    // The count is still sent when there is nothing to count.
    EXPECT_EQ(noUnicodes, Bytes(second.end() - 8, second.end()));
    // Frees the glyph handle along with the list's contents, so the test must not free it again;
    // the list itself goes with the next call.
    KVLinkFreeGlyphList(list);
    KVLinkDeleteList(list);
}

// Goes through the ways an opening can fail: nobody listening, then an editor whose handshake
// gives an answer the link does not accept. The error texts follow, including the one for an
// unknown code.
TEST(KVLink, OpeningFailsClearlyWithoutAnEditorOrWithAnotherVersion)
{
    {
        KVSetServerPath("/nonexistent/pm-kerovia-link");
        KVLinkHandle* handle = nullptr;
        EXPECT_EQ(kKVNoServer, KVLinkOpen(0, nullptr, 0, &handle));
        // Even a failed opening hands out a handle, which the caller has to close.
        ASSERT_NE(nullptr, handle);
        int32_t count = 0;
        // A half-open handle sends nothing; its commands fail.
        EXPECT_EQ(kKVNotResponding, KVLinkGetFontCount(handle, &count));
        EXPECT_EQ(0, KVLinkClose(handle));
        // The path outlives this block, so it is reset before the fake editor below is opened.
        KVSetServerPath({});
    }
    FakeKeroviaEditor editor(DefaultAnswer);
    for (int32_t answer : {0, 5, 2})
    {
        // Set before each opening, because the handshake is part of KVLinkOpen. None of the three
        // answers is accepted, and the Link closes its handle at the end of each round.
        editor.handshakeAnswer = answer;
        Link link;
        EXPECT_EQ(kKVWrongVersion, link.opened) << answer;
    }
    EXPECT_EQ(kKVNotResponding, KVLinkClose(nullptr));
    EXPECT_EQ(kKVNotResponding, KVLinkPing(nullptr));
    EXPECT_STREQ("Outline font editor is currently busy and cannot be accessed. Please try later.",
                 KVLinkErrorText(kKVBusy));
    // A code without a text of its own gets the text for an editor that does not respond.
    EXPECT_STREQ(KVLinkErrorText(kKVNotResponding), KVLinkErrorText(4711));
}

// An editor that accepts the link but does not answer commands must cost one time limit and not
// one for each command.
TEST(KVLink, ASilentEditorTimesOut)
{
    FakeKeroviaEditor editor(DefaultAnswer);
    // Opening still succeeds below, so the silence covers the commands and not the handshake.
    editor.silent = true;
    // The limit is not tied to a link, so the old one is kept and put back at the end for the
    // tests that follow.
    const int saved = KVGetLinkTimeout();
    KVSetLinkTimeout(200);
    Link link;
    ASSERT_EQ(0, link.opened);
    int32_t count = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kKVNotResponding, KVLinkGetFontCount(link.handle, &count));
    // Well short of the 30 s it would wait without the short limit, however
    // busy the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // The link is given up: the next command fails at once.
    EXPECT_EQ(kKVNotResponding, KVLinkGetFontCount(link.handle, &count));
    // The second call failed without sending anything: the editor saw the first request alone.
    EXPECT_EQ(1u, editor.Requests().size());
    KVSetLinkTimeout(saved);
}

// Sends one damaged reply after another over a single link. Unlike a time-out, a refused reply
// does not give up the link, since the good reply further down is still read.
TEST(KVLink, MalformedRepliesAreRefused)
{
    Bytes answer;
    // Answers with whatever the variable holds at that moment, so each assignment below sets the
    // reply to the next call.
    FakeKeroviaEditor editor([&](const Bytes&) { return answer; });
    Link link;
    ASSERT_EQ(0, link.opened);
    int32_t value = 0;
    char text[16];

    answer = Ints({kKVReplyOK}); // no count
    EXPECT_EQ(kKVNotResponding, KVLinkGetFontCount(link.handle, &value));
    // The success status is 9999, or 0x270F, whose low bytes are 0F 27. Cut after these two, the
    // reply must not be taken for a success.
    answer = {0x0F, 0x27}; // half a status
    EXPECT_EQ(kKVNotResponding, KVLinkGetFontCount(link.handle, &value));
    answer = {}; // nothing at all
    EXPECT_EQ(kKVNotResponding, KVLinkGetFontCount(link.handle, &value));
    answer = Ints({1234}); // refused
    EXPECT_EQ(kKVNotResponding, KVLinkGetFontCount(link.handle, &value));
    answer = Ints({kKVReplyOK, -1}); // negative string length
    EXPECT_EQ(kKVNotResponding, KVLinkGetStringProperty(link.handle, 0, 2, 0, 16, text));
    answer = Ints({kKVReplyOK, 2000}); // longer than the property buffer
    // The 2000 bytes are really there, so the refusal comes from the size of the property buffer
    // and not from a short reply.
    answer.resize(answer.size() + 2000, 'x');
    EXPECT_EQ(kKVNotResponding, KVLinkGetStringProperty(link.handle, 0, 2, 0, 16, text));
    // The length is positive but nothing follows it, so it has to be compared with what is left of
    // the reply before it is used.
    answer = Ints({kKVReplyOK, 1 << 30}); // longer than the reply
    EXPECT_EQ(kKVNotResponding, KVLinkGetStringProperty(link.handle, 0, 2, 0, 16, text));

    // A text that fills the buffer is cut to it.
    answer = Ints({kKVReplyOK, 20});
    answer.resize(answer.size() + 20, 'y');
    std::memset(text, 0, sizeof text);
    // Unlike the size given to KVLinkGetGlyphName, this one does not count a terminator: fifteen
    // characters arrive for a size of 15. The array has sixteen bytes and was zeroed, so the
    // string ends there in either case.
    EXPECT_EQ(0, KVLinkGetStringProperty(link.handle, 0, 2, 0, 15, text));
    EXPECT_EQ(std::string(15, 'y'), std::string(text));

    // More glyph answers than glyphs sent.
    KVGlyphList* list = nullptr;
    KVLinkNewGlyphList(&list);
    KVLinkGlyph* glyph = nullptr;
    KVLinkNewGlyph(&glyph);
    KVLinkAppendGlyph(list, glyph);
    // Claims five answers to a request with one glyph. Following that count would run past the end
    // of the list.
    answer = Ints({kKVReplyOK, 5});
    EXPECT_EQ(kKVNotResponding, KVLinkPutGlyphs(link.handle, 0, list, 0, 1, 1000));
    KVLinkFreeGlyphList(list);
    KVLinkDeleteList(list);
}

// Answers no to command 26. The call must end there with its own error code, without sending the
// glyphs.
TEST(KVLink, ReplacingStopsWhenTheEditorCannotReplace)
{
    FakeKeroviaEditor editor([](const Bytes& request) {
        if (FakeKeroviaEditor::CodeOf(request) == 26)
            return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Byte(0); });
        // Any other command would succeed, so a replace request sent despite the refusal shows up
        // in the number of requests below.
        return FakeKeroviaEditor::Ok();
    });
    Link link;
    ASSERT_EQ(0, link.opened);
    KVGlyphList* list = nullptr;
    KVLinkNewGlyphList(&list);
    EXPECT_EQ(kKVCannotReplace, KVLinkReplaceGlyphs(link.handle, 0, 1, list, 0, 1, 1000, nullptr));
    const auto requests = editor.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(Ints({26, 0}), requests[0]);
    KVLinkDeleteList(list);
}

// Reads glyph records directly from bytes, without a link: an empty slot followed by a glyph, then
// shortened copies of those bytes, then a master count that is too large.
TEST(KVLink, ReceivedGlyphRecordsAreBounded)
{
    // An empty slot: master count 0 and the 8 box bytes, then a glyph.
    GLYPH sent(1);
    sent.SetName("B", 1);
    sent.AddUnicode(0x42);
    KVRequest r;
    r.Int16(0);
    for (int i = 0; i < 4; ++i)
        r.Int16(static_cast<int16_t>(i));
    WriteReceivedGlyph(sent, r, {1, 2, 3, 4});
    // Both records are read from the same reply, so the first read has to stop exactly behind the
    // box or the second would start in the wrong place.
    KVReply reply(r.Data());
    GLYPH* glyph = nullptr;
    int16_t box[4] = {};
    ASSERT_EQ(0, ReadLinkGlyph(reply, &glyph, box));
    // An empty slot is a success with no glyph, so callers have to look at the pointer as well as
    // the answer.
    EXPECT_EQ(nullptr, glyph);
    ASSERT_EQ(0, ReadLinkGlyph(reply, &glyph, box));
    ASSERT_NE(nullptr, glyph);
    EXPECT_STREQ("B", glyph->name);
    EXPECT_EQ(0x42, glyph->GetUnicode(0));
    // The box of the second record has replaced the 0, 1, 2, 3 read from the empty slot.
    EXPECT_EQ((std::vector<int16_t>{1, 2, 3, 4}), std::vector<int16_t>(box, box + 4));
    delete glyph;

    // Every cut of the record is refused or read without running past it.
    const Bytes whole = r.Data();
    for (size_t n = 0; n < whole.size(); ++n)
    {
        KVReply cut(Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
        GLYPH* g = nullptr;
        const int code = ReadLinkGlyph(cut, &g, box);
        EXPECT_TRUE(code == 0 || code == kKVNotResponding) << n;
        // Deleting a null pointer does nothing, so a read that gives no glyph needs no test here.
        delete g;
    }
    // Too many masters.
    KVRequest masters;
    // Nothing follows the count of 400, so the reply holds no master data at all and no glyph may
    // come of it.
    masters.Int16(400);
    KVReply bad(masters.Data());
    EXPECT_EQ(kKVNotResponding, ReadLinkGlyph(bad, &glyph, box));
}

// An editor font of 130 glyphs comes in batches of 64 with the progress
// calls; a cancel at the second batch keeps the first and still ends.
TEST(KVLink, AllGlyphsComeInBatchesWithProgress)
{
    FakeKeroviaEditor editor([](const Bytes& request) {
        KVReply in(request);
        const int32_t code = in.Int32();
        if (code == 17)
            return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Int32(130); });
        // Command 2: font, count, units, then the indexes.
        in.Int32();
        const int32_t count = in.Int32();
        in.Int32();
        return FakeKeroviaEditor::Ok([&](KVRequest& r) {
            for (int32_t i = 0; i < count; ++i)
            {
                GLYPH g(1);
                // Each glyph gets the index it was asked for as its Unicode value, so its place in
                // the result can be compared later.
                g.AddUnicode(in.Int32());
                WriteReceivedGlyph(g, r, {0, 0, 0, 0});
            }
        });
    });
    Link link;
    ASSERT_EQ(0, link.opened);
    std::vector<std::pair<int32_t, int32_t>> calls;
    std::vector<GLYPH*> glyphs;
    // Progress calls come with a phase and a value: phase 0 gives the total, phase 1 the first
    // index of a batch and phase 2 the end. Returning 0 lets the work go on.
    auto record = [&](int32_t phase, int32_t value) {
        calls.emplace_back(phase, value);
        return 0;
    };
    ASSERT_EQ(0, KVLinkGetAllGlyphs(link.handle, 0, glyphs, record));
    // 130 glyphs make batches of 64, 64 and 2, which start at 0, 64 and 128.
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 130}, {1, 0}, {1, 64}, {1, 128}, {2, 0}}), calls);
    ASSERT_EQ(130u, glyphs.size());
    EXPECT_EQ(129, glyphs[129]->GetUnicode(0));
    const auto requests = editor.Requests();
    // One request for the glyph count and one for each of the three batches.
    ASSERT_EQ(4u, requests.size());
    EXPECT_EQ(Bytes({17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), requests[0]);
    // The last batch: command 2, font 0, two glyphs, units 0, the indexes 128 and 129, and the
    // closing zero.
    EXPECT_EQ(Ints({2, 0, 2, 0, 128, 129, 0}), requests[3]);
    for (GLYPH* g : glyphs)
        delete g;

    // The glyphs were deleted just above, so the vector is emptied before it is filled a second
    // time and no stale pointer is left in it.
    calls.clear();
    glyphs.clear();
    auto cancelSecond = [&](int32_t phase, int32_t value) {
        calls.emplace_back(phase, value);
        // Any answer but 0 cancels. This one comes at the call for index 64, before that batch is
        // fetched, so glyphs 0 to 63 are there and phase 2 is still reported.
        return phase == 1 && value == 64 ? 1 : 0;
    };
    EXPECT_EQ(kKVCanceled, KVLinkGetAllGlyphs(link.handle, 0, glyphs, cancelSecond));
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 130}, {1, 0}, {1, 64}, {2, 0}}), calls);
    EXPECT_EQ(64u, glyphs.size());
    // The glyphs fetched before the cancel belong to the caller and have to be deleted here.
    for (GLYPH* g : glyphs)
        delete g;
}

// Components of retrieved glyphs are drawn placed by their offsets; a cycle
// of references ends with the glyph's own outline.
TEST(KVLink, ComponentsAreFlattenedWithoutFollowingCycles)
{
    // Puts a handle on the stack around a glyph it merely borrows, so that the link's calls can
    // add the nodes. The pointer is set back to null before the handle goes, leaving the glyph
    // with its owner.
    auto square = [](GLYPH& g) {
        KVLinkGlyph handle;
        handle.glyph = &g;
        KVLinkAddMoveNode(&handle, KVPackPoint(0, 0));
        KVLinkAddLineNode(&handle, KVPackPoint(50, 0));
        KVLinkAddLineNode(&handle, KVPackPoint(50, 50));
        KVLinkAddLineNode(&handle, KVPackPoint(0, 50));
        handle.glyph = nullptr;
    };
    // Adds a reference to another glyph by its index in the array. The component list is made on
    // first use, since a glyph without components has a null pointer.
    auto refer = [](GLYPH& g, int32_t to, int16_t dx) {
        if (!g.components)
            g.components = new std::vector<COMPONENT>();
        COMPONENT c;
        c.glyph = to;
        c.masters = {COMPONENTMASTER{dx, 0, 1.0, 1.0}};
        g.components->push_back(c);
    };
    std::vector<GLYPH*> glyphs;
    for (int i = 0; i < 4; ++i)
        glyphs.push_back(new GLYPH(1));
    // Glyph 0 is a square and 1 places it 100 units to the right. 2 and 3 refer to each other, and
    // 3 also has a square of its own. Slot 4 stays empty.
    square(*glyphs[0]);
    refer(*glyphs[1], 0, 100);
    refer(*glyphs[2], 3, 0);
    refer(*glyphs[3], 2, 0);
    square(*glyphs[3]);
    glyphs.push_back(nullptr);

    COutlineContour plain, placed, cyclic;
    ASSERT_EQ(0, KVLinkArrayGlyphToContour(glyphs, 0, 1000, plain));
    ASSERT_EQ(0, KVLinkArrayGlyphToContour(glyphs, 1, 1000, placed));
    // Placing a glyph moves its points without adding any, so both outlines have the same number.
    EXPECT_EQ(plain.GetPointCount(), placed.GetPointCount());
    EXPECT_GT(plain.GetPointCount(), 0);
    ASSERT_EQ(0, KVLinkArrayGlyphToContour(glyphs, 3, 1000, cyclic));
    // The exact number is left open, as the reference through glyph 2 may add points. What matters
    // is that the call returns and that glyph 3's own square is in the result.
    EXPECT_GE(cyclic.GetPointCount(), plain.GetPointCount());
    // Index 4 is the empty slot and 9 lies past the five entries; both are refused.
    EXPECT_EQ(kKVNotResponding, KVLinkArrayGlyphToContour(glyphs, 4, 1000, cyclic));
    EXPECT_EQ(kKVNotResponding, KVLinkArrayGlyphToContour(glyphs, 9, 1000, cyclic));
    for (GLYPH* g : glyphs)
        delete g;
}

namespace
{
// Makes a glyph with one rectangular contour of four nodes, a name and an advance. A Unicode value
// of 0 means the glyph gets none, as for .notdef and the accent.
std::unique_ptr<GLYPH> Box(const char* name, int32_t unicode, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                           int16_t advance)
{
    auto g = std::make_unique<GLYPH>(1);
    KVLinkGlyph handle;
    // The handle only borrows the glyph, which the unique_ptr owns, and is made to let go of it
    // once the nodes are added.
    handle.glyph = g.get();
    KVLinkAddMoveNode(&handle, KVPackPoint(x0, y0));
    KVLinkAddLineNode(&handle, KVPackPoint(x1, y0));
    KVLinkAddLineNode(&handle, KVPackPoint(x1, y1));
    KVLinkAddLineNode(&handle, KVPackPoint(x0, y1));
    handle.glyph = nullptr;
    g->SetName(name, 1);
    if (unicode)
        g->AddUnicode(unicode);
    g->advances[0].x = advance;
    return g;
}

// Adds a component with the same scale in both directions. It fills in one master, which fits the
// glyphs made here with GLYPH(1).
void Refer(GLYPH& g, int32_t to, int16_t dx, int16_t dy, double scale)
{
    if (!g.components)
        g.components = new std::vector<COMPONENT>();
    COMPONENT c;
    c.glyph = to;
    c.masters = {COMPONENTMASTER{dx, dy, scale, scale}};
    g.components->push_back(c);
}

// .notdef, A, acute, Aacute (A and acute placed), B.
FakeKeroviaFonts ServedFont()
{
    FakeKeroviaFonts served;
    FakeKeroviaFont font;
    // A glyph's index is its place in this sequence. The components of Aacute below name 1 and 2,
    // and the expected requests name these indexes too, so new glyphs belong at the end.
    font.glyphs.push_back(Box(".notdef", 0, 0, 0, 400, 700, 500));
    font.glyphs.push_back(Box("A", 'A', 0, 0, 600, 700, 650));
    font.glyphs.push_back(Box("acute", 0, 0, 0, 100, 100, 0));
    auto aacute = std::make_unique<GLYPH>(1);
    aacute->SetName("Aacute", 1);
    aacute->AddUnicode(0xC1);
    aacute->advances[0].x = 650;
    Refer(*aacute, 1, 0, 0, 1.0);
    // Doubles the 100-unit accent and moves it to (250, 800), so it covers x from 250 to 450 and y
    // from 800 to 1000.
    Refer(*aacute, 2, 250, 800, 2.0);
    font.glyphs.push_back(std::move(aacute));
    font.glyphs.push_back(Box("B", 'B', 0, 0, 550, 700, 600));
    served.fonts.push_back(std::move(font));
    return served;
}

// The rectangle is not turned over: top holds the lowest y and bottom the highest, which is why
// the tests look for the height of an outline in bottom.
PixRect BoundsOf(const COutlineContour& c)
{
    PixRect r{};
    c.GetBounds(r);
    return r;
}
} // namespace

// Fetches outlines for three codes, of which two are the same and one is not in the font. Each
// code must get its own contour and advance, in the order asked.
TEST(KVLinkOutlines, TwoCodesOfOneGlyphShareOneCachedGlyph)
{
    const FakeKeroviaFonts served = ServedFont();
    FakeKeroviaEditor editor([&](const Bytes& r) { return served.Answer(r); });
    Link link;
    ASSERT_EQ(0, link.opened);
    // 'A' twice, and a code the font lacks, which shows .notdef.
    const uint16_t codes[3] = {'A', 'A', 'Z'};
    COutlinesArray contours;
    std::vector<int32_t> advances;
    ASSERT_EQ(0, KVLinkGetOutlines(link.handle, 0, 1000, codes, 3, contours, advances));
    ASSERT_EQ(3, contours.Count());
    // 650 is the advance of A, given twice, and 500 that of .notdef, which stands in for Z.
    EXPECT_EQ((std::vector<int32_t>{650, 650, 500}), advances);
    ASSERT_TRUE(contours[0] && contours[1] && contours[2]);
    EXPECT_EQ(4, contours[0]->GetPointCount());
    EXPECT_EQ(contours[0]->GetPointCount(), contours[1]->GetPointCount());
    EXPECT_EQ(BoundsOf(*contours[0]).right, BoundsOf(*contours[1]).right);
    // The right edge tells the glyphs apart: .notdef is 400 wide and A is 600.
    EXPECT_EQ(400, BoundsOf(*contours[2]).right);
    // Glyph count, code map, .notdef by name, then one fetch of the three.
    const auto requests = editor.Requests();
    ASSERT_EQ(4u, requests.size());
    EXPECT_EQ(Ints({17, 0, 0}), requests[0]);
    EXPECT_EQ(Ints({21, 0, 0}), requests[1]);
    EXPECT_EQ(FakeKeroviaEditor::CodeOf(requests[2]), 4);
    // Command 2 for font 0 with three glyphs at 1000 units, then the indexes 1, 1 and 0 and the
    // closing zero. The request has one index for each code, so A's index is in it twice.
    EXPECT_EQ(Ints({2, 0, 3, 1000, 1, 1, 0, 0}), requests[3]);
    // The contours are not released with the array variable, so the test deletes them itself.
    contours.DeleteAll();
}

// Asks for Aacute alone. Its two parts are not among the codes, so they have to be fetched
// afterwards before the outline can be put together.
TEST(KVLinkOutlines, ComponentsOutsideTheCodesAreFetchedByIndexAndPlaced)
{
    const FakeKeroviaFonts served = ServedFont();
    FakeKeroviaEditor editor([&](const Bytes& r) { return served.Answer(r); });
    Link link;
    ASSERT_EQ(0, link.opened);
    const uint16_t codes[1] = {0xC1};
    COutlinesArray contours;
    std::vector<int32_t> advances;
    ASSERT_EQ(0, KVLinkGetOutlines(link.handle, 0, 1000, codes, 1, contours, advances));
    ASSERT_EQ(1, contours.Count());
    EXPECT_EQ(std::vector<int32_t>{650}, advances);
    // A and the acute doubled and moved to (250, 800).
    EXPECT_EQ(8, contours[0]->GetPointCount());
    // The union of both parts: A covers x 0 to 600 and y 0 to 700, the placed accent x 250 to 450
    // and y 800 to 1000. A gives the left and right edges and the accent the bottom.
    const PixRect b = BoundsOf(*contours[0]);
    EXPECT_EQ(0, b.left);
    EXPECT_EQ(600, b.right);
    EXPECT_EQ(1000, b.bottom);
    const auto requests = editor.Requests();
    // Three requests to look up the code, as in the test above, then one for glyph 3 and one for
    // each of its components, 1 and 2.
    ASSERT_EQ(6u, requests.size());
    EXPECT_EQ(Ints({2, 0, 1, 1000, 3, 0}), requests[3]);
    EXPECT_EQ(Ints({2, 0, 1, 1000, 1, 0}), requests[4]);
    EXPECT_EQ(Ints({2, 0, 1, 1000, 2, 0}), requests[5]);
    contours.DeleteAll();
}

// Reads a code map built by hand, first whole and then without its end mark, and then replies
// whose counts or status must stop a fetch.
TEST(KVLinkOutlines, TheCodeMapAndHostileCounts)
{
    Bytes answer;
    FakeKeroviaEditor editor([&](const Bytes&) { return answer; });
    Link link;
    ASSERT_EQ(0, link.opened);
    // After the status the map is a run of pairs, a 16-bit code and a 32-bit glyph index, closed
    // by a 16-bit -1. This one maps 0x41 to glyph 5 and 0x42 to glyph 7.
    KVRequest map;
    map.Int32(kKVReplyOK);
    map.Int16(0x41);
    map.Int32(5);
    map.Int16(0x42);
    map.Int32(7);
    map.Int16(-1);
    answer = map.Data();
    const uint16_t codes[2] = {0x41, 0x43};
    int32_t out[2] = {};
    ASSERT_EQ(0, KVLinkMapCodes(link.handle, 0, 2, codes, out));
    EXPECT_EQ(5, out[0]);
    // 0x43 is not in the map. Its entry becomes -1 while the call itself still succeeds.
    EXPECT_EQ(-1, out[1]);
    // A map without its end.
    answer.resize(answer.size() - 2);
    // The pairs are all still there, yet the map is refused: without the end mark the reader
    // cannot know that it has seen the whole of it.
    EXPECT_EQ(kKVNotResponding, KVLinkMapCodes(link.handle, 0, 2, codes, out));
    // A font that claims more glyphs than any font holds.
    answer = Ints({kKVReplyOK, 0x7FFFFFFF});
    COutlinesArray contours;
    std::vector<int32_t> advances;
    EXPECT_EQ(kKVNotResponding, KVLinkGetOutlines(link.handle, 0, 1000, codes, 2, contours, advances));
    std::vector<GLYPH*> glyphs;
    EXPECT_EQ(kKVNotResponding, KVLinkGetAllGlyphs(link.handle, 0, glyphs, nullptr));
    EXPECT_TRUE(glyphs.empty());
    // The editor refuses the single glyph.
    answer = Ints({0});
    // Starts as null and must stay so, which leaves the caller nothing to free after a refusal.
    KVLinkGlyph* glyph = nullptr;
    EXPECT_EQ(kKVNotResponding, KVLinkGetGlyph(link.handle, 0, 1, 1000, &glyph));
    EXPECT_EQ(nullptr, glyph);
}

// Makes a handle for one glyph of an array and reads its index, box, Unicode value, keyed values
// and outline through it. Slots that are empty or out of range give no handle.
TEST(KVLinkOutlines, HandlesOfARetrievedArray)
{
    FakeKeroviaFonts served = ServedFont();
    std::vector<GLYPH*> glyphs;
    // Takes the glyphs away from the served font, which is left with null pointers; from here on
    // the array owns them until KVLinkFreeGlyphArray.
    for (auto& g : served.fonts[0].glyphs)
        glyphs.push_back(g.release());
    glyphs.push_back(nullptr);
    KVLinkGlyph* handle = nullptr;
    ASSERT_EQ(0, KVLinkGlyphFromArray(glyphs, 4, &handle));
    int32_t index = -1;
    KVLinkGetGlyphIndex(handle, &index);
    EXPECT_EQ(4, index);
    int16_t box[4] = {};
    ASSERT_EQ(0, KVLinkGetGlyphBox(handle, box));
    // The corners given to Box for the glyph B, in the order left, lowest y, right, highest y.
    EXPECT_EQ((std::vector<int16_t>{0, 0, 550, 700}), std::vector<int16_t>(box, box + 4));
    // A handle received with an all-zero box measures its outline.
    std::fill(handle->box, handle->box + 4, int16_t(0));
    // Filled with another value first, so that the right box can only come from this second call.
    std::fill(box, box + 4, int16_t(9));
    ASSERT_EQ(0, KVLinkGetGlyphBox(handle, box));
    EXPECT_EQ((std::vector<int16_t>{0, 0, 550, 700}), std::vector<int16_t>(box, box + 4));
    uint16_t count = 0, unicode = 0;
    ASSERT_EQ(0, KVLinkGetUnicodeCount(handle, &count));
    ASSERT_EQ(1, count);
    ASSERT_EQ(0, KVLinkGetUnicode(handle, 0, &unicode));
    EXPECT_EQ('B', unicode);
    EXPECT_EQ(kKVNotResponding, KVLinkGetUnicode(handle, 1, &unicode));
    int32_t keys = -1, key = 0;
    int16_t value = 0;
    ASSERT_EQ(0, KVLinkGetKeyedValueCount(handle, &keys));
    // A glyph without keyed values answers with a count of 0, and reading entry 0 is then refused.
    EXPECT_EQ(0, keys);
    EXPECT_EQ(kKVNotResponding, KVLinkGetKeyedValue(handle, 0, &key, &value));
    COutlineContour contour;
    ASSERT_EQ(0, KVLinkGlyphToContour(handle, 2048, &contour));
    EXPECT_EQ(4, contour.GetPointCount());
    KVLinkFreeGlyph(handle);
    // Slot 5 is the null pointer added above. The old handle has been freed, so after these
    // refused calls the variable is not used again.
    EXPECT_EQ(kKVNotResponding, KVLinkGlyphFromArray(glyphs, 5, &handle));
    EXPECT_EQ(kKVNotResponding, KVLinkGlyphFromArray(glyphs, -1, &handle));
    KVLinkFreeGlyphArray(glyphs);
    EXPECT_TRUE(glyphs.empty());
}

// Calls each further command once, compares the request bytes, and then goes through what the
// answers of ExtraAnswer left in the outputs. The outputs are declared ahead of the table because
// its lambdas write to them.
TEST(KVLinkExtraCommands, RequestsAndResults)
{
    FakeKeroviaEditor editor(ExtraAnswer);
    Link link;
    ASSERT_EQ(0, link.opened);

    GLYPH stored(1);
    stored.SetName("A", 1);
    stored.AddUnicode(0x41);
    KVLinkGlyph* put = nullptr;
    ASSERT_EQ(0, KVLinkNewGlyph(&put));
    put->glyph->SetName("A", 1);
    int32_t putIndex = -5, six = 0, nine = 0, count = 0;
    int32_t* values = nullptr;
    int32_t found[2] = {0, 0};
    // Names of different lengths: a string goes out as its length and its characters without
    // padding, so the second name's length starts at an odd offset.
    const char* names[2] = {"A", "Bee"};
    char text[64] = {};
    KVCommand24Result* results[2] = {nullptr, nullptr};
    KVLinkGlyph* named = nullptr;
    ASSERT_EQ(0, KVLinkNewGlyph(&named));
    named->glyph->SetName("Alpha", 1);
    // Command 19 must replace this value, not add to it; afterwards the glyph has just the two
    // values of the answer.
    named->glyph->AddUnicode(0x1234);
    struct Case
    {
        const char* what;
        std::function<int()> call;
        Bytes expected;
    } cases[] = {
        {"store glyph", [&] { return KVLinkStoreGlyph(link.handle, 2, 7, 1000, &stored); },
         Concat(Concat(Ints({1, 2, 7, 1000}), RecordOf(&stored)), Ints({0}))},
        {"put glyph", [&] { return KVLinkPutGlyph(link.handle, 2, put, 1, 0, 1000, &putIndex); },
         Concat(Concat(Concat(Ints({3, 2}), {1, 0}), Concat(Ints({1000, 1}), RecordOf(put->glyph))), Ints({0}))},
        {"find glyphs", [&] { return KVLinkFindGlyphs(link.handle, 2, 2, names, found); },
         Concat(Ints({4, 2, 2, 1}), Bytes{'A', 3, 0, 0, 0, 'B', 'e', 'e', 0, 0, 0, 0})},
        {"command 5", [&] { return KVLinkCommand5(link.handle, 8, 9); }, Ints({5, 8, 9, 0})},
        {"command 6", [&] { return KVLinkCommand6(link.handle, 4, &six); }, Ints({6, 4, 0})},
        {"command 7", [&] { return KVLinkCommand7(link.handle, -1, 2); }, Ints({7, -1, 2, 0})},
        {"command 9", [&] { return KVLinkCommand9(link.handle, &nine); }, Ints({9, 0})},
        {"command 10", [&] { return KVLinkCommand10(link.handle, 12); }, Ints({10, 12, 0})},
        {"command 18", [&] { return KVLinkCommand18(link.handle, 1, 2, 3, 4, &count, &values); },
         Ints({18, 1, 2, 3, 4, 0})},
        {"unicodes", [&] { return KVLinkGetUnicodes(link.handle, 2, named); },
         Concat(Ints({19, 2, 5}), Bytes{'A', 'l', 'p', 'h', 'a', 0, 0, 0, 0})},
        {"command 22", [&] { return KVLinkCommand22(link.handle, 3, 4); }, Ints({22, 3, 4, 0})},
        {"command 23", [&] { return KVLinkCommand23(link.handle, 5, 0x1234, sizeof text, text); },
         Bytes{23, 0, 0, 0, 5, 0, 0, 0, 0x34, 0x12, 0, 0, 0, 0}},
        {"command 24", [&] { return KVLinkCommand24Multi(link.handle, 2, 2, 6, 7, 30, 40, results); },
         Concat(Ints({24, 2, 2, 6, 7}), Bytes{30, 0, 40, 0, 0, 0, 0, 0})},
    };
    for (const Case& c : cases)
    {
        const size_t before = editor.Requests().size();
        EXPECT_EQ(0, c.call()) << c.what;
        const auto requests = editor.Requests();
        ASSERT_EQ(before + 1, requests.size()) << c.what;
        EXPECT_EQ(c.expected, requests.back()) << c.what;
    }
    EXPECT_EQ(41, putIndex);
    EXPECT_EQ(41, put->index);
    EXPECT_STREQ("A.alt", put->glyph->name);
    EXPECT_EQ(3, found[0]);
    // The font has no "Bee". The call as a whole succeeds, and the missing name shows as -1 in its
    // own place.
    EXPECT_EQ(-1, found[1]);
    EXPECT_EQ(66, six);
    EXPECT_EQ(99, nine);
    ASSERT_EQ(3, count);
    EXPECT_EQ(20, values[1]);
    // The command hands over a block that the caller releases with free.
    std::free(values);
    ASSERT_EQ(2, named->glyph->GetUnicodeCount());
    EXPECT_EQ(0x41, named->glyph->GetUnicode(0));
    EXPECT_EQ(0x391, named->glyph->GetUnicode(1));
    EXPECT_STREQ("editor text", text);
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_NE(nullptr, results[i]) << i;
        EXPECT_STREQ(i == 0 ? "one" : "two", results[i]->text);
        // The editor sent 0x10005 and 0x10006; the low 16 bits, 5 and 6, are what is kept.
        EXPECT_EQ(5 + i, results[i]->value);
        ASSERT_EQ(2, results[i]->dataSize);
        EXPECT_EQ(0xB0 + i, results[i]->data[1]);
        // 30 and 40 are the arguments of the call. The reply does not contain them, so the command
        // copied them into each result itself.
        EXPECT_EQ(30, results[i]->rect[2]);
        EXPECT_EQ(40, results[i]->rect[3]);
        KVLinkFreeCommand24(results[i]);
    }
    // The checked form answers that there is no interface even with an open link on which command
    // 9 has just worked, and refuses a null handle.
    EXPECT_EQ(kKVNoInterface, KVLinkCommand9Checked(link.handle, &nine));
    EXPECT_EQ(kKVNotResponding, KVLinkCommand9Checked(nullptr, &nine));
    KVLinkFreeGlyph(put);
    KVLinkFreeGlyph(named);
}

// Statuses other than 9999 give each command's own answer; replies that end
// early or claim more values than they hold answer 133.
TEST(KVLinkExtraCommands, RefusedAndMalformedReplies)
{
    // Chooses how the editor misbehaves: 0 refuses every command with another status, 1 sends a
    // success status followed by damaged or missing values.
    int mode = 0;
    FakeKeroviaEditor editor([&](const Bytes& request) -> Bytes {
        if (mode == 0)
            return Ints({1234});
        switch (FakeKeroviaEditor::CodeOf(request))
        {
        // The glyph is stored at index 7, so an answer naming 8 means that it went elsewhere and
        // must not pass as success.
        case 1: return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Int32(8); }); // another index
        case 18:
            return FakeKeroviaEditor::Ok([](KVRequest& r) {
                // Claims a million values and holds one, so the count has to be compared with the
                // reply's length before it is believed.
                r.Int32(1000000);
                r.Int32(1);
            });
        // Times the size of a value, this count would overflow 32 bits.
        case 19: return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Int32(0x7FFFFFFF); });
        case 24:
            return FakeKeroviaEditor::Ok([](KVRequest& r) {
                r.String("x");
                r.Int32(1);
                r.Int32(100); // more data than the reply holds
            });
        default: return FakeKeroviaEditor::Ok();
        }
    });
    Link link;
    ASSERT_EQ(0, link.opened);
    GLYPH glyph(1);
    KVLinkGlyph* handle = nullptr;
    ASSERT_EQ(0, KVLinkNewGlyph(&handle));
    int32_t index = -5, value = -5, count = -5;
    int32_t* values = nullptr;
    char text[8] = "keep";
    KVCommand24Result* result = nullptr;
    // Refused status.
    EXPECT_EQ(kKVNotResponding, KVLinkStoreGlyph(link.handle, 1, 7, 1000, &glyph));
    // Some commands answer 0 even when the editor refuses, and leave their outputs as they were.
    // For this one, command 23 and command 24, the caller has to look at the output to see that
    // nothing came.
    EXPECT_EQ(0, KVLinkPutGlyph(link.handle, 1, handle, 0, 1, 1000, &index));
    EXPECT_EQ(-5, index);
    EXPECT_EQ(kKVNotResponding, KVLinkCommand6(link.handle, 1, &value));
    EXPECT_EQ(kKVNotResponding, KVLinkCommand9(link.handle, &value));
    EXPECT_EQ(0, KVLinkCommand23(link.handle, 1, 2, sizeof text, text));
    EXPECT_STREQ("keep", text);
    EXPECT_EQ(0, KVLinkCommand24(link.handle, 1, 2, 3, 4, 5, &result));
    EXPECT_EQ(nullptr, result);
    // Malformed answers.
    mode = 1;
    EXPECT_EQ(kKVNotResponding, KVLinkStoreGlyph(link.handle, 1, 7, 1000, &glyph));
    EXPECT_EQ(kKVNotResponding, KVLinkCommand18(link.handle, 1, 2, 3, 4, &count, &values));
    // No block is handed out after a failure, so there is nothing to free.
    EXPECT_EQ(nullptr, values);
    EXPECT_EQ(kKVNotResponding, KVLinkGetUnicodes(link.handle, 1, handle));
    EXPECT_EQ(kKVNotResponding, KVLinkCommand24(link.handle, 1, 2, 3, 4, 5, &result));
    EXPECT_EQ(nullptr, result);
    EXPECT_EQ(kKVNotResponding, KVLinkCommand6(link.handle, 1, &value)); // no value at all
    // Null arguments are answered before anything is sent.
    const size_t sent = editor.Requests().size();
    EXPECT_EQ(kKVNotResponding, KVLinkPutGlyph(link.handle, 1, nullptr, 0, 0, 1000, nullptr));
    EXPECT_EQ(kKVNotResponding, KVLinkFindGlyphs(link.handle, 1, 1, nullptr, &index));
    EXPECT_EQ(kKVNotResponding, KVLinkCommand5(nullptr, 1, 2));
    // The count has not moved since it was taken, so the refusals above came before any request
    // was sent.
    EXPECT_EQ(sent, editor.Requests().size());
    KVLinkFreeGlyph(handle);
}

// The handle API's further operations, with and without an editor.
TEST(KVLinkExtraCommands, ProbesAndTheFurtherHandleOperations)
{
    {
        FakeKeroviaEditor editor(DefaultAnswer);
        // Works without an open link and gives the 2 that DefaultAnswer has for the font count.
        EXPECT_EQ(2, KVLinkProbeFontCount());
        EXPECT_EQ(0, KVLinkServerState());
        KVLinkHandle* link = nullptr;
        ASSERT_EQ(0, KVLinkOpenFull(1, 7, 2, 3, &link));
        // The second argument of KVLinkOpenFull is kept in the handle.
        EXPECT_EQ(7, link->mode);
        int word = -1;
        // This call and KVLinkNotify take the address of the handle pointer, not the handle
        // itself.
        EXPECT_EQ(0, KVLinkGetClientWord(&link, &word));
        EXPECT_EQ(0, word);
        EXPECT_EQ(0, KVLinkNotify(&link, 5));
        int dummy = 0;
        EXPECT_EQ(kKVNoInterface, KVLinkUnsupported(&dummy, 1));
        EXPECT_EQ(kKVNotResponding, KVLinkUnsupported(nullptr, 1));
        EXPECT_EQ(kKVNotResponding, KVLinkGetClientWord(nullptr, &word));
        EXPECT_EQ(kKVNotResponding, KVLinkNotify(nullptr, 5));
        EXPECT_EQ(0, KVLinkClose(link));
    }
    const std::filesystem::path nobody = std::filesystem::temp_directory_path() / "pm-kv-nobody-listens";
    KVSetServerPath(nobody);
    // Without an editor the probe answers 0 fonts and no error. An editor with no font open would
    // look the same; KVLinkServerState tells the two apart, with 0 when the editor is there and 2
    // when it is not.
    EXPECT_EQ(0, KVLinkProbeFontCount());
    EXPECT_EQ(2, KVLinkServerState());
    // Resets the path, which would otherwise stay in force for the tests that follow.
    KVSetServerPath({});
}

// The client's operations that no part of the program calls: they answer
// their fixed values without reaching the editor, and the link still works.
TEST(KVLinkExtraCommands, TheClientsIdleOperationsSendNothing)
{
    FakeKeroviaEditor editor(DefaultAnswer);
    Link link;
    ASSERT_EQ(0, link.opened);
    KVClient& client = *link.handle->client;
    client.Idle();
    client.Reset();
    EXPECT_EQ(0, client.Flush());
    EXPECT_EQ(0, client.PendingCount());
    EXPECT_EQ(-50, client.Unsupported());
    EXPECT_EQ(0, client.GetReservedWord());
    EXPECT_TRUE(editor.Requests().empty());
    // Still the one connection made when the link was opened: none of the calls, Reset included,
    // dropped it or opened another.
    EXPECT_EQ(1, editor.Connections());
    int32_t fonts = 0;
    EXPECT_EQ(0, KVLinkGetFontCount(link.handle, &fonts));
    EXPECT_EQ(2, fonts);
    EXPECT_EQ(1u, editor.Requests().size());
}

// The second client copies the process-wide word when it is made.
TEST(KVLinkExtraCommands, TheSecondClientKeepsTheWordItWasMadeWith)
{
    // The function returns a reference to the shared word, so it can be assigned to. The old value
    // is kept and put back at the end.
    const int32_t saved = KVAEClientWord();
    KVAEClientWord() = 0x4B564145;
    auto client = std::make_unique<KVAEClient>();
    // Changed after the first client was made: that client must still give the earlier value, and
    // the one made later must give 9.
    KVAEClientWord() = 9;
    EXPECT_EQ(0x4B564145, client->Word());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, client->Reserved(i));
    client.reset();
    const KVAEClient later;
    EXPECT_EQ(9, later.Word());
    KVAEClientWord() = saved;
}

// Commands 27 and 28: their request bytes and results.
TEST(KVLinkExtraCommands, RawDataCommands)
{
    FakeKeroviaEditor editor([](const Bytes& request) -> Bytes {
        if (FakeKeroviaEditor::CodeOf(request) == 27)
            return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Int32(4); });
        return FakeKeroviaEditor::Ok([](KVRequest& r) {
            // A 16-bit value comes first, as in the answer to command 29, so the fields after it
            // start two bytes behind the status.
            r.Int16(0);
            r.Int32(77);
            // Written with the low byte first, this arrives as the bytes 1, 2, 3, 4, so the first
            // byte of out2 is 1.
            r.Int32(0x04030201);
            r.Int32(3);
            r.Bytes("abc", 3);
        });
    });
    Link link;
    ASSERT_EQ(0, link.opened);
    const uint8_t first4[4] = {1, 2, 3, 4};
    const uint8_t data[2] = {9, 8};
    // The result is the number from the reply and not a status, so 4 here is a success.
    EXPECT_EQ(4, KVLinkCommand27(link.handle, 5, first4, 2, data));
    EXPECT_EQ(Concat(Ints({27, 5}), Bytes{1, 2, 3, 4, 2, 0, 0, 0, 9, 8, 0, 0, 0, 0}), editor.Requests().back());
    // Passed by address and sent as four bytes in the order 0D 0C 0B 0A, low byte first.
    const int32_t sent = 0x0A0B0C0D;
    int32_t out1 = 0, out3Size = 0;
    uint8_t out2[4] = {};
    uint8_t* out3 = nullptr;
    EXPECT_EQ(0, KVLinkCommand28(link.handle, 6, 1, 2, &sent, &out1, out2, &out3Size, &out3));
    EXPECT_EQ(Concat(Ints({28, 6, 1, 2}), Bytes{0x0D, 0x0C, 0x0B, 0x0A, 0, 0, 0, 0}), editor.Requests().back());
    EXPECT_EQ(77, out1);
    EXPECT_EQ(1, out2[0]);
    ASSERT_EQ(3, out3Size);
    EXPECT_EQ(0, std::memcmp(out3, "abc", 3));
    // The data comes in a block of its own with its length in out3Size; the caller releases it
    // with free.
    std::free(out3);
}
