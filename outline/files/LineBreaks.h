#pragma once
// Line-separator detection and rewriting, copies without line breaks and the
// expansion of character-set specifications such as "(a-d x)".
#include <cstdint>
#include <string>
#include <vector>

struct SeparatorsRec
{
    char text[16] = {};
    int32_t count = 0;
};

// Finds the separator a text breaks its lines with: the shortest run of CR
// and LF characters (shorter than 15) that occurs, the first of equal length.
class FindLineSeparator
{
public:
    explicit FindLineSeparator(const char* text) : text_(text) {}
    virtual ~FindLineSeparator() = default;

    // Feeds all characters (limit -1) or the first limit + 1, then the end.
    std::string Scan(int32_t limit);
    // 0 to go on; -1 once the separator is chosen into out (character -1 ends).
    int32_t FeedChar(int32_t c, std::string& out);
    void RecordRun();
    void ChooseSeparator(std::string& out) const;
    static int32_t CharClass(int32_t c);
    const std::vector<SeparatorsRec>& Records() const { return records_; }

private:
    const char* text_;
    std::vector<SeparatorsRec> records_;
    int16_t state_ = 0; // 0 idle, 1 collecting, 2 full
    char run_[16] = {};
    int32_t runLength_ = 0;
};

// The text with its line breaks rewritten as separator; false (out untouched)
// when the text has no line break.
bool NormalizeLineBreaks(const char* text, const char* separator, std::string& out);
// Copies length characters but CR and LF; answers the end of the copy.
char* CopyWithoutLineBreaks(char* out, const char* text, int32_t length);
// The same for a zero-terminated text; writes no terminator.
char* CopyTextWithoutLineBreaks(char* out, const char* text);
// Expands "(a-d x)" into "abcdx"; answers the number of characters.
int32_t ExpandCharacterSet(std::string& out, const char* specification);
