/*
 * Reports a failed undo by building one text, with the exception's description if there is one,
 * and logging it before the box is shown, so the log entry does not depend on the box.
 */
#include "fontdoc/TOperationList.h"

#include <string>

#include "core/AppServices.h"
#include "core/CommandFailure.h"

void ReportUndoFailure(std::exception_ptr error)
{
    try
    {
        std::string text = "The last change could not be undone";
        if (error)
            text += " (" + DescribeException(error) + ")";
        text += ". It is still in effect, and Undo can be tried again.";
        WriteErrorLog(text);
        ShowMessageBox(0, text, kStrCaption, kMbOk | kMbIconStop);
    }
    catch (...)
    {
        // A report that fails must not end the program.
    }
}
