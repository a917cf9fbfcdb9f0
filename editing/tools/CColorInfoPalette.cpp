#include "editing/tools/CColorInfoPalette.h"

#include <cstdio>

#include "editing/tools/PanelLinks.h"
#include "editing/view/CEditableZoomView.h"

namespace {
// Label pictures of the groups (stand-ins for the bitmaps that name them).
constexpr UINT kColorGroup[] = {1204, 1205, 1206, 1207, kInfoRedId, kInfoGreenId, kInfoBlueId};
constexpr UINT kAlphaGroup[] = {1214, 1215, kInfoAlphaId};
constexpr UINT kDarknessGroup[] = {1224, 1225, kInfoDarknessId};

std::string Number(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}
} // namespace

void RegisterColorInfoTemplate()
{
    DLGTEMPLATEDEF def{kColorInfoTemplate, "", 90, 50, {}};
    auto add = [&](UINT id, const char* text, int x, int y, int cx) {
        def.items.push_back({DlgItemKind::Static, id, text, int16_t(x), int16_t(y), int16_t(cx), 9, 0});
    };
    add(1204, "", 2, 2, 6);
    add(1205, "R", 2, 2, 8);
    add(1206, "G", 2, 12, 8);
    add(1207, "B", 2, 22, 8);
    add(kInfoRedId, "", 11, 2, 24);
    add(kInfoGreenId, "", 11, 12, 24);
    add(kInfoBlueId, "", 11, 22, 24);
    add(1214, "", 2, 32, 6);
    add(1215, "A", 2, 32, 8);
    add(kInfoAlphaId, "", 11, 32, 24);
    add(1224, "", 2, 32, 6);
    add(1225, "D", 2, 32, 8);
    add(kInfoDarknessId, "", 11, 32, 24);
    add(1208, "", 44, 2, 6);
    add(1209, "X", 44, 2, 8);
    add(1210, "Y", 44, 12, 8);
    add(1211, "", 44, 22, 6);
    add(1212, "W", 44, 22, 8);
    add(1213, "H", 44, 32, 8);
    add(kInfoXId, "", 54, 2, 34);
    add(kInfoYId, "", 54, 12, 34);
    add(kInfoWidthId, "", 54, 22, 34);
    add(kInfoHeightId, "", 54, 32, 34);
    RegisterDialogTemplate(def);
}

bool operator==(const SColorReading& a, const SColorReading& b)
{
    return a.leading[0] == b.leading[0] && a.leading[1] == b.leading[1] && a.color == b.color &&
           a.hideMask == b.hideMask && a.imageX == b.imageX && a.imageY == b.imageY && a.x == b.x && a.y == b.y &&
           a.width == b.width && a.height == b.height && a.hasAlpha == b.hasAlpha && a.showsRGB == b.showsRGB;
}

BEGIN_MESSAGE_MAP(CColorInfoPalette, CPanelDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

CColorInfoPalette::CColorInfoPalette() : CPanelDlg(kColorInfoTemplate) { RegisterColorInfoTemplate(); }

CColorInfoPalette::~CColorInfoPalette()
{
    if (IsWindow())
        KillTimer(kColorInfoTimer);
}

bool CColorInfoPalette::OnInitDialog()
{
    CPanelDlg::OnInitDialog();
    UpdateFromActiveView();
    SetTimer(kColorInfoTimer, kColorInfoPeriod);
    return true;
}

void CColorInfoPalette::OnTimer(UINT id)
{
    if (id == kColorInfoTimer)
        Poll();
}

void CColorInfoPalette::Poll()
{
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
        uint8_t r = 255, g = 255, b = 255;
        ColorOverWhite(color, r, g, b);
        const int darkness = ColorDarkness(RGBAColor::Make(255, r, g, b)) * 100 / 255;
        SetValueText(kInfoDarknessId, Number(darkness) + "%");
        ShowItems(kDarknessGroup, 3, true);
        ShowItems(kAlphaGroup, 3, false);
    }
    if (reading.showsRGB) {
        const bool blank = reading.hasAlpha && color.Alpha() == 0;
        SetValueText(kInfoRedId, blank ? "" : Number(color.Red()));
        SetValueText(kInfoGreenId, blank ? "" : Number(color.Green()));
        SetValueText(kInfoBlueId, blank ? "" : Number(color.Blue()));
        ShowItems(kColorGroup, 7, true);
    } else {
        ShowItems(kColorGroup, 7, false);
    }
}
