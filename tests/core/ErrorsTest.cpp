/*
 * Checks the error codes, the types thrown with them, and the rounding of halves.
 */
#include "core/Errors.h"
#include "core/Rounding.h"

#include <gtest/gtest.h>

TEST(Errors, FourCharacterCodesReadBigEndian)
{
    // The first character takes the highest byte: 'a' is 0x61.
    EXPECT_EQ(FourCC("asrt"), 0x61737274);
    EXPECT_EQ(FourCC("????"), 0x3F3F3F3F);
    EXPECT_EQ(static_cast<uint32_t>(FourCC("\xff\xff\xff\xff")), 0xFFFFFFFFu);
}

TEST(Errors, ThrowHelpersUseTheirTypes)
{
    EXPECT_THROW(ThrowReadError(), int16_t);
    EXPECT_THROW(ThrowAssert(), int32_t);
    EXPECT_THROW(Assert(false), int32_t);
    EXPECT_NO_THROW(Assert(true));
}

TEST(Rounding, HalvesRoundDown)
{
    struct Case { double in; int32_t out; };
    // Halves go toward minus infinity, not toward zero, so 1.5 gives 1 but -1.5 gives -2.
    const Case cases[] = {{0.5, 0}, {1.5, 1}, {-0.5, -1}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfDownToInt(c.in), c.out) << c.in;
}
