// Kerning- and metrics-assistance texts: class definitions with the kerning-
// or metrics-class settings of named classes.
#include <cstring>
#include <sstream>

#include "outline/font/FONT.h"

namespace
{

constexpr char kKerningHeader[] = "%%KEROVIA KERNING ASSISTANCE";
constexpr char kMetricsHeader[] = "%%KEROVIA METRICS ASSISTANCE";

// Splits at either CR or LF and drops empty pieces, so CR LF endings leave no blank lines in
// between and line positions count only lines with text.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        if (end > pos)
            lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

// A definition line: a colon after at least one character, no space before it.
bool IsDefinitionLine(const std::string& line)
{
    const size_t colon = line.find(':');
    return colon != std::string::npos && colon > 0 && line.substr(0, colon).find(' ') == std::string::npos;
}

std::string Trimmed(std::string s)
{
    // As signed char, bytes of 128 and up are negative, so they are cut from the end together with
    // spaces and control characters.
    while (!s.empty() && static_cast<signed char>(s.back()) <= 32)
        s.pop_back();
    return s;
}

// Reads the name and n integers of a data line; false unless all are there.
bool DataLine(const std::string& line, std::string& name, int32_t* values, int32_t n)
{
    std::istringstream in(line);
    if (!(in >> name))
        return false;
    for (int32_t i = 0; i < n; ++i) {
        long long v = 0;
        if (!(in >> v))
            return false;
        // Keeps the low 32 bits, so 4294967295 is read as -1. A number too large for 64 bits fails
        // the read above and rejects the line.
        values[i] = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
    }
    return true;
}

} // namespace

template <typename Record, typename AddDefault, typename Apply>
static int32_t ReadAssistance(FONT& font, const std::string& text, const char* header, std::vector<Record>& list,
                              AddDefault addDefault, int32_t fields, Apply apply)
{
    // Shared reader of both texts. The list must run parallel to font.classes, record c belonging
    // to class c, so addDefault has to append exactly one record for each class added. It returns
    // -1 on a wrong header, before anything has changed.
    const std::vector<std::string> lines = Lines(text);
    // Only the start of the first line is compared, so more text may follow the header.
    if (lines.empty() || lines[0].compare(0, std::strlen(header), header) != 0)
        return -1;
    size_t i = 1;
    if (i < lines.size() && lines[i] == "%%CLASSES") {
        for (++i; i < lines.size() && lines[i] != "%%CLASSES_END"; ++i) {
            if (!IsDefinitionLine(lines[i]))
                continue;
            const std::string line = Trimmed(lines[i]);
            // A class the font already has keeps its definition; only its settings can change
            // further down.
            if (font.FindClass(ClassNameOf(line.c_str()).c_str()) >= 0)
                continue;
            font.classes.push_back(line);
            addDefault(line);
        }
        // Steps over the end marker. If the marker is missing, the class block has used up all the
        // lines and no settings are read.
        ++i;
    }
    for (; i < lines.size(); ++i) {
        std::string name;
        int32_t v[3] = {};
        // Lines that are too short or not numeric are passed over, as are names of unknown
        // classes, and neither makes the result a failure.
        if (!DataLine(lines[i], name, v, fields))
            continue;
        const int32_t c = font.FindClass(name.c_str());
        if (c >= 0 && static_cast<size_t>(c) < list.size())
            apply(list[static_cast<size_t>(c)], static_cast<size_t>(c), v);
    }
    return 0;
}

int32_t FONT::ReadKerningAssistance(const std::string& text)
{
    // The settings are changed in a loaded copy and stored only when the text is accepted. New
    // classes, however, go straight into the font, so the key glyphs are indexed afresh at the
    // end.
    std::vector<KERNCLASS> list;
    LoadKerningClasses(list);
    auto keyOf = [this](const std::string& line) {
        std::string key;
        int32_t g = -1;
        // Gives -1 when the definition has no key member or the font lacks that glyph.
        return ClassKeyMember(line.c_str(), key) && FindGlyph(key.c_str(), g, 0) ? g : -1;
    };
    const int32_t r = ReadAssistance(
        *this, text, kKerningHeader, list,
        [&](const std::string& line) {
            KERNCLASS k;
            k.keyGlyph = keyOf(line);
            list.push_back(k);
        },
        2,
        [](KERNCLASS& k, size_t, const int32_t* v) {
            // The first number holds the side bits and the second the kerning value, cut to 16
            // bits.
            k.left = (v[0] & kClassLeft) ? 1 : 0;
            k.right = (v[0] & kClassRight) ? 1 : 0;
            k.value = static_cast<int16_t>(v[1]);
        });
    if (r != 0)
        return r;
    StoreKerningClasses(list);
    IndexClassKeyGlyphs();
    return 0;
}

int32_t FONT::ReadMetricsAssistance(const std::string& text)
{
    std::vector<METRICSCLASS> list;
    LoadMetricsClasses(list);
    auto keyOf = [this](const std::string& line) {
        std::string key;
        int32_t g = -1;
        return ClassKeyMember(line.c_str(), key) && FindGlyph(key.c_str(), g, 0) ? g : -1;
    };
    const int32_t r = ReadAssistance(
        *this, text, kMetricsHeader, list,
        [&](const std::string& line) {
            METRICSCLASS m;
            m.keyGlyph = keyOf(line);
            list.push_back(m);
        },
        3,
        [&](METRICSCLASS& m, size_t index, const int32_t* v) {
            // The order differs from the kerning lines: value first, then the bits, then the
            // second value.
            m.value = v[0];
            m.left = (v[1] & kClassLeft) ? 1 : 0;
            m.right = (v[1] & kClassRight) ? 1 : 0;
            m.width = (v[1] & kClassWidth) ? 1 : 0;
            m.secondValue = static_cast<int16_t>(v[2]);
            // The low two bits hold the mode plus one: 1, 2 and 3 give 0, 1 and 2, and 0 also
            // gives 0.
            m.percentMode = static_cast<int16_t>((v[1] & 3) ? (v[1] & 3) - 1 : 0);
            m.applied = 1;
            // Looked up again from the stored definition, so a record loaded earlier gets its key
            // renewed as well.
            m.keyGlyph = keyOf(classes[index]);
        });
    if (r != 0)
        return r;
    StoreMetricsClasses(list);
    IndexClassKeyGlyphs();
    return 0;
}
