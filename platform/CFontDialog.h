#pragma once
// Plays the role of the system font dialog (ChooseFont): the installed
// families, a style and a pixel size, and a sample of the choice. The sample
// is drawn by the toolkit's font engine only for a family whose faces pass
// the installed-face check (and then in that face alone, never merged with
// others); a family that fails is named as one that cannot be shown, and
// cannot be chosen.
#include <cstdint>
#include <string>
#include <vector>

#include <QPointer>

#include "platform/CDialog.h"
#include "platform/LOGFONT.h"

class QListWidget;
class QLineEdit;
class QWidget;

// Flags of the dialog; on this system every listed family is a screen font
// and none is a vector font.
constexpr uint32_t CF_SCREENFONTS = 0x00000001;
constexpr uint32_t CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr uint32_t CF_NOVECTORFONTS = 0x00000800;

class CFontDialog : public CDialog
{
public:
    enum : UINT
    {
        IDD = 1543,
        IDC_FAMILY_LABEL = 1088,
        IDC_STYLE_LABEL = 1089,
        IDC_SIZE_LABEL = 1090,
        IDC_SAMPLE_LABEL = 1073,
        IDC_FAMILIES = 1136,
        IDC_STYLES = 1137,
        IDC_SIZE = 1138,
        IDC_SAMPLE = 1092,
    };
    // The styles, in the order of the style list.
    enum EStyle : int
    {
        kRegular,
        kItalic,
        kBold,
        kBoldItalic
    };
    // The text of the sample.
    static constexpr const char* kSampleText = "AaBbYyZz";
    // The line shown in place of the sample of a family that fails the check.
    static constexpr const char* kCannotShow = "The glyphs of this font exceed the program's limits: it cannot be shown.";
    // The largest pixel size the dialog takes.
    static constexpr int32_t kMaxPixels = 1000;

    // Starts at the font when CF_INITTOLOGFONTSTRUCT is in the flags.
    explicit CFontDialog(const LOGFONTA* initial = nullptr, uint32_t flags = CF_SCREENFONTS, CWnd* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    // The chosen font (after OK): face, -pixel height, weight 400 or 700,
    // italic; the other fields of the start font are kept.
    const LOGFONTA& GetLogFont() const { return m_lf; }

    // ---- the controls, as the user works them
    const std::vector<std::string>& Families() const { return m_families; }
    // Selects a listed family (false when it is not listed).
    bool SelectFamily(const std::string& family);
    std::string SelectedFamily() const;
    void SelectStyle(EStyle style);
    void SetPixelSize(int32_t pixels);
    // Whether the selected family's sample is drawn (false when no family is
    // selected or it fails the check).
    bool SampleDrawn() const { return m_drawable && !SelectedFamily().empty(); }
    // The text the sample shows: the sample text, or the line of a family
    // that cannot be shown.
    std::string SampleLine() const;
    QWidget* SampleWidget() const;
    bool OkEnabled() const;

private:
    void FillFamilies();
    void OnChange();
    bool ReadChoice(LOGFONTA& out) const;

    LOGFONTA m_lf;
    std::vector<std::string> m_families;
    bool m_drawable = false;
    QPointer<QListWidget> m_familyList;
    QPointer<QListWidget> m_styleList;
    QPointer<QLineEdit> m_size;
    QPointer<QListWidget> m_sizeList;
    QPointer<QWidget> m_sample;
};

void RegisterFontDialogTemplate();

// Runs the font dialog over the owner starting at the font; true with the
// chosen font on OK.
bool RunFontDialog(CWnd* owner, LOGFONTA& font, uint32_t flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT);
