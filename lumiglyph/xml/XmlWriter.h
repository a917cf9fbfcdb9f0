#pragma once
// Writes an XML document as UTF-8 to an OutputStream. Start tags are closed
// lazily: an element without content becomes an empty-element tag, and an
// attribute that arrives after content goes into an "<attributes" element.
// No line breaks are added except after the declaration and in hex dumps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class OutputStream;

class XmlWriter
{
public:
    explicit XmlWriter(OutputStream& out) : mOut(out) {}

    void WriteDeclaration();
    // Narrow texts are in the ANSI code page (Windows-1252).
    void StartElement(std::string_view name);
    void StartElementW(std::u16string_view name);
    void WriteAttribute(std::string_view name, std::string_view value);
    void WriteAttributeW(std::u16string_view name, std::u16string_view value);
    void WriteIntAttribute(std::string_view name, int32_t value);
    void CloseStartTag();
    void WriteText(std::string_view text);
    void WriteTextW(std::u16string_view text);
    void WriteInt(int32_t value);
    void WriteUInt(uint32_t value);
    void WriteDouble(double value);
    void WriteHexBytes(const uint8_t* bytes, size_t count);
    void WriteHexElement(std::string_view name, const uint8_t* bytes, size_t count);
    void EndElement();
    void NewLine();

private:
    enum State : int32_t { kStartTagOpen = 0, kAttributesOpen = 1, kContent = 2 };
    struct Frame
    {
        std::u16string name;
        State state;
    };

    void Close();
    void Indent();
    void Put(std::string_view utf8);
    void PutW(std::u16string_view text);
    void AttributeStart();
    void HexLines(const uint8_t* bytes, size_t count);

    OutputStream& mOut;
    std::vector<Frame> mFrames;
    bool mLineStart = true;
};
