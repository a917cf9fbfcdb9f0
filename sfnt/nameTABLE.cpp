/*
 * Reads, searches, edits and writes naming records held as children of the table. A record's
 * setters fill both its UTF-16 and its 8-bit text through the code page that platformID selects,
 * so the platform must be set before the text. Read takes the record headers first, then the
 * string storage, and only then gives each record its bytes. Write goes the other way: it sorts,
 * gathers the strings to learn their offsets, and then writes headers followed by storage. Lookups
 * scan the children in order and return the first match.
 */
#include "sfnt/nameTABLE.h"

#include "sfnt/TTReference.h"

#include <algorithm>
#include <new>

// Each byte yields one UTF-16 unit, so both texts have equal length. Platform 1 uses Mac Roman,
// any other Windows-1252.
std::u16string TTNarrowToWide(const std::string& text, uint16_t platformID)
{
    std::u16string w;
    w.reserve(text.size());
    for (char ch : text) {
        auto b = static_cast<uint8_t>(ch);
        w.push_back(static_cast<char16_t>(platformID == 1 ? MacRomanToUnicode(b) : Windows1252ToUnicode(b)));
    }
    return w;
}

// Each UTF-16 unit is converted alone, and one the code page lacks becomes '?'. The 8-bit text can
// thus lose characters, so it cannot stand in for the wide one.
std::string TTWideToNarrow(const std::u16string& text, uint16_t platformID)
{
    std::string s;
    s.reserve(text.size());
    for (char16_t c : text) {
        int b = platformID == 1 ? UnicodeToMacRoman(c) : UnicodeToWindows1252(c);
        s.push_back(static_cast<char>(b < 0 ? '?' : b));
    }
    return s;
}

// ---------------------------------------------------------------- TTNameRecord
TTNameRecord::TTNameRecord() = default;

TTNameRecord::TTNameRecord(uint16_t p, uint16_t e, uint16_t l, uint16_t n, const char* text)
    : platformID(p), encodingID(e), languageID(l), nameID(n)
{
    // A null text is stored as an empty one that counts as present, so GetWideText returns an
    // empty string here, not null.
    narrow = text ? text : "";
    hasNarrow = true;
    wide = TTNarrowToWide(narrow, platformID);
    hasWide = true;
    state = kTTStateEdited;
}

TTNameRecord::TTNameRecord(uint16_t p, uint16_t e, uint16_t l, uint16_t n, const std::u16string& text)
    : platformID(p), encodingID(e), languageID(l), nameID(n)
{
    SetWideText(text);
}

// Null when the record cannot be allocated. The copy shares the owner pointer but does not join
// its children, which AddRecordCopy does afterwards.
TTObject* TTNameRecord::Clone() const
{
    auto* r = new (std::nothrow) TTNameRecord;
    if (!r)
        return nullptr;
    r->CopyFrom(*this);
    r->owner = owner;
    return r;
}

void TTNameRecord::CopyFrom(const TTObject& other)
{
    auto* o = dynamic_cast<const TTNameRecord*>(&other);
    if (!o || o == this) {
        // An object of another type is left to the base class; copying a record onto itself does
        // nothing.
        if (!o)
            TTObject::CopyFrom(other);
        return;
    }
    CopyBase(*o);
    platformID = o->platformID;
    encodingID = o->encodingID;
    languageID = o->languageID;
    nameID = o->nameID;
    length = o->length;
    offset = o->offset;
    wide = o->wide;
    narrow = o->narrow;
    hasWide = o->hasWide;
    hasNarrow = o->hasNarrow;
}

void TTNameRecord::SetText(const char* text)
{
    narrow = text ? text : "";
    hasNarrow = true;
    wide = TTNarrowToWide(narrow, platformID);
    hasWide = true;
    state = kTTStateEdited;
}

void TTNameRecord::SetWideText(const std::u16string& text)
{
    wide = text;
    hasWide = true;
    narrow = TTWideToNarrow(wide, platformID);
    hasNarrow = true;
    state = kTTStateEdited;
}

// Needs platformID to be set, since it decides between UTF-16 and 8-bit bytes. The state becomes
// loaded, not edited as in the other setters, because the text comes from the file.
void TTNameRecord::SetFileBytes(const uint8_t* bytes, uint32_t len)
{
    if (IsWidePrimary()) {
        wide.clear();
        // The bytes are big-endian pairs: 00 41 gives U+0041. An odd last byte is dropped, so 5
        // bytes give 2 units.
        for (uint32_t i = 0; i + 1 < len; i += 2)
            wide.push_back(static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]));
        hasWide = true;
        narrow = TTWideToNarrow(wide, platformID);
    } else {
        narrow.assign(reinterpret_cast<const char*>(bytes), len);
        wide = TTNarrowToWide(narrow, platformID);
        hasWide = true;
    }
    hasNarrow = true;
    state = kTTStateLoaded;
}

// ---------------------------------------------------------------- nameTABLE
void nameTABLE::SetModified()
{
    TTF_TABLE::SetModified();
    // In format 0 the strings follow the records directly, which is how Write lays them out.
    format = 0;
}

void nameTABLE::Read()
{
    if (!BeginRead())
        return;
    int64_t start = InTell();
    // The records the table holds, and of them those whose strings lie in
    // its storage: a count or a string beyond the table is not trusted, and
    // a table too short for its header names nothing.
    uint16_t count = 0;
    format = 0;
    stringOffset = 0;
    TTFieldReader f(*this);
    f(format)(count)(stringOffset);
    Clear();
    if (f.Ended())
        return;
    // A record is six 16-bit fields, 12 bytes.
    const auto held = static_cast<uint16_t>(HeldItems(count, 12));
    for (uint16_t i = 0; i < held; ++i) {
        auto* r = new (std::nothrow) TTNameRecord;
        if (!r) {
            error = kTTErrMemory;
            return;
        }
        r->platformID = ReadU16();
        r->encodingID = ReadU16();
        r->languageID = ReadU16();
        r->nameID = ReadU16();
        r->length = ReadU16();
        r->offset = ReadU16();
        // Tested only after all six fields are read, so that skipping a record leaves the position
        // at the next one.
        if (r->platformID > 16) {
            delete r;
            continue;
        }
        AddChild(r);
    }
    if (error)
        return;
    // A stringOffset at or past the table's end leaves no storage; then only records with both
    // offset and length 0 survive the check below.
    const uint32_t storageLen = stringOffset < fileLength ? fileLength - stringOffset : 0;
    std::vector<uint8_t> storage;
    if (storageLen > 0) {
        // The offset counts from the start of the table, not from the end of the records.
        InSeek(start + stringOffset);
        if (!Alloc(storage, storageLen) || !Need(storageLen) || !ReadBytes(storage.data(), storageLen))
            return;
    }
    // Runs backwards so that removing a record does not shift those still to be visited.
    for (int32_t i = GetChildCount() - 1; i >= 0; --i) {
        TTNameRecord* r = GetRecord(i);
        // The sum is made in 32 bits: offset 65,000 plus length 1,000 is 66,000, which in 16 bits
        // would shrink to 464 and seem to fit.
        if (static_cast<uint32_t>(r->offset) + r->length > storageLen)
            RemoveChild(i);
        else
            r->SetFileBytes(storage.data() + r->offset, r->length);
    }
}

void nameTABLE::Write()
{
    if (!BeginWrite())
        return;
    // The format wants records ordered by these four ids. The children themselves are reordered,
    // so an index taken before a Write may name another record afterwards; records with equal keys
    // keep their order.
    std::stable_sort(children.begin(), children.end(), [](TTObject* a, TTObject* b) {
        auto* x = static_cast<TTNameRecord*>(a);
        auto* y = static_cast<TTNameRecord*>(b);
        if (x->platformID != y->platformID)
            return x->platformID < y->platformID;
        if (x->encodingID != y->encodingID)
            return x->encodingID < y->encodingID;
        if (x->languageID != y->languageID)
            return x->languageID < y->languageID;
        return x->nameID < y->nameID;
    });
    uint32_t count = static_cast<uint32_t>(GetChildCount());
    std::vector<uint8_t> storage;
    std::vector<std::pair<uint16_t, uint16_t>> placed;
    for (uint32_t i = 0; i < count; ++i) {
        TTNameRecord* r = GetRecord(static_cast<int32_t>(i));
        // Every record gets its own copy of its string, even when the texts are equal.
        size_t at = storage.size();
        if (r->IsWidePrimary()) {
            for (char16_t c : r->Wide()) {
                storage.push_back(static_cast<uint8_t>(c >> 8));
                storage.push_back(static_cast<uint8_t>(c));
            }
        } else {
            storage.insert(storage.end(), r->Narrow().begin(), r->Narrow().end());
        }
        size_t len = storage.size() - at;
        // Checked before any header field is written. The last term is the size of header and
        // records, which stringOffset must hold, so at most 5,460 records fit (6 + 12 * 5,460 =
        // 65,526).
        if (len > 0xFFFF || at > 0xFFFF || 6 + 12ull * count > 0xFFFF) {
            error = kTTErrRange; // offsets and lengths are 16-bit
            return;
        }
        placed.emplace_back(static_cast<uint16_t>(len), static_cast<uint16_t>(at));
    }
    // Six header bytes plus 12 per record; three records put the strings at 42.
    stringOffset = static_cast<uint16_t>(6 + 12 * count);
    WriteU16(format);
    WriteU16(static_cast<uint16_t>(count));
    WriteU16(stringOffset);
    for (uint32_t i = 0; i < count; ++i) {
        TTNameRecord* r = GetRecord(static_cast<int32_t>(i));
        // The records take on their new place, so length and offset match what is written.
        r->length = placed[i].first;
        r->offset = placed[i].second;
        WriteU16(r->platformID);
        WriteU16(r->encodingID);
        WriteU16(r->languageID);
        WriteU16(r->nameID);
        WriteU16(r->length);
        WriteU16(r->offset);
    }
    WriteBytes(storage.data(), static_cast<uint32_t>(storage.size()));
}

const char* nameTABLE::GetString(uint16_t nameID, uint16_t platformID) const
{
    return FindString(-1, nameID, platformID);
}

// A negative languageID accepts any language, which is how GetString uses it. Returns null when
// nothing matches; otherwise the pointer leads into the record and lasts only until its text
// changes or it is removed.
const char* nameTABLE::FindString(int32_t languageID, uint16_t nameID, uint16_t platformID) const
{
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        TTNameRecord* r = GetRecord(i);
        if (r && r->nameID == nameID && r->platformID == platformID &&
            (languageID < 0 || r->languageID == languageID))
            return r->GetText();
    }
    return nullptr;
}

const char16_t* nameTABLE::GetWideString(uint16_t nameID, uint16_t platformID) const
{
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        TTNameRecord* r = GetRecord(i);
        if (r && r->nameID == nameID && r->platformID == platformID)
            return r->GetWideText();
    }
    return nullptr;
}

TTNameRecord* nameTABLE::FindRecord(uint16_t p, uint16_t e, uint16_t l, uint16_t n) const
{
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        TTNameRecord* r = GetRecord(i);
        if (r && r->platformID == p && r->encodingID == e && r->languageID == l && r->nameID == n)
            return r;
    }
    return nullptr;
}

// Adds the copy even when a record with the same four ids exists; AddOrReplaceRecord is the one
// that checks.
TTNameRecord* nameTABLE::AddRecordCopy(const TTNameRecord& record)
{
    auto* r = dynamic_cast<TTNameRecord*>(record.Clone());
    if (!r) {
        error = kTTErrMemory;
        return nullptr;
    }
    AddChild(r);
    state = kTTStateEdited;
    return r;
}

TTNameRecord* nameTABLE::AddOrReplaceRecord(const TTNameRecord& record)
{
    TTNameRecord* r = FindRecord(record.platformID, record.encodingID, record.languageID, record.nameID);
    state = kTTStateEdited;
    // An existing record is changed in place, so pointers to it stay good. When the caller passes
    // the table's own record, it is returned untouched.
    if (r && r != &record) {
        // The wide text is preferred because the 8-bit one may have lost characters. It is null
        // only for a record that was never given text.
        if (record.GetWideText())
            r->SetWideText(record.Wide());
        else
            r->SetText(record.GetText());
        return r;
    }
    if (r)
        return r;
    return AddRecordCopy(record);
}

// A negative argument matches any value: (3, -1, -1, 1) removes name id 1 of platform 3 in all
// encodings and languages, and four negatives remove every record.
void nameTABLE::RemoveRecords(int32_t p, int32_t e, int32_t l, int32_t n)
{
    for (int32_t i = GetChildCount() - 1; i >= 0; --i) {
        TTNameRecord* r = GetRecord(i);
        if (r && (p < 0 || r->platformID == p) && (e < 0 || r->encodingID == e) && (l < 0 || r->languageID == l) &&
            (n < 0 || r->nameID == n))
            RemoveChild(i);
    }
    state = kTTStateEdited;
}
