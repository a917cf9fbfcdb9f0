/*
 * Parses XML on demand: each call of Next yields one event and leaves its data in members such as
 * mName and mValue. Characters come from the input buffer by way of a lookahead string, or from
 * the entity text on top of mSources; Peek and Get hide the difference. Next first delivers what
 * is waiting (external declarations, attributes, the end of an empty element) and parses on only
 * when nothing is, led by mPhase from prolog through content to epilog. mOpen holds the names of
 * the open elements and pairs end tags with start tags. Syntax errors and exceeded limits leave
 * through Fail.
 */
#include "lumiglyph/xml/XmlReader.h"

#include <algorithm>
#include <cstring>

#include "core/TextUtilities.h"
#include "lumiglyph/xml/XmlError.h"
#include "lumiglyph/xml/XmlInputBuffer.h"
#include "lumiglyph/xml/XmlText.h"

// General and parameter entities share this form but live in separate tables, so one name can
// exist in both.
struct XmlReader::Entity
{
    std::u32string name;
    std::u32string text;
    bool external = false;  // declared with a system or public identifier
    bool unparsed = false;  // NDATA
};

// One level of entity text being read. It points into an entity table, so that table must not
// reallocate or be cleared while the source is on the stack.
struct XmlReader::Source
{
    const Entity* entity;
    size_t position = 0;
    size_t openDepth = 0;   // open elements when the text was pushed
};

namespace {

bool IsSpace(char32_t c)
{
    return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0D;
}

// Keeps out surrogates, U+FFFE, U+FFFF and the control characters below 0x20 other than tab, line
// feed and carriage return.
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

struct Range
{
    char32_t first, last;
};

// Name characters of XML 1.0 (fifth edition).
constexpr Range kNameStart[] = {
    {':', ':'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}, {0xC0, 0xD6}, {0xD8, 0xF6}, {0xF8, 0x2FF},
    {0x370, 0x37D}, {0x37F, 0x1FFF}, {0x200C, 0x200D}, {0x2070, 0x218F}, {0x2C00, 0x2FEF},
    {0x3001, 0xD7FF}, {0xF900, 0xFDCF}, {0xFDF0, 0xFFFD}, {0x10000, 0xEFFFF},
};
// Allowed only after the first character: "a-1" is a name, "-a" and "1a" are not.
constexpr Range kNameMore[] = {
    {'-', '-'}, {'.', '.'}, {'0', '9'}, {0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040},
};

bool InRanges(char32_t c, const Range* r, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (c >= r[i].first && c <= r[i].last)
            return true;
    return false;
}

bool IsNameStart(char32_t c)
{
    return InRanges(c, kNameStart, std::size(kNameStart));
}

bool IsNameChar(char32_t c)
{
    return IsNameStart(c) || InRanges(c, kNameMore, std::size(kNameMore));
}

bool IsPubidChar(char32_t c)
{
    if (c == 0x20 || c == 0xD || c == 0xA)
        return true;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // The bound comes first because strchr narrows its argument to char: U+012D would otherwise
    // pass as 0x2D, the hyphen.
    return c < 0x80 && std::strchr("-'()+,./:=?;!*#@$_%", static_cast<int>(c)) != nullptr;
}

bool IsAsciiLetter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The five entities every document knows, and the character each stands for.
struct Predefined
{
    const char* name;
    char32_t character;
};
constexpr Predefined kPredefined[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};

// Returns 0 for a name that is not in the table, so callers can use the result as a condition.
// They search the declared entities first, so a document's own declaration of such a name wins.
char32_t FindPredefined(const std::u32string& name)
{
    for (const auto& p : kPredefined)
        if (XmlNameEquals(name, p.name))
            return p.character;
    return 0;
}

} // namespace

XmlReader::XmlReader(XmlInputBuffer& input) : mInput(input) {}

// Defined here because destroying the containers of Entity and Source needs the complete types,
// which are defined above.
XmlReader::~XmlReader() = default;

// Does not return, so the code after a call may rely on the tested condition.
void XmlReader::Fail(int32_t code) const
{
    throw lg::error(code, 0, -1);
}

char32_t XmlReader::DecodeRaw()
{
    // mHeld equal to kEnd means that nothing is held. A held character already passed the check
    // below when it was decoded.
    if (mHeld != kEnd) {
        const char32_t c = mHeld;
        mHeld = kEnd;
        return c;
    }
    if (mInput.AtEnd())
        return kEnd;
    const char32_t c = mInput.DecodeCharacter();
    if (!IsXmlChar(c))
        Fail(kXmlErrCharacterNotAllowed);
    return c;
}

char32_t XmlReader::DecodeFromFile()
{
    // Line ends reach the parser as one line feed: CR LF and a lone CR.
    const char32_t c = DecodeRaw();
    if (c != 0x0D)
        return c;
    // A character other than LF after a CR belongs to the next call and is held. CR CR LF thus
    // gives two line feeds: the second CR is held and then joined with the LF.
    const char32_t next = DecodeRaw();
    if (next != 0x0A)
        mHeld = next;
    return 0x0A;
}

char32_t XmlReader::Peek(size_t ahead)
{
    // The end of an entity's text reads as kEnd instead of running on into the text around it, so
    // no token can span the border of an entity.
    if (!mSources.empty()) {
        const Source& s = mSources.back();
        const size_t at = s.position + ahead;
        return at < s.entity->text.size() ? s.entity->text[at] : kEnd;
    }
    // Decodes no further than asked. ParseXmlDeclaration depends on this, because a character
    // decoded before the declared encoding is set would be read with the wrong one.
    while (mLookahead.size() - mLookaheadPos <= ahead) {
        if (mFileEnded)
            return kEnd;
        const char32_t c = DecodeFromFile();
        if (c == kEnd) {
            mFileEnded = true;
            return kEnd;
        }
        mLookahead.push_back(c);
    }
    return mLookahead[mLookaheadPos + ahead];
}

char32_t XmlReader::Get()
{
    const char32_t c = Peek();
    if (c == kEnd)
        Fail(kXmlErrUnexpectedEnd);
    if (!mSources.empty()) {
        ++mSources.back().position;
    } else {
        ++mLookaheadPos;
        // Used characters are dropped in batches of 4096; erasing them one by one would shift the
        // string on each call.
        if (mLookaheadPos >= 4096) {
            mLookahead.erase(0, mLookaheadPos);
            mLookaheadPos = 0;
        }
    }
    return c;
}

bool XmlReader::Looking(const char* literal)
{
    // Stops at the first mismatch and consumes nothing, so alternatives can be tried one after
    // another.
    for (size_t i = 0; literal[i]; ++i)
        if (Peek(i) != static_cast<unsigned char>(literal[i]))
            return false;
    return true;
}

void XmlReader::Expect(const char* literal, int32_t code)
{
    // The whole literal is matched before any of it is consumed. Input that has run out is
    // reported as such, whatever code the caller passed.
    if (!Looking(literal))
        Fail(SourceAtEnd() ? kXmlErrUnexpectedEnd : code);
    for (size_t i = 0; literal[i]; ++i)
        Get();
}

bool XmlReader::SkipSpace()
{
    bool any = false;
    while (IsSpace(Peek())) {
        Get();
        any = true;
    }
    return any;
}

void XmlReader::RequireSpace()
{
    if (!SkipSpace())
        Fail(SourceAtEnd() ? kXmlErrUnexpectedEnd : kXmlErrSpaceExpected);
}

// Names, literals, values and entity texts grow through here, so one limit stops an endless token
// before it fills the memory.
void XmlReader::AppendLimited(std::u32string& to, char32_t c)
{
    if (to.size() >= kMaxValueLength)
        Fail(kXmlErrEntityExpansion);
    to.push_back(c);
}

std::u32string XmlReader::ReadName()
{
    if (!IsNameStart(Peek()))
        Fail(SourceAtEnd() ? kXmlErrUnexpectedEnd : kXmlErrNameExpected);
    std::u32string name;
    // A name-start character is also a name character, so the loop takes at least the one just
    // checked and the name is not empty.
    while (IsNameChar(Peek()))
        AppendLimited(name, Get());
    return name;
}

std::u32string XmlReader::ReadQuoted(int32_t quoteCode)
{
    const char32_t q = Peek();
    if (q != '"' && q != '\'')
        Fail(SourceAtEnd() ? kXmlErrUnexpectedEnd : quoteCode);
    Get();
    std::u32string text;
    // References are left as written, and the other kind of quote is ordinary text. Without a
    // closing quote, Get fails at the end of the source.
    for (char32_t c = Get(); c != q; c = Get())
        AppendLimited(text, c);
    return text;
}

char32_t XmlReader::ReadCharReference()
{
    Expect("&#", kXmlErrMalformedReference);
    const bool hex = Peek() == 'x';
    if (hex)
        Get();
    uint32_t value = 0;
    int digits = 0;
    for (;;) {
        const char32_t c = Peek();
        const int d = c < 0x80 ? HexDigit(char(c)) : -1;
        // "&#x41;" gives 4 * 16 + 1 = 65 and "&#65;" gives 6 * 10 + 5 = 65. In "&#1A;" the A ends
        // the decimal digits, and the test for ";" then fails.
        if (d < 0 || d >= (hex ? 16 : 10))
            break;
        Get();
        ++digits;
        value = value * (hex ? 16 : 10) + uint32_t(d);
        // Testing after each digit keeps the value from wrapping: it goes on with at most
        // 0x10FFFF, and 16 times that plus 15 still fits in 32 bits.
        if (value > 0x10FFFF)
            Fail(kXmlErrCharacterNotAllowed);
    }
    if (Peek() != ';' || digits == 0)
        Fail(SourceAtEnd() ? kXmlErrUnexpectedEnd : hex ? kXmlErrHexReferenceEnd : kXmlErrDecimalReferenceEnd);
    Get();
    if (!IsXmlChar(value))
        Fail(kXmlErrCharacterNotAllowed);
    return value;
}

// "&" Name ";" (or "%" Name ";"): the name.
std::u32string XmlReader::ReadReferenceName()
{
    // Drops the "&" or "%", which the caller has already seen.
    Get();
    std::u32string name = ReadName();
    if (Peek() != ';')
        Fail(SourceAtEnd() ? kXmlErrUnexpectedEnd : kXmlErrMalformedReference);
    Get();
    return name;
}

const XmlReader::Entity* XmlReader::FindEntity(const std::u32string& name, bool parameter) const
{
    const auto& table = parameter ? mParameter : mGeneral;
    for (const auto& e : table)
        if (e.name == name)
            return &e;
    return nullptr;
}

void XmlReader::PushEntity(const Entity& entity, bool /*declarations*/)
{
    // The text of such an entity is not available here, so there is nothing to read.
    if (entity.external || entity.unparsed)
        Fail(kXmlErrExternalEntity);
    if (mSources.size() >= static_cast<size_t>(kMaxEntityDepth))
        Fail(kXmlErrEntityExpansion);
    // Comparing with each level also catches a loop over several entities: if a names b and b
    // names a, the second a is found still on the stack.
    for (const auto& s : mSources)
        if (s.entity == &entity)
            Fail(kXmlErrEntityExpansion);  // an entity that refers to itself
    // The sum runs over the whole document and does not shrink when an entity ends. Three uses of
    // a ten-character entity add 30.
    mExpanded += static_cast<int64_t>(entity.text.size());
    if (mExpanded > kMaxExpandedCharacters)
        Fail(kXmlErrEntityExpansion);
    // The caller has already consumed the reference, so once this source is popped, reading goes
    // on right after its ";".
    mSources.push_back({&entity, 0, mOpen.size()});
}

void XmlReader::PopEntity()
{
    // An entity's text holds whole elements: what it opened it closes.
    if (mOpen.size() != mSources.back().openDepth)
        Fail(kXmlErrSyntax);
    mSources.pop_back();
}

// ---- prolog

void XmlReader::ParseXmlDeclaration()
{
    // White space before the declaration is accepted.
    size_t at = 0;
    while (IsSpace(Peek(at)))
        ++at;
    // Only peeks until the declaration is certain, so a document without one keeps its characters
    // for the prolog. The space after "xml" tells it from a target such as "xml-stylesheet".
    if (!(Peek(at) == '<' && Peek(at + 1) == '?' && Peek(at + 2) == 'x' && Peek(at + 3) == 'm' &&
          Peek(at + 4) == 'l' && IsSpace(Peek(at + 5))))
        return;
    SkipSpace();
    Expect("<?xml");
    RequireSpace();
    Expect("version");
    SkipSpace();
    Expect("=");
    SkipSpace();
    const std::u32string version = ReadQuoted(kXmlErrQuoteExpected);
    if (version.empty())
        Fail(kXmlErrEmptyVersion);
    for (char32_t c : version)
        if (!(IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == ':' || c == '-'))
            Fail(kXmlErrSyntax);
    if (!XmlNameEquals(version, "1.0"))
        Fail(kXmlErrVersion);
    std::string encoding;
    bool space = SkipSpace();
    // The flag demands white space before each part. As the two parts are tested in a fixed order,
    // an encoding placed after standalone fails at the closing "?>".
    if (space && Looking("encoding")) {
        Expect("encoding");
        SkipSpace();
        Expect("=");
        SkipSpace();
        const std::u32string name = ReadQuoted(kXmlErrQuoteExpected);
        if (name.empty() || !IsAsciiLetter(name[0]))
            Fail(kXmlErrEncodingNameStart);
        for (char32_t c : name)
            if (!(IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'))
                Fail(kXmlErrSyntax);
        if (name.size() >= 256)
            Fail(kXmlErrEncodingName);
        // The checks above leave a non-empty ASCII name, so the conversion cannot come back empty.
        encoding = XmlValueToText(name);
        space = SkipSpace();
    }
    if (space && Looking("standalone")) {
        Expect("standalone");
        SkipSpace();
        Expect("=");
        SkipSpace();
        const std::u32string v = ReadQuoted(kXmlErrQuoteExpected);
        if (!XmlNameEquals(v, "yes") && !XmlNameEquals(v, "no"))
            Fail(kXmlErrSyntax);
        SkipSpace();
    }
    Expect("?>");
    // The declared encoding applies from the next character; nothing after
    // the declaration has been decoded yet.
    if (!encoding.empty() && !mInput.SetEncoding(encoding))
        Fail(kXmlErrEncodingName);
}

void XmlReader::SkipComment()
{
    Expect("<!--", kXmlErrCommentStart);
    for (;;) {
        // Two hyphens must be the end of the comment: "a--b" and a comment ending in "--->" both
        // fail with code 20490.
        if (Peek() == '-' && Peek(1) == '-') {
            Get();
            Get();
            if (Peek() != '>')
                Fail(SourceAtEnd() ? kXmlErrUnexpectedEnd : kXmlErrMalformedReference);
            Get();
            return;
        }
        Get();
    }
}

void XmlReader::SkipProcessingInstruction()
{
    Expect("<?");
    const std::u32string target = ReadName();
    // Setting bit 0x20 folds upper case to lower case, so "XML" and "Xml" are reserved too. An XML
    // declaration that follows a comment or another declaration also ends up here.
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
        Fail(kXmlErrReservedTarget);
    if (Looking("?>")) {
        Expect("?>");
        return;
    }
    RequireSpace();
    while (!Looking("?>"))
        Get();
    Expect("?>");
}

// Misc: white space, a comment or a processing instruction; false when none.
bool XmlReader::ParseMisc()
{
    // Handles one item per call; callers repeat it until it returns false.
    if (SkipSpace())
        return true;
    if (Looking("<!--")) {
        SkipComment();
        return true;
    }
    if (Looking("<?")) {
        SkipProcessingInstruction();
        return true;
    }
    return false;
}

void XmlReader::SkipMarkupDeclaration()
{
    // Element, attribute-list and notation declarations are read over; their
    // quoted literals may hold ">".
    Get();
    Get();
    for (;;) {
        const char32_t c = Get();
        if (c == '>')
            return;
        if (c == '"' || c == '\'') {
            while (Get() != c) {
            }
        }
    }
}

void XmlReader::ParseEntityDeclaration()
{
    ExternalDeclaration external;
    Expect("<!ENTITY");
    RequireSpace();
    bool parameter = false;
    if (Peek() == '%') {
        Get();
        RequireSpace();
        parameter = true;
    }
    Entity e;
    e.name = ReadName();
    RequireSpace();
    const char32_t q = Peek();
    if (q == '"' || q == '\'') {
        Get();
        for (;;) {
            const char32_t c = Peek();
            if (c == q) {
                Get();
                break;
            }
            if (c == '%')
                Fail(kXmlErrSyntax);  // no parameter references inside the internal subset's values
            if (c == '&' && Peek(1) == '#') {
                // The character itself is stored, so "&#60;b>" becomes "<b>" and acts as markup
                // when the entity is used in content.
                AppendLimited(e.text, ReadCharReference());
            } else if (c == '&') {
                // General references stay as they are until the entity is used.
                const std::u32string name = ReadReferenceName();
                AppendLimited(e.text, '&');
                for (char32_t n : name)
                    AppendLimited(e.text, n);
                AppendLimited(e.text, ';');
            } else {
                AppendLimited(e.text, Get());
            }
        }
    } else {
        e.external = true;
        if (Looking("SYSTEM")) {
            Expect("SYSTEM");
            RequireSpace();
            external.systemLiteral = XmlValueToText(ReadQuoted(kXmlErrLiteralQuote));
        } else if (Looking("PUBLIC")) {
            Expect("PUBLIC");
            RequireSpace();
            const std::u32string id = ReadQuoted(kXmlErrLiteralQuote);
            for (char32_t c : id)
                if (!IsPubidChar(c))
                    Fail(kXmlErrPublicIdCharacter);
            external.publicId = CodePointsToUtf16(id);
            external.hasPublicId = true;
            RequireSpace();
            external.systemLiteral = XmlValueToText(ReadQuoted(kXmlErrLiteralQuote));
        } else {
            Fail(SourceAtEnd() ? kXmlErrUnexpectedEnd : kXmlErrSyntax);
        }
        const bool space = SkipSpace();
        // NDATA marks an unparsed entity and is refused for parameter entities. The notation name
        // must be present but is not kept.
        if (space && Looking("NDATA")) {
            if (parameter)
                Fail(kXmlErrSyntax);
            Expect("NDATA");
            RequireSpace();
            ReadName();
            e.unparsed = true;
        }
    }
    SkipSpace();
    Expect(">");
    // A repeated declaration is an error here and does not fall back on the first one.
    if (FindEntity(e.name, parameter))
        Fail(parameter ? kXmlErrParameterEntityTwice : kXmlErrGeneralEntityTwice);
    auto& table = parameter ? mParameter : mGeneral;
    // Entities are found by address while their text is read: keep the
    // table from moving by reserving generously, and bound its size.
    if (table.size() >= 4096)
        Fail(kXmlErrEntityExpansion);
    if (table.capacity() == 0)
        table.reserve(4096);
    // Only external entities that would be parsed are reported as events; unparsed ones stay
    // silent.
    const bool announce = e.external && !e.unparsed;
    table.push_back(std::move(e));
    if (announce)
        mExternalDeclared.push_back(std::move(external));
}

void XmlReader::ParseDoctype()
{
    Expect("<!DOCTYPE");
    RequireSpace();
    ReadName();
    bool space = SkipSpace();
    if (space && (Looking("SYSTEM") || Looking("PUBLIC"))) {
        const bool pub = Looking("PUBLIC");
        // Both keywords have six letters, so six calls step over either.
        Get(), Get(), Get(), Get(), Get(), Get();
        RequireSpace();
        if (pub) {
            // The identifiers are checked for form and then dropped; the external subset is not
            // loaded.
            for (char32_t c : ReadQuoted(kXmlErrLiteralQuote))
                if (!IsPubidChar(c))
                    Fail(kXmlErrPublicIdCharacter);
            RequireSpace();
        }
        ReadQuoted(kXmlErrLiteralQuote);
        SkipSpace();
    }
    if (Peek() == '[') {
        Get();
        for (;;) {
            // The text of a parameter entity is used up, so reading returns to the place after its
            // reference. No element is open before the root, so the depth check of PopEntity has
            // no use here.
            if (!mSources.empty() && SourceAtEnd()) {
                mSources.pop_back();
                continue;
            }
            if (SkipSpace())
                continue;
            const char32_t c = Peek();
            // The bracket closes the subset only outside entity text. Within such text it falls
            // through to the syntax error.
            if (c == ']' && mSources.empty()) {
                Get();
                break;
            }
            if (c == '%') {
                const std::u32string name = ReadReferenceName();
                const Entity* e = FindEntity(name, true);
                if (!e)
                    Fail(kXmlErrUndeclaredEntity);
                PushEntity(*e, true);
            } else if (Looking("<!ENTITY")) {
                ParseEntityDeclaration();
            } else if (Looking("<!ELEMENT") || Looking("<!ATTLIST") || Looking("<!NOTATION")) {
                SkipMarkupDeclaration();
            } else if (Looking("<!--")) {
                SkipComment();
            } else if (Looking("<?")) {
                SkipProcessingInstruction();
            } else {
                Fail(SourceAtEnd() ? kXmlErrUnexpectedEnd : kXmlErrSyntax);
            }
        }
        SkipSpace();
    }
    Expect(">");
}

// ---- elements

void XmlReader::ExpandInAttribute(const Entity& entity, std::u32string& value, int depth)
{
    // Works on the string itself and not through mSources, so a quote in the entity's text cannot
    // end the attribute value.
    if (entity.external || entity.unparsed)
        Fail(kXmlErrExternalEntity);
    if (depth >= kMaxEntityDepth)
        Fail(kXmlErrEntityExpansion);
    // Adds to the same total as PushEntity, so uses in attributes and in content share one limit.
    mExpanded += static_cast<int64_t>(entity.text.size());
    if (mExpanded > kMaxExpandedCharacters)
        Fail(kXmlErrEntityExpansion);
    const std::u32string& t = entity.text;
    for (size_t i = 0; i < t.size();) {
        const char32_t c = t[i];
        // A "<" standing in the text is refused, while "&lt;" passes through FindPredefined below
        // and adds the character.
        if (c == '<')
            Fail(kXmlErrLessThanInAttribute);
        if (c != '&') {
            AppendLimited(value, IsSpace(c) ? char32_t(' ') : c);
            ++i;
            continue;
        }
        // Character references were replaced when the entity was declared;
        // what is left are entity references "&name;".
        const size_t end = t.find(U';', i);
        if (end == std::u32string::npos)
            Fail(kXmlErrMalformedReference);
        const std::u32string name = t.substr(i + 1, end - i - 1);
        i = end + 1;
        const Entity* inner = FindEntity(name, false);
        if (inner) {
            // Catches only an entity that names itself directly. A loop over two or more entities
            // runs until the depth or expansion limit stops it.
            if (inner == &entity)
                Fail(kXmlErrEntityExpansion);
            ExpandInAttribute(*inner, value, depth + 1);
        } else if (char32_t p = FindPredefined(name)) {
            AppendLimited(value, p);
        } else {
            Fail(kXmlErrUndeclaredEntity);
        }
    }
}

void XmlReader::ReadAttributeValue(std::u32string& value)
{
    const char32_t q = Peek();
    if (q != '"' && q != '\'')
        Fail(SourceAtEnd() ? kXmlErrUnexpectedEnd : kXmlErrQuoteExpected);
    Get();
    for (;;) {
        const char32_t c = Peek();
        if (c == kEnd)
            Fail(kXmlErrUnexpectedEnd);
        if (c == q) {
            Get();
            return;
        }
        if (c == '<')
            Fail(kXmlErrLessThanInAttribute);
        if (c == '&') {
            if (Peek(1) == '#') {
                // The character is added as it is, so "&#10;" keeps a line feed where a typed line
                // end becomes a space.
                AppendLimited(value, ReadCharReference());
                continue;
            }
            const std::u32string name = ReadReferenceName();
            if (const Entity* e = FindEntity(name, false))
                ExpandInAttribute(*e, value, 0);
            else if (char32_t p = FindPredefined(name))
                AppendLimited(value, p);
            else
                Fail(kXmlErrUndeclaredEntity);
            continue;
        }
        Get();
        // CR LF has already been merged into one line feed, so it gives one space and not two.
        AppendLimited(value, IsSpace(c) ? char32_t(' ') : c);
    }
}

void XmlReader::ParseStartTag()
{
    Get();  // "<"
    std::u32string name = ReadName();
    mAttributes.clear();
    mNextAttribute = 0;
    for (;;) {
        const bool space = SkipSpace();
        const char32_t c = Peek();
        // Testing for the end of the tag before the white space lets "<a/>" pass, while <a
        // b="1"c="2"> fails with code 1285.
        if (c == '>' || c == '/')
            break;
        if (c == kEnd)
            Fail(kXmlErrUnexpectedEnd);
        if (!space)
            Fail(kXmlErrSpaceExpected);
        std::u32string attribute = ReadName();
        SkipSpace();
        Expect("=");
        SkipSpace();
        std::u32string value;
        ReadAttributeValue(value);
        mAttributes.emplace_back(std::move(attribute), std::move(value));
    }
    // An attribute may appear once in a start tag.
    if (mAttributes.size() > 1) {
        std::vector<const std::u32string*> names;
        for (const auto& a : mAttributes)
            names.push_back(&a.first);
        // Sorting pointers brings equal names together without comparing all pairs, and leaves
        // mAttributes in document order for Next.
        std::sort(names.begin(), names.end(), [](auto a, auto b) { return *a < *b; });
        for (size_t i = 1; i < names.size(); ++i)
            if (*names[i] == *names[i - 1])
                Fail(kXmlErrDuplicateAttribute);
    }
    if (Peek() == '/') {
        Expect("/>");
        // Next owes the caller an end event once the attributes are delivered. Until then the
        // element stays in mOpen like any other.
        mEmptyElementPending = true;
    } else {
        Get();
    }
    if (mOpen.size() >= static_cast<size_t>(kMaxElementDepth))
        Fail(kXmlErrNestingTooDeep);
    mOpen.push_back(name);
    mName = std::move(name);
    mValue.clear();
}

void XmlReader::ParseEndTag()
{
    Expect("</");
    std::u32string name = ReadName();
    SkipSpace();
    Expect(">");
    if (mOpen.empty() || mOpen.back() != name)
        Fail(kXmlErrEndTagMismatch);
    // An element ends in the entity text it started in.
    if (!mSources.empty() && mOpen.size() <= mSources.back().openDepth)
        Fail(kXmlErrSyntax);
    // Reached only for an element opened in the text now being read. If one element was open when
    // an entity was pushed, an end tag at the start of its text finds size 1 against depth 1 and
    // is refused.
    mOpen.pop_back();
    mName = std::move(name);
    mValue.clear();
}

bool XmlReader::ReadReferenceInContent()
{
    if (Peek(1) == '#') {
        // Added as data, so "&#60;" yields a "<" that cannot open a tag.
        AppendLimited(mValue, ReadCharReference());
        return true;
    }
    const std::u32string name = ReadReferenceName();
    if (const Entity* e = FindEntity(name, false)) {
        // False tells ReadContent to report the entity by the name left in mName. An unparsed
        // entity goes on to PushEntity, which refuses it.
        if (e->external && !e->unparsed) {
            mName = name;
            return false;
        }
        // Nothing is added to mValue here: the entity's text is read next as content and may hold
        // elements.
        PushEntity(*e, false);
    } else if (char32_t p = FindPredefined(name)) {
        AppendLimited(mValue, p);
    } else {
        Fail(kXmlErrUndeclaredEntity);
    }
    return true;
}

// Content of an element: merges character data, references, CDATA sections
// (comments and processing instructions are passed over) into one text
// event; returns a start or end of element when no text is waiting.
int XmlReader::ReadContent()
{
    mValue.clear();
    for (;;) {
        const char32_t c = Peek();
        // Leaving an entity keeps mValue, so the text before, inside and after it merges. The end
        // of the file is an error because the root element is still open.
        if (c == kEnd) {
            if (mSources.empty())
                Fail(kXmlErrUnexpectedEnd);
            PopEntity();
            continue;
        }
        if (c == '<') {
            if (Looking("<!--")) {
                SkipComment();
                continue;
            }
            if (Looking("<![CDATA[")) {
                Expect("<![CDATA[");
                while (!Looking("]]>"))
                    AppendLimited(mValue, Get());
                Expect("]]>");
                continue;
            }
            if (Looking("<?")) {
                SkipProcessingInstruction();
                continue;
            }
            // The "<" is not consumed, so the next call starts with the tag. For
            // "a<!--x-->b&amp;c</p>" this call returns the text "ab&c" and the next one the end of
            // p.
            if (!mValue.empty())
                return kXmlEventText;
            if (Peek(1) == '/') {
                ParseEndTag();
                if (mOpen.empty())
                    mPhase = Phase::Epilog;
                return kXmlEventEndElement;
            }
            // Comments and CDATA sections were handled above; no other "<!" may stand in content.
            if (Peek(1) == '!')
                Fail(kXmlErrSyntax);
            ParseStartTag();
            return kXmlEventStartElement;
        }
        if (c == '&') {
            if (!ReadReferenceInContent()) {
                mValue.clear();
                // The entity's text is not loaded, so parsing cannot go on: the next parsing call
                // of Next fails with code 20507.
                mExternalReferenced = true;
                return kXmlEventExternalReference;
            }
            continue;
        }
        if (c == ']' && Looking("]]>"))
            Fail(kXmlErrSyntax);
        AppendLimited(mValue, Get());
    }
}

int XmlReader::Next()
{
    // Repeats the last event and leaves mName and mValue alone.
    if (mPushedBack) {
        mPushedBack = false;
        return mEvent;
    }
    if (mExternalReferenced)
        Fail(kXmlErrExternalEntity);
    // Delivers the oldest waiting declaration, so events keep the order of the document. For a
    // SYSTEM entity the public identifier comes out empty.
    auto announce = [this] {
        ExternalDeclaration d = std::move(mExternalDeclared.front());
        mExternalDeclared.erase(mExternalDeclared.begin());
        mSystemLiteral = std::move(d.systemLiteral);
        mPublicId = std::move(d.publicId);
        mName.clear();
        mValue.clear();
        return mEvent = d.hasPublicId ? kXmlEventExternalPublic : kXmlEventExternalSystem;
    };
    if (!mExternalDeclared.empty())
        return announce();
    // <a b="1"/> gives the start of a, the attribute b and the end of a in three calls, and only
    // the first of them reads input.
    if (mNextAttribute < mAttributes.size()) {
        mName = mAttributes[mNextAttribute].first;
        mValue = mAttributes[mNextAttribute].second;
        ++mNextAttribute;
        return mEvent = kXmlEventAttribute;
    }
    if (mEmptyElementPending) {
        mEmptyElementPending = false;
        // The name is copied before the pop, which destroys the string in mOpen.
        mName = mOpen.back();
        mValue.clear();
        mOpen.pop_back();
        if (mOpen.empty())
            mPhase = Phase::Epilog;
        return mEvent = kXmlEventEndElement;
    }
    mAttributes.clear();
    mNextAttribute = 0;
    switch (mPhase) {
    case Phase::Start:
        ParseXmlDeclaration();
        mPhase = Phase::Prolog;
        [[fallthrough]];
    case Phase::Prolog: {
        for (;;) {
            if (ParseMisc())
                continue;
            if (!mDoctypeSeen && Looking("<!DOCTYPE")) {
                ParseDoctype();
                // Set before the return below, because the next calls come back to this loop and
                // must not expect the DOCTYPE again. A second one then fails as a syntax error
                // further down.
                mDoctypeSeen = true;
                if (!mExternalDeclared.empty())
                    return announce();
                continue;
            }
            break;
        }
        if (SourceAtEnd()) {
            // A document of a prolog alone ends here.
            mPhase = Phase::Done;
            return mEvent = kXmlEventEndOfDocument;
        }
        // Refuses text before the root element, as well as an end tag or any leftover "<!".
        if (Peek() != '<' || !IsNameStart(Peek(1)))
            Fail(kXmlErrSyntax);
        mPhase = Phase::Content;
        ParseStartTag();
        return mEvent = kXmlEventStartElement;
    }
    case Phase::Content:
        return mEvent = ReadContent();
    case Phase::Epilog:
        // Only white space, comments and processing instructions may follow the root element, so a
        // second root fails.
        while (ParseMisc()) {
        }
        if (!SourceAtEnd())
            Fail(kXmlErrSyntax);
        mPhase = Phase::Done;
        [[fallthrough]];
    case Phase::Done:
        mName.clear();
        mValue.clear();
        return mEvent = kXmlEventEndOfDocument;
    }
    return mEvent = kXmlEventEndOfDocument;
}

int XmlReader::SkipElement()
{
    // Expects that the start event of the element was just returned. For an element holding one
    // child, the depth goes 1, 2, 1, 0 and the element's own end event is consumed. Attributes and
    // text pass unseen.
    int depth = 1;
    while (depth > 0) {
        const int e = Next();
        if (e == kXmlEventEndOfDocument)
            break;
        if (e == kXmlEventStartElement)
            ++depth;
        else if (e == kXmlEventEndElement)
            --depth;
    }
    return 0;
}

bool XmlReader::NextChildElement()
{
    for (;;) {
        // Passes over attributes and text. The caller must have read the previous child to its
        // end, for example with SkipElement, or that child's end event is taken for the parent's.
        const int e = Next();
        if (e == kXmlEventStartElement)
            return true;
        if (e == kXmlEventEndElement || e == kXmlEventEndOfDocument)
            return false;
    }
}

std::string XmlValueToText(const std::u32string& value)
{
    std::string out;
    out.reserve(value.size());
    for (char32_t c : value) {
        // One character outside ASCII empties the whole result, so callers get either the exact
        // text or nothing.
        if (c >= 128)
            return {};
        out.push_back(static_cast<char>(c));
    }
    return out;
}

bool XmlNameEquals(const std::u32string& name, const char* text)
{
    if (!text)
        return false;
    const size_t n = std::strlen(text);
    if (n != name.size())
        return false;
    // Compares one byte with one code point, so the text should be ASCII. A byte E9 matches
    // U+00E9, but the UTF-8 form of that character does not.
    for (size_t i = 0; i < n; ++i)
        if (name[i] != static_cast<unsigned char>(text[i]))
            return false;
    return true;
}

std::string XmlCodePointsToUtf8(const std::u32string& text)
{
    return Utf16ToUtf8(CodePointsToUtf16(text));
}

void XmlReader::Restart()
{
    // The sources go first because they point into the tables cleared next. The input, the held
    // character and the lookahead are left alone, so reading goes on from where it stands.
    mSources.clear();
    mGeneral.clear();
    mParameter.clear();
    mExpanded = 0;
    mPhase = Phase::Start;
    mEvent = -1;
    mPushedBack = false;
    mName.clear();
    mValue.clear();
    mOpen.clear();
    mAttributes.clear();
    mNextAttribute = 0;
    mEmptyElementPending = false;
    mDoctypeSeen = false;
    mExternalDeclared.clear();
    mSystemLiteral.clear();
    mPublicId.clear();
    mExternalReferenced = false;
}

std::string XmlUtf16ToText(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    // Meant for display, not for round trips: everything from 127 up becomes "?", and a surrogate
    // pair becomes two.
    for (char16_t u : text)
        out.push_back(u < 127 ? static_cast<char>(u) : '?');
    return out;
}
