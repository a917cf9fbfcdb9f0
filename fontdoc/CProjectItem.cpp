/*
 * Gives back an item's project reference on destruction and streams its embedded flag as one byte.
 */
#include "fontdoc/CProjectItem.h"

#include "core/LStream.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"

CProjectItem::~CProjectItem()
{
    if (!mOwner || !mHandler)
        return;
    CFontHandlersTable* table = CFontHandlersTable::Global();
    if (table && table->Contains(mHandler))
        mHandler->ReleaseProjectRef(mOwner);
}

void CProjectItem::WriteEmbedded(LStream& stream) const { stream.WriteUInt8(mEmbedded); }

void CProjectItem::ReadEmbedded(LStream& stream)
{
    uint8_t v = 0;
    stream.ReadUInt8(v);
    // Any nonzero byte becomes 1, so the flag stays 0 or 1.
    mEmbedded = v ? 1 : 0;
}
