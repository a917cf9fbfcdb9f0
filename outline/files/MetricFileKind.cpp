#include "outline/files/MetricFileKind.h"

#include <cstring>
#include <fstream>
#include <strings.h>

#include "outline/files/AfmFile.h"
#include "outline/files/PfmFile.h"

namespace
{

bool HasExtension(const std::filesystem::path& path, const char* extension)
{
    return strcasecmp(path.extension().string().c_str(), extension) == 0;
}

} // namespace

MetricFileKind IdentifyMetricFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return MetricFileKind::kUnknown;
    char head[117] = {};
    in.read(head, sizeof head);
    const auto got = static_cast<size_t>(in.gcount());
    // An AFM file starts with its keyword, perhaps after blanks.
    size_t p = 0;
    while (p < got && (head[p] == ' ' || head[p] == '\t' || head[p] == '\r' || head[p] == '\n'))
        ++p;
    if (got - p >= 16 && strncasecmp(head + p, "StartFontMetrics", 16) == 0)
        return MetricFileKind::kAfm;
    // A PFM file: version 1.0 and the size of the file in its header.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (got == sizeof head && static_cast<uint8_t>(head[0]) == 0 && static_cast<uint8_t>(head[1]) == 1) {
        const uint32_t declared = static_cast<uint8_t>(head[2]) | (static_cast<uint8_t>(head[3]) << 8) |
                                  (static_cast<uint8_t>(head[4]) << 16) |
                                  (static_cast<uint32_t>(static_cast<uint8_t>(head[5])) << 24);
        const uint16_t type = static_cast<uint16_t>(static_cast<uint8_t>(head[66]) | (static_cast<uint8_t>(head[67]) << 8));
        if (!ec && (declared == size || type == 0x80 || type == 0x81))
            return MetricFileKind::kPfm;
    }
    // Content that proves nothing: a text file named .afm still reads as AFM
    // (its reader skips what it does not know); binary bytes never do.
    const bool text = std::memchr(head, 0, got) == nullptr;
    if (HasExtension(path, ".afm") && text)
        return MetricFileKind::kAfm;
    return MetricFileKind::kUnknown;
}

int32_t ReadMetricFile(METRICSFILE& metrics, const std::filesystem::path& path, std::string* message)
{
    switch (IdentifyMetricFile(path)) {
    case MetricFileKind::kAfm: return ReadAFM(metrics, path, message);
    case MetricFileKind::kPfm: return ReadPFM(metrics, path);
    default:
        if (message != nullptr)
            *message = "The file is neither an AFM nor a PFM metrics file.";
        return -1;
    }
}
