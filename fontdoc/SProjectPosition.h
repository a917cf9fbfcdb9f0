#pragma once
// A place in a project tree: family, style and item numbers counted from 1;
// 0 stands for the whole level ((0, 0, 0) is the whole project).
#include <cstdint>

struct SProjectPosition
{
    int32_t family = 0, style = 0, item = 0;
    bool operator==(const SProjectPosition&) const = default;
};
