#pragma once
// The newer glyph-template file ("KVNwTmpl"): the compressed template font
// of the outline side, read and written as a whole.
#include <cstdint>
#include <filesystem>
#include <string>

#include "formats/CFontFileConverter.h"

class STemplateFont;
struct SSaveLosses;

constexpr uint32_t kTypeKVTmplNew = 0x4B567435; // 'KVt5'
constexpr int32_t kStrKVTmplNewName = 50302;
constexpr int32_t kStrKVTmplNewExtension = 50303;

// True for "uni" and exactly four hexadecimal digits, or "u" and four to
// eight; the value is the hexadecimal number.
bool ParseUniGlyphName(const char* name, uint32_t& value);

class CKVTmplNewConverter : public CFontFileConverter
{
public:
    CKVTmplNewConverter();

    int16_t GetFormatNumber() const override { return 130; }
    uint32_t GetExportConstraints(const CBmpFont*, uint32_t) override { return 0x5100; }
    bool RecognizeFile(const std::filesystem::path& path) override;
    CBmpFont* ImportFile(SFontLocation& location, CFontHandlerLink* handler) override;
    int16_t ExportFile(CFontHandlerLink& handler) override;

    // The font of a template (null when it cannot be one); the file name
    // gives the family and face names.
    static CBmpFont* FontFromTemplate(const STemplateFont& tmpl, const std::filesystem::path& path);
    // Fills a template from a font; trims the glyphs' bitmaps to their ink.
    // Glyphs and a size beyond the template's byte fields are left out and
    // counted in the losses; false when a glyph's bitmap is inconsistent.
    static bool TemplateFromFont(CBmpFont& font, STemplateFont& tmpl, SSaveLosses* losses = nullptr);
};
