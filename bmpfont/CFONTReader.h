#pragma once
// Readers of whole outline fonts into the outline engine's FONT, and the
// import of such a FONT into bitmap-font glyphs and naming records.
#include <cstdint>
#include <memory>

class CBmpFont;
class CStyleInfo;
class FONT;
class StatusViewer;
class TTF_FILE;
struct SFontNamingInfo;

class CFONTReader
{
public:
    // The stream (not owned) must stay open while the reader reads.
    explicit CFONTReader(TTF_FILE* stream);
    virtual ~CFONTReader();
    CFONTReader(const CFONTReader&) = delete;
    CFONTReader& operator=(const CFONTReader&) = delete;

    // Reads the stream into a new FONT held by the reader; true when one resulted.
    virtual bool ReadFont() = 0;
    // The FONT read (reading it first), handed to the caller; null when unreadable.
    FONT* DetachFont();
    FONT* GetFont() const { return mFont.get(); }

    // Appends one glyph per outline glyph (outline, widths, Unicode values,
    // name). False when the font cannot be read or the import was cancelled;
    // the glyphs appended so far stay.
    bool ImportGlyphs(CBmpFont* target, StatusViewer* progress);
    // The font's texts and numbers into the records; false when unreadable.
    bool ReadFontInfo(SFontNamingInfo& naming, CStyleInfo& style);

protected:
    bool EnsureFont() { return mFont || ReadFont(); }

    std::unique_ptr<FONT> mFont;
    TTF_FILE* mStream = nullptr;
};

// TrueType and OpenType (glyf or CFF outlines).
class COTFReader : public CFONTReader
{
public:
    using CFONTReader::CFONTReader;
    bool ReadFont() override;
};

// Type 1 font programs (PFA, PFB or plain).
class CT1Reader : public CFONTReader
{
public:
    explicit CT1Reader(TTF_FILE* stream);
    bool ReadFont() override;
};

// Gives each glyph built of others (a Type 1 or CFF accented letter: a base
// and an accent) an outline of its own. A glyph built of glyphs that are
// themselves built of others is refused, as renderers refuse nested accents:
// it keeps no parts and draws nothing.
void DecomposeAccentComponents(FONT& font);
