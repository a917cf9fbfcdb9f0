#include "ui/controls/CFontPreviewCombo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <tuple>

#include "platform/CDataExchange.h"

namespace
{
constexpr int kTypeRole = Qt::UserRole + 1;

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Draws and measures the drop-down list's entries through the combo.
class CFontPreviewDelegate : public QStyledItemDelegate
{
public:
    CFontPreviewDelegate(CFontPreviewCombo* combo, QObject* parent) : QStyledItemDelegate(parent), mCombo(combo) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        mCombo->DrawItem(*painter, option.rect, index.row(), (option.state & QStyle::State_Selected) != 0,
                         (option.state & QStyle::State_HasFocus) != 0, false);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), int(mCombo->MeasureItem(index.row()))));
        return size;
    }

private:
    CFontPreviewCombo* mCombo;
};
} // namespace

CFontPreviewCombo::CFontPreviewCombo() : m_sampleColor(GetSysColor(COLOR_WINDOWTEXT)) {}

CFontPreviewCombo::~CFontPreviewCombo() = default;

bool CFontPreviewCombo::AcceptFont(const SInstalledFontFamily&) { return true; }

QFont CFontPreviewCombo::ControlFont() const
{
    QWidget* w = GetSafeHwnd();
    return w ? w->font() : QFont();
}

void CFontPreviewCombo::InstallDelegate()
{
    auto* box = qobject_cast<QComboBox*>(GetSafeHwnd());
    if (!box || m_delegateInstalled)
        return;
    box->setItemDelegate(new CFontPreviewDelegate(this, box));
    m_delegateInstalled = true;
}

void CFontPreviewCombo::Fill()
{
    InstallDelegate();
    ResetContent();
    m_previewFonts.clear();
    m_heights.clear();
    auto* box = qobject_cast<QComboBox*>(GetSafeHwnd());
    for (const SInstalledFontFamily& family : EnumInstalledFontFamilies())
    {
        if (!AcceptFont(family))
            continue;
        const int index = AddString(family.name.c_str());
        if (box && index >= 0)
            box->setItemData(index, family.type, kTypeRole);
        if (m_mode != kNameOnly)
        {
            QFont font(QString::fromStdString(family.name));
            font.setPixelSize(m_sampleHeight);
            font.setWeight(QFont::Normal);
            m_previewFonts[family.name] = font;
        }
    }
    m_widestName = m_widestSample = 0;
    for (int i = 0; i < GetCount(); ++i)
        m_heights.push_back(MeasureItem(i));
    SetCurSel(GetCount() > 0 ? 0 : -1);
}

void CFontPreviewCombo::SetSampleHeight(int32_t height, bool refill)
{
    if (height == m_sampleHeight)
        return;
    m_sampleHeight = height;
    if (refill)
        Fill();
}

void CFontPreviewCombo::SetMode(int32_t mode, bool refill)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    if (refill)
        Fill();
}

int32_t CFontPreviewCombo::GetFontType(int index) const
{
    auto* box = qobject_cast<QComboBox*>(GetSafeHwnd());
    return box && index >= 0 && index < box->count() ? box->itemData(index, kTypeRole).toInt() : 0;
}

const QFont* CFontPreviewCombo::GetPreviewFont(const std::string& family) const
{
    const auto it = m_previewFonts.find(family);
    return it == m_previewFonts.end() ? nullptr : &it->second;
}

int32_t CFontPreviewCombo::MeasureItem(int index)
{
    if (index >= 0 && index < int(m_heights.size()))
        return m_heights[size_t(index)];
    std::string name;
    if (GetLBText(index, name) < 0)
        return 0;
    QFont font(QString::fromStdString(name));
    font.setPixelSize(m_sampleHeight);
    font.setStyleStrategy(QFont::PreferAntialias);
    if (m_mode == kNameThenSample || m_mode == kSampleThenName)
    {
        m_widestName = std::max(m_widestName, int32_t(QFontMetrics(ControlFont()).horizontalAdvance(QString::fromStdString(name))));
        m_widestSample = std::max(m_widestSample, SampleWidth(font));
    }
    else
        m_widestName = m_widestSample = 0;
    return m_sampleHeight + 4;
}

int32_t CFontPreviewCombo::SampleWidth(const QFont& font) const
{
    // Loading a family's font is the dear part and installed fonts seldom
    // change while the program runs: a refill, or the next combo, reuses the
    // widths measured before.
    static std::map<std::tuple<QString, int, std::string>, int32_t> measured;
    const auto key = std::make_tuple(font.family(), font.pixelSize(), m_sampleText);
    if (const auto it = measured.find(key); it != measured.end())
        return it->second;
    const int32_t width = MeasureSample(font);
    measured.emplace(key, width);
    return width;
}

int32_t CFontPreviewCombo::MeasureSample(const QFont& font) const
{
    // Measured in the family's own glyphs: letting Qt look for fallback
    // fonts asks fontconfig to sort every installed font, per family.
    // Characters the family lacks are drawn from the default font, and
    // measured there.
    QFont own(font);
    own.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
    const QFontMetrics metrics(own);
    const QString text = QString::fromStdString(m_sampleText);
    const QList<uint> codes = text.toUcs4();
    if (std::all_of(codes.begin(), codes.end(), [&](uint c) { return metrics.inFontUcs4(c); }))
        return metrics.horizontalAdvance(text);
    QFont fallback;
    fallback.setPixelSize(font.pixelSize());
    const QFontMetrics fallbackMetrics(fallback);
    int width = 0;
    for (const uint c : codes)
    {
        const char32_t code = c;
        const QString one = QString::fromUcs4(&code, 1);
        width += metrics.inFontUcs4(c) ? metrics.horizontalAdvance(one) : fallbackMetrics.horizontalAdvance(one);
    }
    return width;
}

int32_t CFontPreviewCombo::DroppedWidth() const
{
    const int32_t bar = GetSystemMetrics(SM_CXVSCROLL);
    switch (m_mode)
    {
    case kNameInOwnFont:
    case kNameOnly: return bar + 15 + m_widestName;
    case kNameThenSample:
    case kSampleThenName: return bar + m_widestSample + m_widestName + 35;
    default: return bar + 15 + m_widestSample;
    }
}

BOOL CFontPreviewCombo::OnChildNotify(UINT code)
{
    if (code == CBN_DROPDOWN)
        if (auto* box = qobject_cast<QComboBox*>(GetSafeHwnd()))
            box->view()->setMinimumWidth(DroppedWidth());
    return CComboBox::OnChildNotify(code);
}

void CFontPreviewCombo::DrawItem(QPainter& painter, const QRect& rect, int index, bool selected, bool focus,
                                 bool editPart) const
{
    if (focus)
    {
        painter.setPen(QPen(Qt::DotLine));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    std::string name;
    if (index < 0 || GetLBText(index, name) < 0)
        return;
    QColor text = ToQColor(GetSysColor(COLOR_WINDOWTEXT));
    QColor sample = ToQColor(m_sampleColor);
    if (selected)
    {
        painter.fillRect(rect, ToQColor(GetSysColor(COLOR_HIGHLIGHT)));
        text = sample = ToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    else
        painter.fillRect(rect, ToQColor(GetSysColor(COLOR_WINDOW)));
    // The type icon's place.
    const int left = rect.left() + 15;
    const QFont* preview = GetPreviewFont(name);
    const QFont sampleFont = preview ? *preview : ControlFont();
    const QString nameText = QString::fromStdString(name);
    const QString sampleText = QString::fromStdString(m_sampleText);
    auto draw = [&](const QFont& font, const QColor& color, const QString& s, int x) {
        painter.setFont(font);
        painter.setPen(color);
        const QFontMetrics metrics(font);
        const int y = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
        painter.drawText(x, y, s);
        return metrics.horizontalAdvance(s);
    };
    switch (m_mode)
    {
    case kNameInOwnFont: draw(sampleFont, text, nameText, left + 10); break;
    case kNameOnly: draw(ControlFont(), text, nameText, left + 10); break;
    case kNameThenSample:
    {
        const int w = draw(ControlFont(), text, nameText, left + 10);
        draw(sampleFont, sample, sampleText, left + 20 + (editPart ? w : m_widestName));
        break;
    }
    case kSampleThenName:
    {
        const int w = draw(sampleFont, sample, sampleText, left + 10);
        draw(ControlFont(), text, nameText, left + 20 + (editPart ? w : m_widestSample));
        break;
    }
    default: draw(sampleFont, sample, sampleText, left + 10); break;
    }
}

void DDX_FontPreviewCombo(CDataExchange* pDX, int nIDC, std::string& face)
{
    auto* combo = pDX && pDX->m_pDlgWnd ? dynamic_cast<CComboBox*>(pDX->m_pDlgWnd->GetDlgItem(nIDC)) : nullptr;
    if (!combo)
        return;
    if (pDX->m_bSaveAndValidate)
    {
        const int selected = combo->GetCurSel();
        face.clear();
        if (selected >= 0)
            combo->GetLBText(selected, face);
        return;
    }
    const int found = combo->FindString(-1, face.c_str());
    combo->SetCurSel(found >= 0 ? found : 0);
}
