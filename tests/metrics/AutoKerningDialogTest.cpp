// The Automatic Kerning Generation dialog: the pair lists of the data
// folders (the user's list of a name wins), what the target combo offers with
// and without a current pair and lists, and the result it reports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fontdoc/CFontDocumentEditing.h"
#include "metrics/DAKG.h"
#include "outline/font/FindDataFile.h"
#include "platform/CComboBox.h"
#include "tests/common/WindowTestSupport.h"

namespace fs = std::filesystem;

namespace
{
// Runs the kerning dialog with a modal hook in the user's place. The hook checks the controls,
// sends the focus and click commands a user would cause, and presses OK; the test then reads the
// outcome from the SAutoKerningChoice it passed in. Data folders and the modal hook are
// process-wide state, so SetUp saves the folders and TearDown puts them back and clears the hook.
// The hook must be set before RunAutoKerningDialog is called. Files go under a directory named
// after the process id, which keeps parallel runs apart.
class AutoKerningDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        mDir = fs::temp_directory_path() / ("pm_dakg_" + std::to_string(::getpid()));
        fs::remove_all(mDir);
        mSaved = GetDataFolders();
    }
    void TearDown() override
    {
        CDialog::SetModalHook(nullptr);
        SetDataFolders(mSaved);
        fs::remove_all(mDir);
    }
    void Write(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // The id must belong to a combo box of the dialog, since the result of the cast is
    // dereferenced as it is.
    static CComboBox& Combo(CDialog& d, UINT id) { return *dynamic_cast<CComboBox*>(d.GetDlgItem(id)); }
    fs::path mDir;
    std::vector<fs::path> mSaved;
};

TEST_F(AutoKerningDialog, TheUsersListWinsAndIsTheFirstOffer)
{
    const fs::path sharedUser = mDir / "su", appUser = mDir / "au", sharedMachine = mDir / "sm",
                   appMachine = mDir / "am";
    // Both files start with the line "Latin" but have different file names. The one entry counted
    // in the hook therefore shows that lists are matched by the name inside the file, and the path
    // checked at the end shows which of the two was kept.
    Write(appMachine / "kerning" / "latin.txt", "Latin\nAV\n");
    Write(sharedUser / "kerning" / "mine.txt", "Latin\nAW\n");
    SetDataFolders(DataFolderOrder(sharedUser, appUser, sharedMachine, appMachine));
    SAutoKerningChoice choice;
    choice.averageWidth = 0;
    CDialog::SetModalHook([](CDialog& d) {
        EXPECT_EQ("Automatic Kerning Generation", d.GetWindowText());
        EXPECT_EQ(2, Combo(d, 1243).GetCount()); // no current pair
        EXPECT_EQ(1, Combo(d, 1243).GetCurSel());
        EXPECT_EQ(1, Combo(d, 1708).GetCount());
        EXPECT_TRUE(d.GetDlgItem(1708)->IsWindowEnabled());
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(d.GetDlgItemWidget(IDOK)));
    });
    ASSERT_TRUE(RunAutoKerningDialog(choice));
    EXPECT_EQ(SAutoKerningChoice::kList, choice.scope);
    EXPECT_EQ((sharedUser / "kerning" / "mine.txt").string(), choice.listFile);
    EXPECT_EQ(50, choice.spacing); // base 0 taken as 500, "Medium"
    EXPECT_EQ(1024, choice.maxPairs);
    EXPECT_EQ(10, choice.smallestKern);
}

TEST_F(AutoKerningDialog, WithoutListsOrWithACurrentPair)
{
    SetDataFolders({mDir / "none"});
    SAutoKerningChoice choice;
    choice.averageWidth = 100;
    CDialog::SetModalHook([](CDialog& d) {
        EXPECT_EQ(1, Combo(d, 1243).GetCount());
        EXPECT_FALSE(d.GetDlgItem(1708)->IsWindowEnabled());
        // The percent edit's focus keeps existing kerning within it.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(1609, EN_SETFOCUS), LPARAM(d.GetDlgItemWidget(1609)));
        d.SetDlgItemText(1609, "150");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(d.GetDlgItemWidget(IDOK)));
    });
    ASSERT_TRUE(RunAutoKerningDialog(choice));
    EXPECT_EQ(SAutoKerningChoice::kString, choice.scope);
    // A tenth of the average width 100, the same share that gives 50 from the fallback of 500 in
    // the test above.
    EXPECT_EQ(10, choice.spacing);
    EXPECT_DOUBLE_EQ(150.0, choice.tolerance);
    // The percentage is static and outlives the dialog, so it is set to a known value before the
    // second run.
    DAKG::s_keepPercent = 10;

    // The same choice object goes into the second run, so it still has average width 100 and
    // carries whatever the first run stored in it.
    choice.currentPairOffered = true;
    CDialog::SetModalHook([](CDialog& d) {
        EXPECT_EQ(2, Combo(d, 1243).GetCount());
        EXPECT_EQ(0, Combo(d, 1243).GetCurSel());
        d.SendMessage(WM_COMMAND, MAKEWPARAM(1606, EN_SETFOCUS), LPARAM(d.GetDlgItemWidget(1606)));
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(d.GetDlgItemWidget(IDOK)));
    });
    ASSERT_TRUE(RunAutoKerningDialog(choice));
    EXPECT_EQ(SAutoKerningChoice::kCurrentPair, choice.scope);
    EXPECT_EQ(40, choice.spacing); // "Custom"
}
} // namespace
