#pragma once
// The TrueType reader over one font file, opened over a stream or over a
// file of its own: it imports the whole font, gives the font's full name,
// and attaches the font's embedded bitmaps to the glyphs of another font
// through the character map.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

class FONT;
class TTF_FILE;

class TT_READER
{
public:
    // The error word: 0 ok, 1 no open stream.
    static constexpr int32_t kNotOpen = 1;
    // Files shorter than this are read whole into memory.
    static constexpr int64_t kWholeFileLimit = 0x40000;

    // Over a stream the caller keeps (seeked to 0); error 1 without one or
    // when it is not open.
    explicit TT_READER(TTF_FILE* source = nullptr);
    ~TT_READER();
    TT_READER(const TT_READER&) = delete;
    TT_READER& operator=(const TT_READER&) = delete;

    // Over a file of its own: a file shorter than 256 KB is read whole,
    // a longer one through a 64 KB buffer. Answers the error word (1 when
    // the file cannot be opened or read).
    int32_t OpenFile(const std::filesystem::path& path);
    int32_t GetError() const { return error; }
    TTF_FILE* GetSource() const { return source; }

    // The whole font with the import's options (TTReaderOptions.h) into
    // font, which is created when null. 0; 1 with the error word set or
    // without usable font data; 2 for a font of more than 1000 glyphs that
    // kTTRefuseLarge refuses. A font created here is deleted again (and
    // font null) when the answer is not 0.
    int32_t ImportTrueTypeFont(FONT*& font, int32_t options);

    // The font's full name (name id 4: English on Windows, then on the
    // Macintosh, then any language) in Windows Latin 1, cut to fit the
    // buffer with its terminating zero; false, with an empty buffer, when
    // the font has none or cannot be read.
    bool GetFullName(char* buffer, size_t size);

    // Flag bit 0: the glyphs that receive images lose the ones they had.
    static constexpr int32_t kReplaceImages = 1;
    // Reads only the embedded bitmap tables (and head, maxp and cmap) and
    // attaches each 1-bit strike's glyph images to the target's glyphs: a
    // bitmap glyph goes to the first target glyph that has one of its
    // character codes as cmap maps them. Answers how many images were
    // attached; -1 with the error word set or when the tables cannot be read.
    int32_t ImportBitmapImages(FONT& target, int32_t flag);

private:
    TTF_FILE* source = nullptr;
    std::unique_ptr<TTF_FILE> owned;
    std::vector<uint8_t> bytes; // a small file, read whole
    int32_t error = 0;
};
