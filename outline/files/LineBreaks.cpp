/*
 * Works out which run of CR and LF a text ends its lines with, and rewrites its breaks as another
 * separator. Scan feeds the text byte by byte to FeedChar, which gathers neighbouring breaks in
 * run_ until another character ends the run and RecordRun counts it. The end marker -1 then has
 * ChooseSeparator pick among the counted runs, and NormalizeLineBreaks takes that pick as the
 * measure of one break. The copying and character-set functions share no state with this.
 */
#include "outline/files/LineBreaks.h"

#include <algorithm>
#include <cstring>

namespace
{
bool IsBreak(char c) { return c == '\r' || c == '\n'; }
} // namespace

int32_t FindLineSeparator::CharClass(int32_t c)
{
    if (c == -1)
        return 2;
    return c == '\r' || c == '\n' ? 0 : 1;
}

void FindLineSeparator::RecordRun()
{
    for (auto& r : records_)
        if (std::strcmp(r.text, run_) == 0) {
            ++r.count;
            runLength_ = 0;
            run_[0] = 0;
            return;
        }
    SeparatorsRec r;
    std::memcpy(r.text, run_, sizeof r.text);
    r.count = 1;
    records_.push_back(r);
    runLength_ = 0;
    run_[0] = 0;
}

// The counts play no part: a text with a hundred CR LF pairs and one lone LF still answers LF.
void FindLineSeparator::ChooseSeparator(std::string& out) const
{
    const SeparatorsRec* best = nullptr;
    for (const auto& r : records_)
        if (best == nullptr || std::strlen(r.text) < std::strlen(best->text))
            best = &r;
    out = best != nullptr ? best->text : "";
}

int32_t FindLineSeparator::FeedChar(int32_t c, std::string& out)
{
    const int32_t kind = CharClass(c);
    if (kind == 0) {
        if (state_ != 2) {
            // The fifteenth break fills run_ up to its terminator and sets state 2. Further breaks
            // are then ignored, and as only state 1 is recorded below, so long a run is left out.
            run_[runLength_++] = static_cast<char>(c);
            run_[runLength_] = 0;
            state_ = runLength_ >= 15 ? 2 : 1;
        }
        return 0;
    }
    if (state_ == 1)
        RecordRun();
    runLength_ = 0;
    run_[0] = 0;
    state_ = 0;
    if (kind == 2) {
        ChooseSeparator(out);
        return -1;
    }
    return 0;
}

std::string FindLineSeparator::Scan(int32_t limit)
{
    std::string out;
    const size_t n = text_ != nullptr ? std::strlen(text_) : 0;
    const size_t count = limit < 0 ? n : std::min(n, static_cast<size_t>(limit) + 1);
    // The cast keeps byte 0xFF at 255; as a negative char it would read as the end marker -1.
    for (size_t i = 0; i < count; ++i)
        FeedChar(static_cast<uint8_t>(text_[i]), out);
    while (FeedChar(-1, out) != -1) {
    }
    return out;
}

bool NormalizeLineBreaks(const char* text, const char* separator, std::string& out)
{
    if (text == nullptr)
        return false;
    FindLineSeparator finder(text);
    const std::string l = finder.Scan(-1);
    if (l.empty())
        return false;
    const std::string s = separator != nullptr ? separator : "";
    std::string r;
    const size_t n = std::strlen(text);
    r.reserve(n + n / 4 + 1);
    if (l.size() == 1) {
        // With LF as the separator, the CR of a CR LF pair adds nothing and its LF adds the new
        // separator, while a CR standing alone adds one itself. The replaced flag makes a CR
        // straight after an LF vanish in the same way.
        const char other = l[0] == '\n' ? '\r' : '\n';
        bool replaced = false;
        for (size_t i = 0; i < n; ++i) {
            const char c = text[i];
            if (c == l[0]) {
                r += s;
                replaced = true;
                continue;
            }
            if (c == other) {
                const bool nextBreak = i + 1 < n && IsBreak(text[i + 1]);
                if (!replaced && !nextBreak) {
                    r += s;
                    replaced = true;
                } else {
                    replaced = false;
                }
                continue;
            }
            r += c;
            replaced = false;
        }
    } else {
        size_t i = 0;
        while (i < n) {
            const char c = text[i];
            if (!IsBreak(c)) {
                r += c;
                ++i;
                continue;
            }
            if (i + 1 < n && IsBreak(text[i + 1])) {
                // With CR LF as the separator, CR LF CR LF gives two new separators.
                if (c == l[0] && text[i + 1] == l[1]) {
                    r += s;
                    i += 2;
                } else {
                    ++i; // the first is dropped, the second looked at again
                }
                continue;
            }
            r += s;
            ++i;
        }
    }
    out = std::move(r);
    return true;
}

// Writes at most length characters and never ahead of the one being read, so out may be text
// itself.
char* CopyWithoutLineBreaks(char* out, const char* text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        if (!IsBreak(text[i]))
            *out++ = text[i];
    return out;
}

char* CopyTextWithoutLineBreaks(char* out, const char* text)
{
    return CopyWithoutLineBreaks(out, text, static_cast<int32_t>(std::strlen(text)));
}

int32_t ExpandCharacterSet(std::string& out, const char* spec)
{
    out.clear();
    if (spec == nullptr)
        return 0;
    unsigned char previous = 0;
    for (const char* p = spec; *p != 0 && *p != ')'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == ' ' || c == '(')
            continue;
        if (c == '\\' || c == '\'') {
            if (p[1] == 0)
                break;
            // An escaped character is taken literally, so blanks, brackets and the hyphen can be
            // members.
            c = static_cast<unsigned char>(*++p);
        } else if (c == '-') {
            ++p;
            while (*p == ' ')
                ++p;
            if ((*p == '\\' || *p == '\'') && p[1] != 0)
                ++p;
            if (*p == 0)
                break;
            const unsigned char end = static_cast<unsigned char>(*p);
            // The range's first character is already in out, so "a-d" adds b, c and d here. The
            // int32_t counter lets a range end at 255 without wrapping.
            for (int32_t k = previous + 1; k <= end; ++k)
                out += static_cast<char>(k);
            previous = end;
            continue;
        }
        out += static_cast<char>(c);
        previous = c;
    }
    return static_cast<int32_t>(out.size());
}
