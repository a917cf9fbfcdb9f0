// The link commands that the exports and the import do not send, against the
// fake editor: the exact request bytes, the results read back, the statuses
// other than 9999, and replies that end early or claim too much.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "outline/bridge/KVClient.h"
#include "outline/bridge/KVLinkCommands.h"
#include "outline/bridge/KVLinkExtraCommands.h"
#include "outline/bridge/KVLinkGlyph.h"
#include "outline/engine/GLYPH.h"
#include "tests/common/FakeKeroviaEditor.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// Expected bytes are built with the same writer as the requests, so these cases check the order
// and number of the values. The byte order itself is pinned by cases with bytes written out, such
// as command 23, where 0x1234 appears as 0x34, 0x12.
Bytes Ints(std::initializer_list<int32_t> values)
{
    KVRequest r;
    for (int32_t v : values)
        r.Int32(v);
    return r.Data();
}

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The record WriteLinkGlyph makes of a glyph, for the expected requests.
Bytes RecordOf(const GLYPH* glyph)
{
    // Since the record comes from WriteLinkGlyph itself, the expected requests check where it
    // stands among the other values, not its inner layout.
    KVRequest r;
    WriteLinkGlyph(glyph, r);
    return r.Data();
}

// The constructor keeps the result of opening instead of asserting, because GoogleTest's ASSERT
// macros cannot be used in a constructor; each test checks opened itself. Declare it after the
// fake editor, so that it is closed before the editor is destroyed.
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

// Gives a well-formed success reply for each command code. The values differ between commands, so
// a result read from the wrong place shows up in the checks.
Bytes Answer(const Bytes& request)
{
    switch (FakeKeroviaEditor::CodeOf(request))
    {
    // Repeats the index 7 that the store request sends; a different index is treated as a failure,
    // as the malformed replies below show.
    case 1: return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Int32(7); });
    case 3:
        return FakeKeroviaEditor::Ok([](KVRequest& r) {
            r.Int32(1);
            r.Int32(41);
            r.String("A.alt");
        });
    case 4:
        return FakeKeroviaEditor::Ok([](KVRequest& r) {
            r.Int32(3);
            // The second name is answered with -1, which has to reach the caller unchanged.
            r.Int32(-1);
        });
    case 6: return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Int32(66); });
    case 9: return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Int32(99); });
    case 18:
        return FakeKeroviaEditor::Ok([](KVRequest& r) {
            // The count comes first, then that many values.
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
            // Two records follow each other with no count in front; the client knows from its own
            // request how many to read.
            for (int i = 0; i < 2; ++i)
            {
                r.String(i == 0 ? "one" : "two");
                // The value has a bit set above the low 16, and the test expects it to be dropped:
                // 0x10005 is read as 5 and 0x10006 as 6.
                r.Int32(0x10005 + i);
                r.Int32(2);
                r.Byte(0xA0);
                // The last data byte differs between the records, so results that shared or mixed
                // up their data would be noticed.
                r.Byte(static_cast<uint8_t>(0xB0 + i));
            }
        });
    // Commands 5, 7, 10 and 22 need nothing but the success status.
    default: return FakeKeroviaEditor::Ok();
    }
}
} // namespace

TEST(KVLinkExtraCommands, RequestsAndResults)
{
    FakeKeroviaEditor editor(Answer);
    Link link;
    ASSERT_EQ(0, link.opened);

    GLYPH stored(1);
    stored.SetName("A", 1);
    stored.AddUnicode(0x41);
    KVLinkGlyph* put = nullptr;
    ASSERT_EQ(0, KVLinkNewGlyph(&put));
    put->glyph->SetName("A", 1);
    // Starts at a value the reply does not contain, so an index that was never written cannot
    // pass.
    int32_t putIndex = -5, six = 0, nine = 0, count = 0;
    int32_t* values = nullptr;
    int32_t found[2] = {0, 0};
    const char* names[2] = {"A", "Bee"};
    char text[64] = {};
    KVCommand24Result* results[2] = {nullptr, nullptr};
    KVLinkGlyph* named = nullptr;
    ASSERT_EQ(0, KVLinkNewGlyph(&named));
    named->glyph->SetName("Alpha", 1);
    named->glyph->AddUnicode(0x1234);
    // The expected bytes are built with the table, before any call runs. That matters for the put
    // glyph case, whose reply renames the glyph from A to A.alt. Strings are sent as a 32-bit
    // length and the characters without a terminator, and each request here ends in a 32-bit zero.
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
        // Counting from here leaves out whatever was sent earlier, for instance while opening, and
        // proves that each call sends exactly one request.
        const size_t before = editor.Requests().size();
        EXPECT_EQ(0, c.call()) << c.what;
        const auto requests = editor.Requests();
        ASSERT_EQ(before + 1, requests.size()) << c.what;
        EXPECT_EQ(c.expected, requests.back()) << c.what;
    }
    // The index from the reply goes both to the output argument and into the glyph handle, and the
    // name in the reply replaces the old one.
    EXPECT_EQ(41, putIndex);
    EXPECT_EQ(41, put->index);
    EXPECT_STREQ("A.alt", put->glyph->name);
    EXPECT_EQ(3, found[0]);
    EXPECT_EQ(-1, found[1]);
    EXPECT_EQ(66, six);
    EXPECT_EQ(99, nine);
    ASSERT_EQ(3, count);
    EXPECT_EQ(20, values[1]);
    // The array was allocated for the caller, who releases it with free.
    std::free(values);
    // The two code points of the reply replace 0x1234; had they been appended, the count would be
    // 3.
    ASSERT_EQ(2, named->glyph->GetUnicodeCount());
    EXPECT_EQ(0x41, named->glyph->GetUnicode(0));
    EXPECT_EQ(0x391, named->glyph->GetUnicode(1));
    EXPECT_STREQ("editor text", text);
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_NE(nullptr, results[i]) << i;
        EXPECT_STREQ(i == 0 ? "one" : "two", results[i]->text);
        EXPECT_EQ(5 + i, results[i]->value);
        ASSERT_EQ(2, results[i]->dataSize);
        EXPECT_EQ(0xB0 + i, results[i]->data[1]);
        // The fake reply carries no rectangle, so 30 and 40 come from the arguments of the call.
        EXPECT_EQ(30, results[i]->rect[2]);
        EXPECT_EQ(40, results[i]->rect[3]);
        // Every result is a separate allocation and is released on its own.
        KVLinkFreeCommand24(results[i]);
    }
    // With a live link the answer is kKVNoInterface, but a null handle is answered with
    // kKVNotResponding.
    EXPECT_EQ(kKVNoInterface, KVLinkCommand9Checked(link.handle, &nine));
    EXPECT_EQ(kKVNotResponding, KVLinkCommand9Checked(nullptr, &nine));
    KVLinkFreeGlyph(put);
    KVLinkFreeGlyph(named);
}

// Statuses other than 9999 give each command's own answer; replies that end
// early or claim more values than they hold answer 133.
TEST(KVLinkExtraCommands, RefusedAndMalformedReplies)
{
    // The fake editor's lambda reads this by reference, so changing it switches the replies in the
    // middle of the test without reopening the link.
    int mode = 0;
    FakeKeroviaEditor editor([&](const Bytes& request) -> Bytes {
        if (mode == 0)
            return Ints({1234});
        switch (FakeKeroviaEditor::CodeOf(request))
        {
        case 1: return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Int32(8); }); // another index
        case 18:
            return FakeKeroviaEditor::Ok([](KVRequest& r) {
                // Claims a million values and sends one, so the count has to be checked against
                // the bytes that are left.
                r.Int32(1000000);
                r.Int32(1);
            });
        // At four bytes per value this count overflows 32-bit arithmetic, so a size check that
        // multiplies in 32 bits could be fooled.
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
    // Unlike storing, putting a glyph returns 0 even when refused; the caller can tell only from
    // the index, which stays as it was.
    EXPECT_EQ(0, KVLinkPutGlyph(link.handle, 1, handle, 0, 1, 1000, &index));
    EXPECT_EQ(-5, index);
    EXPECT_EQ(kKVNotResponding, KVLinkCommand6(link.handle, 1, &value));
    EXPECT_EQ(kKVNotResponding, KVLinkCommand9(link.handle, &value));
    // Command 23 also returns 0 on refusal and leaves the text buffer untouched.
    EXPECT_EQ(0, KVLinkCommand23(link.handle, 1, 2, sizeof text, text));
    EXPECT_STREQ("keep", text);
    // Command 24 reports a refusal through the null result, not through its return value.
    EXPECT_EQ(0, KVLinkCommand24(link.handle, 1, 2, 3, 4, 5, &result));
    EXPECT_EQ(nullptr, result);
    // Malformed answers.
    mode = 1;
    // The status is good here, but the reply names index 8 while 7 was sent.
    EXPECT_EQ(kKVNotResponding, KVLinkStoreGlyph(link.handle, 1, 7, 1000, &glyph));
    EXPECT_EQ(kKVNotResponding, KVLinkCommand18(link.handle, 1, 2, 3, 4, &count, &values));
    // The pointer stays null after a bad count, so the caller has nothing to free.
    EXPECT_EQ(nullptr, values);
    EXPECT_EQ(kKVNotResponding, KVLinkGetUnicodes(link.handle, 1, handle));
    EXPECT_EQ(kKVNotResponding, KVLinkCommand24(link.handle, 1, 2, 3, 4, 5, &result));
    EXPECT_EQ(nullptr, result);
    // The reply is a success status with nothing after it, so reading the value runs past the end.
    EXPECT_EQ(kKVNotResponding, KVLinkCommand6(link.handle, 1, &value)); // no value at all
    // Null arguments are answered before anything is sent.
    const size_t sent = editor.Requests().size();
    EXPECT_EQ(kKVNotResponding, KVLinkPutGlyph(link.handle, 1, nullptr, 0, 0, 1000, nullptr));
    EXPECT_EQ(kKVNotResponding, KVLinkFindGlyphs(link.handle, 1, 1, nullptr, &index));
    EXPECT_EQ(kKVNotResponding, KVLinkCommand5(nullptr, 1, 2));
    EXPECT_EQ(sent, editor.Requests().size());
    KVLinkFreeGlyph(handle);
}
