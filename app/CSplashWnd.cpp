/*
 * Shows the splash picture with its version, build and status lines, and also supplies the
 * products picture and the About box. ShowSplashScreen keeps at most one splash, held in gSplash
 * until HideSplashScreen. It closes by the timer if autoClose was asked for, by a key or mouse
 * press seen in PreTranslateAppMessage, or by a direct call. The CSplashWnd object holds the
 * status text, and the attached SplashWidget reads it back when it paints.
 */
#include "app/CSplashWnd.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include "app/Resources.h"
#include "app/StringTable.h"
#include "platform/CWinApp.h"
#include "platform/ToolkitFonts.h"

namespace {
bool gSplashEnabled = true;
CSplashWnd* gSplash = nullptr;

constexpr int kBuildNumber = 2838;

// Paints the picture with the version lines and the status text.
class SplashWidget : public QWidget
{
public:
    SplashWidget(CSplashWnd* owner, QWidget* parent)
        : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), mOwner(owner), mPicture(SplashPicture())
    {
        setFixedSize(mPicture.size());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawPixmap(0, 0, mPicture);
        p.setPen(QColor(0x40, 0x40, 0x40));
        QFont regular = ToolkitFontOfFamily("Verdana");
        regular.setPixelSize(10);
        QFont bold = regular;
        bold.setBold(true);
        p.setFont(regular);
        QString version = QString::fromStdString(LoadAppStringOrEmpty(56682));
        p.drawText(QPoint(315, 150), version);
        // The bold number starts where the regular text ends: a text 60 pixels wide puts it at
        // 375.
        int x = 315 + QFontMetrics(regular).horizontalAdvance(version);
        p.setFont(bold);
        p.drawText(QPoint(x, 150), QStringLiteral("3.0.1"));
        p.setFont(regular);
        std::string build = LoadAppStringOrEmpty(56174);
        size_t at = build.find("%d");
        // Only the first %d is replaced; a text without one is drawn unchanged.
        if (at != std::string::npos)
            build.replace(at, 2, std::to_string(kBuildNumber));
        p.drawText(QPoint(315, 162), QString::fromStdString(build));
        p.drawText(QPoint(315, 280), QString::fromStdString(mOwner->GetStatusText()));
    }

private:
    CSplashWnd* mOwner;
    QPixmap mPicture;
};

class ProductsWidget : public QWidget
{
public:
    explicit ProductsWidget(QWidget* parent)
        : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), mPicture(SplashPicture())
    {
        // Open keeps no pointer to this widget, so close() must also free it.
        setAttribute(Qt::WA_DeleteOnClose);
        setFixedSize(mPicture.size());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawPixmap(0, 0, mPicture);
    }
    void keyPressEvent(QKeyEvent*) override { close(); }
    void mousePressEvent(QMouseEvent*) override { close(); }

private:
    QPixmap mPicture;
};

// Puts w in the middle of the other widget, or of its own screen when over is null. For an area of
// 800 by 600 at 0,0 Qt's centre is 399,299, so a 400 by 300 window goes to 199,149.
void Centre(QWidget* w, QWidget* over)
{
    QRect area = over ? over->frameGeometry() : (w->screen() ? w->screen()->availableGeometry() : QRect());
    if (area.isValid())
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}
} // namespace

BEGIN_MESSAGE_MAP(CSplashWnd, CWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

CSplashWnd::CSplashWnd() = default;

CSplashWnd::~CSplashWnd()
{
    if (gSplash == this)
        gSplash = nullptr;
}

void CSplashWnd::EnableSplashScreen(bool enable) { gSplashEnabled = enable; }

bool CSplashWnd::IsSplashEnabled() { return gSplashEnabled; }

CSplashWnd* CSplashWnd::Current() { return gSplash; }

void CSplashWnd::ShowSplashScreen(CWnd* parent, bool autoClose)
{
    if (!gSplashEnabled || gSplash)
        return;
    gSplash = new CSplashWnd;
    if (!gSplash->Create(parent, autoClose)) {
        delete gSplash;
        gSplash = nullptr;
        return;
    }
    gSplash->GetSafeHwnd()->show();
}

bool CSplashWnd::Create(CWnd* parent, bool autoClose)
{
    QWidget* owner = parent ? parent->GetSafeHwnd() : nullptr;
    auto* w = new SplashWidget(this, owner);
    w->setWindowTitle(QString::fromStdString(LoadAppStringOrEmpty(120)));
    Attach(w);
    Centre(w, owner);
    // The first tick reaches OnTimer, which closes the splash.
    if (autoClose)
        SetTimer(1, 100);
    return true;
}

void CSplashWnd::HideSplashScreen()
{
    if (!gSplash)
        return;
    CSplashWnd* s = gSplash;
    // Cleared before the window is destroyed, so a call that comes in during DestroyWindow finds
    // no splash and does not delete it twice.
    gSplash = nullptr;
    s->DestroyWindow();
    delete s;
    if (CWnd* main = AfxGetMainWnd())
        main->Invalidate();
}

void CSplashWnd::OnTimer(UINT) { HideSplashScreen(); }

bool CSplashWnd::PreTranslateAppMessage(QObject* target, QEvent* event)
{
    if (!gSplash)
        return false;
    QEvent::Type t = event->type();
    // Other events, such as mouse moves, leave the splash up and go on to their target.
    if (t != QEvent::KeyPress && t != QEvent::MouseButtonPress && t != QEvent::NonClientAreaMouseButtonPress)
        return false;
    // Compared before hiding, since HideSplashScreen deletes the object asked here.
    bool toSplash = target == gSplash->GetSafeHwnd();
    HideSplashScreen();
    return toSplash;
}

void CSplashWnd::SetStatusText(const std::string& text)
{
    m_statusText = text;
    // Redraws only the strip of the status line, from x 315 to the right edge and y 266 to 279.
    // repaint() paints at once, so the text shows even while the event loop is not running.
    if (QWidget* w = GetSafeHwnd(); w && w->isVisible())
        w->repaint(315, 266, w->width() - 315, 14);
}

void CProductsWnd::Open(CWnd* parent)
{
    QWidget* owner = parent ? parent->GetSafeHwnd() : nullptr;
    auto* w = new ProductsWidget(owner);
    Centre(w, owner);
    w->show();
}

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) { RegisterAppDialogTemplates(); }

bool CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The maker's links.
    if (auto* links = qobject_cast<QComboBox*>(GetDlgItemWidget(1003))) {
        links->addItems({QStringLiteral("Kerovia on the web"), QStringLiteral("Kerovia support"),
                         QStringLiteral("Kerovia products")});
        links->setCurrentIndex(0);
    }
    return true;
}
