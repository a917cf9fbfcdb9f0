/*
 * Registers a listener that copies tablet samples into the brush's shared record; turning it off
 * removes the listener and resets that record.
 */
#include "editing/tools/TabletPressure.h"

#include "editing/tools/CDrawBrush.h"
#include "platform/TabletInput.h"

void FollowTabletPressure(bool on)
{
    if (!on) {
        SetTabletListener(nullptr);
        CDrawBrush::Tablet() = CDrawBrush::STabletState{};
        return;
    }
    SetTabletListener([](const STabletSample& sample) {
        CDrawBrush::STabletState& tablet = CDrawBrush::Tablet();
        tablet.contextOpen = sample.present;
        tablet.penInUse = sample.inProximity;
        // While the pen is out of range the last pressure stays in the record.
        if (sample.inProximity)
            tablet.pressure = sample.pressure;
    });
}
