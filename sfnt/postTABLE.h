/*
 * Keeps an sfnt 'post' table as public header fields plus a private glyph name list behind
 * accessors, with Read, Write and SetModified overriding the base table's hooks.
 */
#pragma once
// The PostScript table: header values and the glyph names.
#include "sfnt/TTF_TABLE.h"
#include "sfnt/TTGlyphName.h"

#include <string>
#include <vector>

class postTABLE : public TTF_TABLE {
public:
    postTABLE(TTObject* owner, uint32_t length, uint32_t checkSum, uint32_t offset)
        : TTF_TABLE(TTTag("post"), owner, length, checkSum, offset)
    {
    }
    const char* GetTypeName() const override { return "type_postTABLE"; }
    void Read() override;
    void Write() override;
    void SetModified() override;
    std::string GetGlyphName(int32_t glyphIndex) const;
    bool HasNames() const { return hasNames; }
    // Changing the list through this reference leaves hasNames as it was.
    std::vector<TTGlyphName>& GetNames() { return names; }
    const std::vector<TTGlyphName>& GetNames() const { return names; }

    // 3.0 in 16.16 fixed point, the format that stores no glyph names, in keeping with hasNames
    // starting false.
    uint32_t version = 0x00030000;
    uint32_t italicAngle = 0;
    int16_t underlinePosition = 0, underlineThickness = 0;
    uint32_t isFixedPitch = 0, minMemType42 = 0, maxMemType42 = 0, minMemType1 = 0, maxMemType1 = 0;

private:
    std::vector<TTGlyphName> names;
    bool hasNames = false;
};
