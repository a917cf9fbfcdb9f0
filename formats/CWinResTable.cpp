/*
 * Reads the resource table of a 16-bit NE or 32/64-bit PE executable, and builds a new NE file
 * around resources handed to it. The two directions keep separate state: reading fills mTypes and
 * the name lists from a private copy of the bytes, and LoadResource makes objects from those
 * entries on request. Writing uses mWrite, which the Add methods keep sorted, together with the
 * same name lists. WriteNeFile first computes the size of each table, writes a header with the
 * resulting offsets, then appends the tables and data in that order.
 */
#include "formats/CWinResTable.h"

#include <algorithm>

#include "core/Errors.h"
#include "formats/CWinFontResource.h"

namespace
{

// Signatures are read as little-endian words, so their letters stand reversed: the file bytes 4D
// 5A, "MZ", give 0x5A4D.
constexpr uint16_t kSigMZ = 0x5A4D;
constexpr uint16_t kSigNE = 0x454E;
constexpr uint16_t kSigLE = 0x454C;
constexpr uint16_t kSigPE = 0x4550;
constexpr uint16_t kMaxShift = 15;      // larger shifts address nothing a 32-bit offset holds
constexpr int32_t kMaxPeEntries = 65536; // entries visited in one directory walk

// Ends a parse from any depth; ReadExecutable catches the int32_t and turns it into its return
// code.
[[noreturn]] void NotValid() { throw static_cast<int32_t>(kWinResNotValid); }

// Names are stored behind a single length byte, so 255 characters is the longest that can be
// written.
std::string Cut255(const std::string& text) { return text.size() > 255 ? text.substr(0, 255) : text; }

// Names as length byte and characters, until a length byte of 0 or the end.
void ReadNames(SWinResReader& in, uint64_t at, uint64_t end, std::vector<std::string>& names)
{
    // A table that starts past the file gives no names and does not make the file invalid.
    if (at >= in.size)
        return;
    in.Seek(at);
    end = std::min<uint64_t>(end, in.size);
    while (in.pos < end)
    {
        const uint8_t n = ResReadU8(in);
        // A name that would cross the end is dropped and the earlier ones stay: with end 20,
        // position 15 and length 6, 21 > 20 stops the loop.
        if (n == 0 || in.pos + n > end)
            break;
        names.emplace_back(reinterpret_cast<const char*>(in.data + in.pos), n);
        in.pos += n;
    }
}

// Each name becomes a length byte and its characters. The block is padded to an even size because
// the offsets in WriteNeFile are computed from its size.
std::vector<uint8_t> NameBlock(const std::vector<std::string>& names)
{
    std::vector<uint8_t> block;
    for (const std::string& name : names)
    {
        ResWriteU8(block, static_cast<uint32_t>(name.size()));
        ResWriteBytes(block, name.data(), name.size());
    }
    ResPadStream(block, 2);
    return block;
}

// Throws instead of wrapping, since a truncated offset or count would yield a file that points at
// the wrong bytes.
uint16_t Fit16(uint64_t v)
{
    if (v > 0xFFFF)
        ThrowAssert();
    return static_cast<uint16_t>(v);
}

} // namespace

// The type fills the high 16 bits of the key and the id the low 16. A named resource has id 0 and
// a numbered one has 0x8000 set, so within a type the named ones come first.
int32_t CWinResComparator::Compare(const SWinResourceData& a, const SWinResourceData& b)
{
    const uint32_t ka = (static_cast<uint32_t>(a.type) << 16) | a.id;
    const uint32_t kb = (static_cast<uint32_t>(b.type) << 16) | b.id;
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

CWinResTable::CWinResTable(const uint8_t* data, size_t size) : mData(data, data + size)
{
    // The reader works on mData, not on the caller's buffer, so mData must not be changed or
    // resized while mIn is in use.
    mIn = SWinResReader(mData.data(), mData.size());
    mValid = ReadExecutable() == 0;
}

// Returns 0 or kWinResNotValid; no integer thrown by the parsing gets out. The lists are emptied
// first, so a second call does not add to the results of the first.
int16_t CWinResTable::ReadExecutable()
{
    mTypes.clear();
    mResident.clear();
    mNonResident.clear();
    try
    {
        mIn.pos = 0;
        if (ResReadU16(mIn) != kSigMZ)
            NotValid();
        // The DOS header holds the file offset of the newer header at 0x3C.
        mIn.Seek(0x3C);
        const uint32_t newHeader = ResReadU32(mIn);
        mIn.Seek(newHeader);
        const uint16_t sig = ResReadU16(mIn);
        if (sig == kSigNE || sig == kSigLE)
            ReadNe(newHeader);
        else if (sig == kSigPE)
            ReadPe(newHeader);
        else
            NotValid();
        return 0;
    }
    catch (int16_t)
    {
    }
    catch (int32_t)
    {
    }
    // Types gathered before the failure are dropped, so a file that fails halfway offers no
    // resources.
    mTypes.clear();
    return kWinResNotValid;
}

void CWinResTable::ReadNe(uint32_t ne)
{
    // The fields from offset 32 of the NE header are read in sequence, so the reads whose results
    // are ignored are needed to advance the position.
    mIn.Seek(static_cast<uint64_t>(ne) + 32);
    const uint16_t nonResidentSize = ResReadU16(mIn);
    ResReadU16(mIn); // segment table
    const uint16_t resourceTable = ResReadU16(mIn);
    const uint16_t residentTable = ResReadU16(mIn);
    const uint16_t moduleRefs = ResReadU16(mIn);
    ResReadU16(mIn); // imported names
    // Unlike the other table offsets, which count from the NE header, this one counts from the
    // start of the file.
    const uint32_t nonResident = ResReadU32(mIn);
    const uint64_t table = static_cast<uint64_t>(ne) + resourceTable;
    if (table >= mIn.size)
        NotValid();
    // The resident names end at the module-reference table at the latest.
    const uint64_t residentEnd =
        moduleRefs > residentTable ? static_cast<uint64_t>(ne) + moduleRefs : static_cast<uint64_t>(mIn.size);
    ReadNames(mIn, static_cast<uint64_t>(ne) + residentTable, residentEnd, mResident);
    ReadNames(mIn, nonResident, static_cast<uint64_t>(nonResident) + nonResidentSize, mNonResident);
    ReadNeResourceTable(static_cast<uint32_t>(table));
}

// p is the file position of the table. Resource name offsets count from it, while data offsets
// count from the start of the file in units of 1 << mShift.
void CWinResTable::ReadNeResourceTable(uint32_t p)
{
    mIn.Seek(p);
    mShift = ResReadU16(mIn);
    if (mShift > kMaxShift)
        NotValid();
    for (;;)
    {
        const uint16_t typeId = ResReadU16(mIn);
        if (typeId == 0)
            break;
        const uint16_t count = ResReadU16(mIn);
        ResReadU32(mIn);
        // Every record must be in the file before anything is made of it.
        if (mIn.Remaining() / 12 < count)
            NotValid();
        // A type without the top bit is identified by a name; its 12-byte records are stepped over
        // to reach the next type.
        if (!(typeId & 0x8000))
        {
            mIn.pos += static_cast<size_t>(count) * 12;
            continue;
        }
        SWinResource type;
        type.type = typeId & 0x7FFF;
        for (uint32_t i = 0; i < count; ++i)
        {
            SWinResourceEntry e;
            // With a shift of 4, a stored 0x20 means offset 0x200. Even 0xFFFF at the largest
            // shift, 15, gives 0x7FFF8000, which fits in 32 bits. Whether the range lies in the
            // file is checked later, in CreateResource.
            const uint64_t offset = static_cast<uint64_t>(ResReadU16(mIn)) << mShift;
            const uint64_t size = static_cast<uint64_t>(ResReadU16(mIn)) << mShift;
            ResReadU16(mIn); // flags
            const uint16_t id = ResReadU16(mIn);
            ResReadU32(mIn); // handle and usage
            e.offset = static_cast<uint32_t>(offset);
            e.size = static_cast<uint32_t>(size);
            if (id & 0x8000)
                e.id = static_cast<int16_t>(id & 0x7FFF);
            else
            {
                e.named = 1;
                e.id = -1;
                const uint64_t at = static_cast<uint64_t>(p) + id;
                // A name offset outside the file leaves the name empty but keeps the entry, so
                // indexes still match the table.
                if (at < mIn.size)
                {
                    const uint8_t n = mIn.data[at];
                    // The name is clipped to the bytes after its length byte: in a file of 100
                    // bytes, a length of 10 at position 95 takes 4 characters.
                    const size_t take = std::min<size_t>(n, mIn.size - static_cast<size_t>(at) - 1);
                    e.name.assign(reinterpret_cast<const char*>(mIn.data + at + 1), take);
                }
            }
            type.entries.push_back(std::move(e));
        }
        mTypes.push_back(std::move(type));
    }
}

void CWinResTable::ReadPe(uint32_t pe)
{
    mIn.Seek(static_cast<uint64_t>(pe) + 4);
    ResReadU16(mIn); // machine
    const uint16_t sections = ResReadU16(mIn);
    mIn.pos += 12;
    const uint16_t optionalSize = ResReadU16(mIn);
    ResReadU16(mIn); // characteristics
    const uint64_t optional = mIn.pos;
    const uint16_t magic = ResReadU16(mIn);
    // The directory count sits later in a 64-bit optional header.
    mIn.Seek(optional + (magic == 0x20B ? 108 : 92));
    const uint32_t dirCount = ResReadU32(mIn);
    // The resource directory is the third entry, so at least three must be present.
    if (dirCount <= 2)
        NotValid();
    mIn.pos += 16; // export and import directories
    const uint32_t resAddress = ResReadU32(mIn);
    ResReadU32(mIn);
    // Section headers follow the optional header, whatever its directory count says.
    const uint64_t sectionTable = optional + optionalSize;
    // The later of the two positions is taken, so an optional header size that is too small cannot
    // place the end of the headers before what was already read.
    const uint64_t headersEnd = std::max<uint64_t>(mIn.pos, sectionTable);
    int64_t delta = 0;
    bool found = false;
    for (uint32_t s = 0; s < sections; ++s)
    {
        mIn.Seek(sectionTable + 40 * static_cast<uint64_t>(s) + 8);
        ResReadU32(mIn); // virtual size
        const uint32_t va = ResReadU32(mIn);
        const uint32_t rawSize = ResReadU32(mIn);
        const uint32_t rawOffset = ResReadU32(mIn);
        // The raw size is compared, not the virtual one, so the address must fall in the part of
        // the section that the file stores.
        if (va <= resAddress && resAddress < static_cast<uint64_t>(va) + rawSize)
        {
            // Added to a virtual address, delta gives a file offset: a section at 0x4000 stored at
            // 0x1200 has delta -0x2E00, so address 0x4010 is found at 0x1210. It is signed because
            // it is often negative.
            delta = static_cast<int64_t>(rawOffset) - va;
            found = true;
            break;
        }
    }
    if (!found)
        NotValid();
    const int64_t f = static_cast<int64_t>(resAddress) + delta;
    // The directory must start after the section headers and inside the file.
    if (f < static_cast<int64_t>(headersEnd + 40 * static_cast<uint64_t>(sections)) || f >= static_cast<int64_t>(mIn.size))
        NotValid();
    int32_t budget = kMaxPeEntries;
    SWinResourceEntry none;
    WalkPeDirectory(static_cast<uint64_t>(f), static_cast<uint64_t>(f), 0, delta, 0, nullptr, none, budget);
}

// Walks one directory of the tree: level 0 holds types, level 1 names or ids, level 2 languages.
// Directory and string offsets count from base. current collects the entries of the type being
// walked, and nameEntry carries the identity found at level 1 down to level 2. budget is shared by
// the whole recursion, so a tree that refers back to itself still ends.
void CWinResTable::WalkPeDirectory(uint64_t base, uint64_t at, int32_t level, int64_t delta, uint16_t typeId,
                                   SWinResource* current, const SWinResourceEntry& nameEntry, int32_t& budget)
{
    mIn.Seek(at + 12);
    // Named and numbered entries follow each other in one array, so the counts are added; which
    // one is read first makes no difference.
    const uint32_t count = static_cast<uint32_t>(ResReadU16(mIn)) + ResReadU16(mIn);
    const uint64_t first = mIn.pos;
    for (uint32_t i = 0; i < count; ++i)
    {
        // When the budget runs out the walk stops quietly and what was found so far is kept.
        if (--budget < 0)
            return;
        // Each entry is sought afresh because walking a subdirectory moves the shared reader.
        mIn.Seek(first + 8 * static_cast<uint64_t>(i));
        const uint32_t name = ResReadU32(mIn);
        const uint32_t offset = ResReadU32(mIn);
        // Starting from the parent's copy gives every language of a resource the same name or id,
        // each as an entry of its own.
        SWinResourceEntry entry = nameEntry;
        uint16_t id = 0;
        if (name & 0x80000000u)
        {
            SWinResReader r = mIn;
            r.Seek(base + (name & 0x7FFFFFFF));
            const uint16_t n = ResReadU16(r);
            std::string text;
            for (uint16_t k = 0; k < n; ++k)
            {
                const uint16_t c = ResReadU16(r);
                // Names are stored as 16-bit characters; those above 0xFF do not fit a char and
                // become a question mark.
                text.push_back(c < 0x100 ? static_cast<char>(c) : '?');
            }
            if (level == 0)
                continue; // only numeric types
            if (level == 1)
            {
                entry.named = 1;
                entry.id = -1;
                entry.name = Cut255(text);
            }
        }
        else
        {
            id = static_cast<uint16_t>(name);
            // Types above 11 are passed over, so version information, type 16, is not listed.
            if (level == 0 && name > 11)
                continue;
            if (level == 1)
            {
                entry.named = 0;
                entry.id = static_cast<int16_t>(id);
                entry.name.clear();
            }
        }
        if (offset & 0x80000000u)
        {
            if (level >= 2)
                continue; // deeper trees are not followed
            const uint64_t sub = base + (offset & 0x7FFFFFFF);
            if (level == 0)
            {
                SWinResource type;
                type.type = id;
                // Each name directory becomes one resource type, appended when walked.
                WalkPeDirectory(base, sub, 1, delta, id, &type, entry, budget);
                mTypes.push_back(std::move(type));
            }
            else
                WalkPeDirectory(base, sub, level + 1, delta, typeId, current, entry, budget);
        }
        else if (current && level >= 1)
        {
            SWinResReader r = mIn;
            r.Seek(base + offset);
            const uint32_t address = ResReadU32(r);
            const uint32_t size = ResReadU32(r);
            // The delta of the directory's section is applied to each data address, so the data is
            // taken to lie in that same section.
            const int64_t fileOffset = static_cast<int64_t>(address) + delta;
            if (fileOffset < 0 || fileOffset > 0xFFFFFFFFll)
                continue;
            entry.offset = static_cast<uint32_t>(fileOffset);
            entry.size = size;
            current->entries.push_back(std::move(entry));
        }
    }
}

int32_t CWinResTable::CountResources(uint16_t type) const
{
    for (const SWinResource& t : mTypes)
        if (t.type == type)
            return static_cast<int32_t>(t.entries.size());
    return 0;
}

// The index is zero-based within the first group of that type. The result is null for an absent
// type, an index out of range or data that cannot be loaded. A font that comes back may still be
// incomplete, which its IsValid tells.
std::unique_ptr<CWinResource> CWinResTable::LoadResource(uint16_t type, int32_t index)
{
    for (const SWinResource& t : mTypes)
        if (t.type == type)
            return index >= 0 && index < static_cast<int32_t>(t.entries.size()) ? CreateResource(t, index) : nullptr;
    return nullptr;
}

std::unique_ptr<CWinResource> CWinResTable::CreateResource(const SWinResource& type, int32_t index)
{
    const SWinResourceEntry& e = type.entries[static_cast<size_t>(index)];
    // The sum is made in 64 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass the
    // test.
    if (static_cast<uint64_t>(e.offset) + e.size > mIn.size)
        return nullptr;
    try
    {
        if (type.type == kWinResFontDir)
            return std::make_unique<CWinFontDirResource>(mIn, e.offset, e.size);
        if (type.type == kWinResFont)
            return std::make_unique<CWinFontResource>(mIn, e.offset, e.size);
        return std::make_unique<CWinUnknownResource>(mIn, e.offset, e.size);
    }
    catch (int16_t)
    {
        return nullptr;
    }
}

// Takes ownership of the resource; one already held under the same type and id is replaced in
// place. The type goes into the file as given, and ReadNeResourceTable skips types without 0x8000,
// so a numeric type needs that bit here, though mTypes holds it stripped.
void CWinResTable::AddNumberedResource(uint16_t type, uint16_t id, uint16_t flags,
                                       std::unique_ptr<CWinResource> resource)
{
    // The top bit marks a number instead of a name offset: id 3 is stored as 0x8003.
    const uint16_t key = static_cast<uint16_t>(id | 0x8000);
    for (SWinResourceData& d : mWrite)
        if (d.type == type && d.id == key)
        {
            d.resource = std::move(resource);
            d.flags = flags;
            d.name.clear();
            return;
        }
    SWinResourceData d;
    d.type = type;
    d.id = key;
    d.flags = flags;
    d.resource = std::move(resource);
    // Inserting in order keeps all resources of a type adjacent. The table code relies on this, as
    // it starts a new type record whenever the type differs from the previous one.
    auto at = std::upper_bound(mWrite.begin(), mWrite.end(), d, [](const auto& a, const auto& b) {
        return CWinResComparator::Compare(a, b) < 0;
    });
    mWrite.insert(at, std::move(d));
}

void CWinResTable::AddNamedResource(uint16_t type, const std::string& name, uint16_t flags,
                                    std::unique_ptr<CWinResource> resource)
{
    // Cutting comes before the search, so two names that differ only after 255 characters count as
    // the same resource.
    const std::string cut = Cut255(name);
    for (SWinResourceData& d : mWrite)
        if (d.type == type && d.id == 0 && d.name == cut)
        {
            d.resource = std::move(resource);
            d.flags = flags;
            return;
        }
    SWinResourceData d;
    d.type = type;
    d.flags = flags;
    d.name = cut;
    d.resource = std::move(resource);
    // Named resources of one type have equal keys, and upper_bound places a new one after them, so
    // they keep the order in which they were added.
    auto at = std::upper_bound(mWrite.begin(), mWrite.end(), d, [](const auto& a, const auto& b) {
        return CWinResComparator::Compare(a, b) < 0;
    });
    mWrite.insert(at, std::move(d));
}

void CWinResTable::AddResidentName(const std::string& text) { mResident.push_back(Cut255(text)); }

void CWinResTable::AddNonResidentName(const std::string& text) { mNonResident.push_back(Cut255(text)); }

// n counts from 1; out is left untouched when there is no such name.
bool CWinResTable::GetNonResidentName(int32_t n, std::string& out) const
{
    if (n < 1 || n > static_cast<int32_t>(mNonResident.size()))
        return false;
    out = mNonResident[static_cast<size_t>(n) - 1];
    return true;
}

// Must agree byte for byte with WriteResourceTable. Two numbered resources of one type take 2 + 8
// + 2 * 12 = 34 bytes, the closing zero type puts the names at 36, and one empty name plus one
// byte of padding makes 38.
uint32_t CWinResTable::ComputeResourceTableSize(uint32_t& namesOffset) const
{
    uint64_t a = 2;
    uint64_t s = 0;
    bool named = false;
    for (size_t i = 0; i < mWrite.size(); ++i)
    {
        if (i == 0 || mWrite[i].type != mWrite[i - 1].type)
            a += 8;
        a += 12;
        if (!(mWrite[i].id & 0x8000))
        {
            s += mWrite[i].name.size() + 1;
            named = true;
        }
    }
    if (!named)
        s = 1;
    namesOffset = static_cast<uint32_t>(a + 2);
    // The part before the names is a sum of even numbers, so the parity of s alone decides the
    // padding.
    return static_cast<uint32_t>(a + 2 + s + (s & 1));
}

// dataStart must be a multiple of 16, and resources must later be written in mWrite order, because
// each position is derived from the lengths of those before it.
void CWinResTable::WriteResourceTable(std::vector<uint8_t>& out, uint32_t dataStart, uint32_t namesOffset) const
{
    const size_t start = out.size();
    // A shift of 4 sets the unit to 16 bytes, which the divisions below and the padding in
    // WriteNeFile must match.
    ResWriteU16(out, 4);
    std::vector<uint8_t> names;
    uint64_t position = dataStart;
    uint32_t nameAt = namesOffset;
    for (size_t i = 0; i < mWrite.size(); ++i)
    {
        const SWinResourceData& d = mWrite[i];
        if (i == 0 || d.type != mWrite[i - 1].type)
        {
            uint32_t count = 0;
            for (const SWinResourceData& e : mWrite)
                count += e.type == d.type;
            ResWriteU16(out, d.type);
            ResWriteU16(out, Fit16(count));
            ResWriteU32(out, 0);
        }
        const uint64_t size = d.resource ? d.resource->GetSize() : 0;
        // Rounded up to whole units: 17 bytes take 2 units, or 32 bytes. GetSize must therefore
        // agree with what Write appends, or later resources would not be where the table says.
        const uint64_t length = (size + 15) / 16;
        // Start offsets are limited to 0xFFFF units, so a resource that would begin at 1 MiB or
        // later makes the write throw.
        ResWriteU16(out, Fit16(position >> 4));
        ResWriteU16(out, Fit16(length));
        ResWriteU16(out, d.flags);
        if (d.id & 0x8000)
            ResWriteU16(out, d.id);
        else
        {
            ResWriteU16(out, Fit16(nameAt));
            nameAt += static_cast<uint32_t>(d.name.size()) + 1;
            ResWriteU8(names, static_cast<uint32_t>(d.name.size()));
            ResWriteBytes(names, d.name.data(), d.name.size());
        }
        ResWriteU32(out, 0);
        position += length * 16;
    }
    ResWriteU16(out, 0);
    if (names.empty())
        names.push_back(0);
    ResWriteBytes(out, names.data(), names.size());
    if ((out.size() - start) & 1)
        out.push_back(0);
}

// The layout is fixed: DOS header and stub up to 128, NE header up to 192, then the resource
// table, resident names, a zero word, non-resident names and the data aligned to 16.
std::vector<uint8_t> CWinResTable::WriteNeFile() const
{
    static const uint8_t kStubCode[14] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21};
    std::vector<uint8_t> out;
    // DOS header.
    for (uint32_t v : {0x5A4Du, 0x00F1u, 1u, 0u, 4u, 0u, 0xFFFFu, 0u, 0x00B8u, 0u, 0u, 0u, 0x0040u, 0u})
        ResWriteU16(out, v);
    for (int i = 0; i < 4 + 2 + 10; ++i)
        ResWriteU16(out, 0);
    // This lands at 0x3C, after 60 bytes, and gives the NE header's position, 128; the stub is
    // padded to reach it.
    ResWriteU32(out, 0x80);
    // DOS stub.
    ResWriteBytes(out, kStubCode, sizeof kStubCode);
    const std::string message = "This program cannot be run in DOS mode.\r\n$";
    ResWriteBytes(out, message.data(), message.size());
    while (out.size() < 128)
        out.push_back(0);

    const std::vector<uint8_t> resident = NameBlock(mResident);
    const std::vector<uint8_t> nonResident = NameBlock(mNonResident);
    uint32_t namesOffset = 0;
    const uint64_t r = ComputeResourceTableSize(namesOffset);
    const uint64_t n1 = resident.size();
    const uint64_t n2 = nonResident.size();
    // Offset, from the NE header, of the zero word after the resident names. The empty entry,
    // module-reference and imported-name tables all point at it.
    const uint16_t d = Fit16(64 + r + n1);
    // Counted from the start of the file, hence the 128; the 2 skips the zero word.
    const uint64_t nonResidentAt = 128 + static_cast<uint64_t>(d) + 2;

    ResWriteU16(out, 0x454E);
    ResWriteU8(out, 5);
    ResWriteU8(out, 0x3C);
    ResWriteU16(out, d);
    ResWriteU16(out, 1);
    ResWriteU32(out, 0);
    ResWriteU16(out, 0x8300);
    for (int i = 0; i < 3; ++i)
        ResWriteU16(out, 0);
    ResWriteU32(out, 0);
    ResWriteU32(out, 0);
    ResWriteU16(out, 0);
    ResWriteU16(out, 0);
    ResWriteU16(out, Fit16(n2));
    // The segment table has no entries, so it shares its offset with the resource table that
    // follows the header.
    ResWriteU16(out, 64);
    ResWriteU16(out, 64);
    ResWriteU16(out, Fit16(64 + r));
    ResWriteU16(out, d);
    ResWriteU16(out, d);
    ResWriteU32(out, static_cast<uint32_t>(nonResidentAt));
    ResWriteU16(out, 0);
    ResWriteU16(out, 4);
    ResWriteU16(out, 0);
    ResWriteU8(out, 2);
    ResWriteU8(out, 0);
    for (int i = 0; i < 3; ++i)
        ResWriteU16(out, 0);
    ResWriteU16(out, 0x0300);

    // Rounds up to 16 as the later padding does: an end at 300 puts the data at 304.
    const uint64_t dataStart = (nonResidentAt + n2 + 15) & ~static_cast<uint64_t>(15);
    if (dataStart > 0xFFFFFFFFull)
        ThrowAssert();
    WriteResourceTable(out, static_cast<uint32_t>(dataStart), namesOffset);
    // The header already holds offsets computed from r, so a table of another size would make them
    // wrong.
    if (out.size() != 192 + r)
        ThrowAssert();
    ResWriteBytes(out, resident.data(), resident.size());
    // Its first byte acts as a zero length and ends the resident names.
    ResWriteU16(out, 0);
    ResWriteBytes(out, nonResident.data(), nonResident.size());
    ResPadStream(out, 16);
    for (const SWinResourceData& e : mWrite)
    {
        // An entry without a resource writes nothing, matching its length of 0 in the table.
        if (e.resource)
            e.resource->Write(out);
        ResPadStream(out, 16);
    }
    return out;
}
