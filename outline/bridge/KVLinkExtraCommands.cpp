/*
 * Packs the arguments of further editor commands, sends them through KVLinkTransact and unpacks
 * the replies into memory the caller passes in or must later free. The order of the writer's calls
 * is the order of fields in the request, and the reader must take the reply's fields in the order
 * the editor sends them. Both lambdas capture locals by reference, so they are valid only while
 * KVLinkTransact runs. Reply lengths are checked against the bytes remaining before they size a
 * buffer. The last functions either open and close a link of their own or go directly to the
 * handle's client.
 */
#include "outline/bridge/KVLinkExtraCommands.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "outline/bridge/KVLinkCommands.h"
#include "outline/engine/GLYPH.h"

namespace
{
// A reply string is at most this long; a longer one is a protocol error.
constexpr size_t kTextLimit = 1u << 20;

// Shared body of commands 5, 7 and 22. With 0 as the other status and no reader, a status that is
// not success also answers 0, so the caller cannot see a refusal here.
int TwoValues(KVLinkHandle* handle, int32_t code, int32_t first, int32_t second)
{
    return KVLinkTransact(
        handle, code,
        [&](KVRequest& r) {
            r.Int32(first);
            r.Int32(second);
        },
        0, nullptr);
}

// The reply part of command 24 into a new record.
int ReadCommand24(KVReply& reply, uint16_t width, uint16_t height, KVCommand24Result** out)
{
    const std::string text = reply.String(kTextLimit);
    const int32_t value = reply.Int32();
    const int32_t m = reply.Int32();
    // The sign is tested first because a negative length cast to size_t would become huge. A
    // length beyond the remaining bytes is rejected before it can drive an allocation.
    if (m < 0 || static_cast<size_t>(m) > reply.Remaining())
        return kKVNotResponding;
    // Zeroed memory lets KVLinkFreeCommand24 release a half-built record, since members not yet
    // set are null. It also leaves rect[0] and rect[1] at 0.
    auto* result = static_cast<KVCommand24Result*>(std::calloc(1, sizeof(KVCommand24Result)));
    if (!result)
        return kKVNoMemory;
    result->text = static_cast<char*>(std::malloc(text.size() + 1));
    // The extra byte keeps an empty block from asking for zero bytes, for which malloc may return
    // null and look like lack of memory.
    result->data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(m) + 1));
    if (!result->text || !result->data)
    {
        KVLinkFreeCommand24(result);
        return kKVNoMemory;
    }
    std::memcpy(result->text, text.data(), text.size());
    result->text[text.size()] = 0;
    reply.Bytes(result->data, static_cast<size_t>(m));
    result->dataSize = m;
    result->value = static_cast<int16_t>(value);
    // The size comes from the request, not from the reply.
    result->rect[2] = static_cast<int16_t>(width);
    result->rect[3] = static_cast<int16_t>(height);
    *out = result;
    return 0;
}
} // namespace

// Sends one glyph to a given index. The editor must echo that index; a different number in the
// reply is answered as kKVNotResponding.
int KVLinkStoreGlyph(KVLinkHandle* handle, int32_t font, int32_t index, int32_t units, const GLYPH* glyph)
{
    return KVLinkTransact(
        handle, 1,
        [&](KVRequest& r) {
            r.Int32(font);
            r.Int32(index);
            r.Int32(units);
            WriteLinkGlyph(glyph, r);
        },
        kKVNotResponding, [&](KVReply& reply) { return reply.Int32() == index ? 0 : kKVNotResponding; });
}

// Sends a list of exactly one glyph and takes back the index and name the editor gave it, updating
// the caller's record. A status other than success answers 0 with glyph and out untouched, so a
// caller that must know the outcome should preset out.
int KVLinkPutGlyph(KVLinkHandle* handle, int32_t font, KVLinkGlyph* glyph, uint8_t flag1, uint8_t flag2,
                   int32_t units, int32_t* out)
{
    if (!glyph)
        return kKVNotResponding;
    return KVLinkTransact(
        handle, 3,
        [&](KVRequest& r) {
            r.Int32(font);
            r.Byte(flag1);
            r.Byte(flag2);
            r.Int32(units);
            r.Int32(1);
            WriteLinkGlyph(glyph->glyph, r);
        },
        0,
        [&](KVReply& reply) {
            // The count of stored glyphs comes first; unless it is 1, no index or name is read and
            // the call still answers 0.
            if (reply.Int32() != 1)
                return 0;
            const int32_t index = reply.Int32();
            const std::string name = reply.String(kKVGlyphNameLimit);
            glyph->index = index;
            if (out)
                *out = index;
            if (glyph->glyph)
                glyph->glyph->SetName(name.c_str(), 1);
            return 0;
        });
}

// Looks up several names in one transaction; the reply holds one index per name, in the same order
// and without a count. When the editor refuses, the answer is 0 and out keeps its previous
// contents.
int KVLinkFindGlyphs(KVLinkHandle* handle, int32_t font, int32_t count, const char* const* names, int32_t* out)
{
    if (!names || !out || count < 0)
        return kKVNotResponding;
    // Names are checked before the transaction starts, so a null among them means nothing is sent.
    for (int32_t i = 0; i < count; ++i)
        if (!names[i])
            return kKVNotResponding;
    return KVLinkTransact(
        handle, 4,
        [&](KVRequest& r) {
            r.Int32(font);
            r.Int32(count);
            for (int32_t i = 0; i < count; ++i)
                r.String(names[i]);
        },
        0,
        [&](KVReply& reply) {
            for (int32_t i = 0; i < count; ++i)
                out[i] = reply.Int32();
            return 0;
        });
}

// Asks by glyph name, not index, for the character codes and replaces the glyph's own list with
// them.
int KVLinkGetUnicodes(KVLinkHandle* handle, int32_t font, KVLinkGlyph* glyph)
{
    if (!glyph || !glyph->glyph)
        return kKVNotResponding;
    const char* name = glyph->glyph->name ? glyph->glyph->name : "";
    return KVLinkTransact(
        handle, 19,
        [&](KVRequest& r) {
            r.Int32(font);
            r.String(name);
        },
        kKVNotResponding,
        [&](KVReply& reply) {
            const int32_t n = reply.Int32();
            // An empty list leaves the codes the glyph already has.
            if (n <= 0)
                return 0;
            // Four bytes per code: a count of 3 needs 12 bytes left. The test comes before
            // ClearUnicodes so that a bad count does not cost the glyph its old codes.
            if (static_cast<size_t>(n) > reply.Remaining() / 4)
                return kKVNotResponding;
            glyph->glyph->ClearUnicodes();
            for (int32_t i = 0; i < n; ++i)
                glyph->glyph->AddUnicode(reply.Int32());
            return 0;
        });
}

int KVLinkCommand5(KVLinkHandle* handle, int32_t first, int32_t second)
{
    return TwoValues(handle, 5, first, second);
}

int KVLinkCommand6(KVLinkHandle* handle, int32_t value, int32_t* out)
{
    if (!out)
        return kKVNotResponding;
    return KVLinkTransact(
        handle, 6, [&](KVRequest& r) { r.Int32(value); }, kKVNotResponding,
        [&](KVReply& reply) {
            *out = reply.Int32();
            return 0;
        });
}

int KVLinkCommand7(KVLinkHandle* handle, int32_t first, int32_t second)
{
    return TwoValues(handle, 7, first, second);
}

int KVLinkCommand9(KVLinkHandle* handle, int32_t* out)
{
    if (!out)
        return kKVNotResponding;
    return KVLinkTransact(handle, 9, nullptr, kKVNotResponding, [&](KVReply& reply) {
        *out = reply.Int32();
        return 0;
    });
}

// Sends nothing and leaves the output argument alone; the answer depends only on whether the
// handle is null.
int KVLinkCommand9Checked(KVLinkHandle* handle, int32_t*)
{
    return handle ? kKVNoInterface : kKVNotResponding;
}

int KVLinkCommand10(KVLinkHandle* handle, int32_t value)
{
    return KVLinkTransact(handle, 10, [&](KVRequest& r) { r.Int32(value); }, 0, nullptr);
}

// Returns a malloc'd array that the caller releases with free. Both outputs are reset first and
// set again only once the list is complete, so a failure leaves 0 and null.
int KVLinkCommand18(KVLinkHandle* handle, int32_t a, int32_t b, int32_t c, int32_t d, int32_t* count,
                    int32_t** values)
{
    if (!count || !values)
        return kKVNotResponding;
    *count = 0;
    *values = nullptr;
    return KVLinkTransact(
        handle, 18,
        [&](KVRequest& r) {
            r.Int32(a);
            r.Int32(b);
            r.Int32(c);
            r.Int32(d);
        },
        kKVNotResponding,
        [&](KVReply& reply) {
            const int32_t n = reply.Int32();
            if (n < 0 || static_cast<size_t>(n) > reply.Remaining() / 4)
                return kKVNotResponding;
            // Room for at least one value is requested, so an empty list still gives a non-null
            // pointer and null can only mean lack of memory.
            auto* list = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(std::max(n, 1))));
            if (!list)
                return kKVNoMemory;
            for (int32_t i = 0; i < n; ++i)
                list[i] = reply.Int32();
            *count = n;
            *values = list;
            return 0;
        });
}

int KVLinkCommand22(KVLinkHandle* handle, int32_t first, int32_t second)
{
    return TwoValues(handle, 22, first, second);
}

// Copies the reply text into the caller's buffer, cut to size bytes. For "Bold" a size of 5 adds a
// terminator at index 4, while a size of 4 is filled completely and has none.
int KVLinkCommand23(KVLinkHandle* handle, int32_t value, uint16_t code, int32_t size, char* buffer)
{
    if (!buffer || size <= 0)
        return kKVNotResponding;
    return KVLinkTransact(
        handle, 23,
        [&](KVRequest& r) {
            r.Int32(value);
            // The cast keeps the bit pattern: code 0x9000 travels as -28672 and has the same 16
            // bits.
            r.Int16(static_cast<int16_t>(code));
        },
        0,
        [&](KVReply& reply) {
            const std::string text = reply.String(kTextLimit);
            const size_t n = std::min(text.size(), static_cast<size_t>(size));
            std::memcpy(buffer, text.data(), n);
            if (n < static_cast<size_t>(size))
                buffer[n] = 0;
            return 0;
        });
}

// Sends four fixed bytes, then a counted block; data may be null only when count is 0. The integer
// in the reply is itself the result, so a non-zero answer can come from the editor.
int KVLinkCommand27(KVLinkHandle* handle, int32_t value, const uint8_t first4[4], int32_t count, const void* data)
{
    if (!first4 || count < 0 || (count > 0 && !data))
        return kKVNotResponding;
    return KVLinkTransact(
        handle, 27,
        [&](KVRequest& r) {
            r.Int32(value);
            r.Bytes(first4, 4);
            r.Int32(count);
            r.Bytes(data, static_cast<size_t>(count));
        },
        kKVNotResponding, [&](KVReply& reply) { return static_cast<int>(reply.Int32()); });
}

// Sends count four-byte items and receives a value, a block of the same size and a further block
// of the reply's own length. The caller frees out3. A failure partway can leave out1 and out2
// written while out3 stays null with size 0.
int KVLinkCommand28(KVLinkHandle* handle, int32_t value, int32_t count, int32_t c, const void* data, int32_t* out1,
                    void* out2, int32_t* out3Size, uint8_t** out3)
{
    // The upper limit on count keeps the byte size, 4 * count, within INT32_MAX.
    if (count < 0 || count > INT32_MAX / 4 || (count > 0 && !data) || !out1 || !out3Size || !out3)
        return kKVNotResponding;
    *out3 = nullptr;
    *out3Size = 0;
    const size_t bytes = 4 * static_cast<size_t>(count);
    return KVLinkTransact(
        handle, 28,
        [&](KVRequest& r) {
            r.Int32(value);
            r.Int32(count);
            r.Int32(c);
            r.Bytes(data, bytes);
        },
        kKVBusy,
        [&](KVReply& reply) {
            // The reply carries its own 16-bit status besides that of the transaction; when it is
            // non-zero it is returned and nothing after it is read.
            const int16_t status = reply.Int16();
            if (status != 0)
                return static_cast<int>(status);
            *out1 = reply.Int32();
            if (bytes > reply.Remaining())
                return kKVNotResponding;
            // Without out2 the block must still be consumed byte by byte, or the length that
            // follows would be read from the middle of it.
            if (out2)
                reply.Bytes(out2, bytes);
            else
                for (size_t i = 0; i < bytes; ++i)
                    reply.Byte();
            const int32_t m = reply.Int32();
            if (m < 0 || static_cast<size_t>(m) > reply.Remaining())
                return kKVNotResponding;
            auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(m) + 1));
            if (!block)
                return kKVNoMemory;
            reply.Bytes(block, static_cast<size_t>(m));
            *out3 = block;
            *out3Size = m;
            return 0;
        });
}

int KVLinkCommand24(KVLinkHandle* handle, int32_t font, int32_t a, int32_t b, uint16_t width, uint16_t height,
                    KVCommand24Result** out)
{
    // With a count of 1, out serves as an array of one slot.
    return KVLinkCommand24Multi(handle, font, 1, a, b, width, height, out);
}

// Fills count slots of out with records to be released by KVLinkFreeCommand24. Reading stops at
// the first bad record: if the second of three fails, out[0] stays filled and belongs to the
// caller, while out[1] and out[2] are null.
int KVLinkCommand24Multi(KVLinkHandle* handle, int32_t font, int32_t count, int32_t a, int32_t b, uint16_t width,
                         uint16_t height, KVCommand24Result** out)
{
    if (!out || count < 0)
        return kKVNotResponding;
    // Cleared up front so that after a failure or a refused status, which answers 0, null marks
    // the slots without a record.
    for (int32_t i = 0; i < count; ++i)
        out[i] = nullptr;
    return KVLinkTransact(
        handle, 24,
        [&](KVRequest& r) {
            r.Int32(font);
            r.Int32(count);
            r.Int32(a);
            r.Int32(b);
            r.Int16(static_cast<int16_t>(width));
            r.Int16(static_cast<int16_t>(height));
        },
        0,
        [&](KVReply& reply) {
            for (int32_t i = 0; i < count; ++i)
                if (const int code = ReadCommand24(reply, width, height, &out[i]); code != 0)
                    return code;
            return 0;
        });
}

void KVLinkFreeCommand24(KVCommand24Result* result)
{
    if (!result)
        return;
    std::free(result->text);
    std::free(result->data);
    std::free(result);
}

int KVLinkOpenFull(int, int mode, int, int, KVLinkHandle** out)
{
    if (!out)
        return kKVNotResponding;
    const int code = KVLinkOpen(mode, nullptr, 0, out);
    if (*out)
        (*out)->mode = mode;
    return code;
}

// Uses a temporary link just for this question. Any failure gives 0, the same answer as an editor
// with no fonts open.
int KVLinkProbeFontCount()
{
    KVLinkHandle* link = nullptr;
    int32_t count = 0;
    const int opened = KVLinkOpen(0, nullptr, 0, &link);
    const int code = opened == 0 ? KVLinkGetFontCount(link, &count) : opened;
    // Tested by the pointer and not by the code, so a handle is closed even if opening reported an
    // error.
    if (link)
        KVLinkClose(link);
    return code == 0 ? count : 0;
}

// Tests whether a link can be opened and closes it again: 0 if it could, 2 for any error.
int KVLinkServerState()
{
    KVLinkHandle* link = nullptr;
    const int code = KVLinkOpen(0, nullptr, 0, &link);
    if (link)
        KVLinkClose(link);
    return code == 0 ? 0 : 2;
}

// Takes the address of the handle, so both pointer levels and the client are checked before use.
// No transaction takes place.
int KVLinkGetClientWord(KVLinkHandle** handle, int* out)
{
    if (!handle || !*handle || !(*handle)->client || !out)
        return kKVNotResponding;
    *out = (*handle)->client->GetReservedWord();
    return 0;
}

int KVLinkUnsupported(int* handle, int)
{
    return handle ? kKVNoInterface : kKVNotResponding;
}

// Passes the value to the client under the fixed number 2057 and returns the client's answer
// unchanged.
int KVLinkNotify(KVLinkHandle** handle, int value)
{
    if (!handle || !*handle || !(*handle)->client)
        return kKVNotResponding;
    return (*handle)->client->Notify(2057, value, 0);
}
