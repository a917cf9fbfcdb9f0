/*
 * Holds the TrueType settings of a font apart from its outlines: metrics, name and cmap entries,
 * stems, zones, hinting programs and pixel size lists. SetDefaults fills them for a given em,
 * CopyFrom takes over groups of them chosen by flag bits, and two methods change the em and
 * rescale the lengths. WriteValues and ReadValues exchange much of this state as tagged values,
 * and the triples travel in a block of their own. Names are kept as 16-bit text and pass through
 * backslash escapes whose length depends on the platform, so a record's platform must be set
 * before its text.
 */
#include "outline/font/TTINFO.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/TextUtilities.h"
#include "outline/engine/BYTESTREAM.h"
#include "sfnt/headTABLE.h"

namespace
{

// Exact halves go towards minus infinity: 2.5 gives 2 and -2.5 gives -3, while 2.6 gives 3. The
// result has to fit 32 bits.
int32_t RoundHalfDown(double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); }

// For a positive width, the smallest whole size s at which width * s / units reaches k + 1.5. With
// 2048 units and width 100, k = 0 gives 30.72, so 31, and k = 1 gives 51.2, so 52.
int16_t Threshold(uint16_t units, int32_t k, int16_t width)
{
    // Zero would divide by zero; the 0 returned also marks a threshold as unset for SetWidth.
    if (width == 0)
        return 0;
    return static_cast<int16_t>(static_cast<int32_t>(std::ceil(units * (2.0 * k + 3) / (2.0 * width))));
}

// A character of an escape as a hexadecimal digit; 0 for any other.
int32_t EscapeDigit(uint32_t c)
{
    // The range test comes before the cast because narrowing would turn 0x0141 into 'A' and read
    // it as the digit 10.
    const int d = c < 0x80 ? HexDigit(static_cast<char>(c)) : -1;
    return d < 0 ? 0 : d;
}

// Decodes an escaped text of n characters read through at(i).
template <typename F>
std::vector<uint16_t> Unescape(size_t n, F at, int16_t platform)
{
    // Platform 1 uses two digits, the others four. Read for platform 1, "\00E9" becomes a zero
    // character followed by the plain letters E and 9.
    const size_t digits = platform == 1 ? 2 : 4;
    std::vector<uint16_t> out;
    for (size_t i = 0; i < n;) {
        const uint32_t c = at(i);
        if (c != '\\') {
            out.push_back(static_cast<uint16_t>(c));
            ++i;
            continue;
        }
        // Tested before the length check below, so a doubled backslash at the very end of the text
        // still gives one backslash.
        if (i + 1 < n && at(i + 1) == '\\') {
            out.push_back('\\');
            i += 2;
            continue;
        }
        // An incomplete escape ends the decoding and is dropped. With four digits, "\00E9" has n =
        // 5 and passes at i = 0, but "\00E" has n = 4 and stops.
        if (i + digits >= n) // fewer characters left than an escape needs
            break;
        uint32_t v = 0;
        for (size_t k = 1; k <= digits; ++k)
            v = v * 16 + static_cast<uint32_t>(EscapeDigit(at(i + k)));
        out.push_back(static_cast<uint16_t>(v));
        i += digits + 1;
    }
    return out;
}

// Ascending sizes, each small enough for the single byte that WriteValues gives it.
const uint8_t kPixelSizes[] = {9, 10, 11, 12, 13, 15, 16, 17, 19, 21, 24, 27, 29, 32, 33, 37, 42, 46, 50, 54, 58, 67, 75};

// The readers and writers below do not test each access; they ask the stream once at the end and
// return this as their result.
bool Ok(const BYTESTREAM& s) { return !s.IsPastEnd(); }

} // namespace

STEM::STEM(int16_t w, uint16_t unitsPerEm)
{
    width = w;
    for (int32_t k = 0; k < 5; ++k)
        thresholds[static_cast<size_t>(k)] = Threshold(unitsPerEm, k, w);
}

// Fills in just the thresholds that are still 0, so values set by hand survive a new width.
// Thresholds computed for an earlier width survive too; constructing a new STEM computes all five
// afresh.
void STEM::SetWidth(int16_t w, uint16_t unitsPerEm)
{
    width = w;
    for (int32_t k = 0; k < 5; ++k)
        if (thresholds[static_cast<size_t>(k)] == 0)
            thresholds[static_cast<size_t>(k)] = Threshold(unitsPerEm, k, w);
}

int32_t STEM::Equals(const STEM& o) const
{
    return width == o.width && flags == o.flags && thresholds == o.thresholds && name == o.name;
}

// A top below the bottom is kept as a negative width, which SameSpan understands.
void ZONE::Set(int16_t bottom, int16_t top)
{
    position = bottom;
    width = static_cast<int16_t>(top - bottom);
    name.clear();
}

// Compares spans whichever edge they start from: position 20 with width -20 covers the same span
// as position 0 with width 20. Less and Greater do not normalise in this way, so they still order
// those two.
int32_t ZONE::SameSpan(const ZONE& o) const
{
    return (position == o.position && width == o.width) ||
           (position == o.position + o.width && width == -o.width);
}

int32_t ZONE::Less(const ZONE& o) const { return position < o.position || (position == o.position && width < o.width); }

int32_t ZONE::Greater(const ZONE& o) const { return position > o.position || (position == o.position && width > o.width); }

// Not a three-way comparison: 1 means a belongs after b, and 0 covers both equal and before.
int32_t CompareZoneDeltas(const ZONEDELTA& a, const ZONEDELTA& b)
{
    return a.zone > b.zone || (a.zone == b.zone && a.ppem > b.ppem) ? 1 : 0;
}

// A negative platform, encoding or language matches whatever the record holds, but the name id has
// no such wildcard.
int32_t NAMERECORD::Matches(int32_t platform, int32_t encoding, int32_t language, int32_t id) const
{
    return nameId == id && (platform < 0 || platform == platformId) && (encoding < 0 || encoding == encodingId) &&
           (language < 0 || language == languageId);
}

int32_t NAMERECORD::Equals(const NAMERECORD& o) const
{
    return nameId == o.nameId && platformId == o.platformId && encodingId == o.encodingId &&
           languageId == o.languageId && text == o.text;
}

// Decodes with the record's current platformId, so changing the platform afterwards does not
// reinterpret the text. Null leaves the text empty.
void NAMERECORD::SetText(const uint16_t* escaped)
{
    text.clear();
    if (!escaped)
        return;
    size_t n = 0;
    while (escaped[n])
        ++n;
    text = Unescape(n, [&](size_t i) { return static_cast<uint32_t>(escaped[i]); }, platformId);
}

void NAMERECORD::SetTextFromBytes(const char* escaped)
{
    text.clear();
    if (!escaped)
        return;
    const size_t n = std::strlen(escaped);
    // Going through uint8_t keeps byte 0xE9 as 0x00E9; a signed char would be extended and stored
    // as 0xFFE9.
    text = Unescape(n, [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(escaped[i])); }, platformId);
}

void NAMERECORD::GetText(uint16_t* buffer, int32_t capacity) const
{
    if (!buffer || capacity <= 0)
        return;
    // The capacity counts the terminating zero, so longer text is cut to capacity - 1 characters.
    const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    buffer[n] = 0;
}

// Returns the length of the escaped form, and with write 0 does nothing else, so it can serve for
// measuring. A backslash is written as a numeric escape, "\5C" or "\005C", which Unescape reads
// back. Platform 1 keeps the low byte alone.
int32_t NAMERECORD::AppendEscaped(std::string* out, uint16_t c, int32_t write) const
{
    char buf[8];
    if (c < 128 && c != '\\') {
        buf[0] = static_cast<char>(c);
        buf[1] = 0;
    } else if (platformId == 1) {
        std::snprintf(buf, sizeof buf, "\\%.2X", c & 0xFFu);
    } else {
        std::snprintf(buf, sizeof buf, "\\%.4X", static_cast<unsigned>(c));
    }
    if (write && out)
        *out += buf;
    return static_cast<int32_t>(std::strlen(buf));
}

int32_t NAMERECORD::GetEscapedText(char* buffer, int32_t size) const
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    // Six bytes are the longest escape, five characters, plus the terminating zero.
    if (text.empty() || size < 6)
        return 0;
    std::string out;
    for (uint16_t c : text) {
        // Leaves room for a full escape before each append. With size 10 the loop goes on while at
        // most 4 characters are written, so it ends with at most 9 and the zero. Plain text
        // therefore stops at 5 characters, short of the buffer's end.
        if (c == 0 || static_cast<int32_t>(out.size()) >= size - 5)
            break;
        AppendEscaped(&out, c, 1);
    }
    std::memcpy(buffer, out.c_str(), out.size() + 1);
    return static_cast<int32_t>(out.size());
}

int32_t CMAPENTRY::Matches(int32_t platform, int32_t encoding, int32_t language, int32_t sourceKind) const
{
    return kind == sourceKind && (platform < 0 || platform == platformId) &&
           (encoding < 0 || encoding == encodingId) && (language < 0 || language == languageId);
}

int32_t CMAPENTRY::Equals(const CMAPENTRY& o) const
{
    return kind == o.kind && platformId == o.platformId && encodingId == o.encodingId &&
           languageId == o.languageId && encodingName == o.encodingName;
}

void CMAPENTRY::GetCaption(char* buffer, int32_t size) const
{
    if (!buffer || size <= 0)
        return;
    // The encoding name is shown for kind 1 alone; a kind other than 0, 1 or 2 leaves the buffer
    // untouched.
    const char* text = kind == 0 ? "[Unicode]" : kind == 1 ? encodingName.c_str() : kind == 2 ? "[Font window]" : nullptr;
    if (!text)
        return;
    std::strncpy(buffer, text, static_cast<size_t>(size));
}

// Replaces the bytes and resets the flags but keeps the tag, which Clear resets as well.
void TABLEDATA::Init(const uint8_t* bytes, int32_t size)
{
    flags = 0;
    if (bytes && size > 0)
        data.assign(bytes, bytes + size);
    else
        data.clear();
}

void TABLEDATA::Clear()
{
    tag = 0;
    data.clear();
    flags = 0;
}

// Reads 8 bytes for each value, lowest byte first, and builds the number by shifts so that the
// byte order of the machine does not matter. The caller must supply 8 * values.size() bytes.
void VALUESET::FromCoordinates(const uint8_t* bytes)
{
    for (size_t i = 0; i < values.size(); ++i) {
        uint64_t bits = 0;
        for (int32_t b = 7; b >= 0; --b)
            bits = (bits << 8) | bytes[8 * i + static_cast<size_t>(b)];
        std::memcpy(&values[i], &bits, sizeof bits);
    }
    name.clear();
}

// Values are stored as whole ten-thousandths: 1.23456 becomes 12346 and Read returns 1.2346.
// Magnitudes beyond about 214748 do not fit the 32-bit integer. No count is written, so both sides
// must agree on the number of values.
int32_t VALUESET::Write(BYTESTREAM& stream) const
{
    stream.PutString(name.substr(0, 31).c_str());
    for (double v : values)
        stream.PutInt(RoundHalfDown(v * 10000.0));
    return Ok(stream);
}

int32_t VALUESET::Read(BYTESTREAM& stream)
{
    char buf[32] = {};
    stream.GetString(buf, 31);
    buf[31] = 0;
    name = buf;
    for (double& v : values)
        v = stream.GetInt() * 0.0001;
    return Ok(stream);
}

int64_t MacTimeOffset() { return static_cast<int64_t>(kMacEpochOffset); }

int64_t MacTimeFromClockSeconds(int64_t seconds) { return seconds + MacTimeOffset(); }

int64_t MacTimeFromClock() { return MacTimeFromClockSeconds(SfntClock::Now()); }

// Zero stands for no date and stays zero instead of becoming a large negative time.
int64_t ClockFromMacTime(int64_t macTime) { return macTime == 0 ? 0 : macTime - MacTimeOffset(); }

// Converts to 16.16 fixed point, so 1.5 gives 98304. The limits are tested while the value is
// still a double, because casting one out of range is undefined; NaN gives 0.
int32_t FixedFromDouble(double x)
{
    if (std::isnan(x))
        return 0;
    const double v = std::ceil(x * 65536.0 - 0.5);
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// An empty list gives 65536. Otherwise the first distance is taken whatever its size, so larger
// results are possible. The subtraction is done in 64 bits because two 32-bit values can lie
// further apart than 32 bits hold.
int32_t NearestDistance(const int32_t* values, int32_t count, int32_t x)
{
    int64_t best = 65536;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t d = std::llabs(static_cast<int64_t>(values[i]) - x);
        if (i == 0 || d < best)
            best = d;
    }
    return static_cast<int32_t>(std::min<int64_t>(best, INT32_MAX));
}

// Widens before negating, so -32768 gives 32768.
int32_t AbsShort(int16_t v) { return v < 0 ? -static_cast<int32_t>(v) : v; }

// Leaves the name records and cmap entries alone; Clear empties those. Lengths are fractions of
// the em cut towards zero: with 2048 units the typographic ascender is 1536, the descender -512
// and os2[0] 1433.
void TTINFO::SetDefaults(uint16_t units)
{
    horizontalStems.clear();
    verticalStems.clear();
    topZones.clear();
    bottomZones.clear();
    zoneDeltas.clear();
    for (auto& p : programs)
        p.clear();
    gaspRanges.clear();
    hintingLimits.fill(0);
    ttFlags = 0x20000;
    unitsPerEm = units;
    extraFlags = 0;
    smallValues = {68, 48, 0, 255};
    const double u = units;
    smallVertical = static_cast<int16_t>(static_cast<int32_t>(u * 0.009));
    lowestRecPpem = 9;
    fontDirectionHint = 2;
    // Equals compares this time, so two objects given defaults in different seconds are unequal.
    created = MacTimeFromClock();
    weightClass = 400;
    widthClass = 5;
    fsType = 0;
    os2 = {static_cast<int32_t>(u * 0.7),  static_cast<int32_t>(u * 0.65), 0, static_cast<int32_t>(u * 0.14),
           static_cast<int32_t>(u * 0.7),  static_cast<int32_t>(u * 0.65), 0, static_cast<int32_t>(u * 0.477),
           static_cast<int32_t>(u * 0.05), static_cast<int32_t>(u * 0.25), 0};
    codePageRanges.fill(0);
    unicodeRanges.fill(0);
    panose.fill(0);
    typoAscender = static_cast<int32_t>(u * 0.75);
    typoDescender = static_cast<int32_t>(u * -0.25);
    typoLineGap = 0;
    ascender = static_cast<int16_t>(typoAscender);
    descender = static_cast<int16_t>(typoDescender);
    lineGap = 0;
    macStyle = 0;
    scaledValue = 0;
    extraValue = 0;
    winAscent = 0;
    winDescent = 0;
    intList.clear();
    pixelSizes.assign(std::begin(kPixelSizes), std::end(kPixelSizes));
    pixelSizesCopy = pixelSizes;
    triples.clear();
}

// Groups whose bit is missing get the defaults of a 2048-unit font, not the values held before.
// Bit 0x80 copies lengths but bit 0x100 carries unitsPerEm, so a source with another em needs both
// for its lengths to keep their meaning.
void TTINFO::CopyFrom(const TTINFO& o, int32_t flags)
{
    if (&o == this)
        return;
    const TTINFO source = o;
    Clear();
    nameRecords.clear();
    cmapEntries.clear();
    // Has to follow Clear, which empties the pixel size lists that this fills again. An empty
    // source list under bit 0x10 leaves these defaults standing.
    SetDefaults(2048);
    if (flags & 1) {
        horizontalStems = source.horizontalStems;
        verticalStems = source.verticalStems;
        topZones = source.topZones;
        bottomZones = source.bottomZones;
        zoneDeltas = source.zoneDeltas;
        smallValues = source.smallValues;
    }
    if (flags & 2) {
        programs = source.programs;
        gaspRanges = source.gaspRanges;
        hintingLimits = source.hintingLimits;
    }
    if (flags & 4)
        nameRecords = source.nameRecords;
    if (flags & 8)
        cmapEntries = source.cmapEntries;
    if (flags & 0x10) {
        if (!source.pixelSizes.empty())
            pixelSizes = source.pixelSizes;
        if (!source.pixelSizesCopy.empty())
            pixelSizesCopy = source.pixelSizesCopy;
    }
    if ((flags & 0x20) && !source.triples.empty())
        triples = source.triples;
    if ((flags & 0x40) && !source.intList.empty())
        intList = source.intList;
    if (flags & 0x80) {
        smallVertical = source.smallVertical;
        ascender = source.ascender;
        descender = source.descender;
        lineGap = source.lineGap;
        weightClass = source.weightClass;
        widthClass = source.widthClass;
        fsType = source.fsType;
        // The first ten entries are the ones scaled with the em; os2[10] travels with bit 0x100.
        std::copy(source.os2.begin(), source.os2.begin() + 10, os2.begin());
        typoAscender = source.typoAscender;
        typoDescender = source.typoDescender;
        typoLineGap = source.typoLineGap;
        scaledValue = source.scaledValue;
        extraValue = source.extraValue;
        winAscent = source.winAscent;
        winDescent = source.winDescent;
    }
    if (flags & 0x100) {
        created = source.created;
        macStyle = source.macStyle;
        os2[10] = source.os2[10];
        panose = source.panose;
        codePageRanges = source.codePageRanges;
        unicodeRanges = source.unicodeRanges;
        ttFlags = source.ttFlags;
        unitsPerEm = source.unitsPerEm;
        extraFlags = source.extraFlags;
        lowestRecPpem = source.lowestRecPpem;
        fontDirectionHint = source.fontDirectionHint;
    }
}

// Replaces the first matching record or appends one, and returns its index. Negative ids act as
// wildcards in the search, so they can replace a record whose ids differ.
int32_t TTINFO::SetNameRecord(int16_t platform, int16_t encoding, int16_t language, int16_t nameId, const char* text)
{
    NAMERECORD r;
    r.platformId = platform;
    r.encodingId = encoding;
    r.languageId = language;
    r.nameId = nameId;
    r.SetTextFromBytes(text);
    const int32_t at = FindNameRecord(platform, encoding, language, nameId);
    if (at < 0) {
        nameRecords.push_back(std::move(r));
        return static_cast<int32_t>(nameRecords.size()) - 1;
    }
    nameRecords[static_cast<size_t>(at)] = std::move(r);
    return at;
}

int32_t TTINFO::SetUnitsPerEm(uint16_t units)
{
    // Unchanged units return early, which keeps the programs and triples that a real change drops.
    if (units == unitsPerEm)
        return 0;
    const double ratio = unitsPerEm ? static_cast<double>(units) / unitsPerEm : 1.0;
    unitsPerEm = units;
    // From 1000 to 2048 units the ratio is 2.048, so 750 becomes 1536. An em of 0 gives ratio 1
    // and leaves the lengths as they are.
    auto scale = [ratio](int32_t v) { return RoundHalfDown(v * ratio); };
    for (size_t i = 0; i < 10; ++i)
        os2[i] = scale(os2[i]);
    typoAscender = scale(typoAscender);
    typoDescender = scale(typoDescender);
    typoLineGap = scale(typoLineGap);
    scaledValue = scale(scaledValue);
    winAscent = static_cast<uint16_t>(scale(winAscent));
    winDescent = static_cast<uint16_t>(scale(winDescent));
    for (auto& p : programs)
        p.clear();
    triples.clear();
    return 0;
}

// Unlike SetUnitsPerEm this has no early return: even with equal units the programs, limits, extra
// flags, smallest size and direction hint are reset.
void TTINFO::RescaleAndResetHinting(uint16_t units)
{
    for (auto& p : programs)
        p.clear();
    hintingLimits.fill(0);
    // Must be computed before unitsPerEm is overwritten below, otherwise the ratio would be 1.
    const double ratio = unitsPerEm ? static_cast<double>(units) / unitsPerEm : 1.0;
    auto scale = [ratio](int32_t v) { return RoundHalfDown(v * ratio); };
    for (size_t i = 0; i < 10; ++i)
        os2[i] = scale(os2[i]);
    typoAscender = scale(typoAscender);
    typoDescender = scale(typoDescender);
    typoLineGap = scale(typoLineGap);
    ascender = static_cast<int16_t>(scale(ascender));
    descender = static_cast<int16_t>(scale(descender));
    lineGap = static_cast<int16_t>(scale(lineGap));
    scaledValue = scale(scaledValue);
    winAscent = static_cast<uint16_t>(scale(winAscent));
    winDescent = static_cast<uint16_t>(scale(winDescent));
    extraFlags = 0;
    unitsPerEm = units;
    lowestRecPpem = 9;
    fontDirectionHint = 2;
}

int32_t TTINFO::HasHinting() const
{
    for (const auto& p : programs)
        if (!p.empty())
            return 1;
    // The first limit counts when positive, the others listed when nonzero; hintingLimits[2] alone
    // does not count as hinting.
    if (hintingLimits[0] > 0 || hintingLimits[1] || hintingLimits[3] || hintingLimits[4] || hintingLimits[5])
        return 1;
    return triples.empty() ? 0 : 1;
}

// Returns 1 when this font can go with the other's hinting. Without hinting of its own it takes
// over the other's; with its own it changes nothing and just checks that the two agree. Both need
// the same em.
int32_t TTINFO::AdoptHinting(const TTINFO* other)
{
    if (!other || other->unitsPerEm != unitsPerEm)
        return 0;
    const bool own = !programs[0].empty() || !programs[1].empty() || !programs[2].empty() || hintingLimits[3] ||
                     hintingLimits[4];
    if (own) {
        if (programs[0].size() != other->programs[0].size() || hintingLimits != other->hintingLimits)
            return 0;
        for (size_t b = 0; b < 3; ++b) {
            const auto& mine = programs[b];
            const auto& theirs = other->programs[b];
            if (mine.empty() || theirs.empty())
                continue;
            // Each program must be a prefix of the other's: 40 bytes agree with 60 that begin with
            // the same 40. Program 0 must also have the same size, so it has to be identical.
            if (theirs.size() < mine.size() || !std::equal(mine.begin(), mine.end(), theirs.begin()))
                return 0;
        }
        return 1;
    }
    for (size_t b = 0; b < 3; ++b)
        if (!other->programs[b].empty())
            programs[b] = other->programs[b];
    pixelSizes.clear();
    hintingLimits = other->hintingLimits;
    smallValues = other->smallValues;
    return 1;
}

// Lists are compared position by position, so the same records in another order make the objects
// unequal.
int32_t TTINFO::Equals(const TTINFO& o) const
{
    auto listsEqual = [](const auto& a, const auto& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!a[i].Equals(b[i]))
                return false;
        return true;
    };
    if (!listsEqual(nameRecords, o.nameRecords) || !listsEqual(cmapEntries, o.cmapEntries) || programs != o.programs ||
        gaspRanges != o.gaspRanges || pixelSizes != o.pixelSizes || intList != o.intList || triples != o.triples ||
        !listsEqual(horizontalStems, o.horizontalStems) || !listsEqual(verticalStems, o.verticalStems) ||
        !listsEqual(topZones, o.topZones) || !listsEqual(bottomZones, o.bottomZones))
        return 0;
    if (zoneDeltas.size() != o.zoneDeltas.size())
        return 0;
    for (size_t i = 0; i < zoneDeltas.size(); ++i)
        if (zoneDeltas[i].zone != o.zoneDeltas[i].zone || zoneDeltas[i].ppem != o.zoneDeltas[i].ppem)
            return 0;
    return hintingLimits == o.hintingLimits && smallValues == o.smallValues && smallVertical == o.smallVertical &&
           ascender == o.ascender && descender == o.descender && lineGap == o.lineGap &&
           macStyle == o.macStyle && weightClass == o.weightClass &&
           widthClass == o.widthClass && fsType == o.fsType && os2 == o.os2 && typoAscender == o.typoAscender &&
           typoDescender == o.typoDescender && typoLineGap == o.typoLineGap && scaledValue == o.scaledValue &&
           extraValue == o.extraValue && winAscent == o.winAscent && winDescent == o.winDescent &&
           codePageRanges == o.codePageRanges && ttFlags == o.ttFlags && unitsPerEm == o.unitsPerEm &&
           extraFlags == o.extraFlags && lowestRecPpem == o.lowestRecPpem &&
           fontDirectionHint == o.fontDirectionHint && unicodeRanges == o.unicodeRanges && panose == o.panose &&
           created == o.created;
}

// Returns the first match in list order, or -1; negative ids other than nameId match anything.
int32_t TTINFO::FindNameRecord(int32_t platform, int32_t encoding, int32_t language, int32_t nameId) const
{
    for (size_t i = 0; i < nameRecords.size(); ++i)
        if (nameRecords[i].Matches(platform, encoding, language, nameId))
            return static_cast<int32_t>(i);
    return -1;
}

void TTINFO::SortZoneDeltas()
{
    std::stable_sort(zoneDeltas.begin(), zoneDeltas.end(), [](const ZONEDELTA& a, const ZONEDELTA& b) {
        return a.zone < b.zone || (a.zone == b.zone && a.ppem < b.ppem);
    });
}

// Empties lists but leaves the stems, zones, limits and single numbers, which SetDefaults resets.
void TTINFO::Clear()
{
    nameRecords.clear();
    cmapEntries.clear();
    for (auto& p : programs)
        p.clear();
    gaspRanges.clear();
    pixelSizes.clear();
    pixelSizesCopy.clear();
    intList.clear();
    triples.clear();
}

// Each item is a tag byte followed by its data, and tag 50 ends the block. smallVertical,
// ascender, descender, lineGap, macStyle and unicodeRanges are not written, so they keep the
// reading object's values.
int32_t TTINFO::WriteValues(BYTESTREAM& s) const
{
    auto put = [&s](int32_t tag, int32_t v) {
        s.PutByte(tag);
        s.PutInt(v);
    };
    for (int32_t i = 0; i < 6; ++i)
        put(51 + i, hintingLimits[static_cast<size_t>(i)]);
    put(57, ttFlags);
    put(58, unitsPerEm);
    put(59, extraFlags);
    put(60, lowestRecPpem);
    // The 64-bit time goes out as two 32-bit halves, the low one under tag 86 and the high one
    // under 87.
    put(86, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(created) & 0xFFFFFFFFu)));
    put(87, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(created) >> 32)));
    put(61, fontDirectionHint);
    put(62, weightClass);
    put(63, widthClass);
    put(64, fsType);
    for (int32_t i = 0; i < 11; ++i)
        put(65 + i, os2[static_cast<size_t>(i)]);
    s.PutByte(76);
    for (uint8_t b : panose)
        s.PutByte(b);
    put(77, typoAscender);
    put(78, typoDescender);
    put(79, typoLineGap);
    put(80, extraValue);
    put(81, winAscent);
    put(82, winDescent);
    put(92, scaledValue);
    for (const auto& [tag, sizes] : {std::pair<int32_t, const std::vector<uint8_t>*>{83, &pixelSizes}, {88, &pixelSizesCopy}}) {
        // Longer lists are cut to 255 entries, because the reader takes the count modulo 256.
        const size_t n = std::min<size_t>(sizes->size(), 255);
        put(tag, static_cast<int32_t>(n));
        for (size_t i = 0; i < n; ++i)
            s.PutByte((*sizes)[i]);
    }
    s.PutByte(84);
    s.PutInt(codePageRanges[0]);
    s.PutInt(codePageRanges[1]);
    s.PutByte(50);
    return Ok(s);
}

// Values whose tags are absent keep what the object held, so set the defaults first if they are
// wanted. Tags may come in any order, and the end of the stream ends the block just as tag 50
// does.
int32_t TTINFO::ReadValues(BYTESTREAM& s)
{
    // Starting from the present time lets a stream that carries one half, or neither, keep the
    // rest.
    uint32_t createdLow = static_cast<uint32_t>(static_cast<uint64_t>(created) & 0xFFFFFFFFu);
    uint32_t createdHigh = static_cast<uint32_t>(static_cast<uint64_t>(created) >> 32);
    while (s.Remaining() > 0) {
        const int32_t tag = s.GetByte();
        if (tag == 50)
            break;
        if (tag >= 51 && tag <= 56) {
            hintingLimits[static_cast<size_t>(tag - 51)] = s.GetInt();
        } else if (tag >= 65 && tag <= 75) {
            os2[static_cast<size_t>(tag - 65)] = s.GetInt();
        } else {
            switch (tag) {
            case 57: ttFlags = s.GetInt(); break;
            case 58: unitsPerEm = static_cast<uint16_t>(s.GetInt()); break;
            case 59: extraFlags = static_cast<uint16_t>(s.GetInt()); break;
            case 60: lowestRecPpem = s.GetInt(); break;
            case 86: createdLow = static_cast<uint32_t>(s.GetInt()); break;
            case 87: createdHigh = static_cast<uint32_t>(s.GetInt()); break;
            case 61: fontDirectionHint = s.GetInt(); break;
            case 62: weightClass = static_cast<uint16_t>(s.GetInt()); break;
            case 63: widthClass = static_cast<uint16_t>(s.GetInt()); break;
            case 64: {
                const int32_t v = s.GetInt();
                // Keeps a single one of the bits 8, 4 and 2, the highest winning, plus the bits of
                // 0xF00: 0x306 becomes 0x304.
                const int32_t kind = (v & 0x8) ? 8 : (v & 0x4) ? 4 : (v & 0x2) ? 2 : 0;
                fsType = kind | (v & 0xF00);
                break;
            }
            case 76:
                for (uint8_t& b : panose)
                    b = s.GetByte();
                break;
            case 77: typoAscender = s.GetInt(); break;
            case 78: typoDescender = s.GetInt(); break;
            case 79: typoLineGap = s.GetInt(); break;
            case 80: extraValue = static_cast<uint16_t>(s.GetInt()); break;
            case 81: winAscent = static_cast<uint16_t>(s.GetInt()); break;
            case 82: winDescent = static_cast<uint16_t>(s.GetInt()); break;
            case 92: scaledValue = s.GetInt(); break;
            case 83:
            case 88: {
                auto& sizes = tag == 83 ? pixelSizes : pixelSizesCopy;
                // The unsigned remainder maps even a negative count into 0 to 255, so -1 reads as
                // 255; the bytes remaining then limit the list.
                const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(s.GetInt()) % 256u);
                sizes.assign(static_cast<size_t>(std::min(n, s.Remaining())), 0);
                for (uint8_t& b : sizes)
                    b = s.GetByte();
                break;
            }
            case 84:
                codePageRanges[0] = s.GetInt();
                codePageRanges[1] = s.GetInt();
                break;
            // An unknown tag has no known length and cannot be skipped, so reading stops here and
            // reports success with the values read so far.
            default:
                created = static_cast<int64_t>((static_cast<uint64_t>(createdHigh) << 32) | createdLow);
                return 1;
            }
        }
    }
    created = static_cast<int64_t>((static_cast<uint64_t>(createdHigh) << 32) | createdLow);
    return Ok(s);
}

int32_t TTINFO::WriteTriples(BYTESTREAM& s) const
{
    s.PutInt(static_cast<int32_t>(triples.size()));
    for (const auto& t : triples) {
        // Written unsigned, so -1 goes out as 65535; ReadTriples casts it back through uint16_t to
        // -1.
        s.PutInt(static_cast<uint16_t>(t[0]));
        s.PutInt(t[1]);
        s.PutInt(t[2]);
    }
    return Ok(s);
}

int32_t TTINFO::ReadTriples(BYTESTREAM& s)
{
    triples.clear();
    const int32_t n = s.GetInt();
    // Each value takes at least one byte: a count the rest cannot hold is cut.
    const int32_t count = std::clamp(n, 0, std::min(kMaxTriples, s.Remaining() / 3));
    triples.resize(static_cast<size_t>(count));
    for (auto& t : triples) {
        t[0] = static_cast<int16_t>(static_cast<uint16_t>(s.GetInt()));
        t[1] = static_cast<int16_t>(s.GetInt());
        t[2] = static_cast<int16_t>(s.GetInt());
    }
    // A count that had to be cut reports failure, although the triples that fit are kept: a count
    // of 1000 with 300 bytes left reads 100 and returns 0.
    return Ok(s) && n == count;
}
