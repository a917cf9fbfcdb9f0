#pragma once
// The import of a whole sfnt font (CFF or TrueType outlines) into an engine FONT.
#include <cstdint>

#include "outline/opentype/OTF_FONT.h"

class FONT;
class TTF_FILE;

// The reader of the import: the container, without a layout model here.
class OTF_READER : public OTF_FONT
{
};

// 0 on success; -1 - c for a directory the container refused with code c
// (1: bad directory, 2: no stream); -1 for unreadable outlines or variation
// tables; 1 for a font without outlines the import reads. Options: any of
// 0x0E (the outlines are to be changed) skips the variation tables.
int32_t ImportOpenTypeFont(OTF_READER& reader, TTF_FILE* source, FONT* font, int32_t options);

// The table's bytes from the reader's source; false when they are not all there.
bool ReadTableBytes(const OTF_FONT& font, const OTF_TABLE& table, std::vector<uint8_t>& bytes);
