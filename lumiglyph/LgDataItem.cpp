/*
 * Moves named, typed values between memory and the XML of a Lumiglyph document. An item's type and
 * array flag decide which field holds its value: the Set methods wipe the item before filling it,
 * and Write and Read branch on the same two. Reading runs on one shared stream of events with push
 * back: a Read that finds no element of its own puts the event back and returns false, which ends
 * the caller's list, while broken content throws lg::error. Object items pass the stream on to the
 * object's own Read, so nesting follows the call stack.
 */
#include <cctype>
#include <charconv>
#include <cstring>

#include "core/TextUtilities.h"
#include "lumiglyph/LgModel.h"
#include "lumiglyph/xml/XmlError.h"
#include "lumiglyph/xml/XmlReader.h"
#include "lumiglyph/xml/XmlText.h"
#include "lumiglyph/xml/XmlWriter.h"

namespace {

// A type's number is its index here, used in both directions by TypeByName and Write, so the order
// must match the kLg constants. kLgObject has no entry and must be handled before the table is
// indexed.
constexpr const char* kTypeNames[15] = {"void", "char", "byte", "short", "word", "int", "dword", "huge",
                                        "qword", "float", "double", "string", "wstring", "ustring", "rawdata"};

[[noreturn]] void Fail(int32_t code)
{
    throw lg::error(code);
}

// Returns -1 for a name outside the table, which lgDataItem::Read takes as the kind of an object.
int TypeByName(const std::u32string& name)
{
    for (int i = 0; i < 15; ++i)
        if (XmlNameEquals(name, kTypeNames[i]))
            return i;
    return -1;
}

bool IsBlank(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A whole integer in C notation (base 0: 0x hexadecimal, 0 octal), leading
// white space allowed; saturates at the 64-bit limits (with unsigned64, a
// value above the signed range keeps its unsigned 64 bits).
bool ParseCInteger(const std::string& s, int64_t& value, bool automaticBase, bool unsigned64 = false)
{
    size_t i = 0;
    while (i < s.size() && IsBlank(static_cast<unsigned char>(s[i])))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    int base = 10;
    // The prefix counts only with a hexadecimal digit behind it. A bare 0x falls to octal, where
    // the x stops the scan and the text is refused. The octal 0 stays in the text as a digit, so a
    // lone 0 is valid.
    if (automaticBase && i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') && i + 2 < s.size() &&
        HexDigit(s[i + 2]) >= 0) {
        base = 16;
        i += 2;
    } else if (automaticBase && i < s.size() && s[i] == '0') {
        base = 8;
    }
    const size_t start = i;
    uint64_t v = 0;
    bool saturated = false;
    for (; i < s.size(); ++i) {
        const int d = HexDigit(s[i]);
        if (d < 0 || d >= base)
            break;
        // Tested before multiplying, so v cannot wrap. In base 10 with v = 1844674407370955161,
        // the digit 5 gives exactly the largest unsigned 64-bit value, while 6 saturates. The scan
        // goes on after that, because a stray character must still refuse the text.
        if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
            saturated = true;
        else
            v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    if (i == start || i != s.size())
        return false;
    // A qword keeps its bits: 18446744073709551615 is stored as -1, and FormatNumber turns it
    // back. In the other cases values past the signed limit are clamped first, so the negation
    // cannot overflow; -9223372036854775808 gets its value from that clamp.
    if (unsigned64 && !negative && !saturated)
        value = static_cast<int64_t>(v);
    else if (saturated || v > uint64_t(INT64_MAX))
        value = negative ? INT64_MIN : INT64_MAX;
    else
        value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
}

bool ParseReal(const std::string& s, double& value)
{
    size_t i = 0;
    while (i < s.size() && IsBlank(static_cast<unsigned char>(s[i])))
        ++i;
    // from_chars takes neither leading blanks nor a plus sign, so both are skipped here.
    if (i < s.size() && s[i] == '+')
        ++i;
    const char* first = s.data() + i;
    const char* last = s.data() + s.size();
    if (first == last)
        return false;
    auto r = std::from_chars(first, last, value);
    return r.ec == std::errc() && r.ptr == last;
}

bool ParseScalar(int type, const std::string& s, int64_t& integer, double& real)
{
    if (type == kLgFloat || type == kLgDouble) {
        if (!ParseReal(s, real))
            return false;
        // Rounded to float at once, so the stored double equals what FormatReal will write.
        if (type == kLgFloat)
            real = static_cast<float>(real);
        return true;
    }
    int64_t v;
    // The 64-bit types are read as decimal only: 010 is 10 for a huge but 8 for an int.
    if (!ParseCInteger(s, v, type != kLgHuge && type != kLgQword, type == kLgQword))
        return false;
    // Narrow types wrap rather than fail: 300 as a byte is 44, 65535 as a short is -1, and -1 as a
    // dword is 4294967295.
    switch (type) {
    case kLgChar: integer = static_cast<int8_t>(v); break;
    case kLgByte: integer = static_cast<uint8_t>(v); break;
    case kLgShort: integer = static_cast<int16_t>(v); break;
    case kLgWord: integer = static_cast<uint16_t>(v); break;
    case kLgInt: integer = static_cast<int32_t>(v); break;
    case kLgDword: integer = static_cast<uint32_t>(v); break;
    default: integer = v; break;
    }
    return true;
}

// A separated list of numbers ("1, 2; 3"); false when it breaks the syntax.
bool ParseNumberList(int type, const std::u32string& text, std::vector<int64_t>& integers, std::vector<double>& reals)
{
    integers.clear();
    reals.clear();
    size_t i = 0;
    // Values and separators must alternate: expectValue is true at the start and after a comma or
    // semicolon. Blank text is a valid empty list, while "1 2", "1,,2" and "1, 2;" are refused. On
    // failure the output lists may be partly filled.
    bool expectValue = true;
    bool any = false;
    for (;;) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (i == text.size())
            return !any || !expectValue;
        // Characters become single bytes below, so code points above 255 are refused before the
        // cast.
        if (text[i] > 255)
            return false;
        if (text[i] == ',' || text[i] == ';') {
            if (expectValue)
                return false;
            expectValue = true;
            ++i;
            continue;
        }
        if (!expectValue)
            return false;
        std::string run;
        while (i < text.size() && !IsBlank(text[i]) && text[i] != ',' && text[i] != ';') {
            if (text[i] > 255 || run.size() >= 255)
                return false;
            run.push_back(static_cast<char>(text[i++]));
        }
        int64_t v = 0;
        double d = 0;
        if (!ParseScalar(type, run, v, d))
            return false;
        if (type == kLgFloat || type == kLgDouble)
            reals.push_back(d);
        else
            integers.push_back(v);
        any = true;
        expectValue = false;
    }
}

std::string FormatInt(int64_t v)
{
    char b[24];
    auto r = std::to_chars(b, b + sizeof b, v);
    return std::string(b, r.ptr);
}

// The shortest decimal text that reads back as the same value (a float as
// a float), without exponent and without the locale.
std::string FormatReal(double v, bool single)
{
    // Fixed notation of a double can need over 300 characters, for the largest values as well as
    // the tiniest, and the buffer holds either.
    char b[400];
    auto r = single ? std::to_chars(b, b + sizeof b, static_cast<float>(v), std::chars_format::fixed)
                    : std::to_chars(b, b + sizeof b, v, std::chars_format::fixed);
    return r.ec == std::errc() ? std::string(b, r.ptr) : std::string("0");
}

// 64-bit values are written whole.
std::string FormatNumber(int type, int64_t integer, double real)
{
    switch (type) {
    case kLgDword: return FormatInt(static_cast<uint32_t>(integer));
    case kLgQword: {
        char b[24];
        auto r = std::to_chars(b, b + sizeof b, static_cast<uint64_t>(integer));
        return std::string(b, r.ptr);
    }
    case kLgFloat:
    case kLgDouble: return FormatReal(real, type == kLgFloat);
    default: return FormatInt(integer);
    }
}

std::u16string ToUtf16(const std::u32string& s)
{
    return CodePointsToUtf16(s);
}

} // namespace

std::string ToAnsi(const std::u32string& text)
{
    return Utf16ToAnsi(CodePointsToUtf16(text));
}

int NextEvent(XmlReader& reader)
{
    const int e = reader.Next();
    // A reference to an entity that is not loaded leaves a hole where it
    // stands: the reason is the entity, whatever element it stands in.
    if (e == kXmlEventExternalReference)
        throw lg::error(kXmlErrExternalEntity);
    return e;
}

// Turns the end of the document into an error, so the loops built on it need no exit for a file
// cut short.
int NextEventInElement(XmlReader& reader)
{
    const int e = NextEvent(reader);
    if (e == kXmlEventEndOfDocument)
        Fail(kLgErrExpectedStart);
    return e;
}

// Decimal only, so 010 is 10 and 0x10 is refused. value is written on success alone and otherwise
// keeps its former content.
bool ParseIntAttribute(const std::u32string& text, int32_t& value)
{
    if (text.empty() || text.size() > 255)
        return false;
    const std::string s = XmlValueToText(text);
    if (s.size() != text.size())
        return false;
    int64_t v;
    if (!ParseCInteger(s, v, false))
        return false;
    // ParseCInteger saturates at 64 bits, so even a number too long for it fails this range test.
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

// Records the content up to the end of the element the reader stands in and pushes that end back
// for the caller. Attributes that come first belong to that element itself and are kept at the
// front of the list.
void CaptureEvents(XmlReader& reader, lgEventList& events)
{
    events.clear();
    int depth = 0;
    for (;;) {
        const int e = NextEventInElement(reader);
        if (e == kXmlEventStartElement) {
            events.push_back({1, reader.CurrentName(), {}});
            ++depth;
        } else if (e == kXmlEventEndElement) {
            if (depth == 0) {
                reader.PushBack();
                return;
            }
            events.push_back({2, {}, {}});
            --depth;
        } else if (e == kXmlEventAttribute) {
            events.push_back({4, reader.CurrentName(), reader.CurrentValue()});
        } else if (e == kXmlEventText) {
            events.push_back({5, {}, reader.CurrentValue()});
        }
    }
}

// Attributes at the front of the list go to the element the caller has just opened, so the caller
// must start it first and end it afterwards. Kinds 1, 2, 4 and 5 are those CaptureEvents stores.
void ReplayEvents(XmlWriter& writer, const lgEventList& events)
{
    for (const auto& e : events) {
        switch (e.kind) {
        case 1: writer.StartElementW(ToUtf16(e.name)); break;
        case 2: writer.EndElement(); break;
        case 4: writer.WriteAttributeW(ToUtf16(e.name), ToUtf16(e.value)); break;
        case 5: writer.WriteTextW(ToUtf16(e.value)); break;
        default: break;
        }
    }
}

// ---- items

namespace {
// Assigning a fresh item drops the value of any former type, including an owned object, so no
// stale field is left beside the new value.
void Reset(lgDataItem& item, const std::string& itemName, int32_t type, bool isVital)
{
    item = lgDataItem();
    item.name = itemName;
    item.type = type;
    item.vital = isVital;
}
} // namespace

void lgDataItem::SetVoid(const std::string& itemName, bool isVital)
{
    Reset(*this, itemName, kLgVoid, isVital);
}

void lgDataItem::SetChar(const std::string& itemName, int32_t value, bool isVital)
{
    Reset(*this, itemName, kLgChar, isVital);
    // Stored values are cut to the width of the type, as ParseScalar does when reading: 200
    // becomes -56.
    integer = static_cast<int8_t>(value);
}

void lgDataItem::SetByte(const std::string& itemName, int32_t value, bool isVital)
{
    Reset(*this, itemName, kLgByte, isVital);
    integer = static_cast<uint8_t>(value);
}

void lgDataItem::SetShort(const std::string& itemName, int32_t value, bool isVital)
{
    Reset(*this, itemName, kLgShort, isVital);
    integer = static_cast<int16_t>(value);
}

void lgDataItem::SetWord(const std::string& itemName, int32_t value, bool isVital)
{
    Reset(*this, itemName, kLgWord, isVital);
    integer = static_cast<uint16_t>(value);
}

void lgDataItem::SetInt(const std::string& itemName, int32_t value, bool isVital)
{
    Reset(*this, itemName, kLgInt, isVital);
    integer = value;
}

void lgDataItem::SetDword(const std::string& itemName, uint32_t value, bool isVital)
{
    Reset(*this, itemName, kLgDword, isVital);
    integer = value;
}

void lgDataItem::SetHuge(const std::string& itemName, int64_t value, bool isVital)
{
    Reset(*this, itemName, kLgHuge, isVital);
    integer = value;
}

void lgDataItem::SetQword(const std::string& itemName, uint64_t value, bool isVital)
{
    Reset(*this, itemName, kLgQword, isVital);
    integer = static_cast<int64_t>(value);
}

void lgDataItem::SetFloat(const std::string& itemName, float value, bool isVital)
{
    Reset(*this, itemName, kLgFloat, isVital);
    real = value;
}

void lgDataItem::SetDouble(const std::string& itemName, double value, bool isVital)
{
    Reset(*this, itemName, kLgDouble, isVital);
    real = value;
}

void lgDataItem::SetString(const std::string& itemName, const std::string& ansi, bool isVital)
{
    Reset(*this, itemName, kLgString, isVital);
    text = AnsiToUtf16(ansi);
}

void lgDataItem::SetWString(const std::string& itemName, const std::u16string& value, bool isVital)
{
    Reset(*this, itemName, kLgWString, isVital);
    text = value;
}

void lgDataItem::SetUString(const std::string& itemName, const std::u32string& value, bool isVital)
{
    Reset(*this, itemName, kLgUString, isVital);
    codePoints = value;
}

void lgDataItem::SetRawData(const std::string& itemName, const uint8_t* bytes, size_t count, bool isVital)
{
    Reset(*this, itemName, kLgRawData, isVital);
    // A null pointer gives an empty value, whatever count says.
    if (bytes != nullptr)
        raw.assign(bytes, bytes + count);
}

void lgDataItem::SetObject(const std::string& itemName, std::unique_ptr<lgDataObject> value, bool isVital)
{
    Reset(*this, itemName, kLgObject, isVital);
    object = std::move(value);
}

// Bytes from 128 up switch the type to wstring; text is UTF-16 already and stays as it is. The
// change matters on reading, where a string passes through ANSI and a wstring does not.
void lgDataItem::SetText(const std::string& itemName, const std::string& ansi)
{
    SetString(itemName, ansi);
    for (char c : ansi)
        if (static_cast<unsigned char>(c) >= 128)
            type = kLgWString;
}

// Takes over the objects. Write asks the first one for the subtype of the whole list and Read
// builds each element from it, so they must be non-null and of one kind.
void lgDataItem::SetObjects(const std::string& itemName, std::vector<std::unique_ptr<lgDataObject>> list)
{
    *this = lgDataItem();
    name = itemName;
    type = kLgObject;
    isArray = true;
    objects = std::move(list);
}

int32_t lgDataItem::GetInt() const
{
    // The low 32 bits are kept, so a dword of 4294967295 comes back as -1. The range test relies
    // on the kLg numbers running from char to qword without a gap.
    if (type >= kLgChar && type <= kLgQword)
        return static_cast<int32_t>(static_cast<uint32_t>(integer));
    if (type == kLgFloat || type == kLgDouble)
        return static_cast<int32_t>(real);
    return 0;
}

std::string lgDataItem::GetText() const
{
    if (isArray)
        return {};
    if (type == kLgChar || type == kLgByte)
        return std::string(1, static_cast<char>(integer));
    if ((type == kLgString || type == kLgWString) && text)
        return Utf16ToAnsi(*text);
    return {};
}

void lgDataItem::Write(XmlWriter& w, const lgDocument& document) const
{
    w.StartElement(name);
    if (!isArray) {
        w.WriteAttribute("type", type == kLgObject ? (object ? object->KindName() : std::string("unknown"))
                                                   : std::string(kTypeNames[type]));
        if (vital)
            w.WriteAttribute("vital", "true");
        w.CloseStartTag();
        if (type >= kLgChar && type <= kLgDouble) {
            w.WriteText(FormatNumber(type, integer, real));
        } else if ((type == kLgString || type == kLgWString) && text) {
            w.WriteTextW(*text);
        } else if (type == kLgRawData) {
            w.WriteHexBytes(raw.data(), raw.size());
            w.NewLine();
        } else if (type == kLgObject && object) {
            w.NewLine();
            object->Write(w, document);
        }
        w.EndElement();
        w.NewLine();
        return;
    }
    w.WriteAttribute("type", "array");
    std::string subtype;
    if (type == kLgObject)
        subtype = objects.empty() ? std::string("unknown") : objects.front()->KindName();
    else
        subtype = kTypeNames[type];
    w.WriteAttribute("subtype", subtype);
    if (vital)
        w.WriteAttribute("vital", "true");
    w.CloseStartTag();
    w.NewLine();
    if (type >= kLgChar && type <= kLgDouble) {
        const size_t n = (type == kLgFloat || type == kLgDouble) ? reals.size() : integers.size();
        int onLine = 0;
        for (size_t i = 0; i < n; ++i) {
            const bool real = type == kLgFloat || type == kLgDouble;
            w.WriteText(FormatNumber(type, real ? 0 : integers[i], real ? reals[i] : 0));
            if (i + 1 < n) {
                // onLine counts separators: after 16 of them the 17th number ends the line, so a
                // full line holds 17 numbers. The comma stays before the break, because
                // ParseNumberList needs one between values.
                if (onLine < 16) {
                    w.WriteText(", ");
                    ++onLine;
                } else {
                    w.WriteText(",");
                    w.NewLine();
                    onLine = 0;
                }
            }
        }
    } else if (type == kLgString || type == kLgWString || type == kLgRawData) {
        for (const auto& t : texts) {
            w.StartElement("d");
            if (t && type != kLgRawData)
                w.WriteTextW(*t);
            w.EndElement();
            w.NewLine();
        }
    } else if (type == kLgObject) {
        for (const auto& o : objects)
            o->Write(w, document);
    }
    w.EndElement();
    w.NewLine();
}

// Reads one element as an item. False means the enclosing element or the document ended first,
// with that event pushed back for the caller. Broken content throws instead, so false is the
// normal end of a list.
bool lgDataItem::Read(XmlReader& r, lgDocument& document)
{
    *this = lgDataItem();
    int e;
    while ((e = NextEvent(r)) != kXmlEventStartElement) {
        if (e == kXmlEventEndElement || e == kXmlEventEndOfDocument) {
            r.PushBack();
            return false;
        }
    }
    name = ToAnsi(r.CurrentName());
    bool hasType = false, hasSubtype = false;
    int dataManager = -1;
    // Serves type and subtype alike. A name outside the table makes the item an object of that
    // kind, and the document's manager for it is looked up at once.
    auto setKind = [&](const std::u32string& v) {
        const int t = TypeByName(v);
        if (t >= 0) {
            type = t;
        } else {
            type = kLgObject;
            objectKind = ToAnsi(v);
            dataManager = document.DataManagerIndex(objectKind);
        }
    };
    while ((e = NextEventInElement(r)) == kXmlEventAttribute) {
        const auto& n = r.CurrentName();
        const auto& v = r.CurrentValue();
        if (XmlNameEquals(n, "type")) {
            hasType = true;
            if (XmlNameEquals(v, "array"))
                isArray = true;
            else
                setKind(v);
        } else if (XmlNameEquals(n, "subtype")) {
            hasSubtype = true;
            setKind(v);
        } else if (XmlNameEquals(n, "vital")) {
            if (XmlNameEquals(v, "true"))
                vital = true;
            else if (XmlNameEquals(v, "false"))
                vital = false;
        }
    }
    r.PushBack();
    if (!hasType || (isArray && !hasSubtype))
        Fail(kLgErrMissingAttribute);
    // Without a manager for the kind the content goes into an lgUnknownDataObject, which keeps its
    // elements, attributes and texts for writing.
    auto makeObject = [&]() -> std::unique_ptr<lgDataObject> {
        if (lgDataManager* m = document.DataManager(dataManager))
            return m->Create();
        return std::make_unique<lgUnknownDataObject>();
    };
    // A string goes through ANSI and back, so characters that the code page lacks do not survive;
    // a wstring keeps them.
    auto textOf = [&](const std::u32string& v) -> std::u16string {
        return type == kLgString ? AnsiToUtf16(ToAnsi(v)) : ToUtf16(v);
    };
    if (isArray) {
        if (type >= kLgString) {
            for (;;) {
                e = NextEventInElement(r);
                // Left for the closing test after the branches, which expects the array's end.
                if (e == kXmlEventEndElement) {
                    r.PushBack();
                    break;
                }
                if (e != kXmlEventStartElement)
                    continue;
                if (type == kLgObject) {
                    // The object's Read looks for its own start element, so the start goes back
                    // first.
                    r.PushBack();
                    std::unique_ptr<lgDataObject> o = makeObject();
                    if (!o->Read(r, document))
                        break;
                    objects.push_back(std::move(o));
                    continue;
                }
                if (!XmlNameEquals(r.CurrentName(), "d"))
                    Fail(kLgErrArrayContent);
                e = NextEventInElement(r);
                // An empty entry is stored as unset, which Write turns into an empty element
                // again.
                if (e == kXmlEventEndElement) {
                    texts.emplace_back();
                    continue;
                }
                if (e != kXmlEventText)
                    Fail(kLgErrArrayContent);
                std::optional<std::u16string> entry;
                if (type == kLgString || type == kLgWString)
                    entry = textOf(r.CurrentValue());
                if (NextEventInElement(r) != kXmlEventEndElement)
                    Fail(kLgErrArrayContent);
                texts.push_back(std::move(entry));
            }
        } else if (type != kLgVoid) {
            // An empty array has no text: its end is pushed back and both lists stay empty. A
            // start element goes the same way and fails in the test below.
            e = NextEventInElement(r);
            if (e == kXmlEventText) {
                if (!ParseNumberList(type, r.CurrentValue(), integers, reals))
                    Fail(kLgErrArrayContent);
            } else {
                r.PushBack();
            }
        }
        // One text, such as a line break, may stand before the end.
        e = NextEventInElement(r);
        if (e == kXmlEventText)
            e = NextEventInElement(r);
        if (e != kXmlEventEndElement)
            Fail(kLgErrArrayContent);
        return true;
    }
    e = NextEventInElement(r);
    if (e == kXmlEventEndElement) {
        // An empty element leaves a string's text unset, and GetText returns an empty string for
        // it.
        if (type == kLgString || type == kLgWString || type == kLgUString)
            return true;
        Fail(kLgErrValue);
    }
    // Skips the line break that Write puts before an object.
    if (type == kLgObject && e == kXmlEventText)
        e = NextEventInElement(r);
    if (type == kLgObject && e == kXmlEventStartElement) {
        r.PushBack();
        object = makeObject();
        if (!object->Read(r, document))
            Fail(kLgErrValue);
        e = NextEventInElement(r);
        if (e == kXmlEventText)
            e = NextEventInElement(r);
        if (e != kXmlEventEndElement)
            Fail(kLgErrValue);
        return true;
    }
    if (e != kXmlEventText)
        Fail(kLgErrValue);
    if (type >= kLgChar && type <= kLgDouble) {
        const std::string s = XmlValueToText(r.CurrentValue());
        if (s.empty() || !ParseScalar(type, s, integer, real))
            Fail(kLgErrValue);
    } else if (type == kLgString || type == kLgWString) {
        text = textOf(r.CurrentValue());
    }
    // The value must be the whole content; an element after the text is an error.
    if (NextEventInElement(r) != kXmlEventEndElement)
        Fail(kLgErrValue);
    return true;
}

// The first match wins when a name occurs twice. The pointer goes into the list itself and ends
// with the next change that moves its items.
const lgDataItem* FindItem(const lgDataItemList& list, const std::string& name)
{
    for (const auto& i : list)
        if (i.name == name)
            return &i;
    return nullptr;
}

void WriteItems(XmlWriter& writer, const lgDocument& document, const lgDataItemList& list)
{
    for (const auto& i : list)
        i.Write(writer, document);
}

void ReadItems(XmlReader& reader, lgDocument& document, lgDataItemList& list)
{
    // The old content goes even when nothing follows. On return the enclosing end is still unread,
    // for the caller to take.
    list.clear();
    for (;;) {
        lgDataItem item;
        if (!item.Read(reader, document))
            return;
        list.push_back(std::move(item));
    }
}

// ---- kerning pairs, Unicode maps, unknown objects

namespace {
// Skips to the next start or end; false (pushed back) unless it starts the element named.
bool StartOf(XmlReader& r, const char* name)
{
    for (;;) {
        const int e = NextEvent(r);
        // On success the start is consumed and the attributes come next. The start of another
        // element is left unread, so the caller's list ends there and someone else can read it.
        if (e == kXmlEventStartElement) {
            if (XmlNameEquals(r.CurrentName(), name))
                return true;
            r.PushBack();
            return false;
        }
        if (e == kXmlEventEndElement || e == kXmlEventEndOfDocument) {
            r.PushBack();
            return false;
        }
    }
}

// For use right after an attribute loop: the event that stopped the loop is put back and read
// again, and must be the element's end.
void ExpectEnd(XmlReader& r)
{
    r.PushBack();
    if (NextEventInElement(r) != kXmlEventEndElement)
        Fail(kLgErrExpectedEnd);
}
} // namespace

void lgKerningPair::Write(XmlWriter& w, const lgDocument&) const
{
    w.StartElement("pair");
    if (!heights.empty()) {
        std::string t;
        for (size_t i = 0; i < heights.size(); ++i) {
            if (i)
                t += ", ";
            // Open ends are written in the grammar's own form. The grammar
            // has no negative first value: any such start is open, as it
            // holds every size anyway.
            const auto& h = heights[i];
            // 12 to 12 is written "12", 10 to 20 "10 - 20", 10 and open "10 -", open to 20 "- 20",
            // and open at both ends "-".
            if (h.first == h.last && h.first >= 0)
                t += FormatInt(h.first);
            else
                t += (h.first < 0 ? std::string() : FormatInt(h.first) + " ") + "-" +
                     (h.last == -1 ? std::string() : " " + FormatInt(h.last));
        }
        w.WriteAttribute("height", t);
    }
    w.WriteAttribute("left", left);
    if (!leftImage.empty())
        w.WriteAttribute("left_image", leftImage);
    w.WriteAttribute("right", right);
    if (!rightImage.empty())
        w.WriteAttribute("right_image", rightImage);
    // Zero offsets are left out, since Read starts from zero.
    if (x != 0)
        w.WriteIntAttribute("x", x);
    if (y != 0)
        w.WriteIntAttribute("y", y);
    w.EndElement();
    w.NewLine();
}

bool lgKerningPair::Read(XmlReader& r, lgDocument&)
{
    if (!StartOf(r, "pair"))
        return false;
    left.clear(), leftImage.clear(), right.clear(), rightImage.clear();
    x = y = 0;
    heights.clear();
    while (NextEventInElement(r) == kXmlEventAttribute) {
        const auto& n = r.CurrentName();
        const auto& v = r.CurrentValue();
        if (XmlNameEquals(n, "left"))
            left = ToAnsi(v);
        else if (XmlNameEquals(n, "left_image"))
            leftImage = ToAnsi(v);
        else if (XmlNameEquals(n, "right"))
            right = ToAnsi(v);
        else if (XmlNameEquals(n, "right_image"))
            rightImage = ToAnsi(v);
        else if (XmlNameEquals(n, "x") && !ParseIntAttribute(v, x))
            Fail(kLgErrInteger);
        else if (XmlNameEquals(n, "y") && !ParseIntAttribute(v, y))
            Fail(kLgErrInteger);
        else if (XmlNameEquals(n, "height") && !ParseRangeList(v, heights))
            Fail(kLgErrValue);
    }
    ExpectEnd(r);
    return true;
}

void lgUnicodeMap::Write(XmlWriter& w, const lgDocument&) const
{
    w.StartElement("map");
    w.WriteAttribute("id", id);
    w.WriteIntAttribute("unc", unc);
    w.EndElement();
    w.NewLine();
}

bool lgUnicodeMap::Read(XmlReader& r, lgDocument&)
{
    if (!StartOf(r, "map"))
        return false;
    id.clear();
    while (NextEventInElement(r) == kXmlEventAttribute) {
        if (XmlNameEquals(r.CurrentName(), "id"))
            id = ToAnsi(r.CurrentValue());
        else if (XmlNameEquals(r.CurrentName(), "unc") && !ParseIntAttribute(r.CurrentValue(), unc))
            Fail(kLgErrInteger);
    }
    ExpectEnd(r);
    return true;
}

std::string lgUnknownDataObject::KindName() const
{
    return ToAnsi(name);
}

void lgUnknownDataObject::Write(XmlWriter& w, const lgDocument&) const
{
    // The recorded attributes come first in content, so they land on this start tag.
    w.StartElementW(ToUtf16(name));
    ReplayEvents(w, content);
    w.EndElement();
    w.NewLine();
}

bool lgUnknownDataObject::Read(XmlReader& r, lgDocument&)
{
    int e;
    while ((e = NextEvent(r)) != kXmlEventStartElement) {
        if (e == kXmlEventEndElement || e == kXmlEventEndOfDocument) {
            r.PushBack();
            return false;
        }
    }
    name = r.CurrentName();
    CaptureEvents(r, content);
    // CaptureEvents left this end pushed back; it has to be taken here, or the caller would see it
    // as its own.
    if (NextEventInElement(r) != kXmlEventEndElement)
        Fail(kLgErrExpectedEnd);
    return true;
}

// Parses ranges parted by commas, with -1 for an open end. Blank text is valid and gives no range;
// on failure ranges may be partly filled.
bool ParseRangeList(const std::u32string& text, std::vector<lgHeightRange>& ranges)
{
    ranges.clear();
    size_t i = 0;
    auto skip = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
    };
    // The first value stops at a dash, so 10-20 splits in two; the last one may carry a minus sign
    // of its own. Octal and hexadecimal forms are accepted, so 0x10-0x20 is 16 to 32.
    auto number = [&](bool stopAtDash, int32_t& v) -> bool {
        std::string run;
        if (!stopAtDash && i < text.size() && text[i] == '-')
            run.push_back(static_cast<char>(text[i++]));
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != ',' &&
               !(stopAtDash && text[i] == '-')) {
            if (text[i] > 127 || run.size() >= 15)
                return false;
            run.push_back(static_cast<char>(text[i++]));
        }
        int64_t n;
        if (run.empty() || !ParseCInteger(run, n, true) || n < INT32_MIN || n > INT32_MAX)
            return false;
        v = static_cast<int32_t>(n);
        return true;
    };
    skip();
    if (i == text.size())
        return true;
    for (;;) {
        lgHeightRange range{-1, -1};
        skip();
        bool first = false;
        if (i < text.size() && text[i] != '-' && text[i] != ',') {
            if (!number(true, range.first))
                return false;
            first = true;
        }
        skip();
        // A dash with nothing behind it leaves last at -1, and a dash at the start leaves first at
        // -1.
        if (i < text.size() && text[i] == '-') {
            ++i;
            skip();
            if (i < text.size() && text[i] != ',') {
                if (!number(false, range.last))
                    return false;
            }
        } else if (first) {
            range.last = range.first;
        } else {
            // Neither a value nor a dash, as between two commas or after the last one.
            return false;
        }
        ranges.push_back(range);
        skip();
        if (i == text.size())
            return true;
        if (text[i] != ',')
            return false;
        ++i;
    }
}
