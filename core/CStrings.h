#pragma once
// A list of zero-terminated texts with zero-based indexes, text-file loading
// and a stream form. The list keeps itself locked so that only its own
// operations change it.
#include "core/LVariableArray.h"

#include <filesystem>

class LStream;

class CStrings : public LVariableArray
{
public:
    // Longest line LoadTextFile takes in one piece; longer lines come in parts.
    static constexpr int32_t kMaxLineLength = 32766;

    CStrings();
    CStrings(LComparator* comparator, bool keepSorted);
    CStrings(const CStrings& other);
    CStrings& operator=(const CStrings& other);
    ~CStrings() override;

    // Text i, unchecked.
    const char* GetAt(int32_t i) const { return static_cast<const char*>(ItemAddress(i + 1)); }
    // Size of text i with its terminator; 0 for an invalid index.
    uint32_t GetSizeAt(int32_t i) const;
    // Answers the new zero-based index, -1 when refused. Null counts as "".
    int32_t Add(const char* text);
    // Before text i (at the end when i is past it; in order when keeping sorted).
    int32_t InsertAt(int32_t i, const char* text);
    // Replaces text i and answers its index (a sorted list moves it to its place);
    // -1 for an invalid index.
    int32_t SetAt(int32_t i, const char* text);
    // Index of an equal text, -1 when absent.
    int32_t Find(const char* text) const;
    void RemoveAt(int32_t i);
    void Remove(const char* text);
    void RemoveAll();
    void Assign(const CStrings& other);

    // Replaces the contents by the lines of a text file (CR, LF or CR LF end a
    // line); answers the number of lines, 0 for a file that cannot be opened.
    int32_t LoadTextFile(const std::filesystem::path& path);
    // The count as a 32-bit integer, then each text as a 32-bit length and its
    // bytes. Answers the count.
    int32_t WriteToStream(LStream& stream) const;
    // Reads the WriteToStream form. Every stored count and length is checked
    // against the bytes that remain; bad data throws the read error and leaves
    // the list as it was. Answers the count.
    int32_t ReadFromStream(LStream& stream);

private:
    // Runs a change with the list unlocked.
    template <typename F>
    auto Unlocked(F&& change);
};
