#pragma once
// Plays the role of the check list box: a list box whose items carry a
// check mark the user toggles by clicking it.
#include "platform/CListBox.h"

class CCheckListBox : public CListBox
{
public:
    // Adds an unchecked item; its index.
    int AddCheckItem(LPCTSTR text);
    // 1 checked, 0 not (also for a bad index).
    int GetCheck(int index) const;
    void SetCheck(int index, int check);
};
