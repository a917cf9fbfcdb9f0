/*
 * Puts a QSlider behind the trackbar interface. Creating the widget turns style bits into
 * orientation and ticks and connects the Qt signals, so that the user's moves become scroll
 * messages to the parent. The range, position and step methods forward to the QSlider that
 * Slider() finds from the window handle. No second copy of the state is kept here, so without a
 * widget the setters do nothing and the getters answer 0.
 */
#include "platform/CSliderCtrl.h"
#include "platform/WndInput.h"

#include <memory>

#include <QSlider>

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("msctls_trackbar32", nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget* CSliderCtrl::CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent)
{
    const DWORD style = DWORD(cs.style);
    const bool vertical = (style & TBS_VERT) != 0;
    auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
    WndInput::ReleaseMovesThumb(slider);
    // Qt's own default maximum is 99, so the range has to be set even for the plain case.
    slider->setRange(0, 100);
    slider->setTickPosition((style & TBS_NOTICKS) ? QSlider::NoTicks
                            : (style & TBS_BOTH)  ? QSlider::TicksBothSides
                                                  : QSlider::TicksBelow);
    // The user's moves reach the parent with the trackbar codes.
    auto send = [this, vertical](UINT code, int pos) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, uint32_t(pos)),
                                LPARAM(GetSafeHwnd()));
    };
    // The slider's value changes after the action: the code waits for it,
    // so that the parent reads the new position.
    auto pending = std::make_shared<int>(-1);
    // actionTriggered comes before the value is committed, so only the code is noted here. At 10
    // with a line size of 1, a step up stores TB_LINEDOWN, then valueChanged(11) sends it with 11.
    QObject::connect(slider, &QSlider::actionTriggered, Context(), [pending](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: *pending = int(TB_LINEDOWN); break;
        case QAbstractSlider::SliderSingleStepSub: *pending = int(TB_LINEUP); break;
        case QAbstractSlider::SliderPageStepAdd: *pending = int(TB_PAGEDOWN); break;
        case QAbstractSlider::SliderPageStepSub: *pending = int(TB_PAGEUP); break;
        case QAbstractSlider::SliderToMinimum: *pending = int(TB_TOP); break;
        case QAbstractSlider::SliderToMaximum: *pending = int(TB_BOTTOM); break;
        case QAbstractSlider::SliderMove: *pending = int(TB_THUMBTRACK); break;
        default: *pending = -1; break;
        }
    });
    QObject::connect(slider, &QSlider::valueChanged, Context(), [send, pending](int value) {
        // With no code waiting there is no user action to report, so the parent is not told.
        if (*pending < 0)
            return;
        // The code is taken and cleared before sending: the parent's handler may call SetPos(),
        // which enters this slot again and would otherwise send the same code twice.
        const UINT code = UINT(*pending);
        *pending = -1;
        send(code, value);
    });
    QObject::connect(slider, &QSlider::sliderReleased, Context(),
                     [send, slider]() { send(TB_ENDTRACK, slider->value()); });
    return slider;
}

// The cast gives null when there is no widget or it is not a QSlider, which is why callers test
// the result.
QSlider* CSliderCtrl::Slider() const { return qobject_cast<QSlider*>(GetSafeHwnd()); }

void CSliderCtrl::SetRange(int nMin, int nMax, BOOL)
{
    if (QSlider* s = Slider())
        s->setRange(nMin, nMax);
}

// Qt keeps the ends in order: on 0 to 100, a minimum of 150 makes the range 150 to 150.
void CSliderCtrl::SetRangeMin(int nMin, BOOL)
{
    if (QSlider* s = Slider())
        s->setMinimum(nMin);
}

void CSliderCtrl::SetRangeMax(int nMax, BOOL)
{
    if (QSlider* s = Slider())
        s->setMaximum(nMax);
}

void CSliderCtrl::GetRange(int& nMin, int& nMax) const
{
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}

int CSliderCtrl::GetRangeMin() const { return Slider() ? Slider()->minimum() : 0; }
int CSliderCtrl::GetRangeMax() const { return Slider() ? Slider()->maximum() : 0; }

void CSliderCtrl::SetPos(int nPos)
{
    // Qt clamps to the current range, so set the range first: 150 on 0 to 100 becomes 100.
    if (QSlider* s = Slider())
        s->setValue(nPos);
}

int CSliderCtrl::GetPos() const { return Slider() ? Slider()->value() : 0; }

void CSliderCtrl::SetTicFreq(int nFreq)
{
    if (QSlider* s = Slider())
        s->setTickInterval(nFreq);
}

int CSliderCtrl::SetPageSize(int nSize)
{
    QSlider* s = Slider();
    if (!s)
        return 0;
    const int old = s->pageStep();
    s->setPageStep(nSize);
    return old;
}

int CSliderCtrl::GetPageSize() const { return Slider() ? Slider()->pageStep() : 0; }

int CSliderCtrl::SetLineSize(int nSize)
{
    QSlider* s = Slider();
    if (!s)
        return 0;
    const int old = s->singleStep();
    s->setSingleStep(nSize);
    return old;
}

int CSliderCtrl::GetLineSize() const { return Slider() ? Slider()->singleStep() : 0; }
