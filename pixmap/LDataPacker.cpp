/*
 * Packs and unpacks bytes as literals and runs, in memory or as length-prefixed chunks on a
 * stream. Pack stops when its output is full and reports how much input it used, so PackToStream
 * calls it again from there until nothing is left. UnpackFromStream reads one chunk at a time and
 * hands it to Unpack until the wanted size is reached.
 */
#include "pixmap/LDataPacker.h"

#include <algorithm>
#include <cstring>

#include "core/Errors.h"
#include "core/LStream.h"

LDataPacker::~LDataPacker() = default;

int32_t LDataPacker::Pack(const uint8_t*& input, int32_t inputCount, uint8_t*& output, int32_t outputCapacity)
{
    // BASE: nothing open; LITERAL: the last code is an open literal; RUN: the
    // last code is a run; LITERAL_RUN: an open literal followed by one run.
    enum State { kBase, kLiteral, kRun, kLiteralRun };
    State state = kBase;
    const uint8_t* in = input;
    const uint8_t* const inEnd = input + std::max<int32_t>(inputCount, 0);
    uint8_t* out = output;
    uint8_t* const outEnd = output + std::max<int32_t>(outputCapacity, 0);
    // These mark where the open literal began in the output and in the input, so that it can be
    // undone when space runs out.
    uint8_t* literalHeader = nullptr;
    const uint8_t* literalStart = nullptr;

    while (in < inEnd) {
        if (outEnd - out < (state == kLiteral ? 1 : 3))
            break;
        const uint8_t b = *in;
        // Bounds the run scan by the free output: 20 free bytes give a limit of 6, and with 10 or
        // fewer every byte counts as single. What remains of a longer run is handled by the next
        // pass.
        const int64_t limit = (outEnd - out) / 2 - 4;
        int64_t n = 1;
        while (in + n < inEnd && in[n] == b && n < limit)
            ++n;

        for (;;) { // "again": handle b (n bytes of it) in the current state
            // Three free bytes for a new code; one more byte of an open literal
            // needs only itself.
            if (outEnd - out < (state == kLiteral && n == 1 ? 1 : 3))
                goto full;
            bool emitRun = false;
            switch (state) {
            case kBase:
            case kRun:
                if (n > 1) {
                    state = kRun;
                    emitRun = true;
                } else {
                    literalHeader = out;
                    literalStart = in;
                    *out++ = 0;
                    *out++ = b;
                    ++in;
                    state = kLiteral;
                }
                break;
            case kLiteral:
                if (n > 1) {
                    // The literal stays open behind the run, because the byte that follows decides
                    // whether a short run is better folded into it.
                    state = kLiteralRun;
                    emitRun = true;
                } else {
                    // The header holds the literal's length less one, so 127 means 128 bytes and
                    // closes it.
                    ++*literalHeader;
                    *out++ = b;
                    ++in;
                    if (*literalHeader == 127)
                        state = kBase;
                }
                break;
            case kLiteralRun:
                // 0xFF is the code of a run of two. For a, b, b, c the output 00 a FF b becomes 02
                // a b b, and c then makes it 03 a b b c: five bytes, where a separate literal for
                // c would make six. The limit of 126 keeps the header at 127 or below.
                if (n == 1 && out[-2] == 0xFF && *literalHeader < 126) {
                    // Fold the 2-byte run into the literal and try b again.
                    *literalHeader = uint8_t(*literalHeader + 2);
                    out[-2] = out[-1];
                    state = (*literalHeader == 127) ? kBase : kLiteral;
                } else {
                    // The run stands as it is; b is tried again as after any run.
                    state = kRun;
                }
                continue;
            }
            if (!emitRun)
                break;
            // A code covers at most 128 bytes, so a run of 300 goes out as 128, 128 and 44. A
            // single byte left over, as from 129, starts a literal.
            if (n > 128) {
                *out++ = uint8_t(-127);
                *out++ = b;
                in += 128;
                n -= 128;
                continue;
            }
            *out++ = uint8_t(1 - n);
            *out++ = b;
            in += n;
            break;
        }
    }
    if (in < inEnd) {
    full:
        // A literal still open moves whole to the next call.
        if (state == kLiteral || state == kLiteralRun) {
            // The next call could not extend a header in output already handed over, so both
            // pointers return to the literal's start. If that literal began the output, the call
            // consumes nothing.
            out = literalHeader;
            in = literalStart;
        }
    }
    int32_t consumed = static_cast<int32_t>(in - input);
    input = in;
    output = out;
    return consumed;
}

int32_t LDataPacker::Unpack(const uint8_t* packed, int32_t packedCount, uint8_t*& output, int32_t outputLimit)
{
    const uint8_t* p = packed;
    const uint8_t* const end = packed + std::max<int32_t>(packedCount, 0);
    uint8_t* o = output;
    int32_t left = std::max<int32_t>(outputLimit, 0);
    while (p < end && left > 0) {
        // Read as signed, 0 to 127 copies h + 1 bytes, -1 to -127 repeats the next byte 1 - h
        // times, and -128 is skipped.
        const int h = static_cast<int8_t>(*p++);
        if (h == -128)
            continue;
        if (h < 0) {
            if (p >= end)
                break;
            int32_t n = std::min<int32_t>(1 - h, left);
            std::memset(o, *p++, size_t(n));
            o += n;
            left -= n;
        } else {
            int32_t n = std::min<int32_t>({h + 1, left, static_cast<int32_t>(end - p)});
            std::memcpy(o, p, size_t(n));
            p += n;
            o += n;
            left -= n;
        }
    }
    int32_t produced = static_cast<int32_t>(o - output);
    output = o;
    return produced;
}

int16_t LDataPacker::PackToStream(const void* data, int32_t size, LStream& stream)
{
    uint8_t work[kMaxChunkRead];
    const uint8_t* p = static_cast<const uint8_t*>(data);
    int32_t left = size;
    int16_t error = 0;
    while (left > 0) {
        const uint8_t* in = p;
        uint8_t* out = work;
        // Bytes without repeats fill the output with 127 literals of 129 bytes, 16,383 in all,
        // using 16,256 of the input; the rest opens the next chunk.
        int32_t used = Pack(in, std::min(left, kChunkSize), out, kChunkSize);
        Assert(used > 0);
        int32_t produced = static_cast<int32_t>(out - work);
        int16_t e1 = stream.WriteInt32(produced);
        int16_t e2 = stream.WriteBlock(work, produced);
        // Only the first error is kept, and the loop still goes through the remaining data.
        if (!error)
            error = e1 ? e1 : e2;
        p += used;
        left -= used;
    }
    return error;
}

void LDataPacker::UnpackFromStream(LStream& stream, void* destination, int32_t size)
{
    if (size <= 0)
        return;
    if (!destination)
        ThrowAssert();
    uint8_t* dst = static_cast<uint8_t*>(destination);
    int32_t produced = 0;
    try {
        uint8_t work[kMaxChunkRead];
        while (produced < size) {
            uint32_t length;
            stream.ReadInt32(length);
            // Must come before the read, since work holds just kMaxChunkRead bytes.
            if (length > uint32_t(kMaxChunkRead))
                ThrowAssert();
            stream.ReadBlock(work, static_cast<int32_t>(length));
            uint8_t* o = dst + produced;
            int32_t got = Unpack(work, static_cast<int32_t>(length), o, std::min(size - produced, kChunkSize));
            // Without this, chunks that decode to nothing would keep the loop from advancing.
            if (got == 0)
                ThrowReadError();
            produced += got;
        }
    } catch (...) {
        std::memset(dst + produced, 0, size_t(size - produced));
        throw;
    }
}
