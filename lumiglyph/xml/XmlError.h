#pragma once
// The exception of the XML library and the Lumiglyph readers: a numeric code
// and the position where it arose (line 0 and column -1 from the scanner,
// -1 and -1 elsewhere). The code alone identifies the failure.
#include <cstddef>
#include <cstdint>

namespace lg {

// A range of codes and their message texts, registered process-wide.
struct MessagePair
{
    int32_t code;
    const char* text; // static text
};

// At most kMaxMessageRanges ranges; false when the table is full or the
// range is empty. The pairs are copied; their texts must stay.
constexpr size_t kMaxMessageRanges = 64;
bool RegisterMessages(int32_t first, int32_t last, const MessagePair* pairs, size_t count);
void ClearMessages();
// The message of a code from the first registered range that encloses it;
// null for codes of no range, codes without a pair and codes up to 0.
const char* LookupMessage(int32_t code);

class error
{
public:
    explicit error(int32_t c, int32_t l = -1, int32_t col = -1)
        : code(c), line(l), column(col), message(LookupMessage(c))
    {
    }

    int32_t code;
    int32_t line;
    int32_t column;
    const char* message;
};

} // namespace lg

// Registers the messages of the XML library's codes (once per process).
void RegisterXmlMessages();

// Codes carried by lg::error.
enum : int32_t
{
    kXmlErrInputEndedInCharacter = 257,
    kXmlErrShortTransfer = 258,
    kXmlErrCannotOpen = 261,
    kXmlErrBadByte = 263,
    kXmlErrUnexpectedEnd = 1283,
    kXmlErrSyntax = 1284,
    kXmlErrSpaceExpected = 1285,
    kXmlErrNameExpected = 1287,
    kXmlErrQuoteExpected = 1288,
    kXmlErrLessThanInAttribute = 1289,
    kXmlErrParameterEntityTwice = 8215,
    kXmlErrGeneralEntityTwice = 8216,
    kXmlErrUndeclaredEntity = 8218,
    kXmlErrMalformedReference = 20490,
    kXmlErrHexReferenceEnd = 20491,
    kXmlErrDecimalReferenceEnd = 20492,
    kXmlErrReferenceStart = 20493,
    kXmlErrLiteralQuote = 20494,
    kXmlErrPublicIdCharacter = 20495,
    kXmlErrCommentStart = 20496,
    kXmlErrReservedTarget = 20497,
    kXmlErrEmptyVersion = 20498,
    kXmlErrEncodingNameStart = 20499,
    kXmlErrVersion = 20500,
    kXmlErrEncodingName = 20501,
    kXmlErrEndTagMismatch = 20502,
    // Limits of this reader on hostile input.
    kXmlErrNestingTooDeep = 20503,
    kXmlErrEntityExpansion = 20504,
    kXmlErrCharacterNotAllowed = 20505,
    kXmlErrDuplicateAttribute = 20506,
    kXmlErrExternalEntity = 20507,
};

// Plain integers thrown besides lg::error.
enum : int
{
    kXmlThrowTooShort = -1,  // a document of fewer than five bytes
    kXmlThrowBadIndex = -2,  // an array index out of range
};
