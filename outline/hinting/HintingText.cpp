// The simulator's state as a text file: points, zones, stems and program,
// each section headed by its count and label; and the reader of such files.
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/CSafeFileWriter.h"
#include "core/Rounding.h"
#include "outline/engine/Geometry.h"
#include "outline/hinting/TTH_INTERPRETER.h"

namespace {

// Names by command type (several types share one).
constexpr const char* kCommandNames[24] = {"null", "at",  "ab",  "slh", "slv", "dlh", "dlv",  "ah",
                                           "av",   "pgh", "pgv", "rgh", "rgv", "ih",  "iv",   "pgxy",
                                           "rgh",  "rgv", "rih", "riv", "mdh", "mdv", "dh",   "dv"};

void AppendInt(std::string& out, int64_t v)
{
    // The longest 64-bit value takes 20 characters with its sign, so the conversion always fits.
    char buffer[24];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, r.ptr);
}

// Converts ASCII letters only, independent of the locale; LoadTextFrom reverses it when it looks
// up a name.
std::string Upper(const char* s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// Whitespace-separated words of a text, read one by one.
class WordReader
{
public:
    explicit WordReader(std::string text) : mText(std::move(text)) {}

    // Returns false at the end of the text and then leaves word as it was.
    bool Next(std::string& word)
    {
        while (mPos < mText.size() && IsSpace(mText[mPos]))
            ++mPos;
        if (mPos >= mText.size())
            return false;
        const size_t start = mPos;
        while (mPos < mText.size() && !IsSpace(mText[mPos]))
            ++mPos;
        word.assign(mText, start, mPos - start);
        return true;
    }

    // A number into v; a word that is not one, or no word, leaves v alone.
    bool Int(int64_t& v)
    {
        std::string w;
        if (!Next(w))
            return false;
        int64_t r = 0;
        const char* first = w.data();
        // from_chars does not accept a leading plus sign, so it is stepped over here.
        if (!w.empty() && w[0] == '+')
            ++first;
        auto res = std::from_chars(first, w.data() + w.size(), r);
        // The whole word has to be a number in range: 12x leaves v alone, yet the word is consumed
        // and the result is still true.
        if (res.ec == std::errc() && res.ptr == w.data() + w.size())
            v = r;
        return true;
    }

    // Skips trailing white space first, so a final newline does not look like one more item.
    bool AtEnd()
    {
        while (mPos < mText.size() && IsSpace(mText[mPos]))
            ++mPos;
        return mPos >= mText.size();
    }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    std::string mText;
    size_t mPos = 0;
};

// The low 32 bits of v * 64, without overflowing for any v.
int32_t Low32Times64(int64_t v) { return Wrap32(static_cast<int64_t>(static_cast<uint64_t>(v) << 6)); }
// Keeps the low 16 bits and reads them as signed: 70000 becomes 4464 and 65535 becomes -1.
int16_t Low16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v))); }

} // namespace

bool TTH_INTERPRETER::DumpText(const std::filesystem::path& path) const
{
    // Without a ppem the scale is 0, and every coordinate is written as 0.
    const double s = ppem != 0 ? static_cast<double>(unitsPerEm) / ppem : 0.0;
    auto toUnits = [s](int32_t v) {
        // Rounds to whole pixels before scaling, so positions within a pixel are lost: with 1000
        // units per em at 20 ppem, 900 is about 14.06 pixels, becomes 14 and is written as 700.
        const double px = RoundHalfDown(static_cast<double>(v) / 64.0);
        return RoundHalfDownClamped(px * s, INT32_MIN, INT32_MAX);
    };
    std::string out;
    auto head = [&out](int32_t count, const char* label) {
        AppendInt(out, count);
        out += ' ';
        out += label;
        out += '\n';
    };
    head(referencePoints.count, "POINTS");
    for (int32_t i = 0; i < referencePoints.count; ++i) {
        const TTH_POINT& p = referencePoints.data[i];
        AppendInt(out, toUnits(p.x));
        out += ' ';
        AppendInt(out, toUnits(p.y));
        out += ' ';
        AppendInt(out, p.kind);
        out += '\n';
    }
    out += '\n';
    auto zones = [&](const DYNARRAY<HINTZONE>& list, const char* label) {
        head(list.count, label);
        for (int32_t i = 0; i < list.count; ++i) {
            AppendInt(out, static_cast<int16_t>(list.data[i].position));
            out += ' ';
            AppendInt(out, static_cast<int16_t>(list.data[i].width));
            out += '\n';
        }
        out += '\n';
    };
    zones(bottomZones, "BOTTOMZONES");
    zones(topZones, "TOPZONES");
    auto stems = [&](const DYNARRAY<int32_t>& list, const char* label) {
        head(list.count, label);
        for (int32_t i = 0; i < list.count; ++i) {
            AppendInt(out, list.data[i]);
            out += '\n';
        }
        out += '\n';
    };
    stems(hStems, "HSTEMS");
    stems(vStems, "VSTEMS");
    // Null entries are left out of the count because they get no line below; the header has to
    // agree with the number of lines.
    int32_t n = 0;
    for (int32_t i = 0; i < commands.count; ++i)
        if (commands.data[i] != nullptr)
            ++n;
    head(n, "PROGRAM");
    for (int32_t i = 0; i < commands.count; ++i) {
        const TTH_COMMAND* c = commands.data[i];
        if (c == nullptr)
            continue;
        out += Upper(c->type < 24 ? kCommandNames[c->type] : "null");
        for (int32_t k = 0; k < c->parameterCount && k < TTH_COMMAND::kMaxParameters; ++k) {
            out += ' ';
            AppendInt(out, c->parameters[k]);
        }
        out += '\n';
    }
    // The text is built completely in memory and written in one call, whose success is the result.
    return CSafeFileWriter::WriteFile(path, out.data(), out.size());
}

// Returns -1 if the file cannot be opened, otherwise the result of LoadTextFrom. Binary mode keeps
// carriage returns, which WordReader treats as white space.
int32_t TTH_INTERPRETER::LoadText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return -1;
    std::ostringstream content;
    content << file.rdbuf();
    return LoadTextFrom(content.str());
}

// Reads the sections strictly in the order DumpText writes them; labels are consumed but not
// compared. Returns 0, -2 for an unknown command name or -3 if a command cannot be created. On
// those two errors the points, zones and stems have already been replaced, and the commands read
// so far remain.
int32_t TTH_INTERPRETER::LoadTextFrom(const std::string& text)
{
    WordReader in(text);
    std::string label;

    // Every item takes at least one word: a count beyond the words left
    // reads no further than the text.
    auto count = [&in, &label]() {
        // Stays 0 when the word is not a number, which makes the section empty.
        int64_t n = 0;
        in.Int(n);
        in.Next(label);
        return n;
    };

    int64_t n = count();
    referencePoints.count = 0;
    for (int64_t i = 0; i < n && !in.AtEnd(); ++i) {
        int64_t x = 0, y = 0, kind = 0;
        in.Int(x);
        in.Int(y);
        in.Int(kind);
        TTH_POINT& p = *referencePoints.AppendItems(nullptr, 1);
        // The number is stored times 64 without regard to ppem, so 700 becomes 44800.
        p.x = Low32Times64(x);
        p.y = Low32Times64(y);
        p.kind = static_cast<uint16_t>(kind);
        p.touched = 0;
    }
    // Both copies start out equal to the reference points, so no movement from an earlier run is
    // left in them.
    currentPoints.Assign(referencePoints);
    textPoints.Assign(referencePoints);

    auto zones = [&](DYNARRAY<HINTZONE>& units, DYNARRAY<HINTZONE>& px) {
        const int64_t k = count();
        units.count = 0;
        for (int64_t i = 0; i < k && !in.AtEnd(); ++i) {
            int64_t position = 0, width = 0;
            in.Int(position);
            in.Int(width);
            *units.AppendItems(nullptr, 1) = HINTZONE{Low16(position), Low16(width)};
        }
        // The pixel list starts with the same values as the unit list; no scaling happens here.
        // The stems below are treated alike.
        px.Assign(units);
    };
    zones(bottomZones, bottomZonesPx);
    zones(topZones, topZonesPx);
    auto stems = [&](DYNARRAY<int32_t>& units, DYNARRAY<int32_t>& px) {
        const int64_t k = count();
        units.count = 0;
        for (int64_t i = 0; i < k && !in.AtEnd(); ++i) {
            int64_t w = 0;
            in.Int(w);
            const int32_t v = Wrap32(w);
            units.AppendItems(&v, 1);
        }
        px.Assign(units);
    };
    stems(hStems, hStemsPx);
    stems(vStems, vStemsPx);

    // The old program is freed before the new count is read, so a text without a program section
    // leaves an empty list.
    DeleteCommands();
    const int64_t m = count();
    for (int64_t i = 0; i < m && !in.AtEnd(); ++i) {
        std::string word;
        in.Next(word);
        for (char& c : word)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        int32_t type = -1;
        // The first match wins, and some names occur twice: rgh stands for types 11 and 16 and
        // reads back as 11, rgv likewise as 12 rather than 17.
        for (int32_t t = 0; t < 24; ++t)
            if (word == kCommandNames[t]) {
                type = t;
                break;
            }
        if (type < 0)
            return -2;
        TTH_COMMAND* c = CreateCommand(type);
        if (c == nullptr)
            return -3;
        for (int32_t k = 0; k < c->parameterCount; ++k) {
            // Starting from the present value lets a malformed or absent word keep what
            // CreateCommand put there. Words are not tied to lines, so a command with too few
            // parameters takes its successor's name as one of them.
            int64_t v = c->parameters[k];
            in.Int(v);
            c->parameters[k] = Wrap32(v);
        }
        // Until the append succeeds the command belongs to this function, so it is deleted here if
        // the append throws.
        try {
            AppendCommand(c);
        } catch (...) {
            delete c;
            throw;
        }
    }
    return 0;
}
