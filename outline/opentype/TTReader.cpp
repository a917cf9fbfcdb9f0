/*
 * Opens a font stream, borrowed from the caller or made over a file, and runs separate readings of
 * it: a whole-font import, a name lookup and a transfer of embedded bitmaps. They share the stream
 * and the error word, which the constructor and OpenFile set and the readings only check. The name
 * and bitmap readings rewind the stream and parse it with a TTF of their own. Exceptions thrown
 * while parsing become failure answers.
 */
#include "outline/opentype/TTReader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <unordered_map>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OpenTypeImport.h"
#include "outline/opentype/TTCmapImport.h"
#include "outline/opentype/TTFontValues.h"
#include "outline/opentype/TTReaderOptions.h"
#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"

TT_READER::TT_READER(TTF_FILE* stream) : source(stream)
{
    if (!source || !source->IsOk())
        error = kNotOpen;
    else
        source->Seek(0, 0);
}

TT_READER::~TT_READER() = default;

int32_t TT_READER::OpenFile(const std::filesystem::path& path)
{
    // The pointer may refer to the owned stream, so it is cleared before that stream goes, and the
    // stream goes before its bytes. An early return then leaves the reader closed with its error
    // set.
    source = nullptr;
    owned.reset();
    bytes.clear();
    error = kNotOpen;
    std::error_code failed;
    const uintmax_t size = std::filesystem::file_size(path, failed);
    if (failed)
        return error;
    // A file of 262143 bytes is still read whole; 262144 go through the buffered stream.
    if (size < uintmax_t(kWholeFileLimit)) {
        std::ifstream in(path, std::ios::binary);
        bytes.resize(size_t(size));
        if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
            return error;
        // An empty file is an open stream without a font.
        owned = bytes.empty() ? std::make_unique<TTF_FILE_RAM>(int64_t{0})
                              : std::make_unique<TTF_FILE_RAM>(static_cast<const void*>(bytes.data()), int64_t(size));
    } else {
        owned = std::make_unique<TTF_FILE_BUFFERED>(path, 0);
    }
    if (!owned->IsOk()) {
        owned.reset();
        return error;
    }
    source = owned.get();
    source->Seek(0, 0);
    return error = 0;
}

int32_t TT_READER::ImportTrueTypeFont(FONT*& font, int32_t options)
{
    if (error)
        return 1;
    const bool created = !font;
    if (created)
        font = new FONT(1);
    OTF_READER reader;
    int32_t result = 1;
    try {
        result = ImportOpenTypeFont(reader, source, font, options);
    } catch (...) {
        // Falling through instead of returning lets the cleanup below delete a font created here.
        result = 1;
    }
    if (result != 0 && result != 2)
        result = 1;
    if (result != 0 && created) {
        delete font;
        font = nullptr;
    }
    return result;
}

bool TT_READER::GetFullName(char* buffer, size_t size)
{
    if (buffer && size > 0)
        buffer[0] = 0;
    if (error || !buffer || size == 0)
        return false;
    std::string name;
    try {
        TTF ttf(kTTLazyGlyphs);
        source->Seek(0, 0);
        ttf.SetInput(source);
        ttf.ReadInfoTables(source);
        name = ReadTrueTypeFullName(ttf);
    } catch (...) {
        return false;
    }
    if (name.empty())
        return false;
    // Size is at least 1 here, so the subtraction cannot wrap. With size 8, a 12-character name
    // gives n = 7 and the zero lands at index 7.
    const size_t n = std::min(name.size(), size - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
    return true;
}

int32_t TT_READER::ImportBitmapImages(FONT& target, int32_t flag)
{
    if (error)
        return -1;
    try {
        TTF ttf(kTTLazyGlyphs);
        source->Seek(0, 0);
        ttf.SetInput(source);
        ttf.ReadBitmapTables(source);
        const uint16_t count = ttf.GetMaxpGlyphCount();
        if (!ttf.GetHead() || count == 0)
            return -1;
        // The character codes of the font's glyphs, as the import reads them.
        FONT codes(0);
        // Blank glyphs, indexed by the font's own glyph ids, give the cmap reading somewhere to
        // put the codes.
        codes.glyphs.reserve(count);
        for (uint16_t g = 0; g < count; ++g)
            codes.glyphs.push_back(new GLYPH(1));
        ReadTrueTypeCmap(ttf, codes, false);
        // The first entry for a code stays: if target glyphs 3 and 7 both have code 65, it maps to
        // 3.
        std::unordered_map<int32_t, int32_t> glyphOfCode;
        for (int32_t i = 0; i < target.GetGlyphCount(); ++i)
            if (const GLYPH* g = target.GetGlyph(i))
                for (int32_t k = 0; k < g->GetUnicodeCount(); ++k)
                    glyphOfCode.emplace(g->GetUnicode(k), i);
        // One mark per target glyph, because a later strike can reach the same glyph again: with
        // strikes of 12 and 16 ppem, a second clearing would drop the 12 ppem image just attached.
        std::vector<char> cleared(size_t(target.GetGlyphCount()), 0);
        return AttachStrikeImages(ttf, [&](uint32_t id) -> GLYPH* {
            const GLYPH* own = id < codes.glyphs.size() ? codes.glyphs[id] : nullptr;
            // The first code that the target also has decides; a null answer makes
            // AttachStrikeImages skip the image.
            for (int32_t k = 0; own && k < own->GetUnicodeCount(); ++k)
                if (const auto at = glyphOfCode.find(own->GetUnicode(k)); at != glyphOfCode.end()) {
                    GLYPH* glyph = target.GetGlyph(at->second);
                    if ((flag & kReplaceImages) && !cleared[size_t(at->second)]) {
                        glyph->imageList.items.clear();
                        cleared[size_t(at->second)] = 1;
                    }
                    return glyph;
                }
            return nullptr;
        });
    } catch (...) {
        return -1;
    }
}
