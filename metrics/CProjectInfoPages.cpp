/*
 * Moves the project's values between a shared SProjectInfo and the controls of four dialog pages,
 * in two steps. Load and Store copy between the shared values and a page's own fields, and
 * DoDataExchange copies between those fields and the controls. Store therefore sees typed text
 * only after a saving UpdateData, and loaded values appear only after a transfer back to the
 * controls. The page layouts are built here as well, and RegisterProjectInfoTemplates registers
 * them under the same numbers that the page constructors pass to their base.
 */
#include "metrics/CProjectInfoPages.h"

#include "metrics/fontinfo/CTTO_PQ_Core.h"

#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "platform/CSpinButtonCtrl.h"
#include "platform/CTreeCtrl.h"
#include "platform/ControlNotify.h"
#include "ui/controls/ControlPictures.h"
#include "ui/controls/DialogUtilities.h"

namespace
{
// Shared by captions and frames that are not looked up by id.
constexpr UINT kStatic = 0xFFFF;

// The text sits two units lower than the y passed in, so a caption given the same y as its 12-unit
// edit lines up with the text inside it: y 26 places the label at 28.
DLGITEMDEF Label(const char* text, int16_t x, int16_t y, int16_t cx = 60)
{
    return {DlgItemKind::Static, kStatic, text, x, int16_t(y + 2), cx, 8, 0};
}
// DI_GROUP is added to whatever flags the caller gives, so a read-only field passes just
// DI_READONLY.
DLGITEMDEF Edit(UINT id, int16_t x, int16_t y, int16_t cx, uint32_t flags = 0)
{
    return {DlgItemKind::Edit, id, "", x, y, cx, 12, flags | DI_GROUP};
}
DLGITEMDEF Multi(UINT id, int16_t x, int16_t y, int16_t cx, int16_t cy)
{
    return {DlgItemKind::MultiEdit, id, "", x, y, cx, cy, DI_GROUP};
}
DLGITEMDEF Spin(UINT id, int16_t x, int16_t y)
{
    return {DlgItemKind::Spin, id, "", x, y, 10, 12, 0};
}
// Builds a child template whose first item is a hidden static, 1171, holding the page title. The
// items are taken by value because the list is extended here and then moved into the template.
DLGTEMPLATEDEF Page(UINT id, const char* title, int16_t cx, int16_t cy, std::vector<DLGITEMDEF> items)
{
    items.insert(items.begin(), {DlgItemKind::Static, 1171, title, 0, 0, 200, 8, DI_HIDDEN});
    DLGTEMPLATEDEF def{id, title, cx, cy, std::move(items)};
    def.style = WS_CHILD;
    return def;
}
} // namespace

// ---- General

CPI_Names::CPI_Names(SProjectInfo* values) : CProjectInfoPage(281, values) {}

// Runs in both directions: pDX decides whether the fields fill the controls or the controls fill
// the fields. The shared values are not touched here.
void CPI_Names::DoDataExchange(CDataExchange* pDX)
{
    CProjectInfoPage::DoDataExchange(pDX);
    DDX_Text(pDX, kIdInfoProjectName, m_project);
    DDX_Text(pDX, kIdInfoCreatedBy, m_createdBy);
    DDX_Text(pDX, kIdInfoCopyright, m_copyright);
    DDX_Text(pDX, kIdInfoNotice, m_notice);
}

void CPI_Names::Load()
{
    m_project = m_values->project;
    m_createdBy = m_values->createdBy;
    m_copyright = m_values->copyright;
    m_notice = m_values->notice;
}

// The project name is copied back too, although its edit is read-only, so it returns as Load took
// it.
void CPI_Names::Store()
{
    m_values->project = m_project;
    m_values->createdBy = m_createdBy;
    m_values->copyright = m_copyright;
    m_values->notice = m_notice;
}

// ---- Version

CPI_Version::CPI_Version(SProjectInfo* values) : CProjectInfoPage(146, values) {}

void CPI_Version::DoDataExchange(CDataExchange* pDX)
{
    CProjectInfoPage::DoDataExchange(pDX);
    DDX_PageInt(pDX, kIdInfoRelease, m_release);
    DDX_PageInt(pDX, kIdInfoRevision, m_revision);
    DDX_PageInt(pDX, kIdInfoFix, m_fix);
    // Exchanges a list position, not the stage value itself; Load and Store convert between the
    // two.
    DDX_CBIndex(pDX, kIdInfoStage, m_stagePosition);
    DDX_PageInt(pDX, kIdInfoStageNumber, m_stageNumber);
    DDX_PageInt(pDX, kIdInfoCountry, m_country);
    DDX_Text(pDX, kIdInfoShort, m_short);
    DDX_Text(pDX, kIdInfoLong, m_long);
}

// Fills the stage list and sets the spin ranges before calling the base class, so that a transfer
// made by the base already finds the entries it has to select.
bool CPI_Version::OnInitDialog()
{
    // The order of these names defines the stored stage: position 0, Development, is stage 1 and
    // position 3, Release, is stage 4. Inserting or reordering names would change the meaning of
    // stored projects.
    if (auto* stage = dynamic_cast<CComboBox*>(GetDlgItem(kIdInfoStage)))
        for (const char* t : {"Development", "Alpha", "Beta", "Release"})
            stage->AddString(t);
    // These ids repeat the literals used in the Version template and must change together with
    // them. Release, revision and fix run from 0 to 9, stage number and country code from 0 to
    // 255.
    const struct
    {
        UINT id;
        int top;
    } spins[] = {{1234, 9}, {1237, 9}, {1245, 9}, {1240, 255}, {1242, 255}};
    for (const auto& s : spins)
        if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(s.id)))
            spin->SetRange32(0, s.top);
    SetControlPicture(this, kIdInfoConform, kAutoPicture);
    return CProjectInfoPage::OnInitDialog();
}

void CPI_Version::Load()
{
    m_release = m_values->release;
    m_revision = m_values->revision;
    m_fix = m_values->fix;
    // Stages count from 1 and list positions from 0. A stage of 0, the default of SProjectInfo,
    // becomes -1, which selects nothing, and Store turns -1 back into 0, so an unset stage
    // survives the round trip.
    m_stagePosition = m_values->stage - 1;
    m_stageNumber = m_values->stageNumber;
    m_country = m_values->countryCode;
    m_short = m_values->shortVersion;
    m_long = m_values->longVersion;
}

void CPI_Version::Store()
{
    m_values->release = m_release;
    m_values->revision = m_revision;
    m_values->fix = m_fix;
    m_values->stage = m_stagePosition + 1;
    m_values->stageNumber = m_stageNumber;
    m_values->countryCode = m_country;
    m_values->shortVersion = m_short;
    m_values->longVersion = m_long;
}

// Takes the typed numbers into the fields, lets a scratch SProjectInfo compose both strings, and
// shows them on the page. The shared values stay as they were until Store runs.
void CPI_Version::Conform()
{
    // Without this transfer the strings would be made from the numbers last loaded. When a field
    // fails its check, the strings on the page are left alone.
    if (!UpdateData(TRUE))
        return;
    SProjectInfo made;
    made.release = m_release;
    made.revision = m_revision;
    made.fix = m_fix;
    made.stage = m_stagePosition + 1;
    made.stageNumber = m_stageNumber;
    made.copyright = m_values->copyright;
    made.Conform();
    m_short = made.shortVersion;
    m_long = made.longVersion;
    // Goes through ShowValues rather than a plain transfer, so the new text in the two edits is
    // not taken for typing by the user.
    ShowValues();
}

// The notification code is ignored; the button's id alone starts the work.
void CPI_Version::OnPageCommand(UINT id, UINT)
{
    if (id == kIdInfoConform)
        Conform();
}

// ---- Comments and Extra properties

CPI_Lines::CPI_Lines(UINT templateId, UINT editId, std::vector<std::string> SProjectInfo::*lines,
                     SProjectInfo* values)
    : CProjectInfoPage(templateId, values), m_editId(editId), m_lines(lines)
{
}

// The edit's id is a member, not a constant, because both line pages share this exchange.
void CPI_Lines::DoDataExchange(CDataExchange* pDX)
{
    CProjectInfoPage::DoDataExchange(pDX);
    DDX_Text(pDX, m_editId, m_text);
}

// Ends each line with a break, the last one too: {"a", "b"} becomes "a\nb\n". SplitInfoLines drops
// the empty piece after the final break, so Store gets the same two lines back.
void CPI_Lines::Load()
{
    m_text.clear();
    for (const std::string& line : m_values->*m_lines)
        m_text += line + "\n";
}

// Replaces the whole list. Blank lines do not survive: "a\n\nb\n" is stored as {"a", "b"}.
void CPI_Lines::Store() { m_values->*m_lines = SplitInfoLines(m_text); }

CPI_Comments::CPI_Comments(SProjectInfo* values)
    : CPI_Lines(154, kIdInfoComments, &SProjectInfo::comments, values)
{
}

CPI_Properties::CPI_Properties(SProjectInfo* values)
    : CPI_Lines(282, kIdInfoProperties, &SProjectInfo::properties, values)
{
}

// ---- templates

void RegisterProjectInfoTemplates()
{
    // Later calls return at once, so the templates are registered a single time per run.
    static bool done = false;
    if (done)
        return;
    done = true;
    using K = DlgItemKind;
    // The frame of the dialog: the tree on the left, the page area inside the etched frame on the
    // right, and the buttons below. The items left without text get no caption from the template.
    RegisterDialogTemplate(DLGTEMPLATEDEF{IDD_PROJECT_INFO, "Project Info", 449, 222, {
        {K::Tree, 1920, "", 11, 8, 134, 187, 0,
         TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_TABSTOP},
        {K::EtchedFrame, kStatic, "", 152, 5, 290, 191, 0},
        {K::Static, 1474, "", 159, 11, 247, 8, DI_BOLD},
        {K::EtchedHorz, kStatic, "", 156, 23, 280, 1, 0},
        {K::Static, 1921, "", 156, 27, 280, 166, DI_HIDDEN},
        {K::Button, 1950, "", 407, 8, 16, 14, 0},
        {K::Button, 1949, "", 424, 8, 16, 14, 0},
        {K::ComboDropList, 1947, "", 11, 200, 60, 12, DI_HIDDEN | DI_DISABLED},
        {K::DefButton, 1, "OK", 294, 200, 46, 14, 0},
        {K::Button, 2, "Cancel", 345, 200, 46, 14, 0},
        {K::Button, 3, "&Apply", 396, 200, 46, 14, 0},
    }});
    // The project name can be seen but not edited here. The notice caption is split over two
    // labels, at y 90 and 100, beside one tall edit.
    RegisterDialogTemplate(Page(281, "General", 280, 157, {
        Label("Project &name:", 7, 8), Edit(kIdInfoProjectName, 75, 8, 198, DI_READONLY),
        Label("Created &by:", 7, 26), Edit(kIdInfoCreatedBy, 75, 26, 198),
        Label("&Copyright:", 7, 44), Multi(kIdInfoCopyright, 75, 44, 198, 40),
        Label("&Notice:", 7, 90), Label("Description:", 7, 100), Multi(kIdInfoNotice, 75, 90, 198, 60),
    }));
    // The spins stand one unit right of their edits: an edit at 75 with width 30 ends at 105 and
    // its spin starts at 106.
    RegisterDialogTemplate(Page(146, "Version", 277, 157, {
        Label("&Release:", 7, 8), Edit(kIdInfoRelease, 75, 8, 30), Spin(1234, 106, 8),
        Label("Re&vision:", 7, 26), Edit(kIdInfoRevision, 75, 26, 30), Spin(1237, 106, 26),
        Label("&Fix:", 7, 44), Edit(kIdInfoFix, 75, 44, 30), Spin(1245, 106, 44),
        Label("Sta&ge:", 7, 62), {K::ComboDropList, kIdInfoStage, "", 75, 62, 70, 12, DI_GROUP},
        Edit(kIdInfoStageNumber, 150, 62, 30), Spin(1240, 181, 62),
        Label("Co&untry code:", 7, 80), Edit(kIdInfoCountry, 75, 80, 30), Spin(1242, 106, 80),
        Label("&Short string:", 7, 98), Edit(kIdInfoShort, 75, 98, 120),
        {K::Button, kIdInfoConform, "C&onform", 196, 97, 70, 14, 0},
        Label("&Long string:", 7, 116), Multi(kIdInfoLong, 75, 116, 195, 36),
    }));
    // The last two pages hold a single edit with a margin of 7 units: 280 less 14 gives its width
    // of 266.
    RegisterDialogTemplate(Page(154, "Comments", 280, 167, {Multi(kIdInfoComments, 7, 7, 266, 153)}));
    RegisterDialogTemplate(Page(282, "Extra properties", 280, 167, {Multi(kIdInfoProperties, 7, 7, 266, 153)}));
}
