#pragma once
// A glyph's PostScript name: an index into the standard order or a text of its own.
#include <cstdint>
#include <string>

class TTGlyphName {
public:
    int16_t GetIndex() const { return index; }
    bool HasOwnName() const { return index < 0; }
    const std::string& GetOwnName() const { return own; }
    std::string GetName() const;
    void SetName(const char* text);
    void SetNameBytes(const uint8_t* bytes, uint32_t length);
    void SetIndex(int16_t i)
    {
        own.clear();
        index = i;
    }
    void Clear()
    {
        own.clear();
        index = 0;
    }

private:
    int16_t index = 0;
    std::string own; // short and long names alike
};
