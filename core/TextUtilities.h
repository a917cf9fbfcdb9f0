#pragma once
// Line readers, integer parsing, bounded copies and small helpers shared by the
// line-oriented file readers and writers.
#include <cstdint>
#include <functional>
#include <istream>
#include <string>

class LStream;

// Receives one line (NUL-terminated, without its line end), its length and its
// line number counted from 1; answers 0 to go on, anything else to stop.
using ReadLinesCallback = std::function<int32_t(char* line, int32_t length, int32_t lineNumber)>;

constexpr int32_t kReadLinesBufferSize = 65536;

// Reads the stream from its position and hands each line to the callback.
// Empty lines and lines starting with "#" or the byte 0x1A are passed over.
// Answers the callback's last answer (0 when every line was accepted), -1
// without a callback, or kErrRead (-19) when a line does not fit the 64 KB
// buffer (the reading stops there). lineCount receives 1 plus the number of
// line ends met; an LF directly followed by CR counts as one line end.
int32_t ReadStreamLines(LStream& stream, const ReadLinesCallback& callback, int32_t* lineCount = nullptr);

// Reads one line of at most count characters into buffer (count + 1 bytes)
// and terminates it. CR or LF ends the line; after a CR the following LFs,
// after an LF the following CRs are consumed too. A longer line comes in
// parts. Answers the characters stored.
int32_t ReadTextLine(std::istream& in, char* buffer, int32_t count);

// The value of one hexadecimal digit, -1 for any other character.
constexpr int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
// The same for the upper-case hexadecimal of glyph names ("uniXXXX"): -1
// for the lower-case letters too.
constexpr int UpperHexDigit(char c) { return c >= 'a' && c <= 'f' ? -1 : HexDigit(c); }

// Integers in base 10, 8 or 16 ("0x" or "0X" switches to 16); no leading
// spaces, no "+", wrapping without an overflow check. end, when given,
// receives the position after the last digit (unset for a null or empty text).
uint32_t ParseInteger(const char* text, const char** end = nullptr, int32_t base = 10);
// The same after one optional leading "-".
int32_t ParseSignedInteger(const char* text, const char** end = nullptr, int32_t base = 10);
// The signed form in 16-bit arithmetic.
int16_t ParseShortInteger(const char* text, const char** end = nullptr, int32_t base = 10);

// The zoom code for showing a content in a target: n > 0 enlarges n times,
// -n shows 1/n of the size.
int32_t FitZoomFactor(int32_t contentWidth, int32_t contentHeight, int32_t targetWidth, int32_t targetHeight);

// Copies at most size - 1 characters and always terminates (size >= 1).
void CopyStringBounded(char* buffer, const char* text, int32_t size);
// Copies a length-prefixed text, at most maxBytes bytes in all (length byte
// included); the copy's length byte is the number of characters copied.
void CopyPStringBounded(unsigned char* buffer, const unsigned char* text, int32_t maxBytes);
// memmove with the arguments (source, destination, count).
void MoveBlock(const void* source, void* destination, uint32_t count);

// Loads a string of the string table into one shared text (overwritten by the
// next call); -1 gives an empty text. The application installs the loader.
using StringTableLoader = std::function<const char*(int32_t id)>;
void SetStringTableLoader(StringTableLoader loader);
const char* LoadStringIntoSharedCString(int32_t id);

inline void NoOperation() {}

// The text with a-z made A-Z; other bytes unchanged, whatever the locale.
std::string AsciiUpper(std::string text);
// Whether the two texts are equal with ASCII letters compared without case.
bool EqualsAsciiNoCase(const std::string& a, const std::string& b);
