#pragma once
// The program's own message box: an icon, a message, an optional bold
// question line, up to three buttons with free texts and two check boxes.
#include <string>

#include "platform/CDialog.h"

class CMsgDlg : public CDialog
{
public:
    explicit CMsgDlg(CWnd* parent = nullptr, UINT templateId = 555);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    bool showAllButton = false;
    bool showOkButton = true;
    bool showCancelButton = true;
    // A "No" button between the first and the second (answers 7).
    bool showNoButton = false;
    int iconId = 315;
    std::string caption;
    std::string okText = "OK";
    std::string allText = "Yes for &all";
    std::string noText = "No";
    std::string cancelText = "Cancel";
    std::string check1Text;
    std::string check2Text;
    std::string message;
    std::string question;
    int check1 = 0;
    int check2 = 0;

    // Pixel height the question line took away (0 when it is shown).
    int GetQuestionShift() const { return m_questionShift; }

private:
    void OnAll();
    void OnNo();
    void ReadBack();
    int m_questionShift = 0;

    DECLARE_MESSAGE_MAP()
};
