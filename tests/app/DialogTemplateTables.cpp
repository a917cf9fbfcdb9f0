/*
 * Parses text tables of dialog controls and checks dialog template definitions against them,
 * collecting faults as lines of text instead of stopping at the first. The .txt files of a folder
 * are read one after the other into one map by template id, a small line reader splitting each
 * line into words and captions. For the comparison a template's items are turned into the same row
 * type as the table's lines, with the same kind words and with unnamed ids folded to -1, so the
 * two sides compare field by field. Picture ids are parsed and printed but take no part in that
 * comparison.
 */
#include "tests/app/DialogTemplateTables.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/CStatic.h"

namespace fs = std::filesystem;

namespace {

// Reads the words of a line: bare words and quoted texts with \" and \\.
class LineReader
{
public:
    // Keeps a reference, not a copy, so the line must outlive the reader and stay unchanged while
    // it is read.
    explicit LineReader(const std::string& line) : mLine(line) {}
    bool AtEnd()
    {
        // Blanks are skipped first so that a line with trailing spaces still counts as ended.
        SkipBlanks();
        return mPos >= mLine.size();
    }
    // A bare word; empty at the end of the line.
    std::string Word()
    {
        SkipBlanks();
        const size_t start = mPos;
        while (mPos < mLine.size() && !std::isspace(static_cast<unsigned char>(mLine[mPos])))
            ++mPos;
        return mLine.substr(start, mPos - start);
    }
    // A quoted text, or none for *; false on a malformed text.
    bool Caption(std::optional<std::string>& caption)
    {
        SkipBlanks();
        // The star counts only when it stands alone: *abc falls through to the quote test and is
        // malformed.
        if (mPos < mLine.size() && mLine[mPos] == '*' &&
            (mPos + 1 == mLine.size() || std::isspace(static_cast<unsigned char>(mLine[mPos + 1])))) {
            ++mPos;
            caption.reset();
            return true;
        }
        if (mPos >= mLine.size() || mLine[mPos] != '"')
            return false;
        std::string text;
        // Starts behind the opening quote. The caption is assigned only once the closing quote is
        // found, so a failed read leaves the caller's value alone.
        for (++mPos; mPos < mLine.size(); ++mPos) {
            const char c = mLine[mPos];
            if (c == '"') {
                ++mPos;
                caption = text;
                return true;
            }
            // The backslash is dropped and the character after it taken literally: "a\"b" reads as
            // a"b. Before anything but a quote or a backslash it makes the text malformed, so \n
            // is no line break here.
            if (c == '\\') {
                if (++mPos >= mLine.size() || (mLine[mPos] != '"' && mLine[mPos] != '\\'))
                    return false;
            }
            text += mLine[mPos];
        }
        // The line ended before the closing quote; a caption cannot run over several lines.
        return false;
    }

private:
    void SkipBlanks()
    {
        while (mPos < mLine.size() && std::isspace(static_cast<unsigned char>(mLine[mPos])))
            ++mPos;
    }
    const std::string& mLine;
    size_t mPos = 0;
};

// The whole word must be a decimal number. For 12a, stol stops after two characters, used is 2
// against a size of 3, and the word is refused. Words without digits or out of range make stol
// throw, which also ends as false.
bool ReadNumber(const std::string& word, long& value)
{
    if (word.empty())
        return false;
    size_t used = 0;
    try {
        value = std::stol(word, &used, 10);
    } catch (...) {
        return false;
    }
    return used == word.size();
}

// The reverse of LineReader::Caption: quotes and backslashes are escaped again and a missing
// caption becomes *, so the result reads back as the same value.
std::string Quoted(const std::optional<std::string>& text)
{
    if (!text)
        return "*";
    std::string out = "\"";
    for (char c : *text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Reads one file into the tables; faults go to errors.
void ReadFile(const fs::path& path, STemplateTables& out)
{
    std::ifstream in(path);
    const std::string name = path.filename().string();
    STemplateTable* current = nullptr;
    std::string line;
    int number = 0;
    // Captures number by reference, so a fault names the line being read at the time of the call.
    auto fault = [&](const std::string& what) {
        out.errors += name + ":" + std::to_string(number) + ": " + what + "\n";
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        LineReader r(line);
        if (r.AtEnd())
            continue;
        // A second reader looks at the first word, leaving r in front of it: on a control line
        // that word is the id, which is still to be parsed.
        LineReader probe(line);
        const std::string first = probe.Word();
        if (first[0] == '#')
            continue;
        if (first == "template") {
            r.Word();
            long id = 0;
            STemplateTable table;
            // The tests run from left to right and each one moves r on, so their order is the
            // order of the fields on the line. The last one refuses anything after the caption.
            if (!ReadNumber(r.Word(), id) || id <= 0 || id > 0xFFFF || !r.Caption(table.caption) || !r.AtEnd()) {
                fault("a template line is template <id> \"<caption>\"");
                // Without this the rows below a bad template line would be added to the template
                // before it; now each is reported as outside a template.
                current = nullptr;
                continue;
            }
            table.id = unsigned(id);
            table.where = name + ":" + std::to_string(number);
            auto [it, added] = out.tables.emplace(table.id, table);
            // The first listing is kept. The rows below the second one are not merged into it.
            if (!added) {
                fault("template " + std::to_string(id) + " is already listed at " + it->second.where);
                current = nullptr;
                continue;
            }
            // Later insertions into a std::map do not move its elements, so this pointer stays
            // valid while the file is read.
            current = &it->second;
            continue;
        }
        if (!current) {
            fault("a control outside a template");
            continue;
        }
        SControlRow row;
        row.line = number;
        long id = 0;
        if (!ReadNumber(r.Word(), id) || id < -1 || id > 0xFFFF) {
            fault("a control line starts with its id");
            continue;
        }
        // Both spellings of an unnamed id, -1 and 65535, are stored as -1, the form
        // CompareWithTable gives its items too.
        row.id = IsUnnamed(int(id)) ? -1 : int(id);
        row.kind = r.Word();
        const auto& kinds = ControlKinds();
        if (std::find(kinds.begin(), kinds.end(), row.kind) == kinds.end()) {
            fault("unknown kind '" + row.kind + "'");
            continue;
        }
        if (!r.Caption(row.caption)) {
            fault("a control's caption is a quoted text or *");
            continue;
        }
        bool ok = true;
        // The options may come in any order. A picture word at the end of the line gets an empty
        // word for its number, which ReadNumber refuses.
        while (ok && !r.AtEnd()) {
            const std::string word = r.Word();
            long picture = 0;
            if (word == "picture" || word == "disabledpicture") {
                // The number is stored even when it is out of range; the row is then dropped below
                // because ok is false.
                ok = ReadNumber(r.Word(), picture) && picture > 0 && picture <= 0xFFFF;
                (word == "picture" ? row.picture : row.disabledPicture) = unsigned(picture);
            } else if (word == "hidden")
                row.hidden = true;
            else if (word == "disabled")
                row.disabled = true;
            else
                ok = false;
        }
        if (!ok) {
            fault("after the caption come picture <id>, disabledpicture <id>, hidden and disabled");
            continue;
        }
        // Unnamed controls share the id -1, so only named ones are checked for duplicates. The
        // first row of an id stays and the later one is reported and dropped.
        if (!IsUnnamed(row.id))
            for (const SControlRow& other : current->controls)
                if (other.id == row.id) {
                    fault("control " + std::to_string(row.id) + " is listed twice");
                    ok = false;
                }
        if (ok)
            current->controls.push_back(row);
    }
}

// The text starts with a blank because the caller puts it directly behind a colon or a word.
std::string Flags(bool hidden, bool disabled)
{
    std::string s;
    if (hidden)
        s += " hidden";
    if (disabled)
        s += " disabled";
    return s.empty() ? " shown and enabled" : s;
}

} // namespace

// The words KindOfItem returns must be in this list: a row with a kind missing here is refused
// while reading, so no table could describe such a control.
const std::vector<std::string>& ControlKinds()
{
    static const std::vector<std::string> kinds = {
        "button", "defbutton", "check", "radio", "groupbox", "label", "edit",  "combo",     "list", "listview",
        "tree",   "slider",    "spin",  "progress", "tab",   "frame", "icon",  "scrollbar", "custom"};
    return kinds;
}

// 65535 is -1 cut to 16 bits, so both values stand for the same id.
bool IsUnnamed(int id) { return id == -1 || id == 0xFFFF; }

STemplateTables ReadTemplateTables(const fs::path& folder)
{
    STemplateTables out;
    std::vector<fs::path> files;
    // With an error code, a folder that cannot be opened gives an empty iteration instead of an
    // exception and ends in the fault about missing tables.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".txt")
            files.push_back(e.path());
    if (files.empty())
        out.errors += folder.string() + ": no tables\n";
    // Directory order is unspecified. Sorting fixes the order of the faults and which of two
    // listings of a template counts as the first.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files)
        ReadFile(f, out);
    return out;
}

std::string KindOfItem(const DLGITEMDEF& item)
{
    switch (item.kind) {
    case DlgItemKind::Static: {
        // A static rectangle or frame is a frame, a static picture an icon.
        const DWORD type = item.style & SS_TYPEMASK;
        // The mask leaves only the type bits, so added styles do not matter: SS_ICON with
        // SS_CENTERIMAGE is 0x203, and 0x203 & 0x1F is 3, SS_ICON again.
        if ((type >= SS_BLACKRECT && type <= SS_WHITEFRAME) || (type >= SS_ETCHEDHORZ && type <= SS_ETCHEDFRAME))
            return "frame";
        if (type == SS_ICON || type == SS_BITMAP)
            return "icon";
        return "label";
    }
    case DlgItemKind::Icon: return "icon";
    case DlgItemKind::Button: return "button";
    case DlgItemKind::DefButton: return "defbutton";
    case DlgItemKind::CheckBox: return "check";
    case DlgItemKind::Edit:
    case DlgItemKind::MultiEdit: return "edit";
    case DlgItemKind::Progress: return "progress";
    case DlgItemKind::Frame:
    case DlgItemKind::EtchedHorz:
    case DlgItemKind::EtchedFrame: return "frame";
    case DlgItemKind::RadioButton: return "radio";
    case DlgItemKind::GroupBox: return "groupbox";
    case DlgItemKind::ComboDropList:
    case DlgItemKind::ComboDropDown: return "combo";
    case DlgItemKind::ListBox: return "list";
    case DlgItemKind::ScrollBar: return "scrollbar";
    case DlgItemKind::Tree: return "tree";
    case DlgItemKind::Spin: return "spin";
    case DlgItemKind::Slider: return "slider";
    // Leaves the switch for the look-up by window class below.
    case DlgItemKind::Custom: break;
    }
    // A custom control of a standard window class is that control.
    static const std::map<std::string, std::string> classes = {
        {"button", "button"},           {"edit", "edit"},           {"static", "label"},
        {"combobox", "combo"},          {"listbox", "list"},        {"scrollbar", "scrollbar"},
        {"systreeview32", "tree"},      {"msctls_updown32", "spin"}, {"msctls_trackbar32", "slider"},
        {"msctls_progress32", "progress"}, {"syslistview32", "listview"}, {"systabcontrol32", "tab"}};
    std::string cls = item.className ? item.className : "";
    // Window class names ignore case, so the name is lowered to match the keys, which must be
    // lower case: SysListView32 becomes syslistview32 and gives listview. A missing or unlisted
    // class gives custom.
    std::transform(cls.begin(), cls.end(), cls.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const auto it = classes.find(cls);
    return it == classes.end() ? "custom" : it->second;
}

// Writes the fields in the order ReadFile expects them, leaving out pictures of 0 and flags that
// are off.
std::string RowText(const SControlRow& row)
{
    std::string s = std::to_string(row.id) + " " + row.kind + " " + Quoted(row.caption);
    if (row.picture)
        s += " picture " + std::to_string(row.picture);
    if (row.disabledPicture)
        s += " disabledpicture " + std::to_string(row.disabledPicture);
    if (row.hidden)
        s += " hidden";
    if (row.disabled)
        s += " disabled";
    return s;
}

std::string CompareWithTable(const DLGTEMPLATEDEF& def, const STemplateTable& table)
{
    std::ostringstream faults;
    const std::string at = "template " + std::to_string(def.id) + " (" + table.where + ")";
    // A template without a caption counts as one with an empty caption. A table caption of * skips
    // the test.
    if (table.caption && *table.caption != (def.caption ? def.caption : ""))
        faults << at << ": caption \"" << (def.caption ? def.caption : "") << "\", the table has "
               << Quoted(table.caption) << "\n";
    auto rowOf = [](const DLGITEMDEF& item) {
        SControlRow r;
        r.id = IsUnnamed(int(item.id)) ? -1 : int(item.id);
        r.kind = KindOfItem(item);
        // The caption is set for every item, even to an empty text, so the comparisons below may
        // dereference it without a test.
        r.caption = item.text ? item.text : "";
        r.hidden = item.flags & DI_HIDDEN;
        r.disabled = item.flags & DI_DISABLED;
        return r;
    };
    std::vector<SControlRow> items;
    for (const DLGITEMDEF& item : def.items)
        items.push_back(rowOf(item));
    // Runs parallel to items and marks those a row has claimed, so that no two unnamed rows take
    // the same control and the last loop can find the leftovers.
    std::vector<bool> matched(items.size(), false);
    auto compare = [&](const SControlRow& row, const SControlRow& item) {
        const std::string where = at + " control " + std::to_string(row.id) + " (line " + std::to_string(row.line) + ")";
        if (item.kind != row.kind)
            faults << where << ": a " << item.kind << ", the table has a " << row.kind << "\n";
        if (row.caption && *row.caption != *item.caption)
            faults << where << ": caption " << Quoted(item.caption) << ", the table has " << Quoted(row.caption) << "\n";
        if (item.hidden != row.hidden || item.disabled != row.disabled)
            faults << where << ":" << Flags(item.hidden, item.disabled) << ", the table has"
                   << Flags(row.hidden, row.disabled) << "\n";
    };
    // The template's control found for a row (-1: none) is held against it.
    auto take = [&](const SControlRow& row, int found) {
        if (found < 0) {
            faults << at << ": no control " << RowText(row) << " (line " << row.line << ")\n";
            return;
        }
        // A control counts as matched even if its kind or caption then differs, so it is reported
        // for the difference and not also as missing from the table.
        matched[size_t(found)] = true;
        compare(row, items[size_t(found)]);
    };
    // Named controls by their ids.
    for (const SControlRow& row : table.controls) {
        if (IsUnnamed(row.id))
            continue;
        int found = -1;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].id == row.id) {
                // When an id occurs twice in the template, the later control is the one compared
                // with the row.
                if (found >= 0)
                    faults << at << ": two controls " << row.id << "\n";
                found = int(i);
            }
        take(row, found);
    }
    // Unnamed controls by kind and caption, those with a caption first.
    for (int pass = 0; pass < 2; ++pass)
        for (const SControlRow& row : table.controls) {
            // The first pass takes the rows with a caption, the second those with *. With labels
            // "Name" and "Size" and the rows * and "Name", a single pass could give "Name" to the
            // * row and leave the other row without a control.
            if (!IsUnnamed(row.id) || bool(row.caption) != (pass == 0))
                continue;
            int found = -1;
            for (size_t i = 0; i < items.size() && found < 0; ++i)
                if (!matched[i] && IsUnnamed(items[i].id) && items[i].kind == row.kind &&
                    (!row.caption || *row.caption == *items[i].caption))
                    found = int(i);
            take(row, found);
        }
    // Reports the controls no row claimed. A named one whose id is in the table is left out: it is
    // the earlier of two with the same id, already reported above.
    for (size_t i = 0; i < items.size(); ++i)
        if (!matched[i] && (IsUnnamed(items[i].id) || std::none_of(table.controls.begin(), table.controls.end(),
                                                                     [&](const SControlRow& r) { return r.id == items[i].id; })))
            faults << at << ": control " << RowText(items[i]) << " is not in the table\n";
    return faults.str();
}
