// The Reencode dialog: the list of the kind with the source chosen, the
// texts of each kind, and the chosen entry reported after OK.
#include "tests/fontviews/ActionDialogTestSupport.h"

#include "bmpfont/CEncodingArray.h"
#include "bmpfont/CUnicodeRangeArray.h"
#include "bmpfont/CodePageArray.h"
#include "fontdoc/FontReencodeCommand.h"
#include "fontviews/CGlyphInfoDialogs.h"
#include "fontviews/CReencodeFontDialog.h"
#include "platform/CListBox.h"
#include "platform/GDI.h"
#include "tests/common/WindowTestSupport.h"

using namespace actiondlg_test;

namespace
{
// Fixture for the Reencode dialog that the Find Glyph and Remove Kerning tests further down also
// use. A change to its set-up or tear-down therefore reaches those dialogs too, while Run and List
// serve the Reencode tests.
class ReencodeDialog : public ActionDialogFixture
{
protected:
    // The base fixture is set up first and the catalogues are loaded on top of it, since the tests
    // look up code pages, encodings and ranges in the global arrays.
    void SetUp() override
    {
        ActionDialogFixture::SetUp();
        LoadTestCatalogues();
    }
    // Takes down in reverse order: the dialog's name is unregistered while the base fixture is
    // still in place.
    void TearDown() override
    {
        UnregisterActionDialog("CReencodeFontDialog");
        ActionDialogFixture::TearDown();
    }
    // Runs the installed dialog for the request; the body drives it.
    int Run(SReencodeRequest& request, const std::function<void(CDialog&)>& body)
    {
        SActionDialogRequest dialog;
        dialog.dialogName = "CReencodeFontDialog";
        // The dialog gets a pointer to the caller's request, not a copy. The request must outlive
        // the run, and the tests read the selection back from the same object.
        dialog.extra = &request;
        return RunWithHook(dialog, [&](CDialog& d) {
            body(d);
            // A body may return without closing the dialog, for example when it only looks at the
            // texts or a fatal assertion leaves it early. Cancelling here ends the run, and the
            // check keeps a dialog already closed by OK or Cancel from being ended twice.
            if (!d.IsEnded())
                d.OnCancel();
        });
    }
    static CListBox& List(CDialog& d)
    {
        // The id 1414 is the one the selection messages below carry as well, so the list and its
        // notifications must keep the same number.
        auto* list = dynamic_cast<CListBox*>(d.GetDlgItem(1414));
        EXPECT_NE(nullptr, list);
        return *list;
    }
};

TEST_F(ReencodeDialog, KindsListsAndTexts)
{
    // The three lookups give sources that count from 1, while rows of the list count from 0.
    const int32_t page = CodePageArray::Global()->FindIndexByName("MS Windows 1252 Latin 1", true);
    const int32_t encoding = CEncodingArray::Global()->FindByName("Windows Cyrillic (1251)");
    const int32_t range = CUnicodeRangeArray::Global()->FindContaining(0x410, false);
    // One row for each kind: the request's kind and source, the number of entries expected in the
    // list, and the three texts. The counts come from the global arrays, so added catalogue
    // entries do not break the test.
    const struct
    {
        int32_t kind, source, count;
        std::string header, middle, closing;
    } cases[] = {
        {kReencodeCodePage, page, CodePageArray::Global()->GetCount(),
         "With this operation you can reassign the Unicode indexes to characters of the current codepage to support "
         "another codepage.",
         "The source codepage is MS Windows 1252 Latin 1. Select a codepage to which you want to reencode the "
         "current font:",
         "Character names will be recalculated during this operation as well."},
        {kReencodeEncoding, encoding, CEncodingArray::Global()->GetCount(),
         "With this operation you can reassign names to characters of the current encoding to support another "
         "encoding.",
         "The source encoding is Windows Cyrillic (1251). Select an encoding to which you want to reencode the "
         "current font:",
         "The Unicode indexes will be recalculated during this operation as well."},
        {kReencodeUnicodeRange, range, CUnicodeRangeArray::Global()->GetCount(),
         "With this operation you can reassign Unicode indexes to characters of the current Unicode range to "
         "support another Unicode range.",
         std::string("The source range is ") + CUnicodeRangeArray::Global()->Find(range, false)->name +
             ". Select a Unicode range to which you want to reencode the current font:",
         "Character names will be recalculated during this operation as well."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // A source of 0 or less would make the expected row, source - 1, negative. The test stops
        // here instead of comparing against a row that does not exist.
        ASSERT_GT(c.source, 0);
        SReencodeRequest request;
        request.kind = c.kind;
        request.source = c.source;
        const int answer = Run(request, [&](CDialog& d) {
            EXPECT_EQ("Reencode", d.GetWindowText());
            EXPECT_EQ(c.count, List(d).GetCount());
            // Source 2, for example, is row 1 of the list.
            EXPECT_EQ(c.source - 1, List(d).GetCurSel());
            EXPECT_EQ(c.header, d.GetDlgItemText(1588));
            EXPECT_EQ(c.closing, d.GetDlgItemText(1170));
            // Range names may carry blanks around them: the text has none.
            std::string middle = c.middle;
            // Keeps the text up to and including the blank after the first " is ", such as "The
            // source range is ". The 4 is the length of " is " itself, and this part does not
            // depend on the name that follows.
            const std::string prefix = middle.substr(0, middle.find(" is ") + 4);
            EXPECT_EQ(0u, d.GetDlgItemText(1945).find(prefix));
            // The whole sentence is compared for code pages and encodings. For a range the
            // expected text holds the name as the array stores it, blanks included, so only the
            // prefix above is checked.
            if (c.kind != kReencodeUnicodeRange)
            {
                EXPECT_EQ(c.middle, d.GetDlgItemText(1945));
            }
            // Setting the row from code does not stand for a user's click, so the selection notice
            // is sent by hand before OK.
            List(d).SetCurSel(2);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(1414, LBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(1414)));
            Click(d, IDOK);
        });
        EXPECT_EQ(IDOK, answer);
        // The reported selection is the row counted from 0, unlike the source, which counts from
        // 1: row 2 chosen above comes back as 2.
        EXPECT_EQ(2, request.selection);
        EXPECT_EQ(0, request.readingOrder);
    }
}

// A font of a Unicode character set has no source code page: the dialog
// says so, chooses no code page, and OK without a choice reports none.
TEST_F(ReencodeDialog, UnicodeSourceIsNoCodePage)
{
    // The first pass presses OK with no row chosen and expects -1; the second chooses row 3 and
    // expects 3.
    for (const bool choose : {false, true})
    {
        SCOPED_TRACE(choose);
        SReencodeRequest request;
        request.kind = kReencodeCodePage;
        // The source is a code page that the catalogue knows, so the empty selection expected
        // below comes from the character set name and not from a failed lookup.
        request.source = CodePageArray::Global()->FindIndexByName("MS Windows 1252 Latin 1", true);
        request.unicodeCharset = "ISO10646-1";
        const int answer = Run(request, [&](CDialog& d) {
            EXPECT_EQ(CodePageArray::Global()->GetCount(), List(d).GetCount());
            EXPECT_EQ(-1, List(d).GetCurSel());
            EXPECT_EQ("The source is Unicode (ISO10646-1); the glyphs keep their Unicode values. Select a codepage to "
                      "which you want to reencode the current font:",
                      d.GetDlgItemText(1945));
            if (choose)
            {
                List(d).SetCurSel(3);
                d.SendMessage(WM_COMMAND, MAKEWPARAM(1414, LBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(1414)));
            }
            Click(d, IDOK);
        });
        EXPECT_EQ(IDOK, answer);
        EXPECT_EQ(choose ? 3 : -1, request.selection);
    }
    // The other kinds keep their sources: a Unicode range is a range.
    SReencodeRequest range;
    // The same character set name is given with another kind and must have no effect: source 2
    // still selects row 1. The body does not close the dialog, so Run cancels it.
    range.kind = kReencodeUnicodeRange;
    range.source = 2;
    range.unicodeCharset = "ISO10646-1";
    Run(range, [&](CDialog& d) {
        EXPECT_EQ(1, List(d).GetCurSel());
        EXPECT_EQ(0u, d.GetDlgItemText(1945).find("The source range is "));
    });
}

TEST_F(ReencodeDialog, CancelReportsNothing)
{
    SReencodeRequest request;
    const int answer = Run(request, [&](CDialog& d) {
        // A row is chosen and announced before Cancel, so the -1 expected below shows that the
        // choice was dropped and not that none was made.
        List(d).SetCurSel(4);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(1414, LBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(1414)));
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, answer);
    EXPECT_EQ(-1, request.selection);
}
} // namespace

// Find Glyph: the comparisons follow the field, the list follows the text,
// OK answers the current row's glyph and "Select" every found glyph.
#include "bmpfont/CBmpFont.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/FindGlyphCommand.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocumentWindow.h"
#include "fontviews/CGetGlyphDlg.h"
#include "platform/CComboBox.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>

#include <functional>
#include <initializer_list>

namespace
{
// Font documents without windows of their own.
class QuietWindow : public CFontDocumentWindow
{
public:
    // The overrides do nothing, so a document can call its window without any widget behind it.
    void SetTitle(const std::string&) override {}
    void RefreshPanes() override {}
    void RebuildCells(bool) override {}
    void BringToFront() override {}
};
class QuietServices : public CFontDocServices
{
public:
    // Every document gets the same member window, and true reports success. The window belongs to
    // the services, so these must outlive the documents that point to it.
    bool CreateFontWindow(CFontDocument& document) override
    {
        document.SetWindow(&window);
        return true;
    }
    QuietWindow window;
};

// A font of empty glyphs of these names at depth 1.
CBmpFont* FontOfGlyphs(std::initializer_list<const char*> names)
{
    auto* font = new CBmpFont();
    font->SetDepth(1);
    // Glyph numbers follow the order of the names, which the tests rely on: alpha, beta, alphabet
    // become 0, 1 and 2. The glyphs get no Unicode value here.
    for (const char* name : names)
        font->AppendGlyph(new CGlyph(name));
    return font;
}

// A document on the font without windows, closed at the end.
class QuietDocument
{
public:
    // The services are installed before the document is created, so that its window comes from
    // them.
    explicit QuietDocument(CBmpFont* font)
    {
        SetFontDocServices(&services);
        document = CFontDocument::Create(*CFontHandler::CreateForFont(font, false));
    }
    // The document is closed while the services and their window still exist; the members go only
    // after this body has run. The pointer is tested because the tests allow for a creation that
    // gave null.
    ~QuietDocument()
    {
        if (document)
            document->CloseDocument();
        SetFontDocServices(nullptr);
    }
    QuietServices services;
    CFontDocument* document = nullptr;
};

// Find Glyph run on the request, the modal hook given its dialog; its answer.
int RunFindGlyph(SFindGlyphRequest& request, std::function<void(CDialog&)> hook)
{
    // Unlike Run, this adds no cancel after the hook, so each hook has to end the dialog itself,
    // with a click or EndDialog.
    SActionDialogRequest dialog;
    dialog.dialogName = "CGetGlyphDlg";
    dialog.extra = &request;
    return RunWithHook(dialog, std::move(hook));
}

TEST_F(ReencodeDialog, FindGlyphSearchesAndAnswers)
{
    // The search text "alp" matches glyphs 0 and 2 but not beta between them. Row 1 of the result
    // is therefore glyph 2, which tells a row number apart from a glyph number.
    CBmpFont* font = FontOfGlyphs({"alpha", "beta", "alphabet"});
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
    {
        font->GetGlyph(i)->SetBBox(3, 3, 3, 0);
        font->GetGlyph(i)->SetDepth(1);
    }
    // Only alphabet gets a Unicode value, so the code column can be checked both with a value,
    // 03B1, and without one.
    font->GetGlyph(2)->AddUnicode(0x3B1);
    QuietDocument quiet(font);
    CFontDocument* document = quiet.document;
    ASSERT_NE(nullptr, document);
    // Both are static and outlast a dialog, so they are reset to keep an earlier test's choice
    // from changing which field is searched and how.
    CGetGlyphDlg::s_field = 0;
    CGetGlyphDlg::s_comparison = 0;
    for (const bool select : {false, true})
    {
        SFindGlyphRequest request;
        request.document = document;
        const int answer = RunFindGlyph(request, [&](CDialog& d) {
            EXPECT_EQ("Find Glyph", d.GetWindowText());
            EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
            Type(d, 1218, "alp");
            auto* list = dynamic_cast<CFoundGlyphsList*>(d.GetDlgItem(1680));
            ASSERT_NE(nullptr, list);
            ASSERT_EQ(2, list->GetItemCount());
            EXPECT_EQ("alphabet", list->ColumnText(1, 0));
            EXPECT_EQ("03B1", list->ColumnText(1, 1));
            EXPECT_EQ("alpha", list->ColumnText(0, 0));
            EXPECT_EQ("0000", list->ColumnText(0, 1)); // no value: the glyph number
            // The row's data holds the glyph number, here 2 for row 1.
            EXPECT_EQ(2u, list->GetItemData(1));
            // The first row is chosen and shown in the preview.
            auto& dialog = dynamic_cast<CGetGlyphDlg&>(d);
            EXPECT_EQ(0, dialog.GetCurrentGlyph());
            EXPECT_EQ(0, dialog.GetPreview().GetGlyph());
            // Two columns fill the list beside its scroll bar, the code column at the right.
            ASSERT_EQ(2, list->GetColumnCount());
            EXPECT_GT(list->GetColumnWidth(0), list->GetColumnWidth(1));
            EXPECT_EQ(list->GetClientRect().Width() - GetSystemMetrics(SM_CXVSCROLL) - 2, list->GetTotalWidth());
            // A click on the second row makes it current.
            CRect second;
            ASSERT_TRUE(list->GetItemRect(1, &second));
            // Press and release are both sent, at a point a few pixels inside the row's corner so
            // that it surely falls on that row.
            list->SendMessage(CListCtrl::kLButtonDown, MK_LBUTTON, CListCtrl::PointParam(second.left + 3, second.top + 2));
            list->SendMessage(CListCtrl::kLButtonUp, 0, CListCtrl::PointParam(second.left + 3, second.top + 2));
            EXPECT_EQ(2, dialog.GetCurrentGlyph());
            EXPECT_EQ(2, dialog.GetPreview().GetGlyph());
            // Numeric fields compare with three entries.
            auto* field = dynamic_cast<CComboBox*>(d.GetDlgItem(1521));
            auto* comparison = dynamic_cast<CComboBox*>(d.GetDlgItem(1679));
            EXPECT_EQ(4, comparison->GetCount());
            // As with the list box, the new field is set from code and then announced, and the
            // comparisons are refilled in answer to the message.
            field->SetCurSel(2);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(1521, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(1521)));
            EXPECT_EQ(3, comparison->GetCount());
            Type(d, 1218, "0");
            EXPECT_EQ(3, list->GetItemCount()) << "every advance is 0";
            // Goes back to the first field and searches again. The new search fills the list anew,
            // so the second row must be clicked once more to make glyph 2 current; its rectangle
            // from before still fits. This also leaves the first field set for the next pass.
            field->SetCurSel(0);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(1521, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(1521)));
            Type(d, 1218, "alp");
            list->SendMessage(CListCtrl::kLButtonDown, MK_LBUTTON, CListCtrl::PointParam(second.left + 3, second.top + 2));
            list->SendMessage(CListCtrl::kLButtonUp, 0, CListCtrl::PointParam(second.left + 3, second.top + 2));
            Click(d, select ? 1168 : IDOK);
        });
        // Select closes the dialog with IDCANCEL although it has a result, so a caller must look
        // at selectFound and not at the answer alone. The found glyphs are 0 and 2 either way, but
        // a single glyph is reported only by OK; Select leaves it at -1.
        EXPECT_EQ(select ? IDCANCEL : IDOK, answer);
        EXPECT_EQ(select, request.selectFound);
        EXPECT_EQ((std::vector<int32_t>{0, 2}), request.found);
        EXPECT_EQ(select ? -1 : 2, request.glyph);
    }
}

// Find Glyph opens with the keyboard in its search field: what the user
// types at once searches.
TEST_F(ReencodeDialog, FindGlyphOpensWithTheFocusInItsField)
{
    QuietDocument quiet(FontOfGlyphs({"alpha", "beta"}));
    ASSERT_NE(nullptr, quiet.document);
    CGetGlyphDlg::s_field = 0;
    CGetGlyphDlg::s_comparison = 0;
    SFindGlyphRequest request;
    request.document = quiet.document;
    const int answer = RunFindGlyph(request, [&](CDialog& d) {
        QDialog* q = d.Dialog();
        ASSERT_NE(nullptr, q);
        // Keyboard focus needs a shown and active window, and the pending events must run before
        // the focus widget is asked for.
        q->show();
        q->activateWindow();
        QApplication::setActiveWindow(q);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), d.GetDlgItemWidget(1218));
        for (const char* key : {"b", "e"})
        {
            // The keys go to whichever widget has the focus, not to the field by its id, so the
            // test covers what a user's typing would reach. The key code is 0 because the event's
            // text carries the letter.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        }
        EXPECT_EQ("be", d.GetDlgItemText(1218));
        auto* list = dynamic_cast<CFoundGlyphsList*>(d.GetDlgItem(1680));
        ASSERT_NE(nullptr, list);
        ASSERT_EQ(1, list->GetItemCount());
        EXPECT_EQ("beta", list->ColumnText(0, 0));
        Click(d, IDOK);
    });
    EXPECT_EQ(IDOK, answer);
    EXPECT_EQ(1, request.glyph);
}

// Only the height of Find Glyph changes: the list grows with it and the
// buttons keep to its bottom; the width stays, it never gets lower than at
// first, and the next dialog opens at the height the user left.
TEST_F(ReencodeDialog, FindGlyphGrowsOnlyInHeightAndKeepsIt)
{
    QuietDocument quiet(FontOfGlyphs({"a"}));
    ASSERT_NE(nullptr, quiet.document);
    // With -1 no height is remembered, so the first run opens at the dialog's own height.
    CGetGlyphDlg::s_clientHeight = -1;
    // Lives outside the loop to carry the height reached in the first run to the check in the
    // second.
    int grownHeight = 0;
    for (int run = 0; run < 2; ++run)
    {
        SFindGlyphRequest request;
        request.document = quiet.document;
        RunFindGlyph(request, [&](CDialog& d) {
            QDialog* q = d.Dialog();
            ASSERT_NE(nullptr, q);
            q->show();
            QApplication::processEvents();
            const QSize first = q->size();
            // The second run only compares its opening height with the one left behind, then
            // closes.
            if (run == 1)
            {
                EXPECT_EQ(grownHeight, d.GetClientRect().Height());
                d.EndDialog(IDCANCEL);
                return;
            }
            // The opening size is the minimum, and its width is also the maximum, which leaves
            // only the height free to grow.
            EXPECT_EQ(first, q->minimumSize());
            EXPECT_EQ(first.width(), q->maximumWidth());
            CWnd* list = d.GetDlgItem(1680);
            CWnd* ok = d.GetDlgItem(IDOK);
            const CRect listBefore = list->GetWindowRect(), okBefore = ok->GetWindowRect();
            q->resize(first.width(), first.height() + 60);
            QApplication::processEvents();
            const CRect listAfter = list->GetWindowRect(), okAfter = ok->GetWindowRect();
            // All 60 added pixels go to the list, and the OK button moves down by the same 60.
            EXPECT_EQ(listBefore.Height() + 60, listAfter.Height());
            EXPECT_EQ(listBefore.Width(), listAfter.Width());
            EXPECT_EQ(okBefore.top + 60, okAfter.top);
            // The height is already remembered while the dialog is open, not first when it closes.
            EXPECT_EQ(CGetGlyphDlg::s_clientHeight, d.GetClientRect().Height());
            grownHeight = d.GetClientRect().Height();
            d.EndDialog(IDCANCEL);
        });
    }
    // A fatal assertion in the hook leaves only the hook, so a height still 0 here shows that the
    // first run never got to its end.
    EXPECT_GT(grownHeight, 0);
    // Forgets the grown height again, so that later tests do not open at it.
    CGetGlyphDlg::s_clientHeight = -1;
}
} // namespace

// Remove Kerning: the current pair is offered only when preset; the focus
// of an edit chooses its option; OK reports the choice and the numbers.
#include "fontdoc/CFontDocumentEditing.h"
#include "fontviews/DRESET.h"

namespace
{
TEST_F(ReencodeDialog, RemoveKerningChoices)
{
    // Each row gives the preset choice, the edit that gets the focus (0 for none), the text typed
    // as limit, and the choice and limit expected. Focus in 1806 leads to choice 3, in 1809 to
    // choice 4.
    const struct
    {
        int32_t preset;
        UINT focus;
        const char* limit;
        int32_t choice, pairLimit;
    } cases[] = {{0, 0, "1000", 0, 1000}, {1, 1806, "50", 3, 50}, {1, 1809, "1000", 4, 1000}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.focus);
        SRemoveKerningChoice choice;
        choice.choice = c.preset;
        // This dialog is run by its own function and not through a request by name, so the hook is
        // set directly and must be cleared after each run.
        CDialog::SetModalHook([&](CDialog& d) {
            EXPECT_EQ("Remove Kerning", d.GetWindowText());
            EXPECT_EQ(c.preset == 0, d.GetDlgItem(1799)->IsWindowEnabled());
            // The option buttons have consecutive ids from 1799 on, so a choice is its button's
            // distance from there: preset 1 is button 1800.
            EXPECT_EQ(1, d.IsDlgButtonChecked(1799 + UINT(c.preset)));
            EXPECT_EQ("1000", d.GetDlgItemText(1806));
            EXPECT_EQ("10", d.GetDlgItemText(1809));
            if (c.focus)
                d.SendMessage(WM_COMMAND, MAKEWPARAM(c.focus, EN_SETFOCUS), LPARAM(d.GetDlgItemWidget(c.focus)));
            // Typing alone does not change the option. The first case types here and keeps choice
            // 0, and the third keeps choice 4 from the focus in the other edit.
            Type(d, 1806, c.limit);
            Click(d, IDOK);
        });
        EXPECT_TRUE(RunRemoveKerningDialog(choice));
        CDialog::SetModalHook(nullptr);
        EXPECT_EQ(c.choice, choice.choice);
        EXPECT_EQ(c.pairLimit, choice.pairLimit);
        // The second edit is not typed into, so its opening text "10" comes back as the number.
        EXPECT_EQ(10, choice.threshold);
    }
    SRemoveKerningChoice cancelled;
    CDialog::SetModalHook([](CDialog& d) { Click(d, IDCANCEL); });
    EXPECT_FALSE(RunRemoveKerningDialog(cancelled));
    CDialog::SetModalHook(nullptr);
}
} // namespace
