#pragma once
// CFontPreviewCombo: a combo box of the installed font families that shows
// each with its name and a sample text drawn in that family, by its mode:
// 0 the name in its own font, 1 the name only, 2 name then sample, 3 sample
// then name, 4 the sample only. The drop-down list draws every entry this way;
// the closed box shows the chosen name. A family's texts are drawn in its
// regular face by the import's own rendering and within its limits (see
// formats/InstalledFontSample.h), never by the toolkit's font engine: a
// family whose texts pass the limits is named, its sample left out.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <QFont>

#include "formats/InstalledFontSample.h"
#include "platform/CComboBox.h"
#include "platform/GDI.h"
#include "platform/InstalledFontFaces.h"
#include "platform/InstalledFonts.h"

class CDataExchange;
class QPainter;
class QRect;

class CFontPreviewCombo : public CComboBox
{
public:
    static constexpr int kNameInOwnFont = 0, kNameOnly = 1, kNameThenSample = 2, kSampleThenName = 3,
                         kSampleOnly = 4;

    CFontPreviewCombo();
    ~CFontPreviewCombo() override;

    // Lists the installed families again (those AcceptFont takes) and
    // selects the first.
    void Fill();
    // Whether a family is listed; every one by default.
    virtual bool AcceptFont(const SInstalledFontFamily& family);
    // Change the field when it differs and, with refill, run Fill.
    void SetSampleHeight(int32_t height, bool refill);
    void SetMode(int32_t mode, bool refill);
    int32_t GetMode() const { return m_mode; }
    int32_t GetSampleHeight() const { return m_sampleHeight; }

    // The font type of an entry (RASTER_FONTTYPE, DEVICE_FONTTYPE or
    // TRUETYPE_FONTTYPE; 0 outside the list).
    int32_t GetFontType(int index) const;
    // The face a family's texts are drawn in (null when it has none: in
    // mode 1, or a family without a face).
    const SInstalledFontFace* GetPreviewFace(const std::string& family) const;
    // A text drawn in a family's face at the sample height, antialiased;
    // null when the family has no face or its glyphs pass the limits.
    const SInstalledSample* DrawnText(const std::string& family, const std::string& text) const;
    int32_t GetWidestName() const { return m_widestName; }
    int32_t GetWidestSample() const { return m_widestSample; }
    // The drop-down list's width by the mode (set when the list drops down).
    int32_t DroppedWidth() const;
    // Measures an entry (the widest name and sample grow in modes 2 and 3);
    // answers its height.
    virtual int32_t MeasureItem(int index);
    // Paints an entry into a rectangle; the edit part puts the second text
    // right after the first, the list lines them up.
    virtual void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected, bool focus,
                          bool editPart) const;

    BOOL OnChildNotify(UINT code) override;

    std::string m_sampleText = "abcdeABCDE";
    COLORREF m_sampleColor;

private:
    QFont ControlFont() const;
    void InstallDelegate();

    std::map<std::string, SInstalledFontFace> m_previewFaces;
    std::vector<int32_t> m_heights;
    int32_t m_mode = kNameThenSample;
    int32_t m_sampleHeight = 16;
    int32_t m_widestName = 0;
    int32_t m_widestSample = 0;
    bool m_delegateInstalled = false;
};

// Saving gives the selected entry's text (empty with none); loading selects
// the first entry that begins with the text, else entry 0.
void DDX_FontPreviewCombo(CDataExchange* pDX, int nIDC, std::string& face);
