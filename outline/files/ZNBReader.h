#pragma once
// Reading the record framing of ZNB files (and of the older outline file
// kind under its own header): header checks, record headers, skipping and
// the small probes. Every length is checked against the bytes that remain,
// so a damaged file ends the reading instead of sending it past the end.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "outline/engine/GLYPHHINTS.h"

class TTF_FILE;
class FONT;
class GLYPH;
class ENCODING;

// The key the reader yields at the end of the stream.
constexpr uint16_t kZNBEndKey = 2;

class ZNBReader
{
public:
    // Over the caller's stream, from its current position.
    explicit ZNBReader(TTF_FILE* stream);
    // Over a file it opens read-only.
    explicit ZNBReader(const std::filesystem::path& path);
    ~ZNBReader();
    ZNBReader(const ZNBReader&) = delete;
    ZNBReader& operator=(const ZNBReader&) = delete;

    // The stream reports no error and no record ran past the end.
    bool IsOk() const;
    void Close();

    // A ZNB header (magic, '1', '0', 3); moves to the header-size offset.
    bool CheckHeader();
    // The older kind's header (0x53564EFF, line feed, carriage return, a
    // value below 2); keeps the offset-16 value as the version.
    bool CheckOldHeader();
    uint32_t Version() const { return version_; }

    // The key and length of the next record; key 2 and length 0 at the end
    // of the stream or when the header is cut. A length beyond the bytes
    // that remain fails the reader and also answers key 2.
    bool ReadRecordHeader(uint16_t& key, uint32_t& length);
    bool SkipRecord(uint32_t length);
    bool ReadBytes(void* bytes, uint32_t n);
    // The payload as text (bytes up to the first zero kept).
    bool ReadString(uint32_t n, std::string& text);
    // Skips records up to the key; its payload length, or -1 when the file
    // ends first.
    int64_t FindRecord(uint16_t key);

    // Probes of a whole file, from the start. The glyphs of the font (up to
    // its end, key 5).
    int32_t CountGlyphs();
    // The PostScript font name (record 1026 of the font information, which
    // ends with key 513), cut to size - 1 and terminated.
    bool ReadFontName(char* name, size_t size);

    // A whole ZNB file into the font (created when null) and, for its second
    // font's records, into *second when given (created when null). 1 when
    // read; 0 for a damaged file, the font then partly filled and the
    // caller's to delete. Option bit 8 refuses a file with a masters block.
    int32_t ReadFont(FONT*& font, FONT** second, int32_t options);
    // The same for the older outline file kind.
    int32_t ReadOldFont(FONT*& font, int32_t options);

    // Probes of the font information (up to key 513) into an existing
    // font. ReadZones takes the units per em and the alignment zones into
    // its TrueType values: true when a zones record was read.
    // ReadTrueTypeStems takes the units per em and the TrueType stem
    // records, and the stem snaps of the older kind as stems: true when the
    // font information was walked to its end. Both fail for a header of
    // neither kind or a record they cannot decode.
    bool ReadZones(FONT& font);
    bool ReadTrueTypeStems(FONT& font);

private:
    bool ReadPayload(uint32_t n, std::vector<uint8_t>& bytes);
    bool ReadFontInfo(FONT& font);
    bool ReadMasters(FONT& font, int32_t options);
    bool ReadEncodings(FONT& font, bool older);
    bool ReadGlyphPart(uint16_t key, uint32_t n, GLYPH* glyph, FONT& font);
    bool ReadStagedGlyph(FONT& target);
    bool ReadGlyphValues(FONT& font);
    bool ReadOldGlyph(FONT& font, std::vector<int32_t>& numbers);
    // The older kind's Type 1 hinting values of master 0 (block 258), and
    // the two lists of stem hints glyphs give by number (block 260).
    bool ReadOldHinting(FONT& font);
    bool ReadOldHintLists();
    bool ResolveOldStems(FONT& font);
    // A probe's walk of the font information from the start of the file.
    bool ProbeFontInfo(FONT& font, bool stems);
    // The older kind's stored node blocks (records 1305 ... 1306 of block
    // 261) and the places glyphs refer to them.
    bool ReadOldNodeBlocks();
    bool InsertOldNodeBlocks(FONT& font);
    void FinishFont(FONT& font);
    // The steps after a ZNB file's records: the path, the TrueType values
    // at the font's units per em and the TrueType stem lists' defaults.
    void FinishTrueType(FONT& font);
    static void FillStemDefaults(FONT& font);
    // An on-curve node between a quadratic off-curve node and a cubic node.
    static void JoinQuadraticsToCurves(GLYPH& glyph);
    int64_t Remaining();
    bool ReadHeaderBytes(uint8_t header[44]);

    static constexpr size_t kMaxPath = 2047;
    TTF_FILE* stream_ = nullptr;
    std::string path_; // when the reader opened the file
    std::unique_ptr<TTF_FILE> own_;
    uint32_t version_ = 0;
    bool failed_ = false;
    bool imagesInverted_ = false;
    bool zonesRead_ = false;
    bool valuesRead_ = false; // the TrueType ascender or descender was read
    std::vector<std::string> extraSlotNames_; // older kind: slots 256 and up
    struct OLDREFERENCE
    {
        size_t glyph = 0;     // in reading order
        int32_t node = 0;     // inserted before this node
        int32_t number = 0;   // the block
        int16_t dx = 0;
        int16_t dy = 0;
    };
    std::vector<std::vector<uint8_t>> oldNodeBlocks_; // by number
    std::vector<OLDREFERENCE> oldReferences_;
    // Stem hints of the older kind given by number: 1-based indexes into
    // the horizontal (0) or vertical (1) list, moved by the glyph's offset.
    std::vector<ITEM4A> oldStemLists_[2];
    struct OLDSTEMS
    {
        size_t glyph = 0; // in reading order
        int32_t direction = 0;
        std::vector<uint16_t> numbers;
        int16_t offset = 0;
    };
    std::vector<OLDSTEMS> oldStems_;
    struct GLYPHVALUE
    {
        int32_t glyph = 0;
        int32_t key = 0;
        std::vector<int16_t> row; // one value per master
    };
    std::vector<GLYPHVALUE> glyphValues_; // applied once the glyphs are read
};
