/*
 * Lists the installed font families in a combo box and paints the entries, with sample texts
 * coming from CInstalledFontSampler as coverage bitmaps. Fill installs the delegate, picks a
 * preview face per family, adds the entries and measures them; the delegate later calls
 * MeasureItem and DrawItem for the open list. Measuring also gathers the widest name and sample,
 * which DrawItem needs to line up the second column and DroppedWidth to size the list. Heights and
 * faces are kept until the next Fill, so a height or mode changed without a refill leaves them as
 * they were.
 */
#include "ui/controls/CFontPreviewCombo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QFontMetrics>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <tuple>

#include "platform/CDataExchange.h"

namespace
{
// Kept apart from Qt::UserRole, the role QComboBox uses for item data by default.
constexpr int kTypeRole = Qt::UserRole + 1;

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Draws and measures the drop-down list's entries through the combo.
class CFontPreviewDelegate : public QStyledItemDelegate
{
public:
    CFontPreviewDelegate(CFontPreviewCombo* combo, QObject* parent) : QStyledItemDelegate(parent), mCombo(combo) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // DrawItem changes the font and pen of a painter the view goes on using, so its state is
        // put back afterwards.
        painter->save();
        mCombo->DrawItem(*painter, option.rect, index.row(), (option.state & QStyle::State_Selected) != 0,
                         (option.state & QStyle::State_HasFocus) != 0, false);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The row never gets lower than the style's own hint.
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
    // The flag keeps a repeated Fill from stacking up delegates; without a QComboBox nothing is
    // marked, so a later Fill tries again.
    if (!box || m_delegateInstalled)
        return;
    box->setItemDelegate(new CFontPreviewDelegate(this, box));
    m_delegateInstalled = true;
}

namespace
{
// Whether one face of a family is more regular than another: of the normal
// weight, upright, then first by file and face.
bool MoreRegular(const SInstalledFontFace& a, const SInstalledFontFace& b)
{
    // Tuples compare from left to right: weight 400 gives 0 and beats 700 with 300. Weights 300
    // and 500 tie at 100, and then the upright face wins. File and index make the choice
    // independent of the enumeration order.
    const auto key = [](const SInstalledFontFace& f) {
        return std::make_tuple(std::abs(f.weight - 400), f.italic, f.file, f.index);
    };
    return key(a) < key(b);
}
} // namespace

void CFontPreviewCombo::Fill()
{
    InstallDelegate();
    ResetContent();
    m_previewFaces.clear();
    // MeasureItem answers from this list while it has an entry, so old heights must go before the
    // new ones are taken.
    m_heights.clear();
    // Each family's most regular face draws its texts.
    std::map<std::string, SInstalledFontFace> faces;
    // Names alone are drawn in the control's font, so the faces need not be enumerated.
    if (m_mode != kNameOnly)
        for (SInstalledFontFace& face : EnumInstalledFontFaces())
            for (const std::string& family : face.families)
                if (auto [it, added] = faces.emplace(family, face); !added && MoreRegular(face, it->second))
                    it->second = face;
    auto* box = qobject_cast<QComboBox*>(GetSafeHwnd());
    for (const SInstalledFontFamily& family : EnumInstalledFontFamilies())
    {
        if (!AcceptFont(family))
            continue;
        const int index = AddString(family.name.c_str());
        if (box && index >= 0)
            box->setItemData(index, family.type, kTypeRole);
        if (const auto it = faces.find(family.name); it != faces.end())
            m_previewFaces[family.name] = it->second;
    }
    // The widths only grow while measuring and so start from zero. The loop adds one height per
    // turn, so MeasureItem(i) finds no stored entry i and really measures.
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

// The pointer leads into m_previewFaces and is good only until the next Fill.
const SInstalledFontFace* CFontPreviewCombo::GetPreviewFace(const std::string& family) const
{
    const auto it = m_previewFaces.find(family);
    return it == m_previewFaces.end() ? nullptr : &it->second;
}

const SInstalledSample* CFontPreviewCombo::DrawnText(const std::string& family, const std::string& text) const
{
    const SInstalledFontFace* face = GetPreviewFace(family);
    if (!face)
        return nullptr;
    // Opening and walking a face is the dear part and installed fonts
    // seldom change while the program runs: a refill, or the next combo,
    // reuses what was drawn before (nothing for a face past the limits).
    static std::map<std::tuple<std::string, int32_t, int32_t, std::string>, std::optional<SInstalledSample>> drawn;
    // The key names the face and not the family, so two families sharing a face share the drawing.
    // The colour is left out because DrawItem applies it later.
    const auto key = std::make_tuple(face->file, face->index, m_sampleHeight, text);
    auto it = drawn.find(key);
    if (it == drawn.end())
    {
        CInstalledFontSampler sampler(face->file, face->index);
        SInstalledSample sample;
        constexpr int32_t kWidest = 2048;
        // A failed rendering is stored as an empty entry, so it is not tried again at each
        // repaint.
        it = drawn.emplace(key, sampler.Render(text, m_sampleHeight, true, kWidest, sample)
                                    ? std::optional<SInstalledSample>(std::move(sample))
                                    : std::nullopt)
                 .first;
    }
    // Entries are never removed and a std::map does not move them, so the pointer stays good for
    // later calls.
    return it->second ? &*it->second : nullptr;
}

int32_t CFontPreviewCombo::MeasureItem(int index)
{
    if (index >= 0 && index < int(m_heights.size()))
        return m_heights[size_t(index)];
    std::string name;
    if (GetLBText(index, name) < 0)
        return 0;
    if (m_mode == kNameThenSample || m_mode == kSampleThenName)
    {
        // Names 80 and 120 wide leave 120 here, whichever is measured first.
        m_widestName = std::max(m_widestName, int32_t(QFontMetrics(ControlFont()).horizontalAdvance(QString::fromStdString(name))));
        if (const SInstalledSample* sample = DrawnText(name, m_sampleText))
            m_widestSample = std::max(m_widestSample, sample->width);
    }
    else
        m_widestName = m_widestSample = 0;
    // Two pixels above and below the sample: a sample height of 16 gives rows of 20.
    return m_sampleHeight + 4;
}

int32_t CFontPreviewCombo::DroppedWidth() const
{
    const int32_t bar = GetSystemMetrics(SM_CXVSCROLL);
    switch (m_mode)
    {
    case kNameInOwnFont:
    case kNameOnly: return bar + 15 + m_widestName;
    case kNameThenSample:
    // With a scroll bar of 17, samples up to 90 and names up to 120 wide, the list becomes 17 + 90
    // + 120 + 35 = 262 wide.
    case kSampleThenName: return bar + m_widestSample + m_widestName + 35;
    default: return bar + 15 + m_widestSample;
    }
}

BOOL CFontPreviewCombo::OnChildNotify(UINT code)
{
    // The width is worked out as the list opens, from the latest measurements. Being a minimum, it
    // does not narrow the list of a wider combo box.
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
        // On the highlight both texts take its text colour, and m_sampleColor is set aside.
        text = sample = ToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    else
        painter.fillRect(rect, ToQColor(GetSysColor(COLOR_WINDOW)));
    // The type icon's place.
    const int left = rect.left() + 15;
    const QString nameText = QString::fromStdString(name);
    auto draw = [&](const QFont& font, const QColor& color, const QString& s, int x) {
        painter.setFont(font);
        painter.setPen(color);
        const QFontMetrics metrics(font);
        // drawText wants the baseline: in a row 20 high at top 0, a font of height 14 and ascent
        // 11 gives 3 + 11 = 14.
        const int y = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
        painter.drawText(x, y, s);
        return metrics.horizontalAdvance(s);
    };
    // A text in the family's own face; nothing when the face is not drawn.
    auto drawOwn = [&](const std::string& s, const QColor& color, int x) {
        const SInstalledSample* drawn = DrawnText(name, s);
        if (!drawn || drawn->width <= 0)
            return 0;
        // The coverage becomes the alpha of a plain coloured image, so one cached sample serves
        // every colour. This format takes colours not multiplied by alpha, as qRgba writes them.
        // Coverage lies row by row: at width 50, pixel 3 of row 2 is entry 103.
        QImage image(drawn->width, drawn->height, QImage::Format_ARGB32);
        for (int y = 0; y < drawn->height; ++y)
        {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int i = 0; i < drawn->width; ++i)
                row[i] = qRgba(color.red(), color.green(), color.blue(),
                               drawn->coverage[size_t(y) * size_t(drawn->width) + size_t(i)]);
        }
        painter.drawImage(x, rect.top() + (rect.height() - drawn->height) / 2, image);
        return drawn->width;
    };
    switch (m_mode)
    {
    case kNameInOwnFont:
        // A width of 0 means that no text could be drawn in the family's face; the control's font
        // then keeps the name readable.
        if (drawOwn(name, text, left + 10) == 0)
            draw(ControlFont(), text, nameText, left + 10);
        break;
    case kNameOnly: draw(ControlFont(), text, nameText, left + 10); break;
    case kNameThenSample:
    {
        const int w = draw(ControlFont(), text, nameText, left + 10);
        // In a list row at 0, left is 15 and names start at 25. With a widest name of 120, all
        // samples start at 155, ten pixels after that name's end.
        drawOwn(m_sampleText, sample, left + 20 + (editPart ? w : m_widestName));
        break;
    }
    case kSampleThenName:
    {
        // A family without a drawn sample gives 0; in the list its name still lines up with the
        // others.
        const int w = drawOwn(m_sampleText, sample, left + 10);
        draw(ControlFont(), text, nameText, left + 20 + (editPart ? w : m_widestSample));
        break;
    }
    default: drawOwn(m_sampleText, sample, left + 10); break;
    }
}

void DDX_FontPreviewCombo(CDataExchange* pDX, int nIDC, std::string& face)
{
    auto* combo = pDX && pDX->m_pDlgWnd ? dynamic_cast<CComboBox*>(pDX->m_pDlgWnd->GetDlgItem(nIDC)) : nullptr;
    // A missing control, or one that is not a combo box, leaves the text unchanged in both
    // directions.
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
