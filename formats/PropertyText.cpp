#include "formats/PropertyText.h"

#include "bmpfont/CPropertiesList.h"

void AppendPropertyLine(CPropertiesList& list, const char* text)
{
    if (text && *text)
        list.AppendLine(text);
}

void WriteSpacingProperty(CPropertiesList& list, const char* name, int32_t spacing)
{
    const char* text = spacing == 8 ? "P" : spacing == 16 ? "M" : spacing == 32 ? "C" : nullptr;
    if (text)
        WriteStringProperty(list, name, text);
}
