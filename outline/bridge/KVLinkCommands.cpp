/*
 * Implements the editor's commands on top of KVClient: fetching, sending and replacing glyphs,
 * mapping codes, reading and setting properties, and turning glyphs into contours. Commands pass
 * through KVLinkTransact, which writes the code, lets one callback add arguments, and hands a
 * successful reply to another. WriteLinkGlyph and ReadLinkGlyph hold the glyph record format that
 * the glyph commands share. KVLinkGetOutlines chains several commands, caching glyphs by font
 * index so that components can be resolved before flattening. Failures come back as link codes,
 * and ownership of GLYPH objects moves by nulling the pointer in the handle that held them.
 */
#include "outline/bridge/KVLinkCommands.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "outline/bridge/COutlineContour.h"
#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHSET.h"
#include "outline/engine/MMWEIGHTS.h"

// Runs one command from request to parsed result. otherStatus is the answer when the editor
// replies with a status other than 9999; passing 0 makes such a refusal look like success, with
// the outputs left as they were. The callbacks may throw KVReplyError or std::bad_alloc, which
// become link codes here.
int KVLinkTransact(KVLinkHandle* handle, int32_t code, const KVArgumentWriter& arguments, int otherStatus,
                   const KVResultReader& results)
{
    if (!handle || !handle->client)
        return kKVNotResponding;
    try
    {
        KVRequest request;
        request.Int32(code);
        if (arguments)
            arguments(request);
        KVReply reply;
        if (const int sent = handle->client->Transact(request, reply); sent != 0)
            return sent;
        // Without a result callback the reply is not examined, so 0 means no more than that
        // Transact reported no failure, and otherStatus plays no part.
        if (!results)
            return 0;
        // With no editor connected Transact answers 0 and leaves the reply empty, so this read
        // throws and the command ends as kKVNotResponding.
        if (reply.Int32() != kKVReplyOK)
            return otherStatus;
        return results(reply);
    }
    catch (const KVReplyError&)
    {
        return kKVNotResponding;
    }
    catch (const std::bad_alloc&)
    {
        return kKVNoMemory;
    }
}

namespace
{
constexpr int32_t kRecordStreamSize = 60000;

using ArgumentWriter = KVArgumentWriter;
using ResultReader = KVResultReader;

int Run(KVLinkHandle* handle, int32_t code, const ArgumentWriter& arguments, int otherStatus,
        const ResultReader& results)
{
    return KVLinkTransact(handle, code, arguments, otherStatus, results);
}

// One received glyph record as a handle of that index (null when the record
// holds no glyph).
int ReadLinkHandle(KVReply& reply, int32_t index, KVLinkGlyph** out)
{
    *out = nullptr;
    GLYPH* glyph = nullptr;
    int16_t box[4] = {0, 0, 0, 0};
    // A record without a glyph returns 0 here with *out null, so callers must test the pointer as
    // well as the code.
    if (const int code = ReadLinkGlyph(reply, &glyph, box); code != 0 || !glyph)
        return code;
    KVLinkGlyph* handle = KVLinkMakeHandle(glyph, index, box);
    if (!handle)
    {
        // No handle was made to take the glyph over, so it is still owned here.
        delete glyph;
        return kKVNoMemory;
    }
    *out = handle;
    return 0;
}

void WriteBlock(KVRequest& request, const BYTESTREAM& stream)
{
    // The write position is the number of bytes used, which is what goes out, not the size of the
    // allocated buffer.
    const int32_t n = stream.Tell();
    request.Int32(n);
    request.Bytes(stream.start, static_cast<size_t>(n));
}
} // namespace

// Appends one glyph record: int16 master count, outline block, image block, keyed values, then
// character codes. The incoming record differs, so the two functions are not mirror images:
// ReadLinkGlyph takes 16-bit character codes and a closing box, while this one writes 32-bit codes
// and no box.
void WriteLinkGlyph(const GLYPH* glyph, KVRequest& request)
{
    if (!glyph)
    {
        // A master count of 0 is a whole record by itself, which keeps the position of an empty
        // slot in a list.
        request.Int16(0);
        return;
    }
    const int32_t masters = glyph->masters;
    request.Int16(static_cast<int16_t>(masters));
    {
        BYTESTREAM s;
        s.InitAlloc(kRecordStreamSize);
        // The initial size is a starting point; the stream is marked growable for glyphs that need
        // more.
        s.growable = 1;
        glyph->Write(s);
        WriteBlock(request, s);
    }
    {
        BYTESTREAM s;
        s.InitAlloc(kRecordStreamSize);
        s.growable = 1;
        glyph->WriteImage(s);
        WriteBlock(request, s);
    }
    if (!glyph->keyedValues)
        request.Int16(0);
    else
    {
        // Values lie key by key, one per master, so with 2 masters key 1 has entries 2 and 3.
        // Taking the smaller count keeps the index in range: 3 keys but 5 values give 5 / 2 = 2
        // keys written. The max avoids a division by zero.
        const size_t keys = std::min(glyph->keys.size(), glyph->keyedValues->size() / std::max(masters, 1));
        request.Int16(static_cast<int16_t>(keys));
        for (size_t k = 0; k < keys; ++k)
        {
            request.Int16(static_cast<int16_t>(glyph->keys[k]));
            for (int32_t m = 0; m < masters; ++m)
                request.Int16((*glyph->keyedValues)[k * static_cast<size_t>(masters) + static_cast<size_t>(m)]);
        }
    }
    const int32_t u = glyph->GetUnicodeCount();
    request.Int16(static_cast<int16_t>(u));
    for (int32_t i = 0; i < u; ++i)
        request.Int32(glyph->GetUnicode(i));
}

// Parses one record and moves the reply position past it, so records can be read back to back. On
// success *out is a glyph the caller owns, or null for an empty record; on failure it is null and
// the partly built glyph is freed. box may be null.
int ReadLinkGlyph(KVReply& reply, GLYPH** out, int16_t box[4])
{
    if (!out)
        return kKVNotResponding;
    *out = nullptr;
    auto readBox = [&] {
        uint8_t raw[8] = {};
        // Accepts a box cut short by the end of the reply. With 5 bytes left it consumes 5 and
        // sets two values, and the other two keep what the caller put there.
        const size_t n = std::min<size_t>(8, reply.Remaining());
        reply.Bytes(raw, n);
        if (box)
            for (size_t i = 0; i < n / 2; ++i)
                box[i] = static_cast<int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    };
    try
    {
        const int16_t masters = reply.Int16();
        if (masters <= 0)
        {
            // An empty record still carries a box, which must be consumed or the next record would
            // start 8 bytes early.
            readBox();
            return 0;
        }
        // Refused before the GLYPH is built and the count is used to size anything.
        if (masters > MAXMASTERS)
            return kKVNotResponding;
        auto glyph = std::make_unique<GLYPH>(masters);
        // Part 0 is the outline and part 1 the image, in the order WriteLinkGlyph uses. A length
        // of 0 or less means that the part is absent.
        for (int part = 0; part < 2; ++part)
        {
            const int32_t n = reply.Int32();
            if (n <= 0)
                continue;
            // Checked before the allocation, so a false length costs no memory.
            if (static_cast<size_t>(n) > reply.Remaining())
                return kKVNotResponding;
            // The block gets its own buffer of exactly n bytes, so the parser works on this part
            // alone and the reply position advances by n however much the parser uses.
            std::vector<uint8_t> bytes(static_cast<size_t>(n));
            reply.Bytes(bytes.data(), bytes.size());
            BYTESTREAM s;
            s.Attach(bytes.data(), n);
            const int32_t ok = part == 0 ? glyph->Read(s) : glyph->ReadImage(s);
            if (!ok)
                return kKVNotResponding;
        }
        const int16_t keys = reply.Int16();
        for (int16_t k = 0; k < keys; ++k)
        {
            const int32_t key = reply.Int16();
            // The values are read in full before the glyph changes, so keys and keyedValues grow
            // together, with one value per master for each key.
            std::vector<int16_t> values(static_cast<size_t>(masters));
            for (int16_t& v : values)
                v = reply.Int16();
            if (!glyph->keyedValues)
                glyph->keyedValues = new std::vector<int16_t>();
            glyph->keys.push_back(key);
            glyph->keyedValues->insert(glyph->keyedValues->end(), values.begin(), values.end());
        }
        const int16_t unicodes = reply.Int16();
        for (int16_t i = 0; i < unicodes; ++i)
            glyph->AddUnicode(reply.UInt16());
        readBox();
        *out = glyph.release();
        return 0;
    }
    catch (const KVReplyError&)
    {
        return kKVNotResponding;
    }
    catch (const std::bad_alloc&)
    {
        return kKVNoMemory;
    }
}

// Fetches a single glyph by sending the list command 2 with a count of 1. An empty record is an
// error here, so a result of 0 guarantees a handle in *out.
int KVLinkGetGlyph(KVLinkHandle* handle, int32_t font, int32_t index, int32_t units, KVLinkGlyph** out)
{
    if (!out)
        return kKVNotResponding;
    *out = nullptr;
    return Run(
        handle, 2,
        [&](KVRequest& r) {
            r.Int32(font);
            r.Int32(1);
            r.Int32(units);
            r.Int32(index);
        },
        kKVNotResponding,
        [&](KVReply& reply) {
            if (const int code = ReadLinkHandle(reply, index, out); code != 0)
                return code;
            return *out ? 0 : kKVNotResponding;
        });
}

// When the editor refuses, the answer is 0 and *out is not written, so set it beforehand to a
// value that means not found, as KVLinkGetOutlines does with -1.
int KVLinkFindGlyph(KVLinkHandle* handle, int32_t font, const char* name, int32_t* out)
{
    if (!name || !out)
        return kKVNotResponding;
    return Run(
        handle, 4,
        [&](KVRequest& r) {
            r.Int32(font);
            r.Int32(1);
            r.String(name);
        },
        0,
        [&](KVReply& reply) {
            *out = reply.Int32();
            return 0;
        });
}

// Fills a table indexed by 16-bit code with glyph indexes, -1 where the font has none. The reply
// is a run of code and index pairs ended by 0xFFFF: the pair 0x0041, 36 sets table[65] to 36. Code
// 0xFFFF is the end mark, so its entry stays -1. After a failure the table may be partly filled.
int KVLinkGetCodeMap(KVLinkHandle* handle, int32_t font, std::vector<int32_t>& table)
{
    table.assign(65536, -1);
    return Run(handle, 21, [&](KVRequest& r) { r.Int32(font); }, kKVNotResponding, [&](KVReply& reply) {
        // Each code at most once: a longer map is malformed.
        for (int32_t n = 0; n <= 65536; ++n)
        {
            const uint16_t code = reply.UInt16();
            if (code == 0xFFFF)
                return 0;
            table[code] = reply.Int32();
        }
        return kKVNotResponding;
    });
}

// Each call transfers the whole map, so pass many codes at once instead of calling per character.
// out is written after the map has arrived, and unmapped codes give -1.
int KVLinkMapCodes(KVLinkHandle* handle, int32_t font, int32_t count, const uint16_t* codes, int32_t* out)
{
    if (!codes || !out || count < 0)
        return kKVNotResponding;
    std::vector<int32_t> table;
    // KVLinkGetCodeMap sizes its table before entering KVLinkTransact, outside the handler there,
    // so running out of memory at that point is caught here.
    try
    {
        const int result = KVLinkGetCodeMap(handle, font, table);
        if (result != 0)
            return result;
    }
    catch (const std::bad_alloc&)
    {
        return kKVNoMemory;
    }
    for (int32_t i = 0; i < count; ++i)
        out[i] = table[codes[i]];
    return 0;
}

// Appends one entry per requested index, in request order, without clearing out. If a later record
// fails, the handles already appended stay in out and the caller must free them.
int KVLinkGetGlyphs(KVLinkHandle* handle, int32_t font, const int32_t* indexes, int32_t count, int32_t units,
                    std::vector<KVLinkGlyph*>& out)
{
    if (!indexes || count < 0)
        return kKVNotResponding;
    return Run(
        handle, 2,
        [&](KVRequest& r) {
            r.Int32(font);
            r.Int32(count);
            r.Int32(units);
            for (int32_t i = 0; i < count; ++i)
                r.Int32(indexes[i]);
        },
        kKVNotResponding,
        [&](KVReply& reply) {
            for (int32_t i = 0; i < count; ++i)
            {
                // A slot without a glyph stays null.
                KVLinkGlyph* got = nullptr;
                if (const int code = ReadLinkHandle(reply, indexes[i], &got); code != 0)
                    return code;
                out.push_back(got);
            }
            return 0;
        });
}

int KVLinkGetGlyphRange(KVLinkHandle* handle, int32_t font, int32_t first, int32_t count, int32_t units,
                        std::vector<KVLinkGlyph*>& out)
{
    if (count < 0)
        return kKVNotResponding;
    return Run(
        handle, 2,
        [&](KVRequest& r) {
            r.Int32(font);
            r.Int32(count);
            r.Int32(units);
            for (int32_t i = 0; i < count; ++i)
                r.Int32(first + i);
        },
        kKVNotResponding,
        [&](KVReply& reply) {
            for (int32_t i = 0; i < count; ++i)
            {
                KVLinkGlyph* got = nullptr;
                if (const int code = ReadLinkHandle(reply, first + i, &got); code != 0)
                    return code;
                // Unlike KVLinkGetGlyphs, a missing glyph fails the whole range. The entries in
                // out are therefore not null, and KVLinkGetAllGlyphs relies on that when it
                // unpacks a batch.
                if (!got)
                    return kKVNotResponding;
                out.push_back(got);
            }
            return 0;
        });
}

// Loads a whole font in batches of 64; 150 glyphs take requests for 64, 64 and 22. progress
// receives stage 0 with the total, stage 1 with the number done before each batch, where a nonzero
// answer cancels, and stage 2 at the end, also after a failure.
int KVLinkGetAllGlyphs(KVLinkHandle* handle, int32_t font, std::vector<GLYPH*>& out, const KVProgress& progress)
{
    constexpr int32_t kBatch = 64;
    int32_t total = 0;
    int result = KVLinkGetGlyphCount(handle, font, &total);
    if (result == 0 && (total < 0 || total > kKVMaxGlyphCount))
        result = kKVNotResponding;
    if (result == 0)
    {
        if (progress)
            progress(0, total);
        // Drops the pointers without deleting them, so free earlier glyphs with
        // KVLinkFreeGlyphArray first.
        out.clear();
        for (int32_t d = 0; d < total && result == 0; d += kBatch)
        {
            if (progress && progress(1, d) != 0)
            {
                result = kKVCanceled;
                break;
            }
            std::vector<KVLinkGlyph*> batch;
            result = KVLinkGetGlyphRange(handle, font, d, std::min(kBatch, total - d), 0, batch);
            // Runs even when the batch failed, so glyphs that did arrive move to out and the
            // caller frees them there. Nulling the pointer detaches the glyph before its handle is
            // freed.
            for (KVLinkGlyph* g : batch)
            {
                out.push_back(g->glyph);
                g->glyph = nullptr;
                KVLinkFreeGlyph(g);
            }
        }
    }
    if (progress)
        progress(2, 0);
    return result;
}

int KVLinkArrayGlyphToContour(const std::vector<GLYPH*>& glyphs, int32_t i, double units, COutlineContour& contour)
{
    if (i < 0 || static_cast<size_t>(i) >= glyphs.size() || !glyphs[static_cast<size_t>(i)])
        return kKVNotResponding;
    contour.Clear();
    contour.SetUnitsPerEm(units);
    FlattenLinkGlyph(glyphs[static_cast<size_t>(i)], glyphs, units, contour);
    return 0;
}

// Adds a glyph's components and then its own outline to the contour. glyphs must be indexed by
// font glyph index, since components refer to each other that way. The contour is not cleared
// first, which is up to the caller.
void FlattenLinkGlyph(const GLYPH* glyph, const std::vector<GLYPH*>& glyphs, double units, COutlineContour& contour)
{
    if (!glyph)
        return;
    if (glyph->components)
    {
        const GLYPHLIST list(glyphs);
        for (const COMPONENT& component : *glyph->components)
        {
            // The engine follows nested references with a depth limit and
            // refuses cycles; a bad reference gives nothing.
            std::unique_ptr<GLYPH> part(component.MakeOutline(list, glyph->masters));
            if (part && part->count > 0)
                contour.AppendCONTOUR(part.get(), units);
        }
    }
    if (glyph->count > 0)
        contour.AppendCONTOUR(glyph, units);
}

void KVLinkFreeGlyphArray(std::vector<GLYPH*>& glyphs)
{
    for (GLYPH* g : glyphs)
        delete g;
    glyphs.clear();
}

int KVLinkGlyphFromArray(const std::vector<GLYPH*>& glyphs, int32_t i, KVLinkGlyph** out)
{
    if (!out)
        return kKVNotResponding;
    *out = nullptr;
    if (i < 0 || static_cast<size_t>(i) >= glyphs.size() || !glyphs[static_cast<size_t>(i)])
        return kKVNotResponding;
    try
    {
        // The handle gets a copy, so freeing it leaves the array intact, and the reverse.
        std::unique_ptr<GLYPH> copy(CopyGlyph(*glyphs[static_cast<size_t>(i)]));
        if (!copy)
            return kKVNoMemory;
        const SRECT r = copy->GetBounds(0);
        const int16_t box[4] = {r.xMin, r.yMin, r.xMax, r.yMax};
        KVLinkGlyph* handle = KVLinkMakeHandle(copy.get(), i, box);
        if (!handle)
            return kKVNoMemory;
        // Ownership is given up after the handle exists; until then a failure lets the unique_ptr
        // delete the copy.
        copy.release();
        *out = handle;
        return 0;
    }
    catch (const std::bad_alloc&)
    {
        return kKVNoMemory;
    }
}

namespace
{
// Stores a glyph in the cache and fetches the glyphs its components refer to, depth first. It
// takes ownership in every case: an index outside the cache deletes the glyph and still returns 0,
// so the caller must not use the pointer afterwards. On an error the glyphs stored so far stay in
// the cache.
int ResolveComponents(GLYPH* glyph, std::vector<GLYPH*>& cache, int32_t index, KVLinkHandle* handle, int32_t font,
                      int32_t units, int32_t depth)
{
    if (index < 0 || static_cast<size_t>(index) >= cache.size())
    {
        delete glyph;
        return 0;
    }
    // An older glyph in the slot is replaced, so the one passed in must not be the one already
    // stored there.
    delete cache[static_cast<size_t>(index)];
    // Stored before its references are followed, which is what ends a cycle. If 5 refers to 7 and
    // 7 back to 5, slot 5 is already filled when 7 is resolved, and the reference is skipped.
    cache[static_cast<size_t>(index)] = glyph;
    // Beyond the nesting limit the glyph is kept but its references are not fetched.
    if (!glyph || !glyph->components || depth >= kMaxComponentNesting)
        return 0;
    // The list may not change while the fetched glyphs are resolved.
    std::vector<int32_t> wanted;
    for (const COMPONENT& c : *glyph->components)
        wanted.push_back(c.glyph);
    for (int32_t referenced : wanted)
    {
        if (referenced < 0 || static_cast<size_t>(referenced) >= cache.size() ||
            cache[static_cast<size_t>(referenced)])
            continue;
        KVLinkGlyph* fetched = nullptr;
        if (const int code = KVLinkGetGlyph(handle, font, referenced, units, &fetched); code != 0)
            return code;
        // KVLinkGetGlyph answered 0, so fetched is not null. The glyph is detached before the
        // handle is freed, because the recursive call takes it over.
        GLYPH* part = fetched->glyph;
        fetched->glyph = nullptr;
        KVLinkFreeGlyph(fetched);
        if (const int code = ResolveComponents(part, cache, referenced, handle, font, units, depth + 1); code != 0)
            return code;
    }
    return 0;
}
} // namespace

int KVLinkResolveComponents(GLYPH* glyph, std::vector<GLYPH*>& cache, int32_t index, KVLinkHandle* handle,
                            int32_t font, int32_t units)
{
    return ResolveComponents(glyph, cache, index, handle, font, units, 0);
}

// Produces one contour and one advance per code, in the order of codes, appended to what the
// caller passes in. It maps codes to indexes, fetches those glyphs in one request, then pulls in
// missing components one at a time. Entries appended before a failure remain.
int KVLinkGetOutlines(KVLinkHandle* handle, int32_t font, int32_t units, const uint16_t* codes, int32_t count,
                      COutlinesArray& contours, std::vector<int32_t>& advances)
{
    if (!handle || !handle->client || !codes || count < 0)
        return kKVNotResponding;
    std::vector<GLYPH*> cache;
    std::vector<KVLinkGlyph*> fetched;
    // The cache owns glyphs and fetched owns handles. A glyph belongs to one of the two at a time,
    // so releasing both frees it once. Later exits from the function must call this.
    auto release = [&] {
        for (KVLinkGlyph* g : fetched)
            if (g)
                KVLinkFreeGlyph(g);
        KVLinkFreeGlyphArray(cache);
    };
    try
    {
        int32_t total = 0;
        int result = KVLinkGetGlyphCount(handle, font, &total);
        // The total comes from the editor and sizes the cache, so it is bounded first.
        if (result == 0 && (total < 0 || total > kKVMaxGlyphCount))
            result = kKVNotResponding;
        if (result != 0)
            return result;
        cache.assign(static_cast<size_t>(total), nullptr);
        std::vector<int32_t> indexes(static_cast<size_t>(count), -1);
        if (count > 0 && (result = KVLinkMapCodes(handle, font, count, codes, indexes.data())) != 0)
            return release(), result;
        int32_t notdef = -1;
        if ((result = KVLinkFindGlyph(handle, font, ".notdef", &notdef)) != 0)
            return release(), result;
        // Falls back to glyph 0 when there is no usable ".notdef". In a font with no glyphs index
        // 0 is also out of range, and the inFont test below then gives an empty contour and
        // advance 0.
        if (notdef < 0 || notdef >= total)
            notdef = 0;
        // A code without a glyph, or mapped outside the font, shows ".notdef".
        for (int32_t& index : indexes)
            if (index < 0 || index >= total)
                index = notdef;
        if ((result = KVLinkGetGlyphs(handle, font, indexes.data(), count, units, fetched)) != 0)
            return release(), result;
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t index = indexes[static_cast<size_t>(i)];
            KVLinkGlyph* got = static_cast<size_t>(i) < fetched.size() ? fetched[static_cast<size_t>(i)] : nullptr;
            const bool inFont = index >= 0 && index < total;
            // The slot may already be filled by a repeated code or by a component of an earlier
            // glyph. For a code given twice, the first copy moves to the cache and the second
            // stays with its handle until release.
            if (got && inFont && !cache[static_cast<size_t>(index)])
            {
                GLYPH* glyph = got->glyph;
                got->glyph = nullptr;
                if ((result = KVLinkResolveComponents(glyph, cache, index, handle, font, units)) != 0)
                    return release(), result;
            }
            const GLYPH* cached = inFont ? cache[static_cast<size_t>(index)] : nullptr;
            advances.push_back(cached ? cached->advances[0].x : 0);
            // If this allocation fails a null is appended instead, which keeps contours and
            // advances in step.
            auto contour = std::unique_ptr<COutlineContour>(new (std::nothrow) COutlineContour());
            if (contour && cached)
            {
                contour->SetUnitsPerEm(units);
                FlattenLinkGlyph(cached, cache, units, *contour);
            }
            contours.Append(contour.release());
        }
        release();
        return 0;
    }
    catch (const std::bad_alloc&)
    {
        release();
        return kKVNoMemory;
    }
}

// Sends the listed glyphs with command 3 and takes back the index and name the editor gave each
// one. A refusal by the editor returns 0 and leaves the list unchanged.
int KVLinkPutGlyphs(KVLinkHandle* handle, int32_t font, KVGlyphList* list, uint8_t flag1, uint8_t flag2,
                    int32_t units)
{
    if (!list || !list->items)
        return kKVNotResponding;
    return Run(
        handle, 3,
        [&](KVRequest& r) {
            r.Int32(font);
            r.Byte(flag1);
            r.Byte(flag2);
            r.Int32(units);
            r.Int32(static_cast<int32_t>(list->items->size()));
            for (KVLinkGlyph* g : *list->items)
                WriteLinkGlyph(g ? g->glyph : nullptr, r);
        },
        0,
        [&](KVReply& reply) {
            const int32_t n = reply.Int32();
            // The count indexes the caller's list below, so a reply with more entries than glyphs
            // sent is rejected.
            if (n < 0 || static_cast<size_t>(n) > list->items->size())
                return kKVNotResponding;
            for (int32_t i = 0; i < n; ++i)
            {
                const int32_t index = reply.Int32();
                // Read even for a null slot, or the following entries would be taken from the
                // wrong place in the reply.
                const std::string name = reply.String(kKVGlyphNameLimit);
                if (KVLinkGlyph* g = (*list->items)[static_cast<size_t>(i)])
                {
                    g->index = index;
                    if (g->glyph)
                        g->glyph->SetName(name.c_str(), 1);
                }
            }
            return 0;
        });
}

int KVLinkGetFontCount(KVLinkHandle* handle, int32_t* out)
{
    if (!out)
        return kKVNotResponding;
    // Without an argument callback the request is just the command code and the closing zero, 8
    // bytes in all.
    return Run(handle, 8, nullptr, kKVNotResponding, [&](KVReply& reply) {
        *out = reply.Int32();
        return 0;
    });
}

// The editor's status is not looked at, so 0 does not show that the font was accepted; the same
// holds for the two property setters.
int KVLinkEndFont(KVLinkHandle* handle, int32_t font)
{
    return Run(handle, 11, [&](KVRequest& r) { r.Int32(font); }, 0, nullptr);
}

int KVLinkNewFont(KVLinkHandle* handle, int32_t* out)
{
    if (!out)
        return kKVNotResponding;
    return Run(handle, 12, nullptr, kKVNotResponding, [&](KVReply& reply) {
        *out = reply.Int32();
        return 0;
    });
}

int KVLinkGetStringProperty(KVLinkHandle* handle, int32_t font, int32_t id, int32_t index, int32_t size,
                            char* buffer)
{
    if (!buffer || size <= 0)
        return kKVNotResponding;
    return Run(
        handle, 13,
        [&](KVRequest& r) {
            r.Int32(font);
            r.Int32(id);
            r.Int32(index);
        },
        kKVNotResponding,
        [&](KVReply& reply) {
            const std::string text = reply.String(kKVPropertyLimit);
            // Copies at most size bytes and adds a terminator if there is room. With size 8,
            // "Regular" is terminated, while a text of 8 or more bytes fills the buffer with no
            // terminator, so readers must stop at size.
            const size_t n = std::min(text.size(), static_cast<size_t>(size));
            std::memcpy(buffer, text.data(), n);
            if (n < static_cast<size_t>(size))
                buffer[n] = 0;
            return 0;
        });
}

int KVLinkSetStringProperty(KVLinkHandle* handle, int32_t font, int32_t id, int32_t index, const char* text)
{
    if (!text)
        return kKVNotResponding;
    return Run(
        handle, 14,
        [&](KVRequest& r) {
            r.Int32(font);
            r.Int32(id);
            r.Int32(index);
            r.String(text);
        },
        0, nullptr);
}

int KVLinkGetNumberProperty(KVLinkHandle* handle, int32_t font, int32_t id, int32_t index, int32_t* out)
{
    if (!out)
        return kKVNotResponding;
    return Run(
        handle, 15,
        [&](KVRequest& r) {
            r.Int32(font);
            r.Int32(id);
            r.Int32(index);
        },
        kKVNotResponding,
        [&](KVReply& reply) {
            *out = reply.Int32();
            return 0;
        });
}

int KVLinkSetNumberProperty(KVLinkHandle* handle, int32_t font, int32_t id, int32_t index, int32_t value)
{
    return Run(
        handle, 16,
        [&](KVRequest& r) {
            r.Int32(font);
            r.Int32(id);
            r.Int32(index);
            r.Int32(value);
        },
        0, nullptr);
}

// The count is passed on as received. Check it against kKVMaxGlyphCount before sizing anything by
// it, as both callers here do.
int KVLinkGetGlyphCount(KVLinkHandle* handle, int32_t font, int32_t* out)
{
    if (!out)
        return kKVNotResponding;
    return Run(handle, 17, [&](KVRequest& r) { r.Int32(font); }, kKVNotResponding, [&](KVReply& reply) {
        *out = reply.Int32();
        return 0;
    });
}

// A refusal returns 0 without writing *out, so preset it; KVLinkReplaceGlyphs starts from 0, which
// turns a refusal into kKVCannotReplace.
int KVLinkCanReplace(KVLinkHandle* handle, uint8_t* out)
{
    if (!out)
        return kKVNotResponding;
    return Run(handle, 26, nullptr, 0, [&](KVReply& reply) {
        *out = reply.Byte();
        return 0;
    });
}

// Asks for the capability first, so a null list returns 0 only from an editor that can replace,
// and otherwise kKVCannotReplace. New indexes are appended to outIndexes, which may be null.
int KVLinkReplaceGlyphs(KVLinkHandle* handle, int32_t font, int32_t target, KVGlyphList* list, uint8_t flag1,
                        uint8_t flag2, int32_t units, std::vector<int32_t>* outIndexes)
{
    uint8_t can = 0;
    if (const int code = KVLinkCanReplace(handle, &can); code != 0)
        return code;
    if (!can)
        return kKVCannotReplace;
    if (!list || !list->items || !handle)
        return 0;
    return Run(
        handle, 25,
        [&](KVRequest& r) {
            r.Int32(font);
            r.Int32(target);
            r.Byte(flag1);
            r.Byte(flag2);
            r.Int32(units);
            r.Int32(static_cast<int32_t>(list->items->size()));
            for (KVLinkGlyph* g : *list->items)
                WriteLinkGlyph(g ? g->glyph : nullptr, r);
        },
        kKVBusy,
        [&](KVReply& reply) {
            const int32_t n = reply.Int32();
            if (n < 0)
                return kKVNotResponding;
            if (!outIndexes)
                return 0;
            // Takes no more indexes than glyphs were sent: 3 glyphs and a reply count of 5 give 3,
            // and the rest of the reply is dropped.
            const size_t take = std::min(static_cast<size_t>(n), list->items->size());
            for (size_t i = 0; i < take; ++i)
                outIndexes->push_back(reply.Int32());
            return 0;
        });
}

int KVLinkSendBlock(KVLinkHandle* handle, int32_t a, int32_t b, int32_t c, int32_t size, const void* data,
                    int32_t* out)
{
    if (size < 0 || (size > 0 && !data))
        return kKVNotResponding;
    // Preset so that a failed or refused transfer leaves -1 rather than an old value.
    if (out)
        *out = -1;
    return Run(
        handle, 29,
        [&](KVRequest& r) {
            r.Int32(a);
            r.Int32(b);
            r.Int32(c);
            r.Int32(size);
            r.Bytes(data, static_cast<size_t>(size));
        },
        kKVBusy,
        [&](KVReply& reply) {
            const int16_t status = reply.Int16();
            if (status == 0 && out)
                *out = reply.Int32();
            // The editor's own status becomes the result, widened without sign: 0 is success and
            // -1 comes back as 65535, so the result is not limited to the link codes.
            return static_cast<int>(static_cast<uint16_t>(status));
        });
}
