#include "outline/engine/HINTDATA.h"

#include "outline/engine/BYTESTREAM.h"


void HINTDATA::Write(BYTESTREAM& stream) const
{
    WriteItemRows(stream, masters, horizontal);
    WriteItemRows(stream, masters, vertical);
}

bool HINTDATA::Read(BYTESTREAM& stream)
{
    return ReadItemRows(stream, masters, horizontal) && ReadItemRows(stream, masters, vertical);
}
