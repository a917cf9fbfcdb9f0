/*
 * Sets up and tears down a font and gives the rest of the class its basic access to glyphs, slots,
 * random numbers and host callbacks. Slot values live in a map that grows on writing and may be
 * shorter than the slot list, whose end is kept apart in lastSlot; the two must be changed
 * together.
 */
#include "outline/font/FONT.h"

#include <chrono>
#include <cstring>
#include <random>
#include <strings.h>

#include "outline/engine/GLYPH.h"
#include "outline/engine/HINTDATA.h"
#include "outline/font/PostScriptEncodings.h"

OutlineFontSettings& FontSettings()
{
    static OutlineFontSettings settings;
    return settings;
}

FONT::FONT(int32_t createEncoding)
{
    std::minstd_rand engine(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    // The lambda owns its copy of the engine and is mutable so that the state advances from call
    // to call.
    random_ = [engine]() mutable { return static_cast<int32_t>(engine() % 32768u); };
    tt.SetDefaults(info.unitsPerEm);
    InitMasterValues();
    if (createEncoding) {
        encoding = std::make_unique<ENCODING>();
        // No real mode, so the switch to 1 below counts as a change and fills in the names.
        codePageMode = -1;
        SetCodePageEncoding(1);
    } else {
        codePageMode = 1;
    }
    modified = 0;
}

FONT::~FONT()
{
    for (int32_t i = 0; i < GetGlyphCount(); ++i) {
        // The host hears of the deletion while the glyph still exists and its index is still
        // valid.
        Notify(kGlyphDeleted, i);
        delete glyphs[static_cast<size_t>(i)];
        glyphs[static_cast<size_t>(i)] = nullptr;
    }
}

void FONT::Notify(int32_t code, intptr_t argument)
{
    if (notify_)
        notify_(code, this, argument);
}

void FONT::OnGlyphDeleted(int32_t index) { Notify(kGlyphDeleted, index); }

void FONT::OnGlyphsRenumbered(const int32_t* table) { Notify(kGlyphsRenumbered, reinterpret_cast<intptr_t>(table)); }

void FONT::OnGlyphMoved(int32_t oldIndex, int32_t newIndex)
{
    // The pair lives on the stack: a host must copy the two indexes if it needs them after the
    // callback returns.
    int32_t pair[2] = {oldIndex, newIndex};
    Notify(kGlyphMoved, reinterpret_cast<intptr_t>(pair));
}

int32_t FONT::SetEncodingByName(const char* name)
{
    codePageMode = 1;
    static const struct
    {
        const char* name;
        int32_t mode;
        PostScriptEncoding encoding;
    } known[] = {{"StandardEncoding", 1, PostScriptEncoding::kStandard},
                 {"SymbolEncoding", 7, PostScriptEncoding::kSymbol},
                 {"ISOLatin1Encoding", 3, PostScriptEncoding::kISOLatin1}};
    int32_t result = 1;
    for (const auto& k : known) {
        result = name ? strcasecmp(name, k.name) : 1;
        if (result != 0)
            continue;
        // The slots take the names the encoding gives them; a code-page
        // switch would give them the default code page's names, or none
        // at all for StandardEncoding, the mode being 1 already.
        codePageMode = k.mode;
        if (!encoding)
            encoding = std::make_unique<ENCODING>();
        encoding->Clear();
        const char* const* names = PostScriptEncodingNames(k.encoding);
        for (int32_t slot = 0; slot < 256; ++slot)
            if (names[slot] != nullptr)
                encoding->SetName(slot, names[slot]);
        // Codes are derived from names, so UpdateCodes has to follow once all slots are named.
        encoding->NameEmptySlots();
        encoding->UpdateCodes();
        return 1;
    }
    return result;
}

void FONT::SetModified(int32_t value)
{
    const int32_t before = modified;
    modified = value;
    // The callback runs after the new value is stored, and only on a real change, so setting the
    // same value again is silent.
    if (onModified_ && before != value)
        onModified_(this);
}

void FONT::SetCallbacks(NotifyCallback notify, ModifiedCallback onModified)
{
    notify_ = notify;
    onModified_ = onModified;
}

GLYPH* FONT::GetGlyph(int32_t i) const
{
    return i >= 0 && i < GetGlyphCount() ? glyphs[static_cast<size_t>(i)] : nullptr;
}

int32_t FONT::Random()
{
    const int32_t r = random_ ? random_() : 0;
    // A host's own source may leave the promised range, so its result is clamped.
    return r < 0 ? 0 : r > 32767 ? 32767 : r;
}

// Writing slot 300 of a 256-cell map grows it to 301 cells. The reference lasts only until the map
// next changes size.
uint32_t& FONT::SlotCell(int32_t slot)
{
    if (slot < 0)
        slot = 0;
    if (static_cast<size_t>(slot) >= slotMap.size())
        slotMap.resize(static_cast<size_t>(slot) + 1, 0xFFFFFFFFu);
    return slotMap[static_cast<size_t>(slot)];
}

uint32_t FONT::GetSlotValue(int32_t slot) const
{
    if (slot < 0 || static_cast<size_t>(slot) >= slotMap.size())
        return 0xFFFFFFFFu;
    return slotMap[static_cast<size_t>(slot)];
}

void FONT::AppendTailSlot(uint32_t value)
{
    ++lastSlot;
    SlotCell(lastSlot) = value;
}

// Later slots move down by one. A slot beyond the stored cells has nothing to erase, yet still
// shortens the list.
void FONT::RemoveSlotAt(int32_t slot)
{
    if (slot < 0 || slot > lastSlot)
        return;
    if (static_cast<size_t>(slot) < slotMap.size())
        slotMap.erase(slotMap.begin() + slot);
    --lastSlot;
}

// Starts as the identity, entry i holding i, with one entry per glyph at this moment.
void FONT::ResetRenumberTable()
{
    renumberTable.resize(glyphs.size());
    for (size_t i = 0; i < renumberTable.size(); ++i)
        renumberTable[i] = static_cast<int32_t>(i);
    renumbering = true;
}

int32_t FONT::AppendGlyph(GLYPH* glyph)
{
    glyphs.push_back(glyph);
    return GetGlyphCount() - 1;
}

int32_t CompareShortLex(const char* a, const char* b)
{
    if (!a || !b)
        return a ? 1 : b ? -1 : 0;
    const size_t la = std::strlen(a), lb = std::strlen(b);
    // Length decides before spelling: "z" comes before "aa", and strcmp only orders names of equal
    // length.
    if (la != lb)
        return la < lb ? -1 : 1;
    return std::strcmp(a, b);
}
