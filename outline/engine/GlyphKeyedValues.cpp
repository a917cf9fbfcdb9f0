// The keyed values of a glyph: one row of per-master 16-bit values for each
// key (a glyph index of the font, as kerning keeps them).
#include <algorithm>

#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/MMWEIGHTS.h"

// Stores the rows as two parallel vectors, keys and a flat value table with one cell per master,
// so with 3 masters row 2 fills cells 6 to 8. Rows must be added and removed in both together. The
// table is owned through a plain pointer that is null while there are no rows, and RemoveKeyRow
// deletes it with the last key. The flag below is shared by all glyphs and makes the writing
// methods drop zeros instead of storing them. The last methods renumber glyph indices in the keys
// and in the components alike.
bool GLYPH::dropZeroRows = false;

// A negative master with weights blends the row; any other master out of range reads master 0. A
// row of -1, as FindKeyedValue gives for an unknown key, yields kNoKeyedValue.
int16_t GLYPH::GetKeyedValue(int32_t row, int32_t master, const MMWEIGHTS* weights) const
{
    if (keyedValues == nullptr || row < 0 || row >= static_cast<int32_t>(keys.size()))
        return kNoKeyedValue;
    const int16_t* values = keyedValues->data() + static_cast<size_t>(row) * static_cast<size_t>(masters);
    if (master < 0 && weights != nullptr)
        return Wrap16(weights->Blend(values, static_cast<int32_t>(sizeof(int16_t))));
    return values[master < 0 || master >= masters ? 0 : master];
}

// Needs an existing row. Later rows move down by one, and the table may be gone afterwards, so
// pointers into it must not be used again.
void GLYPH::RemoveKeyRow(int32_t row)
{
    const auto m = static_cast<size_t>(masters);
    keys.erase(keys.begin() + row);
    keyedValues->erase(keyedValues->begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(row) * m),
                       keyedValues->begin() + static_cast<std::ptrdiff_t>((static_cast<size_t>(row) + 1) * m));
    if (keys.empty())
        ClearKeyedValues();
}

// The marker kNoKeyedValue is refused, since a stored one would read as a missing row. In a new
// row of 3 masters, value 40 for master 1 gives 0, 40, 0, or 40, 40, 40 with allMasters.
void GLYPH::SetKeyedValue(int32_t key, int16_t value, int32_t master, bool allMasters, const int16_t* rowValues)
{
    if (value == kNoKeyedValue || master < 0 || master >= masters)
        return;
    const auto m = static_cast<size_t>(masters);
    const int32_t row = FindKeyedValue(key);
    if (row < 0) {
        if (dropZeroRows && value == 0)
            return;
        if (keyedValues == nullptr)
            keyedValues = new std::vector<int16_t>();
        if (rowValues != nullptr && !allMasters) {
            // The row's values may lie in the table that grows: copied first.
            const std::vector<int16_t> row(rowValues, rowValues + m);
            keys.push_back(key);
            keyedValues->insert(keyedValues->end(), row.begin(), row.end());
        } else {
            keys.push_back(key);
            keyedValues->resize(keyedValues->size() + m, allMasters ? value : int16_t{0});
        }
        // The new row is the last one, so its cells start m before the end. The value also
        // overrides the cell copied from rowValues.
        keyedValues->data()[keyedValues->size() - m + static_cast<size_t>(master)] = value;
        return;
    }
    int16_t* cells = keyedValues->data() + static_cast<size_t>(row) * m;
    if (value != 0 || !dropZeroRows) {
        cells[master] = value;
        return;
    }
    // A zero removes the row only if nothing else is in it: clearing master 1 turns 10, 25, 0 into
    // 10, 0, 0, but drops the row 0, 25, 0.
    bool othersZero = true;
    for (int32_t k = 0; k < masters; ++k)
        othersZero = othersZero && (k == master || cells[k] == 0);
    if (allMasters || othersZero)
        RemoveKeyRow(row);
    else
        cells[master] = 0;
}

// Appends without looking the keys up, so they must be distinct and not yet in the glyph.
void GLYPH::AddNewKeyedValues(const int32_t* newKeys, const int16_t* values, size_t n, int32_t master)
{
    if (master < 0 || master >= masters)
        return;
    const auto kept = [](int16_t value) { return value != kNoKeyedValue && !(dropZeroRows && value == 0); };
    // Counting first allows a single reservation, and creates no table when nothing is kept.
    const auto rows = static_cast<size_t>(std::count_if(values, values + n, kept));
    if (rows == 0)
        return;
    const auto m = static_cast<size_t>(masters);
    if (keyedValues == nullptr)
        keyedValues = new std::vector<int16_t>();
    keys.reserve(keys.size() + rows);
    keyedValues->reserve(keyedValues->size() + rows * m);
    for (size_t k = 0; k < n; ++k) {
        if (!kept(values[k]))
            continue;
        keys.push_back(newKeys[k]);
        keyedValues->resize(keyedValues->size() + m, int16_t{0});
        keyedValues->data()[keyedValues->size() - m + static_cast<size_t>(master)] = values[k];
    }
}

void GLYPH::ClearKeyedValuesOfMaster(int32_t master)
{
    if (keyedValues == nullptr)
        return;
    if (masters == 1) {
        ClearKeyedValues();
        return;
    }
    // Steps from row to row within one column: master 1 of 3 clears cells 1, 4 and 7. Rows left
    // all zero stay until RemoveEmptyKeyedValues.
    for (size_t r = static_cast<size_t>(master); r < keyedValues->size(); r += static_cast<size_t>(masters))
        (*keyedValues)[r] = 0;
}

void GLYPH::RemoveEmptyKeyedValues()
{
    // The pointer is tested on each turn because removing the last row deletes the table.
    for (int32_t row = 0; keyedValues != nullptr && row < static_cast<int32_t>(keys.size());) {
        const int16_t* cells = keyedValues->data() + static_cast<size_t>(row) * static_cast<size_t>(masters);
        if (std::all_of(cells, cells + masters, [](int16_t v) { return v == 0; }))
            RemoveKeyRow(row); // the row that moves here is examined next
        else
            ++row;
    }
}

void GLYPH::RemoveKeyedValue(int32_t key)
{
    const int32_t row = FindKeyedValue(key);
    if (row >= 0)
        RemoveKeyRow(row);
}

void GLYPH::ClearKeyedValues()
{
    keys.clear();
    delete keyedValues;
    keyedValues = nullptr;
}

void GLYPH::ForEachReference(const std::function<void(int32_t&)>& f)
{
    for (int32_t& k : keys)
        f(k);
    if (components != nullptr)
        for (COMPONENT& c : *components)
            f(c.glyph);
}

void GLYPH::MoveKey(int32_t from, int32_t to)
{
    ForEachReference([from, to](int32_t& k) {
        if (k == from)
            k = to;
    });
}

// Makes or closes a gap in the numbering: first 5 and delta 1 leave 4 alone and turn 5 into 6 and
// 9 into 10.
void GLYPH::ShiftKeys(int32_t first, int32_t delta)
{
    ForEachReference([first, delta](int32_t& k) {
        if (k >= first)
            k += delta;
    });
}

// Both indices are exchanged in a single pass; two MoveKey calls would first merge them into one.
void GLYPH::SwapKeys(int32_t a, int32_t b)
{
    ForEachReference([a, b](int32_t& k) {
        if (k == a)
            k = b;
        else if (k == b)
            k = a;
    });
}
