/*
 * Keeps one sample of the pen, fed from two sides: the application's proximity events, caught by
 * an event filter, and the tablet events a window passes to NoteTabletEvent. Both end in Publish,
 * which hands the sample to the single listener. The filter is installed with the first listener,
 * while NoteTabletEvent updates the sample with or without one.
 */
#include "platform/TabletInput.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QEvent>
#include <QInputDevice>
#include <QObject>
#include <QPointer>
#include <QTabletEvent>

namespace {

STabletSample gSample;
TabletListener gListener;

void Publish()
{
    if (gListener)
        gListener(gSample);
}

// Proximity events go to the application object, not to a window.
class ProximityWatcher : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == QCoreApplication::instance() &&
            (type == QEvent::TabletEnterProximity || type == QEvent::TabletLeaveProximity)) {
            gSample.present = true;
            gSample.inProximity = type == QEvent::TabletEnterProximity;
            Publish();
        }
        // The filter only watches, so the event goes on to its receiver.
        return false;
    }
};

QPointer<ProximityWatcher> gWatcher;

} // namespace

bool IsTabletPresent()
{
    for (const QInputDevice* device : QInputDevice::devices()) {
        const QInputDevice::DeviceType type = device->type();
        if (type == QInputDevice::DeviceType::Stylus || type == QInputDevice::DeviceType::Airbrush ||
            type == QInputDevice::DeviceType::Puck)
            return true;
    }
    return false;
}

void SetTabletListener(TabletListener listener)
{
    gListener = std::move(listener);
    QCoreApplication* app = QCoreApplication::instance();
    // The watcher belongs to app and is made once; the QPointer turns null when app deletes it, so
    // a later application gets a new one.
    if (gListener && app && !gWatcher) {
        gWatcher = new ProximityWatcher;
        gWatcher->setParent(app);
        app->installEventFilter(gWatcher);
    }
    gSample.present = gSample.present || IsTabletPresent();
    if (gListener)
        Publish();
}

const STabletSample& CurrentTabletSample() { return gSample; }

void NoteTabletEvent(const QTabletEvent& event)
{
    gSample.present = true;
    // A release leaves the pen near the tablet; only leaving proximity ends it.
    gSample.inProximity = true;
    const double pressure = std::clamp(double(event.pressure()), 0.0, 1.0);
    // Half pressure, 0.5, gives 127.5, which lround takes to 128.
    gSample.pressure = int32_t(std::lround(pressure * 255.0));
    Publish();
}
