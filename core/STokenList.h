#pragma once
// Splitting a line into tokens in place, and joining tokens again.
#include <cstddef>
#include <cstdint>
#include <vector>

class STokenList
{
public:
    STokenList();

    int32_t GetCount() const { return mCount; }
    // Token i (0-based); null at the count.
    char* operator[](int32_t index) const { return mTokens[size_t(index)]; }
    // The token array, with a null entry after the last token.
    char** GetTokens() { return mTokens.data(); }
    // The copy made by SplitTokens without delimiters.
    const char* GetText() const { return mText.data(); }
    int32_t GetTextLength() const { return mTextLength; }

private:
    friend int32_t SplitTokens(const char*, char*, int32_t, STokenList&);
    friend void DropTokens(int32_t, STokenList&);
    friend char* JoinTokens(char, int32_t*, STokenList&);

    void Clear();
    void Add(char* token);

    std::vector<char*> mTokens; // count tokens and a null entry
    int32_t mCount = 0;
    std::vector<char> mText;
    int32_t mTextLength = 0;
    char* mSplitText = nullptr; // the text the tokens point into
    int32_t mSplitLength = 0;
};

// Splits length bytes of text (writable, with room for length + 1 bytes, as a
// C string has) at the delimiter characters, overwriting delimiters with NUL.
// A "+" as the last delimiter character turns on merging: runs of delimiters
// count as one. Without delimiters the text is copied into the list whole.
// Answers the token count (the length when nothing was split).
int32_t SplitTokens(const char* delimiters, char* text, int32_t length, STokenList& list);
// Removes the first n tokens.
void DropTokens(int32_t n, STokenList& list);
// Joins the tokens with the separator into the memory of the first token;
// answers that text (null for an empty list) and stores its length.
char* JoinTokens(char separator, int32_t* length, STokenList& list);
