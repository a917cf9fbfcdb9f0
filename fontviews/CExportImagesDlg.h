#pragma once
// The options of Export > Set of Images (template 316): the whole-font box,
// the side bearings, the file naming and the picture format; on "Export" the
// base folder is chosen.
#include <filesystem>
#include <functional>

#include "fontviews/CActionDialogs.h"

class CExportImagesDlg : public CSimpleWholeFontDialog
{
public:
    static constexpr UINT kTemplateId = 316;
    static constexpr UINT kIdNaming = 1355;
    static constexpr UINT kIdLeftBearing = 1357;
    static constexpr UINT kIdRightBearing = 1358;
    static constexpr UINT kIdFormat = 1359;

    explicit CExportImagesDlg(CWnd* parent);
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    // Registers the template and installs the dialog under its class name.
    static void Install();
    // Chooses the base folder (the folder dialog; tests replace it); false on Cancel.
    using FolderChooser = std::function<bool(std::filesystem::path& folder)>;
    static void SetFolderChooser(FolderChooser chooser);
};
