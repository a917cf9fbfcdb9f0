/*
 * Gathers parsed AFP records and makes a CBmpFont from them, or builds the records from a CBmpFont
 * and writes them out. For reading, AddField puts each record in its slot and joins pattern and
 * comment bytes in two streams; GetBmpFont then checks that the needed records are there and
 * MakeBmpFont converts them. For writing, the constructor runs BuildCharacterSet and Write puts
 * the result out. ToPixels and FromPixels take size and resolution from the FND and FNC records,
 * so both must be filled before a metric is converted.
 */
#include "formats/CAFPResource.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CCodePage.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CFormatSpecificInfo.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CGlyphsList.h"
#include "bmpfont/CNameTable.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontNamingInfo.h"
#include "core/Errors.h"
#include "core/Rounding.h"
#include "core/TextUtilities.h"
#include "pixmap/CPixMap.h"
#include "formats/AFPField.h"

namespace
{
// Takes ownership of the record at once, so it is freed if an assertion throws. A slot that is
// already filled is an error; the earlier record is not replaced.
template <class T>
void Place(std::unique_ptr<T>& slot, CAFPFieldData* record)
{
    std::unique_ptr<CAFPFieldData> owned(record);
    if (slot)
        ThrowAssert();
    T* typed = dynamic_cast<T*>(record);
    if (!typed)
        ThrowAssert();
    // Both pointers name the same object, so one must let go before the other takes it.
    owned.release();
    slot.reset(typed);
}

// A text item without its zeros and, when it ends in a blank, its trailing blanks.
std::string TrimmedText(const uint8_t* bytes, size_t n)
{
    std::string s(reinterpret_cast<const char*>(bytes), n);
    // Cutting at the zero comes first, so blanks just before it are trimmed as well: "AB", a
    // blank, a zero and "CD" give "AB".
    size_t zero = s.find('\0');
    if (zero != std::string::npos)
        s.resize(zero);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The inverse of TrimmedText: short text is padded with blanks, long text is cut at n, and no
// terminator is written.
void SetText(uint8_t* out, size_t n, const std::string& text)
{
    std::memset(out, ' ', n);
    std::memcpy(out, text.data(), std::min(n, text.size()));
}

// Division rounding toward minus infinity (d > 0), so that adding half the
// divisor rounds negative values like positive ones.
int64_t FloorDiv(int64_t n, int64_t d)
{
    // C++ division truncates toward zero: -7 / 2 gives -3 with remainder -1, which the next line
    // corrects to -4.
    int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

std::vector<uint8_t> StreamBytes(const LStream& source)
{
    // The cast is unchecked, so the argument must really be an LHandleStream, as mPatterns and
    // mComments are. Reading goes through a copy because the source is const.
    LHandleStream copy(static_cast<const LHandleStream&>(source));
    std::vector<uint8_t> bytes(static_cast<size_t>(copy.GetLength()));
    copy.SetPosition(0);
    if (!bytes.empty())
        copy.ReadBlock(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}


// Accepts exactly "uni" and four hex digits: "uni0041" gives 0x41. On false, value is left
// unchanged.
bool IsUniName(const std::string& name, uint16_t& value)
{
    if (name.size() != 7 || name.compare(0, 3, "uni") != 0)
        return false;
    uint32_t v = 0;
    for (size_t i = 3; i < 7; ++i)
    {
        const int digit = UpperHexDigit(name[i]);
        if (digit < 0)
            return false;
        v = v * 16 + static_cast<uint32_t>(digit);
    }
    // 0xFFFF is the mark for "no value" in the callers, so it cannot be a result.
    if (v == 0xFFFF)
        return false;
    value = static_cast<uint16_t>(v);
    return true;
}

// The Unicode value a (non-GCGID) glyph name stands for: a known glyph name
// or "uniXXXX"; 0xFFFF for none.
uint16_t UnicodeOfGlyphName(const CNameTable* names, const std::string& name)
{
    uint16_t value = 0xFFFF;
    // Tried before the table, so these names work even when names is null.
    if (IsUniName(name, value))
        return value;
    return names && !name.empty() ? names->FindUnicode(name.c_str(), false) : 0xFFFF;
}

// The 8-character name of a glyph whose value has no GCGID: its own name
// when that names the value, else "uniXXXX".
std::string NameCarryingUnicode(const CNameTable* names, const std::string& name, uint16_t value)
{
    // The name is kept only if reading it back gives the same value, and only up to eight
    // characters, because SetText would cut a longer one and the value would be lost.
    if (!name.empty() && name.size() <= 8 && UnicodeOfGlyphName(names, name) == value)
        return name;
    static const char kHex[] = "0123456789ABCDEF";
    std::string uni = "uni";
    // Takes the four digits from the highest down: 0x20AC gives "uni20AC", seven characters, which
    // fits the field.
    for (int shift = 12; shift >= 0; shift -= 4)
        uni += kHex[(value >> shift) & 15];
    return uni;
}
} // namespace

// Returns the advance with its fraction where the scalable width has one, so that
// BuildCharacterSet does not scale up a value already rounded to whole pixels. The size is in
// tenths of a point, or ten times the pixel size when no point size is set.
double GlyphAdvanceReal(const CGlyph& glyph, const CFontDimensions& dimensions)
{
    // A size that does not fit a signed 32-bit value is no size.
    const double deci = static_cast<int32_t>(dimensions.POINT_SIZE) > 0 ? static_cast<int32_t>(dimensions.POINT_SIZE)
                                                                        : dimensions.PIXEL_SIZE * 10.0;
    // Without a size or resolution the scalable width cannot be converted, so the whole advance is
    // used.
    if (deci * dimensions.RESOLUTION_X == 0)
        return glyph.GetAdvance();
    // A scalable width that only restates the whole advance gives it exactly.
    if (static_cast<int16_t>(static_cast<uint16_t>(dimensions.PixelsToScalable(glyph.GetAdvance(), true))) ==
        glyph.GetScalableWidth())
        return glyph.GetAdvance();
    return glyph.GetScalableWidthInPixels(dimensions);
}

// ---------------------------------------------------------------- collecting

void CAFPResource::AddField(CAFPFieldReader& reader)
{
    // The record now belongs to this method, so every branch below has to store or free it. A null
    // result means there is nothing to keep.
    CAFPFieldData* record = reader.TakeField();
    if (!record)
        return;
    switch (reader.mIdentifier)
    {
    case kAFPFieldBCF: Place(mBCF, record); break;
    case kAFPFieldCFC: Place(mCFC, record); break;
    case kAFPFieldCFI: Place(mCFI, record); break;
    case kAFPFieldECF: Place(mECF, record); break;
    case kAFPFieldBCP: Place(mBCP, record); break;
    case kAFPFieldCPD: Place(mCPD, record); break;
    case kAFPFieldCPC: Place(mCPC, record); break;
    case kAFPFieldCPI: Place(mCPI, record); break;
    case kAFPFieldECP: Place(mECP, record); break;
    case kAFPFieldBFN: Place(mBFN, record); break;
    case kAFPFieldFND: Place(mFND, record); break;
    case kAFPFieldFNC: Place(mFNC, record); break;
    case kAFPFieldFNM: Place(mFNM, record); break;
    case kAFPFieldFNO: Place(mFNO, record); break;
    case kAFPFieldFNP: Place(mFNP, record); break;
    case kAFPFieldEFN: Place(mEFN, record); break;
    case kAFPFieldFNI:
    {
        // FNI records fill the slots in order of arrival, and that position is the number
        // GetFontIndexNumber later selects by. One record more than there are slots is freed and
        // refused.
        for (auto& slot : mFNI)
            if (!slot)
            {
                Place(slot, record);
                return;
            }
        delete record;
        ThrowAssert();
    }
    case kAFPFieldFNN:
    {
        // This data may be spread over several fields: the first record stays and later ones are
        // appended to it, then freed.
        if (!mFNN)
        {
            Place(mFNN, record);
            return;
        }
        std::unique_ptr<CAFPFieldData> owned(record);
        if (auto* more = dynamic_cast<CAFPFieldFNN*>(record))
            mFNN->mData.insert(mFNN->mData.end(), more->mData.begin(), more->mData.end());
        break;
    }
    case kAFPFieldFNG:
    {
        std::unique_ptr<CAFPFieldData> owned(record);
        if (auto* fng = dynamic_cast<CAFPFieldFNG*>(record); fng && !fng->mData.empty())
        {
            // The offsets in the FNM groups count from the start of all pattern data, so the
            // pieces are joined in order of arrival, which must be the order in the file.
            mPatterns.SetPosition(0, LStream::kFromEnd);
            if (mPatterns.WriteBlock(fng->mData.data(), static_cast<int32_t>(fng->mData.size())) != 0)
                ThrowAssert();
        }
        break;
    }
    case kAFPFieldNOP:
    {
        std::unique_ptr<CAFPFieldData> owned(record);
        if (auto* nop = dynamic_cast<CAFPFieldNOP*>(record))
        {
            mComments.SetPosition(0, LStream::kFromEnd);
            // The length in front of each comment keeps them apart in the one stream; MakeBmpFont
            // splits them by it. An empty comment stores just a length of 0.
            mComments.WriteInt32(static_cast<int32_t>(nop->mData.size()));
            if (!nop->mData.empty())
                mComments.WriteBlock(nop->mData.data(), static_cast<int32_t>(nop->mData.size()));
        }
        break;
    }
    default:
        // Kinds without a slot are dropped here.
        delete record;
        break;
    }
}

// All four records are required, so a coded font whose end field is absent counts as none.
bool CAFPResource::HasCodedFont() const { return mBCF && mCFC && mCFI && mECF; }

bool CAFPResource::HasCodePage() const { return mBCP && mCPD && mCPC && mCPI && mECP; }

// Empty both when there is no complete coded font and when the name is blank, so callers need only
// one test.
std::string CAFPResource::GetCodePageName() const
{
    if (!HasCodedFont())
        return std::string();
    return TrimmedText(mCFI->mCodePageName, 8);
}

// Call this once after the code page fields have been added: the length comes from one record and
// is applied to another, and the conversion is done in place. An incomplete code page is left
// alone.
void CAFPResource::ResolveCodePage()
{
    if (!HasCodePage())
        return;
    mCPIGroupLength = mCPC->mCPIGroupLength;
    mCPI->Resolve(mCPIGroupLength);
}

int32_t CAFPResource::GetFontIndexNumber() const
{
    if (!mFNO)
        return -1;
    // Only the group for unrotated text is of use. Its low three bits are the index: control flags
    // of 0x41 give 1. The result can reach 7, so the caller checks it against the slots.
    for (const SFNOGroup& g : mFNO->mGroups)
        if (g.rotation == 0)
            return g.controlFlags & 0x07;
    return -1;
}

// Scales a metric by size and resolution. Without the FNC or FND record, or with a unit base of 0,
// where metrics are already in pixels, the value is returned as it is.
int64_t CAFPResource::ToPixels(int64_t v, bool horizontal) const
{
    if (!mFNC || !mFND)
        return v;
    int64_t base = horizontal ? mFNC->mXUnitBase : mFNC->mYUnitBase;
    int64_t units = horizontal ? mFNC->mXUnits : mFNC->mYUnits;
    int64_t resolution = horizontal ? mFNC->mShapeXUnits : mFNC->mShapeYUnits;
    int64_t n = mFND->mNominalVerticalSize;
    // Without units per em the value cannot be scaled: it stays as it is.
    if (base == 0 || v == 0 || units == 0)
        return v;
    // The size is in tenths of a point and the resolution per ten inches, hence 720 * 10 = 7200;
    // units * 3600 is half the divisor, for rounding. With v 500, size 120, resolution 2400 and
    // 1000 units: 147600000 / 7200000 gives 20. Factors of 16 bits keep the product within 48
    // bits.
    return FloorDiv(v * n * resolution + units * 3600, units * 7200);
}

// The inverse of ToPixels: 20 pixels at size 120, resolution 2400 and 1000 units give 144144000 /
// 288000, that is 500.
int64_t CAFPResource::FromPixels(int64_t v, bool horizontal) const
{
    if (!mFNC || !mFND)
        return v;
    int64_t base = horizontal ? mFNC->mXUnitBase : mFNC->mYUnitBase;
    int64_t units = horizontal ? mFNC->mXUnits : mFNC->mYUnits;
    int64_t resolution = horizontal ? mFNC->mShapeXUnits : mFNC->mShapeYUnits;
    int64_t denominator = resolution * static_cast<int64_t>(mFND->mNominalVerticalSize);
    // A size or resolution of 0 makes the denominator 0; the value is then left in pixels.
    if (base == 0 || v == 0 || denominator <= 0)
        return v;
    return FloorDiv(v * units * 7200 + denominator / 2, denominator);
}

// MakeBmpFont narrows the size to int16_t, so this has to run before GetBmpFont. The result tells
// the caller whether the size was changed.
bool CAFPResource::LimitNominalSize()
{
    if (!mFND || mFND->mNominalVerticalSize <= kAFPMaxNominalSize)
        return false;
    mFND->mNominalVerticalSize = kAFPMaxNominalSize;
    return true;
}

// The caller owns the font. The position record, coded font and code page are optional; if any
// other record tested here is absent, or the technology is not 5, the result is null. MakeBmpFont
// can also return null when no FNI record fits the index.
CBmpFont* CAFPResource::GetBmpFont()
{
    if (mEFN && mBFN && mFND && mFNC && mFNO && mFNM && mFNC->mPatternTechnology == 5)
        return MakeBmpFont();
    return nullptr;
}

// ---------------------------------------------------------------- reading

CBmpFont* CAFPResource::MakeBmpFont()
{
    auto font = std::make_unique<CBmpFont>();
    const int32_t n = mFND->mNominalVerticalSize;

    SFontNamingInfo naming = font->GetNaming();
    std::string codePage = GetCodePageName();
    if (!codePage.empty())
        if (const std::string ibm = IbmCodePageForAfpName(codePage.c_str()); !ibm.empty())
            naming.SetCodePageByName(ibm.c_str(), true);
    naming.SetFamilyName(TrimmedText(mFND->mTypeface, 32).c_str());
    if (naming.macFamilyId == 0)
        naming.SetUniqueFondId(128, nullptr);
    font->SetNamingInfo(naming);

    if (mCFI)
        font->GetFormat().FCS_NAME = TrimmedText(mCFI->mCharacterSetName, 8);

    CFontDimensions& dims = font->GetDimensions();
    // With unit base 0 the units themselves are the resolution per ten inches, so 2400 gives 240
    // dpi. Otherwise they are units per em, and the shape units hold the resolution.
    if (mFNC->mXUnitBase == 0)
        dims.SetResolution(static_cast<int16_t>(mFNC->mXUnits / 10), static_cast<int16_t>(mFNC->mYUnits / 10));
    else
        dims.SetResolution(static_cast<int16_t>(mFNC->mShapeXUnits / 10),
                           static_cast<int16_t>(mFNC->mShapeYUnits / 10));
    CStyleInfo& style = font->GetStyle();
    style.SetRelativeSetwidth(mFND->mWidthClass * 10);
    style.SetRelativeWeight(mFND->mWeightClass * 10);
    // Passes whole points and tenths: 125 becomes 12 and 125.
    dims.SetPointSize(static_cast<int16_t>(n / 10), static_cast<int16_t>(n));
    // The pixel size from the tenths, not the whole points: 12.5 points at
    // 75 dpi is a 13-pixel font.
    if (n > 0)
        dims.PIXEL_SIZE = static_cast<int32_t>(
            RoundHalfDownClamped(static_cast<double>(dims.RESOLUTION_Y) * n / 720.0, 0, 32767));
    // Bit 1 is bold, set for weight classes 7 and up, and bit 2 is italic.
    style.SetMacFontStyle((mFND->mWeightClass > 6 ? 1 : 0) + ((mFND->mDesignFlags & 0x0001) ? 2 : 0));
    font->SetDepth(1);
    // Tests 0x40, the bit BuildCharacterSet sets for a fixed pitch font.
    style.SetSpacing(((mFNC->mFlags >> 6) & 1) != 0, true);

    // Only slots 0 to 3 exist: a larger number names no index.
    int32_t k = GetFontIndexNumber();
    if (k < 0 || k > 3 || !mFNI[k])
        return nullptr;

    // A character set without a position record keeps its metrics unset.
    if (mFNP && static_cast<size_t>(k) < mFNP->mGroups.size())
    {
        // The position groups are selected by the same index as the FNI slots. The casts restore
        // the sign: 0xFFFE is -2, not 65534.
        const SFNPGroup& p = mFNP->mGroups[static_cast<size_t>(k)];
        dims.FONT_ASCENT = static_cast<int32_t>(ToPixels(static_cast<int16_t>(p.maxAscender), false));
        dims.FONT_DESCENT = static_cast<int32_t>(ToPixels(static_cast<int16_t>(p.maxDescender), false));
        dims.X_HEIGHT = static_cast<int32_t>(ToPixels(static_cast<int16_t>(p.lowercaseHeight), false));
        dims.CAP_HEIGHT = static_cast<int32_t>(ToPixels(static_cast<int16_t>(p.capMHeight), false));
        dims.UNDERLINE_POSITION = static_cast<int32_t>(ToPixels(p.underscorePosition, false));
        dims.UNDERLINE_THICKNESS = static_cast<int32_t>(ToPixels(p.underscoreWidth, false));
    }

    const std::vector<uint8_t> patterns = StreamBytes(mPatterns);
    if (!patterns.empty())
    {
        CPixMap work;
        font->SetupPixMap(work);
        CNameTable* names = CNameTable::Global();
        // Glyphs may share pattern rows; all of them together take no more
        // than a few times the pattern data.
        int64_t budget = 2 * static_cast<int64_t>(patterns.size()) + 65536;
        for (const SFNIGroup& g : mFNI[k]->mGroups)
        {
            // Without a box entry there is nothing to size the glyph by, so it is skipped
            // altogether.
            if (g.fnmIndex >= mFNM->mGroups.size())
                continue;
            const SFNMGroup& m = mFNM->mGroups[g.fnmIndex];
            std::string name = TrimmedText(g.gcgid, 8);

            // Boxes are stored as size minus one, so 0 means one pixel and neither side can be
            // empty.
            const int64_t width = static_cast<int64_t>(m.boxWidth) + 1;
            const int64_t height = static_cast<int64_t>(m.boxHeight) + 1;
            int64_t rowLength = 0, offset = 0;
            // The alignment sets both the padding of each row and the unit of the offset. A row of
            // 33 pixels takes 8 bytes for 2, 8 bytes for 3 and 5 bytes otherwise.
            switch (mFNC->mAlignment)
            {
            case 2:
                rowLength = (width + 31) / 32 * 4;
                offset = static_cast<int64_t>(m.offset) * 4;
                break;
            case 3:
                rowLength = (width + 63) / 64 * 8;
                offset = static_cast<int64_t>(m.offset) * 8;
                break;
            default:
                rowLength = (width + 7) / 8;
                offset = m.offset;
                break;
            }
            const int64_t left = ToPixels(static_cast<int16_t>(g.aSpace), true);
            const int64_t top = ToPixels(static_cast<int16_t>(g.baselineOffset), false);

            std::unique_ptr<CGlyph> glyph;
            // The rows must lie inside the pattern data; a glyph whose rows do not is left blank.
            const bool fits = width <= 0x7FFF && height <= 0x7FFF &&
                              offset + rowLength * height <= static_cast<int64_t>(patterns.size()) &&
                              rowLength * height <= budget;
            if (fits && rowLength > 0)
            {
                // Charged only for glyphs that are accepted; a refused one leaves the limit as it
                // was.
                budget -= rowLength * height;
                SGlyphBox box;
                box.width = static_cast<int16_t>(width);
                box.height = static_cast<int16_t>(height);
                box.xOffset = static_cast<int16_t>(std::clamp<int64_t>(left, -32768, 32767));
                // The file gives the top edge, the glyph box wants the bottom one: a top of 20
                // with a height of 25 gives -5.
                box.yOffset = static_cast<int16_t>(std::clamp<int64_t>(top - height, -32768, 32767));
                glyph = std::make_unique<CGlyph>(box, 1, static_cast<uint16_t>(0), patterns.data() + offset,
                                                 static_cast<uint32_t>(rowLength * height), 0);
            }
            else
            {
                // Counts the glyphs that lose their image; they still get a name, a Unicode value
                // and an advance below.
                if (!fits)
                    ++mGlyphsOutsidePatterns;
                glyph = std::make_unique<CGlyph>(static_cast<uint16_t>(1));
            }
            glyph->SetName(name.c_str());
            if (names)
            {
                // The GCGID registry is asked first, then the glyph names and "uniXXXX" forms that
                // NameCarryingUnicode writes. 0xFFFF from both leaves the glyph without a value.
                uint16_t u = names->GcgidToUnicode(name.c_str());
                if (u == 0xFFFF)
                    u = UnicodeOfGlyphName(names, name);
                if (u != 0xFFFF)
                    glyph->AddUnicode(u);
            }
            // With unit base 0 this is already in pixels. Otherwise it is scaled as in ToPixels
            // but without rounding, so the fraction survives: 556 of 1000 units at size 120 and
            // resolution 2400 give 22.24.
            double advance = g.increment;
            if (mFNC->mXUnitBase != 0 && g.increment != 0 && mFNC->mXUnits != 0)
                advance = static_cast<double>(g.increment) * n * mFNC->mShapeXUnits / (mFNC->mXUnits * 7200.0);
            glyph->SetAdvance(*font, advance);
            glyph->TrimBitmap(work);
            // The font takes the glyph over here, so it must not be used after this line.
            font->AppendGlyph(glyph.release());
        }
    }

    std::vector<uint8_t> comments = StreamBytes(mComments);
    size_t at = 0;
    while (at + 4 <= comments.size())
    {
        // Assembled from the lowest byte up, which must match how AddField stored the length.
        uint32_t length = static_cast<uint32_t>(comments[at]) | (static_cast<uint32_t>(comments[at + 1]) << 8) |
                          (static_cast<uint32_t>(comments[at + 2]) << 16) |
                          (static_cast<uint32_t>(comments[at + 3]) << 24);
        at += 4;
        // A length beyond the data ends the loop. The subtraction cannot wrap, because the loop
        // condition left at no larger than the size.
        if (length > comments.size() - at)
            break;
        if (length > 0)
            font->GetComments().AddLine(reinterpret_cast<const char*>(comments.data() + at),
                                        static_cast<int32_t>(length));
        at += length;
    }
    return font.release();
}

// ---------------------------------------------------------------- writing

CAFPResource::CAFPResource(CBmpFont& font) { BuildCharacterSet(font); }

// The order matters: size and units are set first because the metrics below are converted with
// them, glyphs follow, and the raster count comes last because it is the length of the finished
// patterns. Every FNI slot gets a record, but the glyphs all go into slot 0.
void CAFPResource::BuildCharacterSet(CBmpFont& font)
{
    mBFN = std::make_unique<CAFPFieldBFN>();
    mEFN = std::make_unique<CAFPFieldEFN>();
    mFND = std::make_unique<CAFPFieldFND>();
    mFNC = std::make_unique<CAFPFieldFNC>();
    mFNO = std::make_unique<CAFPFieldFNO>();
    mFNP = std::make_unique<CAFPFieldFNP>();
    mFNM = std::make_unique<CAFPFieldFNM>();
    for (auto& slot : mFNI)
        slot = std::make_unique<CAFPFieldFNI>();

    const CFontDimensions& dims = font.GetDimensions();
    const CStyleInfo& style = font.GetStyle();

    SetText(mFND->mTypeface, 32, font.GetNaming().FAMILY_NAME);
    // Classes hold tens only: a relative value of 75 becomes 7 and is read back as 70.
    mFND->mWidthClass = static_cast<uint8_t>(style.GetRelativeSetwidth() / 10);
    mFND->mWeightClass = static_cast<uint8_t>(style.GetRelativeWeight() / 10);
    // The reader takes sizes up to 32767 decipoints; larger ones are written as that.
    const uint16_t n = static_cast<uint16_t>(std::clamp<int64_t>(
        static_cast<int32_t>(dims.POINT_SIZE) > 0 ? static_cast<int32_t>(dims.POINT_SIZE) : int64_t{dims.pointSize} * 10,
        0, kAFPMaxNominalSize));
    // A bitmap font has a single size, so the range collapses to it.
    mFND->mNominalVerticalSize = mFND->mMinVerticalSize = mFND->mMaxVerticalSize = n;
    if (style.MAC_FONT_STYLE & 2)
        mFND->mDesignFlags |= 0x0001;

    // At 240 dpi the defaults of the FNC record stay: unit base 0, with metrics in pixels. Other
    // resolutions switch to 1000 units per em and put the resolution, times ten, in the shape
    // units: 300 dpi gives 3000.
    if (static_cast<int16_t>(dims.RESOLUTION_X) != 240)
    {
        mFNC->mXUnitBase = mFNC->mYUnitBase = 2;
        mFNC->mXUnits = mFNC->mYUnits = 1000;
        mFNC->mShapeXUnits = static_cast<uint16_t>(dims.RESOLUTION_X * 10);
        mFNC->mShapeYUnits = static_cast<uint16_t>(dims.RESOLUTION_Y * 10);
    }
    SFontBounds bounds = font.GetGlyphs().GetBounds();
    // Stored as size minus one; the lower limit keeps a font with empty bounds from wrapping to
    // 65535.
    mFNC->mMaxBoxWidth = static_cast<uint16_t>(std::max(0, bounds.width - 1));
    mFNC->mMaxBoxHeight = static_cast<uint16_t>(std::max(0, bounds.height - 1));
    if (style.IsFixedPitch())
        mFNC->mFlags |= 0x40;

    // The default group has rotation 0 and index 0, which is what GetFontIndexNumber needs to find
    // slot 0.
    mFNO->mGroups.emplace_back();
    SFNPGroup p;
    // Metrics are signed 16-bit fields (the underscore width unsigned).
    auto vertical = [&](int64_t v)
    { return static_cast<uint16_t>(static_cast<int16_t>(std::clamp<int64_t>(FromPixels(v, false), -32768, 32767))); };
    auto horizontal = [&](int64_t v)
    { return static_cast<uint16_t>(static_cast<int16_t>(std::clamp<int64_t>(FromPixels(v, true), -32768, 32767))); };
    p.lowercaseHeight = vertical(dims.X_HEIGHT);
    p.capMHeight = vertical(dims.CAP_HEIGHT);
    p.maxAscender = vertical(dims.FONT_ASCENT);
    p.maxDescender = vertical(dims.FONT_DESCENT);
    p.underscorePosition = vertical(dims.UNDERLINE_POSITION);
    p.underscoreWidth = static_cast<uint16_t>(std::clamp<int64_t>(FromPixels(dims.UNDERLINE_THICKNESS, false), 0, 65535));
    mFNP->mGroups.push_back(p);

    CNameTable* names = CNameTable::Global();
    int32_t untitled = 1;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
    {
        CGlyph* glyph = font.GetGlyph(i);
        if (!glyph)
            continue;
        // Sizes 0 and 1 both give 0, since a box cannot name less than one pixel.
        const uint16_t w = glyph->GetWidth() < 2 ? 0 : static_cast<uint16_t>(glyph->GetWidth() - 1);
        const uint16_t h = glyph->GetHeight() < 2 ? 0 : static_cast<uint16_t>(glyph->GetHeight() - 1);
        // Whole bytes for the true width: 9 pixels give w 8 and 16 / 8 = 2 bytes. An empty glyph
        // still gets one byte.
        const uint32_t rowLength = (w + 1u + 7u) / 8u;
        SFNMGroup m;
        m.boxWidth = w;
        m.boxHeight = h;
        // Must be taken before the rows are written, while the end of the stream is still the
        // start of this glyph. mAlignment stays 0, so offsets count bytes.
        m.offset = static_cast<uint32_t>(mPatterns.GetLength());
        mPatterns.SetPosition(0, LStream::kFromEnd);
        glyph->WriteRows(mPatterns, rowLength, 1);
        // A glyph without rows still owns the one row its box names.
        if (glyph->GetHeight() == 0)
        {
            std::vector<uint8_t> blank(rowLength, 0);
            mPatterns.WriteBlock(blank.data(), static_cast<int32_t>(rowLength));
        }
        mFNM->mGroups.push_back(m);

        std::string name = glyph->GetName();
        // A name the registry knows is kept. Otherwise a GCGID is looked for through the glyph's
        // Unicode values in turn, and the first one the registry also finds by name is used.
        if (!names || name.empty() || !names->FindGcgid(name.c_str()))
        {
            std::string found;
            if (names)
                for (int32_t u = 0; u < glyph->GetUnicodeCount() && found.empty(); ++u)
                    if (const SGCGIDRegistryEntry* e = names->FindGcgidByUnicode(glyph->GetUnicodeAt(u)))
                        if (names->FindGcgid(e->name))
                            found = e->name;
            if (!found.empty())
                name = found;
            else if (glyph->HasUnicode())
                // No GCGID for the value: a glyph name that carries it back.
                name = NameCarryingUnicode(names, name, glyph->GetFirstUnicode());
            else if (name.empty())
                name = "Untitled" + std::to_string(untitled++);
        }

        SFNIGroup g;
        SetText(g.gcgid, 8, name);
        const double advanceReal = GlyphAdvanceReal(*glyph, dims);
        double increment = advanceReal;
        const double xDenominator = static_cast<double>(n) * mFNC->mShapeXUnits;
        // The inverse of the advance computed in MakeBmpFont: 22.24 pixels at size 120 and
        // resolution 2400 give 556. With unit base 0, or nothing to divide by, the pixels are
        // written as they are.
        if (mFNC->mXUnitBase != 0 && advanceReal != 0 && xDenominator != 0)
            increment = mFNC->mXUnits * advanceReal * 7200.0 / xDenominator;
        g.increment = static_cast<uint16_t>(RoundHalfDownClamped(increment, 0, 65535));
        const int32_t advance = glyph->GetAdvance();
        // A glyph without an image has no box to measure, so its whole advance goes into cSpace
        // and the other metrics stay 0.
        if (glyph->HasBitmap())
        {
            // The box offset is the bottom edge, so adding the height gives the top: 25 - 5 = 20.
            // The descender below is counted downward and becomes 5.
            const int32_t top = glyph->GetHeight() + glyph->GetYOffset();
            g.ascender = vertical(top);
            g.descender = vertical(-glyph->GetYOffset());
            g.aSpace = horizontal(glyph->GetXOffset());
            g.bSpace = horizontal(glyph->GetWidth());
            // What remains of the advance, so the three spaces add up to it: 22 - 2 - 18 = 2. It
            // is negative when the image reaches past the advance.
            g.cSpace = horizontal(advance - glyph->GetXOffset() - glyph->GetWidth());
            g.baselineOffset = vertical(top);
        }
        else
            g.cSpace = horizontal(advance);
        // Each written glyph has just added its own FNM group, so the last one belongs to it.
        g.fnmIndex = static_cast<uint16_t>(mFNM->mGroups.size() - 1);
        mFNI[0]->mGroups.push_back(g);
    }
    mFNC->mRasterDataCount = static_cast<uint32_t>(mPatterns.GetLength());
}

// Needs an object built from a font, since the records are used without a test for null. Fields
// are numbered consecutively from 2 in the order they are written.
void CAFPResource::Write(LStream& stream) const
{
    uint16_t sequence = 2;
    WriteAFPFieldRecord(kAFPFieldBFN, 0, sequence++, *mBFN, stream);
    WriteAFPFieldRecord(kAFPFieldFND, 0, sequence++, *mFND, stream);
    WriteAFPFieldRecord(kAFPFieldFNC, 0, sequence++, *mFNC, stream);
    WriteAFPFieldRecord(kAFPFieldFNM, 0, sequence++, *mFNM, stream);
    WriteAFPFieldRecord(kAFPFieldFNO, 0, sequence++, *mFNO, stream);
    WriteAFPFieldRecord(kAFPFieldFNP, 0, sequence++, *mFNP, stream);
    for (const auto& slot : mFNI)
        if (slot)
            WriteAFPFieldRecord(kAFPFieldFNI, 0, sequence++, *slot, stream);
    const std::vector<uint8_t> patterns = StreamBytes(mPatterns);
    // Cuts the patterns into fields of at most 8192 bytes: 20000 bytes give 8192, 8192 and 3616.
    // Offsets ignore these cuts, because AddField joins the pieces again. Empty patterns write no
    // field.
    for (size_t at = 0; at < patterns.size(); at += 8192)
    {
        const size_t piece = std::min<size_t>(8192, patterns.size() - at);
        WriteAFPField(kAFPFieldFNG, 0, sequence++, patterns.data() + at, static_cast<int32_t>(piece), stream);
    }
    WriteAFPFieldRecord(kAFPFieldEFN, 0, sequence++, *mEFN, stream);
}
