#include "core/CSafeFileWriter.h"
#include "outline/files/AfmFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <unordered_map>

#include "outline/files/MetricFileText.h"
#include "outline/font/FONTINFO.h"
#include "outline/font/METRICSFILE.h"

namespace
{

enum AfmWord
{
    kFalse, kTrue, kComment, kVersion, kNotice, kFontBBox, kStartFontMetrics, kFontName, kFullName, kFamilyName,
    kWeight, kItalicAngle, kIsFixedPitch, kUnderlinePosition, kUnderlineThickness, kCapHeight, kXHeight,
    kDescender, kAscender, kStartCharMetrics, kC, kWX, kN, kB, kEndCharMetrics, kStartKernData, kStartKernPairs,
    kKPX, kEndKernPairs, kEndKernData, kStartComposites, kCC, kPCC, kEndComposites, kEndFontMetrics,
    kEncodingScheme, kSemicolon, kStartTrackKern, kTrackKern, kEndTrackKern, kStandardEncoding,
    kAdobeStandardEncoding, kFontSpecific, kCopyright, kUniqueID,
};

constexpr size_t kLineRoom = 1024;
constexpr size_t kWordRoom = 255;
constexpr size_t kMaxCharacters = 65536;

int32_t RoundHalfDown(double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); }

int16_t Clamp16(long v) { return static_cast<int16_t>(std::clamp<long>(v, -32768, 32767)); }

std::string Word(std::istream& in)
{
    std::string w;
    in >> w;
    if (w.size() > kWordRoom)
        w.resize(kWordRoom);
    return w;
}

std::string RestOfLine(std::istream& in) { return ReadAfmLine(in, static_cast<int32_t>(kLineRoom)); }

void SkipLine(std::istream& in)
{
    if (in.good())
        in.ignore(1 << 30, '\n');
}

// Tokens of a section line: blanks, line feeds and semicolons separate.
std::vector<std::string> LineTokens(const std::string& line)
{
    std::vector<std::string> t;
    std::string cur;
    for (char c : line) {
        if (c == ' ' || c == '\n' || c == ';' || c == '\r') {
            if (!cur.empty())
                t.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty())
        t.push_back(cur);
    return t;
}

long IntOf(const std::string& s)
{
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 0);
    return end == s.c_str() ? 0 : v;
}

// Whole lines up to 1,024 characters; false at the end of the stream.
bool NextLine(std::istream& in, std::string& line)
{
    line.clear();
    if (!in.good())
        return false;
    char c;
    while (in.get(c)) {
        if (c == '\n')
            return true;
        if (c != '\r' && line.size() < kLineRoom)
            line.push_back(c);
    }
    return !line.empty();
}

template <typename T>
void ReadNumber(std::istream& in, T& target)
{
    T v{};
    if (in >> v)
        target = v;
}

} // namespace

void MapSlotsToCharacters(const METRICSFILE& m, const ENCODING& e, std::vector<int32_t>& slotChar,
                          std::vector<bool>& marked, std::vector<int32_t>* codes)
{
    const size_t n = m.characters.size();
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
        if (e.FindNameExcept(c.name.c_str(), pos)) {
            slotChar[static_cast<size_t>(pos)] = static_cast<int32_t>(i);
            marked[i] = true;
            if (codes != nullptr)
                (*codes)[i] = pos;
        }
    }
}

int32_t ReadAFM(METRICSFILE& m, const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return 0;
    FONTINFO& info = m.info;
    while (in.good()) {
        const std::string word = Word(in);
        if (word.empty())
            break;
        switch (KeywordIndex(word.c_str())) {
        case kComment: {
            const std::string subject = Word(in);
            const int32_t k = KeywordIndex(subject.c_str());
            if (k == kCopyright)
                info.notice = RestOfLine(in);
            else if (k == kUniqueID) {
                ReadNumber(in, info.uniqueId);
                SkipLine(in);
            } else
                SkipLine(in);
            break;
        }
        case kVersion: info.versionText = RestOfLine(in); break;
        case kNotice: info.notice = RestOfLine(in); break;
        case kFontBBox: {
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
            if (strcasecmp(Word(in).c_str(), "true") == 0) {
                info.fixedPitch = 1;
                info.panose[3] = 9;
            } else {
                info.fixedPitch = 0;
            }
            SkipLine(in);
            break;
        case kUnderlinePosition:
            ReadNumber(in, info.underlinePosition);
            SkipLine(in);
            break;
        case kUnderlineThickness:
            ReadNumber(in, info.underlineThickness);
            SkipLine(in);
            break;
        case kCapHeight: ReadNumber(in, m.values.capHeight); SkipLine(in); break;
        case kXHeight: ReadNumber(in, m.values.xHeight); SkipLine(in); break;
        case kDescender: ReadNumber(in, m.values.descender); SkipLine(in); break;
        case kAscender: ReadNumber(in, m.values.ascender); SkipLine(in); break;
        case kEncodingScheme: {
            const int32_t k = KeywordIndex(Word(in).c_str());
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
            SkipLine(in);
            std::string line;
            while (NextLine(in, line)) {
                if (line.empty())
                    continue;
                const auto t = LineTokens(line);
                if (t.empty() || strcasecmp(t[0].c_str(), "EndCharMetrics") == 0)
                    break;
                CHARMETRIC c;
                long code = -1;
                for (size_t i = 0; i < t.size(); ++i) {
                    if (t[i] == "C" && i + 1 < t.size())
                        code = IntOf(t[++i]);
                    else if (t[i] == "WX" && i + 1 < t.size())
                        c.width = static_cast<int32_t>(IntOf(t[++i]));
                    else if (t[i] == "N" && i + 1 < t.size())
                        c.name = t[++i];
                    else if (t[i] == "B") {
                        int16_t* box[4] = {&c.box.xMin, &c.box.yMin, &c.box.xMax, &c.box.yMax};
                        for (int k = 0; k < 4 && i + 1 < t.size(); ++k)
                            *box[k] = Clamp16(IntOf(t[++i]));
                    }
                }
                if (m.characters.size() >= kMaxCharacters)
                    continue;
                if (code >= 0 && code < 256 && code < m.slotCount)
                    m.encoding.SetName(static_cast<int32_t>(code), c.name.c_str());
                m.characters.push_back(std::move(c));
            }
            break;
        }
        case kStartKernPairs: {
            SkipLine(in);
            // The first character of each name, looked up per pair.
            std::unordered_map<std::string, int32_t> byName;
            for (size_t i = m.characters.size(); i-- > 0;)
                if (!m.characters[i].name.empty())
                    byName[m.characters[i].name] = static_cast<int32_t>(i);
            auto find = [&](const std::string& name, int32_t& index) {
                const auto at = byName.find(name);
                index = at != byName.end() ? at->second : -1;
                return index >= 0;
            };
            std::string line;
            while (NextLine(in, line)) {
                if (line.empty())
                    continue;
                const auto t = LineTokens(line);
                if (t.empty() || t[0] != "KPX")
                    break;
                int32_t left = -1, right = -1;
                if (t.size() >= 4 && find(t[1], left) && find(t[2], right))
                    m.characters[static_cast<size_t>(left)].SetKern(right, static_cast<int32_t>(IntOf(t[3])));
            }
            break;
        }
        default: SkipLine(in); break;
        }
    }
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
    if (!info.fullName.empty())
        line("FullName " + info.fullName);
    if (!info.fontName.empty())
        line("FontName " + info.fontName);
    if (!info.familyName.empty())
        line("FamilyName " + info.familyName);
    else if (!info.preferredFamily.empty())
        line("FamilyName " + info.preferredFamily);
    if (!info.weightName.empty())
        line("Weight " + info.weightName);
    out << AfmFontDetailLines(info, m.values);
    if (info.blueCounts[MASTERVALUES::kStemSnapH] > 0)
        line("StdHW " + std::to_string(m.values.Value(MASTERVALUES::kStemSnapH, 0)));
    if (info.blueCounts[MASTERVALUES::kStemSnapV] > 0)
        line("StdVW " + std::to_string(m.values.Value(MASTERVALUES::kStemSnapV, 0)));
    bool standard = StandardEncodingFlag(m.encodingId, mode);
    if (info.windowsCharset != 0)
        standard = false;
    line(std::string("EncodingScheme ") +
         (standard ? "AdobeStandardEncoding" : info.windowsCharset == 204 ? "AdobeStandardCyrillic" : "FontSpecific"));

    // The output encoding and its slots' characters.
    ENCODING e;
    if (m.encodingId == 0 || info.windowsCharset != 0)
        e.SetNames(&m.encoding);
    else
        ENCODING::FromCodePage(1, &e, nullptr);
    e.NameEmptySlots();
    const size_t n = m.characters.size();
    // Sort first so that slots refer to the final order.
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    auto firstSlot = [&](const std::string& name) {
        int32_t pos = -1;
        return name.empty() ? -1 : (m.encoding.FindNameExcept(name.c_str(), pos) ? pos : -1);
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t ia, size_t ib) {
        const CHARMETRIC& a = m.characters[ia];
        const CHARMETRIC& b2 = m.characters[ib];
        const bool aLast = a.name.empty() || a.name == ".notdef";
        const bool bLast = b2.name.empty() || b2.name == ".notdef";
        if (aLast != bLast)
            return bLast;
        if (aLast)
            return false;
        const int32_t sa = firstSlot(a.name), sb = firstSlot(b2.name);
        if (sa >= 0 && sb >= 0)
            return sa < sb;
        if ((sa >= 0) != (sb >= 0))
            return sa >= 0;
        return std::strcmp(a.name.c_str(), b2.name.c_str()) < 0;
    });
    std::vector<int32_t> rank(n);
    for (size_t i = 0; i < n; ++i)
        rank[order[i]] = static_cast<int32_t>(i);
    std::vector<CHARMETRIC> sorted;
    sorted.reserve(n);
    for (size_t i : order) {
        CHARMETRIC c = m.characters[i];
        for (CHARKERN& k : c.kerning)
            k.right = k.right >= 0 && static_cast<size_t>(k.right) < n ? rank[static_cast<size_t>(k.right)] : -1;
        sorted.push_back(std::move(c));
    }
    m.characters = std::move(sorted);

    std::vector<int32_t> slotChar;
    std::vector<bool> marked;
    MapSlotsToCharacters(m, e, slotChar, marked, nullptr);
    auto written = [&](const CHARMETRIC& c) { return !c.name.empty() && c.name != ".notdef"; };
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
    for (size_t i = 0; i < n; ++i)
        if (!marked[i] && written(m.characters[i]))
            charLine("-1", m.characters[i]);
    line("EndCharMetrics");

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
