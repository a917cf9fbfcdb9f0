/*
 * Prepares the texts of message boxes and error dialogs and runs or fills the dialogs.
 * ShowMessageBoxWindowed splits a text into statement and question, adds the file being read, sets
 * the icon and buttons from the style and runs the dialog. That file is a static path which
 * StMessageSubjectFile objects set for their lifetime. The other dialogs show a longer text in
 * control 1315: a formatted string-table entry, the strings of a stream, or messages collected in
 * a window that deletes itself on closing.
 */
#include "app/MessageBoxes.h"

#include <cstdio>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>

#include "app/CMsgDlg.h"
#include "app/Resources.h"
#include "app/StringTable.h"
#include "core/AppServices.h"
#include "core/LStream.h"
#include "platform/CWinApp.h"

SMessageParts SplitMessageText(const std::string& text)
{
    // A text that ends in a question mark is cut at its last full stop: "The file exists. Replace
    // it?" gives "The file exists." and "Replace it?". Without that mark or a stop the whole text
    // is the statement and the question stays empty.
    SMessageParts parts;
    size_t dot = text.rfind('.');
    if (text.size() > 1 && text.back() == '?' && dot != std::string::npos) {
        parts.statement = text.substr(0, dot) + ".";
        // Skips the spaces and line breaks after the stop. The closing question mark ends the loop
        // at the latest, so the question is not empty.
        size_t q = dot + 1;
        while (q < text.size() && static_cast<unsigned char>(text[q]) >= 1 && static_cast<unsigned char>(text[q]) <= 32)
            ++q;
        parts.question = text.substr(q);
    } else {
        parts.statement = text;
    }
    return parts;
}

namespace {
// The file being read, empty when none.
std::string& SubjectFile()
{
    static std::string path;
    return path;
}
} // namespace

StMessageSubjectFile::StMessageSubjectFile(const std::string& path) : m_previous(SubjectFile())
{
    // The former path was saved first, so these objects can nest: the inner one's file counts
    // until its destructor brings the outer one's back. This relies on their being destroyed in
    // reverse order, as local variables are.
    SubjectFile() = path;
}

StMessageSubjectFile::~StMessageSubjectFile() { SubjectFile() = m_previous; }

std::string MessageFileLine(const std::string& path) { return "File: '" + path + "'"; }

SMessageParts SplitMessageTextNamingFile(const std::string& text)
{
    SMessageParts parts = SplitMessageText(text);
    const std::string& path = SubjectFile();
    // A text that already contains the path is left alone. The line joins the statement, so the
    // question still comes last.
    if (!path.empty() && text.find(path) == std::string::npos)
        parts.statement += "\n" + MessageFileLine(path);
    return parts;
}

void ApplyMessageBoxStyle(CMsgDlg& dlg, int style)
{
    // The bits of 0xF0 choose the icon and those of 0x0F the buttons; unlisted values get icon 315
    // and the buttons OK and Cancel.
    switch (style & 0xF0) {
    case kMbIconStop: dlg.iconId = 428; break;
    case kMbIconQuestion: dlg.iconId = 427; break;
    case kMbIconInformation: dlg.iconId = 426; break;
    default: dlg.iconId = 315; break;
    }
    switch (style & 0x0F) {
    case kMbOk:
        dlg.okText = "OK";
        dlg.showCancelButton = false;
        dlg.cancelText.clear();
        break;
    case kMbYesNo:
        dlg.okText = "Yes";
        dlg.cancelText = "No";
        break;
    case kMbYesNoCancel:
        // Three buttons, so that "No" can be answered.
        dlg.okText = "Yes";
        dlg.noText = "No";
        dlg.showNoButton = true;
        dlg.cancelText = "Cancel";
        break;
    default:
        dlg.okText = "OK";
        dlg.cancelText = "Cancel";
        break;
    }
}

int ShowMessageBoxWindowed(int dialogId, const std::string& text, int captionId, int style)
{
    RegisterAppDialogTemplates();
    CMsgDlg dlg(AfxGetMainWnd(), dialogId ? UINT(dialogId) : UINT(IDD_MSGDLG));
    dlg.caption = LoadAppStringOrEmpty(captionId);
    SMessageParts parts = SplitMessageTextNamingFile(text);
    dlg.message = parts.statement;
    dlg.question = parts.question;
    ApplyMessageBoxStyle(dlg, style);
    intptr_t result = dlg.DoModal();
    // A negative result counts as Cancel, so callers need no case of their own for it.
    return result < 0 ? IDCANCEL : int(result);
}

int ShowMessageBoxId(int dialogId, int textId, int captionId, int style)
{
    return ShowMessageBox(dialogId, LoadAppStringOrEmpty(textId), captionId, style);
}

namespace {
// printf-style "%s" formatting of a string-table entry with four texts,
// bounded to the dialog's 10,000-character buffer.
std::string FormatFour(int formatId, const char* a1, const char* a2, const char* a3, const char* a4)
{
    std::string format = LoadAppStringOrEmpty(formatId);
    const char* args[4] = {a1 ? a1 : "", a2 ? a2 : "", a3 ? a3 : "", a4 ? a4 : ""};
    std::string out;
    int next = 0;
    // Just "%s" and "%%" are replaced: "%s: 5%% %d" with "a" gives "a: 5% %d". A fifth "%s" adds
    // nothing, and a lone "%" at the end is copied.
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            char c = format[++i];
            if (c == 's') {
                out += next < 4 ? args[next] : "";
                ++next;
            } else if (c == '%') {
                out += '%';
            } else {
                out += '%';
                out += c;
            }
        } else {
            out += format[i];
        }
    }
    constexpr size_t kLimit = 10000 - 1;
    if (out.size() > kLimit)
        out.resize(kLimit);
    return out;
}
} // namespace

BEGIN_MESSAGE_MAP(CExportErrorsDialog, CDialog)
ON_COMMAND(1209, OnSkip)
END_MESSAGE_MAP()

CExportErrorsDialog::CExportErrorsDialog(int formatId, const char* a1, const char* a2, const char* a3,
                                         const char* a4, bool mainButton, int* skipFlag, CWnd* parent)
    : CDialog(IDD_EXPORT_ERRORS, parent), m_text(FormatFour(formatId, a1, a2, a3, a4)), m_mainButton(mainButton),
      m_skipFlag(skipFlag)
{
    RegisterAppDialogTemplates();
}

CExportErrorsDialog::CExportErrorsDialog(int formatId, const char* a1, const char* a2, const char* a3,
                                         const char* a4, CWnd* parent)
    : CDialog(IDD_CHECK_CONSOLE, parent), m_text(FormatFour(formatId, a1, a2, a3, a4)), m_mainButton(false),
      m_skipFlag(nullptr)
{
    RegisterAppDialogTemplates();
}

bool CExportErrorsDialog::OnInitDialog()
{
    SetDlgItemText(1315, m_text);
    if (auto* icon = qobject_cast<QLabel*>(GetDlgItemWidget(1317)))
        icon->setPixmap(MessageIcon(315));
    // Button 1 follows the constructor's mainButton, and button 1209 is shown only when there is a
    // flag for it to set. A dialog made by the second constructor therefore has the first disabled
    // and the other hidden.
    if (QWidget* b = GetDlgItemWidget(1))
        b->setEnabled(m_mainButton);
    if (QWidget* b = GetDlgItemWidget(1209))
        b->setVisible(m_skipFlag != nullptr);
    return true;
}

void CExportErrorsDialog::OnSkip()
{
    // The flag is the caller's and has to outlive the dialog. It is set here but not cleared, so
    // the caller sets its starting value.
    if (m_skipFlag)
        *m_skipFlag = 1;
    EndDialog(IDCANCEL);
}

CErrorsConsoleDialog::CErrorsConsoleDialog(LStream& stream, UINT templateId, CWnd* parent)
    : CDialog(templateId, parent)
{
    RegisterAppDialogTemplates();
    constexpr size_t kStringLimit = 32000 - 1;
    try {
        // Reads from the start, whatever position the caller left, and joins the strings with
        // nothing between them. Each one is cut to 31999 characters.
        stream.SetPosition(0, LStream::kFromStart);
        while (stream.GetPosition() < stream.GetLength()) {
            std::string s;
            stream.ReadCString(s);
            if (s.size() > kStringLimit)
                s.resize(kStringLimit);
            m_text += s;
        }
    } catch (...) {
        // A damaged stream shows what could be read.
    }
}

bool CErrorsConsoleDialog::OnInitDialog()
{
    SetDlgItemText(1315, m_text);
    if (auto* icon = qobject_cast<QLabel*>(GetDlgItemWidget(1317)))
        icon->setPixmap(MessageIcon(315));
    return true;
}

BEGIN_MESSAGE_MAP(CCheckConsoleDialog, CErrorsConsoleDialog)
ON_COMMAND(1209, OnSavePossible)
END_MESSAGE_MAP()

CCheckConsoleDialog::CCheckConsoleDialog(LStream& stream, CWnd* parent)
    : CErrorsConsoleDialog(stream, IDD_CHECK_CONSOLE, parent)
{
}

bool CCheckConsoleDialog::OnInitDialog()
{
    CErrorsConsoleDialog::OnInitDialog();
    // m_enableSave is read once, while the dialog opens, so it has to be set before that.
    if (QWidget* b = GetDlgItemWidget(1209))
        b->setEnabled(m_enableSave);
    return true;
}

void CCheckConsoleDialog::OnSavePossible()
{
    // The dialog ends with IDOK, so this member is what tells the caller that this button was
    // used.
    m_savePossible = 1;
    EndDialog(IDOK);
}

CAutoCorrectMsg::CAutoCorrectMsg(CWnd* parent) : CDialog(IDD_ERRORS_CONSOLE, parent) { RegisterAppDialogTemplates(); }

CAutoCorrectMsg::~CAutoCorrectMsg()
{
    // m_owner points to a pointer held elsewhere, which is cleared so that it does not dangle. It
    // is left alone when it already names another window.
    if (m_owner && *m_owner == this)
        *m_owner = nullptr;
}

void CAutoCorrectMsg::OnOK() { DeleteSelf(); }

void CAutoCorrectMsg::OnCancel() { DeleteSelf(); }

void CAutoCorrectMsg::DeleteSelf()
{
    // The object has to come from new, and nothing may touch it after this call. OnOK() and
    // OnCancel() both end here or in a derived class's override, which has to do its own work
    // before calling this one.
    DestroyWindow();
    delete this;
}

void CAutoCorrectMsg::AppendError(const std::string& fileName, const std::string& text)
{
    if (m_stopAppending)
        return;
    // The limit is tested before adding, so the text can pass it by one message. The next message
    // is replaced by the notice, and later ones are dropped.
    if (m_text.size() < kTextLimit) {
        if (!fileName.empty())
            m_text += fileName + " : ";
        m_text += text + "\r\n";
    } else {
        m_text += "*** Many mode error messages skipped\r\n";
        m_stopAppending = true;
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItemWidget(1315)))
        edit->setPlainText(QString::fromStdString(m_text));
    // Lets the window paint while the caller is busy. Handlers run here can close the window and
    // delete this object, so no member is used afterwards.
    QApplication::processEvents();
}
