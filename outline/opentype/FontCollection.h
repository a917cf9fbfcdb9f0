#pragma once
// Font collections ('ttcf' files, .ttc and .otc): several faces that share
// one file and often their tables. A face is read at the offset of its own
// offset table; its table offsets count from the start of the file.
#include <cstdint>
#include <vector>

class TTF_FILE;

// True when the stream begins with the collection tag 'ttcf'.
bool IsFontCollection(TTF_FILE* source);
bool IsFontCollection(const std::vector<uint8_t>& bytes);

// The position of each face's offset table, in the collection's order.
// Empty for a stream that is no collection; throws OT_EXCEPTION
// kOTErrDirectory for a collection header without faces or one that runs
// past the end of the stream. A face that lies beyond the stream is
// refused when it is read.
std::vector<uint32_t> ReadCollectionFaces(TTF_FILE* source);

// Face number face of a collection as a font file of its own: its tables
// copied, its directory, checksums and head.checkSumAdjustment written
// anew. False, with out untouched, when the bytes are no collection, have
// no such face or the face does not read.
bool ExtractCollectionFace(const std::vector<uint8_t>& in, int32_t face, std::vector<uint8_t>& out);
