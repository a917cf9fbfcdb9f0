/*
 * Shows the colour, position and size measured by the meter under the pointer, or by the active
 * view when there is none. A watcher on the whole application notes pointer motion and calls Poll
 * when the event loop is about to wait, or from idle work. Poll picks the meter, PollMeter
 * measures, and ShowReading writes the result. Repeated readings stay cheap because an unchanged
 * reading ends at once and an unchanged text is not written again.
 */
#include "editing/tools/CColorInfoPalette.h"

#include <cstdio>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include "editing/tools/PanelLinks.h"
#include "editing/view/CEditableZoomView.h"
#include "platform/IdleWork.h"
#include "ui/controls/ControlPictures.h"

namespace {
// The pictures that label the values: the colour, alpha and darkness groups
// share the colour's picture; position and size have one each.
struct SInfoPicture
{
    UINT id;
    UINT picture;
    int x, y;
};
// The pairs 1214/1215 and 1224/1225 lie at the same positions, so ShowReading must hide one group
// when it shows the other.
constexpr SInfoPicture kInfoPictures[] = {
    {1204, 792, 2, 2},   {1205, 788, 11, 2},  {1206, 789, 11, 12}, {1207, 790, 11, 22},
    {1214, 792, 2, 32},  {1215, 791, 11, 32}, {1224, 792, 2, 32},  {1225, 799, 11, 32},
    {1208, 793, 44, 2},  {1209, 794, 53, 2},  {1210, 795, 53, 12}, {1211, 796, 44, 22},
    {1212, 797, 53, 22}, {1213, 798, 53, 32},
};
// A group holds its label pictures and its value texts. ShowReading passes the sizes 7, 3 and 3 as
// plain numbers, which must change along with these arrays.
constexpr UINT kColorGroup[] = {1204, 1205, 1206, 1207, kInfoRedId, kInfoGreenId, kInfoBlueId};
constexpr UINT kAlphaGroup[] = {1214, 1215, kInfoAlphaId};
constexpr UINT kDarknessGroup[] = {1224, 1225, kInfoDarknessId};

// Has the panel read once the program has handled a motion of the pointer
// or input or a message (idle work), when the event loop is about to wait.
class PointerWatcher : public QObject
{
public:
    explicit PointerWatcher(CColorInfoPalette* panel) : m_panel(panel)
    {
        // Installed on the application object, the filter sees events for any widget in the
        // program, so the panel follows the pointer outside its own window.
        QCoreApplication::instance()->installEventFilter(this);
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this]() {
                // A burst of motions costs one reading here, because the filter just sets the
                // flag. It is cleared before the reading, so a motion noted during the reading is
                // kept for the next time.
                if (m_due) {
                    m_due = false;
                    PollIfShown();
                }
            });
        IdleWork::Add(this, [this]() { PollIfShown(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::TabletMove:
        case QEvent::HoverMove:
            m_due = true;
            break;
        default: break;
        }
        // The event is observed and not consumed; true would keep it from its receiver.
        return false;
    }

private:
    // Hidden, the panel reads nothing.
    void PollIfShown()
    {
        if (m_panel->IsWindow() && m_panel->IsWindowVisible())
            m_panel->Poll();
    }

    // Not owned. The panel deletes the watcher in its destructor, so the pointer stays valid for
    // the watcher's life.
    CColorInfoPalette* m_panel;
    bool m_due = false;
};

std::string Number(int value)
{
    // Sixteen bytes are enough for a 32-bit value: "-2147483648" takes 11 characters and the
    // terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}
} // namespace

void RegisterColorInfoTemplate()
{
    // Per row: the group's picture, the value's picture, the value.
    DLGTEMPLATEDEF def{kColorInfoTemplate, "", 90, 43, {}};
    auto picture = [&](UINT id, int x, int y) {
        def.items.push_back({DlgItemKind::Icon, id, "", int16_t(x), int16_t(y), 7, 9, 0});
    };
    auto value = [&](UINT id, int x, int y, int cx) {
        def.items.push_back({DlgItemKind::Static, id, "", int16_t(x), int16_t(y), int16_t(cx), 9, 0});
    };
    for (const SInfoPicture& p : kInfoPictures)
        picture(p.id, p.x, p.y);
    value(kInfoRedId, 18, 2, 24);
    value(kInfoGreenId, 18, 12, 24);
    value(kInfoBlueId, 18, 22, 24);
    value(kInfoAlphaId, 18, 32, 24);
    value(kInfoDarknessId, 18, 32, 24);
    value(kInfoXId, 60, 2, 28);
    value(kInfoYId, 60, 12, 28);
    value(kInfoWidthId, 60, 22, 28);
    value(kInfoHeightId, 60, 32, 28);
    RegisterDialogTemplate(def);
}

// ShowReading skips a reading that compares equal, so a field left out here could change without
// the panel showing it.
bool operator==(const SColorReading& a, const SColorReading& b)
{
    return a.leading[0] == b.leading[0] && a.leading[1] == b.leading[1] && a.color == b.color &&
           a.hideMask == b.hideMask && a.imageX == b.imageX && a.imageY == b.imageY && a.x == b.x && a.y == b.y &&
           a.width == b.width && a.height == b.height && a.hasAlpha == b.hasAlpha && a.showsRGB == b.showsRGB;
}

CColorInfoPalette::CColorInfoPalette() : CPanelDlg(kColorInfoTemplate) { RegisterColorInfoTemplate(); }

CColorInfoPalette::~CColorInfoPalette() { delete m_watcher; }

bool CColorInfoPalette::OnInitDialog()
{
    CPanelDlg::OnInitDialog();
    for (const SInfoPicture& p : kInfoPictures)
        SetControlPicture(this, p.id, p.picture);
    UpdateFromActiveView();
    // Made once, even if the dialog is initialised again, and not without an application object,
    // which the event filter needs.
    if (!m_watcher && QCoreApplication::instance())
        m_watcher = new PointerWatcher(this);
    return true;
}

void CColorInfoPalette::Poll()
{
    // If neither a meter under the pointer nor an active view is found, the last values stay on
    // the panel.
    CColorMeterMixIn* meter = dynamic_cast<CColorMeterMixIn*>(FindColorMeterUnderCursor());
    if (!meter)
        meter = FindActiveEditView();
    if (meter)
        PollMeter(meter);
}

void CColorInfoPalette::PollMeter(CColorMeterMixIn* meter)
{
    if (!meter)
        return;
    SColorReading reading;
    meter->Measure(reading);
    ShowReading(reading);
}

void CColorInfoPalette::UpdateFromActiveView()
{
    CEditableZoomView* view = FindActiveEditView();
    if (IsWindow())
        EnableWindow(view != nullptr);
    if (view)
        PollMeter(view);
}

void CColorInfoPalette::SetValueText(UINT id, const std::string& text)
{
    // Compares with the last text written through here, not with the control, so other code must
    // not write these controls directly or the memory goes stale.
    auto it = m_shownTexts.find(id);
    if (it != m_shownTexts.end() && it->second == text)
        return;
    m_shownTexts[id] = text;
    ++m_textWrites;
    SetDlgItemText(id, text);
}

void CColorInfoPalette::ShowItems(const UINT* ids, int count, bool show)
{
    for (int i = 0; i < count; ++i)
        if (CWnd* item = CWnd::GetDlgItem(int(ids[i])))
            item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CColorInfoPalette::ShowReading(const SColorReading& reading)
{
    if (m_hasLast && reading == m_last)
        return;
    m_last = reading;
    m_hasLast = true;
    if (!IsWindow())
        return;
    const struct
    {
        UINT id;
        int value;
        int32_t bit;
    } positions[] = {{kInfoXId, reading.x, kReadingHideX},
                     {kInfoYId, reading.y, kReadingHideY},
                     {kInfoWidthId, reading.width, kReadingHideWidth},
                     {kInfoHeightId, reading.height, kReadingHideHeight}};
    // The number is written even when its control is hidden, so the text is already right when the
    // control appears again.
    for (const auto& p : positions) {
        SetValueText(p.id, Number(p.value));
        if (CWnd* item = CWnd::GetDlgItem(int(p.id)))
            item->ShowWindow(reading.hideMask & p.bit ? SW_HIDE : SW_SHOW);
    }
    const RGBAColor color(reading.color);
    if (reading.hasAlpha) {
        SetValueText(kInfoAlphaId, Number(color.Alpha()));
        ShowItems(kAlphaGroup, 3, true);
        ShowItems(kDarknessGroup, 3, false);
    } else {
        // Without alpha the row shows darkness, computed from the colour laid over white.
        uint8_t r = 255, g = 255, b = 255;
        ColorOverWhite(color, r, g, b);
        // Integer division rounds down: a darkness of 128 gives 12800 / 255 = 50, 254 gives 99,
        // and 255 is needed for 100.
        const int darkness = ColorDarkness(RGBAColor::Make(255, r, g, b)) * 100 / 255;
        SetValueText(kInfoDarknessId, Number(darkness) + "%");
        ShowItems(kDarknessGroup, 3, true);
        ShowItems(kAlphaGroup, 3, false);
    }
    if (reading.showsRGB) {
        // A fully transparent pixel has no visible colour, so the three numbers are emptied while
        // their pictures stay. A reading without alpha keeps its numbers whatever the alpha byte
        // holds.
        const bool blank = reading.hasAlpha && color.Alpha() == 0;
        SetValueText(kInfoRedId, blank ? "" : Number(color.Red()));
        SetValueText(kInfoGreenId, blank ? "" : Number(color.Green()));
        SetValueText(kInfoBlueId, blank ? "" : Number(color.Blue()));
        ShowItems(kColorGroup, 7, true);
    } else {
        ShowItems(kColorGroup, 7, false);
    }
}
