// Stored hint command streams: the strict check, the lenient reader into the
// simulator's typed commands, a run of whatever was read over a small glyph
// at two sizes, a write-read-write round trip, and point edits of a glyph
// holding the stream (what survives them is sound for the outline).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "outline/engine/GLYPH.h"
#include "outline/hinting/HintStreamUpkeep.h"
#include "outline/hinting/TTH_INTERPRETER.h"

namespace {

void AddNode(GLYPH& g, uint8_t kind, int16_t x, int16_t y)
{
    NODEBUF nb;
    SPOINT p{x, y};
    nb.Set(1, kind, &p);
    g.AppendNode(nb.bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const int32_t n = static_cast<int32_t>(size);
    GLYPH g(1);
    AddNode(g, NODE_MOVE, 100, 0);
    AddNode(g, NODE_LINE, 400, 0);
    AddNode(g, NODE_QCURVE, 450, 350);
    AddNode(g, NODE_LINE, 400, 700);
    AddNode(g, NODE_MOVE, 200, 200);
    AddNode(g, NODE_LINE, 300, 500);
    g.advances[0].x = 500;

    TTH_INTERPRETER in;
    in.SetGlyph(&g, nullptr);
    const int32_t accepted = TTH_BASIC_INTERPRETER::CheckStream(data, n, in.Limits());
    in.ReadCommands(data, n, 0);
    const int32_t read = in.GetCount();
    if (accepted && in.FindInvalidCommand(in.Limits()) != -1)
        std::abort(); // an accepted stream holds only valid indices
    in.Run(9, 0);
    in.Run(24, 1);

    int32_t firstSize = 0;
    uint8_t* first = in.WriteCommands(firstSize);
    TTH_BASIC_INTERPRETER again;
    again.ReadCommands(first, firstSize, 0);
    int32_t secondSize = 0;
    uint8_t* second = again.WriteCommands(secondSize);
    if (secondSize != firstSize || (firstSize > 0 && std::memcmp(first, second, static_cast<size_t>(firstSize)) != 0))
        std::abort(); // what was read writes back the same
    std::free(first);
    std::free(second);

    if (accepted) {
        g.hintingBytes = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
        std::memcpy(g.hintingBytes, data, size);
        g.hintingSize = n;
        if (in.LoadProgram() != 1 || in.GetCount() != read)
            std::abort();
    }

    InstallHintStreamUpkeep(true);
    std::free(g.hintingBytes);
    g.hintingBytes = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
    std::memcpy(g.hintingBytes, data, size);
    g.hintingSize = n;
    auto sound = [&g] {
        TTH_LIMITS limits;
        limits.points = g.count + 2;
        return g.hintingBytes == nullptr || TTH_BASIC_INTERPRETER::CheckStream(g.hintingBytes, g.hintingSize, limits);
    };
    const int32_t at = size > 0 ? data[0] % g.count : 1;
    g.InsertNode(nullptr, at, 0.5, 0);
    if (!sound())
        std::abort();
    g.DuplicateNode(nullptr, at);
    g.ReverseContours();
    g.DeleteNode(nullptr, (at + 3) % g.count, 0);
    if (!sound())
        std::abort();
    InstallHintStreamUpkeep(false);
    return 0;
}
