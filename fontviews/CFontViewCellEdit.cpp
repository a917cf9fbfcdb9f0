// The font view's edits through its cells: Delete, and dropping dragged
// glyph cells to move, copy, reorder or insert glyphs. Each operation pushes
// one font undo record before it changes the font, then rebuilds the cells
// and tells the document's views.
#include "fontviews/CFontView.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "app/SAppOptions.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/Errors.h"
#include "fontdoc/CCellDataArray.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontDocumentEditing.h"
#include "fontdoc/CFontIndex.h"
#include "fontdoc/CFontUndo.h"
#include "fontdoc/CGlyphsTemplate.h"
#include "pixmap/CPixMap.h"
#include "ui/windows/UiMessages.h"

namespace
{
// The query of a drop target to the source of separated cells: place them.
constexpr WPARAM kPlaceSeparatedCells = 1010;

// In both of these modes a cell's label is a code point, so relabelling a glyph edits its list of
// code points and leaves its name alone.
bool IsCodeArrangement(int32_t mode) { return mode == kArrangeUnicodeRange || mode == kArrangeCodePage; }

// The program options that a drop needs, read once at its start, so that every glyph of the drop
// is treated alike. The initial values hold when there are no program options: replaced glyphs are
// then kept, and copies are rescaled with method 0.
struct SFontChartOptions
{
    bool keepReplaced = true;
    bool resample = true;
    int32_t resampleMethod = 0;
};

SFontChartOptions ChartOptions()
{
    SFontChartOptions o;
    if (const SAppOptions* options = SAppOptions::Current()) {
        o.keepReplaced = options->KeepReplaced != 0;
        o.resample = options->ResampleGlyphs != 0;
        o.resampleMethod = options->ResampleMethod;
    }
    return o;
}

// The glyphs shown by every cell outside the source and target cells.
// Every cell of the chart counts: a glyph still shown elsewhere is never
// deleted with a cell it is pushed out of.
std::set<int32_t> GlyphsInUseElsewhere(const CFontIndex& index, const std::vector<int32_t>& sources, int32_t d,
                                       int32_t n)
{
    const std::set<int32_t> sourceCells(sources.begin(), sources.end());
    std::set<int32_t> glyphs;
    for (int32_t cell = 0; cell < index.GetCount(); ++cell) {
        // The target run is half open: with d = 65 and n = 3 it leaves out cells 65, 66 and 67.
        // Source cells are looked up one by one, because a dragged selection may have gaps.
        if ((cell >= d && cell < d + n) || sourceCells.count(cell))
            continue;
        const int32_t glyph = index.GetEntry(cell).glyph;
        if (glyph >= 0)
            glyphs.insert(glyph);
    }
    return glyphs;
}

// The label a record stands for, taken from a glyph (a name in the name
// table, a code point in code arrangements).
void RemoveLabel(CGlyph& glyph, int32_t mode, const SCellBaseData& label)
{
    // In the name arrangement the whole name goes. In a code arrangement only this one code point
    // goes, so a glyph with several keeps its other cells. A label that is negative or 0xFFFF is
    // not used as a code point, and in the other modes nothing changes.
    if (mode == kArrangeEncoding)
        glyph.ClearName();
    else if (IsCodeArrangement(mode) && label.label >= 0 && label.label != 0xFFFF)
        glyph.RemoveUnicode(uint16_t(label.label));
}

// The counterpart of RemoveLabel, with the same rules for labels. A name replaces the one the
// glyph had, while a code point is added to those it has, so callers that want a glyph to leave
// its old cell must remove the old label first. A cell without a name leaves the glyph's name as
// it is.
void GiveLabel(CGlyph& glyph, int32_t mode, const SCellBaseData& label)
{
    if (mode == kArrangeEncoding) {
        if (label.name)
            glyph.SetName(label.name);
    } else if (IsCodeArrangement(mode) && label.label >= 0 && label.label != 0xFFFF) {
        glyph.AddUnicode(uint32_t(label.label));
    }
}

// One bit for each glyph number, and at least one bit, so that a font without glyphs does not ask
// for a set of size zero.
BitSet MakeGlyphSet(const CBmpFont& font) { return BitSet(std::max(1, font.GetGlyphCount())); }

// A copy of a glyph of another font in this font's depth, optionally
// rescaled to this font's size.
CGlyph* CopyGlyphInto(const CBmpFont& sourceFont, const CGlyph& source, CBmpFont& font, bool resample, double sx,
                      double sy, int32_t method)
{
    CPixMap sourceWork, targetWork;
    sourceFont.SetupPixMap(sourceWork);
    font.SetupPixMap(targetWork);
    // The smart pointer frees the copy if scaling throws. On success release() hands the copy to
    // the caller, who must give it to a font or delete it. Two work pixmaps are needed because
    // each font sets up its own.
    auto glyph = std::make_unique<CGlyph>(&source, &sourceWork, &targetWork, true, false);
    if (resample && (sx != 1.0 || sy != 1.0))
        glyph->Scale(sx, sy, method, 0, targetWork, true);
    return glyph.release();
}
} // namespace

// ---------------------------------------------------------------- Delete

void CFontView::DeleteSelectedCells()
{
    // Deletes the selected cells. A glyph leaves the font only when the selection covers as many
    // cells as the template shows it in; otherwise it stays, and in a code arrangement it loses
    // just the code points of the selected cells.
    if (!m_pDocument || !m_pIndex || IsBusy())
        return;
    CBmpFont* font = m_pDocument->GetFont();
    if (!font)
        return;
    CFontIndex& index = *m_pIndex;
    const int32_t mode = index.GetMode();
    CCellDataArray data;
    index.MakeCellDataForSelection(index.GetSelection(), data, false);
    if (data.GetCount() == 0)
        return;
    // The loop below counts runs of neighbouring records with the same glyph, so the records of
    // one glyph must stand together before it starts.
    data.Sort(false);

    BitSet changed = MakeGlyphSet(*font), removed = MakeGlyphSet(*font);
    for (int32_t i = 0; i < data.GetCount();) {
        const int32_t glyph = data[i].glyph;
        int32_t k = 0;
        while (i + k < data.GetCount() && data[i + k].glyph == glyph)
            ++k;
        if (glyph >= 0 && glyph < font->GetGlyphCount()) {
            // Without a template a glyph counts as having one cell, so selecting it removes it.
            // With a template, take a glyph shown in two cells: one selected gives k = 1, less
            // than 2, and the glyph is only changed; both selected give k = 2, and it is removed.
            const int32_t cells =
                index.GetTemplate() ? std::max(1, index.GetTemplate()->GetCellsOfGlyph(glyph)) : 1;
            if (k < cells)
                changed.SetBit(glyph);
            else
                removed.SetBit(glyph);
        }
        i += k;
    }
    m_pDocument->AddUndoOperation(new CChangeOrRemoveGlyphsOperation(font, changed, removed));
    // Only glyphs that stay are relabelled; those in the removed set go as a whole just after.
    // This runs before the deletion because the records hold the glyph numbers from before it.
    if (IsCodeArrangement(mode)) {
        for (int32_t i = 0; i < data.GetCount(); ++i) {
            const int32_t glyph = data[i].glyph;
            if (glyph >= 0 && changed.TestBit(glyph))
                if (CGlyph* g = font->GetGlyph(glyph))
                    RemoveLabel(*g, mode, data[i]);
        }
    }
    if (!removed.IsEmpty())
        font->DeleteGlyphs(GlyphIndexesArray(removed));
    // The selection is a set of cell numbers, and after the rebuild the same numbers may show
    // other glyphs, so it is cleared first.
    index.ClearSelection();
    m_pDocument->RefreshGlyphIndex(false, true);
    m_pDocument->NotifyFontChanged();
}

// ---------------------------------------------------------------- drops

LRESULT CFontView::OnDragDrop(WPARAM kind, LPARAM)
{
    // GetKeyState gives a negative value while a key is held down, so Alt and Ctrl are read as
    // they are at the moment of the drop.
    DropDragged(int(kind), ::GetKeyState(VK_MENU) < 0, ::GetKeyState(VK_CONTROL) < 0);
    return 1;
}

void CFontView::DropDragged(int kind, bool alt, bool ctrl)
{
    m_dropCopies = 0;
    int32_t d = GetDropFirst();
    if (kind == kDragKindCells) {
        // The source does the placing itself and only needs to know the target. The view is
        // converted to CWnd* before it becomes a number, so that a receiver reading it back as
        // CWnd* gets the right address.
        if (m_pDragSource)
            m_pDragSource->SendMessage(WM_DRAG_INFO, kPlaceSeparatedCells,
                                       reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)));
    } else if (kind == kDragKindGlyphs) {
        // DropGlyphCells sets the focus itself at its end, hence the early return.
        DropGlyphCells(d, alt, ctrl);
        return;
    } else if (kind == kDragKindSelection) {
        DropSelectionPicture(d);
    }
    if (IsWindow())
        SetFocus();
}

// Chooses the operation from the chart's mode, from whether the cells come from this same view,
// and from the keys. Where cells stand for glyph numbers, a drop changes the glyph order or
// inserts glyphs; where they stand for names or codes, it relabels glyphs or copies them.
// Afterwards the cells from the drop position on are selected.
void CFontView::DropGlyphCells(int32_t d, bool alt, bool ctrl)
{
    m_dropCopies = 0;
    // The dragged block: words 0 and 1, the count, then the cells.
    const std::vector<int32_t>& block = GetDragList();
    auto* source = dynamic_cast<CFontView*>(m_pDragSource);
    // The list must hold as many cells as its count says. With a count of 2 it needs at least 3 +
    // 2 = 5 words; a shorter list, a count of zero or a source that is not a font view leaves the
    // font untouched.
    if (m_pIndex && block.size() >= 3 && block[2] > 0 && block.size() >= size_t(3) + size_t(block[2]) && source &&
        source->m_pIndex) {
        // The position may equal the cell count, which means behind the last cell. The glyph order
        // operations use this to put glyphs at the end.
        d = std::max(0, std::min(d, m_pIndex->GetCount()));
        const std::vector<int32_t> cells(block.begin() + 3, block.begin() + 3 + block[2]);
        const int32_t n = int32_t(cells.size());
        const bool same = source == this;
        const int32_t mode = m_pIndex->GetMode();
        bool refused = false;
        if (mode == kArrangeGlyphIndex || mode == kArrangeDefault) {
            if (same)
                d = ReorderGlyphs(d, cells);
            else
                InsertGlyphsFrom(d, cells, source);
        } else if (mode == kArrangeSorted) {
            // In a sorted chart the order follows from the glyphs, so cells cannot be rearranged
            // by hand. The drop only beeps, and the refusal also keeps the selection as it was.
            if (same) {
                if (const auto& beep = CFontDocument::EditingHooks().beep)
                    beep();
                refused = true;
            } else {
                CopyCellsFrom(d, cells, source);
            }
        } else if (!same || alt) {
            CopyCellsFrom(d, cells, source);
        } else if (d != cells.front()) {
            MoveCells(d, cells, !ctrl);
        }
        if (!refused)
            SelectCellRange(d, d + n - 1, false, false, true);
    }
    if (IsWindow())
        SetFocus();
}

// ---------------------------------------------------------------- moving and copying cells

void CFontView::MoveCells(int32_t d, const std::vector<int32_t>& cells, bool move)
{
    if (!m_pDocument || !m_pIndex || cells.empty())
        return;
    CBmpFont* font = m_pDocument->GetFont();
    if (!font)
        return;
    CFontIndex& index = *m_pIndex;
    const int32_t mode = index.GetMode();
    const int32_t n = int32_t(cells.size());
    const SFontChartOptions options = ChartOptions();

    // Both lists are taken before any label changes and are matched by position: sources[k] goes
    // to targets[k]. The steps below work from these records and not from the index, which is out
    // of date until it is refreshed.
    CCellDataArray sources, targets;
    index.MakeCellCaptions(cells.data(), n, sources, false);
    index.MakeCellDataForRun(d, n, targets, false);
    const std::set<int32_t> elsewhere = GlyphsInUseElsewhere(index, cells, d, n);

    BitSet changed = MakeGlyphSet(*font), removed = MakeGlyphSet(*font);
    std::set<int32_t> sourceGlyphs;
    for (int32_t k = 0; k < n; ++k)
        if (sources[k].glyph >= 0)
            sourceGlyphs.insert(sources[k].glyph);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t target = targets[k].glyph;
        // A glyph that is dragged itself is kept whatever cell it leaves.
        if (target >= 0 && target < font->GetGlyphCount()) {
            // A replaced glyph is deleted only if four things hold: the option to keep replaced
            // glyphs is off, the cells are moved, no outside cell shows the glyph, and it is not
            // one of those dragged.
            if (options.keepReplaced || !move || elsewhere.count(target) || sourceGlyphs.count(target))
                changed.SetBit(target);
            else
                removed.SetBit(target);
        }
    }
    for (int32_t glyph : sourceGlyphs)
        if (glyph < font->GetGlyphCount())
            changed.SetBit(glyph);
    m_pDocument->AddUndoOperation(new CChangeOrRemoveGlyphsOperation(font, changed, removed));

    // In a code arrangement with replaced glyphs kept, dragging cells 0041 and 0042 one cell on
    // runs like this. First the glyph of 0042 loses that code and the glyph of 0041 changes to
    // 0042. Then the glyph of 0043 loses its code and the second dragged glyph gets 0043; removing
    // 0042 from it again does nothing.
    for (int32_t k = 0; k < n; ++k) {
        if (options.keepReplaced && targets[k].glyph >= 0)
            if (CGlyph* old = font->GetGlyph(targets[k].glyph))
                RemoveLabel(*old, mode, targets[k]);
        CGlyph* glyph = sources[k].glyph >= 0 ? font->GetGlyph(sources[k].glyph) : nullptr;
        if (!glyph)
            continue;
        if (move)
            RemoveLabel(*glyph, mode, sources[k]);
        GiveLabel(*glyph, mode, targets[k]);
    }
    // Deletion comes after the relabelling because glyphs are looked up by the numbers recorded at
    // the start, and a deletion moves the glyphs behind it to lower numbers.
    if (!removed.IsEmpty())
        font->DeleteGlyphs(GlyphIndexesArray(removed));
    m_pDocument->RefreshGlyphIndex(false, true);
    m_pDocument->NotifyFontChanged();
}

// Copies the glyphs of the dragged cells to the end of this font and gives the copies the labels
// of the target cells. The source may be this view, when Alt is held, or another font view; its
// glyphs are not relabelled as sources.
void CFontView::CopyCellsFrom(int32_t d, const std::vector<int32_t>& cells, CFontView* source)
{
    if (!m_pDocument || !m_pIndex || cells.empty() || !source || !source->m_pIndex)
        return;
    CBmpFont* font = m_pDocument->GetFont();
    CBmpFont* sourceFont = source->m_pIndex->GetFont();
    if (!font || !sourceFont)
        return;
    CFontIndex& index = *m_pIndex;
    const int32_t mode = index.GetMode();
    const int32_t n = int32_t(cells.size());
    const SFontChartOptions options = ChartOptions();

    CCellDataArray sources, targets;
    source->m_pIndex->MakeCellCaptions(cells.data(), n, sources, false);
    index.MakeCellDataForRun(d, n, targets, false);
    // Source cells are left out only when they belong to this chart. Cell numbers of another view
    // count in that view's index and would exclude unrelated cells here.
    const std::set<int32_t> elsewhere =
        GlyphsInUseElsewhere(index, source == this ? cells : std::vector<int32_t>{}, d, n);

    BitSet changed = MakeGlyphSet(*font), removed = MakeGlyphSet(*font);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t target = targets[k].glyph;
        if (target >= 0 && target < font->GetGlyphCount()) {
            if (options.keepReplaced || elsewhere.count(target))
                changed.SetBit(target);
            else
                removed.SetBit(target);
        }
    }
    m_pDocument->AddUndoOperation(new CChangeOrRemoveGlyphsOperation(font, changed, removed));

    // The factors bring the source font's size and resolution to this font's. When none can be
    // worked out, both go back to 1.0, and CopyGlyphInto then copies without scaling.
    double sx = 1.0, sy = 1.0;
    if (options.resample) {
        const CFontDimensions& to = font->GetDimensions();
        if (!sourceFont->GetDimensions().GetRescaleFactors(int16_t(to.pointSize), int16_t(to.RESOLUTION_X),
                                                           int16_t(to.RESOLUTION_Y), sx, sy))
            sx = sy = 1.0;
    }
    // Each distinct source glyph once, in increasing number.
    std::map<int32_t, int32_t> copies;
    for (int32_t k = 0; k < n; ++k)
        if (sources[k].glyph >= 0)
            copies[sources[k].glyph] = -1;
    for (auto& [from, to] : copies) {
        const CGlyph* original = sourceFont->GetGlyph(from);
        if (!original)
            throw int32_t(kErrNilPointer);
        CGlyph* glyph = CopyGlyphInto(*sourceFont, *original, *font, options.resample, sx, sy, options.resampleMethod);
        // The copy must not bring the label it had in the source, or it would also claim that
        // label's cell here. Its new labels come from the target cells in the loop below. In other
        // modes the copy keeps its names and codes.
        if (mode == kArrangeEncoding)
            glyph->ClearName();
        else if (IsCodeArrangement(mode))
            glyph->ClearUnicodes();
        to = font->AppendGlyph(glyph);
    }
    // Appending leaves the existing glyph numbers unchanged, so the targets recorded earlier still
    // fit here. The deletion of replaced glyphs waits until the copies, too, have been found by
    // number.
    for (int32_t k = 0; k < n; ++k) {
        if (options.keepReplaced && targets[k].glyph >= 0)
            if (CGlyph* old = font->GetGlyph(targets[k].glyph))
                RemoveLabel(*old, mode, targets[k]);
        if (sources[k].glyph < 0)
            continue;
        if (CGlyph* glyph = font->GetGlyph(copies[sources[k].glyph]))
            GiveLabel(*glyph, mode, targets[k]);
    }
    if (!removed.IsEmpty())
        font->DeleteGlyphs(GlyphIndexesArray(removed));
    m_pDocument->RefreshGlyphIndex(false, true);
    m_pDocument->NotifyFontChanged();
}

// ---------------------------------------------------------------- glyph order

int32_t CFontView::ReorderGlyphs(int32_t d, const std::vector<int32_t>& cells)
{
    if (!m_pDocument || !m_pIndex)
        return d;
    CBmpFont* font = m_pDocument->GetFont();
    if (!font)
        return d;
    const int32_t count = font->GetGlyphCount();
    std::vector<int32_t> order(size_t(std::max(0, count)));
    for (int32_t i = 0; i < count; ++i)
        order[size_t(i)] = i;
    // The dragged glyphs, in the order of the drag list, each once.
    std::vector<int32_t> block;
    for (int32_t cell : cells) {
        const int32_t glyph = m_pIndex->GetEntry(cell).glyph;
        if (glyph >= 0 && glyph < count && std::find(block.begin(), block.end(), glyph) == block.end())
            block.push_back(glyph);
    }
    if (block.empty())
        return d;
    // The position counts among the glyphs that remain after the block is taken out. With five
    // glyphs, dragging 3 and 1 to position 1 leaves 0 2 4 and then gives 0 3 1 2 4. The search
    // always succeeds, since the block holds distinct numbers below the glyph count.
    for (auto it = block.rbegin(); it != block.rend(); ++it)
        order.erase(std::find(order.begin(), order.end(), *it));
    // A drop behind the glyphs left puts the block at the end.
    d = std::clamp(d, 0, int32_t(order.size()));
    order.insert(order.begin() + d, block.begin(), block.end());

    GlyphIndexesArray newNumbers;
    std::vector<int32_t> table(order.size());
    // Turns the order around: 'order' tells which old glyph stands at each new place, 'table'
    // tells the new place of each old glyph. The order 0 3 1 2 4 becomes the table 0 2 3 1 4. The
    // undo record and the font are given the same table.
    for (size_t i = 0; i < order.size(); ++i)
        table[size_t(order[i])] = int32_t(i);
    for (int32_t v : table)
        newNumbers.Add(v);
    m_pDocument->AddUndoOperation(new CRemapGlyphsOperation(font, newNumbers));
    font->ReorderGlyphs(newNumbers);
    m_pDocument->RefreshGlyphIndex(false, true);
    m_pDocument->NotifyFontChanged();
    return d;
}

static void InsertCopies(const std::set<int32_t>& glyphs, const CCellDataArray& sources, int32_t n,
                         int32_t sourceMode, CBmpFont& sourceFont, CBmpFont& font,
                         const SFontChartOptions& options, double sx, double sy, int32_t& at);

// Inserts copies of another view's glyphs at position d, moving the glyphs from there on to higher
// numbers. Nothing in this font is replaced, so there is no set of removed glyphs.
void CFontView::InsertGlyphsFrom(int32_t d, const std::vector<int32_t>& cells, CFontView* source)
{
    if (!m_pDocument || !m_pIndex || cells.empty() || !source || !source->m_pIndex)
        return;
    CBmpFont* font = m_pDocument->GetFont();
    CBmpFont* sourceFont = source->m_pIndex->GetFont();
    if (!font || !sourceFont)
        return;
    const int32_t n = int32_t(cells.size());
    const int32_t sourceMode = source->m_pIndex->GetMode();
    const SFontChartOptions options = ChartOptions();
    CCellDataArray sources;
    source->m_pIndex->MakeCellCaptions(cells.data(), n, sources, false);

    double sx = 1.0, sy = 1.0;
    if (options.resample) {
        const CFontDimensions& to = font->GetDimensions();
        if (!sourceFont->GetDimensions().GetRescaleFactors(int16_t(to.pointSize), int16_t(to.RESOLUTION_X),
                                                           int16_t(to.RESOLUTION_Y), sx, sy))
            sx = sy = 1.0;
    }
    std::set<int32_t> glyphs;
    for (int32_t k = 0; k < n; ++k)
        if (sources[k].glyph >= 0)
            glyphs.insert(sources[k].glyph);
    if (glyphs.empty())
        return;
    d = std::clamp(d, 0, font->GetGlyphCount());
    int32_t at = d;
    // The undo record follows the insertion and counts the glyphs really
    // inserted, also when a copy fails part-way (then the error goes on).
    auto record = [&] {
        // The new glyphs are d up to at - 1. If d is 10 and the third copy fails, 'at' is 12, and
        // the record covers the two glyphs 10 and 11. When nothing was inserted there is nothing
        // to undo or redraw.
        if (at == d)
            return;
        m_pDocument->AddUndoOperation(new CInsertGlyphsOperation(font, d, at - d));
        m_pDocument->RefreshGlyphIndex(false, true);
        m_pDocument->NotifyFontChanged();
    };
    try {
        InsertCopies(glyphs, sources, n, sourceMode, *sourceFont, *font, options, sx, sy, at);
    } catch (...) {
        record();
        throw;
    }
    record();
}

// Copies of the source glyphs (ascending) inserted one by one at 'at',
// which counts on; a failure leaves the glyphs inserted so far in place.
static void InsertCopies(const std::set<int32_t>& glyphs, const CCellDataArray& sources, int32_t n,
                             int32_t sourceMode, CBmpFont& sourceFont, CBmpFont& font,
                             const SFontChartOptions& options, double sx, double sy, int32_t& at)
{
    for (int32_t from : glyphs) {
        const CGlyph* original = sourceFont.GetGlyph(from);
        if (!original)
            throw int32_t(kErrNilPointer);
        std::unique_ptr<CGlyph> glyph(
            CopyGlyphInto(sourceFont, *original, font, options.resample, sx, sy, options.resampleMethod));
        if (sourceMode == kArrangeEncoding) {
            // The dragged cell's name, the source glyph's code points.
            for (int32_t k = 0; k < n; ++k)
                if (sources[k].glyph == from) {
                    glyph->ClearName();
                    if (sources[k].name)
                        glyph->SetName(sources[k].name);
                    break;
                }
        } else if (IsCodeArrangement(sourceMode)) {
            // The code point of every dragged cell of the glyph, its name.
            glyph->ClearUnicodes();
            for (int32_t k = 0; k < n; ++k)
                if (sources[k].glyph == from && sources[k].label >= 0 && sources[k].label != 0xFFFF)
                    glyph->AddUnicode(uint32_t(sources[k].label));
        }
        // The font takes the glyph over only once the insertion has succeeded. Releasing the
        // pointer afterwards means that a throw during the insertion still frees the copy.
        font.InsertGlyph(at, glyph.get());
        glyph.release();
        // Moving on by one keeps the copies in ascending source order: glyphs 7 and 9 inserted at
        // 3 become 3 and 4. The caller also reads this count to learn how many were inserted.
        ++at;
    }
}
