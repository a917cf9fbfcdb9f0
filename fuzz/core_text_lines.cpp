// Hostile text through the line reader, the tokenizer and the number parser.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "core/LHandleStream.h"
#include "core/STokenList.h"
#include "core/TextUtilities.h"

// The same bytes are read twice: first as stream lines that are split, parsed and rejoined, then
// through a standard stream into a fixed buffer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    LHandleStream s;
    s.WriteBlock(data, static_cast<int32_t>(size));
    s.SetPosition(0);
    int32_t count = 0;
    const char* delimiters[] = {" +", ",", "-", "\t ,+"};
    int which = 0;
    ReadStreamLines(
        s,
        [&](char* line, int32_t length, int32_t number) {
            // Line numbers start at 1. The text may measure shorter than its length when it holds
            // a zero byte.
            if (number < 1 || static_cast<int32_t>(std::strlen(line)) > length)
                std::abort();
            STokenList list;
            // Successive lines cycle through the four delimiter sets. A line of two commas has at
            // most three tokens, hence the bound of length + 1.
            int32_t n = SplitTokens(delimiters[which++ & 3], line, length, list);
            if (n > length + 1)
                std::abort();
            for (int32_t i = 0; i < list.GetCount(); ++i) {
                const char* end = nullptr;
                ParseSignedInteger(list[i], &end, 16);
                ParseShortInteger(list[i], &end, 8);
            }
            DropTokens(1, list);
            // Tokens were at least one delimiter apart, so joining them with single spaces cannot
            // outgrow the line.
            int32_t joined = 0;
            JoinTokens(' ', &joined, list);
            if (joined > length)
                std::abort();
            return 0;
        },
        &count);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    // One byte more than the limit of 64 leaves room for a terminator.
    char buf[65];
    for (int i = 0; i < 10000 && in.good(); ++i)
        if (ReadTextLine(in, buf, 64) > 64)
            std::abort();
    return 0;
}
