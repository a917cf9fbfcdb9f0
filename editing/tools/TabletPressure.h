#pragma once
// The pen tablet drives the brush: the pen's presence and pressure, as the
// window layer reads them from the tablet, go into the brush's tablet record.
// The main frame turns this on when it is created.
void FollowTabletPressure(bool on);
