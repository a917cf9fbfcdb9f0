#pragma once
// Export > Outline Font: every glyph gets an outline (the one it keeps, or
// one traced from its bitmap), a 1-bit image, its name, Unicode values and
// advance in units of 1000 per em; the font goes to the outline editor over
// the link, or into a ZNB file when the option SaveZNB is set.
#include <cstdint>
#include <filesystem>

#include "fontdoc/CFontTransformAction.h"
#include "fontdoc/KeroviaExport.h"

class CFontDocument;
class FONT;
struct KVGlyphList;


class CKVExportAction : public CFontTransformAction
{
public:
    static constexpr int32_t kTitle = 50169; // "Exporting outline font..."
    // alwaysApply and traceMode belong to the caller (the document's flag
    // or the options); null stands for 0.
    CKVExportAction(bool detached, CBmpFont* font, int32_t* alwaysApply, int32_t* traceMode);
    // The same with a preset target: no target dialog, no font properties,
    // and the glyphs replace the target's (added when the editor cannot
    // replace glyphs).
    CKVExportAction(bool detached, CBmpFont* font, const SKVPresetTarget& preset, int32_t* alwaysApply,
                    int32_t* traceMode);
    ~CKVExportAction() override;

    bool UsesWholeFont(bool) override { return true; }
    bool RecordsUndo() override { return false; }
    bool AsksOnBareFont() override { return true; }
    // The trace-mode and tracing questions, then the target dialog.
    bool RunDialog() override;
    // The trace-mode and tracing questions alone; false on Cancel.
    bool AskTraceSettings();
    // A dialog's preview: no tracing, nothing collected.
    void ProcessSample(CGlyph* glyph) override;
    // Adds the current glyph to the glyph list; nothing changes in the font.
    int32_t ChangeGlyph(bool alreadyDone) override;
    // Sends the font, or saves it as a ZNB file.
    void EndGlyphs() override;

    int32_t GetTarget() const { return mTargetFont; }
    void SetTarget(int32_t target) { mTargetFont = target; }
    int32_t GetGlyphCount() const { return mCount; }
    // Glyphs whose bitmap could not be traced (they went with the outline they keep, or none).
    int32_t GetTraceFailures() const { return mTraceFailures; }
    KVGlyphList* GetGlyphList() const { return mList; }
    // The last link code shown (0 none) and the file saved (empty none).
    int GetLinkResult() const { return mLinkResult; }
    const std::filesystem::path& GetSavedPath() const { return mSavedPath; }
    // The ZNB file's proposed name.
    std::string ProposedName() const;

private:
    void SendOverLink();
    void SaveZNB();
    int32_t TraceMode() const { return mTraceMode ? *mTraceMode : 0; }

    int32_t* mAlwaysApply;
    int32_t* mTraceMode;
    double mScale = 1.0;
    KVGlyphList* mList = nullptr;
    int32_t mCount = 0;
    int32_t mTraceFailures = 0;
    int32_t mTargetFont = 1;
    bool mHasPreset = false;
    SKVPresetTarget mPreset;
    int mLinkResult = 0;
    std::filesystem::path mSavedPath;
};

// Export > Outline Font of a font window, and its enabling rule.
bool CanExportOutlineFont(const CFontDocument& document);
void RunExportOutlineFont(CFontDocument& document);

// The same export of a project's fonts: the trace settings once for all, with
// a sample font, then each font on its own.
bool AskProjectOutlineExport(CBmpFont& sample);
void RunProjectOutlineExport(CBmpFont& font);
