#pragma once
// One dragged row of a project list on its way to a project: the fonts
// below the source position go to the target storage, into the drop row's
// family and style (0: the source's own).
#include <cstdint>

class CProjectStorage;

struct SSendFontEvent
{
    enum EMode : int16_t
    {
        kMove = 0,
        kCopy = 1,
        kLink = 2
    };

    CProjectStorage* target = nullptr;
    int32_t family = 0, style = 0, item = 0; // 0: the whole level
    int16_t mode = kMove;
    int32_t targetFamily = 0, targetStyle = 0;
};
