#pragma once
// The Lumiglyph object model: typed data items and objects (kerning pairs,
// Unicode maps), glyph records with one image per size, photo shapes and
// their pictures, and the document that reads and writes the XML file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lumiglyph/LgPng.h"

class XmlReader;
class XmlWriter;
class lgDocument;

// Codes of lg::error raised by the Lumiglyph readers.
enum : int32_t
{
    kLgErrExpectedStart = 4112,
    kLgErrWrongElement = 4113,
    kLgErrExpectedEnd = 4114,
    kLgErrTwice = 4115,
    kLgErrOrder = 4116,
    kLgErrMissingAttribute = 4117,
    kLgErrAttribute = 4118,
    kLgErrInfoAfterImage = 4119,
    kLgErrArrayContent = 4120,
    kLgErrValue = 4121,
    kLgErrPictureText = 4129,
    kLgErrPictureReference = 4130,
    kLgErrPublicId = 4131,
    kLgErrInteger = 4132,
    kLgErrPictureData = 4133,
    kLgErrEntity = 4134,
    kLgErrPictureWrite = 4135,
    kLgErrTooLarge = 4136,
};
// Registers the message texts of those codes (once per process).
void RegisterLumiglyphMessages();

// Recorded reader events of an element kept unread, written back as read.
struct lgXmlEvent
{
    int kind = 0;  // 1 start, 2 end, 4 attribute, 5 text
    std::u32string name;
    std::u32string value;
};
using lgEventList = std::vector<lgXmlEvent>;
void CaptureEvents(XmlReader& reader, lgEventList& events);
void ReplayEvents(XmlWriter& writer, const lgEventList& events);

class lgDataObject
{
public:
    virtual ~lgDataObject() = default;
    virtual std::string KindName() const = 0;
    virtual void Write(XmlWriter& writer, const lgDocument& document) const = 0;
    virtual bool Read(XmlReader& reader, lgDocument& document) = 0;
};

class lgDataManager
{
public:
    virtual ~lgDataManager() = default;
    virtual std::unique_ptr<lgDataObject> Create() const = 0;
};

enum lgDataType : int32_t
{
    kLgVoid = 0, kLgChar, kLgByte, kLgShort, kLgWord, kLgInt, kLgDword, kLgHuge, kLgQword, kLgFloat, kLgDouble,
    kLgString, kLgWString, kLgUString, kLgRawData, kLgObject,
};

class lgDataItem : public lgDataObject
{
public:
    std::string name;
    int32_t type = kLgVoid;
    bool isArray = false;
    bool vital = false;
    // Single values: numbers in integer or real, texts (null when absent).
    int64_t integer = 0;
    double real = 0;
    std::optional<std::u16string> text;  // string (as UTF-16 of the ANSI text) and wstring
    std::unique_ptr<lgDataObject> object;
    std::vector<uint8_t> raw;            // rawdata, written as hexadecimal lines
    std::optional<std::u32string> codePoints;  // ustring
    // Arrays.
    std::vector<int64_t> integers;
    std::vector<double> reals;
    std::vector<std::optional<std::u16string>> texts;
    std::vector<std::unique_ptr<lgDataObject>> objects;
    std::string objectKind;  // kind name of an object item read

    // The setters clear the item, then give it the name, the type and the
    // value (kept at the type's width).
    void SetVoid(const std::string& itemName, bool isVital = false);
    void SetChar(const std::string& itemName, int32_t value, bool isVital = false);
    void SetByte(const std::string& itemName, int32_t value, bool isVital = false);
    void SetShort(const std::string& itemName, int32_t value, bool isVital = false);
    void SetWord(const std::string& itemName, int32_t value, bool isVital = false);
    void SetInt(const std::string& itemName, int32_t value, bool isVital = false);
    void SetDword(const std::string& itemName, uint32_t value, bool isVital = false);
    void SetHuge(const std::string& itemName, int64_t value, bool isVital = false);
    void SetQword(const std::string& itemName, uint64_t value, bool isVital = false);
    void SetFloat(const std::string& itemName, float value, bool isVital = false);
    void SetDouble(const std::string& itemName, double value, bool isVital = false);
    void SetString(const std::string& itemName, const std::string& ansi, bool isVital = false);
    void SetWString(const std::string& itemName, const std::u16string& value, bool isVital = false);
    // Unicode strings are kept but written without their value.
    void SetUString(const std::string& itemName, const std::u32string& value, bool isVital = false);
    void SetRawData(const std::string& itemName, const uint8_t* bytes, size_t count, bool isVital = false);
    void SetObject(const std::string& itemName, std::unique_ptr<lgDataObject> value, bool isVital = false);
    // A string when every character is below 128, else a wstring.
    void SetText(const std::string& itemName, const std::string& ansi);
    void SetObjects(const std::string& itemName, std::vector<std::unique_ptr<lgDataObject>> list);
    int32_t GetInt() const;
    // ANSI text of a char, byte, string or wstring; empty otherwise.
    std::string GetText() const;

    std::string KindName() const override { return "DATAITEM"; }
    void Write(XmlWriter& writer, const lgDocument& document) const override;
    bool Read(XmlReader& reader, lgDocument& document) override;
};

using lgDataItemList = std::vector<lgDataItem>;
const lgDataItem* FindItem(const lgDataItemList& list, const std::string& name);
void WriteItems(XmlWriter& writer, const lgDocument& document, const lgDataItemList& list);
void ReadItems(XmlReader& reader, lgDocument& document, lgDataItemList& list);

struct lgHeightRange
{
    int32_t first = 0, last = 0;
};

class lgKerningPair : public lgDataObject
{
public:
    std::string left, leftImage, right, rightImage;
    int32_t x = 0, y = 0;
    std::vector<lgHeightRange> heights;

    std::string KindName() const override { return "kerning_pair"; }
    void Write(XmlWriter& writer, const lgDocument& document) const override;
    bool Read(XmlReader& reader, lgDocument& document) override;
};

class lgUnicodeMap : public lgDataObject
{
public:
    std::string id;
    int32_t unc = 0;

    std::string KindName() const override { return "map_unicode"; }
    void Write(XmlWriter& writer, const lgDocument& document) const override;
    bool Read(XmlReader& reader, lgDocument& document) override;
};

class lgUnknownDataObject : public lgDataObject
{
public:
    std::u32string name;
    lgEventList content;

    std::string KindName() const override;
    void Write(XmlWriter& writer, const lgDocument& document) const override;
    bool Read(XmlReader& reader, lgDocument& document) override;
};

class lgKerningPairManager : public lgDataManager
{
public:
    std::unique_ptr<lgDataObject> Create() const override { return std::make_unique<lgKerningPair>(); }
};

class lgUnicodeMapManager : public lgDataManager
{
public:
    std::unique_ptr<lgDataObject> Create() const override { return std::make_unique<lgUnicodeMap>(); }
};

// "7", "12, 14 - 16", "5-", "-3": false when the text breaks the grammar.
bool ParseRangeList(const std::u32string& text, std::vector<lgHeightRange>& ranges);
// 1 to 255 characters, base 10, consumed whole (leading blanks and a sign allowed).
bool ParseIntAttribute(const std::u32string& text, int32_t& value);

// ---- shapes and pictures

class lgFontGlyph
{
public:
    virtual ~lgFontGlyph() = default;
    virtual void Write(XmlWriter& writer) const = 0;
    virtual void Read(XmlReader& reader) = 0;
};

class lgUnknownGlyph : public lgFontGlyph
{
public:
    lgEventList content;
    void Write(XmlWriter& writer) const override;
    void Read(XmlReader& reader) override;
};

// Load states of a picture.
enum : int32_t
{
    kLgPictureLoaded = 0,
    kLgPictureAwaited = 1,        // 1 and 2: waits for an external picture
    kLgPictureAwaitedAgain = 2,
    kLgPictureFromExternal = 3,   // its pixels came from an external picture
    kLgPictureOnDemand = 4,
};

struct lgPhotoImage
{
    bool embedded = true;
    std::string id;
    std::string publicId;
    std::string externalPath;
    int32_t loadState = kLgPictureLoaded;
    lgPicture pixels;
};

class lgPhotoGlyphManager;

class lgPhotoGlyph : public lgFontGlyph
{
public:
    explicit lgPhotoGlyph(lgPhotoGlyphManager& manager) : mManager(manager) {}
    int32_t image = -1;
    int32_t ppm = 0;
    int32_t bboxX = 0, bboxY = 0, bboxWidth = 0, bboxHeight = 0;
    int32_t baseX = 0, baseY = 0;
    int32_t deltaX = 0, deltaY = 0;
    void Write(XmlWriter& writer) const override;
    void Read(XmlReader& reader) override;

private:
    lgPhotoGlyphManager& mManager;
};

class lgGlyphManager
{
public:
    virtual ~lgGlyphManager() = default;
    virtual std::unique_ptr<lgFontGlyph> CreateGlyph() = 0;
    virtual void Write(XmlWriter& writer) const = 0;
    virtual void Read(XmlReader& reader) = 0;
};

class lgPhotoGlyphManager : public lgGlyphManager
{
public:
    std::vector<lgPhotoImage> images;
    std::unique_ptr<lgFontGlyph> CreateGlyph() override { return std::make_unique<lgPhotoGlyph>(*this); }
    void Write(XmlWriter& writer) const override;
    void Read(XmlReader& reader) override;
};

// ---- the document

struct lgGlyphImage
{
    std::string id;
    int32_t type = -1;
    lgDataItemList info;
    std::unique_ptr<lgFontGlyph> shape;
};

struct lgGlyphRecord
{
    std::string id;
    lgDataItemList info;
    std::vector<lgGlyphImage> images;
};

class lgDocument
{
public:
    lgDataItemList header;
    lgDataItemList globals;
    std::vector<lgGlyphRecord> glyphs;

    // The managers are not owned; -1 when the name is taken.
    int AddGlyphManager(const std::string& name, lgGlyphManager* manager);
    int AddDataManager(const std::string& name, lgDataManager* manager);
    int GlyphManagerIndex(const std::string& name) const;
    int DataManagerIndex(const std::string& name) const;
    lgGlyphManager* GlyphManager(int index) const;
    lgDataManager* DataManager(int index) const;

    void Clear();
    void WriteXml(XmlWriter& writer) const;
    // Reads one file (the whole root); failures are thrown as lg::error.
    void ReadXml(XmlReader& reader);

private:
    std::vector<std::pair<std::string, lgGlyphManager*>> mGlyphManagers;
    std::vector<std::pair<std::string, lgDataManager*>> mDataManagers;
};

// The next event, refusing a reference to an entity that is not loaded
// (20507, wherever it stands).
int NextEvent(XmlReader& reader);
// The same, refusing the end of the input too (4112).
int NextEventInElement(XmlReader& reader);
std::string ToAnsi(const std::u32string& text);
