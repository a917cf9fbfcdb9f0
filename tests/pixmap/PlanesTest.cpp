// Bit-plane images: levels to greys and back.
#include <gtest/gtest.h>

#include <vector>

#include "pixmap/CPlanesPixMap.h"

TEST(Planes, GreysRoundTripThroughLevels)
{
    CPlanesPixMap p(4, 2, 2, 2, nullptr, 0, 0);
    EXPECT_EQ(p.GreyOfLevel(0), 0);
    EXPECT_EQ(p.GreyOfLevel(1), 85);
    EXPECT_EQ(p.GreyOfLevel(3), 255);
    const uint8_t greys[8] = {0, 85, 170, 255, 40, 50, 200, 130};
    p.FromGrey8(4, 2, 4, greys, 0);
    // Plane 0 holds bit 0 of each level: levels 0, 1, 2, 3 on row 0.
    EXPECT_EQ(p.Plane(0)[0], 0x50);
    EXPECT_EQ(p.Plane(1)[0], 0x30);
    std::vector<uint8_t> out(8);
    p.ToGrey8(4, out.data());
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 85, 170, 255, 0, 85, 170, 170}));

    CPlanesPixMap one(3, 1, 2, 1, nullptr, 0, 0);
    const uint8_t g[3] = {0, 127, 255};
    one.FromGrey8(3, 1, 3, g, 1); // inverted: dark becomes set
    std::vector<uint8_t> back(3);
    one.ToGrey8(3, back.data());
    EXPECT_EQ(back, (std::vector<uint8_t>{255, 255, 0}));
}
