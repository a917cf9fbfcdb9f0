/*
 * Stores fixed stems and the hint-replacement list in a stream and reads them back in the same
 * order. The masters count is not part of the data, so the reading record must be made with the
 * count used for writing. A failed read can leave some lists already replaced, and the caller
 * should drop the record.
 */
#include "outline/engine/GLYPHHINTS.h"

#include <cstddef>

#include "outline/engine/BYTESTREAM.h"


bool ReadItemRows(BYTESTREAM& stream, int32_t masters, std::vector<ITEM4A>& rows)
{
    rows.clear();
    // Counts rows, not items: 3 rows for 2 masters need at least 12 bytes. Zero is a valid empty
    // list.
    int32_t n = stream.GetInt();
    if (n <= 0)
        return n == 0;
    // Every value takes at least one byte.
    if (static_cast<int64_t>(n) * masters * 2 > stream.Remaining())
        return false;
    rows.resize(static_cast<size_t>(n) * static_cast<size_t>(masters));
    for (ITEM4A& item : rows) {
        item.a = static_cast<int16_t>(stream.GetInt());
        item.b = static_cast<int16_t>(stream.GetInt());
    }
    return true;
}

void WriteItemRows(BYTESTREAM& stream, int32_t masters, const std::vector<ITEM4A>& rows)
{
    // Six items with 3 masters are written as 2 rows; masters must not be 0.
    stream.PutInt(static_cast<int32_t>(rows.size()) / masters);
    for (const ITEM4A& item : rows) {
        stream.PutInt(item.a);
        stream.PutInt(item.b);
    }
}

void GLYPHHINTS::Write(BYTESTREAM& stream) const
{
    WriteItemRows(stream, masters, horizontal);
    WriteItemRows(stream, masters, vertical);
    stream.PutInt(static_cast<int32_t>(replacement.size()));
    for (const ITEM6A& e : replacement) {
        stream.PutByte(e.kind & 0xFF);
        stream.PutInt(e.value);
    }
}

bool GLYPHHINTS::Read(BYTESTREAM& stream)
{
    replacement.clear();
    if (!ReadItemRows(stream, masters, horizontal) || !ReadItemRows(stream, masters, vertical))
        return false;
    int32_t n = stream.GetInt();
    if (n < 0 || static_cast<int64_t>(n) * 2 > stream.Remaining())
        return n == 0;
    replacement.resize(static_cast<size_t>(n));
    for (ITEM6A& e : replacement) {
        e.kind = static_cast<int16_t>(stream.GetByte()); // widened without sign
        e.value = stream.GetInt();
    }
    return true;
}

