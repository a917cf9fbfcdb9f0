#pragma once
// The X character set as a font's names give it: the last two fields of its
// XLFD name, and the registries of the ISO 10646 family.
#include <string>

class CFormatSpecificInfo;

// The character set of a well-formed XLFD name: the last two of its fifteen
// fields; false when the name is not one or leaves them empty or wild.
bool XCharsetOfXlfd(const std::string& xlfd, std::string& registry, std::string& encoding);
// True for a registry of the ISO 10646 family: "ISO10646" and its subsets
// such as "ISO10646.indian" (case ignored).
bool IsIso10646Registry(const std::string& registry);
// True when two fonts' codes are of one character set: the same set in their
// CHARSET_REGISTRY and CHARSET_ENCODING properties and in their XLFD names
// (case ignored).
bool SameXCharsetNames(const CFormatSpecificInfo& a, const CFormatSpecificInfo& b);
