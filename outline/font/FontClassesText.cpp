// The classes text ("%%KEROVIA CLASSES"): each class with its members and
// its kerning- and metrics-class settings; and plain class lists.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <strings.h>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"

namespace
{

// Converts between class definitions with their settings and a text in which a class runs from
// %%CLASS to %%END. Reading picks a reader by the first line, then splits the rest at whitespace
// and feeds the tokens to a small state machine that collects one class at a time. The settings
// lists stay parallel to classes throughout and are stored after the last class has been added or
// erased. Plain lists bypass all this and add their lines as definitions.
constexpr char kClassesHeader[] = "%%KEROVIA CLASSES";
constexpr char kMetricsAssistance[] = "%%KEROVIA METRICS ASSISTANCE";
constexpr char kKerningAssistance[] = "%%KEROVIA KERNING ASSISTANCE";
constexpr size_t kMaxName = 254;

// Accepts a number with text after it and keeps the low 32 bits: "12x" gives 12 and 4294967295
// gives -1. On failure value is left untouched.
bool ParseInt(const std::string& token, int32_t& value)
{
    int consumed = 0;
    long long v = 0;
    if (std::sscanf(token.c_str(), " %lld%n", &v, &consumed) != 1)
        return false;
    value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
    return true;
}

bool HasLetter(const std::string& token, char upper)
{
    return token.find(upper) != std::string::npos || token.find(static_cast<char>(upper - 'A' + 'a')) != std::string::npos;
}

} // namespace

int32_t FONT::WriteClasses(std::ostream& out) const
{
    std::vector<KERNCLASS> kern;
    std::vector<METRICSCLASS> metrics;
    LoadKerningClasses(kern);
    LoadMetricsClasses(metrics);
    auto line = [&out](const std::string& text) {
        out << text << '\n';
        out.flush();
    };
    line(kClassesHeader);
    for (size_t i = 0; i < classes.size(); ++i) {
        const std::string& c = classes[i];
        const size_t colon = c.find(':');
        if (colon == std::string::npos)
            continue;
        line("");
        line("%%CLASS " + c.substr(0, std::min(colon, kMaxName)));
        line("%%GLYPHS " + c.substr(colon + 1));
        const KERNCLASS& k = kern[i];
        // The value is printed as unsigned 16 bits, so -40 appears as 65496; ReadClasses narrows
        // it to 16 bits again and gets -40.
        if (k.left || k.right)
            line(std::string("%%KERNING ") + (k.left ? "L" : "") + (k.right ? "R" : "") + " " +
                 std::to_string(static_cast<uint16_t>(k.value)));
        const METRICSCLASS& m = metrics[i];
        // A value without a side or width is not written. The % sign stands for a nonzero
        // percentMode and is read back as 1. secondValue goes on its own line, but the reader
        // simply takes it as the next token, since line breaks separate like spaces.
        if (m.left || m.right || m.width) {
            line(std::string("%%METRICS ") + (m.left ? "L" : "") + (m.right ? "R" : "") + (m.width ? "W" : "") +
                 (m.percentMode ? "%" : "") + " " + std::to_string(m.value) + " ");
            line(std::to_string(static_cast<uint16_t>(m.secondValue)));
        }
        line("%%END");
    }
    return 0;
}

// Returns -1, with the font unchanged, when the first line is neither a known header nor contains
// a colon. A class already in the font is replaced together with its settings; a new one is
// appended.
int32_t FONT::ReadClasses(const std::string& text, const MissingCallback& missing)
{
    size_t firstEnd = 0;
    while (firstEnd < text.size() && firstEnd < 255 && static_cast<signed char>(text[firstEnd]) >= 32)
        ++firstEnd;
    const std::string first = text.substr(0, firstEnd);
    if (first.compare(0, std::strlen(kClassesHeader), kClassesHeader) != 0) {
        if (first.compare(0, std::strlen(kMetricsAssistance), kMetricsAssistance) == 0)
            return ReadMetricsAssistance(text);
        if (first.compare(0, std::strlen(kKerningAssistance), kKerningAssistance) == 0)
            return ReadKerningAssistance(text);
        if (first.find(':') != std::string::npos)
            return ReadClassList(text);
        return -1;
    }
    const size_t bodyStart = text.find_first_of("\r\n", firstEnd);
    std::vector<std::string> tokens;
    for (size_t i = bodyStart == std::string::npos ? text.size() : bodyStart; i < text.size();) {
        i = text.find_first_not_of(" \t\r\n", i);
        if (i == std::string::npos)
            break;
        const size_t end = std::min(text.find_first_of(" \t\r\n", i), text.size());
        tokens.push_back(text.substr(i, end - i));
        i = end;
    }

    std::vector<KERNCLASS> kern;
    std::vector<METRICSCLASS> metrics;
    LoadKerningClasses(kern);
    LoadMetricsClasses(metrics);
    // found holds, parallel to classes, the text to use if missing glyphs are to be dropped.
    // Starting from the present definitions lets classes not named in the text pass through that
    // step unchanged.
    std::vector<std::string> found(classes.begin(), classes.end());
    std::vector<bool> mentioned(classes.size(), false);
    std::vector<std::string> missingNames;

    enum Section { kNone, kClass, kGlyphs, kKerning, kMetrics, kEnd };
    Section section = kNone;
    std::string name, members, foundMembers;
    KERNCLASS k;
    METRICSCLASS m;
    int32_t sub = 0;
    // Stores the collected class, then clears name so that a second call for the same class does
    // nothing.
    auto commit = [&]() {
        if (name.empty())
            return;
        auto trimmed = [](std::string s) {
            if (!s.empty() && s.back() == ' ')
                s.pop_back();
            return s;
        };
        const std::string definition = name + ": " + trimmed(members);
        const std::string foundDefinition = foundMembers.empty() ? std::string() : name + ": " + trimmed(foundMembers);
        m.applied = 0;
        const int32_t existing = FindClass(name.c_str());
        if (existing >= 0) {
            const size_t e = static_cast<size_t>(existing);
            classes[e] = definition;
            found[e] = foundDefinition;
            kern[e] = k;
            metrics[e] = m;
            mentioned[e] = true;
        } else {
            classes.push_back(definition);
            found.push_back(foundDefinition);
            kern.push_back(k);
            metrics.push_back(m);
            mentioned.push_back(true);
        }
        name.clear();
    };
    for (const std::string& token : tokens) {
        Section keyword = kNone;
        if (strcasecmp(token.c_str(), "%%CLASS") == 0)
            keyword = kClass;
        else if (strcasecmp(token.c_str(), "%%GLYPHS") == 0)
            keyword = kGlyphs;
        else if (strcasecmp(token.c_str(), "%%KERNING") == 0)
            keyword = kKerning;
        else if (strcasecmp(token.c_str(), "%%METRICS") == 0)
            keyword = kMetrics;
        else if (strcasecmp(token.c_str(), "%%END") == 0)
            keyword = kEnd;
        if (keyword != kNone) {
            // %%END does not commit by itself: that happens here at the next keyword, at a stray
            // word after %%END, or after the loop when the text ends. A class cut off before its
            // %%END is not stored.
            if (section == kEnd)
                commit();
            section = keyword;
            sub = 0;
            continue;
        }
        switch (section) {
        case kClass:
            // Resetting here keeps the previous class's settings from leaking into one without
            // %%KERNING or %%METRICS.
            members.clear();
            foundMembers.clear();
            k = KERNCLASS();
            m = METRICSCLASS();
            name = token.substr(0, kMaxName);
            break;
        case kGlyphs: {
            // The apostrophe is dropped for the lookup but kept in both texts, so the key mark
            // survives. If the marked glyph is missing, foundMembers has no mark and its first
            // member acts as key.
            std::string lookup = token.substr(0, kMaxName);
            if (!lookup.empty() && lookup.back() == '\'')
                lookup.pop_back();
            int32_t g = -1;
            if (FindGlyph(lookup.c_str(), g, 0))
                foundMembers += token + " ";
            else if (std::find(missingNames.begin(), missingNames.end(), lookup) == missingNames.end())
                missingNames.push_back(lookup);
            members += token + " ";
            break;
        }
        case kKerning: {
            int32_t v = 0;
            // The first word names the sides and later ones the value: "LR 65496" sets both sides
            // and a value of -40.
            if (sub++ == 0) {
                k.left = HasLetter(token, 'L');
                k.right = HasLetter(token, 'R');
            } else if (ParseInt(token, v)) {
                k.value = static_cast<int16_t>(v);
            }
            break;
        }
        case kMetrics: {
            int32_t v = 0;
            // Sides, value and second value come in turn: "LW% 20 5" sets left, width, percentMode
            // 1, value 20 and secondValue 5.
            if (sub == 0) {
                m.left = HasLetter(token, 'L');
                m.right = HasLetter(token, 'R');
                m.width = HasLetter(token, 'W');
                m.percentMode = token.find('%') != std::string::npos ? 1 : 0;
            } else if (sub == 1) {
                if (ParseInt(token, v))
                    m.value = v;
            } else if (ParseInt(token, v)) {
                m.secondValue = static_cast<int16_t>(v);
            }
            ++sub;
            break;
        }
        case kEnd:
            commit();
            section = kNone;
            break;
        case kNone: break;
        }
    }
    if (section == kEnd)
        commit();
    if (!missingNames.empty() && missing) {
        const int32_t answer = missing(missingNames);
        if (answer == 1) {
            CreateMissingGlyphs(missingNames);
        } else if (answer == 6) {
            // Answer 6 erases classes with no found member. Going backwards keeps lower indexes
            // valid, and the settings lists must lose the same entries.
            for (size_t i = classes.size(); i-- > 0;) {
                if (!found[i].empty()) {
                    classes[i] = found[i];
                    continue;
                }
                classes.erase(classes.begin() + static_cast<std::ptrdiff_t>(i));
                kern.erase(kern.begin() + static_cast<std::ptrdiff_t>(i));
                metrics.erase(metrics.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    StoreKerningClasses(kern);
    StoreMetricsClasses(metrics);
    IndexClassKeyGlyphs();
    return 0;
}

// Appends definitions without looking for an equal name; FindClass then returns the earlier one.
// The settings blocks need no change, as their records are matched by name.
int32_t FONT::ReadClassList(const std::string& text)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty())
            continue;
        const size_t colon = line.find(':');
        // A line without a colon ends the reading, and definitions before it are kept. Lines that
        // begin with %, lack a name or have a space in it are passed over instead.
        if (colon == std::string::npos)
            break;
        if (line[0] == '%' || colon == 0 || line.substr(0, colon).find(' ') != std::string::npos)
            continue;
        while (!line.empty() && static_cast<signed char>(line.back()) <= 32)
            line.pop_back();
        if (!line.empty())
            classes.push_back(line);
    }
    IndexClassKeyGlyphs();
    return 0;
}
