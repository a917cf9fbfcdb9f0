#include "fontviews/CPQOpenInstalledDlg.h"

#include <algorithm>

#include "bmpfont/CBmpFont.h"
#include "core/AppServices.h"
#include "fontviews/CActionDialogs.h"
#include "platform/CListBox.h"
#include "platform/InstalledFontFaces.h"
#include "ui/canvas/CDrawCanvas.h"

using namespace ActionDialogLayout;

namespace
{
constexpr int32_t kPreviewMaxPixels = 24;
constexpr const char* kTextCannotRead = "The font '%s' cannot be read.";

InstalledFontEntry EntryOf(const SInstalledFontFace& face)
{
    InstalledFontEntry e;
    e.type = face.type;
    e.fullName = face.fullName;
    e.family = face.family;
    e.style = face.style;
    e.file = face.file;
    e.faceIndex = face.index;
    return e;
}

LOGFONTA LogFontOf(const InstalledFontEntry& e)
{
    LOGFONTA lf;
    lf.SetFace(e.family.c_str());
    std::string style = e.style;
    std::transform(style.begin(), style.end(), style.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    lf.lfWeight = style.find("bold") != std::string::npos || style.find("black") != std::string::npos ? 700 : 400;
    lf.lfItalic = style.find("italic") != std::string::npos || style.find("oblique") != std::string::npos ? 1 : 0;
    return lf;
}
} // namespace

BEGIN_MESSAGE_MAP(CInstalledFontPreview, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CInstalledFontPreview::OnPaint()
{
    CPaintDC dc(this);
    CDrawCanvas canvas;
    canvas.SetPaintStruct(dc.m_ps);
    canvas.BeginOffscreen();
    HDC hdc = canvas.m_dc;
    const CRect client = GetClientRect();
    FillRect(hdc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(0, 0, 0));
    const int dpi = std::max(1, GetDeviceCaps(hdc, LOGPIXELSY));
    int top = 5;
    for (int32_t size : m_sizes)
    {
        if (top >= client.bottom)
            break;
        const int32_t pixels = PointsToPixels(size, dpi, 0);
        LOGFONTA lf = m_font;
        lf.lfHeight = -std::min(pixels, kPreviewMaxPixels);
        lf.lfQuality = m_blackAndWhite ? NONANTIALIASED_QUALITY : ANTIALIASED_QUALITY;
        HFONT font = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(hdc, font);
        TEXTMETRICA tm{};
        GetTextMetricsA(hdc, &tm);
        int height = std::max<int>(1, tm.tmAscent + tm.tmDescent);
        RECT row{8, top, client.right, top + height};
        DrawTextA(hdc, m_text.c_str(), int(m_text.size()), &row, DT_SINGLELINE | DT_BOTTOM | DT_NOPREFIX | DT_NOCLIP);
        SelectObject(hdc, old);
        DeleteObject(font);
        if (pixels > kPreviewMaxPixels)
        {
            LOGFONTA caption;
            caption.SetFace("DejaVu Sans");
            caption.lfHeight = -10;
            HFONT small = CreateFontIndirect(&caption);
            old = SelectObject(hdc, small);
            TEXTMETRICA ctm{};
            GetTextMetricsA(hdc, &ctm);
            const std::string text = std::to_string(size) + "pt";
            TextOutA(hdc, 8, top + height - 3 + 3, text.c_str(), int(text.size()));
            SelectObject(hdc, old);
            DeleteObject(small);
            height += ctm.tmHeight + 2;
        }
        top += height;
    }
    canvas.FlushOffscreen(1);
}

bool& CPQOpenInstalledDlg::ImportAsOneProject()
{
    static bool value = false;
    return value;
}

bool& CPQOpenInstalledDlg::ImportOutlines()
{
    static bool value = true;
    return value;
}

std::string& CPQOpenInstalledDlg::LastFontName()
{
    static std::string value;
    return value;
}

CPQOpenInstalledDlg::CPQOpenInstalledDlg(CWnd* parent)
    : CFontMultiDimensionsDialog<CFontColorModeDialog<COIImportSheetBase>>(kTemplateId, parent)
{
    RegisterOpenInstalledTemplate();
}

void CPQOpenInstalledDlg::SetEntries(std::vector<InstalledFontEntry> entries, const std::string& caption)
{
    m_entries = std::move(entries);
    m_entriesGiven = true;
    m_caption = caption;
}

void CPQOpenInstalledDlg::DoDataExchange(CDataExchange* pDX)
{
    CFontMultiDimensionsDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kIdFontName, m_nameText);
    int oneProject = ImportAsOneProject() ? 1 : 0, outlines = ImportOutlines() ? 1 : 0;
    DDX_Check(pDX, kIdOneProject, oneProject);
    DDX_Check(pDX, kIdOutlines, outlines);
    if (pDX->m_bSaveAndValidate)
    {
        ImportAsOneProject() = oneProject != 0;
        ImportOutlines() = outlines != 0;
    }
}

void CPQOpenInstalledDlg::FillList()
{
    if (!m_entriesGiven)
    {
        m_entries.clear();
        for (const SInstalledFontFace& face : EnumInstalledFontFaces())
            m_entries.push_back(EntryOf(face));
    }
    // By full name, byte-wise.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const InstalledFontEntry& a, const InstalledFontEntry& b) { return a.fullName < b.fullName; });
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(kIdFontList));
    if (!list)
        return;
    list->ResetContent();
    for (const InstalledFontEntry& e : m_entries)
        list->AddString(e.fullName.c_str());
}

bool CPQOpenInstalledDlg::OnInitDialog()
{
    const bool result = CFontMultiDimensionsDialog::OnInitDialog();
    if (!m_caption.empty())
        SetWindowText(m_caption.c_str());
    if (CWnd* place = GetDlgItem(kIdPreviewPlace))
    {
        CRect r = place->GetWindowRect();
        ScreenToClient(&r);
        m_preview.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, r, this, kIdPreview);
    }
    FillList();
    int32_t select = m_entries.empty() ? -1 : 0;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (!LastFontName().empty() && m_entries[i].fullName == LastFontName())
            select = int32_t(i);
    SelectFont(select);
    ShowColorData();
    return result;
}

void CPQOpenInstalledDlg::SelectFont(int32_t entry)
{
    m_selected = entry >= 0 && size_t(entry) < m_entries.size() ? entry : -1;
    m_nameText = m_selected >= 0 ? m_entries[size_t(m_selected)].fullName : std::string();
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(kIdFontList)); list && list->GetCurSel() != m_selected)
        list->SetCurSel(m_selected);
    if (m_selected >= 0)
    {
        m_preview.m_font = LogFontOf(m_entries[size_t(m_selected)]);
        LastFontName() = m_nameText;
    }
    SetDlgItemText(kIdFontName, m_nameText.c_str());
    RefreshPreview();
}

void CPQOpenInstalledDlg::RefreshPreview()
{
    m_preview.m_sizes = m_sizes;
    m_preview.m_blackAndWhite = m_depth == 1;
    if (m_preview.GetSafeHwnd())
        m_preview.Invalidate();
}

void CPQOpenInstalledDlg::OnSizesChanged() { RefreshPreview(); }

void CPQOpenInstalledDlg::OnModeChanged()
{
    CFontMultiDimensionsDialog::OnModeChanged();
    RefreshPreview();
}

void CPQOpenInstalledDlg::OnDepthChanged()
{
    CFontMultiDimensionsDialog::OnDepthChanged();
    RefreshPreview();
}

void CPQOpenInstalledDlg::OnTableChanged()
{
    CFontMultiDimensionsDialog::OnTableChanged();
    RefreshPreview();
}

InstalledFontSettings CPQOpenInstalledDlg::CurrentSettings() const
{
    InstalledFontSettings s;
    s.sizes = m_sizes;
    s.resolutionX = m_resolutionX;
    s.resolutionY = m_resolutionY;
    s.colorMode = m_colorMode;
    s.depth = m_depth;
    s.readDepth = std::min<int32_t>(m_depth, 8);
    s.palette = m_tableIndex;
    s.outlines = ImportOutlines();
    return s;
}

bool CPQOpenInstalledDlg::Import()
{
    if (!UpdateData(TRUE))
        return false;
    m_fonts.clear();
    if (m_selected < 0)
        return true;
    InstalledFontSettings settings = CurrentSettings();
    if (const std::string problem = CheckInstalledFontSettings(settings); !problem.empty())
    {
        ShowMessageBox(0, problem, kStrCaption, kMbIconStop);
        return false;
    }
    const InstalledFontEntry& entry = m_entries[size_t(m_selected)];
    std::string text = kTextCannotRead;
    text.replace(text.find("%s"), 2, entry.fullName);
    try
    {
        bool cancelled = false;
        std::unique_ptr<InstalledFontData> data = ReadInstalledFont(entry, settings, &cancelled);
        if (!data)
        {
            if (!cancelled)
                ShowMessageBox(0, text, kStrCaption, kMbIconStop);
            return true;
        }
        for (size_t a = 0; a < settings.sizes.size(); ++a)
            if (std::unique_ptr<CBmpFont> font = BuildInstalledFontSize(data.get(), settings, a))
                m_fonts.push_back(std::move(font));
        if (const std::string failures = InstalledFontFailureText(*data); !failures.empty())
            ShowMessageBox(0, failures, kStrCaption, kMbIconExclamation);
    }
    catch (...)
    {
        // Nothing half made is handed on.
        m_fonts.clear();
        ShowMessageBox(0, text, kStrCaption, kMbIconStop);
    }
    return true;
}

std::vector<std::unique_ptr<CBmpFont>> CPQOpenInstalledDlg::TakeFonts() { return std::move(m_fonts); }

LRESULT CPQOpenInstalledDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kIdFontList && !IsWritingControls())
    {
        const UINT code = HIWORD(wParam);
        if (code == LBN_SELCHANGE)
        {
            if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(kIdFontList)))
                SelectFont(list->GetCurSel());
            return 1;
        }
        if (code == LBN_DBLCLK)
        {
            OnOK();
            return 1;
        }
    }
    return CFontMultiDimensionsDialog::WindowProc(message, wParam, lParam);
}

void RegisterOpenInstalledTemplate()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    constexpr int16_t x = 195, e = 252;
    std::vector<DLGITEMDEF> items{
        Label("&Select the font:", 7, 7, 180, 1944, DI_BOLD),
        {DlgItemKind::ListBox, CPQOpenInstalledDlg::kIdFontList, "", 7, 18, 180, 196, 0,
         LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP},
        {DlgItemKind::Static, CPQOpenInstalledDlg::kIdPreviewPlace, "", x, 18, 188, 110, DI_HIDDEN},
        Label("Filename", x, 132, 188, CPQOpenInstalledDlg::kIdFontName),
        Label("Font properties:", x, 146, 188, 1945, DI_BOLD),
        Label("Point si&zes:", x, 160, 55),
        Edit(kIdPointSizesEdit, e, 158, 110),
        Label("pt", e + 114, 160, 14),
        Label("Resol&ution:", x, 176, 55),
        Edit(kIdResolutionXEdit, e, 174, 30),
        Label("x", e + 33, 176, 6),
        Edit(kIdResolutionYEdit, e + 41, 174, 30),
        Check(kIdProportionalCheck, "P&roportional", e + 76, 175, 58),
        Label("&Color mode:", x, 192, 55),
        ActionDialogLayout::Combo(kIdColorModeCombo, e, 190, 110),
        Label("C&olors:", x, 208, 55, kIdColorDepthLabel),
        ActionDialogLayout::Combo(kIdColorDepthCombo, e, 206, 110),
        Label("Color &table:", x, 224, 55, kIdColorTableLabel),
        ActionDialogLayout::Combo(kIdColorTableCombo, e, 222, 131),
        Check(CPQOpenInstalledDlg::kIdOneProject, "Import as one project", 7, 220, 180),
        Check(CPQOpenInstalledDlg::kIdOutlines, "Import glyph outlines into internal outline layer", 7, 232, 185),
        {DlgItemKind::DefButton, IDOK, "Import", 278, 246, 50, 14, 0},
        Button(IDCANCEL, "Cancel", 333, 246, 50, 14)};
    RegisterDialogTemplate(DLGTEMPLATEDEF{CPQOpenInstalledDlg::kTemplateId, "Open Installed Font", 390, 266,
                                          std::move(items)});
}
