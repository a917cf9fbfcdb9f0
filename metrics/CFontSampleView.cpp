// The sample view's data: the sample text and its stored forms, the sample
// lines, the modes and display switches, the zoom and the document's
// broadcasts.
#include "metrics/CFontSampleView.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/AppShell.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "core/AppServices.h"
#include "core/CSafeFileWriter.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontIndex.h"
#include "metrics/CDlgFontSampleBottom.h"
#include "metrics/CFontSampleViewHotLines.h"
#include "metrics/CFontSampleViewMM.h"
#include "metrics/CKerningView.h"
#include "metrics/CPreviewOptions.h"
#include "metrics/GlyphIdentifiers.h"
#include "metrics/SampleTextForms.h"
#include "outline/font/FindDataFile.h"
#include "platform/CWinApp.h"

namespace
{
constexpr const char* kSection = "MetricsWindow";
constexpr const char* kTextSection = "FontSampleViewText";
// The document's glyph text with "\n" read as a line break.
constexpr uint32_t kGlyphTextLineBreaks = 1;
// Shared by the sample views, so a new view opens at the zoom set last. Code 5 is a factor of 1.
int gLastZoom = 5;

// Without an application object the fallback is returned, as for a missing entry.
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

} // namespace

int CFontSampleView::LastZoom() { return gLastZoom; }

// The stored text is only fetched here. Its glyph names can't be resolved until LoadViewState has
// set a document.
CFontSampleView::CFontSampleView() : CFontSubView(this), m_hotLines(this)
{
    for (int i = 0; i < kDivisions; ++i)
        m_divWidths[i] = ProfileInt(kSection, MakePlacementKey("HDivWidth", i).c_str(), kDefaultDivWidth);
    if (CWinApp* app = AfxGetApp())
        m_storedText = app->GetProfileString(kTextSection, MakePlacementKey("Str", 1), "");
    // When no file is found the sample lines stay empty, and StepSampleLine then does nothing.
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
    // GetGlyphNameText empties its output before it looks for a font. Without this check, a view
    // that has already lost its document would overwrite the text kept by OnFlush with nothing. It
    // also has to run before SetDocument(nullptr) below.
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
    // The view owns the hot lines and the list counts from 1, so each object is deleted first and
    // the dangling pointers are dropped from the list afterwards.
    for (int32_t i = m_hotLines.GetCount(); i >= 1; --i)
        delete m_hotLines.ItemAt(i);
    m_hotLines.RemoveItems(m_hotLines.GetCount(), 1);
    m_hotLines.m_activeGroup = nullptr;
}

BOOL CFontSampleView::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, rect, parent, id);
}

// Null without a document, so callers test the result before they use it.
CBmpFont* CFontSampleView::Font() const { return m_pDocument ? m_pDocument->GetFont() : nullptr; }

// ---- text ---------------------------------------------------------------------

void CFontSampleView::ClearText(bool relayout)
{
    ClearSelection();
    m_items.clear();
    // A caret of -1 means there is none; GetCurrentEntry then reports no glyph.
    m_caret = -1;
    // With relayout false a caller can append glyphs first and let the last AppendGlyph, with sync
    // set, do the layout once.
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

// A line break is an item whose glyph is -1. Nothing is laid out here; the caller does that when
// the text is complete.
void CFontSampleView::AppendLineBreak()
{
    SSampleItem item;
    item.glyph = -1;
    m_items.push_back(item);
}

// The items are the master copy: the box text is rebuilt from them, so anything typed that gave no
// item disappears from the box.
void CFontSampleView::SyncTextBox()
{
    Relayout(false);
    m_textBox = TextBoxText();
    if (m_pBottomBar)
        m_pBottomBar->ShowSampleText(m_textBox);
}

// Writes a glyph with a Unicode value as its character and another as a slash and its name. A name
// needs a space before a following character or break, or the two would run together: glyph
// "alpha" followed by "b" gives "/alpha b". Two names in a row need none, because the next slash
// ends the first.
std::string CFontSampleView::TextBoxText() const
{
    std::string text;
    CBmpFont* font = Font();
    if (!font)
        return text;
    bool afterName = false;
    for (const SSampleItem& item : m_items)
    {
        if (item.glyph < 0)
        {
            if (afterName)
                text += ' ';
            text += '\n';
            afterName = false;
            continue;
        }
        CGlyph* g = font->GetGlyph(item.glyph);
        if (!g)
            continue;
        // Both 0 and 0xFFFF count as having no Unicode value, so such a glyph is written by name.
        // If the name is empty too, the glyph is left out of the box but stays in the items.
        const uint16_t u = g->GetFirstUnicode();
        if (u != 0 && u != 0xFFFF)
        {
            if (afterName)
                text += ' ';
            AppendUtf8(text, u);
            afterName = false;
        }
        else
        {
            const std::string name = g->GetName();
            if (!name.empty())
            {
                text += "/" + name;
                afterName = true;
            }
        }
    }
    return text;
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
    // Reads the collected ASCII run and empties it. In the values returned, -1 is skipped and -2
    // becomes a line break item, whose glyph is -1. The buffer is sized for the whole line and
    // reused for each run, as no run is longer than the line.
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
        // The pending run goes out before this character is looked up, which keeps the items in
        // text order.
        if (!run.empty())
            flush();
        // A character the font lacks adds no item. The slot is kept with the glyph so that
        // GetCurrentEntry can tell which of its Unicode values was typed.
        if (const GlyphIndexEx found = font->FindByUnicode(uint16_t(c)); found.glyph >= 0)
        {
            SSampleItem item;
            item.glyph = found.glyph;
            item.unicodeSlot = found.slot;
            out.push_back(item);
        }
    }
    // A line that ends in ASCII still has its last run pending here.
    if (!run.empty())
        flush();
}

// Breaks go between lines, not after the last one, so three lines give two separators and an empty
// line leaves two of them side by side. Items are appended; out is not cleared.
void CFontSampleView::ParseLines(const std::vector<std::u16string>& lines, std::vector<SSampleItem>& out) const
{
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (i > 0)
            out.push_back(SSampleItem{});
        ParseLine(lines[i], out);
    }
}

// Replaces the whole text. A document must be set first, since ParseLine adds nothing without a
// font and the result would be an empty sample.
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
    // The lines are joined with CR LF for the dialog; StoreSampleLines takes the CR off again.
    CPreviewOptions dialog(this);
    for (const std::string& line : m_sampleLines)
        dialog.m_text += line + "\r\n";
    if (dialog.DoModal() == IDOK)
        StoreSampleLines(dialog.m_text);
}

// Returns true only when the file has been committed. On a failure the user is told and the sample
// lines in memory stay as they were.
bool CFontSampleView::StoreSampleLines(const std::string& text)
{
    const std::vector<std::filesystem::path>& folders = GetDataFolders();
    if (folders.empty())
    {
        ShowMessageBox(0, "The preview texts could not be saved: there is no data folder.", kStrCaption,
                       kMbOk | kMbIconExclamation);
        return false;
    }
    // An existing file is used whatever the case of its name; otherwise a new path is made in the
    // first data folder.
    std::filesystem::path file = FindFileNoCase(folders.front(), "Data", "Preview.txt");
    if (file.empty())
        file = folders.front() / "Data" / "Preview.txt";
    // The error is not examined here: if the folder can't be made, opening the writer fails and
    // that is reported below.
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::string content;
    // Splits at LF and drops one CR before it, so "a\r\nb" is stored as "a\nb\n". A final LF adds
    // no empty line, because start then equals the text size and the loop ends.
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
    // Reading the file back applies the same limits on lines and length as at start-up, so the
    // combo shows what the next view will load.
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
    // With nothing selected, a forward step takes the first line and a backward step the last.
    // Otherwise the index wraps; count is added because % can be negative: with 3 lines, current 0
    // and step -1, (-1 + 3) % 3 gives 2.
    const int next = current < 0 ? (step > 0 ? 0 : count - 1) : ((current + step) % count + count) % count;
    m_pBottomBar->SelectPreviewLine(next);
}

// Writes the form kept in the profile: a backslash and an identifier for each glyph, and "\n" for
// a break, such as "\A\n\B". Identifiers are used because glyph indexes mean something only within
// one font. SetGlyphNameText reads this form back.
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
    ClearSelection();
    m_items.clear();
    m_caret = -1;
    CBmpFont* font = Font();
    if (font)
    {
        // Anything before the first backslash is ignored. For "\A\n\B" the pieces are "A", "n" and
        // "B", giving a glyph, a break and a glyph.
        size_t start = text.find('\\');
        while (start != std::string::npos)
        {
            const size_t next = text.find('\\', start + 1);
            const std::string piece =
                text.substr(start + 1, next == std::string::npos ? std::string::npos : next - start - 1);
            // Moved on before the piece is handled, so that the continue below can't repeat the
            // same piece.
            start = next;
            if (piece == "n")
            {
                AppendLineBreak();
                continue;
            }
            // An identifier this font doesn't have is dropped, so text stored from another font
            // keeps only the glyphs both share.
            if (const int32_t glyph = FindGlyphByIdentifier(*font, piece); glyph >= 0)
            {
                SSampleItem item;
                item.glyph = glyph;
                m_items.push_back(item);
            }
        }
    }
    // The box shows the glyphs read, as typed text.
    m_textBox = TextBoxText();
    if (m_pBottomBar)
        m_pBottomBar->ShowSampleText(m_textBox);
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
    // A background option of 0 leaves the view's own colour in place.
    if (auto* app = dynamic_cast<IAppShell*>(AfxGetApp()); app && app->Options().SampleBackground)
        m_background = COLORREF(app->Options().SampleBackground);
}

void CFontSampleView::LoadViewState(CFontDocument* document)
{
    // The document comes first, since resolving the stored text needs its font.
    SetDocument(document);
    const int mode = ProfileInt(kSection, MakePlacementKey("DefaultMode", 0).c_str(), kSampleModeText);
    // Read before SetMode, which replaces the table mode when the sample mode is metrics or
    // kerning.
    m_tableMode = ProfileInt(kSection, MakePlacementKey("DefaultKTMode", 0).c_str(), kSampleModeMetrics);
    SetMode(std::clamp(mode, 0, 3), false, false);
    SetZoom(gLastZoom, false);
    if (!m_storedText.empty())
        SetGlyphNameText(m_storedText, false);
    // SetMode syncs the table only when the mode changes, so it is done here for the case where
    // the loaded mode is the current one.
    SyncTableMode();
}

void CFontSampleView::SetMode(int mode, bool save, bool redraw)
{
    // The save flag governs only DefaultMode. DefaultKTMode is written below whenever the mode
    // changes to metrics or kerning.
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
        // The capture is given up before the hot lines are deleted, so a drag begun in the old
        // mode doesn't go on into the new one.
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

// The table knows only metrics and kerning. In any other sample mode it keeps the last of these
// two that was used, and it is told separately whether the sample is in text mode.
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
    // The first four switches only flip and store their value, leaving the redraw to the caller.
    // Wrapping and header also lay the sample out again.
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
        // The old offsets belong to the other line arrangement, so scrolling starts again at the
        // origin.
        m_scrollX = m_scrollY = 0;
        Relayout(false);
        break;
    case ID_SAMPLE_HEADER:
        m_showHeader = !m_showHeader;
        // The flag is flipped before the parent gets the message, so a layout done in answer
        // already sees the new header state. The sizes sent are zero, not the real ones.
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
    // The active group was one of the deleted objects, if set, and must not outlive them.
    m_hotLines.m_activeGroup = nullptr;
    // The other modes have no hot lines, so the list stays empty and SetMode may call this again
    // without harm.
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
    // The codes start at 1 while the bottom bar's items start at 0, hence the code - 1 below.
    m_zoom = code;
    gLastZoom = code;
    if (m_pBottomBar)
        m_pBottomBar->SetZoomItem(code - 1);
    if (relayout)
        Relayout(false);
}

// A positive result multiplies and a negative one divides: code 7 gives 3 for three times the
// size, code 3 gives -3 for a third. It can't be 0, which ToView and ToFont rely on when they
// divide.
int CFontSampleView::ZoomFactor() const { return m_zoom >= 5 ? m_zoom - 4 : m_zoom - 6; }

// Integer division drops the remainder toward zero. At factor -3 a value of 10 becomes 3, and
// ToFont turns that into 9, so reduced sizes don't convert back exactly.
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

// The scroll offsets are in view units, so they are taken off after scaling, and ViewToFont adds
// them before it scales back. At factor 2 with a horizontal scroll of 30, font 50 is at view 70,
// and (70 + 30) / 2 is 50 again. Axis 0 is horizontal.
int32_t CFontSampleView::FontToView(int32_t v, int axis) const { return ToView(v) - (axis ? m_scrollY : m_scrollX); }

int32_t CFontSampleView::ViewToFont(int32_t v, int axis) const { return ToFont(v + (axis ? m_scrollY : m_scrollX)); }

// ---- sub-view -------------------------------------------------------------------------

GlyphIndexEx CFontSampleView::GetCurrentEntry()
{
    if (m_items.empty() || m_caret < 0)
        return GlyphIndexEx{-1, 0};
    const int32_t count = int32_t(m_items.size());
    // The caret may stand after the last item, and then the last item counts as current: of 3
    // items, caret 1 gives index 1 and caret 3 gives index 2. On a line break the glyph returned
    // is -1.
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
        // In text mode, or without a caret, the whole text counts. In the other modes only
        // selected items do, and if there are none the current entry is used below.
        if (m_mode == kSampleModeText || m_caret < 0 || (any && item.selected))
            glyphs.push_back(item.glyph);
    }
    if (glyphs.empty())
    {
        const GlyphIndexEx current = GetCurrentEntry();
        if (current.glyph >= 0)
            glyphs.push_back(current.glyph);
    }
    // A glyph can stand in several cells of the index, and each one within the set is marked. Bits
    // already set are left alone, and the result tells whether this call marked a cell.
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
    // A glyph of -1 refreshes whatever the text holds; any other is ignored unless the text uses
    // it.
    if (glyph == -1 ||
        std::any_of(m_items.begin(), m_items.end(), [glyph](const SSampleItem& i) { return i.glyph == glyph; }))
        SyncTextBox();
}

void CFontSampleView::OnGlyphInserted(int32_t glyph)
{
    // Indexes at or above the new glyph move up by one: inserting at 5 turns 5 into 6. Breaks, at
    // -1, are never reached because the new index isn't negative.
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
    // Both searches below need the list in order.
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
        // Each remaining glyph moves down by the number of deleted ones below it. With 3 and 7
        // deleted, 5 becomes 4 and 9 becomes 7.
        moved.glyph -= int32_t(std::lower_bound(sorted.begin(), sorted.end(), item.glyph) - sorted.begin());
        kept.push_back(moved);
    }
    m_items.swap(kept);
    if (removed)
        ClearSelection();
    // The caret may equal the item count, which is the place after the last item, but not exceed
    // it.
    if (m_caret > int32_t(m_items.size()))
        m_caret = int32_t(m_items.size());
    // If only numbers shifted, the same glyphs are still shown and no new layout is needed.
    if (removed)
        SyncTextBox();
}

void CFontSampleView::OnGlyphsRenumbered(const GlyphIndexesArray& table)
{
    // The table is indexed by the old glyph number and holds the new one. Breaks and numbers
    // outside the table stay as they are.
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
    // The items go because their indexes refer to the closing font. The stored text is not touched
    // here.
    ClearSelection();
    m_items.clear();
    m_caret = -1;
    Relayout(true);
}

// Keeps the text by glyph name, so it can still be saved when the view has no document left.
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
    // Only a container outside the font window may set the title.
    if (!container || container->m_fontWindow)
        return;
    if (CWnd* frame = container->GetParent())
        frame->SetWindowText(text.c_str());
}
