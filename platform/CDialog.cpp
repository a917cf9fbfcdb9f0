#include "platform/CDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QApplication>
#include <vector>

namespace {
std::map<UINT, DLGTEMPLATEDEF>& Templates()
{
    static std::map<UINT, DLGTEMPLATEDEF> templates;
    return templates;
}

CDialog::ModalHook& Hook()
{
    static CDialog::ModalHook hook;
    return hook;
}

// Escape and the close box go to OnCancel; Enter presses the default button.
class PDialog : public QDialog
{
public:
    PDialog(CDialog* owner, QWidget* parent) : QDialog(parent), mOwner(owner) {}
    void reject() override { mOwner->OnCommand(IDCANCEL); }

private:
    CDialog* mOwner;
};
} // namespace

void RegisterDialogTemplate(const DLGTEMPLATEDEF& def) { Templates()[def.id] = def; }

const DLGTEMPLATEDEF* FindDialogTemplate(UINT id)
{
    auto it = Templates().find(id);
    return it == Templates().end() ? nullptr : &it->second;
}

void CDialog::SetModalHook(ModalHook hook) { Hook() = std::move(hook); }

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), m_templateId(templateId) {}

CDialog::~CDialog() = default;

QDialog* CDialog::Dialog() const { return qobject_cast<QDialog*>(m_hWnd.data()); }

void CDialog::DialogUnitsToPixels(int& x, int& y)
{
    QFontMetrics fm(QApplication::font());
    static const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    int baseX = (fm.horizontalAdvance(sample) / 26 + 1) / 2;
    int baseY = fm.height();
    x = x * baseX / 4;
    y = y * baseY / 8;
}

void CDialog::PlaceControl(QWidget* control, int x, int y, int cx, int cy)
{
    DialogUnitsToPixels(x, y);
    DialogUnitsToPixels(cx, cy);
    control->setGeometry(x, y, cx, cy);
}

namespace {
// A text with a mnemonic: one '&' before a character other than '&'.
bool HasMnemonic(const QString& text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return true;
        ++i;
    }
    return false;
}
} // namespace

bool CDialog::BuildFromTemplate(CWnd* parent)
{
    const DLGTEMPLATEDEF* def = FindDialogTemplate(m_templateId);
    if (!def)
        return false;
    QWidget* owner = parent ? parent->GetSafeHwnd() : nullptr;
    auto* dlg = new PDialog(this, owner);
    dlg->setWindowTitle(QString::fromUtf8(def->caption));
    int w = def->cx, h = def->cy;
    DialogUnitsToPixels(w, h);
    dlg->setFixedSize(w, h);
    std::vector<QWidget*> controls;
    for (const DLGITEMDEF& item : def->items) {
        int x = item.x, y = item.y, cx = item.cx, cy = item.cy;
        DialogUnitsToPixels(x, y);
        DialogUnitsToPixels(cx, cy);
        QString text = QString::fromUtf8(item.text ? item.text : "");
        QWidget* control = nullptr;
        switch (item.kind) {
        case DlgItemKind::Static: {
            auto* label = new QLabel(text, dlg);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setTextFormat(Qt::PlainText);
            control = label;
            break;
        }
        case DlgItemKind::Icon: control = new QLabel(dlg); break;
        case DlgItemKind::Button:
        case DlgItemKind::DefButton: {
            auto* button = new QPushButton(text, dlg);
            button->setAutoDefault(false);
            button->setDefault(item.kind == DlgItemKind::DefButton);
            UINT id = item.id;
            QObject::connect(button, &QPushButton::clicked, [this, id]() { OnCommand(id); });
            control = button;
            break;
        }
        case DlgItemKind::CheckBox: control = new QCheckBox(text, dlg); break;
        case DlgItemKind::Edit: {
            auto* edit = new QLineEdit(text, dlg);
            edit->setReadOnly(item.flags & DI_READONLY);
            control = edit;
            break;
        }
        case DlgItemKind::MultiEdit: {
            auto* edit = new QPlainTextEdit(text, dlg);
            edit->setReadOnly(item.flags & DI_READONLY);
            control = edit;
            break;
        }
        case DlgItemKind::Progress: {
            auto* bar = new QProgressBar(dlg);
            bar->setRange(0, 100);
            bar->setValue(0);
            bar->setTextVisible(false);
            control = bar;
            break;
        }
        case DlgItemKind::Frame: {
            auto* frame = new QFrame(dlg);
            frame->setFrameShape(QFrame::Box);
            control = frame;
            break;
        }
        }
        control->setGeometry(x, y, cx, cy);
        if (item.flags & DI_HIDDEN)
            control->setVisible(false);
        if (item.flags & DI_DISABLED)
            control->setEnabled(false);
        if (item.flags & DI_BOLD) {
            QFont f = control->font();
            f.setBold(true);
            control->setFont(f);
        }
        m_items[item.id] = control;
        controls.push_back(control);
    }
    // A label's "&x" moves the focus to the control that follows it, as in
    // the original dialogs; labels without such a text show '&' as it is.
    for (size_t i = 0; i + 1 < controls.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(controls[i]);
        if (!label || !HasMnemonic(label->text()))
            continue;
        for (size_t j = i + 1; j < controls.size(); ++j)
            if (!qobject_cast<QLabel*>(controls[j]) && !qobject_cast<QFrame*>(controls[j])) {
                label->setBuddy(controls[j]);
                break;
            }
    }
    Attach(dlg);
    return true;
}

bool CDialog::Create(CWnd* parent)
{
    if (parent)
        m_pParentWnd = parent;
    m_ended = false;
    if (!BuildFromTemplate(m_pParentWnd))
        return false;
    SendMessage(WM_INITDIALOG, 0, 0);
    OnInitDialog();
    return true;
}

intptr_t CDialog::DoModal()
{
    if (!Create(m_pParentWnd))
        return -1;
    QDialog* dlg = Dialog();
    if (Hook()) {
        Hook()(*this);
    } else if (!m_ended) {
        dlg->setModal(true);
        dlg->exec();
    }
    DestroyWindow();
    return m_nModalResult;
}

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    m_ended = true;
    if (QDialog* dlg = Dialog())
        dlg->done(result);
}

bool CDialog::OnCommand(UINT id)
{
    if (OnCmdMsg(id, CN_COMMAND, nullptr))
        return true;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

bool CDialog::TranslateEvent(QEvent* event)
{
    return CWnd::TranslateEvent(event);
}

QWidget* CDialog::GetDlgItem(UINT id) const
{
    auto it = m_items.find(id);
    return (it == m_items.end() || !m_hWnd) ? nullptr : it->second;
}

void CDialog::SetDlgItemText(UINT id, const std::string& text)
{
    QWidget* w = GetDlgItem(id);
    QString t = QString::fromStdString(text);
    if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(t);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(t);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        m->setPlainText(t);
}

std::string CDialog::GetDlgItemText(UINT id) const
{
    QWidget* w = GetDlgItem(id);
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text().toStdString();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text().toStdString();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        return m->toPlainText().toStdString();
    return {};
}

int CDialog::IsDlgButtonChecked(UINT id) const
{
    auto* c = qobject_cast<QCheckBox*>(GetDlgItem(id));
    return c && c->isChecked() ? 1 : 0;
}

void CDialog::CheckDlgButton(UINT id, int check)
{
    if (auto* c = qobject_cast<QCheckBox*>(GetDlgItem(id)))
        c->setChecked(check != 0);
}

void CDialog::OffsetDlgItem(UINT id, int dx, int dy)
{
    if (QWidget* w = GetDlgItem(id))
        w->move(w->x() + dx, w->y() + dy);
}
