#pragma once
// File > Import > Outline Font: lists the fonts open in the outline editor,
// shows a live sample of the chosen one, and on Import makes one bitmap font
// per point size from the glyphs the editor sends, which the caller places
// in windows or a project.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fontviews/CFontColorModeDialog.h"
#include "fontviews/CFontMultiDimensionsDialog.h"
#include "fontviews/CKVSampleView.h"
#include "fontviews/COIImportSheetBase.h"
#include "formats/CKeroviaFontImporter.h"

class CBmpFont;

class CKVImportSheet : public CFontMultiDimensionsDialog<CFontColorModeDialog<CKVImportSheetBase>>
{
public:
    static constexpr UINT kTemplateId = 358;
    static constexpr UINT kIdFontList = 1269;
    static constexpr UINT kIdRefresh = 1221;
    // The refresh button's picture.
    static constexpr UINT kRefreshPicture = 809;
    static constexpr UINT kIdSamplePlace = 1523;
    static constexpr UINT kIdSampleText = 1315;
    static constexpr UINT kIdOneProject = 1057;
    static constexpr UINT kIdOutlines = 1058;
    // Builds a due sample; runs only while one is due.
    static constexpr UINT kSampleTimer = 11;
    static constexpr UINT kSampleInterval = 500;

    explicit CKVImportSheet(CWnd* parent = nullptr);
    ~CKVImportSheet() override;

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    bool Import() override;
    void OnSizesChanged() override;
    void OnModeChanged() override;
    void OnDepthChanged() override;
    void OnTableChanged() override;

    void ShowOutlinesOption();
    void RefreshSample();
    void FillFontList(bool keep);
    void CreateImporter();
    void OnFontSelected();
    virtual void OnFontChanged() {}
    void UpdateFontList();
    void OnTimer(UINT id);
    void OnActivateApp(bool active);

    int32_t SelectedItem() const { return m_selected; }
    const CFontListSource& Source() const { return m_source; }
    CKVSampleView& SampleView() { return m_sample; }
    // The fonts the import made, handed over.
    std::vector<std::unique_ptr<CBmpFont>> TakeFonts();
    // The choice the importer reads with.
    SFontImportChoice CurrentChoice() const;

    // Kept while the program runs.
    static bool& ImportAsOneProject();
    static bool& ImportOutlines();
    static std::string& SampleText();

    DECLARE_MESSAGE_MAP()

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CKVSampleView m_sample;
    CKeroviaFontListSource m_source;
    std::unique_ptr<CKeroviaFontImporter> m_importer;
    int32_t m_selected = -1;
    std::vector<std::unique_ptr<CBmpFont>> m_fonts;
    bool m_listReady = false;
};

// Registers the template of the sheet (done by its constructor too).
void RegisterKVImportSheetTemplate();
