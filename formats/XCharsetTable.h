#pragma once
// The X character sets (CHARSET_REGISTRY-CHARSET_ENCODING) that have a code
// page in the catalogue, shared by the X font readers and writers.
#include <string>

class CCodePage;
class CFormatSpecificInfo;

// The catalogue name of the code page of an X character set ("ISO8859-2",
// "KOI8-R", "Microsoft-CP1251", ...; case ignored); null for Unicode and for
// sets without a code page (their codes are kept as they are).
const char* XCharsetCodePageName(const std::string& registry, const std::string& encoding);
// The loaded code page of the font's character set (the one it is read in,
// XCharsetInUse); null as above or when the catalogue lacks the page.
const CCodePage* XCharsetCodePage(const CFormatSpecificInfo& format);
const CCodePage* XCharsetCodePage(const std::string& registry, const std::string& encoding);
// The X character set of a catalogue code page (the first name of the table
// that names the page); false and nothing set when there is none.
bool XCharsetOfCodePage(const CCodePage* page, std::string& registry, std::string& encoding);
