#pragma once
// Line-by-line reading of the outline library's text data files and the
// number readings of their lines (the C library's "%i", "%d" and "%x"
// readings, independent of the locale).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DataTextFile
{
public:
    // Largest data file read (bounds the memory a hostile file can take).
    static constexpr uintmax_t kMaxSize = 64u * 1024u * 1024u;

    // Reads the whole file; false when it cannot be opened, read or is too big.
    bool Open(const std::filesystem::path& path);
    bool Open(const char* path);
    // Uses the given bytes as the file.
    void OpenBytes(std::string_view bytes);
    // The next line without its end (CR, LF or CR LF), cut to maxChars
    // characters; false at the end of the file.
    bool ReadLine(std::string& line, size_t maxChars);
    // The same as a view of the file's bytes, valid while the file lives.
    bool ReadLine(std::string_view& line, size_t maxChars);
    bool AtEnd() const { return pos_ >= size_; }
    uintmax_t Size() const { return size_; }
    std::string_view Bytes() const { return {data_.get(), size_}; }

private:
    std::unique_ptr<char[]> data_; // the file's bytes, size_ of them
    size_t size_ = 0;
    size_t pos_ = 0;
};

// Skips blanks (bytes 1 to 32 and the C whitespace) as scanf does.
const char* SkipScanBlanks(const char* p);
// "%i": optional sign, then decimal, octal with a leading 0 or hexadecimal
// with 0x. Values saturate at the int64 range. Answers false when no digit.
bool ScanCInt(const char*& p, int64_t& value);
// "%d": optional sign and decimal digits.
bool ScanCDecimal(const char*& p, int64_t& value);
// "%x": optional sign, optional 0x, hexadecimal digits.
bool ScanCHex(const char*& p, int64_t& value);
// "%s": a run of non-blank characters after blanks; false when none.
bool ScanCWord(const char*& p, std::string& word);

// ASCII case-insensitive comparison (<0, 0, >0).
int CompareNoCaseASCII(std::string_view a, std::string_view b);
bool DataLineStartsWith(std::string_view text, std::string_view prefix);
// The non-empty pieces of a line between commas (runs of commas count as one).
std::vector<std::string> SplitDataFields(const std::string& line);
