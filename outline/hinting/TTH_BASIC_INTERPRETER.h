#pragma once
// One glyph's visual hint commands in execution order, read from and written
// to the glyph's stored hint command stream: the command count, then per
// command its type byte and its parameters, then the integer 0 and the
// origin (x, y), all integers in the engine byte stream's encoding.
#include <cstdint>
#include <span>

#include "core/DYNARRAY.h"
#include "outline/hinting/TTH_COMMAND.h"

class GLYPH;

// What the indices of a program may name: points (phantom points
// included), zones and stems; a negative count is not checked.
struct TTH_LIMITS
{
    int32_t points = -1;
    int32_t topZones = -1;
    int32_t bottomZones = -1;
    int32_t hStems = -1; // vertical links refer to these
    int32_t vStems = -1; // horizontal links refer to these
};

class TTH_BASIC_INTERPRETER
{
public:
    DYNARRAY<TTH_COMMAND*> commands;
    struct
    {
        int16_t x = 0;
        int16_t y = 0;
    } origin;

    TTH_BASIC_INTERPRETER();
    TTH_BASIC_INTERPRETER(const TTH_BASIC_INTERPRETER&) = delete;
    TTH_BASIC_INTERPRETER& operator=(const TTH_BASIC_INTERPRETER&) = delete;
    virtual ~TTH_BASIC_INTERPRETER();

    // A new generic command for a type code; null for a code that is not one.
    virtual TTH_COMMAND* CreateCommand(int32_t type);

    // Appends the commands of a stream (lenient: unknown codes are skipped,
    // missing parameters end a command). Reading stops at the end of the data.
    void ReadCommands(const uint8_t* bytes, int32_t size, int32_t pointOffset);
    // The stream of the list (malloc'd, the caller frees it), null for none.
    uint8_t* WriteCommands(int32_t& outSize) const;
    void DeleteCommands();
    void LoadFromGlyph(const GLYPH* glyph);

    // A stored stream checked strictly against the limits: every command of
    // a known type with all its parameters, every point, zone and stem
    // index in range, the count within the data. 1 when it is sound.
    static int32_t CheckStream(const uint8_t* bytes, int32_t size, const TTH_LIMITS& limits);
    // Index of the first command of the list whose indices the limits do not
    // allow, or -1.
    int32_t FindInvalidCommand(const TTH_LIMITS& limits) const;
    // The glyph's stream read only when CheckStream accepts it; otherwise the
    // list is left empty and 0 comes back.
    int32_t LoadFromGlyphChecked(const GLYPH* glyph, const TTH_LIMITS& limits);

    // Point upkeep over the whole list of generic commands (typed ones are
    // skipped). RemovePoints and RemapPoints answer 1 when a command named a
    // point that no longer exists.
    void InsertPoints(int32_t first, int32_t count);
    int32_t RemovePoints(int32_t first, int32_t count);
    int32_t RemapPoints(std::span<const int32_t> map);

    int32_t GetCount() const { return commands.count; }
    TTH_COMMAND* GetCommand(int32_t i) const { return i >= 0 && i < commands.count ? commands.data[i] : nullptr; }
    void AppendCommand(TTH_COMMAND* command);
};

// 1 when the command's indices lie within the limits.
int32_t HintCommandIsValid(const TTH_COMMAND& command, const TTH_LIMITS& limits);
