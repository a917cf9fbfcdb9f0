#pragma once
// The size check of a new or changed image: a width beyond what a row of
// the depth can hold, or more than 20,000,000 bytes of pixels, is refused
// with a message.
#include <cstdint>

bool CheckImageDimensions(int32_t depth, uint32_t width, uint32_t height, bool gray);
