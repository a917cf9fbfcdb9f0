/*
 * Turns a stored hint stream into a list of command objects and back. ReadCommands is lenient and
 * builds objects through the virtual CreateCommand, so a derived class decides what they are,
 * while CheckStream walks the same bytes strictly without building a list. LoadFromGlyphChecked
 * joins the two: it checks first and reads only what passed. The list owns its commands, and the
 * point methods pass outline edits on to each generic one.
 */
#include "outline/hinting/TTH_BASIC_INTERPRETER.h"

#include <cstdlib>
#include <cstring>

#include "core/Errors.h"
#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"

namespace {

// Bytes an integer takes, from its first byte (0 for a type byte).
int32_t IntLength(uint8_t b)
{
    // Values below 32 never begin an integer, which is how a reader tells the next command's type
    // byte from a further parameter.
    if (b < 32)
        return 0;
    if (b <= 246)
        return 1;
    if (b <= 254)
        return 2;
    return 5;
}

bool InRange(int32_t v, int32_t count) { return count < 0 || (v >= 0 && v < count); }

} // namespace

TTH_BASIC_INTERPRETER::TTH_BASIC_INTERPRETER()
{
    commands.Init(true); // 4-byte items of the stored layout: step 16
}

// Freeing the array releases only the pointers, so the commands themselves are deleted first.
TTH_BASIC_INTERPRETER::~TTH_BASIC_INTERPRETER()
{
    DeleteCommands();
    commands.Free();
}

TTH_COMMAND* TTH_BASIC_INTERPRETER::CreateCommand(int32_t type)
{
    const TTH_COMMANDTYPE* t = HintCommandType(type);
    if (t == nullptr)
        return nullptr;
    auto* c = new TTH_EMPTY_COMMAND;
    c->Init(type, t->parameterCount);
    c->pointParameterCount = t->pointParameterCount;
    c->stemParameter = t->stemParameter;
    return c;
}

// The list owns the command from here on, and DeleteCommands will delete it.
void TTH_BASIC_INTERPRETER::AppendCommand(TTH_COMMAND* command)
{
    commands.AppendItems(&command, 1);
}

void TTH_BASIC_INTERPRETER::ReadCommands(const uint8_t* bytes, int32_t size, int32_t pointOffset)
{
    if (bytes == nullptr)
        return;
    BYTESTREAM s;
    s.Attach(bytes, size);
    const int32_t n = s.GetInt();
    // Every round reads at least one byte: the rounds end with the data.
    for (int32_t round = 0; round < n && s.Remaining() > 0; ++round) {
        const int32_t code = s.GetByte();
        TTH_COMMAND* c = CreateCommand(code);
        // An unknown code costs one round and its own byte only; whatever follows it is taken as
        // the next type code.
        if (c == nullptr)
            continue;
        for (int32_t i = 0; i < c->parameterCount; ++i) {
            // A byte below 32 is the next command's type, so the parameters end here. Those not
            // reached stay as the command's constructor left them, except that an interpolation
            // gets -1 for the first missing one.
            if (s.Remaining() <= 0 || *s.current < 32) {
                if (c->type == TTH_INTERPOLATEH || c->type == TTH_INTERPOLATEV)
                    c->parameters[i] = -1;
                break;
            }
            c->parameters[i] = s.GetInt();
        }
        c->OffsetPoints(pointOffset);
        // Until the append succeeds the list does not own the command, so a throw has to delete it
        // here.
        try {
            AppendCommand(c);
        } catch (...) {
            delete c;
            throw;
        }
    }
    // Trailer: the terminator and the stored origin are read past.
    s.GetInt();
    s.GetInt();
    s.GetInt();
    // The stored origin is not kept: a list that is read and written back gets 0, 0 unless the
    // caller sets an origin in between.
    origin.x = 0;
    origin.y = 0;
    s.Detach();
}

uint8_t* TTH_BASIC_INTERPRETER::WriteCommands(int32_t& outSize) const
{
    outSize = 0;
    // The count comes first in the stream, so the non-null entries are counted ahead; null slots
    // are left out of both the count and the data.
    int32_t n = 0;
    for (int32_t i = 0; i < commands.count; ++i)
        if (commands.data[i] != nullptr)
            ++n;
    if (n == 0)
        return nullptr;
    BYTESTREAM s;
    s.InitAlloc(256);
    s.growable = 1;
    s.PutInt(n);
    for (int32_t i = 0; i < commands.count; ++i) {
        const TTH_COMMAND* c = commands.data[i];
        if (c == nullptr)
            continue;
        s.PutByte(c->type & 0xFF);
        for (int32_t k = 0; k < c->parameterCount && k < TTH_COMMAND::kMaxParameters; ++k)
            s.PutInt(c->parameters[k]);
    }
    s.PutInt(0);
    s.PutInt(origin.x);
    s.PutInt(origin.y);
    const int32_t size = s.Tell();
    // The stream keeps its own buffer, so the result is copied into a malloc'd block of the exact
    // size that the caller can free.
    auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    if (block == nullptr)
        ThrowArrayGrow();
    std::memcpy(block, s.start, static_cast<size_t>(size));
    outSize = size;
    return block;
}

void TTH_BASIC_INTERPRETER::DeleteCommands()
{
    for (int32_t i = 0; i < commands.count; ++i) {
        delete commands.data[i];
        commands.data[i] = nullptr;
    }
    commands.count = 0;
}

// A null glyph leaves the present list as it is; any other glyph replaces it, even when it has no
// hint bytes.
void TTH_BASIC_INTERPRETER::LoadFromGlyph(const GLYPH* glyph)
{
    if (glyph == nullptr)
        return;
    DeleteCommands();
    ReadCommands(glyph->hintingBytes, glyph->hintingSize, 0);
}

int32_t HintCommandIsValid(const TTH_COMMAND& c, const TTH_LIMITS& limits)
{
    // The count must match the table row before any parameter is looked at, since the checks below
    // take their positions from that row.
    const TTH_COMMANDTYPE* t = HintCommandType(c.type);
    if (t == nullptr || c.parameterCount != t->parameterCount)
        return 0;
    for (int32_t i = 0; i < t->pointParameterCount; ++i)
        if (!InRange(c.parameters[i], limits.points))
            return 0;
    if (t->stemParameter >= 0) {
        const int32_t stem = c.parameters[t->stemParameter];
        const int32_t stems = t->horizontal ? limits.vStems : limits.hStems;
        // The values -1 and -2 pass without naming a stem. With three stems, 0 to 2 pass, while 3
        // and -3 are refused.
        if (stem < -2 || (stem >= 0 && !InRange(stem, stems)))
            return 0;
    }
    if (c.type == TTH_ALIGNTOP && !InRange(c.parameters[1], limits.topZones))
        return 0;
    if (c.type == TTH_ALIGNBOTTOM && !InRange(c.parameters[1], limits.bottomZones))
        return 0;
    return 1;
}

int32_t TTH_BASIC_INTERPRETER::FindInvalidCommand(const TTH_LIMITS& limits) const
{
    for (int32_t i = 0; i < commands.count; ++i)
        if (commands.data[i] != nullptr && !HintCommandIsValid(*commands.data[i], limits))
            return i;
    return -1;
}

int32_t TTH_BASIC_INTERPRETER::CheckStream(const uint8_t* bytes, int32_t size, const TTH_LIMITS& limits)
{
    if (bytes == nullptr || size <= 0)
        return 0;
    BYTESTREAM s;
    s.Attach(bytes, size);
    // Measures the integer from its first byte before reading it, so a two-byte integer with one
    // byte left fails instead of running past the end.
    auto readInt = [&s](int32_t& v) {
        if (s.Remaining() <= 0)
            return false;
        const int32_t len = IntLength(*s.current);
        if (len == 0 || len > s.Remaining())
            return false;
        v = s.GetInt();
        return true;
    };
    int32_t n = 0;
    // Each command takes at least its type byte, so a count above the bytes left cannot be true:
    // 10 commands in 6 bytes are refused at once.
    bool ok = readInt(n) && n >= 1 && n <= s.Remaining();
    for (int32_t round = 0; ok && round < n; ++round) {
        if (s.Remaining() <= 0) {
            ok = false;
            break;
        }
        TTH_EMPTY_COMMAND c;
        const int32_t code = s.GetByte();
        const TTH_COMMANDTYPE* t = HintCommandType(code);
        if (t == nullptr) {
            ok = false;
            break;
        }
        c.Init(code, t->parameterCount);
        for (int32_t i = 0; ok && i < t->parameterCount; ++i) {
            // An interpolation may lack its rounding mode (it reads as none).
            const bool optional = (code == TTH_INTERPOLATEH || code == TTH_INTERPOLATEV) && i == 3;
            if (optional && (s.Remaining() <= 0 || *s.current < 32)) {
                c.parameters[i] = -1;
                break;
            }
            ok = readInt(c.parameters[i]);
        }
        if (ok)
            ok = HintCommandIsValid(c, limits) != 0;
    }
    // The trailer may be missing altogether or stop after the terminator or after x. What is there
    // must fit the 16-bit origin fields.
    if (ok && s.Remaining() > 0) {
        // The trailer: the terminator 0, then the origin.
        int32_t v = 0;
        ok = readInt(v) && v == 0;
        for (int32_t k = 0; ok && k < 2 && s.Remaining() > 0; ++k)
            ok = readInt(v) && v >= INT16_MIN && v <= INT16_MAX;
        if (ok && s.Remaining() > 0)
            ok = false; // bytes after the trailer
    }
    s.Detach();
    return ok ? 1 : 0;
}

int32_t TTH_BASIC_INTERPRETER::LoadFromGlyphChecked(const GLYPH* glyph, const TTH_LIMITS& limits)
{
    // Emptying the list first means that a refused stream leaves no commands of the former glyph
    // behind. A glyph without hint bytes counts as success with an empty list.
    DeleteCommands();
    if (glyph == nullptr || glyph->hintingBytes == nullptr)
        return 1;
    if (!CheckStream(glyph->hintingBytes, glyph->hintingSize, limits))
        return 0;
    ReadCommands(glyph->hintingBytes, glyph->hintingSize, 0);
    return 1;
}

void TTH_BASIC_INTERPRETER::InsertPoints(int32_t first, int32_t count)
{
    for (int32_t i = 0; i < commands.count; ++i)
        if (auto* c = dynamic_cast<TTH_EMPTY_COMMAND*>(commands.data[i]))
            c->InsertPoints(first, count);
}

// The results are or-ed together rather than ending the loop, so the remaining commands are still
// renumbered after one has lost a point.
int32_t TTH_BASIC_INTERPRETER::RemovePoints(int32_t first, int32_t count)
{
    int32_t lost = 0;
    for (int32_t i = 0; i < commands.count; ++i)
        if (auto* c = dynamic_cast<TTH_EMPTY_COMMAND*>(commands.data[i]))
            lost |= c->RemovePoints(first, count);
    return lost;
}

int32_t TTH_BASIC_INTERPRETER::RemapPoints(std::span<const int32_t> map)
{
    int32_t lost = 0;
    for (int32_t i = 0; i < commands.count; ++i)
        if (auto* c = dynamic_cast<TTH_EMPTY_COMMAND*>(commands.data[i]))
            lost |= c->RemapPoints(map);
    return lost;
}
