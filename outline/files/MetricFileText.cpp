#include "outline/files/MetricFileText.h"

#include "outline/font/FONTINFO.h"

std::string AfmCommentLines(const FONTINFO& info)
{
    std::string out;
    if (!info.notice.empty())
        out += "Comment Copyright " + info.notice + kMetricFileEol;
    if (info.uniqueId > 0)
        out += "Comment UniqueID " + std::to_string(info.uniqueId) + kMetricFileEol;
    out += "Comment Panose";
    for (uint8_t b : info.panose)
        out += " " + std::to_string(b);
    out += kMetricFileEol;
    return out;
}

bool StandardEncodingFlag(int32_t encodingId, int32_t mode)
{
    switch (mode & 3) {
    case 1: return true;
    case 2: return encodingId == 1 || encodingId == 2;
    default: return false;
    }
}
