#pragma once
// The toolkit's own options on a command line, told apart from the
// program's arguments before the toolkit has read them.
#include <string>
#include <vector>

struct SToolkitSplit
{
    std::vector<std::string> program; // the program's own arguments, in order
    std::string platform;             // the platform asked for ("-platform name"), else empty
};

// Splits the arguments after the program name: the toolkit's options
// ("-platform name", "--style=name", "-reverse", ...) with their values go,
// the rest stays.
SToolkitSplit SplitToolkitOptions(const std::vector<std::string>& args);
