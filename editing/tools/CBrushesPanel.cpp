/*
 * Edits the current drawing brush and manages a chart of saved ones. A changed edit is read into
 * the fields, and ApplyToCurrentBrush passes them through the sample windows' records into the
 * brush. A notifier set at creation brings the brush's own values back through ShowCurrentBrush.
 * Sliders join the first path by writing their edits. The part below the separator folds away, and
 * LayoutControls anchors the controls to the window's bottom, so the expanded flag must change
 * before a resize. Layout does nothing until OnInitDialog has built the controls.
 */
#include "editing/tools/CBrushesPanel.h"

#include <algorithm>

#include <QList>
#include <QWidget>

#include "app/CTTFrame.h"
#include "editing/tools/CDrawBrush.h"
#include "editing/tools/DrawingState.h"
#include "platform/CDataExchange.h"
#include "platform/CScrollBar.h"
#include "platform/CStatic.h"
#include "platform/GDI.h"
#include "ui/controls/ControlPictures.h"
#include "ui/controls/DialogUtilities.h"

namespace {

// These limits bind the slider. The edit accepts other numbers too: OnDiameterChanged raises
// negative ones to 0 and passes on the rest, so a typed 300 is handed to the brush as 300.
constexpr int32_t kDiameterMin = 1, kDiameterMax = 250;
// The Expand button shows kExpandPicture while collapsed, the next one while expanded.
constexpr UINT kExpandPicture = 604;
// OnInitDialog walks this table to dress the buttons; afterwards SetExpanded changes the Expand
// picture by itself.
constexpr struct
{
    UINT id;
    UINT picture;
    const char* tooltip;
} kButtonPictures[] = {
    {IDC_BRUSH_ADD, 360, "Add"},
    {IDC_BRUSH_REMOVE, 362, "Remove"},
    {IDC_BRUSH_ACCEPT, 809, "Accept Changes"},
    {IDC_BRUSH_EXPAND, kExpandPicture, "Expand"},
};
constexpr int32_t kHardnessMin = 0, kHardnessMax = 100;

// Brings a hardness into 1..100 for the samples and the brush: 130 gives 100, 0 and -5 give 1, 40
// stays 40. The slider still goes down to 0, because the limit applies to a copy and not to the
// field.
int32_t LimitedHardness(int32_t h) { return h > 100 ? 100 : h <= 0 ? 1 : h; }

// Direct children of a window's widget.
QList<QWidget*> Children(CWnd* w)
{
    // A null or windowless argument gives an empty list, so callers can loop without a check of
    // their own.
    QWidget* widget = w ? w->GetSafeHwnd() : nullptr;
    return widget ? widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : QList<QWidget*>();
}

// Holds the panel that brush change notices go to. The reference lets OnInitDialog set it and the
// destructor clear it; a panel initialised later takes the place of an earlier one.
CBrushesPanel*& LivePanel()
{
    static CBrushesPanel* panel = nullptr;
    return panel;
}

} // namespace

void RegisterBrushesPanelTemplate()
{
    // The panel's own template, also in place of a stand-in registered before.
    static bool done = false;
    if (done)
        return;
    done = true;
    using K = DlgItemKind;
    const uint32_t H = DI_HIDDEN;
    // The height of 103 units ends just below the separator at 101, while the parameter controls
    // start at 105. A new window therefore has the collapsed size, and the rest comes into view
    // when SetExpanded enlarges it.
    RegisterDialogTemplate({IDD_BRUSHES_PANEL,
                            "",
                            145,
                            103,
                            {{K::Frame, IDC_BRUSH_CHART, "", 1, 1, 143, 78, H},
                             {K::Button, IDC_BRUSH_ADD, "", 2, 84, 16, 14, 0},
                             {K::Button, IDC_BRUSH_REMOVE, "", 19, 84, 16, 14, 0},
                             {K::Button, IDC_BRUSH_ACCEPT, "", 36, 84, 16, 14, 0},
                             {K::Static, IDC_BRUSH_LABEL, "", 54, 87, 70, 8, 0},
                             {K::Button, IDC_BRUSH_EXPAND, "", 127, 84, 16, 14, 0},
                             {K::EtchedHorz, IDC_BRUSH_SEPARATOR, "", 0, 101, 145, 1, 0},
                             {K::Static, UINT(-1), "&Diameter", 4, 107, 40, 8, 0},
                             {K::Edit, IDC_BRUSH_DIAMETER, "", 46, 105, 26, 12, 0},
                             {K::Slider, IDC_BRUSH_DIAMETER_SLIDER, "", 4, 119, 68, 12, 0},
                             {K::Static, UINT(-1), "&Angle:", 4, 135, 40, 8, 0},
                             {K::Edit, IDC_BRUSH_ANGLE, "", 46, 133, 20, 12, 0},
                             {K::Static, UINT(-1), "\xC2\xB0", 67, 135, 5, 8, 0},
                             {K::Static, UINT(-1), "&Roundness:", 4, 149, 40, 8, 0},
                             {K::Edit, IDC_BRUSH_ROUNDNESS, "", 46, 147, 20, 12, 0},
                             {K::Static, UINT(-1), "%", 67, 149, 5, 8, 0},
                             {K::Static, IDC_BRUSH_SAMPLE, "", 78, 105, 63, 54, 0, SS_WHITERECT},
                             {K::Static, UINT(-1), "&Hardness", 4, 165, 40, 8, 0},
                             {K::Edit, IDC_BRUSH_HARDNESS, "", 46, 163, 26, 12, 0},
                             {K::Slider, IDC_BRUSH_HARDNESS_SLIDER, "", 4, 177, 68, 12, 0},
                             {K::Static, IDC_BRUSH_RUNNING_SAMPLE, "", 78, 163, 63, 26, 0, SS_WHITERECT},
                             {K::EtchedHorz, IDC_BRUSH_BOTTOM, "", 0, 193, 145, 1, H}},
                            WS_CHILD});
}

BEGIN_MESSAGE_MAP(CBrushesPanel, CDialog)
    ON_WM_SIZE()
    ON_BN_CLICKED(IDC_BRUSH_ADD, OnAdd)
    ON_BN_CLICKED(IDC_BRUSH_REMOVE, OnRemove)
    ON_BN_CLICKED(IDC_BRUSH_ACCEPT, OnAccept)
    ON_BN_CLICKED(IDC_BRUSH_EXPAND, OnExpand)
    ON_EN_CHANGE(IDC_BRUSH_DIAMETER, OnDiameterChanged)
    ON_EN_CHANGE(IDC_BRUSH_HARDNESS, OnHardnessChanged)
    ON_EN_CHANGE(IDC_BRUSH_ANGLE, OnAngleChanged)
    ON_EN_CHANGE(IDC_BRUSH_ROUNDNESS, OnRoundnessChanged)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

CDialog* CreateBrushesPanel(CWnd* parent) { return new CBrushesPanel(parent); }

CBrushesPanel::CBrushesPanel(CWnd* parent) : CDialog(IDD_BRUSHES_PANEL, parent)
{
    // The template must be known before the dialog's window is created from it, and registering it
    // here covers every way of making the panel.
    RegisterBrushesPanelTemplate();
}

CBrushesPanel::~CBrushesPanel()
{
    // A newer panel may have taken over the notices; then its pointer and notifier must stay when
    // this one goes.
    if (LivePanel() == this) {
        LivePanel() = nullptr;
        SetBrushesPanelNotifier(nullptr);
    }
}

// Moves the four numbers together, so a handler that calls UpdateData(TRUE) for one edit reads the
// other three as well.
void CBrushesPanel::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_TextInt(pDX, IDC_BRUSH_DIAMETER, m_diameter);
    DDX_TextInt(pDX, IDC_BRUSH_HARDNESS, m_hardness);
    DDX_TextInt(pDX, IDC_BRUSH_ANGLE, m_angle);
    DDX_TextInt(pDX, IDC_BRUSH_ROUNDNESS, m_roundness);
}

int CBrushesPanel::ChildTop(UINT id)
{
    CWnd* child = GetDlgItem(id);
    if (!child)
        return 0;
    // The window rectangle is in screen coordinates, and without the conversion the result would
    // depend on where the panel stands on the screen.
    CRect r = child->GetWindowRect();
    ScreenToClient(&r);
    return r.top;
}

bool CBrushesPanel::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect place{};
    // The template's frame marks the place of the chart. Its rectangle is taken over before it is
    // destroyed, and it goes first so that two children never share the chart's id.
    if (CWnd* holder = GetDlgItem(IDC_BRUSH_CHART)) {
        place = holder->GetWindowRect();
        ScreenToClient(&place);
        holder->DestroyWindow();
    }
    m_chart.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, place, this, IDC_BRUSH_CHART);
    m_chart.SetOwnerPanel(this);
    for (const auto& b : kButtonPictures)
        SetControlPicture(this, b.id, b.picture, b.tooltip);
    m_sample.SubclassDlgItem(IDC_BRUSH_SAMPLE, this);
    m_runningSample.SubclassDlgItem(IDC_BRUSH_RUNNING_SAMPLE, this);

    // The program's sliders, each writing into its edit.
    m_diameterSlider.SubclassDlgItem(IDC_BRUSH_DIAMETER_SLIDER, this);
    m_diameterSlider.SetBitmaps();
    m_diameterSlider.SetRange(kDiameterMin, kDiameterMax, TRUE);
    m_diameterSlider.SetPos(m_diameter);
    m_diameterSlider.SetBuddy(GetDlgItem(IDC_BRUSH_DIAMETER));
    m_hardnessSlider.SubclassDlgItem(IDC_BRUSH_HARDNESS_SLIDER, this);
    m_hardnessSlider.SetBitmaps();
    m_hardnessSlider.SetRange(kHardnessMin, kHardnessMax, TRUE);
    m_hardnessSlider.SetPos(m_hardness);
    m_hardnessSlider.SetBuddy(GetDlgItem(IDC_BRUSH_HARDNESS));
    UpdateData(FALSE);

    // Measured in pixels from the finished controls, as the template's 193 - 101 = 92 units say
    // nothing about pixels. SetExpanded adds or removes exactly this height.
    m_expandHeight = ChildTop(IDC_BRUSH_BOTTOM) - ChildTop(IDC_BRUSH_SEPARATOR);
    // Collapsed at creation: the template's height leaves the parameter part
    // out, and its controls are hidden.
    ShowParameters(false);

    // The host frame cannot be made narrower than the layout. A frame not
    // yet made resizable takes the limit when its owner makes it so (applied
    // now, it would fix the frame at the size it has before the panel's).
    if (auto* frame = dynamic_cast<CTTFrame*>(GetParent())) {
        // The client width plus one frame border on the left and one on the right.
        frame->m_minTrackWidth = GetClientRect().Width() + 2 * ::GetSystemMetrics(SM_CXFRAME);
        if (frame->m_resizable)
            frame->ApplyTrackLimits();
    }

    LivePanel() = this;
    // The notifier captures nothing and looks the panel up when it runs, so a notice that arrives
    // while the panel has no window is dropped.
    SetBrushesPanelNotifier([] {
        if (CBrushesPanel* panel = LivePanel(); panel && panel->IsWindow())
            panel->ShowCurrentBrush();
    });

    // LayoutControls ignores sizes that arrive before this point, when some controls do not exist
    // yet. The explicit call below makes up for them.
    m_initialised = 1;
    const CRect client = GetClientRect();
    LayoutControls(client.Width(), client.Height());
    m_chart.RecalcLayout();
    // At creation the panel's values win: the brush takes the fields, whose initial values are 70,
    // 70, 20 and 80, instead of being read into them.
    ApplyToCurrentBrush();
    return true;
}

// Spreads one record over fields, sliders and edits. Each window is tested first, so a call before
// creation just sets the fields, which OnInitDialog then shows. The samples are left to
// ShowCurrentBrush.
void CBrushesPanel::ShowBrush(const BRUSHPARAMS& params)
{
    m_diameter = params.size;
    m_hardness = params.hardness;
    m_angle = params.rotateDegree;
    m_roundness = params.hFactor;
    if (m_diameterSlider.IsWindow())
        m_diameterSlider.SetPos(m_diameter);
    if (m_hardnessSlider.IsWindow())
        m_hardnessSlider.SetPos(m_hardness);
    if (IsWindow()) {
        m_showing = 1;
        UpdateData(FALSE);
        m_showing = 0;
    }
}

void CBrushesPanel::ShowCurrentBrush()
{
    ShowBrush(CurrentDrawBrush().GetParams());
    UpdateSamples();
}

void CBrushesPanel::UpdateSamples()
{
    for (BRUSHPARAMS* p : {&m_sample.m_params, &m_runningSample.m_params}) {
        p->size = m_diameter;
        // The limit goes into the copies, while m_hardness keeps what the edit shows: with 0
        // typed, the samples get 1.
        p->hardness = LimitedHardness(m_hardness);
        p->hFactor = m_roundness;
        p->rotateDegree = m_angle;
    }
    if (m_sample.IsWindow())
        m_sample.Invalidate(FALSE);
    if (m_runningSample.IsWindow())
        m_runningSample.Invalidate(FALSE);
}

void CBrushesPanel::ApplyToCurrentBrush()
{
    UpdateSamples();
    CDrawBrush& brush = CurrentDrawBrush();
    // The brush is fed from the sample's record and not from the fields, so it receives the
    // limited hardness. UpdateSamples has to run before this for the record to be current.
    brush.SetHardness(m_sample.m_params.hardness);
    brush.SetSize(m_sample.m_params.size);
    brush.SetRotation(m_sample.m_params.rotateDegree);
    brush.SetHFactor(m_sample.m_params.hFactor);
}

void CBrushesPanel::ShowParameters(bool shown)
{
    CRect separator{};
    if (CWnd* s = GetDlgItem(IDC_BRUSH_SEPARATOR)) {
        separator = s->GetWindowRect();
        ScreenToClient(&separator);
    }
    QWidget* bottom = GetDlgItem(IDC_BRUSH_BOTTOM) ? GetDlgItem(IDC_BRUSH_BOTTOM)->GetSafeHwnd() : nullptr;
    for (QWidget* child : Children(this)) {
        // Position decides what belongs to the parameter part: a child whose top is at or below
        // the separator's lower edge. A control added there folds with the others without being
        // listed. The bottom line is skipped because it gets its visibility separately below.
        if (child == bottom || child->geometry().top() < separator.bottom)
            continue;
        child->setVisible(shown);
        child->setEnabled(shown);
    }
    if (bottom)
        bottom->setVisible(shown);
}

void CBrushesPanel::SetExpanded(bool expanded)
{
    if ((m_expanded != 0) == expanded)
        return;
    ShowParameters(expanded);
    // Must be set before the resize, since the size message leads to LayoutControls, which chooses
    // its reference line by this flag. With the old value the controls would shift by the whole
    // height of the parameter part.
    m_expanded = expanded ? 1 : 0;
    const int delta = expanded ? m_expandHeight : -m_expandHeight;
    if (QWidget* self = GetSafeHwnd())
        self->resize(self->width(), std::max(0, self->height() + delta));
    if (CWnd* frame = GetParent()) {
        if (QWidget* f = frame->GetSafeHwnd()) {
            // Qt clamps a resize to the widget's minimum and maximum, so limits left on the frame
            // could stop it from following the panel's new height.
            f->setMinimumSize(0, 0);
            f->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            f->resize(f->width(), std::max(0, f->height() + delta));
        }
    }
    SetControlPicture(this, IDC_BRUSH_EXPAND, kExpandPicture + (expanded ? 1 : 0));
}

void CBrushesPanel::LayoutControls(int width, int height)
{
    if (!m_initialised)
        return;
    // The reference line is kept at the window's bottom edge. Say the separator is at 200 and the
    // bottom line at 292: expanding makes the height 292, so the shift is 0. Dragging the window
    // to 320 then moves the controls down by 28.
    const int r = ChildTop(m_expanded ? IDC_BRUSH_BOTTOM : IDC_BRUSH_SEPARATOR);
    const int shift = height - r;
    QWidget* chart = m_chart.GetSafeHwnd();
    // Hidden children move too, which keeps the distances within the folded part. The chart is
    // left out because it is placed from scratch below.
    if (shift != 0)
        for (QWidget* child : Children(this))
            if (child != chart)
                child->move(child->x(), child->y() + shift);
    CWnd* add = GetDlgItem(IDC_BRUSH_ADD);
    CRect addRect{};
    if (add) {
        addRect = add->GetWindowRect();
        ScreenToClient(&addRect);
    }
    if (CWnd* label = GetDlgItem(IDC_BRUSH_LABEL)) {
        QWidget* w = label->GetSafeHwnd();
        w->resize(std::max(0, width - addRect.Width() - 3), w->height());
    }
    if (CWnd* expand = GetDlgItem(IDC_BRUSH_EXPAND)) {
        QWidget* w = expand->GetSafeHwnd();
        // Mirrors the Add button: the same width, and the same margin on the right as Add has on
        // the left. With a width of 290, Add at 4 and 32 wide, this one starts at 254 and ends at
        // 286.
        w->setGeometry(width - addRect.left - addRect.Width(), w->y(), addRect.Width(), w->height());
    }
    if (CWnd* separator = GetDlgItem(IDC_BRUSH_SEPARATOR)) {
        QWidget* w = separator->GetSafeHwnd();
        w->setGeometry(0, w->y(), width, w->height());
    }
    if (m_chart.IsWindow()) {
        // The chart fills the space above the buttons. This relies on the Add button's rectangle
        // having been read after the shift; the clamps keep a very small window from giving
        // negative sizes.
        m_chart.MoveWindow(1, 1, std::max(0, width - 2), std::max(0, int(addRect.top) - 3), TRUE);
        m_chart.RecalcLayout();
    }
    Invalidate(FALSE);
}

// ---------------------------------------------------------------- messages

void CBrushesPanel::OnSize(UINT, int cx, int cy) { LayoutControls(cx, cy); }

void CBrushesPanel::OnAdd() { m_chart.AddCell(); }
// Remove and Accept both act on the chart's current cell, whose index is handed over as the chart
// reports it.
void CBrushesPanel::OnRemove() { m_chart.RemoveCell(m_chart.GetCurrentCell()); }
void CBrushesPanel::OnAccept() { m_chart.ReplaceCell(m_chart.GetCurrentCell()); }
void CBrushesPanel::OnExpand() { SetExpanded(!m_expanded); }

void CBrushesPanel::OnDiameterChanged()
{
    if (m_showing)
        return;
    UpdateData(TRUE);
    if (m_diameter < 0) {
        m_diameter = 0;
        // Writing the text raises the change notice again. That nested run reads 0, has nothing to
        // correct and so ends the chain.
        SetDlgItemText(IDC_BRUSH_DIAMETER, "0");
    }
    if (m_diameterSlider.IsWindow())
        m_diameterSlider.SetPos(m_diameter);
    ApplyToCurrentBrush();
}

// Numbers outside the range are left in the edit, so typing is not disturbed; UpdateSamples limits
// the copy that goes to the brush.
void CBrushesPanel::OnHardnessChanged()
{
    if (m_showing)
        return;
    UpdateData(TRUE);
    if (m_hardnessSlider.IsWindow())
        m_hardnessSlider.SetPos(m_hardness);
    ApplyToCurrentBrush();
}

// The angle has no slider to follow and is passed on as typed, negative values included.
void CBrushesPanel::OnAngleChanged()
{
    if (m_showing)
        return;
    UpdateData(TRUE);
    ApplyToCurrentBrush();
}

void CBrushesPanel::OnRoundnessChanged()
{
    if (m_showing)
        return;
    UpdateData(TRUE);
    // The lower bound alone is enforced here; a roundness above 100 goes on to the brush
    // unchanged.
    if (m_roundness < 0) {
        m_roundness = 0;
        SetDlgItemText(IDC_BRUSH_ROUNDNESS, "0");
    }
    ApplyToCurrentBrush();
}

void CBrushesPanel::OnHScroll(UINT, UINT, CScrollBar* bar)
{
    // The slider that moved writes its edit; the edit's change handler follows.
    QWidget* source = bar ? bar->GetSafeHwnd() : nullptr;
    // Without a bar both sliders are checked. Comparing with the field avoids rewriting an edit
    // that already agrees. A slider moved from 70 to 90 writes "90", and OnDiameterChanged then
    // updates the field and the brush.
    if (m_diameterSlider.IsWindow() && (!source || source == m_diameterSlider.GetSafeHwnd()) &&
        m_diameterSlider.GetPos() != m_diameter)
        SetDlgItemText(IDC_BRUSH_DIAMETER, std::to_string(m_diameterSlider.GetPos()));
    if (m_hardnessSlider.IsWindow() && (!source || source == m_hardnessSlider.GetSafeHwnd()) &&
        m_hardnessSlider.GetPos() != m_hardness)
        SetDlgItemText(IDC_BRUSH_HARDNESS, std::to_string(m_hardnessSlider.GetPos()));
}
