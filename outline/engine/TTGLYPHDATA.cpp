/*
 * Owns the four heap arrays of a glyph record and moves the record to and from a tagged byte
 * stream. Write emits the parts in a fixed order, and Read accepts them in whatever order their
 * tags come, checking each count against the bytes left before it allocates. Free releases the
 * arrays and Reset clears the counts and pointers, so code that refills a record calls Free first
 * and Reset second. Points travel as differences from the previous point and are summed again on
 * reading.
 */
#include "outline/engine/TTGLYPHDATA.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "core/Errors.h"
#include "outline/engine/BYTESTREAM.h"


namespace {

// Callers pass n above 0, since calloc may answer null for an empty request and that would count
// as a failure. The memory is zeroed and TTPOINT's default values are not applied, so callers fill
// each element themselves.
template <typename T>
T* AllocArray(int32_t n)
{
    T* p = static_cast<T*>(std::calloc(static_cast<size_t>(n), sizeof(T)));
    if (p == nullptr)
        ThrowArrayGrow();
    return p;
}

} // namespace

// Drops the array pointers without releasing them. Calling this before Free would leak the arrays.
void TTGLYPHDATA::Reset()
{
    advanceWidth = 0;
    leftSideBearing = 0;
    advanceHeight = 0;
    topSideBearing = 0;
    flag = 1;
    contourCount = pointCount = instructionCount = 0;
    metricsSize = 0;
    contourEnds = nullptr;
    points = nullptr;
    instructions = nullptr;
    metrics = nullptr;
}

// The pointers are nulled so that a second call, such as the destructor's, does no harm. The
// counts keep their old values until Reset; Write therefore tests the pointer before it uses a
// count.
void TTGLYPHDATA::Free()
{
    std::free(contourEnds);
    std::free(points);
    std::free(instructions);
    std::free(metrics);
    contourEnds = nullptr;
    points = nullptr;
    instructions = nullptr;
    metrics = nullptr;
}

void TTGLYPHDATA::CopyFrom(const TTGLYPHDATA& other)
{
    // Copying a record onto itself would free the source arrays before they were read.
    if (&other == this)
        return;
    Free();
    Reset();
    advanceWidth = other.advanceWidth;
    leftSideBearing = other.leftSideBearing;
    advanceHeight = other.advanceHeight;
    topSideBearing = other.topSideBearing;
    flag = other.flag;
    xMin = other.xMin;
    yMin = other.yMin;
    xMax = other.xMax;
    yMax = other.yMax;
    // Each count is set only after its array is filled, so a source with a count but no array
    // leaves 0 and null here.
    if (other.contourCount > 0 && other.contourEnds != nullptr) {
        contourEnds = AllocArray<uint16_t>(other.contourCount);
        std::memcpy(contourEnds, other.contourEnds, sizeof(uint16_t) * static_cast<size_t>(other.contourCount));
        contourCount = other.contourCount;
    }
    if (other.pointCount > 0 && other.points != nullptr) {
        points = AllocArray<TTPOINT>(other.pointCount);
        std::memcpy(points, other.points, sizeof(TTPOINT) * static_cast<size_t>(other.pointCount));
        pointCount = other.pointCount;
    }
    if (other.instructionCount > 0 && other.instructions != nullptr) {
        instructions = AllocArray<uint8_t>(other.instructionCount);
        std::memcpy(instructions, other.instructions, static_cast<size_t>(other.instructionCount));
        instructionCount = other.instructionCount;
    }
    if (other.metricsSize > 0 && other.metrics != nullptr) {
        metrics = AllocArray<uint8_t>(other.metricsSize);
        std::memcpy(metrics, other.metrics, other.metricsSize);
        metricsSize = other.metricsSize;
    }
}

void TTGLYPHDATA::Write(BYTESTREAM& stream) const
{
    stream.PutByte(41);
    for (int32_t v : {int32_t{advanceWidth}, int32_t{leftSideBearing}, int32_t{advanceHeight}, int32_t{topSideBearing},
                      int32_t{flag}, int32_t{xMin}, int32_t{yMin}, int32_t{xMax}, int32_t{yMax}})
        stream.PutInt(v);
    stream.PutByte(42);
    int32_t nc = contourEnds != nullptr ? contourCount : 0;
    stream.PutInt(nc);
    for (int32_t i = 0; i < nc; ++i)
        stream.PutInt(contourEnds[i]);
    int32_t np = points != nullptr ? pointCount : 0;
    stream.PutInt(np);
    // Coordinates are stored as differences, starting from 0: x values 100, 130, 90 go out as 100,
    // 30, -40. The difference of two 16-bit values can need 17 bits, hence the int arithmetic.
    int32_t px = 0, py = 0;
    for (int32_t i = 0; i < np; ++i) {
        stream.PutInt(points[i].x - px);
        stream.PutInt(points[i].y - py);
        stream.PutByte(points[i].flag & 0xFF);
        px = points[i].x;
        py = points[i].y;
    }
    stream.PutByte(43);
    int32_t ni = instructions != nullptr ? instructionCount : 0;
    stream.PutInt(ni);
    for (int32_t i = 0; i < ni; ++i)
        stream.PutByte(instructions[i]);
    stream.PutByte(44);
    int32_t nm = metrics != nullptr ? metricsSize : 0;
    stream.PutInt(nm);
    for (int32_t i = 0; i < nm; ++i)
        stream.PutByte(metrics[i]);
    stream.PutByte(40);
}

// A part carries no overall length, so an unknown tag cannot be skipped and ends the read as
// success, as does running out of bytes between parts. Whatever follows the end tag stays in the
// stream.
bool TTGLYPHDATA::Read(BYTESTREAM& stream)
{
    Free();
    Reset();
    bool bad = false;
    while (!bad && stream.Remaining() > 0) {
        uint8_t tag = stream.GetByte();
        if (tag == 41) {
            // The nine values must be taken in the order Write puts them.
            advanceWidth = static_cast<uint16_t>(stream.GetInt());
            leftSideBearing = static_cast<int16_t>(stream.GetInt());
            advanceHeight = static_cast<uint16_t>(stream.GetInt());
            topSideBearing = static_cast<int16_t>(stream.GetInt());
            flag = static_cast<uint8_t>(stream.GetInt());
            xMin = static_cast<int16_t>(stream.GetInt());
            yMin = static_cast<int16_t>(stream.GetInt());
            xMax = static_cast<int16_t>(stream.GetInt());
            yMax = static_cast<int16_t>(stream.GetInt());
        } else if (tag == 42) {
            int32_t nc = stream.GetInt();
            // The count must fit the int16_t field, and each entry takes at least one byte, so a
            // larger count than the bytes left is refused before memory is allocated.
            if (nc < 0 || nc > 32767 || nc > stream.Remaining()) {
                bad = true;
                continue;
            }
            // A repeated part replaces the earlier one. Nulling the pointer matters when nc is 0,
            // as nothing is then allocated to overwrite it.
            std::free(contourEnds);
            contourEnds = nullptr;
            contourCount = static_cast<int16_t>(nc);
            if (nc > 0) {
                contourEnds = AllocArray<uint16_t>(nc);
                for (int32_t i = 0; i < nc; ++i)
                    contourEnds[i] = static_cast<uint16_t>(stream.GetInt());
            }
            int32_t np = stream.GetInt();
            // A point takes at least three bytes, two coordinates and a flag: 100 points need 300
            // bytes. The product is widened to 64 bits for the comparison.
            if (np < 0 || np > 32767 || static_cast<int64_t>(np) * 3 > stream.Remaining()) {
                bad = true;
                continue;
            }
            std::free(points);
            points = nullptr;
            pointCount = static_cast<int16_t>(np);
            if (np >= 1) {
                points = AllocArray<TTPOINT>(np);
                uint32_t x = 0, y = 0; // deltas accumulate with 16-bit wrap
                for (int32_t i = 0; i < np; ++i) {
                    x += static_cast<uint32_t>(stream.GetInt());
                    y += static_cast<uint32_t>(stream.GetInt());
                    points[i].x = static_cast<int16_t>(x);
                    points[i].y = static_cast<int16_t>(y);
                    points[i].flag = stream.GetByte();
                }
            }
        } else if (tag == 43) {
            int32_t n = stream.GetInt();
            if (n < 0 || n > 32767 || n > stream.Remaining()) {
                bad = true;
                continue;
            }
            std::free(instructions);
            instructions = nullptr;
            instructionCount = static_cast<int16_t>(n);
            if (n >= 1) {
                instructions = AllocArray<uint8_t>(n);
                stream.GetBytes(instructions, n);
            }
        } else if (tag == 44) {
            int32_t n = stream.GetInt();
            // The limit is 255 because metricsSize is a single byte.
            if (n < 0 || n > 255 || n > stream.Remaining()) {
                bad = true;
                continue;
            }
            if (n >= 1) {
                std::free(metrics);
                metrics = AllocArray<uint8_t>(n);
                stream.GetBytes(metrics, n);
                metricsSize = static_cast<uint8_t>(n);
            }
        } else {
            return true; // 40 or any other byte ends the data
        }
    }
    if (!bad)
        return true;
    // A count the data cannot hold.
    Free();
    // Parts read before the bad count are discarded too, so a failed read leaves no arrays behind.
    Reset();
    return false;
}
