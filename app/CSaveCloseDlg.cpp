/*
 * Asks whether to save a changed document, in words that fit the document's kind. The caller sets
 * m_kind and m_name before DoModal. OnInitDialog then picks a row of kKinds, keeps its texts in
 * the members and copies them to the controls.
 */
#include "app/CSaveCloseDlg.h"

#include <QLabel>

#include "app/Resources.h"

namespace {
struct SKindTexts
{
    const char* headline;
    const char* question;
    const char* yes;
};

// Indexed by m_kind, so the order of the rows is fixed: font, project, image.
const SKindTexts kKinds[3] = {
    {"You have unsaved changes in the font you are closing:", "Do you want to save this font?",
     "&Yes, save the font"},
    {"You have unsaved changes in the project you are closing:", "Do you want to save this project?",
     "&Yes, save the project"},
    {"You have unsaved changes in the image you are closing:", "Do you want to save this image?",
     "&Yes, save the image"},
};
} // namespace

BEGIN_MESSAGE_MAP(CSaveCloseDlg, CDialog)
ON_COMMAND(1900, OnYes)
END_MESSAGE_MAP()

CSaveCloseDlg::CSaveCloseDlg(CWnd* parent) : CDialog(IDD_SAVECLOSE, parent) { RegisterAppDialogTemplates(); }

bool CSaveCloseDlg::OnInitDialog()
{
    // A kind outside 0 to 2, such as 5, gets the font texts of row 0 instead of reading past the
    // table.
    const SKindTexts& t = kKinds[(m_kind >= 0 && m_kind <= 2) ? m_kind : 0];
    m_headline = t.headline;
    m_question = t.question;
    m_yesLabel = t.yes;
    SetDlgItemText(1183, m_headline);
    SetDlgItemText(1481, m_name);
    SetDlgItemText(1526, m_question);
    SetDlgItemText(1900, m_yesLabel);
    if (auto* icon = qobject_cast<QLabel*>(GetDlgItemWidget(1317)))
        icon->setPixmap(MessageIcon(315));
    return true;
}

void CSaveCloseDlg::OnYes() { EndDialog(IDYES); }
