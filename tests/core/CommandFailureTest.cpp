#include "core/CommandFailure.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/AppServices.h"
#include "core/Errors.h"

namespace
{
// Throws and catches its argument to get an exception pointer, so the exact type E, down to
// int16_t or int32_t, decides which description is chosen.
template <typename E>
std::exception_ptr Caught(E e)
{
    try {
        throw e;
    } catch (...) {
        return std::current_exception();
    }
}

TEST(CommandFailure, DescribesEveryKindOfException)
{
    EXPECT_EQ(DescribeException(Caught(std::runtime_error("disk full"))), "disk full");
    EXPECT_EQ(DescribeException(Caught(std::bad_alloc())), "not enough memory");
    EXPECT_EQ(DescribeException(Caught(int32_t(kErrArrayGrow))), "error 2005");
    // 1852402768 is 0x6E696C50, the bytes of "nilP", so the characters are shown too. The code
    // 2005 above gets its number only.
    EXPECT_EQ(DescribeException(Caught(int32_t(kErrNilPointer))), "error 1852402768 ('nilP')");
    EXPECT_EQ(DescribeException(Caught(int16_t(kErrRead))), "error -19");
    EXPECT_EQ(DescribeException(Caught(3.5)), "unknown error");
    EXPECT_EQ(DescribeException(nullptr), "unknown error");
}

TEST(CommandFailure, ReportGoesToTheLogAndAMessageBox)
{
    struct Services : IAppServices {
        std::vector<std::string> shown, logged;
        int style = 0;
        int ShowMessageBox(int, const std::string& text, int, int s) override
        {
            shown.push_back(text);
            style = s;
            return kIdOk;
        }
        intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
        int RunSaveCloseDialog(int, const std::string&) override { return kIdCancel; }
    } services;
    // Static, so that the lambda can reach it without a capture.
    static std::vector<std::string>* logged = nullptr;
    logged = &services.logged;
    SetErrorLogWriter([](const std::string& text) { logged->push_back(text); });
    IAppServices* previous = SetAppServices(&services);
    ReportCommandFailure("The command could not be completed", Caught(std::runtime_error("bad glyph")));
    // Both settings are undone before the local objects they lead to go out of scope.
    SetAppServices(previous);
    SetErrorLogWriter(nullptr);
    const std::vector<std::string> expected{"The command could not be completed: bad glyph"};
    EXPECT_EQ(services.shown, expected);
    EXPECT_EQ(services.logged, expected);
    EXPECT_EQ(services.style, kMbOk | kMbIconStop);
}
} // namespace
