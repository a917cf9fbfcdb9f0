// Reads hostile XML documents to their end or their first error.
#include <cstdint>
#include <string>

#include "lumiglyph/xml/XmlError.h"
#include "lumiglyph/xml/XmlInputBuffer.h"
#include "lumiglyph/xml/XmlReader.h"
#include "lumiglyph/xml/XmlStreams.h"

// Pulls events from the reader until the document ends or an exception stops it, and traps if
// nesting or value length passes the reader's own limits. Each name and value is also converted to
// text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryInputStream in(data, size);
    XmlInputBuffer buffer(in);
    XmlReader reader(buffer);
    size_t depth = 0;
    try {
        for (;;) {
            const int e = reader.Next();
            if (e == kXmlEventEndOfDocument)
                break;
            // Only start events reach the increment; a depth equal to the limit still passes.
            if (e == kXmlEventStartElement && ++depth > static_cast<size_t>(XmlReader::kMaxElementDepth))
                __builtin_trap();
            // The count is unsigned, so this relies on each end event following its start.
            if (e == kXmlEventEndElement)
                --depth;
            if (reader.CurrentValue().size() > XmlReader::kMaxValueLength)
                __builtin_trap();
            (void)XmlValueToText(reader.CurrentValue());
            (void)XmlCodePointsToUtf8(reader.CurrentName());
        }
    } catch (const lg::error&) {
    } catch (int) {
    }
    return 0;
}
