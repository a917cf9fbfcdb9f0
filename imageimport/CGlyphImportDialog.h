#pragma once
// Place into Font: how the new glyphs are named or coded, which font takes
// them (an open one, or a new font), whether all cells or the selected ones
// go, and whether empty cells are skipped. The choices go to the
// "ImageImport" options on OK.
#include <cstdint>
#include <string>
#include <vector>

#include "imageimport/PlaceIntoFont.h"
#include "platform/CDialog.h"

class CFontDocument;

constexpr UINT kGlyphImportTemplate = 27427;
constexpr UINT kIdImportPlaceAll = 1199;
constexpr UINT kIdImportPrefix = 1187;
constexpr UINT kIdImportSuffix = 1201;
constexpr UINT kIdImportStart = 1188;
constexpr UINT kIdImportBase = 1190;
constexpr UINT kIdImportDigits = 1192;
constexpr UINT kIdImportDigitsSpin = 1193;
constexpr UINT kIdImportAssignMode = 257;
constexpr UINT kIdImportUnicodeStart = 1184;
constexpr UINT kIdImportSkipEmpty = 1200;
constexpr UINT kIdImportNameRange = 1205;
constexpr UINT kIdImportTarget = 1197;
constexpr UINT kIdImportSample = 1195;

// One offered font.
struct CImportTarget
{
    std::string name;
    CFontDocument* document = nullptr;
};

class CGlyphImportDialog : public CDialog
{
public:
    explicit CGlyphImportDialog(UINT templateId = kGlyphImportTemplate);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;

    virtual void FillTargets() { m_targets.clear(); }
    void RefreshTargets()
    {
        FillTargets();
        FillTargetCombo();
    }
    // Null for "New font...".
    CFontDocument* GetTargetDocument() const;
    void FillTargetCombo();
    // The names of the name-range list; the one of the "NameRange" option
    // (else the first) is selected.
    void FillNameRanges();
    void UpdateControls();

    int m_placeAll = 1;
    int m_placeAllEnabled = 0;
    SGlyphImportOptions m_options;
    std::vector<CImportTarget> m_targets;
    // The chosen target over the whole run: 1 is "New font...".
    static int32_t s_targetIndex;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool m_initialised = false;
    int m_writing = 0;
};

// The targets are the open font documents.
class CFontDocGlyphImportDialog : public CGlyphImportDialog
{
public:
    void FillTargets() override;
};

void RegisterGlyphImportTemplate();
