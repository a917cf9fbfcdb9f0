#pragma once
// Failures of a command that reach its handler as exceptions: their text,
// and the report that shows them to the user and keeps them in the log.
#include <exception>
#include <string>

// A readable description of a caught exception: the text of a standard
// exception, "error <n>" of the program's integer codes (with the
// four characters of a four-character code).
std::string DescribeException(std::exception_ptr error);

// The writer of the program's error log (the application installs it; none:
// nothing is logged).
using ErrorLogWriter = void (*)(const std::string& text);
void SetErrorLogWriter(ErrorLogWriter writer);
// Writes one entry to the error log (nothing without a writer). Never throws.
void WriteErrorLog(const std::string& text);

// Writes "<what>: <description>" to the error log and shows it in a message
// box with the stop icon. Never throws.
void ReportCommandFailure(const std::string& what, std::exception_ptr error);
