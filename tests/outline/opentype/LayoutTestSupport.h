#pragma once
// A font's glyphs and its layout tables read into a layout container.
#include <gtest/gtest.h>

#include "OpenTypeTestSupport.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"

namespace ottest {

inline std::vector<uint8_t> TableOf(OTF_READER& reader, const char* tag)
{
    std::vector<uint8_t> bytes;
    if (const OTF_TABLE* t = reader.GetTable(MakeTag(tag)))
        ReadTableBytes(reader, *t, bytes);
    return bytes;
}

struct LoadedLayout
{
    FONT font{1};
    OT_DATA data;
    int32_t gdef = 1, gpos = 1, gsub = 1;
};

// Imports the font and reads GDEF, GPOS and GSUB (in that order) into out.
inline void LoadLayout(const std::vector<uint8_t>& file, LoadedLayout& out)
{
    TTF_FILE_RAM stream(static_cast<const void*>(file.data()), int64_t(file.size()));
    OTF_READER reader;
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &out.font, 0), 0);
    const std::vector<uint8_t> gdef = TableOf(reader, "GDEF");
    const std::vector<uint8_t> gpos = TableOf(reader, "GPOS");
    const std::vector<uint8_t> gsub = TableOf(reader, "GSUB");
    out.gdef = out.data.ReadGDEF(gdef.data(), uint32_t(gdef.size()), &out.font);
    out.gpos = out.data.ReadLayoutTable(gpos.data(), uint32_t(gpos.size()), OT_LOOKUP::kGPOS, &out.font);
    out.gsub = out.data.ReadLayoutTable(gsub.data(), uint32_t(gsub.size()), OT_LOOKUP::kGSUB, &out.font);
}

} // namespace ottest
