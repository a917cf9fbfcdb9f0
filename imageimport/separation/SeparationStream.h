#pragma once
// The files and clipboard data of separated cells: the chunked separation
// file (".sep", also the container of the scanning product's documents)
// and the clipboard form, both around the separation-info stream of a
// shapes list (CShapesList::Write and Read).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

class CPixMap;
class CShapesList;
class COutlineContour;
class LStream;

// The registered clipboard format of separated cells.
constexpr const char* kSeparatedCellsFormat = "Pixmarque Separated Cells";

// Fixed-point numbers of the streams: x * 32768, rounded half down and
// held within 32 bits.
int32_t ToSeparationFixed(double value);
double FromSeparationFixed(int32_t value);

constexpr uint32_t kSeparationFileVersion = 0x01042003;
constexpr uint32_t kChunkPng = 0x506E6744;     // 'PngD'
constexpr uint32_t kChunkImage = 0x496D6744;   // 'ImgD' (read only)
constexpr uint32_t kChunkShapes = 0x53687073;  // 'Shps'
constexpr uint32_t kChunkOutline = 0x436E7444; // 'CntD'
constexpr uint32_t kChunkEnd = 0x44456E64;     // 'DEnd'

// Parts a reader takes.
constexpr uint32_t kSeparationPartImage = 1;
constexpr uint32_t kSeparationPartShapes = 2;
constexpr uint32_t kSeparationPartOutline = 4;

// Milliseconds since the system started, the time stamp of a new file.
uint32_t SeparationTimeStamp();

// Writes the chunked file at the stream's position (the stream is set to
// big-endian); each object may be null. Answers 0 or the error.
int16_t WriteChunkedSeparationFile(LStream& stream, const CPixMap* image, const CShapesList* list,
                                   const COutlineContour* outline, uint32_t companion, uint32_t timeStamp);
// Reads the parts asked for into the objects given. Answers 0, -50 for
// another version, or the read error; an object is changed only by a chunk
// that was read whole.
int16_t ReadChunkedSeparationFile(LStream& stream, CPixMap* image, CShapesList* list, COutlineContour* outline,
                                  uint32_t* companion, uint32_t parts);

// A ".sep" file: the list alone (empty image and outline chunks), saved
// through the safe-replace writer; 0 or the error (-20 when the file cannot
// be made or committed, -19 when it cannot be opened for reading).
int16_t SaveSeparationFile(const CShapesList& list, const std::filesystem::path& path,
                           uint32_t timeStamp = SeparationTimeStamp());
int16_t LoadSeparationFile(CShapesList& list, const std::filesystem::path& path);

// The clipboard form: the separation-info stream in processor order.
std::vector<uint8_t> SeparatedCellsToBytes(const CShapesList& list);
// Fills the list from clipboard bytes; 0 or the read error (the list is
// then left as it was).
int16_t SeparatedCellsFromBytes(const uint8_t* bytes, size_t size, CShapesList& list);
