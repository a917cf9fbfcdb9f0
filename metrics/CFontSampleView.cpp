#include "metrics/CFontSampleView.h"
#include "metrics/PreviewExportHooks.h"
#include "metrics/CFontSampleViewMM.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/AppShell.h"
#include "bmpfont/CBmpFont.h"
#include "core/CCmdUI.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontDocumentWindow.h"
#include "fontdoc/CFontIndex.h"
#include "metrics/CDlgFontSampleBottom.h"
#include "metrics/CFontSampleViewHotLines.h"
#include "metrics/CKerningView.h"
#include "metrics/CPreviewOptions.h"
#include "core/AppServices.h"
#include "core/CSafeFileWriter.h"
#include "metrics/GlyphIdentifiers.h"
#include "metrics/SampleContextMenus.h"
#include "metrics/SampleTextForms.h"
#include "outline/font/FindDataFile.h"
#include "pixmap/CPixMap.h"
#include "platform/CDC.h"
#include "platform/CWinApp.h"
#include "platform/CContextMenuManager.h"
#include "platform/Clipboard.h"
#include "platform/ColorDialog.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/StSmallDigits.h"

namespace
{
constexpr const char* kSection = "MetricsWindow";
constexpr const char* kTextSection = "FontSampleViewText";
// The document's glyph text with "\n" read as a line break.
constexpr uint32_t kGlyphTextLineBreaks = 1;
int gLastZoom = 5;

int ProfileInt(const char* section, const char* name, int fallback)
{
    CWinApp* app = AfxGetApp();
    return app ? int(app->GetProfileInt(section, name, fallback)) : fallback;
}

void WriteProfile(const char* section, const char* name, int value)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(section, name, value);
}

// The feedback's marks, in view pixels.
constexpr int32_t kArrowMarkSize = 4;
// The arrow marks sit this far above the feet of the edges, over the value.
constexpr int32_t kArrowMarkLift = 10;
constexpr int32_t kCrossSize = 13;

bool Meets(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

int CFontSampleView::LastZoom() { return gLastZoom; }

CFontSampleView::CFontSampleView() : CFontSubView(this), m_hotLines(this)
{
    for (int i = 0; i < kDivisions; ++i)
        m_divWidths[i] = ProfileInt(kSection, MakePlacementKey("HDivWidth", i).c_str(), kDefaultDivWidth);
    if (CWinApp* app = AfxGetApp())
        m_storedText = app->GetProfileString(kTextSection, MakePlacementKey("Str", 1), "");
    std::filesystem::path file;
    if (FindDataFile(file, "Data", "Preview.txt"))
        m_sampleLines = ReadSampleLines(file);
}

std::vector<std::string> CFontSampleView::ReadSampleLines(const std::filesystem::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    // A sample file is short: a bound keeps a stray large file from filling
    // memory; a longer line is cut.
    constexpr size_t kMaxLines = 10000, kMaxLine = 4096;
    bool tooLong = false;
    while (lines.size() < kMaxLines && CPreviewOptions::ReadBoundedLine(in, line, kMaxLine, tooLong))
        lines.push_back(line);
    return lines;
}

CFontSampleView::~CFontSampleView()
{
    if (m_pDocument)
        GetGlyphNameText(m_storedText);
    if (CWinApp* app = AfxGetApp())
    {
        app->WriteProfileString(kTextSection, MakePlacementKey("Str", 1), m_storedText);
        for (int i = 0; i < kDivisions; ++i)
            app->WriteProfileInt(kSection, MakePlacementKey("HDivWidth", i), m_divWidths[i]);
        app->WriteProfileInt(kSection, MakePlacementKey("DefaultKTMode", 0), m_tableMode);
    }
    SetDocument(nullptr);
    for (int32_t i = m_hotLines.GetCount(); i >= 1; --i)
        delete m_hotLines.ItemAt(i);
    m_hotLines.RemoveItems(m_hotLines.GetCount(), 1);
    m_hotLines.m_activeGroup = nullptr;
}

BOOL CFontSampleView::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, rect, parent, id);
}

CBmpFont* CFontSampleView::Font() const { return m_pDocument ? m_pDocument->GetFont() : nullptr; }

// ---- text ---------------------------------------------------------------------

void CFontSampleView::ClearText(bool relayout)
{
    ClearSelection();
    m_items.clear();
    m_caret = -1;
    if (relayout)
        Relayout(false);
}

void CFontSampleView::AppendGlyph(int32_t glyph, bool sync)
{
    SSampleItem item;
    item.glyph = glyph;
    m_items.push_back(item);
    if (sync)
        SyncTextBox();
}

void CFontSampleView::AppendLineBreak()
{
    SSampleItem item;
    item.glyph = -1;
    m_items.push_back(item);
}

void CFontSampleView::SyncTextBox()
{
    Relayout(false);
    m_textBox.clear();
    CBmpFont* font = Font();
    if (!font)
        return;
    bool afterName = false;
    for (const SSampleItem& item : m_items)
    {
        if (item.glyph < 0)
        {
            if (afterName)
                m_textBox += ' ';
            m_textBox += '\n';
            afterName = false;
            continue;
        }
        CGlyph* g = font->GetGlyph(item.glyph);
        if (!g)
            continue;
        const uint16_t u = g->GetFirstUnicode();
        if (u != 0 && u != 0xFFFF)
        {
            if (afterName)
                m_textBox += ' ';
            AppendUtf8(m_textBox, u);
            afterName = false;
        }
        else
        {
            const std::string name = g->GetName();
            if (!name.empty())
            {
                m_textBox += "/" + name;
                afterName = true;
            }
        }
    }
}

void CFontSampleView::ParseLine(const std::u16string& line, std::vector<SSampleItem>& out) const
{
    CBmpFont* font = Font();
    if (!font || !m_pDocument || line.empty())
        return;
    // Runs of ASCII go through the document's glyph-text reading (escapes,
    // glyph names, "\n" line breaks); any other character is its Unicode
    // value's glyph.
    std::vector<int32_t> values(line.size() + 1);
    std::u16string run;
    auto flush = [&] {
        const int32_t n =
            m_pDocument->ParseGlyphText(values.data(), int32_t(values.size()), run, nullptr, -1, kGlyphTextLineBreaks);
        for (int32_t i = 0; i < n; ++i)
        {
            if (values[size_t(i)] == -1)
                continue;
            SSampleItem item;
            item.glyph = values[size_t(i)] == -2 ? -1 : values[size_t(i)];
            out.push_back(item);
        }
        run.clear();
    };
    for (char16_t c : line)
    {
        if (c < 0x80)
        {
            run += c;
            continue;
        }
        if (!run.empty())
            flush();
        if (const GlyphIndexEx found = font->FindByUnicode(uint16_t(c)); found.glyph >= 0)
        {
            SSampleItem item;
            item.glyph = found.glyph;
            item.unicodeSlot = found.slot;
            out.push_back(item);
        }
    }
    if (!run.empty())
        flush();
}

void CFontSampleView::ParseLines(const std::vector<std::u16string>& lines, std::vector<SSampleItem>& out) const
{
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (i > 0)
            out.push_back(SSampleItem{});
        ParseLine(lines[i], out);
    }
}

void CFontSampleView::SetTextFromString(const std::string& text)
{
    ClearSelection();
    m_items.clear();
    m_caret = -1;
    const std::u16string line = SampleLineBreaks(DecodeSampleText(text, AnsiCodePageCharacter));
    ParseLines(SplitSampleLines(line, line.size()), m_items);
    SyncTextBox();
}

void CFontSampleView::SetTextFromLine(int32_t index)
{
    if (index < 0 || index >= int32_t(m_sampleLines.size()))
        return;
    SetTextFromString(m_sampleLines[size_t(index)]);
}

void CFontSampleView::EditTextLines()
{
    CPreviewOptions dialog(this);
    for (const std::string& line : m_sampleLines)
        dialog.m_text += line + "\r\n";
    if (dialog.DoModal() == IDOK)
        StoreSampleLines(dialog.m_text);
}

bool CFontSampleView::StoreSampleLines(const std::string& text)
{
    const std::vector<std::filesystem::path>& folders = GetDataFolders();
    if (folders.empty())
    {
        ShowMessageBox(0, "The preview texts could not be saved: there is no data folder.", kStrCaption,
                       kMbOk | kMbIconExclamation);
        return false;
    }
    std::filesystem::path file = FindFileNoCase(folders.front(), "Data", "Preview.txt");
    if (file.empty())
        file = folders.front() / "Data" / "Preview.txt";
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::string content;
    for (size_t start = 0; start < text.size();)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        content += line + "\n";
        start = end + 1;
    }
    CSafeFileWriter writer(file);
    if (!writer.IsOpen() || writer.Stream().WriteBlock(content.data(), int32_t(content.size())) != 0 ||
        !writer.Commit())
    {
        ShowMessageBox(0, "The preview texts could not be saved to " + file.string() + ".", kStrCaption,
                       kMbOk | kMbIconExclamation);
        return false;
    }
    m_sampleLines = ReadSampleLines(file);
    if (m_pBottomBar)
        m_pBottomBar->FillPreviewCombo(m_sampleLines);
    return true;
}

void CFontSampleView::StepSampleLine(int step)
{
    const int count = int(m_sampleLines.size());
    if (count == 0 || !m_pBottomBar)
        return;
    const int current = m_pBottomBar->GetPreviewIndex();
    const int next = current < 0 ? (step > 0 ? 0 : count - 1) : ((current + step) % count + count) % count;
    m_pBottomBar->SelectPreviewLine(next);
}

void CFontSampleView::GetGlyphNameText(std::string& out) const
{
    out.clear();
    CBmpFont* font = Font();
    if (!font)
        return;
    for (const SSampleItem& item : m_items)
    {
        if (item.glyph < 0)
        {
            out += "\\n";
            continue;
        }
        if (CGlyph* g = font->GetGlyph(item.glyph))
            out += '\\' + GlyphIdentifier(*g);
    }
}

void CFontSampleView::SetGlyphNameText(const std::string& text, bool refresh)
{
    m_textBox = text;
    ClearSelection();
    m_items.clear();
    m_caret = -1;
    CBmpFont* font = Font();
    if (font)
    {
        size_t start = text.find('\\');
        while (start != std::string::npos)
        {
            const size_t next = text.find('\\', start + 1);
            const std::string piece =
                text.substr(start + 1, next == std::string::npos ? std::string::npos : next - start - 1);
            start = next;
            if (piece == "n")
            {
                AppendLineBreak();
                continue;
            }
            if (const int32_t glyph = FindGlyphByIdentifier(*font, piece); glyph >= 0)
            {
                SSampleItem item;
                item.glyph = glyph;
                m_items.push_back(item);
            }
        }
    }
    if (refresh)
        Relayout(false);
}

// ---- modes and switches ---------------------------------------------------------

void CFontSampleView::LoadSettings()
{
    m_wrapping = ProfileInt(kSection, "Wrapping", 0) != 0;
    m_showHeader = ProfileInt(kSection, "Header", 1) != 0;
    m_showSidebearings = ProfileInt(kSection, "ShowSidebearings", 1) != 0;
    m_showBaselines = ProfileInt(kSection, "ShowBaselines", 1) != 0;
    m_showMetrics = ProfileInt(kSection, "ShowMetrics", 1) != 0;
    m_showUnderline = ProfileInt(kSection, "ShowUnderline", 1) != 0;
    if (auto* app = dynamic_cast<IAppShell*>(AfxGetApp()); app && app->Options().SampleBackground)
        m_background = COLORREF(app->Options().SampleBackground);
}

void CFontSampleView::LoadViewState(CFontDocument* document)
{
    SetDocument(document);
    const int mode = ProfileInt(kSection, MakePlacementKey("DefaultMode", 0).c_str(), kSampleModeText);
    m_tableMode = ProfileInt(kSection, MakePlacementKey("DefaultKTMode", 0).c_str(), kSampleModeMetrics);
    SetMode(std::clamp(mode, 0, 3), false, false);
    SetZoom(gLastZoom, false);
    if (!m_storedText.empty())
        SetGlyphNameText(m_storedText, false);
    SyncTableMode();
}

void CFontSampleView::SetMode(int mode, bool save, bool redraw)
{
    if (save)
        WriteProfile(kSection, MakePlacementKey("DefaultMode", 0).c_str(), mode);
    if (mode != m_mode)
    {
        m_mode = mode;
        if (mode == kSampleModeMetrics || mode == kSampleModeKerning)
        {
            m_tableMode = mode;
            WriteProfile(kSection, MakePlacementKey("DefaultKTMode", 0).c_str(), mode);
        }
        SyncTableMode();
        if (CWnd::GetCapture() == this)
            ReleaseCapture();
        RebuildHotLines();
    }
    else if (m_hotLines.GetCount() == 0)
        RebuildHotLines();
    if (redraw)
        Relayout(false);
    if (m_pBottomBar)
        m_pBottomBar->SetMode(m_mode);
}

void CFontSampleView::SyncTableMode()
{
    if (!m_pTable || !m_pTable->GetDocument())
        return;
    if (m_mode == kSampleModeMetrics || m_mode == kSampleModeKerning)
        m_tableMode = m_mode;
    m_pTable->SetTableMode(m_tableMode, m_mode == kSampleModeText);
}

void CFontSampleView::ToggleOption(UINT id)
{
    switch (id)
    {
    case ID_SAMPLE_SIDEBEARINGS:
        m_showSidebearings = !m_showSidebearings;
        WriteProfile(kSection, "ShowSidebearings", m_showSidebearings);
        break;
    case ID_SAMPLE_METRICS:
        m_showMetrics = !m_showMetrics;
        WriteProfile(kSection, "ShowMetrics", m_showMetrics);
        break;
    case ID_SAMPLE_BASELINES:
        m_showBaselines = !m_showBaselines;
        WriteProfile(kSection, "ShowBaselines", m_showBaselines);
        break;
    case ID_SAMPLE_UNDERLINE:
        m_showUnderline = !m_showUnderline;
        WriteProfile(kSection, "ShowUnderline", m_showUnderline);
        break;
    case ID_SAMPLE_WRAPPING:
        m_wrapping = !m_wrapping;
        WriteProfile(kSection, "Wrapping", m_wrapping);
        m_scrollX = m_scrollY = 0;
        Relayout(false);
        break;
    case ID_SAMPLE_HEADER:
        m_showHeader = !m_showHeader;
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_SIZE, 0, 0);
        WriteProfile(kSection, "Header", m_showHeader);
        Relayout(false);
        break;
    default:
        break;
    }
}

void CFontSampleView::RebuildHotLines()
{
    for (int32_t i = m_hotLines.GetCount(); i >= 1; --i)
        delete m_hotLines.ItemAt(i);
    m_hotLines.RemoveItems(m_hotLines.GetCount(), 1);
    m_hotLines.m_activeGroup = nullptr;
    if (m_mode != kSampleModeMetrics && m_mode != kSampleModeKerning)
        return;
    if (m_showMetrics)
        m_hotLines.Append(new CFSHL_FontMetricsGroup(this));
    if (m_showBaselines)
        m_hotLines.Append(new CFSHL_GlyphMetricsGroup(this));
}

// ---- zoom ------------------------------------------------------------------------

void CFontSampleView::SetZoom(int code, bool relayout)
{
    m_zoom = code;
    gLastZoom = code;
    if (m_pBottomBar)
        m_pBottomBar->SetZoomItem(code - 1);
    if (relayout)
        Relayout(false);
}

int CFontSampleView::ZoomFactor() const { return m_zoom >= 5 ? m_zoom - 4 : m_zoom - 6; }

int32_t CFontSampleView::ToView(int32_t v) const
{
    const int f = ZoomFactor();
    if (f == 1)
        return v;
    return f < 0 ? v / -f : v * f;
}

int32_t CFontSampleView::ToFont(int32_t v) const
{
    const int f = ZoomFactor();
    if (f == 1)
        return v;
    return f < 0 ? v * -f : v / f;
}

int32_t CFontSampleView::FontToView(int32_t v, int axis) const { return ToView(v) - (axis ? m_scrollY : m_scrollX); }

int32_t CFontSampleView::ViewToFont(int32_t v, int axis) const { return ToFont(v + (axis ? m_scrollY : m_scrollX)); }

// ---- layout ----------------------------------------------------------------------

int32_t CFontSampleView::CaretBaseline() const
{
    return m_margin + m_ascentOffset + std::max(m_caretLine, 0) * m_lineHeight;
}

void CFontSampleView::SetCaret(int32_t caret)
{
    m_caret = std::clamp(caret, int32_t(-1), int32_t(m_items.size()));
}

void CFontSampleView::Layout(CDrawCanvas* canvas, SIZE* size, const RECT* region)
{
    if (size)
        *size = SIZE{0, 0};
    if (!IsWindow())
        return;
    m_lineHeight = m_ascentOffset = m_margin = 0;
    CBmpFont* font = Font();
    if (!font)
        return;
    const CFontDimensions& d = font->GetDimensions();
    const int32_t leading = d.LEADING;
    m_ascentOffset = d.FONT_ASCENT + leading / 2;
    m_lineHeight = m_ascentOffset + leading / 2 + d.FONT_DESCENT + leading % 2;
    m_margin = ToFont(20);
    const int factor = ZoomFactor();
    const CRect client = GetClientRect();
    int32_t pen = m_margin, baseline = m_margin + m_ascentOffset, line = 0, previous = -1, maxX = 0, lastLine = 0;
    const int32_t count = int32_t(m_items.size());
    const int32_t current = m_caret < 0 ? -1 : std::max<int32_t>(std::min(m_caret + 1, count), 1);
    m_layingOut = true;
    for (int32_t i = 0; i < count; ++i)
    {
        SSampleItem& item = m_items[size_t(i)];
        item.kerning = item.advance = item.hasPrevious = 0;
        const bool isCurrent = i + 1 == current;
        CGlyph* g = item.glyph >= 0 ? font->GetGlyph(item.glyph) : nullptr;
        if (!g)
        {
            lastLine = std::max(lastLine, line);
            if (isCurrent)
                m_caretLine = line;
            item.cell.left = ToView(pen) - m_scrollX;
            item.cell.top = ToView(baseline - m_ascentOffset) - m_scrollY;
            item.cell.right = item.cell.left + 9;
            item.cell.bottom = ToView(baseline - m_ascentOffset + m_lineHeight) - m_scrollY;
            item.ink = item.cell;
            item.x = pen;
            item.baseline = baseline;
            item.line = line;
            maxX = std::max(maxX, pen);
            pen = m_margin;
            baseline += m_lineHeight;
            ++line;
            previous = -1;
            continue;
        }
        SGlyphRect bounds = g->GetBoundsRect();
        int32_t w = g->GetAdvance();
        // The dragged item is drawn from the snapshot.
        const bool dragged = isCurrent && m_snap.active && m_snap.currentGlyph == item.glyph;
        int32_t moveX = 0, moveY = 0;
        if (dragged)
        {
            w = m_snap.advance;
            moveX = m_snap.offsetX - g->GetXOffset();
            moveY = -(m_snap.offsetY - g->GetYOffset());
            bounds.left += moveX;
            bounds.right += moveX;
            bounds.top += moveY;
            bounds.bottom += moveY;
        }
        if (m_wrapping && FontToView(pen + w, 0) + m_margin >= client.Width() && pen > m_margin)
        {
            maxX = std::max(maxX, pen);
            pen = m_margin;
            baseline += m_lineHeight;
            ++line;
        }
        item.hasPrevious = previous >= 0;
        const int32_t k = previous < 0 ? 0 : dragged ? m_snap.kerning : font->GetKerning(previous, item.glyph);
        if (isCurrent)
        {
            const bool atEnd = m_mode == kSampleModeText && m_caretAtLineEnd && i > 0 &&
                               m_items[size_t(i - 1)].glyph >= 0 && m_items[size_t(i - 1)].line < line;
            m_caretLine = atEnd ? m_items[size_t(i - 1)].line : line;
        }
        item.kerning = k;
        item.advance = w;
        if (m_mode != kSampleModeMetrics)
            pen += k;
        item.cell.left = ToView(pen) - m_scrollX;
        item.cell.top = ToView(baseline - m_ascentOffset) - m_scrollY;
        item.cell.right = ToView(pen + w) - m_scrollX + 1;
        item.cell.bottom = ToView(baseline - m_ascentOffset + m_lineHeight) - m_scrollY;
        const int32_t grow = factor < 0 ? (1 - factor) / 2 : 0;
        const int32_t left = bounds.left - grow, top = bounds.top - grow;
        item.ink.left = ToView(pen + left) - m_scrollX;
        item.ink.top = ToView(baseline + top) - m_scrollY;
        item.ink.right = ToView(pen + bounds.right + grow) - m_scrollX;
        item.ink.bottom = ToView(baseline + bounds.bottom + grow) - m_scrollY;
        item.x = pen;
        item.baseline = baseline;
        item.line = line;
        lastLine = std::max(lastLine, line);
        if (canvas && region && Meets(item.ink, *region))
            DrawGlyph(*canvas, item.glyph, item.ink, pen + moveX, baseline + moveY);
        pen += w;
        maxX = std::max(maxX, pen);
        previous = item.glyph;
    }
    m_layingOut = false;
    m_caretLine = std::min(m_caretLine, lastLine);
    if (size && maxX > 0)
        *size = SIZE{ToView(maxX), ToView(baseline + d.FONT_DESCENT + leading)};
}

void CFontSampleView::DrawGlyph(CDrawCanvas& canvas, int32_t glyph, const RECT&, int32_t penX, int32_t baseline)
{
    CBmpFont* font = Font();
    CGlyph* g = font ? font->GetGlyph(glyph) : nullptr;
    if (!g || !g->HasBitmap())
        return;
    CPixMap pixmap;
    g->GetPixMap(pixmap, false);
    font->SetupPixMap(pixmap);
    const PixRect& b = pixmap.Bounds();
    const int factor = ZoomFactor();
    const uint32_t white = pixmap.WhiteValue();
    for (int32_t y = b.top; y < b.bottom; ++y)
        for (int32_t x = b.left; x < b.right; ++x)
        {
            const uint32_t value = pixmap.GetPixel(x, y);
            if (value == white)
                continue;
            RGBAColor c{};
            pixmap.ColorOfValue(c, value);
            RECT r;
            r.left = ToView(penX + x) - m_scrollX;
            r.top = ToView(baseline + y) - m_scrollY;
            r.right = factor > 0 ? r.left + factor : r.left + 1;
            r.bottom = factor > 0 ? r.top + factor : r.top + 1;
            canvas.FillSolidRect(r, RGB(c.Red(), c.Green(), c.Blue()));
        }
}

void CFontSampleView::Relayout(bool)
{
    SIZE size{0, 0};
    Layout(nullptr, &size, nullptr);
    m_contentW = size.cx;
    m_contentH = size.cy;
    EnsureCaretVisible();
    RepaintAll();
    UpdateScrollBars();
}

void CFontSampleView::RepaintAll()
{
    if (IsWindow())
        Invalidate(FALSE);
    if (m_pHeader && m_pHeader->IsWindow())
        m_pHeader->Invalidate(FALSE);
}

bool CFontSampleView::GetCaretRect(RECT& rect)
{
    POINT point;
    int32_t value = 0;
    return GetCaretRect(rect, point, value);
}

bool CFontSampleView::GetCaretRect(RECT& rect, POINT& point, int32_t& value)
{
    const int32_t current = CurrentItem();
    if (current < 0 || !Font())
        return false;
    const int32_t count = int32_t(m_items.size());
    const SSampleItem& item = m_items[size_t(current)];
    rect = item.cell;
    rect.left += ToView(m_leftDelta);
    rect.right += ToView(m_rightDelta);
    point = POINT{FontToView(item.x, 0), FontToView(item.baseline, 1)};
    value = 0;
    if (m_mode == kSampleModeMetrics)
    {
        rect.right -= 1;
        value = item.advance + m_rightDelta - m_leftDelta;
    }
    else if (m_mode == kSampleModeKerning)
    {
        rect.left -= ToView(item.kerning);
        value = item.kerning;
    }
    else if (m_caret >= count)
        rect.left = rect.right - 1;
    else if (IsCaretAtLineEnd())
    {
        // After the last item of the wrapped line, on that line's rows.
        rect = m_items[size_t(m_caret - 1)].cell;
        rect.left = rect.right - 1;
    }
    else
        rect.right = rect.left + 1;
    return true;
}

bool CFontSampleView::IsCaretAtLineEnd() const
{
    const int32_t count = int32_t(m_items.size());
    if (m_mode != kSampleModeText || !m_caretAtLineEnd || m_caret <= 0 || m_caret >= count)
        return false;
    const SSampleItem& before = m_items[size_t(m_caret - 1)];
    return before.glyph >= 0 && before.line < m_items[size_t(m_caret)].line;
}

void CFontSampleView::EnsureCaretVisible()
{
    RECT caret;
    if (!IsWindow() || !GetCaretRect(caret))
        return;
    CRect r(caret);
    r.InflateRect(m_margin, m_margin);
    const CRect client = GetClientRect();
    int32_t dx = 0, dy = 0;
    if (r.left < client.left)
        dx = r.left - client.left;
    else if (r.right > client.right)
        dx = r.right - client.right;
    if (r.bottom >= client.bottom)
        dy = r.bottom - client.bottom;
    else if (r.top < client.top)
        dy = r.top - client.top;
    if (dx || dy)
        ScrollBy(dx, dy, true);
}

void CFontSampleView::UpdateScrollBars()
{
    if (!IsWindow())
        return;
    const CRect client = GetClientRect();
    const int32_t extent[2] = {m_contentW, m_contentH + 10};
    const int32_t page[2] = {client.Width(), client.Height()};
    int32_t* pos[2] = {&m_scrollX, &m_scrollY};
    for (int axis = 0; axis < 2; ++axis)
    {
        const int bar = axis ? SB_VERT : SB_HORZ;
        const bool needed = page[axis] < extent[axis];
        m_barShown[axis] = needed;
        if (!needed)
        {
            *pos[axis] = 0;
            SetScrollPos(bar, 0, TRUE);
            ShowScrollBar(bar, FALSE);
            continue;
        }
        if (*pos[axis] > extent[axis] - page[axis])
            *pos[axis] = std::max(0, extent[axis] - page[axis] - 1);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_PAGE | SIF_RANGE | SIF_POS;
        info.nMin = 0;
        info.nMax = extent[axis] - 1;
        info.nPage = UINT(page[axis]);
        info.nPos = *pos[axis];
        SetScrollInfo(bar, &info, TRUE);
        ShowScrollBar(bar, TRUE);
        m_lineStep[axis] = std::max(1, page[axis] / 20);
        m_pageStep[axis] = std::max(1, page[axis]);
    }
}

bool CFontSampleView::ScrollBy(int32_t dx, int32_t dy, bool apply)
{
    if (dx % 2)
        dx += dx > 0 ? 1 : -1;
    const CRect client = IsWindow() ? GetClientRect() : CRect();
    const int32_t limitX = std::max(0, m_contentW - client.Width());
    const int32_t limitY = std::max(0, m_contentH + 10 - client.Height());
    const int64_t wantX = int64_t(m_scrollX) + dx, wantY = int64_t(m_scrollY) + dy;
    const int32_t x = int32_t(std::clamp<int64_t>(wantX, 0, limitX));
    const int32_t y = int32_t(std::clamp<int64_t>(wantY, 0, limitY));
    if (x == m_scrollX && y == m_scrollY)
        return false;
    if (!apply)
        return true;
    m_scrollX = x;
    m_scrollY = y;
    Layout(nullptr, nullptr, nullptr);
    RepaintAll();
    if (IsWindow())
    {
        SetScrollPos(SB_HORZ, m_scrollX, TRUE);
        SetScrollPos(SB_VERT, m_scrollY, TRUE);
    }
    return true;
}

void CFontSampleView::OnScroll(int axis, UINT request, int thumb, bool apply)
{
    int64_t delta = 0;
    const int32_t current = axis ? m_scrollY : m_scrollX;
    switch (request)
    {
    case SB_LINEUP: delta = -m_lineStep[axis]; break;
    case SB_LINEDOWN: delta = m_lineStep[axis]; break;
    case SB_PAGEUP: delta = -m_pageStep[axis]; break;
    case SB_PAGEDOWN: delta = m_pageStep[axis]; break;
    case SB_THUMBTRACK: delta = int64_t(thumb) - current; break;
    case SB_TOP: delta = -int64_t(current); break;
    case SB_BOTTOM: delta = INT_MAX - int64_t(current); break;
    default: return;
    }
    const auto d = int32_t(std::clamp<int64_t>(delta, INT_MIN / 2, INT_MAX / 2));
    if (ScrollBy(axis ? 0 : d, axis ? d : 0, apply) && apply)
        UpdateWindow();
}

// ---- painting ---------------------------------------------------------------------

void CFontSampleView::Paint(CDrawCanvas& canvas, const RECT& clip)
{
    canvas.FillSolidRect(clip, m_background);
    if (Font() && !m_items.empty())
        Layout(&canvas, nullptr, &clip);
    const CRect client = GetClientRect();
    if (m_mode == kSampleModeText)
        for (size_t i = 0; i < m_items.size(); ++i)
        {
            const SSampleItem& item = m_items[i];
            if (item.glyph < 0 || !item.selected)
                continue;
            CRect r(item.cell);
            if (i + 1 < m_items.size() && m_items[i + 1].glyph >= 0 && m_items[i + 1].line == item.line)
                r.right = m_items[i + 1].cell.left;
            r.IntersectRect(r, client);
            if (!r.IsRectEmpty())
                canvas.InvertRect(r);
        }
    m_hotLines.Draw(canvas, client, clip, 0, kHotLinePartLine | kHotLinePartLegend);
    if (m_showSidebearings && m_mode != kSampleModePreview)
        DrawSidebearings(canvas, client);
    DrawFeedback(canvas);
    DrawTextCaret(canvas, client);
    CBmpFont* font = Font();
    if (font && m_mode == kSampleModePreview && m_showUnderline)
    {
        const CFontDimensions& d = font->GetDimensions();
        const int32_t lines = m_items.empty() ? 0 : m_items.back().line + (m_items.back().glyph < 0 ? 2 : 1);
        for (int32_t line = 0; line < lines; ++line)
        {
            const int32_t baseline = m_margin + m_ascentOffset + line * m_lineHeight;
            const int32_t top = baseline - d.UNDERLINE_POSITION - d.UNDERLINE_THICKNESS / 2;
            RECT r{client.left, FontToView(top, 1), client.right, FontToView(top + d.UNDERLINE_THICKNESS, 1)};
            canvas.FillSolidRect(r, RGB(0, 0, 0));
        }
    }
}

void CFontSampleView::DrawSidebearings(CDrawCanvas& canvas, const CRect& client)
{
    CBmpFont* font = Font();
    if (!font)
        return;
    // A band two view pixels high under the baseline over each side bearing:
    // from the origin to the ink and from the ink to the advance (over the
    // overlap when a bearing is negative).
    const int32_t band = std::max(2, ZoomFactor() / 4);
    for (const SSampleItem& item : m_items)
    {
        if (item.glyph < 0)
            continue;
        const CGlyph* g = font->GetGlyph(item.glyph);
        if (!g || !g->HasBitmap())
            continue;
        const int32_t y = FontToView(item.baseline, 1);
        const int32_t origin = FontToView(item.x, 0), advance = FontToView(item.x + item.advance, 0);
        const RECT sides[2] = {
            RECT{std::min(origin, int32_t(item.ink.left)), y, std::max(origin, int32_t(item.ink.left)), y + band},
            RECT{std::min(advance, int32_t(item.ink.right)), y, std::max(advance, int32_t(item.ink.right)), y + band},
        };
        for (const RECT& side : sides)
        {
            CRect r(side);
            r.IntersectRect(r, client);
            if (!r.IsRectEmpty())
                canvas.FillSolidRect(r, kSidebearingColour);
        }
    }
}

void CFontSampleView::DrawTextCaret(CDrawCanvas& canvas, const CRect& client)
{
    RECT caret;
    if (m_mode != kSampleModeText || m_caret < 0 || CWnd::GetFocus() != this || !GetCaretRect(caret))
        return;
    CRect r(caret);
    r.IntersectRect(r, client);
    if (!r.IsRectEmpty())
        canvas.InvertRect(r);
}

namespace
{
// The mark at the foot of a draggable edge: a small double arrow across it.
void DrawArrowMark(CDrawCanvas& canvas, int32_t x, int32_t y, COLORREF colour)
{
    for (int32_t dy = -kArrowMarkSize + 1; dy < kArrowMarkSize; ++dy)
    {
        const int32_t reach = kArrowMarkSize - std::abs(dy);
        canvas.FillSolidRect(RECT{x - 1 - reach, y + dy, x - 1, y + dy + 1}, colour);
        canvas.FillSolidRect(RECT{x + 2, y + dy, x + 2 + reach, y + dy + 1}, colour);
    }
}

// An edge's place on the baseline without the side-bearing marks.
void DrawCross(CDrawCanvas& canvas, int32_t x, int32_t y)
{
    canvas.DrawHLine(x - kCrossSize / 2, x + kCrossSize / 2 + 1, y);
    canvas.DrawVLine(y - kCrossSize / 2, y + kCrossSize / 2 + 1, x);
}
} // namespace

void CFontSampleView::DrawFeedback(CDrawCanvas& canvas)
{
    if (m_mode != kSampleModeMetrics && m_mode != kSampleModeKerning)
        return;
    RECT caret;
    POINT point;
    int32_t value = 0;
    const int32_t current = CurrentItem();
    if (current < 0 || !GetCaretRect(caret, point, value))
        return;
    const int32_t bottom = std::max(int32_t(caret.bottom), int32_t(point.y) + 12);
    const bool startsLine = StartsLine(current);
    canvas.SelectNewPen(kFeedbackColour);
    // With the side-bearing marks: the edges, arrow marks at their feet and
    // the value; without: crosses on the baseline.
    if (m_mode == kSampleModeMetrics)
    {
        if (m_showSidebearings)
        {
            canvas.DrawVLine(caret.top, bottom, caret.left);
            canvas.DrawVLine(caret.top, bottom, caret.right);
            if (!startsLine)
                DrawArrowMark(canvas, caret.left, bottom - kArrowMarkLift, kFeedbackColour);
            DrawArrowMark(canvas, caret.right, bottom - kArrowMarkLift, kFeedbackColour);
            DrawSmallNumber(&canvas, caret.right - 3, bottom, value, 10, 1, 0, SRCCOPY);
        }
        else
        {
            DrawCross(canvas, caret.left, point.y);
            DrawCross(canvas, caret.right, point.y);
        }
    }
    else if (!startsLine)
    {
        // The glyph's kerned left edge, the handle that drags the kerning.
        const int32_t edge = caret.left + ToView(value);
        if (m_showSidebearings)
        {
            canvas.DrawVLine(caret.top, bottom, edge);
            DrawArrowMark(canvas, edge, bottom - kArrowMarkLift, kFeedbackColour);
            DrawSmallNumber(&canvas, edge - 2, bottom, value, 10, 1, 0, SRCCOPY);
        }
        else
            DrawCross(canvas, edge, point.y);
    }
    canvas.SelectNewPen(RGB(0, 0, 0));
}

void CFontSampleView::DrawRuler(CDrawCanvas& canvas, const RECT& strip)
{
    canvas.FillSolidRect(strip, GetSysColor(COLOR_BTNFACE));
    canvas.SelectNewPen(RGB(128, 128, 128));
    canvas.DrawHLine(strip.left, strip.right, strip.bottom - 1);
    canvas.SelectNewPen(RGB(0, 0, 0));
    CBmpFont* font = Font();
    if (!font)
        return;
    for (size_t i = 0; i < m_items.size(); ++i)
    {
        const SSampleItem& item = m_items[i];
        if (item.glyph < 0 || item.line != m_caretLine)
            continue;
        RECT column{item.cell.left, strip.top, item.cell.right - 1, strip.bottom - 1};
        if (m_mode != kSampleModeMetrics)
        {
            const int32_t next = i + 1 < m_items.size() ? m_items[i + 1].glyph : -1;
            if (next >= 0 && font->GetKerning(item.glyph, next) != 0)
                canvas.FillSolidRect(column, RGB(255, 255, 224));
            if (item.kerning != 0)
            {
                const int32_t edge = item.cell.left - ToView(item.kerning);
                RECT zone{std::min(edge, int32_t(item.cell.left)), strip.top, std::max(edge, int32_t(item.cell.left)),
                          strip.bottom - 1};
                canvas.FillSolidRect(zone, item.kerning < 0 ? RGB(0, 255, 255) : RGB(255, 255, 128));
            }
        }
        canvas.DrawVLine(column.top, column.bottom, column.left);
        canvas.DrawVLine(column.top, column.bottom, column.right);
    }
}

void CFontSampleView::OnPaintMessage()
{
    CPaintDC dc(this);
    if (!IsWindow())
        return;
    CDrawCanvas canvas;
    canvas.SetPaintStruct(dc.m_ps);
    canvas.BeginOffscreen();
    Paint(canvas, dc.m_ps.rcPaint);
    canvas.FlushOffscreen(1);
}

LRESULT CFontSampleView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
        OnPaintMessage();
        return 0;
    case WM_SIZE:
        if (!m_layingOut)
            Relayout(false);
        break;
    case WM_HSCROLL:
        OnScroll(0, UINT(LOWORD(wParam)), int(int16_t(HIWORD(wParam))), true);
        return 0;
    case WM_VSCROLL:
        OnScroll(1, UINT(LOWORD(wParam)), int(int16_t(HIWORD(wParam))), true);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_APPS)
        {
            ShowContextMenu(CaretMenuPoint());
            return 0;
        }
        if (wParam == VK_SPACE || wParam == VK_CONTROL || wParam == VK_SHIFT)
            UpdateCursorAtPointer();
        if (OnArrowKey(UINT(wParam)))
            return 0;
        if (wParam == VK_BACK || wParam == VK_DELETE)
        {
            if (DeleteItems(wParam == VK_DELETE))
                Invalidate(FALSE);
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE || wParam == VK_CONTROL || wParam == VK_SHIFT)
            UpdateCursorAtPointer();
        break;
    case WM_CHAR:
        // Backspace arrives as a key; other control characters but CR type nothing.
        if (m_mode == kSampleModeText && (wParam == '\r' || wParam >= 0x20) && wParam != 0x7F)
        {
            if (TypeChar(uint32_t(wParam)))
                Invalidate(FALSE);
            return 0;
        }
        // Outside Text mode a character finds a glyph for the current item.
        if (m_mode != kSampleModeText && wParam > 0x20 && wParam != 0x7F)
        {
            if (TypeAhead(uint32_t(wParam), uint32_t(GetTickCount())))
                Invalidate(FALSE);
            return 0;
        }
        break;
    case WM_SETCURSOR:
        if (int16_t(LOWORD(lParam)) == HTCLIENT)
        {
            UpdateCursorAtPointer();
            return TRUE;
        }
        break;
    case WM_SETFOCUS:
        // Font actions take their glyphs from the Metrics window's view with
        // the focus (a font window's sample pane leaves them to the chart).
        if (auto* container = dynamic_cast<CFontSampleViewMM*>(GetParent());
            m_pDocument && !(container && container->m_fontWindow))
            m_pDocument->SetActiveSubView(this);
        Invalidate(FALSE);
        break;
    case WM_KILLFOCUS:
        Invalidate(FALSE);
        break;
    case WM_RBUTTONDOWN:
    {
        SetFocus();
        CPoint point(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
        ClientToScreen(&point);
        ShowContextMenu(point);
        return 0;
    }
    case WM_CONTEXTMENU:
    {
        // From the keyboard (-1, -1): at the caret.
        CPoint point(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
        if (point.x == -1 && point.y == -1)
            point = CaretMenuPoint();
        ShowContextMenu(point);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        OnDoubleClick(CPoint(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))), UINT(wParam));
        return 0;
    case WM_SAMPLE_REPAINT:
        Invalidate(FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        if (OnHandScroll(message, wParam, lParam) || OnTextMouse(message, wParam, lParam))
            return 0;
        if ((m_mode == kSampleModeMetrics || m_mode == kSampleModeKerning) &&
            m_hotLines.BeginDrag(CPoint(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))), uint16_t(wParam)))
        {
            SetCapture();
            return 0;
        }
        if (OnItemMouse(message, wParam, lParam))
            return 0;
        break;
    case WM_MOUSEMOVE:
        if (OnHandScroll(message, wParam, lParam) || OnTextMouse(message, wParam, lParam))
            return 0;
        if (m_hotLines.DragTo(CPoint(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))), uint16_t(wParam)))
            return 0;
        if (OnItemMouse(message, wParam, lParam))
            return 0;
        break;
    case WM_LBUTTONUP:
        if (OnHandScroll(message, wParam, lParam) || OnTextMouse(message, wParam, lParam))
            return 0;
        if (m_hotLines.EndDrag(CPoint(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))), uint16_t(wParam)))
        {
            if (CWnd::GetCapture() == this)
                ReleaseCapture();
            Relayout(false);
            return 0;
        }
        if (OnItemMouse(message, wParam, lParam))
            return 0;
        break;
    default:
    {
        LRESULT result = 0;
        if (OnDragMessage(message, wParam, lParam, result))
            return result;
        break;
    }
    }
    return CDragWnd::WindowProc(message, wParam, lParam);
}

bool CFontSampleView::RunCommand(UINT id)
{
    if (id == ID_SAMPLE_ZOOM_OUT || id == ID_SAMPLE_ZOOM_IN || id == ID_SAMPLE_ZOOM_UP || id == ID_SAMPLE_ZOOM_DOWN)
    {
        const bool up = id == ID_SAMPLE_ZOOM_IN || id == ID_SAMPLE_ZOOM_UP;
        SetZoom(std::clamp(m_zoom + (up ? 1 : -1), 1, 10), true);
    }
    else if (id == ID_SAMPLE_PROPERTIES)
        OnGlyphProperties();
    else if (id == ID_SAMPLE_OPEN_FONT_WINDOW)
    {
        if (CFontDocumentWindow* window = m_pDocument ? m_pDocument->GetWindow() : nullptr)
            window->BringToFront();
    }
    else if (id == ID_SAMPLE_SIDEBEARINGS || id == ID_SAMPLE_METRICS || id == ID_SAMPLE_BASELINES ||
             id == ID_SAMPLE_WRAPPING || id == ID_SAMPLE_UNDERLINE || id == ID_SAMPLE_HEADER)
    {
        ToggleOption(id);
        RebuildHotLines();
    }
    else if (id >= ID_SAMPLE_MODE_PREVIEW && id <= ID_SAMPLE_MODE_KERNING)
        SetMode(int(id - ID_SAMPLE_MODE_PREVIEW), true, true);
    else if (id == ID_SAMPLE_AUTO_KERNING || id == ID_SAMPLE_REMOVE_KERNING)
        RunKerningCommand(id);
    else if (id == ID_SAMPLE_BACKGROUND)
        ChooseBackground();
    else if (id == ID_SAMPLE_EXPORT_PREVIEW)
        ExportPreviewCommand();
    else if (id == ID_SAMPLE_EDIT_LINES)
        EditTextLines();
    else if (id == ID_SAMPLE_NEXT_LINE || id == ID_SAMPLE_PREVIOUS_LINE)
        StepSampleLine(id == ID_SAMPLE_NEXT_LINE ? 1 : -1);
    else if (id == ID_SAMPLE_DELETE)
        DeleteItems(true);
    else if (id == ID_SAMPLE_COPY)
        CopyText();
    else if (id == ID_SAMPLE_CUT)
        CutText();
    else if (id == ID_SAMPLE_PASTE)
        PasteText();
    else if (id == ID_SAMPLE_SELECT_ALL)
        SelectAll();
    else if (id == ID_SAMPLE_DESELECT)
        ClearSelection();
    else if (id == ID_SAMPLE_NEXT_GLYPH || id == ID_SAMPLE_PREVIOUS_GLYPH)
        StepGlyph(id == ID_SAMPLE_NEXT_GLYPH ? 1 : -1);
    else
        return false;
    if (IsWindow())
        Invalidate(FALSE);
    return true;
}

bool CFontSampleView::UpdateCommand(CCmdUI& ui)
{
    const UINT id = ui.m_nID;
    const bool editing = m_mode == kSampleModeMetrics || m_mode == kSampleModeKerning;
    // Text commands wait while a font action runs.
    const bool ready = Font() != nullptr && !m_pDocument->IsBusy();
    switch (id)
    {
    case ID_SAMPLE_SIDEBEARINGS:
        ui.SetCheck(m_showSidebearings);
        ui.Enable(editing);
        return true;
    case ID_SAMPLE_METRICS:
        ui.SetCheck(m_showMetrics);
        ui.Enable(editing);
        return true;
    case ID_SAMPLE_BASELINES:
        ui.SetCheck(m_showBaselines);
        ui.Enable(editing);
        return true;
    case ID_SAMPLE_WRAPPING:
        ui.SetCheck(m_wrapping);
        ui.Enable(true);
        return true;
    case ID_SAMPLE_UNDERLINE:
        ui.SetCheck(m_showUnderline);
        ui.Enable(m_mode == kSampleModePreview);
        return true;
    case ID_SAMPLE_HEADER:
        ui.SetCheck(m_showHeader);
        ui.Enable(true);
        return true;
    case ID_SAMPLE_BACKGROUND:
        ui.Enable(true);
        return true;
    case ID_SAMPLE_ZOOM_OUT:
    case ID_SAMPLE_ZOOM_IN:
        ui.Enable(id == ID_SAMPLE_ZOOM_IN ? m_zoom < 10 : m_zoom > 1);
        return true;
    case ID_SAMPLE_ZOOM_UP:
    case ID_SAMPLE_ZOOM_DOWN:
        ui.Enable(ready && (id == ID_SAMPLE_ZOOM_UP ? m_zoom < 10 : m_zoom > 1));
        return true;
    case ID_SAMPLE_PROPERTIES:
        OnUpdateGlyphProperties(&ui);
        if (!ready)
            ui.Enable(false);
        return true;
    case ID_SAMPLE_OPEN_FONT_WINDOW:
        ui.Enable(m_pDocument && m_pDocument->GetWindow());
        ui.SetCheck(0);
        return true;
    case ID_SAMPLE_AUTO_KERNING:
    case ID_SAMPLE_REMOVE_KERNING:
        ui.Enable(Font() != nullptr);
        return true;
    case ID_SAMPLE_EXPORT_PREVIEW:
        ui.Enable(Font() != nullptr && PreviewExportHooks().Installed());
        return true;
    case ID_SAMPLE_EDIT_LINES:
        ui.Enable(true);
        return true;
    case ID_SAMPLE_NEXT_LINE:
    case ID_SAMPLE_PREVIOUS_LINE:
        ui.Enable(!m_sampleLines.empty() && m_pBottomBar != nullptr);
        return true;
    case ID_SAMPLE_DELETE:
    case ID_SAMPLE_SELECT_ALL: ui.Enable(ready); return true;
    case ID_SAMPLE_COPY:
    case ID_SAMPLE_CUT:
    case ID_SAMPLE_DESELECT: ui.Enable(ready && m_selStart >= 0); return true;
    case ID_SAMPLE_PASTE: ui.Enable(ready && IsClipboardFormatAvailable(CF_TEXT)); return true;
    case ID_SAMPLE_NEXT_GLYPH:
    case ID_SAMPLE_PREVIOUS_GLYPH:
    {
        int32_t first = 0, last = -1;
        const int32_t target = (m_caret < 0 ? 0 : m_caret) + (id == ID_SAMPLE_NEXT_GLYPH ? 1 : -1);
        ui.Enable(ready && ValidRange(first, last) && target >= first && target <= last);
        return true;
    }
    default:
        if (id >= ID_SAMPLE_MODE_PREVIEW && id <= ID_SAMPLE_MODE_KERNING)
        {
            ui.Enable(true);
            ui.SetRadio(int(id - ID_SAMPLE_MODE_PREVIEW) == m_mode);
            return true;
        }
        return false;
    }
}

bool CFontSampleView::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    if (code == CN_COMMAND && RunCommand(id))
        return true;
    if (code == CN_UPDATE_COMMAND_UI && ui && ui->m_nID == id && UpdateCommand(*ui))
        return true;
    return CDragWnd::OnCmdMsg(id, code, ui);
}

CPoint CFontSampleView::CaretMenuPoint()
{
    RECT caret;
    CPoint point(0, 0);
    if (GetCaretRect(caret))
        point = CPoint(caret.left, caret.bottom);
    ClientToScreen(&point);
    return point;
}

UINT CFontSampleView::ShowContextMenu(CPoint screen)
{
    if (m_selecting || m_snap.active || !IsWindow())
        return 0;
    auto* container = dynamic_cast<CFontSampleViewMM*>(GetParent());
    const UINT menu = SampleContextMenuId(m_mode, container && !container->m_fontWindow);
    RegisterSampleContextMenus();
    // The menu's commands go to the view with the focus (a font window
    // offers them to its chart otherwise).
    if (GetFocus() != this)
        SetFocus();
    return menu && CContextMenuManager::ShowForWindow(menu, QPoint(screen.x, screen.y), this) ? menu : 0;
}

void CFontSampleView::ChooseBackground()
{
    COLORREF colour = m_background;
    if (!RunColorDialog(IsWindow() ? GetSafeHwnd() : nullptr, colour))
        return;
    m_background = colour;
    if (auto* app = dynamic_cast<IAppShell*>(AfxGetApp()))
        app->Options().SampleBackground = int32_t(colour & 0xFFFFFF);
    RepaintAll();
}

void CFontSampleView::RunKerningCommand(UINT id)
{
    if (!m_pDocument || !Font())
        return;
    GlyphIndexesArray glyphs;
    for (const SSampleItem& item : m_items)
        glyphs.Add(item.glyph);
    const int32_t current = CurrentItem();
    const int32_t position = current < 0 ? 0 : current + 1;
    if (id == ID_SAMPLE_AUTO_KERNING)
        m_pDocument->AutoKerning(glyphs, position);
    else
        m_pDocument->RemoveKerning(glyphs, position);
}

// ---- sub-view -------------------------------------------------------------------------

GlyphIndexEx CFontSampleView::GetCurrentEntry()
{
    if (m_items.empty() || m_caret < 0)
        return GlyphIndexEx{-1, 0};
    const int32_t count = int32_t(m_items.size());
    const SSampleItem& item = m_items[size_t(std::max<int32_t>(std::min(m_caret + 1, count), 1) - 1)];
    return GlyphIndexEx{item.glyph, uint16_t(item.unicodeSlot)};
}

bool CFontSampleView::GetSelectedCells(BitSet& set)
{
    if (!m_pIndex)
        return false;
    std::vector<int32_t> glyphs;
    bool any = false;
    for (const SSampleItem& item : m_items)
        any = any || item.selected;
    for (size_t i = 0; i < m_items.size(); ++i)
    {
        const SSampleItem& item = m_items[i];
        if (item.glyph < 0)
            continue;
        if (m_mode == kSampleModeText || m_caret < 0 || (any && item.selected))
            glyphs.push_back(item.glyph);
    }
    if (glyphs.empty())
    {
        const GlyphIndexEx current = GetCurrentEntry();
        if (current.glyph >= 0)
            glyphs.push_back(current.glyph);
    }
    bool found = false;
    for (int32_t glyph : glyphs)
        for (int32_t cell = m_pIndex->FindGlyph(glyph); cell >= 0; cell = m_pIndex->FindGlyphFrom(glyph, cell))
            if (cell < set.GetSize())
            {
                set.SetBit(cell);
                found = true;
            }
    return found;
}

void CFontSampleView::OnGlyphChanged(int32_t glyph, int32_t)
{
    if (glyph == -1 ||
        std::any_of(m_items.begin(), m_items.end(), [glyph](const SSampleItem& i) { return i.glyph == glyph; }))
        SyncTextBox();
}

void CFontSampleView::OnGlyphInserted(int32_t glyph)
{
    for (SSampleItem& item : m_items)
        if (item.glyph >= glyph)
            ++item.glyph;
}

void CFontSampleView::OnGlyphDeleted(int32_t glyph)
{
    GlyphIndexesArray list;
    list.Add(glyph);
    OnGlyphsDeleted(list);
}

void CFontSampleView::OnGlyphsDeleted(const GlyphIndexesArray& list)
{
    std::vector<int32_t> sorted;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        sorted.push_back(list[i]);
    std::sort(sorted.begin(), sorted.end());
    bool removed = false;
    std::vector<SSampleItem> kept;
    for (const SSampleItem& item : m_items)
    {
        if (item.glyph < 0)
        {
            kept.push_back(item);
            continue;
        }
        if (std::binary_search(sorted.begin(), sorted.end(), item.glyph))
        {
            removed = true;
            continue;
        }
        SSampleItem moved = item;
        moved.glyph -= int32_t(std::lower_bound(sorted.begin(), sorted.end(), item.glyph) - sorted.begin());
        kept.push_back(moved);
    }
    m_items.swap(kept);
    if (removed)
        ClearSelection();
    if (m_caret > int32_t(m_items.size()))
        m_caret = int32_t(m_items.size());
    if (removed)
        SyncTextBox();
}

void CFontSampleView::OnGlyphsRenumbered(const GlyphIndexesArray& table)
{
    for (SSampleItem& item : m_items)
        if (item.glyph >= 0 && item.glyph < table.GetCount())
        {
            item.glyph = table[item.glyph];
            item.unicodeSlot = 0;
        }
}

void CFontSampleView::OnDepthChanged() { RepaintAll(); }

void CFontSampleView::OnFontClosing()
{
    ClearSelection();
    m_items.clear();
    m_caret = -1;
    Relayout(true);
}

void CFontSampleView::OnFlush() { GetGlyphNameText(m_storedText); }

void CFontSampleView::OnFontInfoChanged()
{
    if (!m_pDocument || !IsWindow())
        return;
    std::string name;
    m_pDocument->GetDocumentName(name);
    SetWindowTitle("Metrics: " + name);
}

void CFontSampleView::SetWindowTitle(const std::string& text)
{
    // The caption is the Metrics window's; the font window keeps its own.
    auto* container = dynamic_cast<CFontSampleViewMM*>(GetParent());
    if (!container || container->m_fontWindow)
        return;
    if (CWnd* frame = container->GetParent())
        frame->SetWindowText(text.c_str());
}

// ---- header ------------------------------------------------------------------------------

LRESULT CFSVHeader::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT)
    {
        CPaintDC dc(this);
        CDrawCanvas canvas;
        canvas.SetPaintStruct(dc.m_ps);
        canvas.BeginOffscreen();
        const CRect client = GetClientRect();
        if (m_pView)
            m_pView->DrawRuler(canvas, client);
        else
            canvas.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
        canvas.FlushOffscreen(1);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
