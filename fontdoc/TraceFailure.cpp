/*
 * Builds the message around kMaxSmoothTraceExtent, so the size it quotes follows the tracer's own
 * constant, and shows that same text in a box.
 */
#include "fontdoc/TraceFailure.h"

#include "core/AppServices.h"
#include "outline/bridge/COutlineContour.h"

std::string TraceFailureText()
{
    return "The image cannot be traced: it is too large (at most " + std::to_string(kMaxSmoothTraceExtent) +
           " pixels across) or there is not enough memory. The outline was left as it was.";
}

void ReportTraceFailure() { ShowMessageBox(0, TraceFailureText(), kStrCaption, kMbOk | kMbIconStop); }
