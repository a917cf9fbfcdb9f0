/*
 * Writes XML to an output stream as the calls arrive, with a stack of open elements that decides
 * what must be closed first. The state of the top frame tells whether a start tag or an attributes
 * element is still unfinished, and Close ends either before content follows. 8-bit arguments are
 * widened to UTF-16, and PutW turns that into UTF-8. WriteDeclaration belongs first, because it
 * lays the base frame from which depth is counted.
 */
#include "lumiglyph/xml/XmlWriter.h"

#include <algorithm>
#include <charconv>

#include "lumiglyph/xml/XmlError.h"
#include "lumiglyph/xml/XmlStreams.h"
#include "lumiglyph/xml/XmlText.h"

namespace {
constexpr size_t kMaxIndent = 256;
// The stream takes a 32-bit count, so longer text goes out in pieces; one may end inside a UTF-8
// sequence, since the stream only joins bytes.
constexpr size_t kMaxPiece = size_t(1) << 20;
} // namespace

void XmlWriter::Put(std::string_view utf8)
{
    while (!utf8.empty()) {
        const size_t n = std::min(utf8.size(), kMaxPiece);
        mOut.Write(utf8.data(), static_cast<int32_t>(n));
        utf8.remove_prefix(n);
    }
}

// Both halves of a surrogate pair must come in one call, as a lone half becomes U+FFFD.
void XmlWriter::PutW(std::u16string_view text)
{
    Put(Utf16ToUtf8(text));
}

void XmlWriter::WriteDeclaration()
{
    Put("<?xml version=\"1.0\" ?>\r\n");
    mLineStart = true;
    mFrames.clear();
    mFrames.push_back({u"", kContent});
}

void XmlWriter::Close()
{
    if (mFrames.empty())
        return;
    Frame& top = mFrames.back();
    if (top.state == kStartTagOpen)
        Put(">");
    else if (top.state == kAttributesOpen)
        Put("/>");
    top.state = kContent;
}

void XmlWriter::Indent()
{
    if (!mLineStart)
        return;
    mLineStart = false;
    // The base frame is not counted: the root is written at depth 0, its children at depth 1.
    const size_t depth = mFrames.empty() ? 0 : mFrames.size() - 1;
    Put(std::string(std::min(depth, kMaxIndent), ' '));
}

void XmlWriter::StartElement(std::string_view name)
{
    StartElementW(AnsiToUtf16(name));
}

void XmlWriter::StartElementW(std::u16string_view name)
{
    // Close acts on the parent and Indent counts only ancestors, so both must run before the push.
    Close();
    Indent();
    Put("<");
    PutW(name);
    mFrames.push_back({std::u16string(name), kStartTagOpen});
}

// Once content has begun, an attribute can no longer join the start tag, so an extra element named
// attributes carries it and those that follow, until Close or EndElement ends it.
void XmlWriter::AttributeStart()
{
    if (mFrames.empty() || mFrames.back().state == kContent) {
        Indent();
        Put("<attributes");
        if (mFrames.empty())
            mFrames.push_back({u"", kAttributesOpen});
        else
            mFrames.back().state = kAttributesOpen;
    }
}

void XmlWriter::WriteAttribute(std::string_view name, std::string_view value)
{
    WriteAttributeW(AnsiToUtf16(name), AnsiToUtf16(value));
}

void XmlWriter::WriteAttributeW(std::u16string_view name, std::u16string_view value)
{
    AttributeStart();
    Put(" ");
    PutW(name);
    Put("=\"");
    PutW(EscapeXmlText(value, XmlEscape::Attribute));
    Put("\"");
}

void XmlWriter::WriteIntAttribute(std::string_view name, int32_t value)
{
    AttributeStart();
    Put(" ");
    PutW(AnsiToUtf16(name));
    Put("=\"");
    char buf[16];
    // The longest result, -2147483648, has 11 characters, so the buffer suffices.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    Put(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
    Put("\"");
}

void XmlWriter::CloseStartTag()
{
    Close();
}

void XmlWriter::WriteText(std::string_view text)
{
    WriteTextW(AnsiToUtf16(text));
}

void XmlWriter::WriteTextW(std::u16string_view text)
{
    Close();
    PutW(EscapeXmlText(text, XmlEscape::Text));
}

void XmlWriter::WriteInt(int32_t value)
{
    Close();
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    Put(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

void XmlWriter::WriteUInt(uint32_t value)
{
    Close();
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    Put(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

void XmlWriter::WriteDouble(double value)
{
    Close();
    // The shortest decimal text that reads back as the same double, without
    // exponent and without the locale.
    char buf[400];
    // Fixed notation needs 309 digits for the largest double and fewer than 400 characters for the
    // smallest. Infinity and NaN come out as inf and nan.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    Put(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

void XmlWriter::HexLines(const uint8_t* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    // 18 bytes give a line of 16 and a line of 2; a count of 0 writes nothing.
    for (size_t i = 0; i < count; i += 16) {
        Indent();
        std::string line;
        const size_t n = std::min<size_t>(16, count - i);
        for (size_t k = 0; k < n; ++k) {
            if (k)
                line.push_back(' ');
            line.push_back(kDigits[bytes[i + k] >> 4]);
            line.push_back(kDigits[bytes[i + k] & 15]);
        }
        line += "\r\n";
        Put(line);
        mLineStart = true;
    }
}

void XmlWriter::WriteHexBytes(const uint8_t* bytes, size_t count)
{
    Close();
    Indent();
    HexLines(bytes, count);
}

// Pushes no frame, so the hex lines are indented like the start tag, and the end tag is put
// without indentation.
void XmlWriter::WriteHexElement(std::string_view name, const uint8_t* bytes, size_t count)
{
    Close();
    Indent();
    const std::string n = Utf16ToUtf8(AnsiToUtf16(name));
    Put("<" + n + ">\r\n");
    mLineStart = true;
    HexLines(bytes, count);
    Put("</" + n + ">");
    mLineStart = false;
}

void XmlWriter::EndElement()
{
    if (mFrames.empty())
        return;
    // Popped before Indent, so an end tag on its own line gets the same depth as its start tag.
    Frame top = std::move(mFrames.back());
    mFrames.pop_back();
    // A start tag still open means no content came, so the short form replaces the end tag.
    if (top.state == kStartTagOpen) {
        Put(" />");
        mLineStart = false;
        return;
    }
    // Ends only the attributes element; the end tag of the element around it follows.
    if (top.state == kAttributesOpen)
        Put(" />");
    Indent();
    Put("</");
    PutW(top.name);
    Put(">");
    mLineStart = false;
}

void XmlWriter::NewLine()
{
    Put("\r\n");
    mLineStart = true;
}
