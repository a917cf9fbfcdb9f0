/*
 * Turns a caught exception into text and hands it to an installable log writer and a message box.
 * ReportCommandFailure does both, while WriteErrorLog only logs; each swallows what is thrown
 * meanwhile.
 */
#include "core/CommandFailure.h"

#include <atomic>
#include <cstdint>
#include <new>

#include "core/AppServices.h"

namespace
{
// Each use loads the pointer once, so the null test and the call see the same writer even if
// another thread replaces it.
std::atomic<ErrorLogWriter> gLogWriter{nullptr};

// "error <n>", with the characters of a four-character code when each is printable.
std::string DescribeCode(int64_t code)
{
    std::string text = "error " + std::to_string(code);
    // Only the low 32 bits are tried as characters: 0x61737274 gives "error 1634955892 ('asrt')",
    // while -19 starts with byte 0xFF and stays "error -19".
    const uint32_t u = static_cast<uint32_t>(code);
    std::string chars;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((u >> shift) & 0xFF);
        if (c < 0x20 || c > 0x7E)
            return text;
        chars += c;
    }
    return text + " ('" + chars + "')";
}
} // namespace

std::string DescribeException(std::exception_ptr error)
{
    if (!error)
        return "unknown error";
    // bad_alloc must come before its base std::exception. Thrown integers match a handler only by
    // exact type, hence one for each width.
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "not enough memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (int16_t code) {
        return DescribeCode(code);
    } catch (int32_t code) {
        return DescribeCode(code);
    } catch (int64_t code) {
        return DescribeCode(code);
    } catch (uint32_t code) {
        return DescribeCode(code);
    } catch (...) {
        return "unknown error";
    }
}

void SetErrorLogWriter(ErrorLogWriter writer) { gLogWriter.store(writer); }

void WriteErrorLog(const std::string& text)
{
    try {
        if (ErrorLogWriter writer = gLogWriter.load())
            writer(text);
    } catch (...) {
        // A log that cannot be written must not end the program.
    }
}

void ReportCommandFailure(const std::string& what, std::exception_ptr error)
{
    try {
        const std::string text = what + ": " + DescribeException(error);
        if (ErrorLogWriter writer = gLogWriter.load())
            writer(text);
        ShowMessageBox(0, text, kStrCaption, kMbOk | kMbIconStop);
    } catch (...) {
        // A report that fails must not end the program.
    }
}
