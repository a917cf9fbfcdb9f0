/*
 * Stores zero-terminated texts as variable-size items of the array base class and translates
 * between the zero-based indexes of callers and the one-based ones of the base: i + 1 goes in, the
 * answer less 1 comes out, so a base answer of 0 becomes -1. The constructors leave the list
 * locked; adding, replacing and removing open it through Unlocked for one base call. The two
 * loaders split or read all texts into local strings first, then add them with sorting off and
 * sort once at the end.
 */
#include "core/CStrings.h"

#include "core/Errors.h"
#include "core/LStream.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The terminator counts: "abc" gives 4 and "" gives 1. A length of UINT32_MAX or more is refused
// because length + 1 would not fit the result.
uint32_t TextSize(const char* text)
{
    const size_t n = std::strlen(text);
    if (n >= UINT32_MAX)
        ThrowMemoryError();
    return static_cast<uint32_t>(n + 1);
}

// Splits text into lines ended by CR, LF or CR LF (after a CR every following
// LF is taken with it, after an LF every following CR). A line longer than
// maxLength comes in parts of maxLength characters.
std::vector<std::string> SplitLines(const std::string& bytes, size_t maxLength)
{
    std::vector<std::string> lines;
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        std::string line;
        // maxLength must be at least 1, or the outer loop would not advance. With maxLength 4,
        // "abcdef" comes as "abcd" and "ef".
        while (i < n && bytes[i] != '\r' && bytes[i] != '\n' && line.size() < maxLength)
            line.push_back(bytes[i++]);
        if (i < n && (bytes[i] == '\r' || bytes[i] == '\n')) {
            const char follower = bytes[i] == '\r' ? '\n' : '\r';
            ++i;
            // "a\r\n\nb" gives "a" and "b", since both LFs go with the CR; "a\n\nb" gives "a", ""
            // and "b", since the second LF does not follow a CR.
            while (i < n && bytes[i] == follower)
                ++i;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace

// Locks again on the normal and on the throwing path, so a failed change cannot leave the list
// open. A void change needs its own branch, as it has no result to hold while locking.
template <typename F>
auto CStrings::Unlocked(F&& change)
{
    Unlock();
    try {
        if constexpr (std::is_void_v<decltype(change())>) {
            change();
            Lock();
        } else {
            auto result = change();
            Lock();
            return result;
        }
    } catch (...) {
        Lock();
        throw;
    }
}

CStrings::CStrings() : LVariableArray(nullptr, false)
{
    Lock();
}

CStrings::CStrings(LComparator* comparator, bool keepSorted) : LVariableArray(comparator, keepSorted)
{
    Lock();
}

CStrings::CStrings(const CStrings& other) : LVariableArray(other)
{
    Lock();
}

CStrings& CStrings::operator=(const CStrings& other)
{
    Assign(other);
    return *this;
}

CStrings::~CStrings()
{
    // The base destructor runs after this body and so meets an unlocked list.
    Unlock();
}

uint32_t CStrings::GetSizeAt(int32_t i) const
{
    if (i < 0 || i >= mCount)
        return 0;
    return GetItemSizeUnchecked(i + 1);
}

int32_t CStrings::Add(const char* text)
{
    if (!text)
        text = "";
    const uint32_t size = TextSize(text);
    return Unlocked([&] { return LArray::Append(text, size); }) - 1;
}

int32_t CStrings::InsertAt(int32_t i, const char* text)
{
    if (!text)
        text = "";
    const uint32_t size = TextSize(text);
    // Negative indexes also mean the end: with 3 texts, i = 1 becomes 2, while i = 3 and i = -1
    // become kLastIndex.
    const int32_t index = (i < 0 || i >= mCount) ? kLastIndex : i + 1;
    return Unlocked([&] { return LArray::InsertItems(1, index, text, size); }) - 1;
}

int32_t CStrings::SetAt(int32_t i, const char* text)
{
    if (i < 0 || i >= mCount)
        return -1;
    if (!text)
        text = "";
    const uint32_t size = TextSize(text);
    return Unlocked([&] { return SetItems(1, i + 1, text, size); }) - 1;
}

int32_t CStrings::Find(const char* text) const
{
    if (!text)
        text = "";
    return IndexOf(text, TextSize(text)) - 1;
}

void CStrings::RemoveAt(int32_t i)
{
    if (i < 0 || i >= mCount)
        return;
    Unlocked([&] { RemoveItems(1, i + 1); });
}

// Takes out only the one text that Find answers; further equal texts stay.
void CStrings::Remove(const char* text)
{
    const int32_t i = Find(text);
    if (i >= 0)
        RemoveAt(i);
}

void CStrings::RemoveAll()
{
    if (mCount)
        Unlocked([&] { RemoveItems(mCount, 1); });
}

void CStrings::Assign(const CStrings& other)
{
    if (&other == this)
        return;
    Unlocked([&] { LVariableArray::Assign(other); });
}

int32_t CStrings::LoadTextFile(const std::filesystem::path& path)
{
    // The old contents go before the file is opened, so a file that cannot be opened leaves an
    // empty list.
    RemoveAll();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::string> lines = SplitLines(bytes, kMaxLineLength);
    const bool keepSorted = mKeepSorted;
    // With sorting off, lines are appended in file order and sorted once at the end. The setting
    // must come back on the throwing path too; lines added until then stay.
    mKeepSorted = false;
    try {
        for (const std::string& line : lines)
            Add(line.c_str());
    } catch (...) {
        mKeepSorted = keepSorted;
        throw;
    }
    mKeepSorted = keepSorted;
    if (keepSorted)
        Sort();
    return static_cast<int32_t>(lines.size());
}

int32_t CStrings::WriteToStream(LStream& stream) const
{
    stream.WriteInt32(mCount);
    for (int32_t i = 0; i < mCount; ++i)
        stream.WriteCString(GetAt(i));
    return mCount;
}

// The count is multiplied in 64 bits because 1073741824 texts times 4 is 4294967296, more than 32
// bits hold.
int32_t CStrings::ReadFromStream(LStream& stream)
{
    int32_t count = 0;
    stream.ReadInt32(count);
    // Every text takes at least its 4-byte length.
    if (count < 0 || static_cast<int64_t>(count) * 4 > stream.GetRemaining())
        ThrowReadError();
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(count));
    uint64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t length = 0;
        stream.ReadInt32(length);
        if (length < 0 || length > stream.GetRemaining())
            ThrowReadError();
        std::string text(static_cast<size_t>(length), '\0');
        if (length)
            stream.ReadBlock(text.data(), length);
        text.resize(std::strlen(text.c_str())); // up to the first zero byte
        total += text.size() + 1;
        texts.push_back(std::move(text));
    }
    // Reserve takes the size in 32 bits, so a larger total is refused here, while the list is
    // still untouched.
    if (total > UINT32_MAX)
        ThrowReadError();

    RemoveAll();
    const bool keepSorted = mKeepSorted;
    mKeepSorted = false;
    try {
        Unlocked([&] { Reserve(count, static_cast<uint32_t>(total)); });
        for (const std::string& text : texts)
            Add(text.c_str());
    } catch (...) {
        mKeepSorted = keepSorted;
        throw;
    }
    mKeepSorted = keepSorted;
    if (keepSorted)
        Sort();
    return count;
}
