#pragma once
// Text conversions of the XML library: the program's ANSI code page
// (Windows-1252) to UTF-16, UTF-16 to UTF-8, and the escaping of text and
// attribute values.
#include <cstdint>
#include <string>
#include <string_view>

// Windows-1252 bytes to UTF-16 (the five undefined bytes map to themselves).
std::u16string AnsiToUtf16(std::string_view text);
// UTF-16 to Windows-1252; characters outside it become "?".
std::string Utf16ToAnsi(std::u16string_view text);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// Code points to UTF-16 (surrogate pairs above U+FFFF).
std::u16string CodePointsToUtf16(std::u32string_view text);

enum class XmlEscape
{
    Text,       // & < > " ' and carriage return
    Attribute,  // the same, and tab and line feed, which a reader would turn into blanks
};
std::u16string EscapeXmlText(std::u16string_view text, XmlEscape mode);
