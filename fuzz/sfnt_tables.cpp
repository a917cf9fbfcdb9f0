// Fuzz target: one table read alone. The first byte picks the table class,
// the second the number of glyphs of the font around it; the rest is the table.
#include "sfnt/DeviceTables.h"
#include "sfnt/OS2TABLE.h"
#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"
#include "sfnt/cmapTABLE.h"
#include "sfnt/ebdtTABLE.h"
#include "sfnt/eblcTABLE.h"
#include "sfnt/glyfTABLE.h"
#include "sfnt/headTABLE.h"
#include "sfnt/kernTABLE.h"
#include "sfnt/nameTABLE.h"
#include "sfnt/postTABLE.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Builds a font around a single table, reads that table from the fuzz bytes and writes the whole
// font back. Make and IdOf run in parallel: one kind number must select the class here and the
// matching id there, so a new kind needs both, and a larger modulus in the target. Kind 22 falls
// to the default, the glyf table; kind 23, the pair of bitmap tables, is built by the target
// itself.
TTF_TABLE* Make(int kind, TTF* f, uint32_t n)
{
    switch (kind) {
    case 0: return new cmapTABLE(f, n, 0, 0);
    case 1: return new headTABLE(f, n, 0, 0);
    case 2: return new hheaTABLE(f, n, 0, 0);
    case 3: return new vheaTABLE(f, n, 0, 0);
    case 4: return new maxpTABLE(f, n, 0, 0);
    case 5: return new hmtxTABLE(f, n, 0, 0);
    case 6: return new vmtxTABLE(f, n, 0, 0);
    case 7: return new locaTABLE(f, n, 0, 0);
    case 8: return new cvtTABLE(f, n, 0, 0);
    case 9: return new fpgmTABLE(f, n, 0, 0);
    case 10: return new gaspTABLE(f, n, 0, 0);
    case 11: return new hdmxTABLE(f, n, 0, 0);
    case 12: return new ltshTABLE(f, n, 0, 0);
    case 13: return new pcltTABLE(f, n, 0, 0);
    case 14: return new vdmxTABLE(f, n, 0, 0);
    case 15: return new eblcTABLE(f, n, 0, 0);
    case 16: return new ebscTABLE(f, n, 0, 0);
    case 17: return new bhedTABLE(f, n, 0, 0);
    case 18: return new kernTABLE(f, n, 0, 0);
    case 19: return new nameTABLE(f, n, 0, 0);
    case 20: return new OS2TABLE(f, n, 0, 0);
    case 21: return new postTABLE(f, n, 0, 0);
    default: return new glyfTABLE(f, n, 0, 0);
    }
}

// The array covers kinds 0 to 22 and is indexed without a check, so kind 23 must not come here.
int IdOf(int kind)
{
    const int ids[] = {kTTIdcmap, kTTIdhead, kTTIdhhea, kTTIdvhea, kTTIdmaxp, kTTIdhmtx, kTTIdvmtx, kTTIdloca,
                       kTTIdcvt,  kTTIdfpgm, kTTIdgasp, kTTIdhdmx, kTTIdLTSH, kTTIdPCLT, kTTIdVDMX, kTTIdEBLC,
                       kTTIdEBSC, kTTIdbhed, kTTIdkern, kTTIdname, kTTIdOS2,  kTTIdpost, kTTIdglyf};
    return ids[kind];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // A first byte of 46 gives 46 % 24 = 22, the glyf table; 47 gives 23, the bitmap pair.
    int kind = data[0] % 24;
    uint16_t glyphs = data[1];
    const uint8_t* body = data + 2;
    uint32_t n = static_cast<uint32_t>(size - 2);
    TTF_FILE_RAM in(static_cast<const void*>(body), static_cast<int64_t>(n));
    TTF font;
    font.SetInput(&in);
    if (kind != 23) {
        int id = IdOf(kind);
        // A table already held under this id goes first, so that the lookup before the read finds
        // the one made here.
        if (font.GetTableById(id))
            font.RemoveTable(id);
        font.AddTable(id, Make(kind, &font, n));
    }
    for (uint16_t i = 0; i < glyphs; ++i) {
        TTGLYPH* g = font.AddGlyph("g", TTGlyphValues{});
        // Glyph 1 gets offset 12 and length 12, glyph 2 offset 24 and length 24, glyph 3 offset 36
        // and length 0. The ranges do not depend on the table's size, so they can reach past its
        // end.
        g->dataOffset = i * 12u;
        g->dataLength = (i % 3) * 12u;
        g->SetResident(false);
        g->SetKind(kGlyphSimple);
    }
    // Set before the read, so that a table which consults maxp finds the number of glyphs just
    // added.
    font.GetMaxp()->numGlyphs = glyphs;
    if (kind == 23) {
        // the data table needs its location table read first
        auto* loc = new eblcTABLE(&font, n, 0, 0);
        font.AddTable(kTTIdEBLC, loc);
        loc->ReadFrom(&in);
        auto* ebdt = new ebdtTABLE(&font, n, 0, 0);
        font.AddTable(kTTIdEBDT, ebdt);
        ebdt->ReadFrom(&in);
    } else {
        font.GetTableById(IdOf(kind))->ReadFrom(&in);
        if (kind == 22)
            for (int32_t i = 0; i < font.GetGlyphCount(); ++i) {
                std::vector<TTPoint> p;
                std::vector<uint16_t> e;
                font.GetGlyph(i)->FlattenOutline(p, e);
            }
    }
    // No error check stands between the read and the write, so the writer also runs on a table
    // whose read stopped early.
    TTF_FILE_RAM out(1024);
    font.SetOutput(&out);
    font.WriteFont();
    return 0;
}
