// Feature-file texts taken apart and edited: the blocks of a whole file,
// whole-word replacement, joined lines and token search.
#include <algorithm>
#include <cstring>
#include <istream>
#include <string>

#include "outline/files/LineBreaks.h"
#include "outline/opentype/OTLayout.h"

namespace {

// What separates the words of a feature file.
constexpr const char* kSeparators = " \t\n\r[];,'\\-={";

// A word and its position in the full text, so that callers can cut the text around it.
struct Token
{
    size_t at;
    std::string text;
};

// The tokens of the text from position at on, a token that begins with "#"
// skipping to the end of its line; answers false at the end.
bool NextToken(const std::string& text, size_t& at, Token& token, const char* separators)
{
    while (at < text.size()) {
        at = text.find_first_not_of(separators, at);
        if (at == std::string::npos)
            break;
        if (text[at] == '#') {
            // Without a further line end this is npos, which ends the loop.
            at = text.find_first_of("\r\n", at);
            continue;
        }
        // The last word may run to the end of the text, where the search gives npos.
        const size_t end = std::min(text.find_first_of(separators, at), text.size());
        token = {at, text.substr(at, end - at)};
        at = end;
        return true;
    }
    at = text.size();
    return false;
}

// The position of the next token equal to word from at on, npos.
size_t FindWord(const std::string& text, size_t at, const std::string& word)
{
    Token t;
    while (NextToken(text, at, t, kSeparators))
        if (t.text == word)
            return t.at;
    return std::string::npos;
}

// Searches by length, so a zero byte is no separator; strchr would match the terminator.
bool IsSeparator(char c) { return std::char_traits<char>::find(kSeparators, std::strlen(kSeparators), c) != nullptr; }

} // namespace

// Splits a file into a prologue and one entry per feature block. Words in comments do not count,
// as NextToken skips them.
void OT_DATA::ReadFeatureBlocks(std::istream& in, int32_t length)
{
    std::string text(size_t(std::max(length, 0)), '\0');
    in.read(text.data(), std::streamsize(text.size()));
    // A stream that ends early leaves fewer bytes than length asked for.
    text.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
    // A text stops at its first zero byte.
    text.resize(std::min(text.find('\0'), text.size()));
    std::string normalized;
    if (NormalizeLineBreaks(text.c_str(), "\r\n", normalized))
        text = std::move(normalized);
    size_t start = FindWord(text, 0, "feature");
    const std::string prologue = text.substr(0, start);
    // The prologue is kept when it has a visible ASCII character; blanks and line breaks alone are
    // dropped. Without a "feature" it is the whole text.
    for (char c : prologue)
        if (static_cast<unsigned char>(c) >= 33 && static_cast<unsigned char>(c) <= 127) {
            prologueText = prologue;
            break;
        }
    while (start != std::string::npos) {
        // Skips the seven letters of "feature".
        size_t at = start + 7;
        Token tag{};
        size_t next = std::string::npos;
        if (NextToken(text, at, tag, kSeparators)) {
            // A tag has at most four characters. In "feature aalt { feature salt; } aalt; feature
            // liga" the search passes the closing "aalt" first, so the inner "feature" starts no
            // block. Without a closing tag the block takes the rest of the text.
            if (tag.text.size() < 5) {
                // The block ends with its tag again; the next "feature" after that begins the next.
                const size_t closing = FindWord(text, at, tag.text);
                if (closing != std::string::npos)
                    next = FindWord(text, closing + tag.text.size(), "feature");
            } else {
                next = FindWord(text, at, "feature");
            }
        }
        // Text between the closing tag and the next "feature" stays with this block, so nothing is
        // lost between blocks.
        const std::string block = text.substr(start, next == std::string::npos ? std::string::npos : next - start);
        if (!block.empty()) {
            auto info = std::make_unique<OT_FEATURE_INFO>(MakeTag(tag.text.c_str()));
            // The name field carries the whole text of the block, not its tag.
            info->name = block;
            info->hasText = true;
            featureInfos.push_back(std::move(info));
        }
        start = next;
    }
}

bool ReplaceWholeWord(const std::string& text, const std::string& word, const std::string& replacement,
                      std::string& out)
{
    if (word.empty())
        return false;
    std::string result;
    bool replaced = false;
    size_t from = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        // A match must have a separator or an end of the text on both sides. Replacing "A" by "B"
        // in "A.sc A" gives "A.sc B", since a dot does not separate. The test against from skips a
        // match that overlaps the one just replaced, as "a a" does in "a a a".
        if (at < from || (at > 0 && !IsSeparator(text[at - 1])) || (end < text.size() && !IsSeparator(text[end])))
            continue;
        result.append(text, from, at - from);
        result += replacement;
        from = end;
        replaced = true;
    }
    if (!replaced)
        return false;
    result.append(text, from, std::string::npos);
    out = std::move(result);
    return true;
}

// Edits the class text and the block texts; prologueText is left alone.
int32_t OT_DATA::ReplaceWordInTexts(const std::string& word, const std::string& replacement)
{
    std::string changed;
    if (hasClassText && ReplaceWholeWord(classText, word, replacement, changed))
        classText = changed;
    for (auto& info : featureInfos)
        if (ReplaceWholeWord(info->name, word, replacement, changed))
            info->name = changed;
    // The number of blocks, whether changed or not.
    return static_cast<int32_t>(featureInfos.size());
}

std::string JoinLines(const std::string& text, const std::string& separator)
{
    std::string out;
    size_t at = 0;
    // Skipping runs of line ends drops empty lines. The separator also follows the last line:
    // "a\r\n\r\nb" joined with a blank gives "a b ".
    while ((at = text.find_first_not_of("\r\n", at)) != std::string::npos) {
        const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        out.append(text, at, end - at);
        out += separator;
        at = end;
    }
    return out;
}

// The caller chooses what ends a word, but "#" at the start of one still skips the line.
size_t FindToken(const std::string& text, const std::string& name, const char* delimiters)
{
    size_t at = 0;
    Token t;
    while (NextToken(text, at, t, delimiters))
        if (t.text == name)
            return t.at;
    return std::string::npos;
}
