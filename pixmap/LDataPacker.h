#pragma once
// PackBits run-length coding of byte buffers, and the chunked stream form:
// a series of chunks, each a 32-bit length (stream byte order) and at most
// 16,384 packed bytes that unpack to at most 16,384 bytes.
#include <cstdint>

class LStream;

class LDataPacker
{
public:
    static constexpr int32_t kChunkSize = 16384;    // bytes in and out per written chunk
    static constexpr int32_t kMaxChunkRead = 16640; // longest chunk a reader accepts

    virtual ~LDataPacker();

    // Writes the bytes as chunks (nothing for an empty buffer). Answers the
    // first write error of the stream (0 when all went out).
    virtual int16_t PackToStream(const void* data, int32_t size, LStream& stream);
    // Reads chunks until size bytes are produced. A chunk longer than 16,640
    // bytes throws kErrAssert; a chunk that produces nothing or data that ends
    // early throws kErrRead (int16_t). On any failure the destination is
    // filled with zero bytes from where decoding stopped.
    virtual void UnpackFromStream(LStream& stream, void* destination, int32_t size);

    // Encodes as much of the input as fits in the output; advances both
    // pointers; answers the input bytes consumed. A literal that does not fit
    // whole is left for the next call.
    static int32_t Pack(const uint8_t*& input, int32_t inputCount, uint8_t*& output, int32_t outputCapacity);
    // Decodes until the packed bytes or the output limit run out; a code whose
    // data is cut short by the end of the packed bytes delivers only the bytes
    // present. Advances the output pointer; answers the bytes produced.
    static int32_t Unpack(const uint8_t* packed, int32_t packedCount, uint8_t*& output, int32_t outputLimit);
};
