#pragma once
// The list controls that take part in drags: the drag source operations of
// CDragWnd over the platform list control.
#include "platform/CListCtrl.h"
#include "ui/windows/CDragWnd.h"

class CDragListCtrl : public TDragSource<CListCtrl>
{
};
