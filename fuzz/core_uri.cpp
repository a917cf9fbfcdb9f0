// Parses, resolves, simplifies and formats hostile URI texts.
#include "core/StURI.h"

#include <cstdint>
#include <string>

// The first newline divides the input into a reference and a base; without one, the whole input is
// the reference and a fixed project path is the base. Most results are dropped, as those calls
// need only survive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string all(reinterpret_cast<const char*>(data), size);
    const size_t split = all.find('\n');
    const std::string reference = all.substr(0, split);
    const std::string base = split == std::string::npos ? std::string("/Proj/p.fnp") : all.substr(split + 1);

    StURI uri(reference, false);
    std::string out;
    uri.ToString(out);
    char buffer[300];
    // A text longer than the buffer exercises the size limit.
    uri.Format(buffer, sizeof buffer);
    uri.ResolveAgainstPath(base);
    uri.ToString(out);
    uri.ToURIString();
    StURI other(base, false);
    uri.ResolveAgainst(other);
    SimplifyURI(reference);
    UnescapeURIText(reference);
    if (EscapeURIText(reference, 259).size() > 259)
        __builtin_trap();
    // An escaped path unescapes to itself with "/" for "\".
    const std::string escaped = EscapeURIText(reference, static_cast<size_t>(-1));
    // Texts with a zero byte are left out of the round trip; otherwise a\b must come back as a/b.
    if (reference.find('\0') == std::string::npos) {
        std::string expected = reference;
        for (char& c : expected)
            if (c == '\\')
                c = '/';
        if (UnescapeURIText(escaped) != expected)
            __builtin_trap();
    }
    ColonPathToURIPath(reference, 300);
    MakeRelativeURI(base, reference);
    return 0;
}
