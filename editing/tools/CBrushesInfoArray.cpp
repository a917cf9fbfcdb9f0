/*
 * Keeps the saved brushes as a sorted list of owned records and reads and writes them as text.
 * Sorting and searching both go through CBrushComparator, so a brush is found by its values and
 * not by its address. Loading checks the header, filters and sorts the lines in a plain vector,
 * and only then fills the list; saving writes the records in list order. Positions count from 1,
 * and 0 means that nothing was added or found.
 */
#include "editing/tools/CBrushesInfoArray.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/CSafeFileWriter.h"
#include "core/TextUtilities.h"

namespace {

CBrushesInfoArray* sAppBrushes = nullptr;

// The comparator receives the address of a list slot, and the slot holds a pointer to the record,
// hence the two dereferences.
const BRUSHPARAMS& ParamsOf(const void* item) { return **static_cast<BRUSHPARAMS* const*>(item); }

int32_t Difference(int32_t a, int32_t b)
{
    // Subtracting in 32 bits could wrap and reverse the order: INT32_MIN - 1 would come out
    // positive. The wide result is clamped instead, which keeps its sign.
    const int64_t d = int64_t(a) - int64_t(b);
    if (d > INT32_MAX)
        return INT32_MAX;
    if (d < INT32_MIN)
        return INT32_MIN;
    return int32_t(d);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// One "%d" within [low, high]: leading white space, an optional sign, at
// least one digit. A value outside the range (or beyond 32 bits) is refused.
bool ScanInt(const char*& p, int32_t& out, int32_t low, int32_t high)
{
    while (IsSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p < '0' || *p > '9')
        return false;
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        // Digits stop being added once the value has passed INT32_MAX, so a very long number
        // cannot overflow 64 bits. The remaining digits are still consumed, and the range test
        // below refuses the number.
        if (value <= INT32_MAX)
            value = value * 10 + (*p - '0');
        ++p;
    }
    if (negative)
        value = -value;
    if (value < low || value > high)
        return false;
    out = int32_t(value);
    return true;
}

// "%d %d %d %d": true when all four were read and each is in its range.
bool ScanBrushLine(const char* line, BRUSHPARAMS& params)
{
    const char* p = line;
    // Stops at the first bad number, so params can be partly filled when this returns false. Text
    // after the fourth number is ignored.
    return ScanInt(p, params.size, CBrushesInfoArray::kMinSize, CBrushesInfoArray::kMaxSize) &&
           ScanInt(p, params.hardness, 0, 100) &&
           ScanInt(p, params.hFactor, 0, CBrushesInfoArray::kMaxHFactor) &&
           ScanInt(p, params.rotateDegree, -360, 360);
}

void AppendNumber(std::string& text, int32_t value)
{
    char buffer[16];
    // to_chars writes no terminator, so the end pointer gives the length; the longest value,
    // -2147483648, needs 11 characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

} // namespace

// ---------------------------------------------------------------- comparator

int32_t CBrushComparator::CompareParams(const BRUSHPARAMS& a, const BRUSHPARAMS& b)
{
    // Height factor decides before size, so a brush of size 90 at 50 percent sorts before one of
    // size 5 at 100 percent. The result is 0 only when all four values agree.
    if (a.hFactor != b.hFactor)
        return Difference(a.hFactor, b.hFactor);
    if (a.size != b.size)
        return Difference(a.size, b.size);
    if (a.hardness != b.hardness)
        return Difference(a.hardness, b.hardness);
    if (a.rotateDegree != b.rotateDegree)
        return Difference(a.rotateDegree, b.rotateDegree);
    return 0;
}

int32_t CBrushComparator::Compare(const void* item1, const void* item2, uint32_t, uint32_t) const
{
    // A null item sorts before a record, and two nulls are equal.
    if (!item1 || !item2)
        return item1 ? 1 : (item2 ? -1 : 0);
    return CompareParams(ParamsOf(item1), ParamsOf(item2));
}

LComparator* CBrushComparator::Clone() const { return new CBrushComparator; }

// ---------------------------------------------------------------- the list

CBrushesInfoArray::CBrushesInfoArray() : TArray<BRUSHPARAMS*>(new CBrushComparator, true) {}

CBrushesInfoArray::~CBrushesInfoArray() { DeleteAll(); }

void CBrushesInfoArray::DeleteAll()
{
    // Frees the records while the slots still point to them, then empties the list in one call.
    for (int32_t i = 1; i <= GetCount(); ++i)
        delete ItemAt(i);
    if (GetCount() > 0)
        RemoveItems(GetCount(), 1);
}

int32_t CBrushesInfoArray::AddBrush(const BRUSHPARAMS& params)
{
    auto* record = new BRUSHPARAMS(params);
    const int32_t index = Append(record);
    // Index 0 means the list did not take the record, so it must be freed here.
    if (index == 0)
        delete record;
    return index;
}

BRUSHPARAMS* CBrushesInfoArray::GetBrush(int32_t index) const
{
    return index >= 1 && index <= GetCount() ? ItemAt(index) : nullptr;
}

int32_t CBrushesInfoArray::FindBrush(const BRUSHPARAMS& params) const
{
    BRUSHPARAMS copy = params;
    // The list stores pointers, so the search key must be one too; a pointer to a local copy will
    // do because the comparison reads values.
    BRUSHPARAMS* key = &copy;
    return IndexOf(key);
}

void CBrushesInfoArray::Load(const std::filesystem::path& path)
{
    // The old list goes before the file is opened, so a missing file leaves an empty list.
    DeleteAll();
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return;
    LoadFromStream(in);
}

void CBrushesInfoArray::LoadFromStream(std::istream& in)
{
    DeleteAll();
    char line[kMaxLineLength + 1];
    ReadTextLine(in, line, kMaxLineLength);
    if (std::strncmp(line, kFileHeader, std::strlen(kFileHeader)) != 0)
        return;

    // The records in file order, without a line that repeats the one before.
    std::vector<BRUSHPARAMS> loaded;
    BRUSHPARAMS last{0, 0, 0, 0};
    while (in.good()) {
        ReadTextLine(in, line, kMaxLineLength);
        if (line[0] == '%')
            continue;
        BRUSHPARAMS params;
        if (!ScanBrushLine(line, params))
            continue;
        // Only the last accepted record is compared: A, A, B, A is loaded as A, B, A. Comment
        // lines and unreadable lines in between do not reset it.
        if (BrushParamsEqual(params, last))
            continue;
        last = params;
        loaded.push_back(params);
    }

    // Sorted once, then appended in order: the same list as inserting each in
    // turn, without moving the tail of a long list for every record.
    std::stable_sort(loaded.begin(), loaded.end(), [](const BRUSHPARAMS& a, const BRUSHPARAMS& b) {
        return CBrushComparator::CompareParams(a, b) < 0;
    });
    // Lets Append put the sorted records at the end. Sorting must be switched on again on both
    // ways out, or later additions would no longer keep the order.
    SetKeepSorted(false);
    try {
        if (loaded.size() < size_t(INT32_MAX))
            Reserve(int32_t(loaded.size()));
        for (const BRUSHPARAMS& params : loaded) {
            auto* record = new BRUSHPARAMS(params);
            if (Append(record) == 0)
                delete record;
        }
    } catch (...) {
        SetKeepSorted(true);
        throw;
    }
    SetKeepSorted(true);
}

std::string CBrushesInfoArray::MakeFileText() const
{
    std::string text = kFileHeader;
    text += "\r\n";
    for (int32_t i = 1; i <= GetCount(); ++i) {
        // The fields are written in the order ScanBrushLine reads them, so a default brush becomes
        // "10 50 100 0".
        const BRUSHPARAMS& b = *ItemAt(i);
        AppendNumber(text, b.size);
        text += ' ';
        AppendNumber(text, b.hardness);
        text += ' ';
        AppendNumber(text, b.hFactor);
        text += ' ';
        AppendNumber(text, b.rotateDegree);
        text += "\r\n";
    }
    return text;
}

bool CBrushesInfoArray::Save(const std::filesystem::path& path) const
{
    const std::string text = MakeFileText();
    return CSafeFileWriter::WriteFile(path, text.data(), text.size());
}

// ---------------------------------------------------------------- the application's list

CBrushesInfoArray* GetAppBrushes() { return sAppBrushes; }

// Stores only the pointer and does not delete the list set before, so ownership stays with the
// caller. With null, the brush chart has no cells.
void SetAppBrushes(CBrushesInfoArray* brushes) { sAppBrushes = brushes; }
