/*
 * Turns font names and values into the text lines that metric-file writers share. MetricFileAscii
 * is the base: it brings a Windows-1252 text to one line of ASCII, and the name, comment and
 * header functions pass font texts through it before they use them. The functions keep no state
 * and return strings whose lines already end with CR LF, so callers append them as they are.
 */
#include "outline/files/MetricFileText.h"

#include "outline/font/FONTINFO.h"
#include "outline/font/MASTERVALUES.h"

#include <cstdio>
#include <cstring>

namespace
{

// The ASCII form of the Windows-1252 characters 0x80 to 0xFF: letters lose
// their accents, signs are spelt out; codes the code page leaves undefined
// give nothing.
const char* const kAsciiOfUpperHalf[128] = {
    "EUR", "", ",", "f", ",,", "...", "+", "++", "^", "0/00", "S", "<", "OE", "", "Z", "",
    "", "'", "'", "\"", "\"", "*", "-", "--", "~", "(TM)", "s", ">", "oe", "", "z", "Y",
    " ", "!", "c", "GBP", "", "JPY", "|", "S", "\"", "(C)", "a", "<<", "-", "", "(R)", "-",
    "o", "+/-", "2", "3", "'", "u", "P", ".", ",", "1", "o", ">>", "1/4", "1/2", "3/4", "?",
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "O", "x", "O", "U", "U", "U", "U", "Y", "TH", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "/", "o", "u", "u", "u", "u", "y", "th", "y",
};

} // namespace

std::string MetricFileAscii(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned, so that upper-half bytes give an index from 0 to 127: byte 0xA9 gives index
        // 41, "(C)". A signed char would give a negative index.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            // Line ends and other controls would break the line into two.
            if (!out.empty() && out.back() != ' ')
                out.push_back(' ');
        } else if (b < 0x80) {
            out.push_back(c);
        } else {
            out += kAsciiOfUpperHalf[b - 0x80];
        }
    }
    // Blanks can come at the end from the text itself, from a control character or from byte 0xA0,
    // which the table turns into a blank.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// A name counts as missing when nothing is left of it after cleaning, and the next one is tried.
// "My Font (Bold)" gives "MyFontBold"; the result is cut to 127 characters.
std::string MetricFilePostScriptName(const FONTINFO& info)
{
    for (const std::string* name : {&info.fontName, &info.familyName, &info.preferredFamily}) {
        std::string clean;
        for (const char c : MetricFileAscii(*name))
            if (c > ' ' && c < 0x7F && !std::strchr("()<>[]{}/%", c))
                clean.push_back(c);
        if (!clean.empty())
            return clean.substr(0, 127);
    }
    return "Untitled";
}

std::string AfmCommentLines(const FONTINFO& info)
{
    std::string out;
    if (const std::string copyright = MetricFileAscii(info.copyright); !copyright.empty())
        out += "Comment Copyright " + copyright + kMetricFileEol;
    // Zero and negative identifiers stand for none and get no line; the Panose line below is
    // written in every case.
    if (info.uniqueId > 0)
        out += "Comment UniqueID " + std::to_string(info.uniqueId) + kMetricFileEol;
    out += "Comment Panose";
    for (uint8_t b : info.panose)
        out += " " + std::to_string(b);
    out += kMetricFileEol;
    return out;
}

bool StandardEncodingFlag(int32_t encodingId, int32_t mode)
{
    // Only the two low bits count, so callers can pass export flags in the higher bits along with
    // the mode.
    switch (mode & 3) {
    case 1: return true;
    case 2: return encodingId == 1 || encodingId == 2;
    default: return false;
    }
}

// Notice and Version are left out when their ASCII form is empty; the lines after them are written
// even for zero values. The font box goes out as left, bottom, right, top.
std::string AfmFontDetailLines(const FONTINFO& info, const MASTERVALUES& values)
{
    std::string out;
    auto line = [&](const std::string& text) { out += text + kMetricFileEol; };
    auto text = [&](const char* key, const std::string& value) {
        if (const std::string ascii = MetricFileAscii(value); !ascii.empty())
            line(key + (" " + ascii));
    };
    text("Notice", info.notice);
    text("Version", info.versionText);
    line(std::string("IsFixedPitch ") + (info.fixedPitch ? "true" : "false"));
    char number[64];
    // Two decimals here, so an angle of -12 is written "-12.00".
    std::snprintf(number, sizeof number, "%.2f", info.italicAngle);
    line(std::string("ItalicAngle ") + number);
    const SRECT& b = values.fontBox;
    line("FontBBox " + std::to_string(b.xMin) + " " + std::to_string(b.yMin) + " " + std::to_string(b.xMax) + " " +
         std::to_string(b.yMax));
    line("Ascender " + std::to_string(values.ascender));
    line("Descender " + std::to_string(values.descender));
    line("XHeight " + std::to_string(values.xHeight));
    line("CapHeight " + std::to_string(values.capHeight));
    line("UnderlinePosition " + std::to_string(info.underlinePosition));
    line("UnderlineThickness " + std::to_string(info.underlineThickness));
    return out;
}
