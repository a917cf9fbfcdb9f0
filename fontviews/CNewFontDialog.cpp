#include "fontviews/CNewFontDialog.h"

#include <algorithm>

#include "app/SAppOptions.h"
#include "app/StringTable.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/ColorTableArray.h"
#include "core/CStorageManager.h"
#include "core/Errors.h"
#include "fontdoc/CFontHandler.h"
#include "fontviews/CActionDialogs.h"
#include "fontviews/CChangeDepthDialog.h"
#include "fontviews/CChangePPMDialog.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"
#include "platform/ControlNotify.h"
#include "ui/controls/DialogUtilities.h"

namespace
{
constexpr int32_t kStrUntitled = 50217;
// The size, resolution, spacing and depth defaults of "BDF", "Defaults"
// when there is no options record.
constexpr int32_t kBDFDefaults[11] = {1, 1, 1, 0, 8, 12, 72, 72, 1, 1, 0};
constexpr int32_t kSpacingSlot = 4, kPointSlot = 5, kResXSlot = 6, kResYSlot = 7, kDepthSlot = 8;

// Linked and Proportional of the New Font dialogs, kept while the program runs.
int32_t gNewFontLinked = 1;
int32_t gNewFontProportional = 1;

const char* const kModeTexts[3] = {"Black & White", "Grayscale", "Color"};

int32_t BDFDefault(int slot)
{
    const SAppOptions* options = SAppOptions::Current();
    return options ? options->BDFDefaults[slot] : kBDFDefaults[slot];
}

CComboBox* Combo(CDialog& d, UINT id) { return dynamic_cast<CComboBox*>(d.GetDlgItem(id)); }

void Show(CDialog& d, UINT id, bool on)
{
    if (CWnd* c = d.GetDlgItem(id))
        c->ShowWindow(on ? SW_SHOW : SW_HIDE);
}
} // namespace

const std::vector<int32_t>& CNewFontDialog::DepthsOf(int32_t mode) { return CChangeDepthDialog::DepthsOf(mode); }

CNewFontDialog::CNewFontDialog(const char* name, int style, int codePage, CWnd* parent, UINT templateId)
    : CDialog(templateId, parent), m_targetFormat(kTypeNone), m_style(style == -1 ? 1 : style),
      m_codePage(codePage), m_spacing(BDFDefault(kSpacingSlot)), m_hasColorControls(templateId == kIdNewFontTemplate)
{
    RegisterNewFontTemplates();
    if (name && *name)
        m_name = name;
    else
    {
        m_name = LoadAppStringOrEmpty(kStrUntitled);
        if (m_name.empty())
            m_name = "Untitled";
    }
    const SAppOptions* options = SAppOptions::Current();
    if (m_codePage == -1)
    {
        const CodePageArray* pages = CodePageArray::Global();
        m_codePage = pages ? pages->FindByName(options ? options->EncodingVector.c_str() : nullptr, false) : 1;
    }
    const int32_t resX = BDFDefault(kResXSlot);
    m_dims.Start(BDFDefault(kPointSlot), resX, gNewFontProportional ? resX : BDFDefault(kResYSlot));
    m_dims.linked = gNewFontLinked;
    m_dims.proportional = gNewFontProportional;
    AscenderFromPixelSize();
    m_colorMode = std::clamp(options ? options->ColorMode : 1, 1, 3);
    m_quality = options ? options->GeneralQuality : 2;
    m_depth = BDFDefault(kDepthSlot);
    m_tableIndex = options ? options->ColorTable : 0;
}

void CNewFontDialog::AscenderFromPixelSize()
{
    m_ascender = m_dims.pixelSize * 70 / 100;
    m_descender = -(m_dims.pixelSize * 20 / 100);
}

bool CNewFontDialog::IsDepthAllowed(int depth, bool gray)
{
    if (m_targetFormat == kTypeNone)
        return true;
    if (!m_formatFlagsRead)
    {
        m_formatFlagsRead = true;
        CStorageManager* manager = CFontHandler::GetFontManager();
        CDocumentStorage* writer = manager ? manager->FindStorage(m_targetFormat, kCanWrite) : nullptr;
        m_formatFlags = writer ? writer->GetExportConstraints(nullptr, m_targetFormat) : 0;
    }
    if (m_formatFlags & 0x200)
        return depth == 1;
    if ((m_formatFlags & 0x1000) && !gray)
        return false;
    if ((m_formatFlags & 0x400) && depth > 4)
        return false;
    if ((m_formatFlags & 0x800) && depth > 8)
        return false;
    return true;
}

void CNewFontDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    if (m_hasColorControls)
    {
        auto at = std::find(m_modes.begin(), m_modes.end(), m_colorMode);
        int mode = at == m_modes.end() ? 0 : int(at - m_modes.begin());
        DDX_CBIndex(pDX, kIdColorModeCombo, mode);
        DDX_CBIndex(pDX, kIdColorDepthCombo, m_depthPosition);
        DDX_CBIndex(pDX, kIdColorTableCombo, m_tablePosition);
        if (pDX->m_bSaveAndValidate && mode >= 0 && size_t(mode) < m_modes.size())
            m_colorMode = m_modes[size_t(mode)];
    }
    DDX_TextInt(pDX, kIdPointSize, m_dims.pointSize);
    DDX_TextInt(pDX, kIdPixelSize, m_dims.pixelSize);
    DDX_TextInt(pDX, kIdResolutionX, m_dims.resolutionX);
    DDX_TextInt(pDX, kIdResolutionY, m_dims.resolutionY);
    DDX_Check(pDX, kIdLinked, m_dims.linked);
    DDX_Check(pDX, kIdProportional, m_dims.proportional);
    DDX_TextInt(pDX, kIdNewFontAscender, m_ascender);
    DDX_TextInt(pDX, kIdNewFontDescender, m_descender);

    DDX_Text(pDX, kIdNewFontName, m_name);
    DDV_MaxChars(pDX, m_name, 255);
    int style = m_style - 1;
    DDX_CBIndex(pDX, kIdNewFontStyle, style);
    int page = m_codePage - 1;
    DDX_CBIndex(pDX, kIdNewFontEncoding, page);
    int spacing = m_spacing == 16 ? 1 : m_spacing == 32 ? 2 : 0;
    DDX_CBIndex(pDX, kIdNewFontSpacing, spacing);
    if (pDX->m_bSaveAndValidate)
    {
        if (style >= 0)
            m_style = style + 1;
        if (page >= 0)
            m_codePage = page + 1;
        m_spacing = spacing <= 0 ? 8 : spacing == 1 ? 16 : 32;
    }
}

BOOL CNewFontDialog::Write()
{
    ++m_writing;
    const BOOL ok = UpdateData(FALSE);
    --m_writing;
    return ok;
}

void CNewFontDialog::AdjustDepthToAllowed()
{
    if (m_bwOnly)
    {
        m_colorMode = m_depth = 1;
        return;
    }
    auto lower = [&](std::initializer_list<int32_t> steps, bool gray) {
        for (int32_t d : steps)
            if (d <= m_depth && IsDepthAllowed(d, gray))
            {
                m_depth = d;
                return true;
            }
        return false;
    };
    if (m_colorMode == 3 && !lower({32, 16, 8, 4, 2}, false))
        m_colorMode = m_depth = 1;
    else if (m_colorMode == 2)
    {
        m_depth = std::min(m_depth, 8);
        if (!lower({8, 4, 2}, true))
            m_colorMode = m_depth = 1;
    }
}

void CNewFontDialog::FillDepthCombo()
{
    if (m_bwOnly)
        m_colorMode = 1;
    const std::vector<int32_t>& depths = DepthsOf(m_colorMode);
    const auto at = std::find(depths.begin(), depths.end(), m_depth);
    if (at == depths.end())
    {
        m_depth = depths.front();
        m_depthPosition = 0;
    }
    else
        m_depthPosition = int32_t(at - depths.begin());
    if (CComboBox* combo = Combo(*this, kIdColorDepthCombo))
    {
        combo->ResetContent();
        for (int32_t d : depths)
        {
            if (!IsDepthAllowed(d, m_colorMode == 2))
                break;
            combo->AddString(ColorDepthText(d));
        }
    }
    FillPaletteCombo();
}

void CNewFontDialog::FillPaletteCombo()
{
    const std::vector<int32_t>& depths = DepthsOf(m_colorMode);
    const int32_t depth = depths[size_t(std::clamp<int32_t>(m_depthPosition, 0, int32_t(depths.size()) - 1))];
    m_tableIndexes.clear();
    std::vector<std::string> names;
    if (ColorTableArray* tables = ColorTableArray::Global(); tables && depth >= 2 && depth <= 8)
        names = tables->FillComboBox(depth, m_colorMode == 2, false, {}, m_tableIndexes);
    if (CComboBox* combo = Combo(*this, kIdColorTableCombo))
    {
        combo->ResetContent();
        for (const std::string& n : names)
            combo->AddString(n.c_str());
    }
    const auto at = std::find(m_tableIndexes.begin(), m_tableIndexes.end(), m_tableIndex);
    m_tablePosition = at == m_tableIndexes.end() ? 0 : int32_t(at - m_tableIndexes.begin());
}

void CNewFontDialog::UpdateModeControls()
{
    if (CWnd* mode = GetDlgItem(kIdColorModeCombo))
        mode->EnableWindow(m_bwOnly ? FALSE : TRUE);
    const std::vector<int32_t>& depths = DepthsOf(m_colorMode);
    m_depthPosition = std::clamp<int32_t>(m_depthPosition, 0, int32_t(depths.size()) - 1);
    m_depth = depths[size_t(m_depthPosition)];
    Show(*this, kIdColorDepthCombo, m_colorMode != 1);
    Show(*this, kIdColorDepthLabel, m_colorMode != 1);
    SetDlgItemText(kIdColorDepthLabel, m_colorMode == 2 ? "Grays:" : "Colors:");
    SetDlgItemText(kIdColorTableLabel, m_colorMode == 2 ? "Grays table:" : "Color table:");
    const bool table = m_depth >= 2 && m_depth <= 8;
    Show(*this, kIdColorTableCombo, table);
    Show(*this, kIdColorTableLabel, table);
    if (m_depth == 1)
        m_tableIndex = 1;
    else if (!m_tableIndexes.empty())
    {
        m_tablePosition = std::clamp<int32_t>(m_tablePosition, 0, int32_t(m_tableIndexes.size()) - 1);
        m_tableIndex = m_tableIndexes[size_t(m_tablePosition)];
    }
    Write();
}

bool CNewFontDialog::OnInitDialog()
{
    CComboBox* encoding = Combo(*this, kIdNewFontEncoding);
    if (!encoding)
        ThrowAssert();
    if (const CodePageArray* pages = CodePageArray::Global())
        for (const std::string& n : pages->Names())
            encoding->AddString(n.c_str());
    if (CComboBox* style = Combo(*this, kIdNewFontStyle))
        for (const char* t : {"Plain", "Bold", "Italic", "Bold Italic"})
            style->AddString(t);
    if (CComboBox* spacing = Combo(*this, kIdNewFontSpacing))
        for (const char* t : {"Proportional", "Monospaced", "CharCell"})
            spacing->AddString(t);
    if (m_hasColorControls)
    {
        AdjustDepthToAllowed();
        m_modes = {1};
        if (IsDepthAllowed(2, true))
            m_modes.push_back(2);
        if (IsDepthAllowed(2, false))
            m_modes.push_back(3);
        if (m_modes.size() == 1)
        {
            m_colorMode = m_depth = 1;
            m_bwOnly = true;
        }
        if (CComboBox* mode = Combo(*this, kIdColorModeCombo))
            for (int32_t m : m_modes)
                mode->AddString(kModeTexts[m - 1]);
        FillDepthCombo();
    }
    ++m_writing;
    CDialog::OnInitDialog();
    --m_writing;
    if (m_hasColorControls)
        UpdateModeControls();
    if (CWnd* edit = GetDlgItem(kIdResolutionY))
        edit->EnableWindow(m_dims.proportional ? FALSE : TRUE);
    m_ready = true;
    return true;
}

LRESULT CNewFontDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COMMAND || !m_ready || m_writing)
        return CDialog::WindowProc(message, wParam, lParam);
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    const DimensionsChange change = DimensionsChangeFor(id, code);
    if (change)
    {
        ++m_writing;
        UpdateData(TRUE);
        --m_writing;
        const int32_t pixels = m_dims.pixelSize;
        (m_dims.*change)();
        if (m_dims.pixelSize != pixels || id == kIdPixelSize)
            AscenderFromPixelSize();
        if (CWnd* edit = GetDlgItem(kIdResolutionY))
            edit->EnableWindow(m_dims.proportional ? FALSE : TRUE);
        Write();
        return 1;
    }
    if (m_hasColorControls && code == CBN_SELCHANGE &&
        (id == kIdColorModeCombo || id == kIdColorDepthCombo || id == kIdColorTableCombo))
    {
        ++m_writing;
        UpdateData(TRUE);
        --m_writing;
        if (id == kIdColorModeCombo)
            FillDepthCombo();
        else if (id == kIdColorDepthCombo)
        {
            const std::vector<int32_t>& depths = DepthsOf(m_colorMode);
            m_depth = depths[size_t(std::clamp<int32_t>(m_depthPosition, 0, int32_t(depths.size()) - 1))];
            FillPaletteCombo();
        }
        UpdateModeControls();
        return 1;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CNewFontDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_hasColorControls)
        UpdateModeControls();
    gNewFontLinked = m_dims.linked;
    gNewFontProportional = m_dims.proportional;
    if (SAppOptions* options = SAppOptions::Current())
    {
        if (const CodePageArray* pages = CodePageArray::Global())
            if (const char* name = pages->GetName(m_codePage))
            {
                options->EncodingVector = name;
                SetFontEncodingVectorOption(name);
            }
        options->BDFDefaults[kSpacingSlot] = m_spacing;
        options->BDFDefaults[kPointSlot] = m_dims.pointSize;
        options->BDFDefaults[kResXSlot] = m_dims.resolutionX;
        options->BDFDefaults[kResYSlot] = m_dims.resolutionY;
        if (m_hasColorControls)
        {
            options->BDFDefaults[kDepthSlot] = m_depth;
            options->ColorMode = m_colorMode;
            options->GeneralQuality = m_quality;
            options->ColorTable = m_tableIndex;
        }
    }
    EndDialog(IDOK);
}

CNewFamilyFontDialog::CNewFamilyFontDialog(const char* familyName, int style, int codePage, CWnd* parent)
    : CNewFontDialog(familyName, style, codePage, parent, kIdNewFontTemplate)
{
}

bool CNewFamilyFontDialog::OnInitDialog()
{
    if (!CNewFontDialog::OnInitDialog())
        return false;
    for (UINT id : {kIdNewFontName, kIdNewFontEncoding, kIdNewFontStyle})
        if (CWnd* c = GetDlgItem(id))
            c->EnableWindow(FALSE);
    return true;
}

void RegisterNewFontTemplates()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    using namespace ActionDialogLayout;
    using K = DlgItemKind;
    auto items = [](bool colors, const char* nameLabel) {
        std::vector<DLGITEMDEF> v{
            Label("General information:", 7, 7, 200, kIdNewFontGeneralLabel, DI_BOLD),
            Label(nameLabel, 14, 22, 60),
            Edit(kIdNewFontName, 80, 20, 150),
            Label("&Style:", 14, 40, 60),
            ActionDialogLayout::Combo(kIdNewFontStyle, 80, 38, 150),
            Label("&Encoding:", 14, 58, 60),
            ActionDialogLayout::Combo(kIdNewFontEncoding, 80, 56, 150),
            Label("S&pacing:", 14, 76, 60),
            ActionDialogLayout::Combo(kIdNewFontSpacing, 80, 74, 150),
            Label("Dimensions:", 7, 96, 200, kIdNewFontDimensionsLabel, DI_BOLD),
            Label("Point si&ze:", 14, 112, 60),
            Edit(kIdPointSize, 80, 110, 40),
            Label("Pi&xel size:", 130, 112, 50),
            Edit(kIdPixelSize, 185, 110, 40),
            Check(kIdLinked, "&Linked", 235, 111, 50),
            Label("&Resolution:", 14, 130, 60),
            Edit(kIdResolutionX, 80, 128, 40),
            Label("x", 124, 130, 6),
            Edit(kIdResolutionY, 132, 128, 40),
            Check(kIdProportional, "P&roportional", 185, 129, 70),
            Label("&Ascender:", 14, 148, 60),
            Edit(kIdNewFontAscender, 80, 146, 40),
            Label("&Descender:", 130, 148, 50),
            Edit(kIdNewFontDescender, 185, 146, 40),
        };
        if (colors)
        {
            v.push_back(Label("Colors and grays:", 7, 168, 200, kIdNewFontColorsLabel, DI_BOLD));
            v.push_back(Label("&Mode:", 14, 184, 60));
            v.push_back(ActionDialogLayout::Combo(kIdColorModeCombo, 80, 182, 150));
            v.push_back(Label("Colors:", 14, 202, 60, kIdColorDepthLabel));
            v.push_back(ActionDialogLayout::Combo(kIdColorDepthCombo, 80, 200, 150));
            v.push_back(Label("Color table:", 14, 220, 60, kIdColorTableLabel));
            v.push_back(ActionDialogLayout::Combo(kIdColorTableCombo, 80, 218, 150));
        }
        v.push_back({K::DefButton, IDOK, "Create", 295, 7, 50, 14, 0});
        v.push_back(Button(IDCANCEL, "Cancel", 295, 25, 50, 14));
        return v;
    };
    RegisterDialogTemplate(DLGTEMPLATEDEF{kIdNewFontTemplate, "New Font", 352, 240, items(true, "&Name:")});
    RegisterDialogTemplate(
        DLGTEMPLATEDEF{kIdNewFontPlaceTemplate, "New Font", 352, 168, items(false, "&Family name:")});
}
