/*
 * Recognises font collections, lists where their faces begin and rebuilds one face as a separate
 * font file. The tag test comes first in both readers, so data that is no collection gives an
 * empty list or false. ReadCollectionFaces works on a stream and throws on a bad header, while
 * ExtractCollectionFace works on bytes in memory and turns the font reader's OT_EXCEPTION into
 * false. The extraction reads the face's directory, checks its tables against the file and only
 * then writes.
 */
#include "outline/opentype/FontCollection.h"

#include <algorithm>

#include "outline/opentype/OTBuffer.h"
#include "outline/opentype/OTF_FONT.h"
#include "sfnt/TTF_FILE.h"

namespace {

constexpr uint32_t kHeaderSize = 12; // tag, major and minor version, face count

uint32_t Get32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }

} // namespace

bool IsFontCollection(TTF_FILE* source)
{
    if (!source)
        return false;
    // The position is put back afterwards, so testing a stream does not disturb its user. A stream
    // too short for the tag is simply no collection.
    const int64_t position = source->Tell();
    uint8_t tag[4] = {};
    const bool collection = source->Seek(0, 0) == 0 && source->Read(tag, 4) == 4 && Get32(tag) == Tag4("ttcf");
    source->Seek(position, 0);
    return collection;
}

bool IsFontCollection(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 4 && Get32(bytes.data()) == Tag4("ttcf");
}

std::vector<uint32_t> ReadCollectionFaces(TTF_FILE* source)
{
    std::vector<uint32_t> faces;
    if (!IsFontCollection(source))
        return faces;
    const int64_t size = source->Size();
    uint8_t header[kHeaderSize];
    // The tag test restored the caller's position, hence the seek. This function does not restore
    // it and leaves the stream after the offsets.
    if (source->Seek(0, 0) != 0 || source->Read(header, kHeaderSize) != kHeaderSize)
        throw OT_EXCEPTION{kOTErrDirectory};
    const uint32_t count = Get32(header + 8);
    // Each face takes four bytes of the header: the count cannot exceed them.
    if (count == 0 || count > uint64_t(size - kHeaderSize) / 4)
        throw OT_EXCEPTION{kOTErrDirectory};
    // Allocated only after the count was checked against the size: a stream of 32 bytes can hold
    // at most (32 - 12) / 4 = 5 offsets.
    std::vector<uint8_t> offsets(size_t(count) * 4);
    if (source->Read(offsets.data(), int64_t(offsets.size())) != int64_t(offsets.size()))
        throw OT_EXCEPTION{kOTErrDirectory};
    faces.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        faces.push_back(Get32(offsets.data() + size_t(i) * 4));
    return faces;
}

bool ExtractCollectionFace(const std::vector<uint8_t>& in, int32_t face, std::vector<uint8_t>& out)
{
    // The size limit also lets the face's offset fit the signed 32-bit fontOffset below.
    if (!IsFontCollection(in) || face < 0 || in.size() > 0x7FFFFFFF)
        return false;
    // Only this face's entry of the header is read (a header may name
    // millions of faces), with the checks ReadCollectionFaces makes.
    if (in.size() < kHeaderSize)
        return false;
    const uint32_t count = Get32(in.data() + 8);
    if (count == 0 || count > (in.size() - kHeaderSize) / 4 || uint32_t(face) >= count)
        return false;
    const uint32_t offset = Get32(in.data() + kHeaderSize + size_t(face) * 4);
    // Leaves room for the four version bytes that are read at this offset later.
    if (offset > in.size() - 4)
        return false;
    try {
        // The whole collection is the source, not a slice from the face on, because table offsets
        // count from the start of the file.
        TTF_FILE_RAM source(static_cast<const void*>(in.data()), int64_t(in.size()));
        OTF_FONT font;
        font.source = &source;
        font.fontOffset = int32_t(offset);
        font.ReadDirectory();
        // Every table must lie whole inside the file to be copied.
        for (int32_t i = 0; i < font.GetTableCount(); ++i)
            if (const OTF_TABLE* t = font.GetTableAt(i); t && uint64_t{t->offset} + t->length > in.size())
                return false;
        TTF_FILE_RAM output(int64_t(std::min<uint64_t>(font.EstimateSize(), 0x7FFFFFFF)));
        if (!output.IsOk())
            return false;
        font.output = &output;
        // An 'OTTO' face stays one.
        const uint8_t* version = in.data() + offset;
        font.WriteFont(version[0] == 'O' && version[1] == 'T' && version[2] == 'T' && version[3] == 'O');
        if (!output.IsOk())
            return false;
        // The only place where out changes, after all checks have passed, so a failure leaves it
        // as it was.
        out.assign(output.GetBuffer(), output.GetBuffer() + output.Size());
        return true;
    } catch (const OT_EXCEPTION&) {
        return false;
    }
}
