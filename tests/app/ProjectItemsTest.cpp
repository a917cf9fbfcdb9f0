// Copy, Paste and Duplicate of fonts between project windows through the
// font-items clipboard format, and the bounds of the font-items reader.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/Resources.h"
#include "app/application/CPixmarque.h"
#include "app/application/WindowFactories.h"
#include "bmpfont/CBmpFont.h"
#include "core/CCmdUI.h"
#include "core/LDocument.h"
#include "core/LHandleStream.h"
#include "fontdoc/CFamily.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CItemActions.h"
#include "fontdoc/CProjectStorage.h"
#include "fontdoc/CStyle.h"
#include "formats/CProjectConverter.h"
#include "tests/app/AppTestSupport.h"
#include "tests/fontdoc/FontDocTestSupport.h"
#include "ui/windows/CFamilyDocFrame.h"
#include "ui/windows/CFamilyListView.h"

namespace fs = std::filesystem;

namespace
{
// Drives project windows by command ID: a test puts fonts into a project's storage, selects a row
// and sends the command through the window's frame, while RunningApp keeps the program up. The
// hook ends dialogs that open meanwhile, so that a test does not wait for input.
class ProjectItems : public ::testing::Test, protected RunningApp
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartApp(kAsTheProgramHidden));
        CDialog::SetModalHook([](CDialog& d) {
            if (!d.IsEnded())
                d.EndDialog(d.GetTemplateId() == IDD_SAVECLOSE ? 1 : IDCANCEL);
        });
    }
    void TearDown() override { StopApp(); }
    CFamilyDocument* NewProject(const std::string& name)
    {
        auto* doc = new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / name, kTypeProject);
        doc->Save();
        return doc;
    }
    static CFamilyDocFrame* FrameOf(CFamilyDocument* doc)
    {
        return dynamic_cast<CFamilyDocFrame*>(static_cast<CWnd*>(doc->GetDocumentWindow()));
    }
    // Positions are 1-based triples of family, style and font; {1, 0, 0} is the row of the first
    // family itself. Rebuild comes first because the tests add fonts straight to the storage, and
    // the list has to know a row before it can be selected.
    static void SelectRow(CFamilyDocument* doc, const SProjectPosition& p)
    {
        CFamilyView& list = *FrameOf(doc)->GetListView();
        list.Rebuild();
        list.SelectItem(p);
    }
    static bool Enabled(CFamilyDocument* doc, UINT id)
    {
        CCmdUI ui(id);
        FrameOf(doc)->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        return ui.IsEnabled();
    }
    // A failed ASSERT here leaves just this helper, not the calling test, which goes on with its
    // next statement.
    static void Command(CFamilyDocument* doc, UINT id) { ASSERT_TRUE(FrameOf(doc)->OnCmdMsg(id, CN_COMMAND, nullptr)); }

    StBuiltInCodePages pages;
};
} // namespace

// A bold font of family "Alpha" copied from one project and pasted into
// another keeps its family and style through saving and reopening.
TEST_F(ProjectItems, PastedFontKeepsItsNamingAndStyleThroughSaving)
{
    CFamilyDocument* source = NewProject("Source.fnp");
    // release() gives up the font to the handler, and the handler is then passed on to AddFont;
    // the test deletes neither.
    CFontHandler* h = CFontHandler::CreateForFont(OneGlyphFont("Alpha").release(), false);
    SFontNamingInfo naming;
    naming.FAMILY_NAME = "Alpha";
    CStyleInfo bold;
    bold.MAC_FONT_STYLE = 1;
    source->GetStorage().AddFont(naming, bold, h, false, false);
    source->MarkChanged(true);
    EXPECT_FALSE(Enabled(source, 57634)) << "Copy without a selection";
    SelectRow(source, SProjectPosition{1, 1, 1});
    ASSERT_TRUE(Enabled(source, 57634));
    Command(source, 57634);

    const fs::path path = t.Folder().Path() / "Target.fnp";
    CFamilyDocument* target = NewProject("Target.fnp");
    ASSERT_TRUE(Enabled(target, 57637)) << "Paste with font items on the clipboard";
    Command(target, 57637);
    CProjectStorage& pasted = target->GetStorage();
    ASSERT_EQ(pasted.GetCount(), 1);
    EXPECT_EQ(pasted.GetFamily(1)->GetNaming().FAMILY_NAME, "Alpha");
    EXPECT_TRUE(target->IsModified());
    target->Save();
    ASSERT_FALSE(target->IsModified());
    CloseAllDocuments();
    ASSERT_EQ(LDocument::AllDocuments().GetCount(), 0);

    CFamilyDocument* again = OpenProjectFile(t, path);
    ASSERT_NE(again, nullptr);
    CProjectStorage& read = again->GetStorage();
    ASSERT_EQ(read.GetCount(), 1);
    EXPECT_EQ(read.GetFamily(1)->GetNaming().FAMILY_NAME, "Alpha");
    // The reader adds the standard styles; the font is in the bold one.
    const int32_t style = read.GetFamily(1)->FindStyle(1);
    // Style positions start at 1, so a result above 0 means that the bold style was found. It is
    // looked up because the styles the reader adds may move it from the position 1 it had in the
    // source.
    ASSERT_GT(style, 0);
    EXPECT_EQ(read.GetStyle(1, style)->GetRecord().MAC_FONT_STYLE, 1);
    ASSERT_EQ(read.GetStyle(1, style)->GetCount(), 1);
    // Counts over the whole project, so the font must not turn up a second time in one of the
    // added styles.
    EXPECT_EQ(read.CountFonts(false), 1);
    CFontHandler* font = read.GetFontHandler(SProjectPosition{1, style, 1});
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->Load(false));
    EXPECT_EQ(font->GetLoadedFont()->GetNaming().FAMILY_NAME, "Alpha");
    EXPECT_EQ(font->GetLoadedFont()->GetGlyphCount(), 1);
}

// Duplicate adds a second font of the same family and style under a new font ID.
TEST_F(ProjectItems, DuplicateAddsASecondFont)
{
    CFamilyDocument* doc = NewProject("Dup.fnp");
    CFontHandler* h = CFontHandler::CreateForFont(OneGlyphFont("Beta").release(), false);
    SFontNamingInfo naming;
    naming.FAMILY_NAME = "Beta";
    doc->GetStorage().AddFont(naming, CStyleInfo(), h, false, false);
    doc->MarkChanged(true);
    SelectRow(doc, SProjectPosition{1, 1, 1});
    ASSERT_TRUE(Enabled(doc, 3404));
    Command(doc, 3404);
    CProjectStorage& s = doc->GetStorage();
    ASSERT_EQ(s.GetCount(), 1);
    ASSERT_EQ(s.GetStyle(1, 1)->GetCount(), 2);
    CFontHandler* a = s.GetFontHandler(SProjectPosition{1, 1, 1});
    CFontHandler* b = s.GetFontHandler(SProjectPosition{1, 1, 2});
    ASSERT_TRUE(a && b && a != b);
    // Two handler objects could still point at one stored font; differing font IDs show that the
    // duplicate has its own.
    EXPECT_NE(a->GetLocation().fontId, b->GetLocation().fontId);
}

// The reader keeps what it read before a record that is cut short or
// damaged, skips values that are no tags, and never reads past the end.
TEST(FontItemsStream, ReaderIsBounded)
{
    StBuiltInCodePages pages;
    LHandleStream whole;
    SFontNamingInfo naming;
    naming.FAMILY_NAME = "Gamma";
    whole.WriteInt32(0x12345678); // no tag: skipped
    whole.WriteInt32(kTagFontItemsFamily);
    naming.Write(whole);
    // Marks the end of the first whole record: the skipped value, the family tag and the naming.
    // Cuts before it must yield nothing.
    const int32_t familyEnd = whole.GetLength();
    // Here no storage takes the handler, so the test owns it and passes it to WriteFontItem by
    // reference.
    std::unique_ptr<CFontHandler> handler(CFontHandler::CreateForFont(OneGlyphFont("Gamma").release(), false));
    WriteFontItem(whole, naming, CStyleInfo(), true, *handler);
    const int32_t length = whole.GetLength();

    int records = 0, fonts = 0;
    whole.SetPosition(0);
    // Two records come back: the family, without a handler, and the font, with one. The value in
    // front of them is not counted.
    EXPECT_EQ(ReadFontItems(whole, [&](SFontItemRecord& r) {
                  ++records;
                  EXPECT_EQ(r.naming.FAMILY_NAME, "Gamma");
                  if (r.handler)
                  {
                      ++fonts;
                      EXPECT_TRUE(r.embedded);
                  }
              }),
              2);
    EXPECT_EQ(fonts, 1);

    // Every cut of the stream reads the family once it is whole, never the font.
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    whole.SetPosition(0);
    int32_t count = length;
    whole.GetBytes(bytes.data(), count);
    // Steps of 7 make the cuts fall at changing offsets within 4-byte units: 0, 7, 14 and 21 leave
    // 0, 3, 2 and 1 bytes over. The loop stops below length, so the font record is incomplete at
    // each cut and must not be delivered.
    for (int32_t cut = 0; cut < length; cut += 7)
    {
        LHandleStream part;
        int32_t n = cut;
        if (n > 0)
            part.PutBytes(bytes.data(), n);
        part.SetPosition(0);
        int got = 0;
        ReadFontItems(part, [&](SFontItemRecord& r) {
            ++got;
            EXPECT_EQ(r.handler, nullptr) << "a font read from a cut stream at " << cut;
        });
        EXPECT_EQ(got, cut >= familyEnd ? 1 : 0) << cut;
    }
}

// Delete asks first and on No changes nothing; on Yes a family row with
// fonts loses its fonts and stays, a second Delete removes it. Cut never asks.
TEST_F(ProjectItems, DeleteAsksAndCutDoesNot)
{
    int asked = 0;
    int answer = IDCANCEL;
    // Replaces the fixture's hook so that message boxes are counted and closed with the value of
    // answer, which the test switches from IDCANCEL to IDYES. Other dialogs are ended as before.
    CDialog::SetModalHook([&](CDialog& d) {
        if (d.GetTemplateId() == IDD_MSGDLG)
        {
            ++asked;
            d.EndDialog(answer);
        }
        if (!d.IsEnded())
            d.EndDialog(d.GetTemplateId() == IDD_SAVECLOSE ? 1 : IDCANCEL);
    });
    CFamilyDocument* doc = NewProject("Delete.fnp");
    SFontNamingInfo naming;
    naming.FAMILY_NAME = "Delta";
    for (int style : {0, 1})
    {
        CStyleInfo record;
        record.MAC_FONT_STYLE = style;
        doc->GetStorage().AddFont(naming, record,
                                  CFontHandler::CreateForFont(OneGlyphFont("Delta").release(), false), false, false);
    }
    doc->MarkChanged(true);
    CProjectStorage& s = doc->GetStorage();
    SelectRow(doc, SProjectPosition{1, 0, 0});
    Command(doc, 57632);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(s.CountFonts(false), 2) << "No removed fonts";
    answer = IDYES;
    // The family row is still selected, since No changed nothing. Yes removes both fonts, of
    // styles 0 and 1, but leaves the family entry, so the storage then counts one family and no
    // fonts.
    Command(doc, 57632);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(s.GetCount(), 1);
    EXPECT_EQ(s.CountFonts(false), 0);
    SelectRow(doc, SProjectPosition{1, 0, 0});
    Command(doc, 57632);
    EXPECT_EQ(s.GetCount(), 0);

    CFontHandler* h = CFontHandler::CreateForFont(OneGlyphFont("Epsilon").release(), false);
    naming.FAMILY_NAME = "Epsilon";
    s.AddFont(naming, CStyleInfo(), h, false, false);
    doc->MarkChanged(true);
    // The family is opened before SelectRow rebuilds the list, so that the font's own row is there
    // to be selected; the check on the selection stops the test if it is not.
    s.GetFamily(1)->expanded = 1;
    s.GetFamily(1)->Expand();
    SelectRow(doc, SProjectPosition{1, 1, 1});
    ASSERT_EQ(doc->GetSelectedPositions().size(), 1u);
    const int before = asked;
    Command(doc, 57635);
    EXPECT_EQ(asked, before) << "Cut asked";
    EXPECT_EQ(s.CountFonts(false), 0);
    // Pasting into a second project shows that Cut put the font on the clipboard as well as
    // removing it from the first.
    CFamilyDocument* other = NewProject("Other.fnp");
    Command(other, 57637);
    EXPECT_EQ(other->GetStorage().CountFonts(false), 1);
}
