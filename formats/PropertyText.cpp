/*
 * Folds text onto one line or splits it into lines, and writes text properties into a
 * CPropertiesList, leaving out values that have no text.
 */
#include "formats/PropertyText.h"

#include "bmpfont/CPropertiesList.h"

std::string SingleLineText(const std::string& text)
{
    if (text.find_first_of("\r\n") == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Only the first break of a run gives a blank, told by the source character before it:
        // "a\r\n\r\nb" becomes "a b".
        if (text[i] != '\r' && text[i] != '\n')
            out.push_back(text[i]);
        else if (i == 0 || (text[i - 1] != '\r' && text[i - 1] != '\n'))
            out.push_back(' ');
    }
    return out;
}

std::vector<std::string> SplitTextLines(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\r' || text[i] == '\n')
        {
            // CR LF counts as one break, so its LF is stepped over.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.emplace_back();
        }
        else
            lines.back().push_back(text[i]);
    }
    // One empty line at most is dropped: "a\n\n" still gives "a" and an empty line.
    if (lines.size() > 1 && lines.back().empty())
        lines.pop_back(); // the break that ends the text
    return lines;
}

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
