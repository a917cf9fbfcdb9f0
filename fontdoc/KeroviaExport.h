#pragma once
// What the two exports to the outline editor share: the options they read
// (the application points them at its options record), the file-name
// question of a ZNB save, the link's error messages, and the naming of the
// outline font made from a bitmap font.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CBmpFont;
class FONT;

struct SKeroviaOptions
{
    int32_t* saveZNB = nullptr;      // KVServer/SaveZNB: save a file instead of using the link
    int32_t* serverMode = nullptr;   // KVServer/ServerMode
    int32_t* outlineMode = nullptr;  // 0 trace when missing, 1 always trace, 2 existing outlines only
    int32_t* askEachTime = nullptr;  // show the trace-mode dialog for fonts with outlines
    int32_t* dontAskAgain = nullptr; // the project window's always-apply flag
    int32_t* replace = nullptr;      // the first flag byte of the glyph transfers

    int32_t Get(const int32_t* p, int32_t fallback) const { return p ? *p : fallback; }
    bool SaveZNB() const { return Get(saveZNB, 0) != 0; }
};
SKeroviaOptions& KeroviaOptions();

struct SKeroviaHooks
{
    // The Save dialog of a ZNB file with a proposed name; an empty path
    // when cancelled. None installed: the application's Save dialog.
    std::function<std::filesystem::path(const std::string& proposedName)> askZnbPath;
};
SKeroviaHooks& KeroviaHooks();
// The ZNB Save dialog (the hook, else the installed Save dialog).
std::filesystem::path AskZnbPath(const std::string& proposedName);

// The message of a link code in the program's message box.
void ReportLinkError(int code);
// The link could not be opened: the message of its code and the offer to
// save a ZNB file instead; true when the user accepts.
constexpr const char* kTextOfferZnb = "Save the outline font as a ZNB file instead?";
bool OfferZnbInstead(int code);

// A target fixed by the caller in place of the target dialog: the editor
// font the glyphs go to, the value the link is opened with (KVLinkOpenEx)
// and the target of the glyph replacement (command 25).
struct SKVPresetTarget
{
    int32_t fontIndex = 0;
    int32_t linkValue = 0;
    int32_t replaceTarget = 0;
};

// The dialogs' choices passed as SActionDialogRequest::extra.
struct SKeroviaExportChoice // "CKeroviaExportDialog"
{
    int32_t traceMode = 0;
    int32_t alwaysApply = 0;
    bool deepFont = false; // deeper than 1 bit: the tracing options offer a threshold
};
struct SKeroviaTargetChoice // "CKeroviaTargetDialog", which lists the editor's fonts itself
{
    int32_t target = 1; // 1 a new font, else the chosen font's editor index + 2
};
// The process-wide entry of the target dialog: 1 "New font...", n + 1 the
// n-th open font of the editor.
int32_t& KeroviaTargetIndex();
// Runs the target dialog: false on Cancel; the target is 1 for a new font,
// else the chosen font's editor index + 2. Without the dialog, a new font.
bool ChooseKeroviaTarget(int32_t& target);

// The naming, style and creation values of an outline font of 1000 units
// per em made from a bitmap font.
void FillFontInfo(const CBmpFont& font, FONT& outline);
// The bitmap font's metrics in the outline font's units (scale = units per pixel).
void FillFontMetrics(const CBmpFont& font, FONT& outline, double scale);
