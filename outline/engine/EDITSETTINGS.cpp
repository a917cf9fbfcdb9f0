/*
 * Defines the one shared copy of each edit preference, with the value it holds until another is
 * assigned.
 */
#include "outline/engine/EDITSETTINGS.h"

bool EDITSETTINGS::showSelectedCurveHandles = true;
int32_t EDITSETTINGS::snapDistance = 3;
bool EDITSETTINGS::separateSnapAxes = false;
SPOINT EDITSETTINGS::duplicateOffset = SPOINT::Make(20, 20);
bool EDITSETTINGS::freeDrag = true;
bool EDITSETTINGS::segmentDragKeepsDirections = false;
bool EDITSETTINGS::alignOppositeHandle = true;
