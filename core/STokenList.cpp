/*
 * Cuts a writable text into tokens without copying it: SplitTokens stores pointers into the
 * caller's text, so that text must stay alive and unmoved while the list is used. DropTokens takes
 * tokens off the front, and JoinTokens writes the remaining ones back into the same memory,
 * starting at the first of them. The pointer array ends in a null entry that mCount leaves out.
 */
#include "core/STokenList.h"

#include <algorithm>
#include <cstring>

namespace {
// Stands for the empty token after a trailing delimiter. It lies outside the split text, so
// JoinTokens must not write to it.
char gEmptyToken[1] = {0};
}

STokenList::STokenList() { mTokens.push_back(nullptr); }

void STokenList::Clear()
{
    mTokens.assign(1, nullptr);
    mCount = 0;
    mTextLength = 0;
    mSplitText = nullptr;
    mSplitLength = 0;
}

void STokenList::Add(char* token)
{
    // The last entry is the null one: the token takes its place and a new null follows.
    mTokens.back() = token;
    mTokens.push_back(nullptr);
    ++mCount;
}

int32_t SplitTokens(const char* delimiters, char* text, int32_t length, STokenList& list)
{
    list.Clear();
    if (!text || length <= 0 || !*text)
        return length;
    // Here the list stays without tokens; only mText and mTextLength are filled.
    if (!delimiters || !*delimiters) {
        if (list.mText.size() < size_t(length) + 1)
            list.mText.resize(size_t(length) + 1);
        std::memcpy(list.mText.data(), text, size_t(length));
        list.mText[size_t(length)] = 0;
        list.mTextLength = length;
        return length;
    }
    size_t setLength = std::strlen(delimiters);
    bool merge = false;
    // The "+" is only a switch when it comes last: ",+" splits at commas, while "+," splits at
    // both characters.
    if (delimiters[setLength - 1] == '+') {
        merge = true;
        --setLength;
    }
    auto isDelimiter = [&](char c) { return c != 0 && std::memchr(delimiters, c, setLength) != nullptr; };

    list.mSplitText = text;
    list.mSplitLength = length;
    int32_t pos = 0;
    bool endedOnDelimiter = false;
    // "a,,b" gives "a", "" and "b" with ",", but "a" and "b" with ",+". A delimiter at the very
    // start gives an empty first token even when merging.
    while (pos < length && text[pos] != 0) {
        const int32_t start = pos;
        while (pos < length && text[pos] != 0 && !isDelimiter(text[pos]))
            ++pos;
        // An empty token points at its delimiter, which becomes a NUL below.
        list.Add(text + start);
        endedOnDelimiter = pos < length && isDelimiter(text[pos]);
        if (!endedOnDelimiter)
            break;
        if (merge) {
            while (pos < length && isDelimiter(text[pos]))
                text[pos++] = 0;
        } else {
            text[pos++] = 0;
        }
    }
    // "a," gives two tokens, "a" and "".
    if (endedOnDelimiter && (pos >= length || text[pos] == 0))
        list.Add(gEmptyToken);
    return list.mCount;
}

void DropTokens(int32_t n, STokenList& list)
{
    if (n <= 0)
        return;
    if (n >= list.mCount) {
        list.mTokens.assign(1, nullptr);
        list.mCount = 0;
        return;
    }
    list.mTokens.erase(list.mTokens.begin(), list.mTokens.begin() + n);
    list.mCount -= n;
}

char* JoinTokens(char separator, int32_t* length, STokenList& list)
{
    if (list.mCount == 0) {
        if (length)
            *length = 0;
        return nullptr;
    }
    char* out = list.mTokens[0];
    // Never write past the split text and its terminator.
    const char* limit = list.mSplitText ? list.mSplitText + list.mSplitLength : nullptr;
    // Without split text behind the first token there is no room to join into, so it is returned
    // as it is with length 0.
    if (out == gEmptyToken || !limit || out > limit) {
        if (length)
            *length = 0;
        return out;
    }
    char* w = out;
    for (int32_t i = 0; i < list.mCount; ++i) {
        if (i > 0) {
            if (w >= limit)
                break;
            *w++ = separator;
        }
        const char* t = list.mTokens[size_t(i)];
        // Merged delimiters leave gaps: "a", "b" from "a,,b" move together as "a,b". The write
        // position does not pass the token being read, so copying forwards is sound.
        if (t == w) { // already in place
            size_t n = std::strlen(t);
            w += n;
            continue;
        }
        while (*t && w < limit)
            *w++ = *t++;
    }
    *w = 0;
    if (length)
        *length = static_cast<int32_t>(w - out);
    return out;
}
