#pragma once
// One sfnt font file in memory: the offset table, the directory and one child
// object per table. Reads lazily and writes a whole font with checksums.
#include "sfnt/TTF_TABLE.h"
#include "sfnt/TTObject.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

class TTF_FILE;
class headTABLE;
class hheaTABLE;
class maxpTABLE;
class OS2TABLE;
class cmapTABLE;
class glyfTABLE;
class hdmxTABLE;
class bhedTABLE;
class hmtxTABLE;
class kernTABLE;
class locaTABLE;
class nameTABLE;
class postTABLE;
class fpgmTABLE;
class prepTABLE;
class vheaTABLE;
class blocTABLE;
class TTGLYPH;
struct TTGlyphValues;

// Known-table ids.
enum : int {
    kTTIdEBDT = 0, kTTIdEBLC, kTTIdEBSC, kTTIdGDEF, kTTIdGPOS, kTTIdGSUB, kTTIdLTSH, kTTIdOS2, kTTIdPCLT,
    kTTIdVDMX, kTTIdbdat, kTTIdbloc, kTTIdcmap, kTTIdcvt, kTTIdfpgm, kTTIdgasp, kTTIdglyf, kTTIdhdmx,
    kTTIdhead, kTTIdbhed, kTTIdhhea, kTTIdhmtx, kTTIdkern, kTTIdloca, kTTIdmaxp, kTTIdmort, kTTIdname,
    kTTIdpost, kTTIdprep, kTTIdvhea, kTTIdvmtx,
};

// The creation option that leaves glyph outlines in the file until asked for.
constexpr int32_t kTTLazyGlyphs = 4;

// Progress: code 2 with a pointer to the pair (0, 31), code 1 with an index;
// a non-zero answer cancels.
using TTProgressCallback = std::function<int(int code, intptr_t parameter)>;

class TTF : public TTStreamed {
public:
    explicit TTF(int32_t creationOption = 0);
    ~TTF() override;
    const char* GetTypeName() const override { return "type_TTF"; }
    void Read() override { ReadFont(); }
    void Write() override { WriteFont(); }
    void SetModified() override { CreateDefaultTables(); }

    virtual void ReadFont();
    virtual void WriteFont();
    virtual void CreateDefaultTables();
    virtual void ReadDirectory(TTF_FILE* stream);
    // Reads every table of the directory not read yet, known tables first in
    // their dependency order.
    void ReadTables();
    virtual void ReadInfoTables(TTF_FILE* stream);
    virtual void ReadBitmapTables(TTF_FILE* stream);
    virtual void Probe();
    virtual void LoadTableAt(int32_t position);
    virtual void LoadTableById(int id);

    void AddTable(int id, TTF_TABLE* table);
    TTF_TABLE* GetTableById(int id) const;
    TTF_TABLE* GetTableByTag(uint32_t tag) const;
    headTABLE* GetHead() const;
    hheaTABLE* GetHhea() const;
    maxpTABLE* GetMaxp() const;
    OS2TABLE* GetOS2() const;
    cmapTABLE* GetCmap() const;
    glyfTABLE* GetGlyf() const;
    hdmxTABLE* GetHdmx() const;
    bhedTABLE* GetBhed() const;
    hmtxTABLE* GetHmtx() const;
    kernTABLE* GetKern() const;
    locaTABLE* GetLoca() const;
    nameTABLE* GetName() const;
    postTABLE* GetPost() const;
    fpgmTABLE* GetFpgm() const;
    prepTABLE* GetPrep() const;
    vheaTABLE* GetVhea() const;
    blocTABLE* GetBloc() const;
    uint16_t GetMaxpGlyphCount() const;
    void RemoveTable(int id);
    TTGLYPH* GetGlyph(int32_t index) const;
    uint16_t GetGlyphCount() const;
    TTGLYPH* AddGlyph(const char* name, const TTGlyphValues& values);
    void RemoveGlyphs(int32_t first, int32_t last);
    int32_t AppendStyleSuffix(const char* text);
    int ExtractPrivateTable(TTF_FILE* stream, const std::filesystem::path& path);

    uint16_t GetWinMetricsPadding() const { return static_cast<uint16_t>(winMetricsPadding); }
    void SetWinMetricsPadding(uint16_t v) { winMetricsPadding = v; }
    int32_t GetBoundsMargin() const { return boundsMargin; }
    void SetBoundsMargin(int32_t v) { boundsMargin = v; }
    void SetProgressCallback(TTProgressCallback cb) { progress = std::move(cb); }
    const TTProgressCallback& GetProgressCallback() const { return progress; }
    uint32_t GetBaseOffset() const { return baseOffset; }
    void SetBaseOffset(uint32_t v) { baseOffset = v; }
    int32_t GetCreationOption() const { return creationOption; }
    uint16_t GetAlignment() const { return alignment; }
    uint32_t GetSfntVersion() const { return sfntVersion; }
    void SetSfntVersion(uint32_t v) { sfntVersion = v; }
    uint16_t GetSearchRange() const { return searchRange; }
    uint16_t GetEntrySelector() const { return entrySelector; }
    uint16_t GetRangeShift() const { return rangeShift; }
    const std::vector<int32_t>& GetRawTableList() const { return rawTables; }

private:
    bool ReadHeader(uint16_t* numTables);
    // The child that holds the known table, whatever its class.
    TTObject* TableObject(int id) const;

    uint32_t winMetricsPadding = 0;
    int32_t boundsMargin = 0;
    TTProgressCallback progress;
    uint32_t baseOffset = 0;
    int32_t creationOption = 0;
    uint16_t alignment = 4;
    uint32_t sfntVersion = 0x00010000;
    uint16_t searchRange = 0, entrySelector = 0, rangeShift = 0;
    int32_t tableIndex[31] = {};
    std::vector<int32_t> rawTables;
};

// Searches fields of the sfnt rule for n items of unitSize bytes.
void TTSearchFields(uint32_t n, uint32_t unitSize, uint16_t* searchRange, uint16_t* entrySelector, uint16_t* rangeShift);
