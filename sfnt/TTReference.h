/*
 * Declares the record types of fixed font reference tables and the searches over them. A table is
 * reached through an accessor that takes an index and returns a record pointer; the templates walk
 * it from 0 until the accessor returns null, so no table size is passed. They see a record through
 * its TTRecordKey and TTRecordName overloads, which lets one search serve tags, numeric ids and
 * vendor ids. The Panose, Unicode range, platform and language records have no such overloads and
 * cannot go through these templates.
 */
#pragma once
// Fixed reference tables about sfnt fonts and the lookups over them.
#include <cstdint>
#include <string>

struct TTKnownTableEntry {
    uint32_t tag;
    const char* description;
};
struct TTKeyNameEntry {
    int32_t key;
    const char* name;
};
struct TTFamilyClassEntry {
    // Class 8 with subclass 1 is stored as 0x0801, which is 2049.
    uint16_t key; // class in the high byte, subclass in the low byte, binary
    uint16_t zero;
    const char* name;
};
struct TTPanoseEntry {
    const char* category;
    const char* values[16];
};
struct TTUnicodeRangeEntry {
    int16_t bit;
    uint32_t first;
    uint32_t last;
    const char* name;
};
struct TTCodePageRangeEntry {
    uint32_t codePage;
    const char* name;
};
struct TTVendorEntry {
    const char* id;
    const char* name;
};
struct TTPlatformEncodingEntry {
    uint16_t platformID;
    uint16_t encodingID;
    // The format cmapTABLE::GetSubtableForRecord gives a subtable it creates for this pair.
    uint16_t format;
    const char* platformName;
    const char* encodingName;
};
struct TTLanguageEntry {
    uint16_t platformID;
    uint16_t languageID;
    const char* platformName;
    const char* languageName;
};

constexpr int kKnownTableCount = 31;

void InitKnownTableTags();
const TTKnownTableEntry* GetKnownTableEntry(int index);
const TTKeyNameEntry* GetWeightClassEntry(int index);
const TTKeyNameEntry* GetWidthClassEntry(int index);
const TTFamilyClassEntry* GetFamilyClassEntry(int index);
const TTPanoseEntry* GetPanoseEntry(int index);
const TTUnicodeRangeEntry* GetUnicodeRangeEntry(int index);
const TTCodePageRangeEntry* GetCodePageRangeEntry(int index);
const TTVendorEntry* GetVendorEntry(int index);
const TTPlatformEncodingEntry* GetPlatformEncodingEntry(int index);
const TTLanguageEntry* GetLanguageEntry(int index);
const TTKeyNameEntry* GetNameIdEntry(int index);

// Keys and names of the records with a {key, name} form.
inline int64_t TTRecordKey(const TTKnownTableEntry& e) { return e.tag; }
// The 64-bit result holds signed 32-bit keys and unsigned 32-bit tags alike without changing their
// value.
inline int64_t TTRecordKey(const TTKeyNameEntry& e) { return e.key; }
inline int64_t TTRecordKey(const TTFamilyClassEntry& e) { return e.key; }
inline int64_t TTRecordKey(const TTCodePageRangeEntry& e) { return e.codePage; }
int64_t TTRecordKey(const TTVendorEntry& e);
inline const char* TTRecordName(const TTKnownTableEntry& e) { return e.description; }
inline const char* TTRecordName(const TTKeyNameEntry& e) { return e.name; }
inline const char* TTRecordName(const TTFamilyClassEntry& e) { return e.name; }
inline const char* TTRecordName(const TTCodePageRangeEntry& e) { return e.name; }
inline const char* TTRecordName(const TTVendorEntry& e) { return e.name; }
bool TTEqualNoCase(const char* a, const char* b);

// Linear search; with duplicate keys the lowest index is returned. The accessor must return null
// past its last record, since nothing else ends the loop.
template <class R>
int FindKeyIndex(int64_t key, const R* (*accessor)(int))
{
    for (int i = 0;; ++i) {
        const R* r = accessor(i);
        if (!r)
            return -1;
        if (TTRecordKey(*r) == key)
            return i;
    }
}

// An index without a record gives an empty name and sets the key to 0, so a key of 0 alone does
// not tell a missing record from one keyed 0.
template <class R>
std::string GetEntryName(int index, const R* (*accessor)(int), int64_t* key = nullptr)
{
    const R* r = accessor(index);
    if (key)
        *key = r ? TTRecordKey(*r) : 0;
    return r ? TTRecordName(*r) : "";
}

template <class R>
int FindNameIndex(const char* name, const R* (*accessor)(int))
{
    for (int i = 0;; ++i) {
        const R* r = accessor(i);
        if (!r)
            return -1;
        if (TTEqualNoCase(TTRecordName(*r), name))
            return i;
    }
}

template <class R>
std::string GetNameForKey(int64_t key, const R* (*accessor)(int))
{
    int i = FindKeyIndex(key, accessor);
    return i < 0 ? "" : TTRecordName(*accessor(i));
}

// Returns 0 for an unknown name, the same value as for a record keyed 0. Call FindNameIndex where
// the two must be told apart.
template <class R>
int64_t GetKeyForName(const char* name, const R* (*accessor)(int))
{
    int i = FindNameIndex(name, accessor);
    return i < 0 ? 0 : TTRecordKey(*accessor(i));
}

int FindUnicodeRangeByName(const char* name);
// Callers treat a negative result as no match.
int FindPlatformEncoding(uint16_t platformID, uint16_t encodingID);
int FindLanguage(uint16_t platformID, uint16_t languageID);
// The code page 1252 table as the library keeps it (no euro sign).
uint16_t CodePage1252Entry(int byte);
int CodePage1252Index(uint32_t codePoint);

// Text conversions used by the naming table: Windows-1252 and Mac Roman.
uint16_t Windows1252ToUnicode(uint8_t byte);
int UnicodeToWindows1252(uint16_t unit); // -1 when not representable
uint16_t MacRomanToUnicode(uint8_t byte);
int UnicodeToMacRoman(uint16_t unit);

// The standard order of the 258 glyph names of the post table (format 1).
const char* GetStandardGlyphName(int index);
int FindStandardGlyphName(const char* name);
constexpr int kStandardGlyphCount = 258;
