/*
 * Keeps one process-wide table of code ranges and their message texts, guarded by a mutex.
 * RegisterMessages appends a range, LookupMessage searches the ranges in the order they were
 * added, and ClearMessages empties the table. The constructor of lg::error does the lookup, so an
 * error built before RegisterXmlMessages has run carries a null message even for a known code. The
 * table hands out the callers' own text pointers, so a message outlives both the lock and a
 * cleared table.
 */
#include "lumiglyph/xml/XmlError.h"

#include <iterator>
#include <mutex>
#include <vector>

namespace lg {
namespace {

// Both ends are inclusive, and the pairs need not cover each code between them.
struct MessageRange
{
    int32_t first, last;
    std::vector<MessagePair> pairs;
};

struct Registry
{
    std::mutex lock;
    std::vector<MessageRange> ranges;
};

// The function-local static is built on first use, and C++ makes that construction thread-safe, so
// static initialisers elsewhere can register messages too.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

bool RegisterMessages(int32_t first, int32_t last, const MessagePair* pairs, size_t count)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    // The count is checked under the lock, so two threads cannot both take the last free slot. A
    // null array is accepted only with count 0, which registers a range without messages.
    if (first > last || r.ranges.size() >= kMaxMessageRanges || (count > 0 && pairs == nullptr))
        return false;
    r.ranges.push_back({first, last, std::vector<MessagePair>(pairs, pairs + count)});
    return true;
}

void ClearMessages()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.ranges.clear();
}

const char* LookupMessage(int32_t code)
{
    if (code <= 0)
        return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (const MessageRange& range : r.ranges)
        if (range.first <= code && code <= range.last) {
            // The first enclosing range decides. Code 1286 lies in 1283 to 1289 but has no pair,
            // so the search ends with null instead of trying a later range that overlaps.
            for (const MessagePair& p : range.pairs)
                if (p.code == code)
                    return p.text;
            return nullptr;
        }
    return nullptr;
}

} // namespace lg

void RegisterXmlMessages()
{
    static const lg::MessagePair kInput[] = {
        {kXmlErrInputEndedInCharacter, "the file ends inside a character"},
        {kXmlErrShortTransfer, "the file could not be read or written whole"},
        {kXmlErrCannotOpen, "the file cannot be opened"},
        {kXmlErrBadByte, "a byte that its encoding does not allow"},
    };
    static const lg::MessagePair kScanner[] = {
        {kXmlErrUnexpectedEnd, "the XML ends too early"},
        {kXmlErrSyntax, "an XML syntax error"},
        {kXmlErrSpaceExpected, "white space expected"},
        {kXmlErrNameExpected, "a name expected"},
        {kXmlErrQuoteExpected, "a quote expected"},
        {kXmlErrLessThanInAttribute, "a \"<\" inside an attribute value"},
    };
    static const lg::MessagePair kEntities[] = {
        {kXmlErrParameterEntityTwice, "a parameter entity declared twice"},
        {kXmlErrGeneralEntityTwice, "an entity declared twice"},
        {kXmlErrUndeclaredEntity, "a reference to an undeclared entity"},
    };
    static const lg::MessagePair kGrammar[] = {
        {kXmlErrMalformedReference, "a malformed reference or comment"},
        {kXmlErrHexReferenceEnd, "a character reference not ended by \";\""},
        {kXmlErrDecimalReferenceEnd, "a character reference not ended by \";\""},
        {kXmlErrReferenceStart, "a malformed reference"},
        {kXmlErrLiteralQuote, "a quote expected around a literal"},
        {kXmlErrPublicIdCharacter, "a character not allowed in a public identifier"},
        {kXmlErrCommentStart, "a malformed comment"},
        {kXmlErrReservedTarget, "a reserved processing-instruction target"},
        {kXmlErrEmptyVersion, "an empty XML version"},
        {kXmlErrEncodingNameStart, "a malformed encoding name"},
        {kXmlErrVersion, "an XML version other than 1.0"},
        {kXmlErrEncodingName, "an encoding that is not supported"},
        {kXmlErrEndTagMismatch, "an end tag that does not match its element"},
        {kXmlErrNestingTooDeep, "elements nested too deeply"},
        {kXmlErrEntityExpansion, "entities that expand too far or refer to themselves"},
        {kXmlErrCharacterNotAllowed, "a character that XML does not allow"},
        {kXmlErrDuplicateAttribute, "an attribute given twice"},
        {kXmlErrExternalEntity, "a reference to an external entity, which is not loaded"},
    };
    static std::once_flag once;
    // The lambda can name the arrays without capturing them because they are static.
    std::call_once(once, [] {
        // Each call names the lowest and highest code of its array, here 257 and 263. A code added
        // beyond these ends is found only if the bounds are widened with it.
        lg::RegisterMessages(kXmlErrInputEndedInCharacter, kXmlErrBadByte, kInput, std::size(kInput));
        lg::RegisterMessages(kXmlErrUnexpectedEnd, kXmlErrLessThanInAttribute, kScanner, std::size(kScanner));
        lg::RegisterMessages(kXmlErrParameterEntityTwice, kXmlErrUndeclaredEntity, kEntities, std::size(kEntities));
        lg::RegisterMessages(kXmlErrMalformedReference, kXmlErrExternalEntity, kGrammar, std::size(kGrammar));
    });
}
