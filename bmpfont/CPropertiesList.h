#pragma once
// BDF-style property lines of a font: a key, a space and a value. Lines that
// the font's records take are never stored; the list keeps the others,
// including every COMMENT line, in the order they came. Adding a line finds
// the earlier one of its key in constant time, so that reading the
// properties of a file takes time in proportion to their number.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bmpfont/CKeyedLines.h"

class CBmpFont;

class CPropertyParser
{
public:
    virtual ~CPropertyParser() = default;
    // 1 when the property was taken, else 0.
    virtual int32_t ParseProperty(const char* key, const char* value);
};

class CBmpFontPropertyParser : public CPropertyParser
{
public:
    explicit CBmpFontPropertyParser(CBmpFont* font) : mFont(font) {}
    int32_t ParseProperty(const char* key, const char* value) override;

private:
    CBmpFont* mFont;
};

class CPropertiesList
{
public:
    static constexpr size_t kMaxLine = 2048;

    explicit CPropertiesList(CPropertyParser* parser = nullptr); // owns the parser
    CPropertiesList(const CPropertiesList& other);               // borrows the other's parser
    CPropertiesList& operator=(const CPropertiesList&) = delete;
    virtual ~CPropertiesList();

    // Copies the lines and borrows the other list's parser.
    void Assign(const CPropertiesList& other);
    // Copies the lines only; the parser stays.
    void CopyLines(const CPropertiesList& other);

    int32_t GetCount() const { return static_cast<int32_t>(mLines.Count()); }
    // Line i, 1-based; null outside 1 .. count.
    const char* GetItem(int32_t i) const;
    // 1-based number of the first line whose key is exactly this key; 0 when none.
    int32_t FindLine(const char* key) const;
    const char* GetLine(const char* key) const;
    void Clear() { mLines.Clear(); }
    void RemoveLine(int32_t i);

    // Parses one line: known keys go to the parser, others replace an earlier
    // line of the same key (COMMENT lines are always appended).
    void AddPropertyLine(const char* line);
    // Appends a line as it is (no parsing); nothing for null or empty text.
    void AppendLine(const char* text);

    CPropertyParser* GetParser() const { return mParser; }
    // About the memory the stored lines take.
    uint64_t GetBytes() const { return mLines.Bytes(); }

private:
    CKeyedLines mLines;
    CPropertyParser* mParser = nullptr;
    bool mOwnsParser = false;
};

// The key of a line: the characters up to the first space, tab, CR or LF
// after leading ones.
std::string PropertyKeyOf(const char* line);

// Value texts. A quoted value loses its enclosing quotes; doubled quotes
// inside become single ones. Shorter than 3 characters gives "".
std::string SetQuotedString(const char* value);
// The number "%d" reads at the start of the text (after blanks); 0 for none.
int32_t ParseIntValue(const char* value);
// Strict decimal reading of a leading number ("%d"); false when there is none.
bool ParseDecimal(const char* text, int32_t& value);

// A property key and the member of T its value goes to.
template <class T, class V>
struct PropertyField
{
    const char* key;
    V T::*member;
};

// Sets the field of object whose key matches: quoted text for the string
// fields, a number for the integer ones. False when no field has the key.
template <class T, size_t NS, size_t NI>
bool SetPropertyField(T& object, const char* key, const char* value,
                      const PropertyField<T, std::string> (&strings)[NS],
                      const PropertyField<T, int32_t> (&ints)[NI])
{
    for (const auto& f : strings)
        if (std::strcmp(key, f.key) == 0)
        {
            object.*f.member = SetQuotedString(value);
            return true;
        }
    for (const auto& f : ints)
        if (std::strcmp(key, f.key) == 0)
        {
            object.*f.member = ParseIntValue(value);
            return true;
        }
    return false;
}

// Writers. WriteStringProperty doubles quotes inside the text and writes
// nothing for null or empty text.
void WriteIntProperty(CPropertiesList& list, const char* key, int32_t value, bool skipZero);
void WriteStringProperty(CPropertiesList& list, const char* key, const char* text);
// "+registry-" in quotes, or "-" in quotes when empty.
void WriteRegistryProperty(CPropertiesList& list, const char* key, const char* registry);
// The letters R, I, O, RI, RO, OT, P of the codes 0 to 6.
void WriteSlantProperty(CPropertiesList& list, const char* key, int32_t slant);
