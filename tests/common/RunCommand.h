#pragma once
// Runs a shell command for the tests that compare with outside tools.

#include <cstdio>
#include <string>

#include <sys/wait.h>

namespace pmtest
{
// Runs a shell command; its standard output is appended to output (when
// given). Answers the exit status, or -1 when the command could not run or
// did not exit.
inline int RunCommand(const std::string& command, std::string* output = nullptr)
{
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr)
        return -1;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        if (output != nullptr)
            output->append(buffer, n);
    const int rc = ::pclose(p);
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The standard output of a shell command (empty when it could not run).
inline std::string CommandOutput(const std::string& command)
{
    std::string output;
    RunCommand(command, &output);
    return output;
}
} // namespace pmtest
