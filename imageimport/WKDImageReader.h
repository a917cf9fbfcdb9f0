#pragma once
// The image of the scanning product's version-3 document (".wkd"): a
// 136-byte header, then records of a 16-bit type and a 32-bit length, all
// little-endian. The first type-1 record is a PackBits 1-bit image; type 0
// ends the document; other records are skipped.
#include <cstdint>
#include <functional>

class CPixMap;
class LStream;

constexpr int32_t kWKDSignature = 0x04091996;
constexpr int32_t kWKDHeaderSize = 136;
constexpr int16_t kWKDErrorDamaged = 3519;  // not a document of the product
constexpr int16_t kWKDErrorVersion = 3517;  // a version other than 1
constexpr int16_t kWKDErrorMemory = 2005;
// Packed image data is read in pieces of this size.
constexpr int32_t kWKDReadPiece = 32768;

// Reads the document from the stream's start. Answers the new 1-bit image
// (paper 0; the caller owns it), or null for a document without an image.
// Throws the 16-bit error for a damaged document; every count and offset is
// checked against the bytes the stream holds. progress, when given, gets the
// percentage read after each skipped record and each piece of image data.
CPixMap* ReadWKDImage(LStream& stream, const std::function<void(int32_t)>& progress = {});
