#pragma once
// Former name of the sub-view header; include ui/windows/CFontSubView.h.
#include "ui/windows/CFontSubView.h"
