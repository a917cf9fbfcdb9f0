/*
 * Holds typed values in memory by section and name, and turns them into line-based text and back.
 * The Write methods go through Put, which with DeleteValue records each changed key in mChanged.
 * Save replays just those keys over a fresh read of the file, then keeps the merged result as its
 * own content. Load and Parse replace the content and forget pending changes, so anything unsaved
 * must be saved before them.
 */
#include "core/TextUtilities.h"
#include "platform/CSettingsStore.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/CSafeFileWriter.h"

namespace fs = std::filesystem;

namespace {
// 16 MiB (16,777,216 bytes); a file of exactly this size is still read.
constexpr size_t kMaxFileSize = 16u << 20;
} // namespace

CSettingsStore::CSettingsStore(fs::path file) : mPath(std::move(file)) { Load(); }

fs::path CSettingsStore::DefaultPath(const std::string& company, const std::string& profile)
{
    fs::path base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // The XDG rules ask for an absolute path, so an empty or relative value falls through to the
    // home folder.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : "/tmp") / ".config";
    }
    std::string folder;
    // Folds ASCII capitals alone, whatever the locale: "Acme" becomes "acme", while UTF-8 bytes
    // pass unchanged. The profile name keeps its case.
    for (char c : company)
        folder += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return base / folder / (profile + ".conf");
}

namespace {
// The text of a settings file; nullopt when it cannot be read.
std::optional<std::string> ReadSettingsText(const fs::path& path)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size > kMaxFileSize)
        return std::nullopt;
    // Binary mode hands Parse the exact bytes; it strips a trailing '\r' itself.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
} // namespace

bool CSettingsStore::Load()
{
    // Cleared before the read, so a failed load leaves an empty store with no pending changes, not
    // the earlier content.
    mSections.clear();
    mChanged.clear();
    if (mPath.empty())
        return false;
    const std::optional<std::string> text = ReadSettingsText(mPath);
    if (!text)
        return false;
    Parse(*text);
    return true;
}

bool CSettingsStore::Save()
{
    // With nothing changed this succeeds without touching the disk, even for a store that has no
    // path.
    if (mChanged.empty())
        return true;
    if (mPath.empty())
        return false;
    // The error is dropped on purpose of the next step: if the folder is unusable, the write below
    // fails and reports it.
    std::error_code ec;
    fs::create_directories(mPath.parent_path(), ec);
    // What the file holds now (another instance may have written it since),
    // with this store's changes over it.
    Sections merged;
    if (const std::optional<std::string> text = ReadSettingsText(mPath); !text) {
        merged = mSections;
    } else {
        // A scratch store without a path, used for its parser; its sections are then moved out.
        CSettingsStore file;
        file.Parse(*text);
        merged = std::move(file.mSections);
        // mChanged holds keys, not values, so the current value is looked up here, and a key no
        // longer found means a deletion. Say both instances loaded a=1, b=2; the other saved b=3
        // and this one wrote a=5: the file ends with a=5, b=3.
        for (const auto& [section, name] : mChanged) {
            if (const Value* mine = Find(section, name)) {
                merged[section][name] = *mine;
            } else if (const auto s = merged.find(section); s != merged.end()) {
                // Erasing a name the file lacks does nothing. A section left empty goes too, so no
                // bare header is written.
                s->second.erase(name);
                if (s->second.empty())
                    merged.erase(s);
            }
        }
    }
    // Serialize reads mSections, so the merged content is swapped in first. If the write fails,
    // the second swap restores the old content, and mChanged stays filled so that a later Save can
    // try again.
    std::swap(mSections, merged);
    const std::string text = Serialize();
    if (!CSafeFileWriter::WriteFile(mPath, text.data(), text.size())) {
        std::swap(mSections, merged);
        return false;
    }
    mChanged.clear();
    return true;
}

void CSettingsStore::Put(const std::string& section, const std::string& name, Value value)
{
    auto& values = mSections[section];
    // Equality covers the kind as well, so writing the string "5" over the integer 5 is a change.
    if (const auto it = values.find(name); it != values.end() && it->second == value)
        return;
    values[name] = std::move(value);
    Changed(section, name);
}

void CSettingsStore::Changed(const std::string& section, const std::string& name)
{
    // A set, so writing one value many times leaves one entry.
    mChanged.emplace(section, name);
}

// The pointer leads into the map: it stays good while other values are added, but not after this
// value is deleted or the sections are replaced by Load, Parse or a Save that writes.
const CSettingsStore::Value* CSettingsStore::Find(const std::string& section, const std::string& name) const
{
    auto s = mSections.find(section);
    if (s == mSections.end())
        return nullptr;
    auto v = s->second.find(name);
    return v == s->second.end() ? nullptr : &v->second;
}

std::optional<int32_t> CSettingsStore::GetInt(const std::string& section, const std::string& name) const
{
    const Value* v = Find(section, name);
    // Kinds are never converted: a string "5" gives nullopt here, just like a missing value.
    if (!v || v->kind != Kind::Int)
        return std::nullopt;
    return v->number;
}

std::optional<std::string> CSettingsStore::GetString(const std::string& section, const std::string& name) const
{
    const Value* v = Find(section, name);
    if (!v || v->kind != Kind::String)
        return std::nullopt;
    return v->text;
}

std::optional<std::vector<uint8_t>> CSettingsStore::GetBinary(const std::string& section, const std::string& name) const
{
    const Value* v = Find(section, name);
    if (!v || v->kind != Kind::Binary)
        return std::nullopt;
    return std::vector<uint8_t>(v->text.begin(), v->text.end());
}

void CSettingsStore::WriteInt(const std::string& section, const std::string& name, int32_t value)
{
    Put(section, name, Value{Kind::Int, value, {}});
}

void CSettingsStore::WriteString(const std::string& section, const std::string& name, const std::string& value)
{
    Put(section, name, Value{Kind::String, 0, value});
}

void CSettingsStore::WriteBinary(const std::string& section, const std::string& name, const void* data, size_t size)
{
    // The explicit size keeps zero bytes inside the data.
    Put(section, name, Value{Kind::Binary, 0, std::string(static_cast<const char*>(data), size)});
}

bool CSettingsStore::DeleteValue(const std::string& section, const std::string& name)
{
    auto s = mSections.find(section);
    if (s == mSections.end() || s->second.erase(name) == 0)
        return false;
    if (s->second.empty())
        mSections.erase(s);
    // Recorded though the value is gone: this entry is what makes Save remove it from the file.
    Changed(section, name);
    return true;
}

// Names come in the map's sorted order, not the order written; an unknown section gives an empty
// list.
std::vector<std::string> CSettingsStore::ValueNames(const std::string& section) const
{
    std::vector<std::string> names;
    auto s = mSections.find(section);
    if (s != mSections.end())
        for (const auto& [name, value] : s->second)
            names.push_back(name);
    return names;
}

std::string CSettingsStore::Escape(const std::string& text)
{
    static const char* hex = "0123456789abcdef";
    std::string out;
    // Unsigned, so UTF-8 bytes from 0x80 up don't compare as negative and be taken for control
    // characters. Those below 0x20 and 0x7F become hex, as 0x01 gives \x01. The characters with a
    // role in the file's syntax get a backslash.
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '=': out += "\\="; break;
        case '[': out += "\\["; break;
        case ']': out += "\\]"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += char(c);
            }
        }
    }
    return out;
}

std::string CSettingsStore::Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        char e = text[++i];
        switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x':
            // "\x1f" gives 1 * 16 + 15 = 31. Without two hex digits the "\x" is dropped and what
            // follows is read as plain text.
            if (i + 2 < text.size() + 0 && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
                out += char(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
                i += 2;
            }
            break;
        // Covers the backslash, '=' and both brackets: the escaped character stands for itself.
        default: out += e; break;
        }
    }
    return out;
}

// Sorted maps make equal content give equal text.
std::string CSettingsStore::Serialize() const
{
    static const char* hex = "0123456789abcdef";
    std::string out = "# Pixmarque settings\n";
    for (const auto& [section, values] : mSections) {
        out += "\n[" + Escape(section) + "]\n";
        for (const auto& [name, v] : values) {
            out += Escape(name);
            switch (v.kind) {
            case Kind::Int: out += "=i:" + std::to_string(v.number); break;
            case Kind::String: out += "=s:" + Escape(v.text); break;
            case Kind::Binary:
                out += "=b:";
                // Unsigned keeps the shifted index within 0 to 15; byte 0xA5 is written as "a5".
                for (unsigned char b : v.text) {
                    out += hex[b >> 4];
                    out += hex[b & 15];
                }
                break;
            }
            out += '\n';
        }
    }
    return out;
}

void CSettingsStore::Parse(const std::string& text)
{
    mSections.clear();
    std::string section;
    // Kept apart from the name because "[]" is a valid header with an empty name. Values before
    // the first header are skipped.
    bool inSection = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // The section name ends at the last unescaped ']'.
            if (line.size() < 2 || line.back() != ']' || (line.size() >= 3 && line[line.size() - 2] == '\\'))
                continue;
            section = Unescape(line.substr(1, line.size() - 2));
            inSection = true;
            continue;
        }
        if (!inSection)
            continue;
        // Finds the first '=' not behind a backslash. In "a\=b=i:7" that is index 4, so the name
        // is "a=b", the kind 'i' and the body "7".
        size_t eq = std::string::npos;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\') {
                ++i;
                continue;
            }
            if (line[i] == '=') {
                eq = i;
                break;
            }
        }
        // The kind and its colon must follow, but the body may be empty: "k=s:" is an empty string
        // value.
        if (eq == std::string::npos || eq + 2 >= line.size() + 0 || line[eq + 2] != ':')
            continue;
        std::string name = Unescape(line.substr(0, eq));
        char kind = line[eq + 1];
        std::string body = line.substr(eq + 3);
        Value v;
        if (kind == 'i') {
            int32_t n = 0;
            auto [p, err] = std::from_chars(body.data(), body.data() + body.size(), n);
            // The whole body must be a number that fits: an empty body, "12x" and 2147483648 all
            // drop the line.
            if (err != std::errc() || p != body.data() + body.size())
                continue;
            v = Value{Kind::Int, n, {}};
        } else if (kind == 's') {
            v = Value{Kind::String, 0, Unescape(body)};
        } else if (kind == 'b') {
            if (body.size() % 2)
                continue;
            std::string bytes;
            bool ok = true;
            for (size_t i = 0; i < body.size(); i += 2) {
                int hi = HexDigit(body[i]), lo = HexDigit(body[i + 1]);
                if (hi < 0 || lo < 0) {
                    ok = false;
                    break;
                }
                bytes += char(hi * 16 + lo);
            }
            if (!ok)
                continue;
            v = Value{Kind::Binary, 0, bytes};
        } else {
            continue;
        }
        // A repeated name takes the last value, and a section header that comes again adds to the
        // earlier one.
        mSections[section][name] = v;
    }
    // Parsed content counts as unchanged, so a Save right after Parse writes nothing.
    mChanged.clear();
}
