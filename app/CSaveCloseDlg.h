#pragma once
// The question asked when a document with unsaved changes is closed: save,
// discard or keep it open. Answers IDYES (save), IDOK ("No") or IDCANCEL.
#include <string>

#include "platform/CDialog.h"

class CSaveCloseDlg : public CDialog
{
public:
    explicit CSaveCloseDlg(CWnd* parent = nullptr);
    bool OnInitDialog() override;

    int m_kind = 0; // 0 font, 1 project, 2 image
    std::string m_headline;
    std::string m_name;
    std::string m_question;
    std::string m_yesLabel;

private:
    void OnYes();
    DECLARE_MESSAGE_MAP()
};
