/*
 * Shows installed fonts in a sortable list with a preview, and turns the chosen one into bitmap
 * fonts on Import. FillList sorts m_entries and gives each row its index there; a later sort by
 * column moves rows and not entries, so m_selected stays valid. A chosen row goes through
 * SelectFont, which updates the name, the remembered font and the preview. Import checks the
 * settings and builds into m_fonts, which TakeFonts hands to the caller. The two check boxes and
 * the last font are static values, so they carry over to the next dialog of the same run.
 */
#include "fontviews/CPQOpenInstalledDlg.h"

#include <algorithm>

#include "bmpfont/CBmpFont.h"
#include "core/AppServices.h"
#include "fontviews/CActionDialogs.h"
#include "platform/InstalledFontFaces.h"
#include "platform/InstalledFonts.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"

#include <QFontMetrics>
#include <QWidget>

using namespace ActionDialogLayout;

namespace
{
constexpr int32_t kPreviewMaxPixels = 24;
constexpr const char* kTextCannotRead = "The font '%s' cannot be read.";
constexpr COLORREF kMagenta = 0xFF00FF;
constexpr int kScrollBarWidth = 16;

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

// The caption font: small, in the program's own face.
HFONT CaptionFont()
{
    LOGFONTA caption;
    caption.SetFace("DejaVu Sans");
    // A negative height sets the character height, here 10 pixels, and not the height of the whole
    // cell. The caller owns the font and must delete it.
    caption.lfHeight = -10;
    return CreateFontIndirect(&caption);
}

// Draws a sample, black on white, with its top left corner at (x, y).
void DrawSample(HDC hdc, int x, int y, const SInstalledSample& sample)
{
    if (sample.width <= 0 || sample.height <= 0)
        return;
    std::vector<uint32_t> pixels(sample.coverage.size());
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        // Coverage is ink, so it is turned round: 0 gives white, 255 gives black, and 200 gives
        // grey 55, or 0xFF373737. The three channels are equal, so their order does not matter.
        const uint32_t grey = 255u - sample.coverage[i];
        pixels[i] = 0xFF000000u | grey << 16 | grey << 8 | grey;
    }
    // The rows run from the top down. The coverage must hold width * height values, because the
    // pixel buffer is made just as long and is read by those dimensions.
    BITMAPINFO info = TopDownInfo32(sample.width, sample.height);
    SetDIBitsToDevice(hdc, x, y, DWORD(sample.width), DWORD(sample.height), 0, 0, 0, UINT(sample.height),
                      pixels.data(), &info, DIB_RGB_COLORS);
}
} // namespace

BEGIN_MESSAGE_MAP(CInstalledFontPreview, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

CInstalledFontPreview::CInstalledFontPreview() = default;

CInstalledFontPreview::~CInstalledFontPreview() = default;

void CInstalledFontPreview::SetFace(const InstalledFontEntry& entry)
{
    // The file and face index identify a face. Choosing the same one again keeps the sampler and
    // saves opening the font anew.
    if (m_sampler && entry.file == m_face.file && entry.faceIndex == m_face.faceIndex)
        return;
    m_face = entry;
    m_sampler = std::make_unique<CInstalledFontSampler>(entry.file, entry.faceIndex);
}

void CInstalledFontPreview::OnPaint()
{
    CPaintDC dc(this);
    CDrawCanvas canvas;
    canvas.SetPaintStruct(dc.m_ps);
    canvas.BeginOffscreen();
    // The handle is taken after BeginOffscreen, so that the drawing goes to the off-screen surface
    // that FlushOffscreen finishes below.
    HDC hdc = canvas.m_dc;
    const CRect client = GetClientRect();
    FillRect(hdc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(0, 0, 0));
    const int dpi = std::max(1, GetDeviceCaps(hdc, LOGPIXELSY));
    HFONT small = CaptionFont();
    HGDIOBJ old = SelectObject(hdc, small);
    TEXTMETRICA ctm{};
    GetTextMetricsA(hdc, &ctm);
    int top = 5;
    m_notShown.clear();
    SInstalledSample sample;
    for (int32_t size : m_sizes)
    {
        // Stops at the first size that would start below the window, so a long list of sizes costs
        // no unseen rendering. Without a face nothing is drawn.
        if (top >= client.bottom || !m_sampler)
            break;
        const int32_t pixels = PointsToPixels(size, dpi, 0);
        // Samples are drawn at 24 pixels at most. At 96 dpi, 36 points make 48 pixels, so the
        // sample is drawn at 24 with "36pt" under it, while 18 points make exactly 24 and get no
        // caption.
        if (!m_sampler->Render(m_text, std::min(pixels, kPreviewMaxPixels), !m_blackAndWhite,
                               std::max(0, int(client.right) - 8), sample))
        {
            // Named, not drawn.
            m_notShown = m_sampler->Refusal();
            for (const std::string& line : {m_face.fullName, m_notShown})
            {
                TextOutA(hdc, 8, top, line.c_str(), int(line.size()));
                top += ctm.tmHeight + 2;
            }
            // The refusal is written once. The remaining sizes are not tried.
            break;
        }
        // At least 1, so that top moves on even after an empty sample.
        int height = std::max(1, sample.height);
        DrawSample(hdc, 8, top, sample);
        if (pixels > kPreviewMaxPixels)
        {
            const std::string text = std::to_string(size) + "pt";
            TextOutA(hdc, 8, top + height - 3 + 3, text.c_str(), int(text.size()));
            height += ctm.tmHeight + 2;
        }
        top += height;
    }
    // GDI must not delete a font that is still selected, so the old one goes back first.
    SelectObject(hdc, old);
    DeleteObject(small);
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

std::pair<std::filesystem::path, int32_t>& CPQOpenInstalledDlg::LastFontFace()
{
    // An empty path means that no font has been chosen yet in this run.
    static std::pair<std::filesystem::path, int32_t> value{{}, 0};
    return value;
}

CPQOpenInstalledDlg::CPQOpenInstalledDlg(CWnd* parent)
    : CFontMultiDimensionsDialog<CFontColorModeDialog<COIImportSheetBase>>(kTemplateId, parent)
{
    RegisterOpenInstalledTemplate();
}

void CPQOpenInstalledDlg::SetEntries(std::vector<InstalledFontEntry> entries, const std::string& caption)
{
    // Must come before the dialog opens, as OnInitDialog uses both the entries and the caption.
    // Once entries are given, even an empty set, FillList no longer lists the installed fonts
    // itself.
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
    // The static values change on each reading exchange, and choosing a row also causes one. A
    // changed tick can therefore outlast a Cancel.
    if (pDX->m_bSaveAndValidate)
    {
        ImportAsOneProject() = oneProject != 0;
        ImportOutlines() = outlines != 0;
    }
}

int32_t CPQOpenInstalledDlg::FontTypeImage(int32_t type)
{
    // The type is a set of bits and the first match decides: a face with both the TrueType and the
    // device bit gets image 0. With none of the three bits it gets 4.
    if (type & TRUETYPE_FONTTYPE)
        return 0;
    if (type & DEVICE_FONTTYPE)
        return 1;
    if (type & RASTER_FONTTYPE)
        return 2;
    return 4;
}

int CPQOpenInstalledDlg::CompareEntries(const InstalledFontEntry& a, int32_t indexA, const InstalledFontEntry& b,
                                        int32_t indexB, int32_t column)
{
    // Column 0 sorts by type and then falls through to the name order below. Column 1 starts with
    // the name.
    if (column == 0 && a.type != b.type)
        return a.type - b.type;
    if (column == 0 || column == 1)
    {
        // The comparison goes by character code, so "Zapf" comes before "arial".
        if (const int c = a.fullName.compare(b.fullName); c != 0)
            return c < 0 ? -1 : 1;
        if (const int c = a.file.compare(b.file); c != 0)
            return c < 0 ? -1 : 1;
        if (a.faceIndex != b.faceIndex)
            return a.faceIndex < b.faceIndex ? -1 : 1;
    }
    // The index settles what is still equal, which keeps the order of rows definite. Columns other
    // than 0 and 1 are ordered by index alone.
    return indexA - indexB;
}

void CPQOpenInstalledDlg::FillList()
{
    if (!m_entriesGiven)
    {
        m_entries.clear();
        for (const SInstalledFontFace& face : EnumInstalledFontFaces())
            m_entries.push_back(EntryOf(face));
    }
    // Held by full name, byte-wise, then by file and face.
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const InstalledFontEntry& a, const InstalledFontEntry& b) {
        // Both indices are 0, so entries equal in name, file and face compare as 0 and stable_sort
        // keeps their order.
        return CompareEntries(a, 0, b, 0, 1) < 0;
    });
    // The entries are filled and sorted by now, so a font can be selected even without a list
    // control.
    if (!m_list.GetSafeHwnd())
        return;
    m_list.DeleteAllItems();
    for (size_t i = 0; i < m_entries.size(); ++i)
    {
        // Column 0 shows just the type image, so its text is empty. The item data set below ties
        // the row to its entry, and m_entries must not be reordered while the rows exist.
        const int row = m_list.InsertItem(m_list.GetItemCount(), "");
        m_list.SetItemText(row, 1, m_entries[i].fullName);
        m_list.SetItemImage(row, FontTypeImage(m_entries[i].type));
        m_list.SetItemData(row, uintptr_t(i));
    }
}

void CPQOpenInstalledDlg::SortBy(int32_t column)
{
    m_sortColumn = column;
    // The callback gets item data, not row numbers, and so compares the entries themselves.
    // Indices outside m_entries are compared as plain numbers.
    m_list.SortItems([this](uintptr_t a, uintptr_t b) {
        const size_t ia = size_t(a), ib = size_t(b);
        if (ia >= m_entries.size() || ib >= m_entries.size())
            return int(ia) - int(ib);
        return CompareEntries(m_entries[ia], int32_t(ia), m_entries[ib], int32_t(ib), m_sortColumn);
    });
    // Sorting may have moved the selected row out of view. It is found by its data, since its row
    // number has changed.
    if (m_selected >= 0)
        m_list.EnsureVisible(m_list.FindItemByData(uintptr_t(m_selected)), false);
}

void CPQOpenInstalledDlg::OnListNotify(UINT code, const NMLISTVIEW& info)
{
    if (code == LVN_ITEMCHANGED && (info.uNewState & LVIS_SELECTED) && info.iItem >= 0)
    {
        // The controls are read first, or UpdateData(FALSE) would overwrite what was typed but not
        // yet taken. SelectFont must come after the read, because the read also replaces
        // m_nameText with the old name on screen.
        UpdateData(TRUE);
        SelectFont(int32_t(m_list.GetItemData(info.iItem)));
        UpdateData(FALSE);
    }
    else if (code == NM_DBLCLK && info.iItem >= 0)
        OnOK();
    else if (code == LVN_COLUMNCLICK)
        SortBy(info.iSubItem);
}

bool CPQOpenInstalledDlg::OnInitDialog()
{
    const bool result = CFontMultiDimensionsDialog::OnInitDialog();
    if (!m_caption.empty())
        SetWindowText(m_caption.c_str());
    if (CWnd* place = GetDlgItem(kIdPreviewPlace))
    {
        // The hidden control only marks the place. Its rectangle comes in screen coordinates, and
        // a child window is created in those of its parent.
        CRect r = place->GetWindowRect();
        ScreenToClient(&r);
        m_preview.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, r, this, kIdPreview);
    }
    if (m_list.SubclassDlgItem(kIdFontList, this))
    {
        m_list.ModifyListStyle(0, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
        m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
        // At least 18 pixels, so that the 16-pixel type images fit, and more when the font is
        // taller.
        if (QWidget* w = m_list.GetSafeHwnd())
            m_list.SetRowHeight(std::max(18, QFontMetrics(w->font()).height() + 2));
        m_list.SetSmallImages(LoadProgramBitmap(kFontTypeBitmap), 16, kMagenta);
        m_list.InsertColumn(0, "", LVCFMT_LEFT, kImageColumnWidth);
        // The name column takes the width left beside the image column and the scroll bar's 16
        // pixels, but at least the header text plus 12.
        const int nameWidth = m_list.GetClientRect().Width() - kScrollBarWidth - kImageColumnWidth;
        QWidget* w = m_list.GetSafeHwnd();
        const int headerWidth = w ? QFontMetrics(w->font()).horizontalAdvance("Font Name") + 12 : 0;
        m_list.InsertColumn(1, "Font Name", LVCFMT_LEFT, std::max(nameWidth, headerWidth));
        m_list.UseStandardDrawing(true);
        m_list.SetNotifyHandler([this](UINT code, const NMLISTVIEW& info) { OnListNotify(code, info); });
        // Typing the start of a name chooses that font.
        m_list.m_typeAheadColumn = 1;
        m_list.onTypeAhead = [this](int row) {
            UpdateData(TRUE);
            SelectFont(int32_t(m_list.GetItemData(row)));
            UpdateData(FALSE);
        };
    }
    FillList();
    SortBy(1);
    // The font chosen last time (its file and face, else the first of its
    // name), else the first in the list.
    int32_t select = m_list.GetItemCount() > 0 ? int32_t(m_list.GetItemData(0)) : (m_entries.empty() ? -1 : 0);
    int32_t named = -1, same = -1;
    // The first hit of each kind is kept. The full name must agree too, so a file that now holds
    // another font under the same path does not count as the same face.
    for (size_t i = 0; i < m_entries.size(); ++i)
    {
        const InstalledFontEntry& e = m_entries[i];
        if (same < 0 && !LastFontFace().first.empty() && e.file == LastFontFace().first &&
            e.faceIndex == LastFontFace().second && e.fullName == LastFontName())
            same = int32_t(i);
        if (named < 0 && !LastFontName().empty() && e.fullName == LastFontName())
            named = int32_t(i);
    }
    select = same >= 0 ? same : named >= 0 ? named : select;
    SelectFont(select);
    ShowColorData();
    return result;
}

void CPQOpenInstalledDlg::SelectFont(int32_t entry)
{
    // An index outside the entries becomes -1, which clears the name and the row selection.
    m_selected = entry >= 0 && size_t(entry) < m_entries.size() ? entry : -1;
    m_nameText = m_selected >= 0 ? m_entries[size_t(m_selected)].fullName : std::string();
    if (m_list.GetSafeHwnd())
    {
        const int row = m_selected >= 0 ? m_list.FindItemByData(uintptr_t(m_selected)) : -1;
        // A row that is already selected is left alone. After a click this avoids a needless state
        // change, which would send another LVN_ITEMCHANGED back into this method.
        if (row < 0 || !m_list.GetItemState(row, LVIS_SELECTED))
        {
            // Index -1 addresses all rows, so this clears the old selection and focus before the
            // new row gets them.
            m_list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
            if (row >= 0)
            {
                m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                m_list.EnsureVisible(row, false);
            }
        }
    }
    // With nothing selected, the remembered font and the preview's face stay as they were.
    if (m_selected >= 0)
    {
        const InstalledFontEntry& e = m_entries[size_t(m_selected)];
        m_preview.SetFace(e);
        LastFontName() = m_nameText;
        LastFontFace() = {e.file, e.faceIndex};
    }
    SetDlgItemText(kIdFontName, m_nameText.c_str());
    RefreshPreview();
}

void CPQOpenInstalledDlg::RefreshPreview()
{
    m_preview.m_sizes = m_sizes;
    m_preview.m_blackAndWhite = m_depth == 1;
    // The sizes and the black-and-white flag are copied in any case. The check just skips the
    // repaint while the preview has no window.
    if (m_preview.GetSafeHwnd())
        m_preview.Invalidate();
}

void CPQOpenInstalledDlg::OnSizesChanged() { RefreshPreview(); }

void CPQOpenInstalledDlg::OnModeChanged()
{
    // The base goes first, so that the preview copies the depth as the base leaves it. The depth
    // and table handlers below keep the same order.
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
    // The depth for reading stops at 8: a choice of 24 reads at 8, while 1 and 4 stay as they are.
    s.readDepth = std::min<int32_t>(m_depth, 8);
    s.palette = m_tableIndex;
    s.outlines = ImportOutlines();
    return s;
}

bool CPQOpenInstalledDlg::Import()
{
    // False keeps the dialog open, so it is returned where the user can correct something: here,
    // and for settings that fail the check below. Every other way out returns true and closes the
    // dialog, with or without fonts.
    if (!UpdateData(TRUE))
        return false;
    // Clears the result of an earlier try, so that fonts never add up over several attempts.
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
    // The message is made before the try block because the catch needs it too. The text must
    // contain %s: without it find gives npos and replace throws.
    text.replace(text.find("%s"), 2, entry.fullName);
    try
    {
        bool cancelled = false;
        std::unique_ptr<InstalledFontData> data = ReadInstalledFont(entry, settings, &cancelled);
        // No data means a cancelled or a failed read. Just the failure gets a message, and both
        // close the dialog with m_fonts empty.
        if (!data)
        {
            if (!cancelled)
                ShowMessageBox(0, text, kStrCaption, kMbIconStop);
            return true;
        }
        for (std::unique_ptr<CBmpFont>& font : BuildInstalledFonts(*data, settings))
            m_fonts.push_back(std::move(font));
        // Failures reported here do not undo the import: the fonts built above stay in m_fonts.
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

// Ownership passes to the caller and m_fonts is left empty, so a second call gives no fonts.
std::vector<std::unique_ptr<CBmpFont>> CPQOpenInstalledDlg::TakeFonts() { return std::move(m_fonts); }

void RegisterOpenInstalledTemplate()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The left edges of the labels and of their fields. Fields sharing a row are offset from e, so
    // the second resolution box starts at 252 + 41 = 293.
    constexpr int16_t x = 195, e = 252;
    std::vector<DLGITEMDEF> items{
        Label("&Select the font:", 7, 7, 180, 1944, DI_BOLD),
        // The list control takes the place of this one.
        {DlgItemKind::Custom, CPQOpenInstalledDlg::kIdFontList, "", 7, 18, 180, 196, 0, WS_TABSTOP | WS_BORDER,
         "SysListView32"},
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
