// Inverse colour tables: grey maps, nearest-entry search, the cache and the
// process-wide store keyed by content.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "pixmap/CInvColorTable.h"
#include "pixmap/CPixMap.h"

namespace {

// Takes colours as 0xRRGGBB and stores them in list order, so a colour's position is its index.
// The caller frees the table.
PixColorTable* MakeTable(std::initializer_list<uint32_t> rgb)
{
    PixColorTable* t = NewColorTable(int(rgb.size()));
    int i = 0;
    for (uint32_t c : rgb)
        SetColorTableEntryRGB(t, i++, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
    return t;
}

// Slow nearest search straight from the definition.
int Nearest(const PixColorTable* t, uint32_t color)
{
    if (color == 0x00FFFFFF)
        return 0;
    uint8_t r, g, b;
    ColorOverWhite(RGBAColor(color), r, g, b);
    int best = 0;
    // The weights 77, 150 and 28 add up to 255, so this is the largest possible distance, 255 *
    // 255 * 255, between black and white. Since the test below is a strict less-than, an entry
    // that far away never wins and index 0 stands.
    long bestD = 16581375;
    for (int k = 0; k < t->count; ++k) {
        uint8_t R, G, B;
        ColorTableEntryAt(t, k, R, G, B);
        long d = 77L * (R - r) * (R - r) + 150L * (G - g) * (G - g) + 28L * (B - b) * (B - b);
        if (d < bestD) {
            bestD = d;
            best = k;
        }
    }
    return best;
}

} // namespace

TEST(InvColorTableTest, GreyMapPicksTheNearestGrey)
{
    PixColorTable* t = MakeTable({0xFFFFFF, 0x808080, 0x000000});
    CInvColorTable inv(*t);
    ASSERT_TRUE(inv.IsAllGray());
    EXPECT_EQ(inv.IndexOf(RGBAColor(0xFFFFFFFF)), 0); // darkness 0
    EXPECT_EQ(inv.IndexOf(RGBAColor(0xFF808080)), 1); // darkness 127
    // Darkness is 255 minus the grey, so the table holds 0, 127 and 255; 128 is 1 away from the
    // middle entry and 127 from black.
    EXPECT_EQ(inv.IndexOf(RGBAColor(0xFF7F7F7F)), 1); // darkness 128
    EXPECT_EQ(inv.IndexOf(RGBAColor(0xFF000000)), 2);
    FreeColorTable(t);
}

TEST(InvColorTableTest, LookupMatchesASlowSearch)
{
    PixColorTable* t = MakeTable({0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x000000, 0x123456, 0xFEDCBA});
    CInvColorTable inv(*t);
    ASSERT_FALSE(inv.IsAllGray());
    SeedPixRandom(3);
    for (int i = 0; i < 3000; ++i) {
        uint32_t c = (uint32_t(PixRandom()) << 17) ^ (uint32_t(PixRandom()) << 2) ^ uint32_t(PixRandom());
        ASSERT_EQ(inv.Lookup(RGBAColor(c)), Nearest(t, c)) << std::hex << c;
        // Asking twice for one colour checks the remembered answer as well as the computed one.
        ASSERT_EQ(inv.Lookup(RGBAColor(c)), Nearest(t, c)) << "cached " << std::hex << c;
    }
    // Keys k and k + 1021 share a slot: both still answer correctly.
    uint32_t k = 0x102030;
    // The order matters: the second colour takes the slot over, and the third lookup has to win it
    // back.
    EXPECT_EQ(inv.Lookup(RGBAColor(0xFF000000 | k)), Nearest(t, 0xFF000000 | k));
    EXPECT_EQ(inv.Lookup(RGBAColor(0xFF000000 | (k + 1021))), Nearest(t, 0xFF000000 | (k + 1021)));
    EXPECT_EQ(inv.Lookup(RGBAColor(0xFF000000 | k)), Nearest(t, 0xFF000000 | k));
    EXPECT_EQ(inv.Lookup(RGBAColor(0x00FFFFFF)), 0);
    FreeColorTable(t);
}

TEST(InvColorTableTest, HalfTransparentBlackFindsGreyAndTiesKeepTheLowerIndex)
{
    PixColorTable* t = MakeTable({0xFFFFFF, 0x808080, 0x000000, 0xFF0000});
    CInvColorTable inv(*t);
    // Alpha 128 over white leaves 127 parts of 255, a grey right next to 0x808080. The red entry
    // keeps the table from being all grey.
    EXPECT_EQ(inv.Lookup(RGBAColor(0x80000000)), 1);
    FreeColorTable(t);
    PixColorTable* u = MakeTable({0xFFFFFF, 0x100000, 0x000010, 0x0000FF}); // not all grey
    PixColorTable* v = MakeTable({0x00FF00, 0x0A0000, 0x0A0000});
    CInvColorTable inv2(*v);
    EXPECT_EQ(inv2.Lookup(RGBAColor(0xFF0A0000)), 1);
    // Entries 1 and 2 are equal, both one step of red away (distance 77), so the lower index has
    // to win.
    EXPECT_EQ(inv2.Lookup(RGBAColor(0xFF0B0000)), 1);
    FreeColorTable(u);
    FreeColorTable(v);
}

TEST(InvColorTableTest, StoreIsKeyedByContentNotAddress)
{
    PixColorTable* a = MakeTable({0xFFFFFF, 0xFF0000, 0x0000FF});
    CInvColorTable* ia = GetInverseColorTable(a);
    EXPECT_EQ(ia->Lookup(RGBAColor(0xFFFE0101)), 1);
    // Change the table in place, as a freed and reallocated table at the same address would be.
    SetColorTableEntryRGB(a, 1, 0, 0, 255);
    SetColorTableEntryRGB(a, 2, 255, 0, 0);
    CInvColorTable* ib = GetInverseColorTable(a);
    EXPECT_EQ(ib->Lookup(RGBAColor(0xFFFE0101)), 2);
    // A pixmap that already remembered the old inverse table notices the change too.
    CPixMap pm(PixRect{0, 0, 2, 1}, 8, a, 0, nullptr, false);
    EXPECT_EQ(pm.GetColorIndex(RGBAColor(0xFFFE0101)), 2);
    SetColorTableEntryRGB(a, 1, 255, 0, 0);
    SetColorTableEntryRGB(a, 2, 0, 0, 255);
    // The pixmap has just answered for the swapped table, so it must look at the entries again and
    // not trust the table's address.
    EXPECT_EQ(pm.GetColorIndex(RGBAColor(0xFFFE0101)), 1);
    // Two tables with the same content share one inverse table.
    PixColorTable* b = MakeTable({0xFFFFFF, 0xFF0000, 0x0000FF});
    EXPECT_EQ(GetInverseColorTable(a), GetInverseColorTable(b));
    FreeColorTable(a);
    FreeColorTable(b);
}

TEST(InvColorTableTest, ConcurrentLookupsAgree)
{
    PixColorTable* t = MakeTable({0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x000000, 0x123456});
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so no lock is needed, and the vector keeps its size
    // while they run.
    std::vector<int> failures(4, 0);
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&, k] {
            for (uint32_t i = 0; i < 20000; ++i) {
                // The unsigned product wraps and scatters the colours; adding k gives the threads
                // different ones.
                uint32_t c = 0xFF000000 | ((i * 2654435761u + uint32_t(k)) & 0xFFFFFF);
                CInvColorTable* inv = GetInverseColorTable(t);
                if (inv->Lookup(RGBAColor(c)) != Nearest(t, c))
                    ++failures[size_t(k)];
            }
        });
    // Joining comes before the counts are read and the table is freed, as the threads use both.
    for (auto& th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
    FreeColorTable(t);
}
