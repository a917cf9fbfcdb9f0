#pragma once
// A PostScript token reader over a standard input stream: it classifies
// tokens, converts numbers and skips to markers, and never interprets the
// program.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>

// Token kinds, as bits so that one mask can ask for several.
constexpr int32_t kPSExecName = 0;
constexpr int32_t kPSLiteralName = 1;
constexpr int32_t kPSString = 2;
constexpr int32_t kPSComment = 4;
constexpr int32_t kPSArrayStart = 8;
constexpr int32_t kPSArrayEnd = 16; // ']' or '>'
constexpr int32_t kPSProcStart = 32;
constexpr int32_t kPSProcEnd = 64;
constexpr int32_t kPSInteger = 128;
constexpr int32_t kPSReal = 256;
constexpr int32_t kPSEnd = 512;
constexpr int32_t kPSHexString = 1024;
constexpr int32_t kPSStructComment = 2048; // "%%" and a keyword

// The text buffer the token searches use (511 characters and a terminator).
constexpr size_t kPSTokenBuffer = 512;

class ipsstream : public std::istream
{
public:
    // Over the caller's buffer; a null buffer leaves the stream bad.
    explicit ipsstream(std::streambuf* buffer);
    // Over a file of its own; the fail state when it cannot be opened.
    ipsstream(const std::filesystem::path& path, std::ios_base::openmode mode);
    ~ipsstream() override;
    ipsstream(const ipsstream&) = delete;
    ipsstream& operator=(const ipsstream&) = delete;

    // The id of an operator name in a derived stream's keyword table; -1 here.
    virtual int32_t KeywordId(const char* name);

    // Reads the next token, copies its text (cut to size - 1 characters and
    // terminated) and answers its kind. Number tokens set the two values.
    int32_t NextToken(char* text, size_t size);
    // Reads until the whole text has been read and puts the stream back at
    // its first character (1); 0 when the stream ends first or more than
    // limit characters were read (limit <= 0: no limit). Null text: 1.
    int32_t SkipTo(const char* text, int32_t limit);
    // Reads tokens until one of the kinds whose text equals the word, case
    // ignored (1); 0 at the end of the stream.
    int32_t SkipToKeyword(int32_t kinds, const char* word);
    // Reads tokens until a name whose KeywordId is the id (1); 0 at the end.
    int32_t SkipToKey(int32_t id);

    int32_t IntValue() const { return intValue_; }
    double RealValue() const { return realValue_; }

    // Token parts. A text longer than the buffer is read to its end and cut.
    int32_t ReadName(char* text, size_t size);
    int32_t ReadString(char* text, size_t size);
    int32_t ReadCommentLine(char* text, size_t size);

private:
    int Get(); // the next character as unsigned, or EOF
    std::unique_ptr<std::filebuf> ownBuffer_;
    int32_t intValue_ = 0;
    double realValue_ = 0.0;
};

// An optional '-' then at least one digit.
int32_t IsIntegerToken(const char* text);
// Digits with at most one '.', an optional exponent and one '-' in each part.
int32_t IsRealToken(const char* text);
// Only digits and '#'.
int32_t IsRadixToken(const char* text);
// base#digits with a base of 2 to 26, or a plain decimal integer; 0 when
// the text is not one.
int32_t ParseRadixNumber(const char* text, int32_t& value);
