#pragma once
// The text forms of the Metrics window's sample: typed, pasted and stored
// text reaches the sample as characters (UTF-8 from the clipboard and the
// preview-text file; bytes that are no UTF-8 are single-byte text of the
// ANSI code page), split into lines, with the glyph-text escapes of the
// font document (\XXXX, \uXXXX, /name, //, \\) read by the document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The characters of a text: UTF-8 when the whole text is well-formed UTF-8,
// else one character a byte through the code page (code → Unicode). Only
// characters below U+FFFF are kept.
std::u16string DecodeSampleText(std::string_view text, uint16_t (*codePage)(int32_t code));

// The lines of a text, which end at CR, LF or CR LF (a text that ends in a
// line break ends in an empty line; an empty text has none); at most maxLine
// characters of a line count.
std::vector<std::u16string> SplitSampleLines(const std::u16string& text, size_t maxLine);

// The length in bytes of the first maxLines lines of a text, as
// SplitSampleLines counts them, without the line break after the last of
// them; the whole text's length when it has no more lines (a line break that
// ends the text belongs to its last line). Line breaks are
// the bytes CR and LF in every form the text may take (UTF-8 or single-byte).
size_t SampleLinesPrefix(std::string_view text, size_t maxLines);

// A stored sample line: backslash-n becomes CR; a doubled backslash stays an
// escaped backslash (its "n" is no line break).
std::u16string SampleLineBreaks(const std::u16string& line);

// The Unicode value of a byte in the program's ANSI code page (Windows-1252
// by default; the byte itself without code pages).
uint16_t AnsiCodePageCharacter(int32_t code);
