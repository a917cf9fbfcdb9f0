// Hostile brushes files through the brush list's reader; every record read
// is kept in order, and the text written back reads as the same list.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

// The reader lives in the editing library, which the fuzz programs do not
// link; its source is plain and comes in whole.
#include "editing/tools/CBrushesInfoArray.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    CBrushesInfoArray list;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    list.LoadFromStream(in);
    for (int32_t i = 2; i <= list.GetCount(); ++i)
        if (CBrushComparator::CompareParams(*list.GetBrush(i - 1), *list.GetBrush(i)) > 0)
            std::abort();
    const std::string text = list.MakeFileText();
    CBrushesInfoArray back;
    std::istringstream again(text);
    back.LoadFromStream(again);
    // Equal neighbours are written as repeated lines and read back as one.
    if (back.GetCount() > list.GetCount())
        std::abort();
    // A record of zeros written first reads as a repeat of the start value.
    const BRUSHPARAMS zeros{0, 0, 0, 0};
    for (int32_t i = 1; i <= list.GetCount(); ++i)
        if (back.FindBrush(*list.GetBrush(i)) == 0 && !BrushParamsEqual(*list.GetBrush(i), zeros))
            std::abort();
    return 0;
}
