// The positioned images of a glyph and their stream form.
#include "outline/engine/IMAGELIST.h"

#include "outline/engine/BYTESTREAM.h"

// Searches in list order, so the first of several items with the same identifier wins; -1 means
// none.
int32_t IMAGELIST::Find(int16_t identifier) const
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].identifier == identifier)
            return static_cast<int32_t>(i);
    return -1;
}

void IMAGELIST::CopyFrom(const IMAGELIST* other)
{
    Clear();
    if (other == nullptr)
        return;
    for (const IMAGEITEM& from : other->items) {
        IMAGEITEM item;
        item.identifier = from.identifier;
        item.value1 = from.value1;
        item.value2 = from.value2;
        // Each copied item gets an IMAGE, left empty if the original item had none.
        item.image = std::make_unique<IMAGE>();
        if (from.image != nullptr)
            from.image->CopyTo(*item.image);
        items.push_back(std::move(item));
    }
}

// The order of the numbers here must match Read exactly, as the stream carries no field markers.
void IMAGELIST::Write(BYTESTREAM& stream) const
{
    stream.PutInt(Count());
    for (const IMAGEITEM& item : items) {
        stream.PutInt(item.identifier);
        stream.PutInt(item.value1);
        stream.PutInt(item.value2);
        stream.PutInt(item.value3);
        stream.PutInt(item.value4);
        // An item without an image is written as an empty one, so that Read finds the same layout
        // for every item.
        if (item.image != nullptr)
            item.image->Write(stream);
        else
            IMAGE().Write(stream);
    }
}

bool IMAGELIST::Read(BYTESTREAM& stream)
{
    Clear();
    // The count is checked before the loop: 3 items need at least 24 remaining bytes.
    const int32_t n = stream.GetInt();
    // An item takes at least eight numbers of one byte.
    if (n < 0 || static_cast<int64_t>(n) * 8 > stream.Remaining())
        return false;
    for (int32_t i = 0; i < n; ++i) {
        IMAGEITEM item;
        item.identifier = static_cast<int16_t>(stream.GetInt());
        item.value1 = static_cast<int16_t>(stream.GetInt());
        item.value2 = static_cast<int16_t>(stream.GetInt());
        item.value3 = static_cast<int16_t>(stream.GetInt());
        item.value4 = static_cast<int16_t>(stream.GetInt());
        item.image = std::make_unique<IMAGE>();
        // Testing for the end after each item catches numbers read beyond the data; the items
        // already read are then dropped too.
        if (item.image->Read(stream) == 0 || stream.IsPastEnd() != 0) {
            Clear();
            return false;
        }
        items.push_back(std::move(item));
    }
    return true;
}
