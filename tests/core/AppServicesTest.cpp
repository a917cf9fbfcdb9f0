/*
 * Checks that the free functions forward to whichever IAppServices object is installed, and that a
 * quiet default answers when none is. SetAppServices swaps the object and hands back the previous
 * one, with null for the default, so a test that installs a local must remove it before it
 * returns.
 */
#include "core/AppServices.h"

#include <gtest/gtest.h>

namespace {

class RecordingServices : public IAppServices
{
public:
    int ShowMessageBox(int, const std::string& text, int, int) override
    {
        lastText = text;
        return kIdYes;
    }
    // The comparison gives 1 for a step message, which tells this answer apart from the quiet 0.
    intptr_t SendProgressMessage(int code, intptr_t) override { return code == kProgressStep; }
    int RunSaveCloseDialog(int, const std::string&) override { return kIdOk; }
    std::string lastText;
};

} // namespace

TEST(AppServices, QuietServicesDeclineQuestions)
{
    EXPECT_EQ(ShowMessageBox(0, "Keep?", kStrCaption, kMbYesNo | kMbIconQuestion), kIdNo);
    EXPECT_EQ(ShowMessageBox(0, "Save?", kStrCaption, kMbYesNoCancel), kIdCancel);
    EXPECT_EQ(ShowMessageBox(0, "Done.", kStrCaption, kMbIconInformation), kIdOk);
    EXPECT_EQ(SendProgressMessage(kProgressStep, 1), 0);
    EXPECT_EQ(AppServices().RunSaveCloseDialog(0, "a.pqb"), kIdCancel);
}

TEST(AppServices, InstalledServicesAnswerUntilRemoved)
{
    RecordingServices rec;
    EXPECT_EQ(SetAppServices(&rec), nullptr);
    EXPECT_EQ(ShowMessageBox(0, "Replace?", kStrCaption, kMbYesNo), kIdYes);
    EXPECT_EQ(rec.lastText, "Replace?");
    EXPECT_EQ(SendProgressMessage(kProgressStep, 3), 1);
    EXPECT_EQ(SetAppServices(nullptr), &rec);
    EXPECT_EQ(ShowMessageBox(0, "Replace?", kStrCaption, kMbYesNo), kIdNo);
}
