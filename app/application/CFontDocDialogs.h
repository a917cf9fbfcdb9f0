#pragma once
// The dialogs that the font handlers and the projects ask of the windows:
// "Locate font file", the error console and the project chooser, behind the
// font-document services that the application installs at start-up.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fontdoc/CFontDocServices.h"
#include "platform/CDialog.h"

class QFileDialog;
class CListBox;
class CFamilyDocument;

// Dialog 326: picks one of the open projects, with the embedded check box.
class CChooseProjectsDialog : public CDialog
{
public:
    static constexpr UINT kTemplateId = 326;
    CChooseProjectsDialog(const std::string& title, const std::string& label,
                          std::vector<CFamilyDocument*>* projects, CWnd* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // Selects a row of the list as a click would (tests, keyboard).
    void SelectProject(int row);
    CListBox* GetList() const;

    CFamilyDocument* m_chosen = nullptr;
    int32_t m_embedded = 0;
    bool m_showEmbedded = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnSelectionChanged();

    std::vector<CFamilyDocument*>* m_projects;
    std::string m_title;
    std::string m_label;
};

// "Locate font file": an open-file dialog that shows the name of the missing
// file; its Cancel button reads "Skip".
class CLinkFileDialog
{
public:
    CLinkFileDialog(const std::string& missingText, const std::string& filter, const std::string& title,
                    CWnd* parent = nullptr);
    ~CLinkFileDialog();
    CLinkFileDialog(const CLinkFileDialog&) = delete;
    CLinkFileDialog& operator=(const CLinkFileDialog&) = delete;

    // IDOK with a chosen file, IDCANCEL on Skip.
    int DoModal();
    const std::filesystem::path& GetPathName() const { return m_path; }
    QFileDialog* Dialog() const { return m_dialog; }
    // The text of the missing-file field.
    std::string GetMissingText() const;

    // Tests: called once the dialog runs; it picks a file or skips.
    using RunHook = std::function<void(CLinkFileDialog&)>;
    static void SetRunHook(RunHook hook);

private:
    QFileDialog* m_dialog = nullptr;
    std::filesystem::path m_path;
};

// The windowed font-document services.
class CFontDocDialogs : public CFontDocServices
{
public:
    std::optional<std::filesystem::path> LocateFontFile(const std::filesystem::path& missing) override;
    void ShowErrorConsole(const std::string& text) override;
    bool ShowCheckConsole(const std::string& text) override;
    bool ChooseProject(const std::string& title, const std::string& prompt,
                       const std::vector<CFamilyDocument*>& candidates, bool showEmbedded, bool& embedded,
                       CFamilyDocument*& chosen) override;
    // The font document of an opened font, and the windows of documents,
    // from the application's window makers.
    LDocument* CreateFontDocument(CFontHandler& handler) override;
    bool CreateFontWindow(CFontDocument& document) override;
    bool CreateFamilyWindow(CFamilyDocument& document) override;
    bool ShowProjectWindow(CFamilyDocument& project) override;
    // The export error dialog (27433).
    EExportErrorChoice ShowExportErrors(const std::string& message, bool canContinue, bool allowSkip) override;
    // The font-items clipboard format.
    bool PutFontItemsOnClipboard(const std::vector<uint8_t>& bytes) override;
    bool GetFontItemsFromClipboard(std::vector<uint8_t>& bytes) override;
    bool HasFontItemsOnClipboard() override;
    // "Project Info" (354) on the project's storage.
    bool RunProjectInfo(CFamilyDocument& project) override;
    // The New Font dialog (142) or its project-family variant.
    bool RunNewFontDialog(SNewFontChoice& choice, bool familyFixed) override;
    // The making of bitmap fonts from outline fonts is not built: a path
    // that asks is told so and ends as on Cancel.
    bool AskMakeBitmapFromOutline(bool& rasterize) override;
    LDocument* MakeBitmapFontFromOutline(CFamilyDocument& project, const SProjectPosition& position,
                                         CFontHandler& outline, bool rasterize) override;
};

// The export commands of a project's fonts: Set of Images and Image; the
// outline export is not built (its command stays grey), and a path that
// still asks for it is told so and ends as on Cancel.
class CFontExportDialogs : public CFontExportServices
{
public:
    bool RunExportOptions(int32_t command, CBmpFont& sample) override;
    void RunExportCommand(int32_t command, CBmpFont& font) override;
};

// What the stand-ins above say.
extern const char* const kTextNoProjectExports;

// Installs (or removes) the windowed services (font documents and project
// exports); removal restores the quiet ones.
void InstallFontDocDialogs(bool install);
