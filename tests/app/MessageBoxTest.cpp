// Message boxes: text splitting, buttons and icons by style, answers, and
// the save-and-close question.
#include <functional>

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "tests/app/ShownPictures.h"
#include "app/CMsgDlg.h"
#include "app/CSaveCloseDlg.h"
#include "app/MessageBoxes.h"
#include "app/Resources.h"
#include "core/AppServices.h"
#include "core/LHandleStream.h"

namespace {

// A snapshot copied out of a dialog while the modal hook runs, so that a test can check it after
// the box has closed and its widgets are out of reach. RunWithHook fills it; the defaults are what
// a test sees when no dialog reached the hook.
struct Seen
{
    std::vector<std::string> visibleButtons; // left to right
    std::string title;
    std::string message;
    std::string question;
    bool questionVisible = false;
    // Read only from a CMsgDlg. The tests below expect 0 when the box has a question line and a
    // positive value when it has none.
    int questionShift = 0;
    std::string iconFault; // what the icon control lacks of the message's icon
};

// Runs fn with a modal hook that records the dialog and presses a button.
Seen RunWithHook(UINT press, const std::function<void()>& fn)
{
    Seen seen;
    CDialog::SetModalHook([&](CDialog& dlg) {
        auto* msg = dynamic_cast<CMsgDlg*>(&dlg);
        std::vector<QPushButton*> buttons;
        // isHidden tells whether a button was switched off itself. isVisible would be false for
        // all of them here, because the dialog is not shown until further down.
        for (UINT id : {6u, 7u, 1u, 2u})
            if (auto* b = qobject_cast<QPushButton*>(dlg.GetDlgItemWidget(id)); b && !b->isHidden())
                buttons.push_back(b);
        // Sorting by x gives the order on screen, whatever order the ids were looked up in, so the
        // tests can compare the labels as a row.
        std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
        for (QPushButton* b : buttons)
            seen.visibleButtons.push_back(b->text().toStdString());
        seen.title = dlg.GetWindowText();
        seen.message = dlg.GetDlgItemText(1413);
        seen.question = dlg.GetDlgItemText(1526);
        if (QWidget* q = dlg.GetDlgItemWidget(1526))
            seen.questionVisible = !q->isHidden();
        if (msg) {
            seen.questionShift = msg->GetQuestionShift();
            // Shown first, so that the icon control is on screen when its picture is compared.
            dlg.GetSafeHwnd()->show();
            seen.iconFault = ShowsPicture(dlg.GetDlgItemWidget(1317), unsigned(msg->iconId));
        }
        // 0xFFFF is no control id but the mark for closing without a button. Other values must
        // name a push button of the dialog; if the cast gives null, this hook closes nothing.
        if (press == 0xFFFF)
            dlg.Dialog()->reject(); // Escape
        else if (auto* b = qobject_cast<QPushButton*>(dlg.GetDlgItemWidget(press)))
            b->click();
    });
    fn();
    // The hook holds references to seen and press, so it must be gone before this function
    // returns; a later dialog would otherwise write into dead locals.
    CDialog::SetModalHook(nullptr);
    return seen;
}

} // namespace

TEST(MessageText, SplitsStatementAndQuestion)
{
    struct Case
    {
        const char* text;
        const char* statement;
        const char* question;
    };
    // The cut falls after the last full stop before the question, and white space around it is
    // dropped: "One. Two.\n\t Three?" gives "One. Two." and "Three?". With no earlier full stop,
    // as in "?", or no question mark, as in "Done.", the whole text stays the statement.
    const Case cases[] = {
        {"You will reset all options to default state, as if you just installed Pixmarque. Do you want to reset all options?",
         "You will reset all options to default state, as if you just installed Pixmarque.",
         "Do you want to reset all options?"},
        {"Replace existing glyphs?", "Replace existing glyphs?", ""},
        {"?", "?", ""},
        {"Done.", "Done.", ""},
        {"One. Two.\n\t Three?", "One. Two.", "Three?"},
        {"Ends with dot.?", "Ends with dot.", "?"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SMessageParts p = SplitMessageText(c.text);
        EXPECT_EQ(p.statement, c.statement) << c.text;
        EXPECT_EQ(p.question, c.question) << c.text;
    }
}

TEST(MessageBox, ButtonsIconsAndAnswers)
{
    // Qt cannot make widgets without an application object, so this comes before the first dialog.
    // The text splitting test above makes no widgets and does without it.
    TestApp();
    struct Case
    {
        int style;
        UINT press;
        std::vector<std::string> buttons;
        int answer;
    };
    // The answer is the id of the button, not its label. A Yes/No box answers 1 and 2, the ids OK
    // and Cancel have, while in Yes/No/Cancel the No button is 7 and 2 means Cancel. Escape
    // answers 2 in each style tried, even for a box with OK alone.
    const Case cases[] = {
        {kMbOk | kMbIconExclamation, 1, {"OK"}, 1},
        {kMbOk, 0xFFFF, {"OK"}, 2},
        {kMbYesNo | kMbIconQuestion, 1, {"Yes", "No"}, 1},
        {kMbYesNo | kMbIconQuestion, 2, {"Yes", "No"}, 2},
        {kMbYesNo, 0xFFFF, {"Yes", "No"}, 2},
        {1, 2, {"OK", "Cancel"}, 2},
        // Yes/No/Cancel shows three buttons so that No can be answered.
        {kMbYesNoCancel, 1, {"Yes", "No", "Cancel"}, 1},
        {kMbYesNoCancel, 7, {"Yes", "No", "Cancel"}, 7},
        {kMbYesNoCancel, 2, {"Yes", "No", "Cancel"}, 2},
        {kMbYesNoCancel, 0xFFFF, {"Yes", "No", "Cancel"}, 2},
    };
    for (const Case& c : cases) {
        // No row expects -1, so a call that assigns no answer fails the comparison.
        int answer = -1;
        Seen s = RunWithHook(c.press, [&] { answer = ShowMessageBoxWindowed(0, "Something happened.", 51566, c.style); });
        EXPECT_EQ(s.visibleButtons, c.buttons) << c.style;
        EXPECT_EQ(answer, c.answer) << c.style << " press " << c.press;
        EXPECT_EQ(s.title, "Pixmarque 3");
    }
}

TEST(MessageBox, IconByStyle)
{
    TestApp();
    struct Case
    {
        int style;
        int icon;
    };
    // A style of 0 still gets a picture: it falls back to 315, the one for the exclamation style,
    // and so does 0x50.
    const Case cases[] = {{kMbIconStop, 428}, {kMbIconQuestion, 427}, {kMbIconInformation, 426},
                          {kMbIconExclamation, 315}, {0, 315}, {0x50, 315}};
    for (const Case& c : cases) {
        // This dialog is never created; it only shows which number the style selects. The box run
        // afterwards checks that the same number reaches the screen.
        CMsgDlg dlg;
        ApplyMessageBoxStyle(dlg, c.style);
        EXPECT_EQ(dlg.iconId, c.icon) << c.style;
        // The icon shown is the program's picture of that number.
        const Seen s = RunWithHook(1, [&] { ShowMessageBoxWindowed(0, "Something happened.", 51566, c.style); });
        EXPECT_EQ(s.iconFault, "") << c.style;
    }
}

TEST(MessageBox, CaptionQuestionLineAndSingleButtonPlace)
{
    TestApp();
    Seen s = RunWithHook(1, [] { ShowMessageBoxWindowed(0, "Plain statement.", 0, kMbOk); });
    EXPECT_EQ(s.title, "Attention!"); // caption id not in the table
    EXPECT_FALSE(s.questionVisible);
    EXPECT_GT(s.questionShift, 0);

    // The same text as the first row of the splitting table, now followed through the box: the
    // part after the full stop must land in the question control, and the layout needs no shift.
    Seen q = RunWithHook(1, [] {
        ShowMessageBoxWindowed(0, "You will reset all options to default state, as if you just installed Pixmarque. "
                                  "Do you want to reset all options?",
                               51566, kMbYesNo | kMbIconQuestion);
    });
    EXPECT_TRUE(q.questionVisible);
    EXPECT_EQ(q.question, "Do you want to reset all options?");
    EXPECT_EQ(q.questionShift, 0);

    // With the second button off, the first stands where the second stood.
    CMsgDlg dlg;
    dlg.message = "x";
    // An empty label is what turns the second button off, and it has to be set before Create lays
    // out the controls.
    dlg.cancelText.clear();
    ASSERT_TRUE(dlg.Create());
    QWidget* ok = dlg.GetDlgItemWidget(1);
    QWidget* cancel = dlg.GetDlgItemWidget(2);
    EXPECT_TRUE(cancel->isHidden());
    // Right edges are compared because the two buttons need not be equally wide.
    EXPECT_EQ(ok->geometry().right(), cancel->geometry().right());
    dlg.DestroyWindow();
}

TEST(MessageBox, AllButtonAndCheckBoxesReadBack)
{
    TestApp();
    RegisterAppDialogTemplates();
    CMsgDlg dlg(nullptr, 1482);
    // These fields are input and must be set before DoModal; check1 is output and is read after
    // it.
    dlg.showAllButton = true;
    dlg.check1Text = "Remember";
    CDialog::SetModalHook([](CDialog& d) {
        // The box is ticked before the button is pressed, since the press ends the dialog and the
        // tick must be there to be copied into check1.
        d.CheckDlgButton(1759, 1);
        qobject_cast<QPushButton*>(d.GetDlgItemWidget(6))->click();
    });
    EXPECT_EQ(dlg.DoModal(), 6);
    CDialog::SetModalHook(nullptr);
    EXPECT_EQ(dlg.check1, 1);
}

TEST(SaveCloseDialog, TextsByKindAndAnswers)
{
    TestApp();
    struct Case
    {
        int kind;
        const char* headline;
        const char* yes;
        UINT press;
        int answer;
    };
    // The kind picks the noun in both texts. Each row also leaves by a different way out: button
    // 1900 answers IDYES, button 1 answers IDOK, and Escape answers IDCANCEL.
    const Case cases[] = {
        {0, "You have unsaved changes in the font you are closing:", "&Yes, save the font", 1900, IDYES},
        {1, "You have unsaved changes in the project you are closing:", "&Yes, save the project", 1, IDOK},
        {2, "You have unsaved changes in the image you are closing:", "&Yes, save the image", 0xFFFF, IDCANCEL},
    };
    for (const Case& c : cases) {
        CSaveCloseDlg dlg;
        dlg.m_kind = c.kind;
        dlg.m_name = "Sample";
        std::string headline, yes, name;
        bool bold = false;
        CDialog::SetModalHook([&](CDialog& d) {
            // The texts are read before any button is pressed, because pressing one ends the
            // dialog.
            headline = d.GetDlgItemText(1183);
            yes = d.GetDlgItemText(1900);
            name = d.GetDlgItemText(1481);
            bold = d.GetDlgItemWidget(1526)->font().bold();
            if (c.press == 0xFFFF)
                d.Dialog()->reject();
            else
                qobject_cast<QPushButton*>(d.GetDlgItemWidget(c.press))->click();
        });
        EXPECT_EQ(dlg.DoModal(), c.answer);
        CDialog::SetModalHook(nullptr);
        EXPECT_EQ(headline, c.headline);
        EXPECT_EQ(yes, c.yes);
        EXPECT_EQ(name, "Sample");
        EXPECT_TRUE(bold);
    }
}

TEST(ErrorDialogs, ExportErrorsAndConsoles)
{
    TestApp();
    int skip = 0;
    // Passing the address of skip is what offers the skip button, 1209; the second dialog passes
    // null and must hide it.
    CExportErrorsDialog withSkip(141, "Serif", nullptr, nullptr, nullptr, false, &skip);
    EXPECT_EQ(withSkip.m_text, "Inappropriate font 'Serif' skipped.");
    CDialog::SetModalHook([](CDialog& d) {
        EXPECT_FALSE(d.GetDlgItemWidget(1)->isEnabled());
        EXPECT_FALSE(d.GetDlgItemWidget(1209)->isHidden());
        qobject_cast<QPushButton*>(d.GetDlgItemWidget(1209))->click();
    });
    EXPECT_EQ(withSkip.DoModal(), IDCANCEL);
    // Skipping returns IDCANCEL like a plain cancel, so the caller can tell the two apart only by
    // this flag.
    EXPECT_EQ(skip, 1);
    CExportErrorsDialog noSkip(141, "x", nullptr, nullptr, nullptr, true, nullptr);
    CDialog::SetModalHook([](CDialog& d) {
        EXPECT_TRUE(d.GetDlgItemWidget(1209)->isHidden());
        d.EndDialog(1);
    });
    EXPECT_EQ(noSkip.DoModal(), 1);

    LHandleStream empty;
    CErrorsConsoleDialog console(empty);
    EXPECT_EQ(console.m_text, "");
    LHandleStream stream;
    // The strings are joined with nothing added between them, so the "; " has to come from the
    // writer. The stream is not rewound here, yet the dialog shows it from its start.
    stream.WriteCString("first; ");
    stream.WriteCString("second");
    CCheckConsoleDialog check(stream);
    EXPECT_EQ(check.m_text, "first; second");
    // In this dialog button 1209 answers IDOK, unlike in the export errors dialog, where the same
    // id cancels.
    CDialog::SetModalHook([](CDialog& d) { qobject_cast<QPushButton*>(d.GetDlgItemWidget(1209))->click(); });
    EXPECT_EQ(check.DoModal(), IDOK);
    EXPECT_EQ(check.m_savePossible, 1);
    CDialog::SetModalHook(nullptr);
}

TEST(ErrorDialogs, AutoCorrectWindowStopsAppendingWhenLong)
{
    TestApp();
    // It must live on the heap, because OnCancel deletes it. Giving it the address of this pointer
    // lets it set the pointer to null as it goes.
    CAutoCorrectMsg* owner = new CAutoCorrectMsg;
    owner->m_owner = &owner;
    ASSERT_TRUE(owner->Create());
    owner->AppendError("a.bdf", "bad glyph");
    EXPECT_EQ(owner->m_text, "a.bdf : bad glyph\r\n");
    std::string line(100, 'x');
    // The loop ends only when AppendError raises the flag itself; lines of 100 characters bring it
    // to its limit quickly.
    while (!owner->m_stopAppending)
        owner->AppendError("", line);
    // A copy, so that the next append can be shown to leave the text exactly as it was.
    std::string text = owner->m_text;
    EXPECT_NE(text.find("*** Many mode error messages skipped\r\n"), std::string::npos);
    owner->AppendError("", line);
    EXPECT_EQ(owner->m_text, text);
    owner->OnCancel(); // deletes itself and clears the owner's pointer
    EXPECT_EQ(owner, nullptr);
}
