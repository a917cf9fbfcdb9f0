#pragma once
// A pull parser of XML 1.0 documents: the caller asks for one event at a time
// (start of an element, an attribute, text, end of an element, end of the
// document) and reads the current name and value.
//
// The input is hostile: external entities are never loaded. Their
// declarations are announced (events 16 and 17, with the system literal and
// public identifier), and a reference to one in content is announced as
// event 18 and ends the parse: the next call refuses with 20507. Entity
// references may not recurse, their nesting and the
// text they expand to are bounded, and so are element nesting and the length
// of names, values and texts. Every failure is thrown as lg::error.
#include <cstdint>
#include <string>
#include <vector>

class XmlInputBuffer;

enum XmlEvent : int
{
    kXmlEventEndOfDocument = 0,
    kXmlEventStartElement = 1,
    kXmlEventEndElement = 2,
    kXmlEventAttribute = 4,
    kXmlEventText = 5,
    kXmlEventExternalSystem = 16, // an external entity declared with a system literal only
    kXmlEventExternalPublic = 17, // ... with a public identifier and a system literal
    kXmlEventExternalReference = 18, // a reference to an entity whose text is not loaded
};

class XmlReader
{
public:
    static constexpr int32_t kMaxElementDepth = 256;
    static constexpr int32_t kMaxEntityDepth = 16;
    static constexpr int64_t kMaxExpandedCharacters = int64_t(1) << 22;
    static constexpr size_t kMaxValueLength = size_t(1) << 26;

    explicit XmlReader(XmlInputBuffer& input);
    ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // The next event (XmlEvent).
    int Next();
    // The next Next returns the current event again.
    void PushBack() { mPushedBack = true; }
    // Element or attribute name of the current event.
    const std::u32string& CurrentName() const { return mName; }
    // Text of a text event, value of an attribute event.
    const std::u32string& CurrentValue() const { return mValue; }
    // Reads to the end of the element whose start was the last event.
    int SkipElement();
    // Reads until a start (true) or an end of element or document (false).
    bool NextChildElement();
    // The declaration of events 16 and 17: its system literal (8-bit) and
    // public identifier (UTF-16; empty for event 16).
    const std::string& SystemLiteral() const { return mSystemLiteral; }
    const std::u16string& PublicId() const { return mPublicId; }
    // Starts a new document at the input's current position: no event, no
    // open element, no entity declared.
    void Restart();

private:
    struct Entity;
    struct Source;
    enum class Phase { Start, Prolog, Content, Epilog, Done };

    // Characters of the current source (the file or the innermost entity).
    char32_t Peek(size_t ahead = 0);
    char32_t Get();
    bool SourceAtEnd() { return Peek() == kEnd; }
    bool Looking(const char* literal);
    void Expect(const char* literal, int32_t code = 1284);
    bool SkipSpace();
    void RequireSpace();
    char32_t DecodeRaw();
    char32_t DecodeFromFile();

    std::u32string ReadName();
    std::u32string ReadQuoted(int32_t quoteCode);
    char32_t ReadCharReference();
    std::u32string ReadReferenceName();
    void AppendLimited(std::u32string& to, char32_t c);

    void ParseXmlDeclaration();
    bool ParseMisc();
    void ParseDoctype();
    void ParseEntityDeclaration();
    void SkipMarkupDeclaration();
    void SkipComment();
    void SkipProcessingInstruction();
    void ParseStartTag();
    void ParseEndTag();
    void ReadAttributeValue(std::u32string& value);
    void ExpandInAttribute(const Entity& entity, std::u32string& value, int depth);
    // False for a reference to an external entity (nothing read past it).
    bool ReadReferenceInContent();
    void PushEntity(const Entity& entity, bool declarations);
    void PopEntity();
    const Entity* FindEntity(const std::u32string& name, bool parameter) const;
    int ReadContent();
    [[noreturn]] void Fail(int32_t code) const;

    static constexpr char32_t kEnd = 0xFFFFFFFF;

    XmlInputBuffer& mInput;
    std::u32string mLookahead;     // decoded file characters not yet read
    size_t mLookaheadPos = 0;
    bool mFileEnded = false;
    char32_t mHeld = kEnd;         // a character decoded after a CR
    std::vector<Source> mSources;  // entity texts read instead of the file
    std::vector<Entity> mGeneral;
    std::vector<Entity> mParameter;
    int64_t mExpanded = 0;

    Phase mPhase = Phase::Start;
    int mEvent = -1;
    bool mPushedBack = false;
    std::u32string mName;
    std::u32string mValue;
    std::vector<std::u32string> mOpen;
    std::vector<std::pair<std::u32string, std::u32string>> mAttributes;
    size_t mNextAttribute = 0;
    bool mEmptyElementPending = false;
    bool mDoctypeSeen = false;
    struct ExternalDeclaration
    {
        std::string systemLiteral;
        std::u16string publicId;
        bool hasPublicId = false;
    };
    std::vector<ExternalDeclaration> mExternalDeclared; // not yet announced
    std::string mSystemLiteral;
    std::u16string mPublicId;
    bool mExternalReferenced = false; // event 18 was given: the parse ends
};

// The ASCII text of a value; empty when any code point is 128 or more.
std::string XmlValueToText(const std::u32string& value);
// True when the code points equal the bytes of the text (case-sensitive).
bool XmlNameEquals(const std::u32string& name, const char* text);
// 8-bit text of UTF-16 units: those below 127 as they are, others "?".
std::string XmlUtf16ToText(const std::u16string& text);
// UTF-8 bytes of code points.
std::string XmlCodePointsToUtf8(const std::u32string& text);
