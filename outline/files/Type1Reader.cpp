// The font-level reader of Type 1 programs: a key-driven scan of the token
// stream into an outline FONT.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/font/ENCODINGFILES.h"
#include "outline/font/FONT.h"
#include "outline/files/TYPE1PARSER.h"
#include "outline/files/Type1KeyTable.h"

namespace
{

// Reads a Type 1 program into a FONT. ReadType1Font pulls tokens one by one, looks each up as a
// key and lets the matching case read the value; larger values go to helpers such as ReadSubrs,
// ReadEncoding and ReadCharStrings. Parser members such as masters_, blend_ and lenIV_ carry what
// earlier keys said to later ones, so the order of keys in the source matters. A non-zero error_
// stops the scan, and kT1GlyphsDone is the value that means success. FinishFont then sorts the
// hint values and turns recorded accent pairs into components.
int32_t RoundHalfDown(double x) { return static_cast<int32_t>(std::ceil(x - 0.5)); }

// Grows the list so that master m exists. Growing can move the stored values, so a reference from
// an earlier call must not be used after a call for a higher master.
MASTERVALUES& Master(FONT& font, int32_t m)
{
    if (static_cast<int32_t>(font.masterValues.size()) <= m)
        font.masterValues.resize(static_cast<size_t>(m) + 1);
    return *font.GetMasterHinting(m);
}

// The array of the blue counts a key fills.
int32_t ArrayOfKey(int32_t key)
{
    switch (key) {
    case kT1BlueValues: return MASTERVALUES::kBlueValues;
    case kT1OtherBlues: return MASTERVALUES::kOtherBlues;
    case kT1FamilyBlues: return MASTERVALUES::kFamilyBlues;
    case kT1FamilyOtherBlues: return MASTERVALUES::kFamilyOtherBlues;
    case kT1StemSnapH: return MASTERVALUES::kStemSnapH;
    case kT1StemSnapV: return MASTERVALUES::kStemSnapV;
    default: return -1;
    }
}

// A kept permission of an embedding value.
int32_t KeptPermission(int32_t v)
{
    // The bits are tested from 8 down and only the first one found stays: 12 becomes 8, 6 becomes
    // 4, and 0x104 becomes 4. Without any of the three bits the value passes unchanged.
    if (v & 8)
        return 8;
    if (v & 4)
        return 4;
    if (v & 2)
        return 2;
    return v;
}

} // namespace

// Reads entries made of dup, a number, a length, one token, the binary bytes and a closing token.
// The caller ignores the result, so a 0 does not by itself stop the font scan; only error_ or
// good_ does.
int32_t TYPE1PARSER::ReadSubrs()
{
    // Only an array met while subrs_ is still empty is stored. A later one is read all the same,
    // because its binary bytes must be passed over by their lengths.
    const bool keep = subrs_.empty();
    const int32_t n = ReadInt();
    if (!SkipTo("array"))
        return 0;
    std::string t;
    for (int32_t i = 0; i < n; ++i) {
        if (!SkipTo("dup"))
            return 0;
        const int32_t number = ReadInt();
        const int32_t length = ReadInt();
        if ((length & 0xFFFF) == 0)
            return 0;
        if (length < 0 || length > 0xFFFF) {
            error_ = kT1BadLength;
            return 0;
        }
        NextToken(t);
        T1SUBR subr;
        subr.number = static_cast<uint16_t>(number);
        subr.data.resize(static_cast<size_t>(length));
        if (!ReadBytes(subr.data.data(), length))
            return 0;
        DecryptCharstring(subr.data.data(), length);
        NextToken(t);
        if (keep && number >= 0 && number <= 0xFFFF) {
            // subrByNumber_ maps a number to a position in subrs_, with -1 for numbers not seen.
            // Numbers may come with gaps: a first entry numbered 5 makes a table of six with only
            // the last one set. For a repeated number the first entry keeps the mapping.
            if (static_cast<int32_t>(subrByNumber_.size()) <= number)
                subrByNumber_.resize(static_cast<size_t>(number) + 1, -1);
            if (subrByNumber_[static_cast<size_t>(number)] < 0)
                subrByNumber_[static_cast<size_t>(number)] = static_cast<int32_t>(subrs_.size());
            subrs_.push_back(std::move(subr));
        }
        if (error_ != 0)
            return 0;
    }
    return good_ ? 1 : 0;
}

// Fills the font's encoding from entries of dup, code and name, up to the first def. The caller
// has already taken the two tokens after the key.
int32_t TYPE1PARSER::ReadEncoding(FONT& font)
{
    if (!font.encoding)
        font.encoding = std::make_unique<ENCODING>();
    font.encoding->Clear();
    std::string t;
    auto skipToDupOrDef = [&]() {
        while (NextToken(t))
            if (strcasecmp(t.c_str(), "dup") == 0 || strcasecmp(t.c_str(), "def") == 0)
                return;
    };
    skipToDupOrDef();
    while (good_ && error_ == 0 && strcasecmp(t.c_str(), "dup") == 0) {
        const int32_t code = ReadInt();
        std::string name;
        NextToken(name);
        if (code < 0 || code >= font.slotCount || code >= ENCODING::kSlots) {
            error_ = kT1EncodingCode;
            break;
        }
        const char* glyphName = name.size() > 1 ? name.c_str() + 1 : "";
        // The first character of the name token, its slash, is dropped. A name that already has a
        // slot is not given a second one, so the code listed first wins.
        if (*glyphName != 0 && !font.encoding->HasName(glyphName))
            font.encoding->SetName(code, glyphName);
        skipToDupOrDef();
    }
    if (error_ == 0) {
        if (!font.savedEncoding)
            font.savedEncoding = std::make_unique<ENCODING>();
        font.codePageMode = 0;
        if (linkEncodingFiles) {
            // Matching comes before NameEmptySlots, so that names given to empty slots do not take
            // part in the comparison.
            const int32_t match = GlobalEncodingFiles().FindMatch(*font.encoding);
            if (match >= 0) {
                const int32_t id = GlobalEncodingFiles().Get(match).id;
                if (id != 0xFFFF && id != -1) {
                    font.savedEncoding->SetNames(font.encoding.get());
                    font.SetCodePageEncoding(id);
                    font.codePageMode = id;
                }
            }
        }
        font.encoding->NameEmptySlots();
        font.encoding->UpdateCodes();
        font.savedEncoding->SetNames(font.encoding.get());
    } else {
        font.encoding->UpdateCodes();
    }
    return good_ && error_ == 0 ? 1 : 0;
}

// Replaces the font's glyphs with those of the dictionary. Each entry is a name, a length, one
// token, that many bytes of charstring and one more token. Reaching the end is reported as 1 with
// kT1GlyphsDone in error_, which makes the scan in ReadType1Font stop, so keys after the glyphs
// are not read.
int32_t TYPE1PARSER::ReadCharStrings(FONT& font)
{
    // The font holds its glyphs through plain pointers, so they are deleted before the list is
    // cleared.
    for (GLYPH*& g : font.glyphs) {
        delete g;
        g = nullptr;
    }
    font.glyphs.clear();
    font.outlineBudget = outlineWork_.Budget();
    font.outlinesPastBudget.clear();
    const int32_t n = ReadInt();
    if (!SkipTo("begin"))
        return 0;
    font.glyphs.reserve(static_cast<size_t>(std::clamp(n, 0, 4096)));
    const int32_t masters = font.GetMasterCount();
    std::string name;
    std::string t;
    std::vector<uint8_t> data;
    // The declared count is only a size hint: real fonts hold more glyphs
    // than their dictionary declares, and the list ends at "end".
    while (good_ && static_cast<int32_t>(font.glyphs.size()) < kMaxGlyphs) {
        if (!NextToken(name)) {
            error_ = kT1Truncated;
            return 0;
        }
        // A glyph name token starts with a slash, so a glyph called "/end" does not match here.
        if (strcasecmp(name.c_str(), "end") == 0) {
            error_ = kT1GlyphsDone;
            return 1;
        }
        const int32_t length = ReadInt();
        if (length < 0 || length > 0xFFFF) {
            error_ = kT1BadLength;
            return 0;
        }
        NextToken(t);
        data.resize(static_cast<size_t>(length));
        if (!ReadBytes(data.data(), length)) {
            error_ = kT1Truncated;
            return 0;
        }
        const int32_t index = static_cast<int32_t>(font.glyphs.size());
        // More than lenIV_ + 1 bytes are needed: with lenIV_ 4 a charstring of 5 bytes is skipped
        // and one of 6 is built. A skipped entry adds no glyph, so the next one takes its index.
        if (lenIV_ + 1 < length && index < kMaxGlyphs) {
            DecryptCharstring(data.data(), length);
            GLYPH* glyph =
                outlineWork_.Exhausted() ? nullptr : BuildGlyph(data.data(), length, index, masters);
            // The budget is checked again because it may have run out while the glyph was being
            // built. A null result with budget left adds no glyph.
            if (!glyph && outlineWork_.Exhausted()) {
                // Past the budget: the glyph keeps its name, without an outline.
                glyph = new GLYPH(masters);
                glyph->SetName(name.size() > 1 ? name.c_str() + 1 : name.c_str(), 1);
                font.outlinesPastBudget.push_back(index);
                font.glyphs.push_back(glyph);
            } else if (glyph) {
                glyph->SetName(name.size() > 1 ? name.c_str() + 1 : name.c_str(), 1);
                glyph->CurvesToLines();
                glyph->MarkSmoothNodes(0);
                GLYPHHINTS* h = glyph->hints;
                if (h != nullptr && h->horizontal.empty() && h->vertical.empty() && h->replacement.empty()) {
                    delete h;
                    glyph->hints = nullptr;
                }
                glyph->UpdateHintFlags();
                font.glyphs.push_back(glyph);
            }
        }
        NextToken(t);
        if (error_ != 0)
            return 0;
    }
    if (!good_) {
        error_ = kT1Truncated;
        return 0;
    }
    error_ = kT1GlyphsDone;
    return 1;
}

// Reads one of the six hint arrays. Without blending the values go to master 0. With blending each
// value is itself a list with one number per master, stored flat: for 2 masters, [[-20 -15] [0 0]]
// has the shape 2, 2, and value 1 of master 0 sits at 1 * 2 + 0 = 2. Values past the array's room
// are dropped.
void TYPE1PARSER::ReadBlendIntArray(FONT& font, int32_t array)
{
    std::vector<int32_t> values;
    std::array<uint16_t, 16> shape{};
    const auto a = static_cast<MASTERVALUES::Array>(array);
    const int32_t room = MASTERVALUES::kRoom[array];
    ReadIntArray(values, shape, 16 * 16);
    if (!blend_) {
        const int32_t count = std::min<int32_t>(static_cast<int32_t>(values.size()), room);
        for (int32_t i = 0; i < count; ++i)
            Master(font, 0).Value(a, i) = values[static_cast<size_t>(i)];
        font.info.blueCounts[static_cast<size_t>(array)] = count;
        return;
    }
    const int32_t inner = shape[1];
    if (inner != 0 && inner != masters_) {
        error_ = kT1BadBlendArray;
        return;
    }
    const int32_t count = std::min<int32_t>(shape[0], room);
    font.info.blueCounts[static_cast<size_t>(array)] = count;
    if (inner == 0)
        return;
    for (int32_t v = 0; v < count; ++v)
        for (int32_t m = 0; m < masters_; ++m) {
            const size_t at = static_cast<size_t>(v * inner + m);
            if (at < values.size())
                Master(font, m).Value(a, v) = values[at];
        }
}

// Reads one of three axis keys. BlendDesignPositions fixes the number of masters. BlendDesignMap
// needs the axis count, so positions or axis types have to come before it.
void TYPE1PARSER::ReadMultipleMaster(FONT& font, int32_t key)
{
    std::string t;
    std::vector<double> values;
    std::array<uint16_t, 16> shape{};
    MMAXES& axes = font.axes;
    if (key == kT1BlendDesignPositions) {
        ReadRealArray(values, shape, 16 * 16);
        const int32_t masters = std::clamp<int32_t>(shape[0], 1, kT1MaxMasters);
        const int32_t axisCount = std::clamp<int32_t>(shape[1], 0, MMAXES::kMaxAxes);
        // Positions must be whole numbers. A fraction such as 0.5 makes ReadType1Font return 0
        // without finishing the font.
        for (double v : values)
            if (v != std::floor(v)) {
                error_ = kT1FractionalPosition;
                return;
            }
        masters_ = static_cast<uint16_t>(masters);
        axes.masterCount = masters;
        axes.masters.resize(static_cast<size_t>(masters));
        font.info.weights.count = masters;
        // Positions and axis types can come in either order, so neither lowers a count that the
        // other has set.
        axes.axisCount = std::max(axes.axisCount, axisCount);
        for (int32_t m = 0; m < masters; ++m) {
            axes.masters[static_cast<size_t>(m)].number = m + 1;
            for (int32_t k = 0; k < axisCount; ++k) {
                // The row step is the list's own width, not the clamped axisCount, so dropping
                // surplus axes does not shift the later masters.
                const size_t at = static_cast<size_t>(m * shape[1] + k);
                axes.masters[static_cast<size_t>(m)].vector[static_cast<size_t>(k)] =
                    at < values.size() ? values[at] : 0.0;
            }
        }
        SkipTo("def");
    } else if (key == kT1BlendDesignMap) {
        if (!NextToken(t) || t != "[") {
            error_ = kT1MissingBracket;
            return;
        }
        if (axes.axisCount == 0) {
            error_ = kT1NoAxes;
            return;
        }
        // The outer bracket was taken by hand, so each call reads one axis, a list of pairs. [[1
        // 0] [999 1]] gives the values 1, 0, 999, 1 and so the points (1, 0) and (999, 1).
        for (int32_t k = 0; k < axes.axisCount && good_; ++k) {
            ReadRealArray(values, shape, 2 * MMAXES::kMaxPoints);
            if (shape[1] != 2) {
                error_ = kT1BadDesignMap;
                return;
            }
            const int32_t points = std::min<int32_t>(shape[0], MMAXES::kMaxPoints);
            axes.pointCounts[static_cast<size_t>(k)] = points;
            for (int32_t j = 0; j < points && static_cast<size_t>(2 * j + 1) < values.size(); ++j)
                axes.points[static_cast<size_t>(k)][static_cast<size_t>(j)] = {values[static_cast<size_t>(2 * j)],
                                                                                values[static_cast<size_t>(2 * j + 1)]};
        }
        SkipTo("def");
    } else if (key == kT1BlendAxisTypes) {
        if (!NextToken(t) || t != "[") {
            error_ = kT1MissingBracket;
            return;
        }
        int32_t axis = 0;
        while (NextToken(t) && t != "]") {
            if (t[0] != '/' || axis >= MMAXES::kMaxAxes)
                continue;
            const std::string name = t.substr(1, 31);
            axes.axes[static_cast<size_t>(axis)].name = name;
            axes.axes[static_cast<size_t>(axis)].EnsureTag();
            if (strcasecmp(name.c_str(), "width") == 0)
                font.info.widthName = WidthName(0) != nullptr ? WidthName(0) : "";
            else if (strcasecmp(name.c_str(), "weight") == 0)
                font.info.weightName = WeightName(0);
            ++axis;
        }
        axes.axisCount = std::max(axes.axisCount, axis);
        SkipTo("def");
    }
}

void TYPE1PARSER::FinishFontInfo(FONT& font)
{
    // Ascender, descender and fsType came from the scanned keys, so they are kept across Clear and
    // SetDefaults and put back.
    const int16_t ascender = font.tt.ascender;
    const int16_t descender = font.tt.descender;
    const int32_t fsType = font.tt.fsType;
    font.tt.Clear();
    font.tt.SetDefaults(font.info.unitsPerEm);
    font.tt.ascender = ascender;
    font.tt.descender = descender;
    font.tt.fsType = fsType;
    font.info.macName = font.info.fontName;
    font.info.UpdateStyleFlags();
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    font.info.copyrightYear = static_cast<int16_t>(utc.tm_year + 1900);
    font.tt.created = static_cast<int64_t>(now) + 2082844800;

    const int32_t masters = std::max<int32_t>(masters_, 1);
    for (int32_t array : {MASTERVALUES::kBlueValues, MASTERVALUES::kOtherBlues, MASTERVALUES::kFamilyBlues,
                          MASTERVALUES::kFamilyOtherBlues}) {
        const int32_t count = ClampedCount(font.info.blueCounts[static_cast<size_t>(array)],
                                           static_cast<MASTERVALUES::Array>(array));
        for (int32_t m = 0; m < masters; ++m) {
            auto& row = Master(font, m).arrays[static_cast<size_t>(array)];
            // Only the first count values are sorted; the rest of the row is not part of the list
            // and would otherwise mix into it.
            std::sort(row.begin(), row.begin() + count);
        }
    }
    // The standard stem first, then the other snap values.
    auto snap = [&](int32_t array, bool saw, int32_t MASTERVALUES::*standard) {
        // With StdHW 60 and StemSnapH [75 40 60], the row is sorted to [40 60 75], 60 is taken out
        // and put in front: [60 40 75], count 3. A standard width missing from the list, say 50,
        // gives [50 40 60 75], count 4.
        int32_t count = ClampedCount(font.info.blueCounts[static_cast<size_t>(array)],
                                     static_cast<MASTERVALUES::Array>(array));
        const int32_t room = MASTERVALUES::kRoom[array];
        if (count > 0) {
            for (int32_t m = 0; m < masters; ++m) {
                auto& row = Master(font, m).arrays[static_cast<size_t>(array)];
                std::sort(row.begin(), row.begin() + count);
            }
            if (saw) {
                for (int32_t i = 0; i < count; ++i) {
                    // The standard value is removed only when it stands at the same index in every
                    // master, because all masters share one count.
                    bool all = true;
                    for (int32_t m = 0; m < masters && all; ++m)
                        all = Master(font, m).arrays[static_cast<size_t>(array)][static_cast<size_t>(i)] ==
                              Master(font, m).*standard;
                    if (all) {
                        for (int32_t m = 0; m < masters; ++m) {
                            auto& row = Master(font, m).arrays[static_cast<size_t>(array)];
                            std::copy(row.begin() + i + 1, row.begin() + count, row.begin() + i);
                        }
                        --count;
                        break;
                    }
                }
                // One place is kept free for the standard width; in a full row this drops the
                // largest value.
                count = std::min(count, room - 1);
                for (int32_t m = 0; m < masters; ++m) {
                    auto& row = Master(font, m).arrays[static_cast<size_t>(array)];
                    std::copy_backward(row.begin(), row.begin() + count, row.begin() + count + 1);
                    row[0] = Master(font, m).*standard;
                }
                ++count;
            }
        } else if (saw) {
            for (int32_t m = 0; m < masters; ++m)
                Master(font, m).arrays[static_cast<size_t>(array)][0] = Master(font, m).*standard;
            count = 1;
        }
        font.info.blueCounts[static_cast<size_t>(array)] = count;
    };
    snap(MASTERVALUES::kStemSnapH, sawStdHW_ != 0, &MASTERVALUES::stdHW);
    snap(MASTERVALUES::kStemSnapV, sawStdVW_ != 0, &MASTERVALUES::stdVW);
    auto stems = [&](int32_t array, std::vector<STEM>& list, const char* pattern) {
        const int32_t count = ClampedCount(font.info.blueCounts[static_cast<size_t>(array)],
                                           static_cast<MASTERVALUES::Array>(array));
        // Widths come from master 0 only. A width of 60 in the horizontal list is named "Y: 60".
        // This runs after snap, so the standard width comes first when one was read.
        for (int32_t i = 0; i < count; ++i) {
            const auto width = static_cast<int16_t>(Master(font, 0).arrays[static_cast<size_t>(array)][static_cast<size_t>(i)]);
            STEM stem(width, 1000);
            char name[64];
            std::snprintf(name, sizeof name, pattern, width);
            stem.name = name;
            list.push_back(stem);
        }
    };
    stems(MASTERVALUES::kStemSnapH, font.tt.horizontalStems, "Y: %d");
    stems(MASTERVALUES::kStemSnapV, font.tt.verticalStems, "X: %d");
}

// Runs after the scan, when the glyph list is complete, because an accented glyph may name parts
// that stand later in the dictionary. Masters get their names or numbers here, and each recorded
// accent pair that passes the checks becomes two components, the base and then the accent.
void TYPE1PARSER::FinishFont(FONT& font)
{
    if (font.axes.masterCount <= 1) {
        if (!font.axes.masters.empty())
            font.axes.masters[0].name = "Untitled";
    } else {
        for (int32_t m = 0; m < font.axes.masterCount; ++m) {
            font.axes.MakeInstanceName(m);
            font.axes.masters[static_cast<size_t>(m)].number = m + 1;
        }
    }
    FinishFontInfo(font);
    font.CopyInfoWeights();

    // The two codes of an accented glyph refer to the standard encoding, not to the font's own, so
    // the parts are looked up through this one.
    ENCODING standard;
    GlobalEncodingFiles().LoadById(&standard, 2, true);
    const int32_t glyphCount = font.GetGlyphCount();
    for (int32_t g = 0; g < glyphCount && g < static_cast<int32_t>(seacs_.size()); ++g) {
        const T1SEAC& s = seacs_[static_cast<size_t>(g)];
        if (s.flag == 0)
            continue;
        const int32_t base = seacByGlyphIndex_ ? s.bchar : font.FindGlyphForSlot(s.bchar, &standard);
        const int32_t accent = seacByGlyphIndex_ ? s.achar : font.FindGlyphForSlot(s.achar, &standard);
        GLYPH* glyph = font.GetGlyph(g);
        if (glyph == nullptr || base < 0 || base >= glyphCount || accent < 0 || accent >= glyphCount ||
            font.GetGlyph(base) == nullptr || font.GetGlyph(accent) == nullptr)
            continue;
        // An accented glyph costs the outlines of its parts, which it copies.
        const uint64_t parts = uint64_t(std::max(0, font.GetGlyph(base)->count)) +
                               uint64_t(std::max(0, font.GetGlyph(accent)->count)) + 2;
        // A base of 30 nodes and an accent of 12 cost 44. When the budget does not cover that, the
        // glyph is listed and gets no components.
        if (!outlineWork_.Charge(parts)) {
            font.outlinesPastBudget.push_back(g);
            continue;
        }
        const int32_t masters = glyph->masters;
        if (glyph->components == nullptr)
            glyph->components = new std::vector<COMPONENT>();
        COMPONENT b;
        b.glyph = base;
        b.masters.assign(static_cast<size_t>(masters), COMPONENTMASTER());
        COMPONENT a;
        a.glyph = accent;
        a.masters.assign(static_cast<size_t>(masters), COMPONENTMASTER());
        const T1SEAC* sb = base < static_cast<int32_t>(seacs_.size()) ? &seacs_[static_cast<size_t>(base)] : nullptr;
        const T1SEAC* sa = accent < static_cast<int32_t>(seacs_.size()) ? &seacs_[static_cast<size_t>(accent)] : nullptr;
        for (int32_t m = 0; m < masters && m < kT1MaxMasters; ++m) {
            const auto mm = static_cast<size_t>(m);
            if (!seacByGlyphIndex_) {
                // The base stays at 0 and the accent moves by side bearing plus adx minus asb: 50
                // + 120 - 30 = 140.
                a.masters[mm].dx = static_cast<int16_t>(s.sbx[mm] + s.adx[mm] - s.asb[mm]);
                a.masters[mm].dy = s.ady[mm];
            } else {
                const int32_t baseSb = sb != nullptr ? sb->sbx[mm] : 0;
                const int32_t accentSb = sa != nullptr ? sa->sbx[mm] : 0;
                // Here the parts' own side bearings count, and a negative adx moves both parts
                // right by its size. With s.sbx 50, base bearing 40, accent bearing 30 and adx
                // -20, d is 10 + 20 = 30 and the accent's dx is 30 - 30 - 20 + 40 = 20.
                int32_t d = s.sbx[mm] - baseSb;
                if (s.adx[mm] < 0)
                    d -= s.adx[mm];
                if (d != 0)
                    b.masters[mm].dx = static_cast<int16_t>(d);
                a.masters[mm].dx = static_cast<int16_t>(d - accentSb + s.adx[mm] + baseSb);
                a.masters[mm].dy = s.ady[mm];
            }
        }
        glyph->components->push_back(b);
        glyph->components->push_back(a);
    }
    // Entries were added by ReadCharStrings and again here, so the list is sorted as a whole
    // before unique, which removes only neighbouring duplicates.
    std::sort(font.outlinesPastBudget.begin(), font.outlinesPastBudget.end());
    font.outlinesPastBudget.erase(std::unique(font.outlinesPastBudget.begin(), font.outlinesPastBudget.end()),
                                  font.outlinesPastBudget.end());
    font.sourceFile = fileName_;
}

// A null font is created here and deleted again on a fatal error; a font passed in is left to the
// caller. A 0 result can still come with a font: errors that are not fatal end the scan, but
// FinishFont runs on what was read.
int32_t TYPE1PARSER::ReadType1Font(FONT*& font, const Progress& progress, int32_t flags)
{
    bool created = false;
    if (font == nullptr) {
        font = new FONT(1);
        created = true;
    }
    FONT& f = *font;
    if (progress) {
        const int64_t range[2] = {0, static_cast<int64_t>(bytes_.size())};
        progress(2, range);
        progress_ = progress;
    }
    f.info.panose[0] = 2;
    std::string t;
    bool fatal = false;
    bool sawGlyphs = false;
    std::vector<int32_t> ints;
    std::vector<double> reals;
    std::array<uint16_t, 16> shape{};
    while (good_) {
        if (!NextToken(t)) {
            fatal = true;
            break;
        }
        // Inside braces lies procedure code, whose tokens must not be taken for keys. The depth
        // goes up before the check and down after it, so the brace tokens themselves are not
        // looked up either.
        if (t[0] == '{')
            ++braceDepth_;
        if (t[0] != '%' && braceDepth_ == 0) {
            const int32_t key = FindType1Key(t.c_str());
            // The lowest bit of flags refuses multiple master fonts: the first of these keys ends
            // the scan with an error.
            if ((flags & 1) && (key == kT1BlendDesignPositions || key == kT1BlendDesignMap ||
                                key == kT1BlendAxisTypes || key == kT1Blend)) {
                error_ = kT1MultipleMasterRefused;
                break;
            }
            MASTERVALUES& m0 = Master(f, 0);
            switch (key) {
            case kT1Private:
                if (encrypted_) {
                    privateDict_ = 1;
                    SkipTo("begin");
                }
                break;
            case kT1FontInfo:
                privateDict_ = blend_ = 0;
                SkipTo("begin");
                break;
            case kT1CharStrings:
                sawGlyphs = true;
                ReadCharStrings(f);
                break;
            case kT1FontMatrix: {
                ReadRealArray(reals, shape, 6);
                reals.resize(6, 0.0);
                std::copy(reals.begin(), reals.end(), m0.fontMatrix.begin());
                // The vertical scale gives the units: 0.001 makes 1000 and 0.00048828125 makes
                // 2048. A result outside 1 to 65535 keeps the units the font had.
                if (reals[3] != 0) {
                    const int32_t units = RoundHalfDown(1.0 / reals[3]);
                    if (units > 0 && units <= 0xFFFF)
                        f.info.unitsPerEm = static_cast<uint16_t>(units);
                }
                // The angle is rounded to hundredths of a degree: a skew of 0.000212 gives a
                // tangent of 0.212 and so 11.97 degrees.
                f.info.slantAngle =
                    reals[2] != 0 ? RoundHalfDown(std::atan2(reals[2] * 1000, 1) * 5729.5779513082325) * 0.01 : 0.0;
                SkipTo("def");
                break;
            }
            case kT1Encoding: {
                std::string first;
                // A named encoding reads as a name and def; an array starts with a count and the
                // word array. The second token tells them apart, and ReadEncoding goes on from
                // there.
                NextToken(first);
                NextToken(t);
                if (strcasecmp(t.c_str(), "def") != 0) {
                    ReadEncoding(f);
                } else {
                    f.SetEncodingByName(first.c_str());
                }
                break;
            }
            case kT1BlueValues:
            case kT1OtherBlues:
            case kT1FamilyBlues:
            case kT1FamilyOtherBlues:
            case kT1StemSnapH:
            case kT1StemSnapV:
                ReadBlendIntArray(f, ArrayOfKey(key));
                SkipDef();
                break;
            case kT1BlueScale:
            case kT1BlueShift:
            case kT1BlueFuzz:
            case kT1StdHW:
            case kT1StdVW: {
                const bool real = key == kT1BlueScale;
                std::vector<double> per(static_cast<size_t>(masters_), 0.0);
                // StdHW and StdVW are arrays even without blending, while the other three are then
                // plain numbers.
                if (blend_ || key == kT1StdHW || key == kT1StdVW) {
                    ReadRealArray(reals, shape, 16 * 16);
                    if (blend_ && ((shape[1] != 0 && shape[1] != masters_) || shape[2] != 0)) {
                        error_ = kT1BadBlendArray;
                        break;
                    }
                    for (size_t i = 0; i < per.size() && i < reals.size(); ++i)
                        per[i] = reals[i];
                } else {
                    per[0] = real ? ReadReal() : ReadInt();
                }
                // BlueScale goes to every master even without blending, copied from the one number
                // read; the others then reach master 0 only.
                const int32_t count = blend_ || key == kT1BlueScale ? masters_ : 1;
                for (int32_t m = 0; m < count; ++m) {
                    MASTERVALUES& mv = Master(f, m);
                    const double v = blend_ || m == 0 ? per[static_cast<size_t>(m)] : per[0];
                    if (key == kT1BlueScale)
                        mv.blueScale = v;
                    else if (key == kT1BlueShift)
                        mv.blueShift = static_cast<int32_t>(v);
                    else if (key == kT1BlueFuzz)
                        mv.blueFuzz = static_cast<int32_t>(v);
                    else if (key == kT1StdHW)
                        mv.stdHW = static_cast<int32_t>(v);
                    else
                        mv.stdVW = static_cast<int32_t>(v);
                }
                if (key == kT1StdHW)
                    sawStdHW_ = 1;
                if (key == kT1StdVW)
                    sawStdVW_ = 1;
                SkipDef();
                break;
            }
            case kT1ForceBold:
                if (blend_) {
                    SkipTo("[");
                    for (int32_t m = 0; m < masters_ && error_ == 0; ++m)
                        Master(f, m).forceBold = ReadBool();
                } else {
                    m0.forceBold = ReadBool();
                }
                SkipDef();
                break;
            case kT1LanguageGroup:
            case kT1RndStemUp:
            case kT1MinFeature:
            case kT1Password:
            case kT1ExpansionFactor:
            case kT1Erode: SkipDef(); break;
            case kT1LenIV:
                // ReadCharStrings compares charstring lengths with this value, so it counts only
                // when it comes before the glyphs. At -1 every non-empty charstring is long
                // enough.
                lenIV_ = std::clamp(ReadInt(), -1, 0xFFFF);
                SkipDef();
                break;
            case kT1UniqueID:
                f.info.uniqueId = ReadInt();
                SkipTo("def");
                break;
            case kT1OtherSubrs: SkipArray(); break;
            case kT1Subrs: ReadSubrs(); break;
            case kT1ND:
                procedureName_ = "ND";
                SkipTo("def");
                break;
            case kT1BarDash:
                procedureName_ = "|-";
                SkipTo("def");
                break;
            case kT1RD:
            case kT1NP:
            case kT1DashBar:
            case kT1Bar: SkipTo("def"); break;
            case kT1FontBBox:
                ReadIntArray(ints, shape, 4);
                ints.resize(4, 0);
                // The top of the box is the ascender and its bottom the descender, kept as a
                // positive depth: -250 gives 250, and a bottom above the baseline gives 0.
                f.tt.ascender = static_cast<int16_t>(ints[3]);
                f.tt.descender = static_cast<int16_t>(ints[1] < 0 ? -ints[1] : 0);
                SkipDef();
                break;
            case kT1Version: {
                ReadString(f.info.versionText);
                // The number starts at the first digit, so "Version 001.005" gives 1 and 5.
                // Without a part after the point the minor number is 0.
                const size_t d = f.info.versionText.find_first_of("0123456789");
                if (d != std::string::npos) {
                    unsigned short major = 0, minor = 0;
                    if (std::sscanf(f.info.versionText.c_str() + d, "%hu.%hu", &major, &minor) >= 1) {
                        f.info.versionMajor = major;
                        f.info.versionMinor = minor;
                    }
                }
                SkipTo("def");
                break;
            }
            case kT1ItalicAngle:
                f.info.italicAngle = ReadReal();
                SkipTo("def");
                break;
            case kT1Notice:
                ReadString(f.info.notice);
                // Year and owner from the copyright text, or from the notice
                // when no copyright came before it.
                f.info.ParseCopyrightOf(f.info.copyright.empty() ? f.info.notice : f.info.copyright);
                SkipTo("def");
                break;
            case kT1FullName:
                ReadString(f.info.fullName);
                SkipTo("def");
                break;
            case kT1FamilyName:
                ReadString(f.info.familyName);
                f.info.menuName = f.info.familyName;
                SkipTo("def");
                break;
            case kT1Weight:
                ReadString(f.info.weightName);
                f.info.weightClass = WeightClassFromName(f.info.weightName.c_str());
                SkipTo("def");
                break;
            case kT1IsFixedPitch:
                f.info.fixedPitch = ReadBool();
                if (f.info.fixedPitch)
                    f.info.panose[3] = 9;
                SkipTo("def");
                break;
            case kT1UnderlinePosition:
                f.info.underlinePosition = static_cast<int16_t>(ReadInt());
                SkipTo("def");
                break;
            case kT1UnderlineThickness:
                f.info.underlineThickness = static_cast<int16_t>(ReadInt());
                SkipTo("def");
                break;
            case kT1PaintType: SkipTo("def"); break;
            case kT1FontName:
                NextToken(t);
                if (!t.empty() && t[0] == '/')
                    f.info.fontName = t.substr(1);
                SkipTo("def");
                break;
            case kT1Eexec: StartEexec(); break;
            case kT1Closefile: EndEexec(); break;
            case kT1BlendDesignPositions:
            case kT1BlendDesignMap:
            case kT1BlendAxisTypes: ReadMultipleMaster(f, key); break;
            case kT1WeightVector: {
                ReadRealArray(reals, shape, MAXMASTERS);
                // An empty list still counts as one master, with the stored weights left
                // unchanged. Otherwise x and y take the same weight for each master.
                f.info.weights.count = std::max<int32_t>(1, static_cast<int32_t>(reals.size()));
                for (size_t i = 0; i < reals.size(); ++i)
                    f.info.weights.x[i] = f.info.weights.y[i] = reals[i];
                SkipTo("def");
                break;
            }
            case kT1Blend:
                // Inside Private this dictionary holds values per master, so blend_ changes how
                // the hint keys after it are read. Elsewhere its contents would be taken for plain
                // keys, so it is skipped through its end and def.
                if (privateDict_) {
                    blend_ = 1;
                    SkipTo("begin");
                } else {
                    SkipTo("begin");
                    if (good_ && error_ == 0) {
                        SkipTo("end");
                        SkipTo("def");
                    }
                }
                break;
            case kT1ForceBoldThreshold:
                f.boldThreshold = ReadReal();
                SkipDef();
                break;
            case kT1XUID:
                ReadIntArray(ints, shape, FONTINFO::kMaxXuid);
                std::copy(ints.begin(), ints.end(), f.info.xuid.begin());
                f.info.xuidCount = static_cast<int16_t>(ints.size());
                SkipTo("def");
                break;
            case kT1Copyright:
                ReadString(f.info.copyright);
                SkipTo("def");
                break;
            case kT1MorvanetSeac:
                // FinishFont looks at this flag after the scan: when it is set, the two codes of
                // an accented glyph are glyph indexes.
                seacByGlyphIndex_ = ReadBool();
                SkipTo("def");
                break;
            case kT1FSType:
                f.tt.fsType = KeptPermission(ReadInt());
                SkipTo("def");
                break;
            default: break;
            }
        }
        if (t[0] == '}' && braceDepth_ > 0)
            --braceDepth_;
        // The word cleartomark closes the program, but only outside braces. An error ends the loop
        // at any depth, and so does kT1GlyphsDone.
        if (error_ != 0 || (braceDepth_ == 0 && strcasecmp(t.c_str(), "cleartomark") == 0))
            break;
    }
    // A program whose source ends before its glyphs holds no font.
    if (!good_ && !sawGlyphs)
        fatal = true;
    // Of the error codes only these two give up the font here. One that was passed in stays
    // allocated but unfinished, since FinishFont does not run.
    if (fatal || error_ == kT1FractionalPosition || error_ == kT1Truncated) {
        if (created) {
            delete font;
            font = nullptr;
        }
        return 0;
    }
    FinishFont(f);
    return error_ == 0 || error_ == kT1GlyphsDone ? 1 : 0;
}
