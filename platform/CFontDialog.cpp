/*
 * Builds and runs a modal font picker and turns the user's choice into a LOGFONTA. RunFontDialog
 * hands the caller's font to the dialog, whose OnInitDialog makes the lists, size field and sample
 * and selects the start values. From then on a change of family, style or size text goes through
 * OnChange, which checks the family, redraws the sample and enables or disables OK. ReadChoice is
 * the one place where the controls become a font. The start font in m_lf changes only in OnOK, so
 * a cancelled dialog leaves it as it was.
 */
#include "platform/CFontDialog.h"

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QDialog>
#include <QIntValidator>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QWidget>

#include "platform/InstalledFonts.h"
#include "platform/ToolkitFonts.h"

namespace
{
// Suggestions for the size list only; the size field also takes other values from 1 to kMaxPixels.
constexpr int32_t kSizes[] = {8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 24, 28, 32, 36, 48, 64, 72};
// The order must match EStyle, because a row number of the style list is used directly as the
// style.
const char* const kStyles[] = {"Regular", "Italic", "Bold", "Bold Italic"};
} // namespace

void RegisterFontDialogTemplate()
{
    // The constructor calls this for each dialog, so a template that is already registered is
    // kept.
    if (FindDialogTemplate(CFontDialog::IDD))
        return;
    using K = DlgItemKind;
    using D = CFontDialog;
    // Holds only the labels and buttons. OnInitDialog places the lists, size field and sample
    // under these labels (the family label at y 7, its list at y 17), so the two sets of
    // coordinates must change together.
    RegisterDialogTemplate({D::IDD,
                            "Font",
                            264,
                            180,
                            {{K::Static, D::IDC_FAMILY_LABEL, "&Font:", 7, 7, 110, 9, 0},
                             {K::Static, D::IDC_STYLE_LABEL, "Font st&yle:", 124, 7, 64, 9, 0},
                             {K::Static, D::IDC_SIZE_LABEL, "&Size (pixels):", 195, 7, 62, 9, 0},
                             {K::Static, D::IDC_SAMPLE_LABEL, "Sample", 7, 106, 250, 9, 0},
                             {K::DefButton, IDOK, "OK", 146, 159, 53, 14, 0},
                             {K::Button, IDCANCEL, "Cancel", 204, 159, 53, 14, 0}}});
}

namespace
{
// The sample: the text in the chosen face alone, or the line of a family
// that cannot be shown.
class CSampleWidget : public QWidget
{
public:
    explicit CSampleWidget(QWidget* parent) : QWidget(parent) {}

    // Set by OnChange only together with drawable; paintEvent does not use it otherwise.
    QFont font_;
    bool drawable = false;
    bool chosen = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Base));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        if (!chosen)
            return;
        painter.setPen(palette().color(QPalette::Text));
        if (drawable)
        {
            painter.setFont(font_);
            painter.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignCenter, QString::fromLatin1(CFontDialog::kSampleText));
        }
        else
            painter.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap,
                             QString::fromLatin1(CFontDialog::kCannotShow));
    }
};
} // namespace

CFontDialog::CFontDialog(const LOGFONTA* initial, uint32_t flags, CWnd* parent)
    : CDialog(IDD, parent)
{
    RegisterFontDialogTemplate();
    // Without the flag the font passed in is ignored, even when it is not null.
    if (initial && (flags & CF_INITTOLOGFONTSTRUCT))
        m_lf = *initial;
}

// The order built here is also the row order of the family list; SelectFamily and SelectedFamily
// depend on it to turn a name into a row and back.
void CFontDialog::FillFamilies()
{
    m_families.clear();
    for (const SInstalledFontFamily& family : EnumInstalledFontFamilies())
    {
        // A name a font description cannot hold whole, or of a vertical face.
        if (family.name.empty() || family.name.size() >= sizeof m_lf.lfFaceName || family.name[0] == '@')
            continue;
        m_families.push_back(family.name);
    }
}

bool CFontDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    QDialog* dialog = Dialog();
    if (!dialog)
        return true;
    FillFamilies();
    m_familyList = new QListWidget(dialog);
    PlaceControl(m_familyList, 7, 17, 110, 84);
    for (const std::string& name : m_families)
        m_familyList->addItem(QString::fromStdString(name));
    m_styleList = new QListWidget(dialog);
    PlaceControl(m_styleList, 124, 17, 64, 84);
    for (const char* style : kStyles)
        m_styleList->addItem(QString::fromLatin1(style));
    m_size = new QLineEdit(dialog);
    PlaceControl(m_size, 195, 17, 62, 12);
    // The validator still lets unfinished input such as an empty field stand, so ReadChoice checks
    // the range again.
    m_size->setValidator(new QIntValidator(1, kMaxPixels, m_size));
    m_sizeList = new QListWidget(dialog);
    PlaceControl(m_sizeList, 195, 31, 62, 70);
    for (int32_t size : kSizes)
        m_sizeList->addItem(QString::number(size));
    m_sample = new CSampleWidget(dialog);
    PlaceControl(m_sample, 7, 116, 250, 38);
    for (QWidget* w : {static_cast<QWidget*>(m_familyList), static_cast<QWidget*>(m_styleList),
                       static_cast<QWidget*>(m_size), static_cast<QWidget*>(m_sizeList), m_sample.data()})
        w->show();

    // The start font.
    const std::string face(m_lf.lfFaceName, strnlen(m_lf.lfFaceName, sizeof m_lf.lfFaceName));
    // A face that is not listed selects no family, and OnChange then leaves OK disabled.
    SelectFamily(face);
    // Only two weights exist here: a start weight of 600 selects a regular style and comes back as
    // 400.
    SelectStyle(m_lf.lfWeight >= 700 ? (m_lf.lfItalic ? kBoldItalic : kBold) : (m_lf.lfItalic ? kItalic : kRegular));
    // The sign of the height is dropped: -16 and 16 both show 16, 0 shows 12 and -1500 is cut to
    // 1000.
    SetPixelSize(m_lf.lfHeight != 0 ? std::min(std::abs(m_lf.lfHeight), kMaxPixels) : 12);

    // Connected after the start values are set, so that they cause the single OnChange below and
    // not one for each control.
    const auto changed = [this] { OnChange(); };
    QObject::connect(m_familyList, &QListWidget::currentRowChanged, Context(), changed);
    QObject::connect(m_styleList, &QListWidget::currentRowChanged, Context(), changed);
    QObject::connect(m_size, &QLineEdit::textChanged, Context(), changed);
    // The size list only writes to the field: choosing 24 sets the text to "24", and the field's
    // textChanged then runs OnChange.
    QObject::connect(m_sizeList, &QListWidget::currentTextChanged, Context(), [this](const QString& text) {
        if (m_size && !text.isEmpty() && m_size->text() != text)
            m_size->setText(text);
    });
    OnChange();
    return true;
}

// The name must match exactly, including case; otherwise the selection stays as it was.
bool CFontDialog::SelectFamily(const std::string& family)
{
    const auto it = std::find(m_families.begin(), m_families.end(), family);
    if (it == m_families.end() || !m_familyList)
        return false;
    m_familyList->setCurrentRow(static_cast<int>(it - m_families.begin()));
    m_familyList->scrollToItem(m_familyList->currentItem());
    return true;
}

std::string CFontDialog::SelectedFamily() const
{
    const int row = m_familyList ? m_familyList->currentRow() : -1;
    return row >= 0 && row < static_cast<int>(m_families.size()) ? m_families[static_cast<size_t>(row)] : std::string();
}

void CFontDialog::SelectStyle(EStyle style)
{
    if (m_styleList)
        m_styleList->setCurrentRow(style);
}

void CFontDialog::SetPixelSize(int32_t pixels)
{
    if (m_size)
        m_size->setText(QString::number(pixels));
}

std::string CFontDialog::SampleLine() const
{
    if (SelectedFamily().empty())
        return {};
    return SampleDrawn() ? kSampleText : kCannotShow;
}

QWidget* CFontDialog::SampleWidget() const { return m_sample; }

bool CFontDialog::OkEnabled() const
{
    const CWnd* ok = GetDlgItem(IDOK);
    return ok && ok->IsWindowEnabled();
}

// Returns false and leaves out untouched when no family is selected or the size is not a number
// from 1 to kMaxPixels.
bool CFontDialog::ReadChoice(LOGFONTA& out) const
{
    const std::string family = SelectedFamily();
    bool sized = false;
    const int pixels = m_size ? m_size->text().toInt(&sized) : 0;
    if (family.empty() || !sized || pixels < 1 || pixels > kMaxPixels)
        return false;
    // No selected row (-1) counts as regular.
    const int style = m_styleList ? std::max(0, m_styleList->currentRow()) : kRegular;
    // Starting from m_lf keeps the fields the dialog has no control for.
    out = m_lf;
    out.SetFace(family.c_str());
    // A negative height asks for the character height, not the cell height: 24 in the field gives
    // -24.
    out.lfHeight = -pixels;
    out.lfWidth = 0;
    out.lfWeight = style == kBold || style == kBoldItalic ? 700 : 400;
    out.lfItalic = style == kItalic || style == kBoldItalic ? 1 : 0;
    return true;
}

void CFontDialog::OnChange()
{
    const std::string family = SelectedFamily();
    // The check runs once for the family, before the toolkit's engine sees
    // it; a large family's outlines take a while to count.
    if (!family.empty())
        QApplication::setOverrideCursor(Qt::WaitCursor);
    m_drawable = !family.empty() && FamilyPassesFaceCheck(family);
    if (!family.empty())
        QApplication::restoreOverrideCursor();
    LOGFONTA choice;
    const bool complete = ReadChoice(choice);
    if (auto* sample = static_cast<CSampleWidget*>(m_sample.data()))
    {
        sample->chosen = !family.empty();
        sample->drawable = m_drawable && complete;
        if (sample->drawable)
        {
            // The height from ReadChoice is negative, hence the minus. With a sample 60 pixels
            // high, a choice of 72 is drawn at 54, while the font returned keeps 72.
            QFont font = ToolkitFontOfFamily(family);
            // Within the sample's box.
            font.setPixelSize(std::min<int>(-choice.lfHeight, std::max(8, sample->height() - 6)));
            font.setBold(choice.lfWeight >= 700);
            font.setItalic(choice.lfItalic != 0);
            sample->font_ = font;
        }
        sample->update();
    }
    // Both conditions are needed: a family that passes the check still leaves OK disabled while
    // the size field is empty.
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(m_drawable && complete);
}

void CFontDialog::OnOK()
{
    LOGFONTA choice;
    // Repeats the conditions of the OK button, so a call that does not come from it cannot accept
    // an incomplete choice; the dialog then stays open.
    if (!m_drawable || !ReadChoice(choice))
        return;
    m_lf = choice;
    CDialog::OnOK();
}

bool RunFontDialog(CWnd* owner, LOGFONTA& font, uint32_t flags)
{
    // The flag is added whatever the caller passes, so the dialog starts at the given font.
    CFontDialog dialog(&font, flags | CF_INITTOLOGFONTSTRUCT, owner);
    if (dialog.DoModal() != IDOK)
        return false;
    font = dialog.GetLogFont();
    return true;
}
