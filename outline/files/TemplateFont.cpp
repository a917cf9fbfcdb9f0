/*
 * Fills a TemplateStore from a BDF font, a compressed template file or plain 74-byte records, and
 * looks cells up by code. The loader chooses the path first and the format second; a custom BDF
 * that can't be used falls back to the default file. Glyphs of the first two formats go through
 * MakeCell, while plain records already hold finished cells, and StoreCell then files each cell
 * under its code. Codes outside 16 bits go to a pair list, which Finish must sort before Find can
 * search it.
 */
#include "outline/files/TemplateFont.h"

#include "outline/files/BDFFONT.h"
#include "outline/files/STemplateFont.h"
#include "outline/font/DataTextFile.h"
#include "outline/font/FindDataFile.h"

#include <algorithm>
#include <fstream>

namespace
{
// The largest index handed out is 0xFFFE, so no stored cell can be mistaken for the empty mark in
// codeMap.
constexpr size_t kMaxCells = 0xFFFF; // indexes are 16-bit, 0xFFFF means none
constexpr uintmax_t kMaxTemplateFile = 64u * 1024u * 1024u;

// A cell from a glyph bitmap (1 = ink): inverted, centred, top row 19 - y - h.
TEMPLATECELL MakeCell(const uint8_t* bits, uint32_t rowBytes, int32_t w, int32_t h, int32_t y)
{
    TEMPLATECELL cell;
    // Starts as all paper, so the loop only has to clear the bits that are ink.
    cell.fill(0xFF);
    int32_t left = std::max(0, (24 - w) / 2);
    // Puts the bottom row at 18 - y: with h = 12, y = 0 fills rows 7 to 18 and y = -3 fills rows
    // 10 to 21. Rows and columns that fall outside the cell are cut off.
    int32_t top = 19 - y - h;
    for (int32_t r = 0; r < h; ++r)
    {
        int32_t ty = top + r;
        if (ty < 0 || ty >= 24)
            continue;
        for (int32_t c = 0; c < w; ++c)
        {
            int32_t tx = left + c;
            if (tx < 0 || tx >= 24)
                continue;
            size_t byte = static_cast<size_t>(r) * rowBytes + static_cast<size_t>(c) / 8;
            bool ink = bits[byte] & (0x80u >> (c % 8));
            if (ink)
                cell[static_cast<size_t>(ty) * 3 + static_cast<size_t>(tx) / 8] &=
                    static_cast<uint8_t>(~(0x80u >> (tx % 8)));
        }
    }
    return cell;
}

// False when the store is full. A 16-bit code stored twice finds its latest cell; any other code,
// negative ones included, goes to the pair list.
bool StoreCell(TemplateStore& store, int32_t code, const TEMPLATECELL& cell)
{
    if (store.cells.size() >= kMaxCells)
        return false;
    int32_t index = static_cast<int32_t>(store.cells.size());
    if (code >= 0 && code < 0x10000)
        store.codeMap[static_cast<size_t>(code)] = static_cast<uint16_t>(index);
    else
        store.wideCodes.push_back({index, code});
    store.cells.push_back(cell);
    return true;
}

void Finish(TemplateStore& store)
{
    store.cells.shrink_to_fit();
    // A stable sort keeps repeated codes in stored order, so the lower_bound in Find lands on the
    // first one stored.
    std::stable_sort(store.wideCodes.begin(), store.wideCodes.end(),
                     [](const TemplateCodePair& a, const TemplateCodePair& b) { return a.code < b.code; });
}

void Report(TemplateMessageSink* sink, const char* text)
{
    if (sink)
        sink->ShowMessage(text);
}
} // namespace

const TEMPLATECELL* TemplateStore::Find(int32_t code) const
{
    // Both values stand for no code, so nothing is found even if a plain record was stored under
    // 0xFFFF.
    if (code == -1 || code == 0xFFFF)
        return nullptr;
    int32_t index = -1;
    if (code >= 0 && code < 0x10000)
    {
        uint16_t v = codeMap[static_cast<size_t>(code)];
        index = v == 0xFFFF ? -1 : v;
    }
    else
    {
        auto it = std::lower_bound(wideCodes.begin(), wideCodes.end(), code,
                                   [](const TemplateCodePair& p, int32_t c) { return p.code < c; });
        if (it != wideCodes.end() && it->code == code)
            index = it->cell;
    }
    if (index < 0 || static_cast<size_t>(index) >= cells.size())
        return nullptr;
    // Points into cells, so it is good only until the vector grows or is cleared.
    return &cells[static_cast<size_t>(index)];
}

void TemplateStore::Clear()
{
    cells.clear();
    // Refilled, not emptied: Find and StoreCell index the map directly and need all 65536 entries.
    std::fill(codeMap.begin(), codeMap.end(), 0xFFFF);
    wideCodes.clear();
}

LazyLoad& GlobalTemplateStoreDeferred()
{
    // Outlives every catalogue that cancels it at exit.
    static LazyLoad& load = *new LazyLoad;
    return load;
}

TemplateStore& GlobalTemplateStore()
{
    static TemplateStore store;
    GlobalTemplateStoreDeferred().Ensure();
    return store;
}

int32_t LoadTemplateFont(const std::filesystem::path& folder, TemplatePreferences& prefs,
                         TemplateMessageSink* sink)
{
    return LoadTemplateFont(folder, prefs, sink, GlobalTemplateStore());
}

int32_t LoadTemplateFont(const std::filesystem::path& folder, TemplatePreferences& prefs,
                         TemplateMessageSink* sink, TemplateStore& store)
{
    std::filesystem::path defaultPath = FindFileNoCase(folder, "data", "template.dat");
    if (defaultPath.empty())
        defaultPath = folder / "data" / "template.dat";
    std::filesystem::path path = prefs.useCustomTemplate ? std::filesystem::path(prefs.customTemplatePath) : defaultPath;
    // A missing file answers 0 before the store is touched, so its earlier contents stay.
    if (!IsExistingDataFile(path))
        return 0;
    std::fill(store.codeMap.begin(), store.codeMap.end(), 0xFFFF);

    if (CompareNoCaseASCII(path.extension().string(), ".bdf") == 0)
    {
        DataTextFile f;
        // Stays -1 when the file can't be opened, so that case is reported and falls back like a
        // failed read.
        int32_t code = -1;
        std::unique_ptr<BDFFONT> font;
        if (f.Open(path))
            font = ReadBDFFont(f.Bytes(), code);
        bool usable = false;
        if (code != 0)
            Report(sink, BDFResultText(code));
        else if (font)
        {
            // Point size in pixels at the font's vertical resolution: 24 points at 75 dpi give 24
            // * 75 / 72 = 25, one more than a cell holds, and the font is refused.
            int64_t pixels = static_cast<int64_t>(font->pointSize) * font->resY / 72;
            if (pixels > 24)
                Report(sink, "Point size of the template BDF font is too big.");
            else
                usable = true;
        }
        if (usable)
        {
            store.cells.reserve(store.cells.size() + font->glyphs.size());
            for (const auto& g : font->glyphs)
            {
                if (g->bitmap.empty() || (g->encoding == 0 && g->name.empty()))
                    continue;
                int32_t c = g->GetUnicode();
                if (c == -1 || c == 0xFFFF)
                    continue;
                StoreCell(store, c, MakeCell(g->bitmap.data(), g->rowBytes, g->width, g->height, g->yOffset));
            }
            Finish(store);
            return 1;
        }
        path = defaultPath;
        // The caller's preferences change here, even if the default file then turns out to be
        // missing.
        prefs.useCustomTemplate = false;
        if (!IsExistingDataFile(path))
            return 0;
    }

    if (IsCompressedTemplateFile(path))
    {
        STemplateFont t;
        if (!t.Read(path))
        {
            Report(sink, "Template file in comressed format cannot be open. Select another template in Options dialog box.");
            return 0;
        }
        store.cells.reserve(store.cells.size() + t.entries.size());
        for (const STemplateGlyph& g : t.entries)
        {
            if (!g.rowBytes || !g.height || g.code == -1 || g.code == 0xFFFF)
                continue;
            StoreCell(store, g.code, MakeCell(t.GlyphBits(g), g.rowBytes, g.width, g.height, g.yOffset));
        }
        Finish(store);
        return 1;
    }

    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size == 0 || size > kMaxTemplateFile)
        return 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    store.cells.reserve(store.cells.size() + static_cast<size_t>(size / 74) + 16);
    uint8_t rec[74];
    // A tail shorter than 74 bytes fails the read and is dropped: a 150-byte file gives two cells.
    while (in.read(reinterpret_cast<char*>(rec), 74))
    {
        int32_t code = rec[0] | (rec[1] << 8);
        TEMPLATECELL cell;
        std::copy(rec + 2, rec + 74, cell.begin());
        if (!StoreCell(store, code, cell))
            break;
    }
    // No sort is needed, since a two-byte code never reaches wideCodes.
    store.cells.shrink_to_fit();
    return 1;
}

int32_t QueryTabletPresent() { return 0; }
