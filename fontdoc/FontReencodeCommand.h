#pragma once
// Glyph > Reencode: gives the font's glyphs the Unicode values or names of
// another code page, encoding or Unicode range, laid out by the window's
// cells of the one it is arranged by.
#include <cstdint>
#include <string>

class CFontDocument;

constexpr uint32_t kCmdReencode = 40542;

// Kinds of re-encoding.
enum : int32_t
{
    kReencodeCodePage = 0,
    kReencodeEncoding = 1,
    kReencodeUnicodeRange = 2,
};

// Option of CFontHandler::ReencodeToCodePage beside kReencodeByOrder and
// kReencodeFillGaps: a font already in memory stays loaded (a dialog may
// hold its records) instead of being stored away.
constexpr uint32_t kReencodeKeepLoaded = 4;

// What the Reencode dialog ("CReencodeFontDialog", given as the extra of
// the action-dialog request) is asked and answers.
struct SReencodeRequest
{
    int32_t source = 1;       // 1-based in the kind's list
    int32_t kind = kReencodeCodePage;
    int32_t selection = -1;   // 0-based target in the kind's list; -1 none
    int32_t readingOrder = 0; // 1: the glyphs in glyph order, not by their cells
    // A code-page request for a font of a Unicode character set: that set
    // ("ISO10646-1"), which stands in place of a source code page.
    std::string unicodeCharset;
};

// The kind and source the document's arrangement gives the command.
SReencodeRequest ReencodeRequestFor(CFontDocument& document);
// Runs the dialog and, on OK with a target, re-encodes with one undo record.
void ReencodeFont(CFontDocument& document);
