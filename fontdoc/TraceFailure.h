#pragma once
// The message of a smooth trace that could not run (a bitmap past the
// tracer's size limits, or not enough memory): the image windows and the
// font windows show the same words, once per command.
#include <string>

std::string TraceFailureText();
// Shows TraceFailureText in the program's message box with the stop icon.
void ReportTraceFailure();
