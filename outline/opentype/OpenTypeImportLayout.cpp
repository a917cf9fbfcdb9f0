// The layout steps of the sfnt import: GDEF (also into the glyphs), GPOS and
// GSUB, the AAT 'morx' or 'mort' and the 'kern' table read into the reader's
// layout container, then substitute glyph names, the container's classes,
// feature texts and kerning class flags.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "outline/font/FONT.h"
#include "outline/opentype/AATKerning.h"
#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OpenTypeImport.h"

namespace {

// The table's bytes when the font has it; a table the file cannot hold
// whole counts as a read past its end.
bool LayoutTableBytes(const OTF_READER& reader, OTTAG tag, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    const OTF_TABLE* table = reader.GetTable(tag);
    if (!table)
        return false;
    if (!ReadTableBytes(reader, *table, bytes))
        throw OT_EXCEPTION{kOTErrPastEnd};
    return true;
}

// "Core" followed by a blank or a semicolon.
bool NamesCoreVersion(const std::string& version)
{
    return version.find("Core ") != std::string::npos || version.find("Core;") != std::string::npos;
}

int32_t RunLayoutSteps(OTF_READER& reader, OT_DATA& data, FONT* font, const std::string& version, bool hasFvar)
{
    const OT_IMPORT_SWITCHES& on = reader.switches;
    if (NamesCoreVersion(version))
        data.flags |= 1;
    std::vector<uint8_t> bytes;
    // A damaged GDEF ends its own step only: without its glyph classes the
    // layout reads as in a font without GDEF; attachment points and carets
    // stop where the table gives out.
    try {
        if (LayoutTableBytes(reader, Tag4("GDEF"), bytes) &&
            data.ReadGDEF(bytes.data(), uint32_t(bytes.size()), font) == 0)
            data.StoreGDEFInGlyphs(bytes.data(), uint32_t(bytes.size()), font);
    } catch (const OT_EXCEPTION&) {
    }
    if (LayoutTableBytes(reader, Tag4("GPOS"), bytes)) {
        if (const int32_t r = data.ReadLayoutTable(bytes.data(), uint32_t(bytes.size()), OT_LOOKUP::kGPOS, font))
            return r;
        if (on.kerningTransfer)
            data.TransferKerning(font, nullptr, nullptr);
    }
    bool changed = false;
    if (LayoutTableBytes(reader, Tag4("GSUB"), bytes))
        if (const int32_t r = data.ReadLayoutTable(bytes.data(), uint32_t(bytes.size()), OT_LOOKUP::kGSUB, font))
            return r;
    if (on.morphImport) {
        if (LayoutTableBytes(reader, Tag4("morx"), bytes)) {
            data.ConvertMorphTable(font, bytes.data(), int32_t(bytes.size()), 1, 0x30008);
            changed = true;
        } else if (LayoutTableBytes(reader, Tag4("mort"), bytes)) {
            data.ConvertMorphTable(font, bytes.data(), int32_t(bytes.size()), 0, 0x30008);
            changed = true;
        }
    }
    // A 'kern' table that cannot be read ends this step only.
    try {
        if (LayoutTableBytes(reader, Tag4("kern"), bytes)) {
            changed = true;
            AATKerningReader kern;
            kern.Init(bytes.data(), uint32_t(bytes.size()));
            int32_t converted = 0;
            kern.ConvertKerningToGPOS(font, &data, hasFvar ? 1 : 0, &converted);
            if ((hasFvar || converted) && on.kerningTransfer)
                data.TransferKerning(font, &kern, nullptr);
        }
    } catch (const OT_EXCEPTION&) {
    } catch (int32_t) {
    }
    // The table copies go with this call.
    data.Init(nullptr, 0);

    data.NameClasses();
    if (on.substituteNaming)
        data.NameSubstituteGlyphs(font);
    data.WriteFeatureFile(true);
    for (const OT_GLYPHCLASS& record : data.classRecords)
        if (record.useCount >= 1)
            if (std::string text = record.Text(); !text.empty())
                font->classes.push_back(std::move(text));
    data.WriteAaltFeature();
    std::sort(font->classes.begin(), font->classes.end(),
              [](const std::string& a, const std::string& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; });
    font->IndexClassKeyGlyphs();
    if (on.releaseClassText) {
        data.classText.clear();
        data.hasClassText = false;
    }
    if (on.kerningTransfer) {
        data.StoreKerningClassFlags(font, true);
        data.SettleKerning(font);
    }
    if (changed)
        data.Clear();
    data.classRecords.clear();
    return 0;
}

} // namespace

std::string OT_GLYPHCLASS::Text() const
{
    if (!glyphs)
        return std::string();
    std::string text = name + ":";
    for (size_t i = 0; i < glyphs->glyphs.size(); ++i) {
        text += ' ';
        text += glyphs->glyphs[i].name;
        if (i == 0 && !name.empty() && name[0] == '_')
            text += '\'';
    }
    return text;
}

int32_t ImportOpenTypeLayout(OTF_READER& reader, FONT* font, const std::string& version, bool hasFvar)
{
    if (!reader.layout || !reader.switches.layout || !font)
        return 0;
    OT_DATA& data = *reader.layout;
    int32_t result = 0;
    try {
        result = RunLayoutSteps(reader, data, font, version, hasFvar);
    } catch (const OT_EXCEPTION& e) {
        result = e.code ? e.code : kOTErrPastEnd;
    } catch (int32_t code) {
        result = code < 0 ? code : -1;
    } catch (const std::bad_alloc&) {
        result = -1;
    }
    data.Init(nullptr, 0);
    return result;
}
