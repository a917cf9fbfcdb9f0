#pragma once
// The program's message boxes and its long-text message dialogs.
#include <string>

#include "platform/CDialog.h"

class LStream;
class CMsgDlg;

// The statement and the bold question a message text is split into.
struct SMessageParts
{
    std::string statement;
    std::string question;
};
SMessageParts SplitMessageText(const std::string& text);

// While a file is being read, the messages shown name it beside their text
// ("File: '<path>'" under the statement), unless the text names it already.
class StMessageSubjectFile
{
public:
    explicit StMessageSubjectFile(const std::string& path);
    ~StMessageSubjectFile();
    StMessageSubjectFile(const StMessageSubjectFile&) = delete;
    StMessageSubjectFile& operator=(const StMessageSubjectFile&) = delete;

private:
    std::string m_previous;
};
// The line that names a file beside a message.
std::string MessageFileLine(const std::string& path);
// The text with the file being read named beside its statement.
SMessageParts SplitMessageTextNamingFile(const std::string& text);

// The buttons and icon a message-box style gives to a message dialog.
void ApplyMessageBoxStyle(CMsgDlg& dlg, int style);

// The windowed message box that the application installs behind
// ShowMessageBox. Shows text in the message dialog (dialog id 0: template 555) and answers
// the id of the button: 1 for the first ("OK" or "Yes"), 2 for "Cancel",
// "No" of a Yes/No box, Escape or the close box; a Yes/No/Cancel box answers
// 7 for "No".
int ShowMessageBoxWindowed(int dialogId, const std::string& text, int captionId, int style);
int ShowMessageBoxId(int dialogId, int textId, int captionId, int style);

class CExportErrorsDialog : public CDialog
{
public:
    // Template 27433: the main button enabled by a flag, "&Skip" when a skip flag is given.
    CExportErrorsDialog(int formatId, const char* a1, const char* a2, const char* a3, const char* a4,
                        bool mainButton, int* skipFlag, CWnd* parent = nullptr);
    // Template 27434: no main button, no skip.
    CExportErrorsDialog(int formatId, const char* a1, const char* a2, const char* a3, const char* a4,
                        CWnd* parent = nullptr);
    bool OnInitDialog() override;
    std::string m_text;

private:
    void OnSkip();
    bool m_mainButton;
    int* m_skipFlag;
    DECLARE_MESSAGE_MAP()
};

class CErrorsConsoleDialog : public CDialog
{
public:
    // Reads the text as length-prefixed strings from the start of the stream.
    CErrorsConsoleDialog(LStream& stream, UINT templateId = 27435, CWnd* parent = nullptr);
    bool OnInitDialog() override;
    std::string m_text;
};

class CCheckConsoleDialog : public CErrorsConsoleDialog
{
public:
    explicit CCheckConsoleDialog(LStream& stream, CWnd* parent = nullptr);
    bool OnInitDialog() override;
    int m_savePossible = 0;
    bool m_enableSave = true;

private:
    void OnSavePossible();
    DECLARE_MESSAGE_MAP()
};

// A modeless window to which converters append error lines while they work.
class CAutoCorrectMsg : public CDialog
{
public:
    static constexpr size_t kTextLimit = 8193;
    explicit CAutoCorrectMsg(CWnd* parent = nullptr);
    ~CAutoCorrectMsg() override;
    void OnOK() override;
    void OnCancel() override;
    virtual void DeleteSelf();
    // Appends "file : text" CR LF, or the skip notice once the text is long.
    void AppendError(const std::string& fileName, const std::string& text);

    std::string m_text;
    CAutoCorrectMsg** m_owner = nullptr;
    bool m_stopAppending = false;
};
