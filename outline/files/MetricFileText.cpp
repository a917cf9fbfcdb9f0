#include "outline/files/MetricFileText.h"

#include "outline/font/FONTINFO.h"
#include "outline/font/MASTERVALUES.h"

#include <cstdio>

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

std::string AfmFontDetailLines(const FONTINFO& info, const MASTERVALUES& values)
{
    std::string out;
    auto line = [&](const std::string& text) { out += text + kMetricFileEol; };
    if (!info.copyright.empty())
        line("Notice " + info.copyright);
    if (!info.versionText.empty())
        line("Version " + info.versionText);
    line(std::string("IsFixedPitch ") + (info.fixedPitch ? "true" : "false"));
    char number[64];
    std::snprintf(number, sizeof number, "%.2f", info.italicAngle);
    line(std::string("ItalicAngle ") + number);
    const SRECT& b = values.fontBox;
    line("FontBBox " + std::to_string(b.xMin) + " " + std::to_string(b.yMin) + " " + std::to_string(b.xMax) + " " +
         std::to_string(b.yMax));
    line("Ascender " + std::to_string(values.ascender));
    line("Descender " + std::to_string(values.descender));
    line("XHeight " + std::to_string(values.xHeight));
    line("CapHeight " + std::to_string(values.capHeight));
    line("UnderlinePosition " + std::to_string(info.underlinePosition));
    line("UnderlineThickness " + std::to_string(info.underlineThickness));
    return out;
}
