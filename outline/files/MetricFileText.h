#pragma once
// Text shared by the metric-file writers (AFM, AMFM, INF).
#include <cstdint>
#include <string>

struct FONTINFO;
struct MASTERVALUES;

// Lines end with a carriage return and a line feed.
constexpr const char* kMetricFileEol = "\r\n";

// A font text (Windows-1252 bytes) as AFM holds it: ASCII, on one line.
// Characters outside ASCII are spelt in ASCII (accents dropped, (C) for the
// copyright sign, (TM), ...), every run of control characters becomes one
// blank, and trailing blanks go.
std::string MetricFileAscii(const std::string& text);

// The PostScript name a metrics file gives its font, which every kind of
// metrics file needs: the font's own, else its family name, else the
// alternate family name, else "Untitled"; in ASCII, without the blanks,
// controls and characters that end a PostScript name.
std::string MetricFilePostScriptName(const FONTINFO& info);

// The comment lines an AFM file starts with: copyright notice, unique ID and
// PANOSE bytes, each line ended.
std::string AfmCommentLines(const FONTINFO& info);
// Whether "AdobeStandardEncoding" may be claimed: mode bits 0 and 1 say
// never (0 and 3), always (1) or for a record of a standard encoding (2,
// encoding identifiers 1 and 2).
bool StandardEncodingFlag(int32_t encodingId, int32_t mode);
// The AFM header lines from Notice to UnderlineThickness, each line ended.
std::string AfmFontDetailLines(const FONTINFO& info, const MASTERVALUES& values);
