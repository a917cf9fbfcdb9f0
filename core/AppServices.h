#pragma once
// What the plain libraries ask of the running application: message boxes,
// the progress message and the save-before-closing prompt. The application
// installs its windowed implementation at start-up; until then (and in tests
// that install none) a quiet implementation answers as a user who declines.
#include <cstdint>
#include <string>

// Message-box styles the program uses.
constexpr int kMbOk = 0x00;
constexpr int kMbYesNoCancel = 0x03;
constexpr int kMbYesNo = 0x04;
constexpr int kMbIconStop = 0x10;
constexpr int kMbIconQuestion = 0x20;
constexpr int kMbIconExclamation = 0x30;
constexpr int kMbIconInformation = 0x40;

// Button answers.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// Whether a Yes/No question was answered Yes. The program's message box
// answers its first button ("Yes") with kIdOk, never kIdYes; both count.
constexpr bool AnsweredYes(int answer) { return answer == kIdOk || answer == kIdYes; }

// Caption string of the program's message boxes: the product name with its major version.
constexpr int kStrCaption = 51566;

// The progress message and its codes.
constexpr int kProgressMessage = 2029;
enum ProgressCode : int
{
    kProgressStep = 1,
    kProgressRangeOrText = 2,
    kProgressBeginWait = 3,
    kProgressEndWait = 4,
    kProgressOpen = 5,
    kProgressClose = 6,
};

class IAppServices
{
public:
    virtual ~IAppServices() = default;
    // Shows text in the program's message dialog (dialogId 0: the standard one)
    // and answers the id of the button pressed.
    virtual int ShowMessageBox(int dialogId, const std::string& text, int captionId, int style) = 0;
    // Sends the progress message to the main window; answers its cancel flag.
    virtual intptr_t SendProgressMessage(int code, intptr_t value) = 0;
    // The save-before-closing prompt (kind 0 font, 1 project, 2 image):
    // answers kIdYes, kIdOk for "No", or kIdCancel.
    virtual int RunSaveCloseDialog(int kind, const std::string& documentName) = 0;
};

// The installed services; never null.
IAppServices& AppServices();
// Installs services (null restores the quiet ones); answers the previous ones.
IAppServices* SetAppServices(IAppServices* services);

inline int ShowMessageBox(int dialogId, const std::string& text, int captionId, int style)
{
    return AppServices().ShowMessageBox(dialogId, text, captionId, style);
}

inline intptr_t SendProgressMessage(int code, intptr_t value)
{
    return AppServices().SendProgressMessage(code, value);
}
