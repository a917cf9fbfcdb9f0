#pragma once
// The MIME body parts that carry the PNG pictures of a Lumiglyph file: two
// header lines, an empty line and the bytes in base64, 72 characters a line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The lines of a part (without line breaks).
std::vector<std::string> MakeMimeLines(const std::vector<uint8_t>& bytes, const std::string& name);

class lgMimeDecoder
{
public:
    // Largest part decoded; a longer one stops the decoding (result -1).
    static constexpr size_t kMaxBytes = size_t(64) << 20;

    // One line without its line break: 0 to go on, -1 to stop.
    int ParseLine(const std::string& line);
    const std::vector<uint8_t>& Output() const { return mOutput; }
    // Adds one decoded byte; false (nothing added) once the output is full.
    bool AppendByte(uint8_t byte);

private:
    int DecodeBody(const std::string& line);

    int mState = 0;  // 0 headers, 1 body
    bool mSkip = false;
    uint32_t mBits = 0;
    int mBitCount = 0;
    std::vector<uint8_t> mOutput;
};

// 0 to 63 for a base64 character, -2 for the pad "=", -1 for any other.
int Base64Value(char c);
// Replaces every character that cannot stand in a header token by NUL.
void ClearNonTokenCharacters(std::string& text);

// Decodes the text of a picture element: cut at CR and LF, empty lines
// skipped, until the last line or the first that stops the decoder.
std::vector<uint8_t> DecodeMimeText(const std::string& text);
