#pragma once
// The colour info panel: a floating panel of the main frame that shows the
// colour, position and size under the mouse pointer in the active glyph or
// image window, its palette panel or its colour strip.
#include <cstdint>
#include <map>
#include <string>

#include "editing/zoom/CColorMeterMixIn.h"
#include "ui/controls/CPanelDlg.h"

class QObject;

constexpr UINT kColorInfoTemplate = 27429;

// Value texts.
constexpr UINT kInfoRedId = 1216;
constexpr UINT kInfoGreenId = 1217;
constexpr UINT kInfoBlueId = 1218;
constexpr UINT kInfoAlphaId = 1223;
constexpr UINT kInfoDarknessId = 1226;
constexpr UINT kInfoXId = 1219;
constexpr UINT kInfoYId = 1220;
constexpr UINT kInfoWidthId = 1221;
constexpr UINT kInfoHeightId = 1222;

bool operator==(const SColorReading& a, const SColorReading& b);

class CColorInfoPalette : public CPanelDlg
{
public:
    CColorInfoPalette();
    ~CColorInfoPalette() override;

    // While the panel shows it reads after each motion of the pointer and
    // each key, button and message of the program, with no clock; hidden,
    // it reads nothing.
    bool OnInitDialog() override;

    // One reading: the meter under the pointer, else the active editable view.
    void Poll();
    // Reads a meter and shows its reading.
    void PollMeter(CColorMeterMixIn* meter);
    // Enabled with the active editable view's reading, disabled without one.
    void UpdateFromActiveView();
    void ShowReading(const SColorReading& reading);

    const SColorReading& GetLastReading() const { return m_last; }
    // How many control texts were written so far (tests).
    int GetTextWrites() const { return m_textWrites; }

protected:
    void SetValueText(UINT id, const std::string& text);
    void ShowItems(const UINT* ids, int count, bool show);

    SColorReading m_last;
    bool m_hasLast = false;
    std::map<UINT, std::string> m_shownTexts;
    int m_textWrites = 0;
    // Watches the program's pointer and keys while the panel shows.
    QObject* m_watcher = nullptr;
};

// Registers the panel's dialog template.
void RegisterColorInfoTemplate();
