/*
 * Reads AFM text into a metrics record and writes such a record back as AFM. The reader takes one
 * keyword at a time, appends characters from their section and gathers kerning lines as pairs of
 * character positions, which are handed to the left characters only after the loop, so a pair
 * resolves only against names already known. The writer first sorts the record's characters and
 * renumbers the kerning to match, then maps slots to characters and builds the whole text in
 * memory before saving it. Both directions depend on kerning naming characters by their position
 * in the list.
 */
#include "core/CSafeFileWriter.h"
#include "outline/files/AfmFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <strings.h>
#include <unordered_map>

#include "outline/files/MetricFileText.h"
#include "outline/font/FONTINFO.h"
#include "outline/font/METRICSFILE.h"

namespace
{

// The reader compares KeywordIndex results with these values, so their order has to agree with the
// numbers that function returns; a word inserted in the middle shifts every one after it.
enum AfmWord
{
    kFalse, kTrue, kComment, kVersion, kNotice, kFontBBox, kStartFontMetrics, kFontName, kFullName, kFamilyName,
    kWeight, kItalicAngle, kIsFixedPitch, kUnderlinePosition, kUnderlineThickness, kCapHeight, kXHeight,
    kDescender, kAscender, kStartCharMetrics, kC, kWX, kN, kB, kEndCharMetrics, kStartKernData, kStartKernPairs,
    kKPX, kEndKernPairs, kEndKernData, kStartComposites, kCC, kPCC, kEndComposites, kEndFontMetrics,
    kEncodingScheme, kSemicolon, kStartTrackKern, kTrackKern, kEndTrackKern, kStandardEncoding,
    kAdobeStandardEncoding, kFontSpecific, kCopyright, kUniqueID,
};

// NextLine drops what goes past this length but still reads on to the line feed, so a long line
// never spills into the next one.
constexpr size_t kLineRoom = 1024;
constexpr size_t kWordRoom = 255;
constexpr size_t kMaxCharacters = 65536;

// Rounded, and held within 32 bits: a hostile number may be out of any range.
int32_t RoundHalfDown(double v)
{
    // A half goes down: 2.5 gives ceil(2.0) = 2, while 2.6 gives ceil(2.1) = 3. NaN is caught
    // before the cast because clamp would pass it through and its conversion to an integer is
    // undefined.
    const double r = std::ceil(v - 0.5);
    if (std::isnan(r))
        return 0;
    return static_cast<int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

// Past this many kerning pairs a file is refused: a real font's pairs stay far
// below it, and it bounds what a hostile file can make the reader hold.
constexpr size_t kMaxKernPairs = size_t{1} << 21;

// Holds the value at the 16-bit limits instead of letting it wrap: 40000 becomes 32767, not
// -25536.
int16_t Clamp16(long v) { return static_cast<int16_t>(std::clamp<long>(v, -32768, 32767)); }

std::string Word(std::istream& in)
{
    // Stays empty at the end of the stream, which is how ReadAFM notices the end. A word that is
    // too long is consumed whole and only then cut.
    std::string w;
    in >> w;
    if (w.size() > kWordRoom)
        w.resize(kWordRoom);
    return w;
}

std::string RestOfLine(std::istream& in) { return ReadAfmLine(in, static_cast<int32_t>(kLineRoom)); }

void SkipLine(std::istream& in)
{
    // Drops the rest of the current line so that the next Word call starts at a keyword. After a
    // failed read the stream is not good and nothing is consumed.
    if (in.good())
        in.ignore(1 << 30, '\n');
}

// Tokens of a section line: blanks, line feeds and semicolons separate.
void LineTokens(std::string_view line, std::vector<std::string_view>& t)
{
    // The caller's vector is cleared, not replaced, so its storage serves line after line. The
    // tokens are views into the line and die when it is changed.
    t.clear();
    size_t start = 0;
    // Runs one step past the end with a made-up blank, which closes the last token. Neighbouring
    // separators give no empty token, as i > start fails: "C 32 ; WX 250" gives C, 32, WX and 250.
    for (size_t i = 0; i <= line.size(); ++i) {
        const char c = i < line.size() ? line[i] : ' ';
        if (c == ' ' || c == '\n' || c == ';' || c == '\r') {
            if (i > start)
                t.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
}

std::vector<std::string_view> LineTokens(std::string_view line)
{
    std::vector<std::string_view> t;
    LineTokens(line, t);
    return t;
}

// C integer syntax ("%i": 0x hexadecimal, a leading 0 octal); 0 when unreadable.
long IntOf(std::string_view s)
{
    // Plain decimal numbers without the copy.
    const size_t sign = !s.empty() && s[0] == '-' ? 1 : 0;
    // Lets through numbers that cannot be octal or hexadecimal: several digits not starting with
    // 0, or one digit alone. So "-12" and "0" are read here, while "012" goes on to strtol and
    // gives 10.
    if (s.size() > sign + 1 ? s[sign] != '0' : s.size() == sign + 1) {
        long v = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec == std::errc() && end == s.data() + s.size())
            return v;
    }
    // strtol needs a terminated string, which a view is not, hence the copy, held to 64
    // characters. It also accepts a number followed by other text: "12abc" fails the full match
    // above and gives 12 here.
    const std::string text(s.substr(0, 64));
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    return end == text.c_str() ? 0 : v;
}

// A metric value: an integer in C syntax, or a decimal number rounded with
// halves going down (277.78 gives 278, -27.5 gives -28).
long MetricOf(std::string_view s)
{
    // The test for x comes in because a hexadecimal number such as 0x1E holds an E that would
    // otherwise pass for an exponent.
    if (s.find_first_of(".eE") == std::string_view::npos || s.find_first_of("xX") != std::string_view::npos)
        return std::clamp<long>(IntOf(s), INT32_MIN, INT32_MAX);
    std::string_view digits = s;
    // std::from_chars does not accept a leading plus sign, so it is taken off first.
    if (!digits.empty() && digits[0] == '+')
        digits.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // Unreadable text gives 0, and so does a number beyond the range of a double, such as 1e999.
    if (ec != std::errc() || end == digits.data() || !std::isfinite(v))
        return 0;
    return static_cast<long>(RoundHalfDown(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// Whole lines up to 1,024 characters; false at the end of the stream.
bool NextLine(std::istream& in, std::string& line)
{
    line.clear();
    if (!in.good())
        return false;
    // Reads from the buffer directly, which leaves the stream's state untouched until the end is
    // met. Carriage returns are dropped wherever they stand, so LF and CR LF files give the same
    // lines.
    std::streambuf* buffer = in.rdbuf();
    for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
        if (c == '\n')
            return true;
        if (c != '\r' && line.size() < kLineRoom)
            line.push_back(static_cast<char>(c));
    }
    // sbumpc does not set this flag, so it is set by hand. A last line without a line feed is
    // still returned, and the next call then finds the stream not good and returns false.
    in.setstate(std::ios::eofbit);
    return !line.empty();
}

template <typename T>
void ReadNumber(std::istream& in, T& target)
{
    // Read into a local because a failed extraction stores 0 in its operand; this way the target
    // keeps its value. The failure stays on the stream and ends ReadAFM's loop.
    T v{};
    if (in >> v)
        target = v;
}

// A font-wide metric, which the format allows to be a decimal number:
// rounded as the character metrics are and held to the field's range. A
// word that is no number fails the stream, which ends the reading.
template <typename T>
void ReadMetric(std::istream& in, T& target)
{
    // Read as a double since an integer read would stop at the decimal point. For a 16-bit field
    // -207.5 gives -208 and 70000 gives 32767.
    double v = 0;
    if (in >> v)
        target = static_cast<T>(std::clamp<int32_t>(RoundHalfDown(v), std::numeric_limits<T>::min(),
                                                     std::numeric_limits<T>::max()));
}

// Name look-ups that take a view of a line's token without a copy.
struct NameHash
{
    using is_transparent = void;
    // Stored names and looked-up views both hash through this operator, so equal text gives equal
    // hashes. With is_transparent here and std::equal_to<> in the map, find accepts a view as it
    // is.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The kerning pairs of the whole file: gathered as their lines are read and
// given to their left characters once, at the end, so the reading stays
// linear however the pairs are spread over sections and characters.
class KernPairs
{
public:
    explicit KernPairs(const METRICSFILE& m)
    {
        // Names already in the record are entered first, so the file's pairs can also refer to
        // characters the record held before the reading.
        for (size_t i = 0; i < m.characters.size(); ++i)
            Added(m.characters[i].name, i);
    }

    // A character appended to the record: a name keeps its first character.
    void Added(const std::string& name, size_t index)
    {
        // emplace leaves an existing entry alone, which is what keeps the first character of a
        // repeated name.
        if (!name.empty())
            byName_.emplace(name, static_cast<int32_t>(index));
    }

    // The lines of one "StartKernPairs" section. False, with the message,
    // past kMaxKernPairs pair lines in the file.
    bool ReadSection(std::istream& in, std::string* message)
    {
        std::string line;
        std::vector<std::string_view> t;
        while (NextLine(in, line)) {
            if (line.empty())
                continue;
            LineTokens(line, t);
            // The first line that is not a KPX line ends the section and is consumed, normally
            // "EndKernPairs". A line made only of separators has no tokens and ends it too.
            if (t.empty() || t[0] != "KPX")
                break;
            // Counted before the names are looked up, so lines that are later dropped count as
            // well, and the total runs on over all sections.
            if (++seen_ > kMaxKernPairs) {
                if (message != nullptr)
                    *message = "The metrics file holds more than " + std::to_string(kMaxKernPairs) +
                               " kerning pairs; it was not read.";
                return false;
            }
            if (t.size() < 4)
                continue;
            // A name not yet known gives -1 and the line is dropped. Each line kept takes its
            // position in lines_ as its order, which records the file's order through the later
            // sort.
            const int32_t left = Find(t[1]), right = Find(t[2]);
            if (left >= 0 && right >= 0)
                lines_.push_back({left, right, static_cast<int32_t>(MetricOf(t[3])), static_cast<uint32_t>(lines_.size())});
        }
        return true;
    }

    // Gives every left character the list that CHARMETRIC::SetKern, line by
    // line, would give: each pair's lines replayed in a sort by pair, a pair
    // kept at the place of the line that last added it (pairs the character
    // held before keep their places).
    void Apply(METRICSFILE& m)
    {
        // The sort must be stable: lines of one pair have to stay in file order, because the
        // replay below lets the last one decide.
        std::stable_sort(lines_.begin(), lines_.end(), [](const KPXLINE& a, const KPXLINE& b) {
            return a.left != b.left ? a.left < b.left : a.right < b.right;
        });
        // While a list is rebuilt, added is 0 for a pair the character held before and the line's
        // order plus 1 for a pair the file added, so old pairs sort ahead of new ones.
        struct KEPT
        {
            int32_t right, amount;
            uint32_t added;
        };
        std::vector<KEPT> kept;
        std::vector<std::pair<int32_t, size_t>> before; // (right, place in kept), by right
        for (size_t i = 0; i < lines_.size();) {
            const int32_t left = lines_[i].left;
            std::vector<CHARKERN>& list = m.characters[static_cast<size_t>(left)].kerning;
            kept.clear();
            before.clear();
            for (const CHARKERN& k : list) {
                before.emplace_back(k.right, kept.size());
                kept.push_back({k.right, k.amount, 0});
            }
            // Sorted by right character for the binary search below, while kept itself stays in
            // the list's own order.
            std::sort(before.begin(), before.end());
            while (i < lines_.size() && lines_[i].left == left) {
                const int32_t right = lines_[i].right;
                const auto old = std::lower_bound(before.begin(), before.end(), std::make_pair(right, size_t{0}));
                // Points into kept, so it must not be used after a push_back. Below, a pair is
                // either written through it or appended, not both.
                KEPT* held = old != before.end() && old->first == right ? &kept[old->second] : nullptr;
                bool present = held != nullptr && held->amount != 0;
                KEPT pair = held != nullptr ? *held : KEPT{right, 0, 0};
                // Amounts -50, 0 and -30 at orders 4, 7 and 9: the first adds the pair with added
                // 5, the zero takes it out, and the last adds it again with added 10 and amount
                // -30. A change from one non-zero amount to another keeps the place.
                for (; i < lines_.size() && lines_[i].left == left && lines_[i].right == right; ++i) {
                    if (lines_[i].amount == 0)
                        present = false;
                    else if (!present) {
                        present = true;
                        pair.added = lines_[i].order + 1;
                    }
                    pair.amount = lines_[i].amount;
                }
                if (!present)
                    pair.amount = 0;
                // A held pair is written back even when it was removed, since its zero amount is
                // what makes the final loop leave it out. A new pair that ended up removed is
                // never stored.
                if (held != nullptr)
                    *held = pair;
                else if (present)
                    kept.push_back(pair);
            }
            // Stable, because the pairs held before all carry 0 and must keep their old order
            // among themselves.
            std::stable_sort(kept.begin(), kept.end(), [](const KEPT& a, const KEPT& b) { return a.added < b.added; });
            list.clear();
            for (const KEPT& k : kept)
                if (k.amount != 0)
                    list.push_back({k.right, k.amount});
        }
        // The gathered lines are used up, so another call would not replay them.
        lines_.clear();
    }

private:
    struct KPXLINE
    {
        // left and right are positions in the record's character list, not character codes. They
        // stay valid through the reading because characters are only appended.
        int32_t left, right, amount;
        uint32_t order;
    };

    int32_t Find(std::string_view name) const
    {
        const auto at = byName_.find(name);
        return at != byName_.end() ? at->second : -1;
    }

    std::unordered_map<std::string, int32_t, NameHash, std::equal_to<>> byName_;
    std::vector<KPXLINE> lines_;
    size_t seen_ = 0;
};

} // namespace

void MapSlotsToCharacters(const METRICSFILE& m, const ENCODING& e, std::vector<int32_t>& slotChar,
                          std::vector<bool>& marked, std::vector<int32_t>* codes)
{
    const size_t n = m.characters.size();
    // Slots without a name, or whose name no character bears, keep -1, so callers test for a
    // negative value before indexing.
    slotChar.assign(256, -1);
    marked.assign(n, false);
    if (codes != nullptr)
        codes->assign(n, -1);
    for (int32_t j = 0; j < 256; ++j) {
        const char* name = e.GetName(j);
        if (name == nullptr)
            continue;
        for (size_t i = 0; i < n; ++i)
            if (m.characters[i].name == name) {
                // Two slots with the same name both get this character; codes then holds the
                // higher slot, because the later match overwrites the earlier one.
                slotChar[static_cast<size_t>(j)] = static_cast<int32_t>(i);
                marked[i] = true;
                if (codes != nullptr)
                    (*codes)[i] = j;
                break;
            }
    }
    for (size_t i = 0; i < n; ++i) {
        const CHARMETRIC& c = m.characters[i];
        if (marked[i] || c.name.empty() || c.name == ".notdef")
            continue;
        int32_t pos = -1;
        // pos indexes slotChar directly, so a successful look-up has to give a slot from 0 to 255.
        if (e.FindNameExcept(c.name.c_str(), pos)) {
            slotChar[static_cast<size_t>(pos)] = static_cast<int32_t>(i);
            marked[i] = true;
            if (codes != nullptr)
                (*codes)[i] = pos;
        }
    }
}

int32_t ReadAFM(METRICSFILE& m, const std::filesystem::path& path, std::string* message)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return 0;
    FONTINFO& info = m.info;
    // Built before any line is read, so it indexes only what the record already holds; characters
    // read below are entered one by one through Added.
    KernPairs kern(m);
    while (in.good()) {
        const std::string word = Word(in);
        if (word.empty())
            break;
        // Each case must consume its line to the end, or the next Word call would take leftover
        // text for a keyword. Unknown keywords skip their line in the default case.
        switch (KeywordIndex(word.c_str())) {
        case kComment: {
            const std::string subject = Word(in);
            const int32_t k = KeywordIndex(subject.c_str());
            if (k == kCopyright)
                info.copyright = RestOfLine(in);
            else if (k == kUniqueID) {
                ReadNumber(in, info.uniqueId);
                SkipLine(in);
            } else
                SkipLine(in);
            break;
        }
        case kVersion: info.versionText = RestOfLine(in); break;
        case kNotice: info.copyright = RestOfLine(in); break;
        case kFontBBox: {
            // Corners that cannot be read stay 0. The failed stream then makes SkipLine do nothing
            // and ends the outer loop.
            double v[4] = {};
            for (double& d : v)
                if (!(in >> d))
                    break;
            m.values.fontBox = SRECT{Clamp16(RoundHalfDown(v[0])), Clamp16(RoundHalfDown(v[1])),
                                     Clamp16(RoundHalfDown(v[2])), Clamp16(RoundHalfDown(v[3]))};
            SkipLine(in);
            break;
        }
        case kFontName: info.fontName = RestOfLine(in); break;
        case kFullName:
            info.fullName = RestOfLine(in);
            info.compatibleFullName = info.fullName;
            break;
        case kFamilyName:
            info.familyName = RestOfLine(in);
            info.menuName = info.macName = info.familyName;
            break;
        case kWeight:
            info.weightName = Word(in);
            SkipLine(in);
            break;
        case kItalicAngle:
            ReadNumber(in, info.italicAngle);
            SkipLine(in);
            break;
        case kIsFixedPitch:
            // The letter case of the word does not matter, and any word other than "true" counts
            // as false. panose is changed only for a fixed-pitch font.
            if (strcasecmp(Word(in).c_str(), "true") == 0) {
                info.fixedPitch = 1;
                info.panose[3] = 9;
            } else {
                info.fixedPitch = 0;
            }
            SkipLine(in);
            break;
        case kUnderlinePosition:
            ReadMetric(in, info.underlinePosition);
            SkipLine(in);
            break;
        case kUnderlineThickness:
            ReadMetric(in, info.underlineThickness);
            SkipLine(in);
            break;
        case kCapHeight: ReadMetric(in, m.values.capHeight); SkipLine(in); break;
        case kXHeight: ReadMetric(in, m.values.xHeight); SkipLine(in); break;
        case kDescender: ReadMetric(in, m.values.descender); SkipLine(in); break;
        case kAscender: ReadMetric(in, m.values.ascender); SkipLine(in); break;
        case kEncodingScheme: {
            const int32_t k = KeywordIndex(Word(in).c_str());
            // The two standard names are treated alike. A scheme that matches none of the three
            // words leaves the encoding and the character set as they were.
            if (k == kStandardEncoding || k == kAdobeStandardEncoding) {
                m.encodingId = 1;
                info.windowsCharset = 0;
            } else if (k == kFontSpecific) {
                m.encodingId = 0;
                info.windowsCharset = 200;
            }
            SkipLine(in);
            break;
        }
        case kStartCharMetrics: {
            // The count after the keyword is ignored; the section lasts until its end line, a line
            // without tokens or the end of the stream.
            SkipLine(in);
            std::string line;
            while (NextLine(in, line)) {
                if (line.empty())
                    continue;
                const auto t = LineTokens(line);
                if (t.empty() || strcasecmp(std::string(t[0]).c_str(), "EndCharMetrics") == 0)
                    break;
                CHARMETRIC c;
                long code = -1;
                // Keys may come in any order and unknown ones are passed over. The ++i steps over
                // a value so it is not taken for a key: in "N B ; B 10 0 580 700" the first B is
                // the character's name and the second starts the box.
                for (size_t i = 0; i < t.size(); ++i) {
                    if (t[i] == "C" && i + 1 < t.size())
                        code = IntOf(t[++i]);
                    else if (t[i] == "WX" && i + 1 < t.size())
                        c.width = static_cast<int32_t>(MetricOf(t[++i]));
                    else if (t[i] == "N" && i + 1 < t.size())
                        c.name = t[++i];
                    else if (t[i] == "B") {
                        // Takes up to four numbers in this order. A line that ends early leaves
                        // the remaining sides as CHARMETRIC set them up.
                        int16_t* box[4] = {&c.box.xMin, &c.box.yMin, &c.box.xMax, &c.box.yMax};
                        for (int k = 0; k < 4 && i + 1 < t.size(); ++k)
                            *box[k] = Clamp16(MetricOf(t[++i]));
                    }
                }
                // Lines past the limit are still read, so that the end of the section is found,
                // but their characters are dropped.
                if (m.characters.size() >= kMaxCharacters)
                    continue;
                // Only codes 0 to 255 within the record's slots name a slot. The -1 of an
                // unencoded character, also the default without a C key, names none.
                if (code >= 0 && code < 256 && code < m.slotCount)
                    m.encoding.SetName(static_cast<int32_t>(code), c.name.c_str());
                // Must come before the push_back: the current size is the index the character is
                // about to get, and the move empties its name.
                kern.Added(c.name, m.characters.size());
                m.characters.push_back(std::move(c));
            }
            break;
        }
        case kStartKernPairs: {
            SkipLine(in);
            // A refusal leaves before Apply, so the record keeps the header fields and characters
            // read so far but gets none of the gathered pairs.
            if (!kern.ReadSection(in, message))
                return 1;
            break;
        }
        default: SkipLine(in); break;
        }
    }
    // Runs once after the loop, so pairs from several sections are merged together, also when an
    // unreadable number ended the reading early.
    kern.Apply(m);
    // Only a read error of the stream itself gives 1. A word that is no number sets the fail
    // state, not the bad one, and the result is 0.
    return in.bad() ? 1 : 0;
}

int32_t WriteAFM(METRICSFILE& m, const std::filesystem::path& path, int32_t mode)
{
    // Built in memory, then saved whole through the safe writer.
    std::ostringstream out;
    const FONTINFO& info = m.info;
    const char* eol = "\r\n";
    auto line = [&](const std::string& text) { out << text << eol; };
    line("StartFontMetrics 2.0");
    out << AfmCommentLines(info);
    auto text = [&](const char* key, const std::string& value) {
        // A value that has no text left after the conversion gives no line at all, not a key
        // without a value.
        if (const std::string ascii = MetricFileAscii(value); !ascii.empty())
            line(key + (" " + ascii));
    };
    text("FullName", info.fullName);
    line("FontName " + MetricFilePostScriptName(info));
    text("FamilyName", !info.familyName.empty() ? info.familyName : info.preferredFamily);
    text("Weight", info.weightName);
    out << AfmFontDetailLines(info, m.values);
    if (info.blueCounts[MASTERVALUES::kStemSnapH] > 0)
        line("StdHW " + std::to_string(m.values.Value(MASTERVALUES::kStemSnapH, 0)));
    if (info.blueCounts[MASTERVALUES::kStemSnapV] > 0)
        line("StdVW " + std::to_string(m.values.Value(MASTERVALUES::kStemSnapV, 0)));
    // A character set other than 0 overrides the mode bits: the standard scheme name is then not
    // written, even with mode 1.
    bool standard = StandardEncodingFlag(m.encodingId, mode);
    if (info.windowsCharset != 0)
        standard = false;
    line(std::string("EncodingScheme ") +
         (standard ? "AdobeStandardEncoding" : info.windowsCharset == 204 ? "AdobeStandardCyrillic" : "FontSpecific"));

    // The output encoding and its slots' characters.
    ENCODING e;
    // This encoding supplies the codes of the C lines. The record's own slot names serve when it
    // has its own encoding or a character set other than 0, otherwise a fixed table does.
    if (m.encodingId == 0 || info.windowsCharset != 0)
        e.SetNames(&m.encoding);
    else
        ENCODING::FromCodePage(1, &e, nullptr);
    e.NameEmptySlots();
    const size_t n = m.characters.size();
    // Sort first so that slots refer to the final order.
    std::vector<size_t> order(n);
    // Positions are sorted, not the characters, because slotOf and the kerning still refer to the
    // old positions.
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    // Each character's first slot in the record's encoding, looked up once.
    std::vector<int32_t> slotOf(n, -1);
    for (size_t i = 0; i < n; ++i) {
        const std::string& name = m.characters[i].name;
        int32_t pos = -1;
        if (!name.empty() && m.encoding.FindNameExcept(name.c_str(), pos))
            slotOf[i] = pos;
    }
    // Characters with a slot come first, by slot, then those without one by name, and unnamed ones
    // and ".notdef" last. With A in slot 65 and B in slot 66, the order is A, B, Abreve, Zcaron
    // when the last two have no slot.
    std::stable_sort(order.begin(), order.end(), [&](size_t ia, size_t ib) {
        const CHARMETRIC& a = m.characters[ia];
        const CHARMETRIC& b2 = m.characters[ib];
        const bool aLast = a.name.empty() || a.name == ".notdef";
        const bool bLast = b2.name.empty() || b2.name == ".notdef";
        if (aLast != bLast)
            return bLast;
        // Two characters of the last group compare as equal. That keeps the comparison a valid
        // ordering and leaves them in their former order.
        if (aLast)
            return false;
        const int32_t sa = slotOf[ia], sb = slotOf[ib];
        if (sa >= 0 && sb >= 0)
            return sa < sb;
        if ((sa >= 0) != (sb >= 0))
            return sa >= 0;
        return std::strcmp(a.name.c_str(), b2.name.c_str()) < 0;
    });
    // The inverse of order, from old position to new: order {2, 0, 1} gives rank {1, 2, 0}.
    std::vector<int32_t> rank(n);
    for (size_t i = 0; i < n; ++i)
        rank[order[i]] = static_cast<int32_t>(i);
    std::vector<CHARMETRIC> sorted;
    sorted.reserve(n);
    for (size_t i : order) {
        CHARMETRIC c = m.characters[i];
        // Kerning moves with its characters. An index outside the list becomes -1, which the
        // kerning output below leaves out.
        for (CHARKERN& k : c.kerning)
            k.right = k.right >= 0 && static_cast<size_t>(k.right) < n ? rank[static_cast<size_t>(k.right)] : -1;
        sorted.push_back(std::move(c));
    }
    // The caller's record is changed here: character positions it noted before the call no longer
    // hold.
    m.characters = std::move(sorted);

    std::vector<int32_t> slotChar;
    std::vector<bool> marked;
    // Needs the sorted list, since the positions it returns are used on m.characters below.
    MapSlotsToCharacters(m, e, slotChar, marked, nullptr);
    auto written = [&](const CHARMETRIC& c) { return !c.name.empty() && c.name != ".notdef"; };
    // Counts exactly the lines the two loops below write, so their conditions must stay the same.
    // A character that fills two slots is written twice and counts twice.
    int32_t count = 0;
    for (int32_t s : slotChar)
        if (s >= 0 && written(m.characters[static_cast<size_t>(s)]))
            ++count;
    for (size_t i = 0; i < n; ++i)
        if (!marked[i] && written(m.characters[i]))
            ++count;
    line("StartCharMetrics " + std::to_string(count));
    auto charLine = [&](const std::string& code, const CHARMETRIC& c) {
        line("C " + code + " ; WX " + std::to_string(c.width) + " ; N " + c.name + " ; B " + std::to_string(c.box.xMin) +
             " " + std::to_string(c.box.yMin) + " " + std::to_string(c.box.xMax) + " " + std::to_string(c.box.yMax) +
             " ;");
    };
    for (int32_t j = 0; j < 256; ++j) {
        const int32_t s = slotChar[static_cast<size_t>(j)];
        if (s >= 0 && written(m.characters[static_cast<size_t>(s)]))
            charLine(std::to_string(j), m.characters[static_cast<size_t>(s)]);
    }
    // Characters without a slot follow with code -1, which ReadAFM does not enter into the
    // encoding.
    for (size_t i = 0; i < n; ++i)
        if (!marked[i] && written(m.characters[i]))
            charLine("-1", m.characters[i]);
    line("EndCharMetrics");

    // Lines are gathered first because the pair count has to stand above them. An empty string
    // puts a blank line after each character's group; the count leaves it out and NextLine's
    // callers skip it.
    std::vector<std::string> kern;
    for (const CHARMETRIC& c : m.characters) {
        if (!written(c))
            continue;
        bool any = false;
        for (const CHARKERN& k : c.kerning) {
            if (k.amount == 0 || k.right < 0 || static_cast<size_t>(k.right) >= n)
                continue;
            kern.push_back("KPX " + c.name + " " + m.characters[static_cast<size_t>(k.right)].name + " " +
                           std::to_string(k.amount));
            any = true;
        }
        if (any)
            kern.push_back("");
    }
    const auto pairs = std::count_if(kern.begin(), kern.end(), [](const std::string& s) { return !s.empty(); });
    if (pairs > 0) {
        line("StartKernData");
        line("StartKernPairs " + std::to_string(pairs));
        for (const std::string& k : kern)
            line(k);
        line("EndKernPairs");
        line("EndKernData");
    }
    line("EndFontMetrics");
    out.flush();
    const std::string bytes = out.str();
    return CSafeFileWriter::WriteFile(path, bytes.data(), bytes.size()) ? 0 : 1;
}
