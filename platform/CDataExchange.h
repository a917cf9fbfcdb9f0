#pragma once
// Plays the role of dialog data exchange: the context a dialog's
// DoDataExchange gets from UpdateData, and the exchange routines between
// controls and variables. A routine that finds a bad value calls Fail, which
// puts the focus on the control and ends the exchange (UpdateData answers
// FALSE and the dialog stays open).
#include <cstdint>
#include <string>

#include "platform/CWnd.h"

// Thrown by CDataExchange::Fail; UpdateData catches it.
class CUserException
{
};

class CDataExchange
{
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate; // TRUE: controls to variables
    CWnd* m_pDlgWnd;         // the dialog (or window) whose controls are exchanged
    UINT m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;

    // The control's window (null when there is none) and remembers it as
    // the control that Fail points at.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Focuses the last prepared control (selecting an edit's text) and
    // throws CUserException.
    [[noreturn]] void Fail();
};

// Text boxes. In the save direction a numeric kind fails the exchange
// (Fail) unless the text, blanks around it aside, is one number of its kind.
void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, unsigned long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
// Check boxes: 0, 1 or 2 (indeterminate).
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// A group of radio buttons starting at nIDC (its WS_GROUP item): the index
// of the checked one, -1 when none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// Combo boxes: the selected index (-1 none) or the text.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, std::string& value);
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, std::string& value);
// List boxes: the selected index or the selected item's text.
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBString(CDataExchange* pDX, int nIDC, std::string& value);
// Scroll bars and sliders: the position.
void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value);
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);
// Binds a control object to the dialog's control (SubclassDlgItem) once.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// Range checks after a DDX_Text in the save direction: a value outside
// fails the exchange.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal);
void DDV_MaxChars(CDataExchange* pDX, std::string const& value, int nChars);
