#pragma once
// The bitmap font model's name for the row profile used in spacing and kerning.
#include "outline/bridge/GlyphRowProfile.h"

using SpacingProfile = GlyphRowProfile;
