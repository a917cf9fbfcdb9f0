#pragma once
// Small text services of the outline library: shortening and truncating
// names, escaped forms of 16-bit texts, narrow and wide copies, class
// members, the Windows character-set table and the standard ASCII names.
#include <cstdint>
#include <string>
#include <vector>

// A version of the name at most limit characters long (multiple-master names
// keep a trailing "MM").
std::string ShortenName(const char* name, int32_t limit);
// At most limit characters, cut at the last space or period when the text
// reaches the limit.
std::string TruncateAtWord(const char* text, int32_t limit);
// "\\" for a backslash, "\XXXX" for characters of 128 and more; at most size bytes.
std::string WideToEscapedText(const uint16_t* wide, int32_t size);
// Two backslashes give one; a backslash and up to 63 characters up to the next
// space, slash, backslash or the end read as hexadecimal give one character.
std::vector<uint16_t> EscapedTextToWide(const char* text, int32_t limit);
std::string NarrowFromWide(const uint16_t* wide, int32_t limit);
std::vector<uint16_t> WideFromNarrow(const char* text, int32_t limit);
int32_t IsDigitOrMinus(int32_t c);
// The member of a definition equal to word (members split at apostrophes,
// commas, spaces, semicolons, colons and white space); -1 when none, else its
// offset in the definition. The class name goes to name when given.
int32_t FindClassMember(const char* word, const char* definition, std::string* name);

int32_t CharsetCount();
int32_t CharsetAt(int32_t index);
const char* CharsetDescription(int32_t index);
// The PostScript name of character 32 + index (0 to 63); null otherwise.
const char* StandardGlyphName(int32_t index);
// 1 when the words are null or the bit is set.
int32_t BitSetTest(const uint32_t* words, int32_t bit);
