/*
 * Packs an image's bytes into literal and repeat packets and expands them again. Pack hands the
 * raw bytes to PackBytes and keeps the malloc buffer it returns, while AttachPacked takes a
 * caller's buffer without owning it; the owns flag tells the two apart when memory is released.
 * Unpack reads either kind and writes into an image sized from the stored width and height.
 */
#include "outline/engine/PACKEDIMAGE.h"

#include <cstdlib>
#include <cstring>

#include "outline/engine/IMAGE.h"


PACKEDIMAGE::~PACKEDIMAGE()
{
    if (owns && data != nullptr)
        std::free(data);
}

void PACKEDIMAGE::AttachPacked(int32_t w, int32_t h, uint8_t* packed, int32_t packedSize)
{
    width = w;
    height = h;
    data = packed;
    size = packedSize;
    // The caller's bytes are only borrowed, so they must stay alive for as long as Unpack may read
    // them.
    owns = 0;
}

namespace {

// Makes room for `need` bytes; false (buffer freed) when that fails.
bool EnsureRoom(uint8_t*& out, int32_t& capacity, int64_t need)
{
    if (need <= capacity)
        return true;
    // Growing by at least 4096 bytes keeps small packets from causing a realloc each time. Sizes
    // above INT32_MAX are refused because capacity is 32 bits wide.
    int64_t grown = static_cast<int64_t>(capacity) + 4096;
    int64_t cap = need > grown ? need : grown;
    uint8_t* block = cap <= INT32_MAX ? static_cast<uint8_t*>(std::realloc(out, static_cast<size_t>(cap))) : nullptr;
    if (block == nullptr) {
        // A failed realloc leaves the old block allocated, so it is freed here; the null pointer
        // then tells PackBytes to stop.
        std::free(out);
        out = nullptr;
        return false;
    }
    out = block;
    capacity = static_cast<int32_t>(cap);
    return true;
}

} // namespace

void PACKEDIMAGE::PackBytes(const uint8_t* in, int64_t n, uint8_t*& out, int32_t& outSize, int32_t& capacity)
{
    int64_t cap0 = n / 4 < 16 ? 16 : n / 4;
    if (cap0 > INT32_MAX)
        cap0 = INT32_MAX;
    out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(cap0)));
    outSize = 0;
    capacity = out != nullptr ? static_cast<int32_t>(cap0) : 0;
    if (out == nullptr)
        return;
    int64_t used = 0;
    int64_t litStart = 0; // first pending literal byte
    int64_t pos = 0;

    auto flush = [&](int64_t litEnd, int64_t run) -> bool {
        int64_t L = litEnd - litStart;
        // Worst case: L literal bytes, a header per 128 of them and two bytes per repeat packet.
        // The 3 covers the last partial literal header and the last repeat packet, so the writes
        // that follow need no checks.
        if (!EnsureRoom(out, capacity, used + L + L / 128 + 2 * (run / 128) + 3))
            return false;
        while (L > 0) {
            int64_t k = L < 128 ? L : 128;
            out[used++] = static_cast<uint8_t>(k - 1);
            std::memcpy(out + used, in + litStart, static_cast<size_t>(k));
            used += k;
            litStart += k;
            L -= k;
        }
        return true;
    };

    while (pos < n) {
        int64_t run = 1;
        while (pos + run < n && in[pos + run] == in[pos])
            ++run;
        // A repeat of two saves nothing over literal bytes and could split the literal around it,
        // so packets start at three.
        if (run < 3) {
            pos += run; // joins the pending literal
            continue;
        }
        if (!flush(pos, run))
            break;
        int64_t r = run;
        while (r >= 3) {
            int64_t k = r < 129 ? r : 129;
            // The header is 1 - k as a signed byte: 3 repeats give -2 and 129 give -128. Literal
            // headers are 0 to 127, so the sign tells the kinds apart.
            out[used++] = static_cast<uint8_t>(static_cast<int8_t>(1 - k));
            out[used++] = in[pos];
            r -= k;
        }
        // A remainder of 1 or 2 bytes goes back to the scan.
        pos += run - r;
        litStart = pos;
    }
    if (out != nullptr && !flush(n, 0)) {
        // flush freed the buffer
    }
    if (out == nullptr) {
        outSize = 0;
        capacity = 0;
        return;
    }
    outSize = static_cast<int32_t>(used);
    if (used > 0 && used < capacity) {
        uint8_t* block = static_cast<uint8_t*>(std::realloc(out, static_cast<size_t>(used)));
        // If shrinking fails, the larger block is still valid and is kept.
        if (block != nullptr) {
            out = block;
            capacity = static_cast<int32_t>(used);
        }
    }
}

void PACKEDIMAGE::Pack(const IMAGE& image)
{
    // Packing again replaces the bytes held, without leaking them.
    if (owns && data != nullptr)
        std::free(data);
    data = nullptr;
    owns = 0;
    width = image.width;
    height = image.height;
    if ((width == 0 && height == 0) || image.data == nullptr || image.size <= 0) {
        // Nothing to pack (an image without bytes packs to nothing).
        data = nullptr;
        size = 0;
        return;
    }
    uint8_t* out = nullptr;
    int32_t outSize = 0, capacity = 0;
    PackBytes(image.data, image.size, out, outSize, capacity);
    data = out;
    size = out != nullptr ? outSize : 0;
    owns = out != nullptr ? 1 : 0;
}

void PACKEDIMAGE::Unpack(IMAGE& image) const
{
    if (data == nullptr)
        return;
    image.Allocate(width, height);
    if (image.data == nullptr)
        return;
    // Allocate clears the bytes, so what no packet reaches stays 0.
    int64_t in = 0, out = 0;
    int64_t n = size, total = image.size;
    while (in < n) {
        int8_t c = static_cast<int8_t>(data[in++]);
        if (c >= 0) {
            int64_t k = c + 1;
            // A packet that would read past the packed bytes or write past the image ends the
            // decoding, leaving the image partly filled.
            if (in + k > n || out + k > total)
                break;
            std::memcpy(image.data + out, data + in, static_cast<size_t>(k));
            in += k;
            out += k;
        } else {
            int64_t k = 1 - c;
            if (in >= n || out + k > total)
                break;
            std::memset(image.data + out, data[in++], static_cast<size_t>(k));
            out += k;
        }
    }
}
