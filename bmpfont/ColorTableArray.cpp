/*
 * Keeps named colour tables in six lists, one per depth slot, filled first with shared standard
 * tables and then with palette files read from a folder. A CColorTable frees its entries unless
 * they are one of the shared tables, which are recognised by address. The folder load can be put
 * off: lookups by index, name or pointer run it first through deferred_, so they see the full
 * lists. List indexes handed out are 1-based, with 0 for nothing found. Standard tables have to be
 * added before folder files, because the default indexes are taken from their places in the lists.
 */
#include "bmpfont/ColorTableArray.h"

#include "core/Errors.h"
#include "core/LStream.h"
#include "outline/font/DataTextFile.h"
#include "outline/font/FindDataFile.h"
#include "pixmap/ColorTableMaking.h"
#include "pixmap/RGBAColor.h"

#include <array>
#include <cstring>
#include "core/CSafeFileWriter.h"

#include <string>

namespace
{
ColorTableArray* gGlobal = nullptr;
constexpr size_t kMaxTablesPerDepth = 10000;

// The number of colours given becomes the table's entry count, so callers decide the size by the
// length of the list.
PixColorTable* MakeTable(const std::vector<std::array<uint8_t, 3>>& colours)
{
    PixColorTable* t = NewColorTable(static_cast<int>(colours.size()));
    for (size_t i = 0; i < colours.size(); ++i)
        SetColorTableEntryRGB(t, static_cast<int>(i), colours[i][0], colours[i][1], colours[i][2]);
    return t;
}

// Even grey ramps from white at index 0 to black at the last index.
PixColorTable* GreyRamp(int n)
{
    // Needs n of at least 2, since the step divides by n - 1. For n = 4 the values are 255, 170,
    // 85 and 0.
    std::vector<std::array<uint8_t, 3>> c;
    for (int i = 0; i < n; ++i)
    {
        uint8_t v = static_cast<uint8_t>(255 - (255 * i) / (n - 1));
        c.push_back({v, v, v});
    }
    return MakeTable(c);
}

// The classic QuickDraw system colour tables: index 0 white, last black.
const std::vector<std::array<uint8_t, 3>> kSixteen = {
    {0xFF, 0xFF, 0xFF}, {0xFC, 0xF3, 0x05}, {0xFF, 0x64, 0x02}, {0xDD, 0x08, 0x06},
    {0xF2, 0x08, 0x84}, {0x46, 0x00, 0xA5}, {0x00, 0x00, 0xD4}, {0x02, 0xAB, 0xEA},
    {0x1F, 0xB7, 0x14}, {0x00, 0x64, 0x11}, {0x56, 0x2C, 0x05}, {0x90, 0x71, 0x3A},
    {0xC0, 0xC0, 0xC0}, {0x80, 0x80, 0x80}, {0x40, 0x40, 0x40}, {0x00, 0x00, 0x00}};

PixColorTable* System256()
{
    std::vector<std::array<uint8_t, 3>> c;
    static const uint8_t kCube[6] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};
    // Red varies slowest and blue fastest. The cube's black corner is left out here and added as
    // the very last entry, so index 0 is white and index 255 black: 215 cube colours, 40 ramp
    // colours and 1 black make 256.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                if (!(r == 5 && g == 5 && b == 5))
                    c.push_back({kCube[r], kCube[g], kCube[b]});
    static const uint8_t kRamp[10] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
    for (uint8_t v : kRamp)
        c.push_back({v, 0, 0});
    for (uint8_t v : kRamp)
        c.push_back({0, v, 0});
    for (uint8_t v : kRamp)
        c.push_back({0, 0, v});
    for (uint8_t v : kRamp)
        c.push_back({v, v, v});
    c.push_back({0, 0, 0});
    return MakeTable(c);
}

struct StandardTables
{
    // Each pointer is set once and then handed out by StandardTableForId; ownership tests compare
    // against these addresses, so the tables must not be replaced or freed.
    PixColorTable* blackWhite = MakeTable({{0xFF, 0xFF, 0xFF}, {0, 0, 0}});
    PixColorTable* fourGrays = GreyRamp(4);
    PixColorTable* fourColors = MakeTable({{0xFF, 0xFF, 0xFF}, {0xDD, 0x08, 0x06}, {0x00, 0x00, 0xD4}, {0, 0, 0}});
    PixColorTable* sixteenGrays = GreyRamp(16);
    PixColorTable* sixteenColors = MakeTable(kSixteen);
    PixColorTable* grays256 = GreyRamp(256);
    PixColorTable* colors256 = System256();
};

StandardTables& Standard()
{
    // Built on the first call, by which time kSixteen must already be constructed.
    static StandardTables tables; // lives as long as the process
    return tables;
}

std::vector<std::unique_ptr<CColorTable>> gEmptyList;
} // namespace

// Gives the same pointer for an id on each call, which is what lets IsStandardColorTable and
// FindByEntries work by address. The ids for thousands and millions of colours get null, because
// those depths have no entry table.
PixColorTable* StandardTableForId(int32_t id)
{
    StandardTables& s = Standard();
    switch (id)
    {
    case 51791: return s.blackWhite;
    case 51792: return s.fourGrays;
    case 51793: return s.fourColors;
    case 51794: return s.sixteenGrays;
    case 51795: return s.sixteenColors;
    case 51798: return s.grays256;
    case 50315: return s.colors256;
    default: return nullptr;
    }
}

// Covers two ids more than StandardTableForId: 51796 and 50319 have a name but no entries. An
// unknown id gives an empty string, not null.
const char* ColorTableNameForId(int32_t id)
{
    switch (id)
    {
    case 51791: return "Black/White";
    case 51792: return "Four Grays";
    case 51793: return "Four Colors";
    case 51794: return "16 Grays";
    case 51795: return "16 Colors";
    case 51798: return "256 Grays";
    case 50315: return "256 Colors";
    case 51796: return "Thousand Colors";
    case 50319: return "Million Colors";
    default: return "";
    }
}

// Compares addresses, not colours, so a copy of a standard table counts as not standard. The id
// list must match the cases of StandardTableForId: a shared table missing here would be freed by
// CColorTable::Free while other records still point at it.
bool IsStandardColorTable(const PixColorTable* table)
{
    if (!table)
        return false;
    for (int32_t id : {51791, 51792, 51793, 51794, 51795, 51798, 50315})
        if (StandardTableForId(id) == table)
            return true;
    return false;
}

// Picks the smallest of the depths 1, 2, 4 and 8 that can index the entries, so 5 colours need
// depth 4 and 17 need depth 8. A null table counts as empty and gives 1; more than 256 entries
// give 32.
int32_t DepthForColorCount(const PixColorTable* table)
{
    int32_t n = table ? table->count : 0;
    if (n <= 2)
        return 1;
    if (n <= 4)
        return 2;
    if (n <= 16)
        return 4;
    if (n <= 256)
        return 8;
    return 32;
}

// Depths without a case of their own share slot 3 with depth 8, so a palette file of depth 3, 5, 6
// or 7 is listed among the 8-bit tables.
int32_t ColorTableDepthSlot(int32_t depth)
{
    switch (depth)
    {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 16: return 4;
    case 32: return 5;
    default: return 3;
    }
}

// Drops the entries pointer without freeing it, because the constructor runs this on members that
// hold no values yet. On a record in use, Free has to come first or its table leaks.
void CColorTable::Clear()
{
    std::memset(name, 0, sizeof name);
    depth = 0;
    entries = nullptr;
    grayKnown = 0;
    gray = 0;
}

// Shared standard tables are left alone. Setting the pointer to null makes a second call harmless;
// name, depth and the grey flags stay as they were.
void CColorTable::Free()
{
    if (entries && !IsStandardColorTable(entries))
        FreeColorTable(entries);
    entries = nullptr;
}

void CColorTable::Init(const char* text, uint16_t d, PixColorTable* table, bool copy)
{
    // The old contents go before the arguments are read, so text and table must not belong to this
    // record.
    Free();
    Clear();
    // Clear has zeroed all 256 bytes, so copying at most 255 leaves a terminating NUL.
    std::strncpy(name, text ? text : "", 255);
    depth = d;
    // Above depth 8 the record keeps no entries, and a table passed in is not taken even when copy
    // is false.
    if (d >= 9 || !table)
        return;
    if (copy)
    {
        // The copy is this record's own, even when the source is a standard table, so Free will
        // release it. Each entry is 4 bytes.
        entries = NewColorTable(table->count);
        std::memcpy(entries->Entries(), table->Entries(), 4u * table->count);
    }
    else
        entries = table;
}

// Copies deeply: the new record gets its own entries even if the other one points at a shared
// standard table, so either can be destroyed first. Assigning to itself must return early, since
// Free would otherwise destroy the source.
void CColorTable::Assign(const CColorTable& other)
{
    if (&other == this)
        return;
    Free();
    Clear();
    grayKnown = other.grayKnown;
    gray = other.gray;
    std::memcpy(name, other.name, sizeof name);
    name[255] = 0;
    depth = other.depth;
    if (depth <= 8 && other.entries)
    {
        entries = NewColorTable(other.entries->count);
        std::memcpy(entries->Entries(), other.entries->Entries(), 4u * other.entries->count);
    }
}

// A table is grey when red, green and blue are equal in each entry; the fourth byte is not looked
// at. A record without entries or above depth 8 is recorded as not grey, while a table with zero
// entries counts as grey.
void CColorTable::ComputeIsGray()
{
    grayKnown = 1;
    gray = 0;
    if (depth > 8 || !entries)
        return;
    gray = 1;
    const uint8_t* e = entries->Entries();
    for (int i = 0; i < entries->count; ++i, e += 4)
        if (e[0] != e[1] || e[1] != e[2])
        {
            gray = 0;
            return;
        }
}

void CColorTable::SetGray(bool g)
{
    grayKnown = 1;
    gray = g ? 1 : 0;
}

// Layout: name, depth, then for depths up to 8 a presence flag, the entry count and 4 bytes per
// entry, so 16 colours take 64 bytes after the count. The grey flags are not stored and are worked
// out again after reading.
void CColorTable::Write(LStream& stream) const
{
    stream.WriteCString(name);
    stream.WriteUInt16(depth);
    if (depth > 8)
        return;
    if (!entries)
    {
        stream.WriteInt16(0);
        return;
    }
    stream.WriteInt16(1);
    stream.WriteInt32(entries->count);
    stream.WriteBlock(entries->Entries(), 4 * static_cast<int32_t>(entries->count));
}

void CColorTable::Read(LStream& stream)
{
    Free();
    // Also resets grayKnown, so the grey state of the earlier contents is not carried over to the
    // table being read.
    Clear();
    stream.ReadCString(name, sizeof name);
    stream.ReadUInt16(depth);
    if (depth > 8)
        return;
    int16_t flag;
    stream.ReadInt16(flag);
    if (!flag)
        return;
    int32_t count;
    stream.ReadInt32(count);
    // A table of an indexed depth has at most 256 entries; refuse counts the
    // stream cannot hold.
    if (count < 0 || count > 256 || static_cast<int64_t>(count) * 4 > stream.GetRemaining())
        ThrowReadError();
    // The table is held in a local until its bytes are in, so a failed read frees it and leaves
    // entries null.
    PixColorTable* t = NewColorTable(count);
    try
    {
        stream.ReadBlock(t->Entries(), 4 * count);
    }
    catch (...)
    {
        FreeColorTable(t);
        throw;
    }
    entries = t;
}

// A file that can't be opened still empties the record, just as ReadBytes does before parsing.
int32_t CColorTable::ReadFile(const std::filesystem::path& path)
{
    DataTextFile f;
    if (!f.Open(path))
    {
        Free();
        Clear();
        return 0;
    }
    return ReadBytes(f.Bytes());
}

int32_t CColorTable::ReadBytes(std::string_view bytes)
{
    Free();
    Clear();
    DataTextFile f;
    f.OpenBytes(bytes);
    std::string line;
    // Lines end at a line feed only.
    auto readLine = [&](std::string& out) {
        if (!f.ReadLine(out, 2047))
            return false;
        return true;
    };
    if (!readLine(line) || !DataLineStartsWith(line, "%%KEROVIA PALETTE"))
        return 0;
    // The marker is 17 characters long; the name starts after it, past blanks, control characters
    // and bytes of 128 or more. The min keeps the offset inside the line when nothing follows.
    size_t k = 17;
    while (k < line.size() && ((static_cast<unsigned char>(line[k]) >= 1 && static_cast<unsigned char>(line[k]) <= 32) ||
                               static_cast<unsigned char>(line[k]) >= 128))
        ++k;
    std::strncpy(name, line.c_str() + std::min(k, line.size()), 255);
    // A negative d means the depth has not been read yet: the first line that starts with a number
    // sets it, and later ones are colours. The lines "2", "255", "221 8 6", "0 0 212" and "0" give
    // a depth of 2 and four entries.
    int64_t d = -1;
    std::vector<std::array<uint8_t, 3>> colours;
    while (readLine(line))
    {
        if (!line.empty() && line[0] == '%')
            continue;
        std::vector<std::string> pieces;
        size_t p = 0;
        // Splits on blanks, tabs and slashes and stops after three pieces, so "221/8/6" reads like
        // "221 8 6" and anything further is ignored.
        while (p < line.size() && pieces.size() < 3)
        {
            size_t b = line.find_first_not_of(" \t/", p);
            if (b == std::string::npos)
                break;
            size_t e = line.find_first_of(" \t/", b);
            if (e == std::string::npos)
                e = line.size();
            pieces.push_back(line.substr(b, e - b));
            p = e;
        }
        int64_t v[3];
        auto read = [&](size_t i) {
            if (i >= pieces.size())
                return false;
            const char* s = pieces[i].c_str();
            return ScanCInt(s, v[i]);
        };
        // Blank lines and lines that don't begin with a number are skipped, not treated as errors.
        if (!read(0))
            continue;
        if (d < 0)
        {
            d = v[0];
            if (d < 2 || d > 8) // a depth of 1, above 8 or below 1 rejects the file
                return 0;
            continue;
        }
        // Missing components repeat the last one given: "10" becomes 10, 10, 10 and "10 20"
        // becomes 10, 20, 20. Only the low byte is kept, so 300 turns into 44.
        uint8_t r = static_cast<uint8_t>(v[0] & 0xFF), g = r, b = r;
        if (read(1))
        {
            g = b = static_cast<uint8_t>(v[1] & 0xFF);
            if (read(2))
                b = static_cast<uint8_t>(v[2] & 0xFF);
        }
        colours.push_back({r, g, b});
        // Stops once the depth is full, for example after 16 colours at depth 4. A file with fewer
        // is accepted and gives a shorter table.
        if (static_cast<int64_t>(colours.size()) >= (int64_t{1} << d))
            break;
    }
    if (d < 0)
        return 0;
    depth = static_cast<uint16_t>(d);
    entries = NewColorTable(static_cast<int>(colours.size()));
    for (size_t i = 0; i < colours.size(); ++i)
        SetColorTableEntryClamped(entries, static_cast<int>(i), colours[i].data());
    return 1;
}

// Writes the shortest form that ReadBytes expands again: one number for a grey, two when green
// equals blue, else three. The colour 10, 20, 20 becomes "10 20". Without entries nothing is
// written and the result is 0.
int32_t CColorTable::WriteFile(const std::filesystem::path& path) const
{
    if (!entries)
        return 0;
    std::string out = std::string("%%KEROVIA PALETTE ") + name + "\n" + std::to_string(depth) + "\n";
    const uint8_t* e = entries->Entries();
    for (int i = 0; i < entries->count; ++i, e += 4)
    {
        out += std::to_string(e[0]);
        if (!(e[0] == e[1] && e[1] == e[2]))
        {
            out += " " + std::to_string(e[1]);
            if (e[1] != e[2])
                out += " " + std::to_string(e[2]);
        }
        out += "\n";
    }
    return CSafeFileWriter::WriteFile(path, out.data(), out.size()) ? 1 : 0;
}

// The array constructed last becomes the global one.
ColorTableArray::ColorTableArray() { gGlobal = this; }

ColorTableArray::~ColorTableArray()
{
    FreeAll();
    // Checked so that destroying an older array does not unregister a newer one.
    if (gGlobal == this)
        gGlobal = nullptr;
}

// Runs a pending folder load before handing out the array; null when no array is registered.
ColorTableArray* ColorTableArray::Global()
{
    if (gGlobal)
        gGlobal->deferred_.Ensure();
    return gGlobal;
}

void ColorTableArray::FreeAll()
{
    // Cancelled before the lists are emptied, so that a load armed for an earlier folder does not
    // add its files later. The default indexes are not reset here.
    deferred_.Cancel();
    for (auto& l : lists_)
        l.clear();
}

// The record points at the shared table itself, not a copy, so FindByEntries can find it by
// address. Returns the 1-based index of the new record, which is the list's size after adding, or
// -1 for an id without entries. A pending folder load runs first, so its files come before the new
// table.
int32_t ColorTableArray::AddStandardTable(int32_t stringId, uint16_t depth, bool gray)
{
    deferred_.Ensure();
    PixColorTable* t = StandardTableForId(stringId);
    if (!t)
        return -1;
    auto rec = std::make_unique<CColorTable>();
    rec->Init(ColorTableNameForId(stringId), depth, t, false);
    rec->SetGray(gray);
    auto& list = lists_[ColorTableDepthSlot(depth)];
    list.push_back(std::move(rec));
    SetStandardColorTable(t, depth, gray ? 1 : 0);
    return static_cast<int32_t>(list.size());
}

// Expects empty lists: then the grey table of depths 2, 4 and 8 gets index 1 and the colour table
// index 2. Depth 1 has one table serving as both defaults. A second call without FreeAll would add
// duplicates and move the defaults to them.
void ColorTableArray::AddStandardTables()
{
    deferred_.Ensure();
    int32_t i = AddStandardTable(51791, 1, true);
    grayDefaults_[0] = colorDefaults_[0] = i;
    grayDefaults_[1] = AddStandardTable(51792, 2, true);
    colorDefaults_[1] = AddStandardTable(51793, 2, false);
    grayDefaults_[2] = AddStandardTable(51794, 4, true);
    colorDefaults_[2] = AddStandardTable(51795, 4, false);
    grayDefaults_[3] = AddStandardTable(51798, 8, true);
    colorDefaults_[3] = AddStandardTable(50315, 8, false);
    for (auto [id, depth, slot] : {std::array<int32_t, 3>{51796, 16, 4}, std::array<int32_t, 3>{50319, 32, 5}})
    {
        // Depths 16 and 32 have only a name, and AddStandardTable would refuse their ids, so their
        // records are made here without entries.
        auto rec = std::make_unique<CColorTable>();
        rec->Init(ColorTableNameForId(id), static_cast<uint16_t>(depth), nullptr, false);
        lists_[slot].push_back(std::move(rec));
        grayDefaults_[slot] = colorDefaults_[slot] = static_cast<int32_t>(lists_[slot].size());
    }
}

void ColorTableArray::LoadFolder(const std::filesystem::path& folder)
{
    FreeAll();
    AddStandardTables();
    ReadFolderFiles(folder);
}

void ColorTableArray::LoadFolderOnFirstUse(const std::filesystem::path& folder)
{
    FreeAll();
    AddStandardTables();
    // Has to be armed last: AddStandardTable runs any pending load, which would put the folder's
    // files ahead of the standard tables. The folder is captured by value since the caller's path
    // may be gone by then; the destructor cancels the load before this becomes invalid.
    deferred_.Arm([this, folder] { ReadFolderFiles(folder); });
}

// Without a "color tables" folder the lists keep just what they hold. Files are appended in sorted
// order, which fixes their indexes. A file that doesn't parse is skipped, and the limit per list
// counts the standard tables too.
void ColorTableArray::ReadFolderFiles(const std::filesystem::path& folder)
{
    std::filesystem::path dir = FindEntryNoCase(folder, "color tables");
    if (dir.empty())
        return;
    std::error_code ec;
    for (const auto& e : SortedFolderEntries(dir))
    {
        if (!e.is_regular_file(ec) || CompareNoCaseASCII(e.path().extension().string(), ".dat") != 0)
            continue;
        auto rec = std::make_unique<CColorTable>();
        if (rec->ReadFile(e.path()) != 1)
            continue;
        auto& list = lists_[ColorTableDepthSlot(rec->depth)];
        if (list.size() < kMaxTablesPerDepth)
            list.push_back(std::move(rec));
    }
}

// Does not run the pending load, because the defaults are set when the standard tables are added.
// It gives 0, which FindTable treats as no table, until then.
int32_t ColorTableArray::GetDefaultIndex(int32_t depth, bool gray) const
{
    int32_t slot = ColorTableDepthSlot(depth);
    return gray ? grayDefaults_[slot] : colorDefaults_[slot];
}

// Serves depths 2 to 8 only. Index 0x7FFFFFFF asks for the last table; on an empty list it turns
// into 0, which the second range check catches. The array keeps ownership, so the pointer is good
// until FreeAll.
CColorTable* ColorTableArray::FindTable(int32_t depth, int32_t index) const
{
    deferred_.Ensure();
    if (depth < 2 || depth > 8 || index <= 0)
        return nullptr;
    const auto& list = lists_[ColorTableDepthSlot(depth)];
    if (index == 0x7FFFFFFF)
        index = static_cast<int32_t>(list.size());
    if (index < 1 || index > static_cast<int32_t>(list.size()))
        return nullptr; // an index beyond the list finds nothing
    return list[static_cast<size_t>(index - 1)].get();
}

// Accepts depth 1, unlike FindTable, and does not treat 0x7FFFFFFF as the last table. The text
// belongs to the record, so it goes away with it.
const char* ColorTableArray::GetTableName(int32_t depth, int32_t index) const
{
    deferred_.Ensure();
    if (depth > 8 || index == 0)
        return "";
    const auto& list = lists_[ColorTableDepthSlot(depth)];
    if (index < 1 || index > static_cast<int32_t>(list.size()))
        return "";
    return list[static_cast<size_t>(index - 1)]->name;
}

// Case matters, and of several tables with the same name the first wins.
int32_t ColorTableArray::FindByName(int32_t depth, const char* name) const
{
    deferred_.Ensure();
    if (!name)
        return 0;
    const auto& list = lists_[ColorTableDepthSlot(depth)];
    for (size_t i = 0; i < list.size(); ++i)
        if (std::strcmp(list[i]->name, name) == 0)
            return static_cast<int32_t>(i) + 1;
    return 0;
}

// Looks for the record's address, so a copy with equal contents gives 0.
int32_t ColorTableArray::IndexOf(int32_t depth, const CColorTable* table) const
{
    deferred_.Ensure();
    const auto& list = lists_[ColorTableDepthSlot(depth)];
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == table)
            return static_cast<int32_t>(i) + 1;
    return 0;
}

// Compares the entries pointer, not the colours, so equal colours held elsewhere are not matched.
CColorTable* ColorTableArray::FindByEntries(int32_t depth, const PixColorTable* entries) const
{
    deferred_.Ensure();
    if (depth > 8)
        return nullptr;
    for (const auto& t : lists_[ColorTableDepthSlot(depth)])
        if (t->entries == entries)
            return t.get();
    return nullptr;
}

const std::vector<std::unique_ptr<CColorTable>>& ColorTableArray::GetList(int32_t depth) const
{
    deferred_.Ensure();
    return lists_[ColorTableDepthSlot(depth)];
}

// Depth 1 ignores the grey filter. With only the standard tables, depth 8 and gray false give the
// text "256 Colors" with index 2. The extras have no index, so texts can be longer than indexes.
std::vector<std::string> ColorTableArray::FillComboBox(int32_t depth, bool gray, bool extras,
                                                       const std::vector<std::string>& extraTexts,
                                                       std::vector<int32_t>& indexes)
{
    deferred_.Ensure();
    std::vector<std::string> texts;
    indexes.clear();
    auto& list = lists_[ColorTableDepthSlot(depth)];
    for (size_t i = 0; i < list.size(); ++i)
    {
        CColorTable& t = *list[i];
        if (depth != 1)
        {
            // Palette files arrive with the grey state unknown; it is worked out once and kept in
            // the record.
            if (!t.grayKnown)
                t.ComputeIsGray();
            if ((t.gray != 0) != gray)
                continue;
        }
        texts.push_back(t.name);
        indexes.push_back(static_cast<int32_t>(i) + 1);
    }
    if (extras)
        texts.insert(texts.end(), extraTexts.begin(), extraTexts.end());
    return texts;
}
