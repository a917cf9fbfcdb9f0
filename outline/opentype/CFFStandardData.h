#pragma once
// Constant tables of the Compact Font Format: the standard strings and the
// predefined Expert and ExpertSubset charsets (ISOAdobe is ids 0 to 228).
#include <cstdint>

constexpr int32_t kCFFStandardStringCount = 391;
constexpr int32_t kCFFISOAdobeCount = 229;
extern const char* const kCFFStandardStrings[kCFFStandardStringCount];
extern const uint16_t kCFFExpertCharset[166];
extern const uint16_t kCFFExpertSubsetCharset[87];
extern const uint16_t kCFFStandardEncoding[256];
