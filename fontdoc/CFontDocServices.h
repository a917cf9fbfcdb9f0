#pragma once
// What the font handlers and the project model ask of the windows layer:
// dialogs and document windows. The application installs an implementation;
// without one every question is cancelled and no window is made, so the
// model works unattended (tests, batch conversion).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontNamingInfo.h"
#include "fontdoc/SProjectPosition.h"

class CBmpFont;
class CFamilyDocument;
class CFontDocument;
class CFontHandler;
class LDocument;

// The values chosen in the New Font dialog (and its project-family variant).
struct SNewFontChoice
{
    std::string familyName;
    int32_t style = 0;      // 0 plain, 1 bold, 2 italic, 3 bold italic
    int32_t codePage = 0;   // encoding, 1-based into the code-page list (0: the dialog's default)
    int32_t spacing = 8;    // 8 proportional, 16 monospaced, 32 character cell
    int32_t ascent = 0, descent = 0, resolution = 72, pointSize = 12, pixelSize = 12;
    int32_t resolutionY = 0; // 0: as the horizontal resolution
    int32_t depth = 1;
    bool gray = true;
    int32_t tableIndex = 0; // standard colour table of the depth; 0: the depth's default
    uint32_t targetFormat = 0x3F3F3F3F; // the format the font is saved in ('????': any)
    // A font for placed image cells: the dialog asks a family name and has no
    // colour section (the font takes the image's depth and colours); it starts
    // from pointSize and keeps the stored default point size.
    bool forPicture = false;
};

// Gives a new empty font the family name, encoding (with a new family id) and style of a choice.
void ApplyNewFontNaming(CBmpFont& font, const SNewFontChoice& choice);
// Gives a new empty font the spacing and dimensions of a choice.
void ApplyNewFontDimensions(CBmpFont& font, const SNewFontChoice& choice);
// Gives a new empty font the spacing, dimensions, depth and colour table of a choice.
void ApplyNewFontChoice(CBmpFont& font, const SNewFontChoice& choice);

// The answer of the export error dialog.
enum class EExportErrorChoice
{
    Cancel,
    Continue,
    Skip
};

class CFontDocServices
{
public:
    virtual ~CFontDocServices() = default;

    // "Locate font file": the path the user picks for a missing font file, or none on Cancel.
    virtual std::optional<std::filesystem::path> LocateFontFile(const std::filesystem::path& missing)
    {
        (void)missing;
        return std::nullopt;
    }
    // Makes the font document (and its window) that edits the handler's font; null when none.
    virtual LDocument* CreateFontDocument(CFontHandler& handler)
    {
        (void)handler;
        return nullptr;
    }
    // The application's window makers for documents of this library: true
    // when the document got its window.
    virtual bool CreateFontWindow(CFontDocument& document)
    {
        (void)document;
        return false;
    }
    virtual bool CreateFamilyWindow(CFamilyDocument& document)
    {
        (void)document;
        return false;
    }
    // Brings the project's window to the top; false when it has none.
    virtual bool ShowProjectWindow(CFamilyDocument& project)
    {
        (void)project;
        return false;
    }
    // Shows collected error lines in the error console, modally.
    virtual void ShowErrorConsole(const std::string& text) { (void)text; }
    // The check console: the problems found with "Save what is possible" and
    // Cancel; true for the first.
    virtual bool ShowCheckConsole(const std::string& text)
    {
        (void)text;
        return false;
    }
    // The project chooser: picks one of the candidates; false on Cancel.
    virtual bool ChooseProject(const std::string& title, const std::string& prompt,
                               const std::vector<CFamilyDocument*>& candidates, bool showEmbedded, bool& embedded,
                               CFamilyDocument*& chosen)
    {
        (void)title, (void)prompt, (void)candidates, (void)showEmbedded, (void)embedded, (void)chosen;
        return false;
    }
    // The New Font dialog (familyFixed: the project-family variant); false on Cancel.
    virtual bool RunNewFontDialog(SNewFontChoice& choice, bool familyFixed)
    {
        (void)choice, (void)familyFixed;
        return false;
    }
    // "Make bitmap font from outline font?"; false on Cancel, rasterize out.
    virtual bool AskMakeBitmapFromOutline(bool& rasterize)
    {
        (void)rasterize;
        return false;
    }
    // The project makes a new bitmap font (with its own handler and document)
    // from the outline font of an item; the document, or null.
    virtual LDocument* MakeBitmapFontFromOutline(CFamilyDocument& project, const SProjectPosition& position,
                                                 CFontHandler& outline, bool rasterize)
    {
        (void)project, (void)position, (void)outline, (void)rasterize;
        return nullptr;
    }
    // The "Pixmarque Font Items" clipboard format: putting the bytes, reading
    // them (outside data) and whether any are there.
    virtual bool PutFontItemsOnClipboard(const std::vector<uint8_t>& bytes)
    {
        (void)bytes;
        return false;
    }
    virtual bool GetFontItemsFromClipboard(std::vector<uint8_t>& bytes)
    {
        (void)bytes;
        return false;
    }
    virtual bool HasFontItemsOnClipboard() { return false; }
    // "Project Info" of a project; true on OK.
    virtual bool RunProjectInfo(CFamilyDocument& project)
    {
        (void)project;
        return false;
    }
    // The export error dialog with its message; canContinue offers OK, allowSkip a Skip choice.
    virtual EExportErrorChoice ShowExportErrors(const std::string& message, bool canContinue, bool allowSkip)
    {
        (void)message, (void)canContinue, (void)allowSkip;
        return EExportErrorChoice::Cancel;
    }
};

// The installed services (a quiet default when none is installed).
CFontDocServices& FontDocServices();
void SetFontDocServices(CFontDocServices* services);

// The export commands of a project's fonts, asked of the font actions.
class CFontExportServices
{
public:
    virtual ~CFontExportServices() = default;
    // The parameter step of an export command (its dialog, a target folder),
    // with a sample font; false on Cancel.
    virtual bool RunExportOptions(int32_t command, CBmpFont& sample)
    {
        (void)command, (void)sample;
        return false;
    }
    // Runs the command's action on one font with the options last chosen.
    virtual void RunExportCommand(int32_t command, CBmpFont& font) { (void)command, (void)font; }
};

// The installed export services (a quiet default when none is installed).
CFontExportServices& FontExportServices();
void SetFontExportServices(CFontExportServices* services);
