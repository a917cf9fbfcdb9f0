// Guidelines: slanted guides, hit tests, names and their stream, and the
// master operations.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/HINTDATA.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/MMWEIGHTS.h"

namespace {

// Runs one of the two writers into a scratch stream and returns just the bytes written. The length
// comes from Tell, so zero bytes inside the data survive in the string.
std::string Written(const HINTDATA& h, bool names)
{
    BYTESTREAM s;
    s.InitAlloc(256);
    s.growable = 1;
    if (names)
        h.WriteNames(s);
    else
        h.Write(s);
    return std::string(reinterpret_cast<const char*>(s.start), static_cast<size_t>(s.Tell()));
}

// Guides lie flat with one entry per master, at guide * masters + master. Horizontal guide 0 is
// thus 500 in master 0 and 700 in master 1, and guide 1 is 100 and 300. The first number is the
// position, the second the slant in ten-thousandths.
HINTDATA TwoMasters()
{
    HINTDATA h(2);
    h.horizontal = {{500, 1000}, {700, 0}, {100, 0}, {300, 0}};
    h.vertical = {{40, 0}, {80, -500}};
    return h;
}

} // namespace

TEST(HINTDATA, SlantedGuidesAndHitTest)
{
    const ITEM4A g{500, 1000};
    // 500 + 1000 * 1000 / 10000 = 600.
    EXPECT_EQ(HINTDATA::GuideAt(g, 1000), 600);
    EXPECT_EQ(HINTDATA::GuideAt(g, 0), 500);
    HINTDATA h = TwoMasters();
    MASTERVIEW view;
    int32_t at = 0;
    EXPECT_EQ(h.HitGuide(view, 2, LPOINT{1000, 601}, 1, &at), -1); // guides not shown
    view.flags = 0x40000;
    // The hit reports where the guide lies at that x, 600, and not the y of the point, 601.
    EXPECT_EQ(h.HitGuide(view, 2, LPOINT{1000, 601}, 1, &at), 0);
    EXPECT_EQ(at, 600);
    // The result is the guide number, 1, although master 0 keeps this guide at array index 2.
    EXPECT_EQ(h.HitGuide(view, 2, LPOINT{1000, 101}, 1, &at), 1);
    EXPECT_EQ(h.HitGuide(view, 2, LPOINT{1000, 104}, 1, &at), -1);
    view.master = 1;
    EXPECT_EQ(h.HitGuide(view, 2, LPOINT{0, 700}, 1, &at), 0);
    // Master 1's vertical guide leans: x = 80 - y / 20.
    EXPECT_EQ(h.HitGuide(view, 0, LPOINT{30, 1000}, 2, &at), 0);
    EXPECT_EQ(h.HitGuide(view, 0, LPOINT{80, 1000}, 2, &at), -1);
}

TEST(HINTDATA, NamesAndTheirStream)
{
    HINTDATA h = TwoMasters();
    // No names: two zeros.
    EXPECT_EQ(Written(h, true), std::string("\x8B\x8B", 2));
    GUIDENAME n;
    std::strcpy(n.name, "x-height");
    n.value = 7;
    h.SetName(2, 0, n);
    const std::string named = Written(h, true);
    // Reading the record part leaves every guide unnamed.
    HINTDATA back(2);
    const std::string rows = Written(h, false);
    BYTESTREAM s;
    s.Attach(rows.data(), static_cast<int32_t>(rows.size()));
    ASSERT_TRUE(back.Read(s));
    EXPECT_EQ(back.Name(2, 0), nullptr);
    // Both now hold the same guides, so the difference comes from the name alone: names count in
    // IsEqual.
    EXPECT_FALSE(back.IsEqual(h));
    BYTESTREAM ns;
    ns.Attach(named.data(), static_cast<int32_t>(named.size()));
    ASSERT_TRUE(back.ReadNames(ns));
    ASSERT_NE(back.Name(2, 0), nullptr);
    EXPECT_STREQ(back.Name(2, 0)->name, "x-height");
    EXPECT_EQ(back.Name(2, 0)->value, 7);
    EXPECT_TRUE(back.IsEqual(h));

    // A stored name of 40 characters comes back as its first 31.
    BYTESTREAM w;
    w.InitAlloc(64);
    w.growable = 1;
    // Keys in the stream start at 1, because 0 ends a list. Key 1 names guide 0, and the two zeros
    // below close the horizontal and the vertical list.
    w.PutInt(1);
    w.PutInt(3);
    w.PutString("0123456789012345678901234567890123456789");
    w.PutInt(0);
    w.PutInt(0);
    HINTDATA r = TwoMasters();
    BYTESTREAM in;
    in.Attach(w.start, w.Tell());
    ASSERT_TRUE(r.ReadNames(in));
    EXPECT_EQ(std::string(r.Name(1, 0)->name), "0123456789012345678901234567890");
    // A key beyond the guides is refused, nothing grows for it.
    BYTESTREAM bad;
    bad.InitAlloc(16);
    bad.growable = 1;
    bad.PutInt(100000);
    bad.PutInt(0);
    BYTESTREAM bin;
    bin.Attach(bad.start, bad.Tell());
    HINTDATA q = TwoMasters();
    EXPECT_FALSE(q.ReadNames(bin));
    // Four horizontal entries over two masters make two guides, so the name list may not pass two
    // entries.
    EXPECT_LE(q.horizontalNames.size(), 2u);
}

TEST(HINTDATA, MasterOperations)
{
    HINTDATA h = TwoMasters();
    GUIDENAME n;
    std::strcpy(n.name, "top");
    // Names belong to a guide, not to a guide in one master, so this one must still be found at
    // index 1 after a single master is taken out.
    h.SetName(1, 1, n);
    std::unique_ptr<HINTDATA> one(HINTDATA::CopyForMaster(h, 1, nullptr));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->masters, 1);
    EXPECT_EQ(one->horizontal[0].a, 700);
    EXPECT_EQ(one->vertical[0].b, -500);
    ASSERT_NE(one->Name(1, 1), nullptr);
    // Master -1 asks for a blend, which cannot be made without weights.
    EXPECT_EQ(HINTDATA::CopyForMaster(h, -1, nullptr), nullptr);
    MMWEIGHTS w;
    w.count = 2;
    w.x[0] = 0.5;
    w.x[1] = 0.5;
    std::unique_ptr<HINTDATA> blend(HINTDATA::CopyForMaster(h, -1, &w));
    ASSERT_NE(blend, nullptr);
    // Position and slant are both weighted: 0.5 * 500 + 0.5 * 700 = 600, and 0.5 * 1000 + 0.5 * 0
    // = 500.
    EXPECT_EQ(blend->horizontal[0].a, 600);
    EXPECT_EQ(blend->horizontal[0].b, 500);

    std::unique_ptr<HINTDATA> twice(h.DoubleMasters());
    EXPECT_EQ(twice->masters, 4);
    // Each guide's entries are repeated as a block, giving 500, 700, 500, 700, so new master 2
    // equals master 0 and 3 equals 1.
    EXPECT_EQ(twice->horizontal[2].a, 500);
    EXPECT_EQ(twice->horizontal[3].a, 700);
    // Each pair yields one master of the result, going from its first master toward its second:
    // 500 + 0.25 * 200 = 550, and the reversed pair gives 700 - 0.25 * 200 = 650.
    const int32_t pairs[2][2] = {{0, 1}, {1, 0}};
    std::unique_ptr<HINTDATA> mid(h.InterpolateMasterPairs(2, pairs, 0.25));
    EXPECT_EQ(mid->horizontal[0].a, 550);
    EXPECT_EQ(mid->horizontal[1].a, 650);
    EXPECT_EQ(mid->horizontal[0].b, 750);
    EXPECT_EQ(std::unique_ptr<HINTDATA>(h.InterpolateMasterPairs(1, pairs, 0.5))->masters, 1);
    const int32_t bad[1][2] = {{0, 5}};
    EXPECT_EQ(h.InterpolateMasterPairs(1, bad, 0.5), nullptr);
    const int32_t order[2] = {1, 0};
    HINTDATA r(1);
    r.Assign(&h);
    r.ReorderMasters(order);
    EXPECT_EQ(r.horizontal[0].a, 700);
    EXPECT_EQ(r.horizontal[1].a, 500);
    EXPECT_FALSE(r.IsEqual(h));
    // Swapping two masters undoes itself, so the second call must restore the original.
    r.ReorderMasters(order);
    EXPECT_TRUE(r.IsEqual(h));
}
