// Class definitions of a font: their stored kerning- and metrics-class
// settings, resolution into glyph indexes, key glyphs, copying between fonts,
// class kerning upkeep and feature-file classes.
#include "outline/font/FontClasses.h"

#include <algorithm>
#include <cstring>
#include <ostream>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/font/GlyphReferences.h"

namespace
{

// Keeps class definitions as text such as "_A: A' Aacute", where an apostrophe marks the key
// member, and turns them into glyph indexes on demand. Kerning and metrics settings live in
// separate byte blocks whose records are tied to a class by name. The load methods unpack a block
// into a list parallel to classes, and the store methods pack such a list again. Code that adds or
// erases classes therefore loads the lists first, changes them in step with classes and stores
// them last.
constexpr char kSeparators[] = ", ;\t\n\r";
constexpr int32_t kMaxStoredName = 511;

// Reads a length-prefixed name of at most kMaxStoredName characters.
std::string ReadName(BYTESTREAM& s)
{
    char buf[kMaxStoredName + 1] = {};
    s.GetString(buf, kMaxStoredName);
    return buf;
}

bool SameValues(const GLYPH& a, int32_t pa, const GLYPH& b, int32_t pb)
{
    for (int32_t m = 0; m < std::max(a.masters, b.masters); ++m)
        if (GetKeyedValue(a, pa, m) != GetKeyedValue(b, pb, m))
            return false;
    return true;
}

} // namespace

std::string ClassNameOf(const char* definition, size_t limit)
{
    if (!definition)
        return {};
    const char* colon = std::strchr(definition, ':');
    if (!colon)
        return {};
    return std::string(definition, std::min(static_cast<size_t>(colon - definition), limit));
}

std::vector<std::string> ClassMembers(const char* definition)
{
    std::vector<std::string> out;
    const char* colon = definition ? std::strchr(definition, ':') : nullptr;
    if (!colon)
        return out;
    const std::string rest = colon + 1;
    size_t i = 0;
    while (i < rest.size()) {
        i = rest.find_first_not_of(kSeparators, i);
        if (i == std::string::npos)
            break;
        // For the last token find_first_of gives npos, which min turns into the end of the text.
        // Apostrophes stay on the tokens; callers strip them.
        const size_t end = std::min(rest.find_first_of(kSeparators, i), rest.size());
        out.push_back(rest.substr(i, end - i));
        i = end;
    }
    return out;
}

bool ClassKeyMember(const char* definition, std::string& key)
{
    const std::vector<std::string> members = ClassMembers(definition);
    // The first marked member wins wherever it stands: "_A: A Aacute'" gives "Aacute". A lone
    // apostrophe is too short to be a mark.
    for (const std::string& m : members)
        if (m.size() > 1 && m.back() == '\'') {
            key = m.substr(0, m.size() - 1);
            return true;
        }
    if (members.empty())
        return false;
    key = members.front().substr(0, 127);
    return true;
}

bool IsKeyedClassName(const std::string& name) { return !name.empty() && (name[0] == '_' || name[0] == '.'); }

// Gives list one entry per class, at the same index, with defaults where the block has no record.
// keyGlyph stays -1 here; CompactClassKerning fills it in itself.
void FONT::LoadKerningClasses(std::vector<KERNCLASS>& list) const
{
    list.assign(classes.size(), KERNCLASS());
    if (kerningClassData.empty())
        return;
    BYTESTREAM s;
    s.Attach(kerningClassData.data(), static_cast<int32_t>(kerningClassData.size()));
    const int32_t count = s.GetInt();
    for (int32_t i = 0; i < count && s.Remaining() > 0; ++i) {
        const std::string name = ReadName(s);
        const int32_t flags = s.GetInt();
        const int32_t value = s.GetInt();
        const int32_t c = FindClass(name.c_str());
        // The whole record is read before an unknown class is skipped, so that the next record
        // starts at the right place.
        if (c < 0)
            continue;
        KERNCLASS& k = list[static_cast<size_t>(c)];
        k.left = (flags & kClassLeft) ? 1 : 0;
        k.right = (flags & kClassRight) ? 1 : 0;
        k.value = static_cast<int16_t>(value);
    }
    s.Detach();
}

// Works like LoadKerningClasses, but these records put the value before the flags, while kerning
// records put the flags first.
void FONT::LoadMetricsClasses(std::vector<METRICSCLASS>& list) const
{
    list.assign(classes.size(), METRICSCLASS());
    if (metricsClassData.empty())
        return;
    BYTESTREAM s;
    s.Attach(metricsClassData.data(), static_cast<int32_t>(metricsClassData.size()));
    const int32_t count = s.GetInt();
    for (int32_t i = 0; i < count && s.Remaining() > 0; ++i) {
        const std::string name = ReadName(s);
        const int32_t value = s.GetInt();
        const int32_t flags = s.GetInt();
        const int32_t second = s.GetInt();
        const int32_t c = FindClass(name.c_str());
        if (c < 0)
            continue;
        METRICSCLASS& m = list[static_cast<size_t>(c)];
        m.left = (flags & kClassLeft) ? 1 : 0;
        m.right = (flags & kClassRight) ? 1 : 0;
        m.width = (flags & kClassWidth) ? 1 : 0;
        m.value = value;
        m.secondValue = static_cast<int16_t>(second);
        m.applied = 1;
        // The low two bits hold percentMode plus one, so stored bits of 2 give mode 1. They leave
        // room for modes 0 to 2.
        m.percentMode = static_cast<int16_t>((flags & 3) ? (flags & 3) - 1 : 0);
    }
    s.Detach();
}

// Expects list to be parallel to classes as they are now, since the names are taken from classes
// by index. A class with neither side set gets no record, so its value is lost. The count is taken
// beforehand, and its test must agree with the skip in the loop.
void FONT::StoreKerningClasses(const std::vector<KERNCLASS>& list)
{
    BYTESTREAM s;
    s.InitAlloc(2048);
    s.growable = 1;
    int32_t count = 0;
    for (const KERNCLASS& k : list)
        count += k.left || k.right;
    s.PutInt(count);
    for (size_t i = 0; i < list.size(); ++i) {
        const KERNCLASS& k = list[i];
        if (!k.left && !k.right)
            continue;
        s.PutString(i < classes.size() ? ClassNameOf(classes[i].c_str(), kMaxStoredName).c_str() : "");
        s.PutInt((k.left ? kClassLeft : 0) | (k.right ? kClassRight : 0));
        s.PutInt(k.value);
    }
    kerningClassData.assign(s.start, s.start + s.Tell());
}

// Unlike the kerning block, this one is left empty when there are no records, and a nonzero value
// alone is enough to keep a record. A class with nothing but secondValue or percentMode set is
// dropped.
void FONT::StoreMetricsClasses(const std::vector<METRICSCLASS>& list)
{
    metricsClassData.clear();
    int32_t count = 0;
    for (const METRICSCLASS& m : list)
        count += m.left || m.right || m.width || m.value;
    if (count == 0)
        return;
    BYTESTREAM s;
    s.InitAlloc(2048);
    s.growable = 1;
    s.PutInt(count);
    for (size_t i = 0; i < list.size(); ++i) {
        const METRICSCLASS& m = list[i];
        if (!m.left && !m.right && !m.width && !m.value)
            continue;
        s.PutString(i < classes.size() ? ClassNameOf(classes[i].c_str(), kMaxStoredName).c_str() : "");
        s.PutInt(m.value);
        s.PutInt((m.percentMode + 1) | (m.left ? kClassLeft : 0) | (m.right ? kClassRight : 0) |
                 (m.width ? kClassWidth : 0));
        s.PutInt(m.secondValue);
    }
    metricsClassData.assign(s.start, s.start + s.Tell());
}

// Both sides are cut to 254 characters, so longer names that agree that far count as the same
// class. The first match wins.
int32_t FONT::FindClass(const char* name) const
{
    if (!name)
        return -1;
    const std::string wanted = std::string(name).substr(0, 254);
    for (size_t i = 0; i < classes.size(); ++i)
        if (ClassNameOf(classes[i].c_str()) == wanted)
            return static_cast<int32_t>(i);
    return -1;
}

// Compares the text after the colon literally, past leading spaces and colons, so order, spacing
// and apostrophes must agree. With both underscore and dot set nothing can match, as a name has
// one first character.
int32_t FONT::FindClassByMembers(const char* members, int32_t underscore, int32_t dot) const
{
    if (!members)
        return -1;
    for (size_t i = 0; i < classes.size(); ++i) {
        const std::string& c = classes[i];
        if ((underscore && (c.empty() || c[0] != '_')) || (dot && (c.empty() || c[0] != '.')))
            continue;
        const size_t colon = c.find(':');
        if (colon == std::string::npos)
            continue;
        const size_t start = c.find_first_not_of(" :", colon);
        if (c.compare(start == std::string::npos ? c.size() : start, std::string::npos, members) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Fills out with the members found in this font and returns the position of the key within out,
// not its glyph index. The result is -1 for a name that is not keyed, and 0 with an empty out when
// nothing follows the colon, so callers must check it against the size of out.
int32_t FONT::ResolveClass(std::vector<int32_t>& out, const char* definition)
{
    out.clear();
    if (!definition || !std::strchr(definition, ':'))
        return -1;
    if (std::strchr(definition, ':')[1] == 0)
        return 0;
    int32_t key = -1;
    for (std::string token : ClassMembers(definition)) {
        bool marked = false;
        if (token.size() > 1 && token.back() == '\'') {
            token.pop_back();
            // The position is noted before the lookup, as the place the glyph takes if it is
            // found. For "_A: A Aacute'" it is 1, or 0 when A is missing from the font.
            key = static_cast<int32_t>(out.size());
            marked = true;
        }
        int32_t g = -1;
        if (FindGlyph(token.c_str(), g, 1))
            out.push_back(g);
        else if (marked)
            key = -1;
    }
    // Where no mark is left, because none was set or its glyph is missing, the first found member
    // stands in as key.
    if (key == -1 && !out.empty())
        key = 0;
    return IsKeyedClassName(ClassNameOf(definition)) ? key : -1;
}

// Rebuilds the lists from scratch, since classKeys holds positions in classes, which shift when a
// class is erased. A class whose key glyph is missing is not listed anywhere, even if other
// members exist. Returns the number of classes, not of keys found.
int32_t FONT::IndexClassKeyGlyphs()
{
    for (GLYPH* g : glyphs)
        if (g)
            g->classKeys.clear();
    for (size_t i = 0; i < classes.size(); ++i) {
        if (!IsKeyedClassName(ClassNameOf(classes[i].c_str())))
            continue;
        std::string key;
        int32_t g = -1;
        if (ClassKeyMember(classes[i].c_str(), key) && FindGlyph(key.c_str(), g, 0) && GetGlyph(g))
            GetGlyph(g)->classKeys.push_back(static_cast<int32_t>(i));
    }
    return static_cast<int32_t>(classes.size());
}

void FONT::CreateMissingGlyphs(const std::vector<std::string>& names)
{
    // Clearing old marks first makes the mark single out the glyphs created in this call.
    for (GLYPH* g : glyphs)
        if (g && g->mark == kMissingGlyphMark)
            g->mark = 0;
    for (const std::string& n : names) {
        GLYPH* g = BuildComposite(n.c_str(), nullptr, 0, 0);
        if (!g)
            continue;
        g->mark = kMissingGlyphMark;
        // A result of -1 means the font did not take the glyph, so it is still owned here and must
        // be freed.
        if (AddGlyph(g, 0) == -1)
            delete g;
        SetModified(1);
    }
}

// Replaces the classes of the kinds chosen in flags (1 plain, 2 "_", 4 ".") by those of other. Two
// texts are built per class: one with the members other can resolve, and one with those that also
// exist here. The callback's answer decides: 1 keeps the full text and creates the missing glyphs,
// 6 falls back to the found members, and other answers keep the full text with its missing names.
void FONT::CopyClassesFrom(FONT& other, int32_t flags, const MissingCallback& missing)
{
    if (flags & 0x1000) {
        classes.clear();
        kerningClassData.clear();
        metricsClassData.clear();
        if (!other.classes.empty()) {
            classes = other.classes;
            kerningClassData = other.kerningClassData;
            metricsClassData = other.metricsClassData;
        }
        return;
    }
    std::vector<KERNCLASS> kern, otherKern;
    std::vector<METRICSCLASS> metrics, otherMetrics;
    LoadKerningClasses(kern);
    LoadMetricsClasses(metrics);
    other.LoadKerningClasses(otherKern);
    other.LoadMetricsClasses(otherMetrics);
    auto kindBit = [](const std::string& name) { return name.empty() ? 1 : name[0] == '_' ? 2 : name[0] == '.' ? 4 : 1; };
    // Going backwards keeps the remaining indexes valid while erasing. kern and metrics must lose
    // the same entry, or settings would move to the wrong class.
    for (size_t i = classes.size(); i-- > 0;)
        if (classes[i].empty() || (kindBit(ClassNameOf(classes[i].c_str())) & flags)) {
            classes.erase(classes.begin() + static_cast<std::ptrdiff_t>(i));
            kern.erase(kern.begin() + static_cast<std::ptrdiff_t>(i));
            metrics.erase(metrics.begin() + static_cast<std::ptrdiff_t>(i));
        }
    // found starts with the remaining texts to stay parallel with classes. appended tells copied
    // entries apart, so that answer 6 leaves the font's own classes untouched.
    std::vector<std::string> found(classes.begin(), classes.end());
    std::vector<bool> appended(classes.size(), false);
    std::vector<std::string> missingNames;
    for (size_t c = 0; c < other.classes.size(); ++c) {
        const std::string name = ClassNameOf(other.classes[c].c_str());
        if (!(kindBit(name) & flags))
            continue;
        std::vector<int32_t> resolved;
        const int32_t key = other.ResolveClass(resolved, other.classes[c].c_str());
        if (resolved.empty())
            continue;
        std::string full = name + ": ", foundText = name + ": ";
        int32_t mark = key;
        bool anyFound = false;
        for (size_t k = 0; k < resolved.size(); ++k) {
            const GLYPH* g = other.GetGlyph(resolved[k]);
            const std::string member = g && g->name ? g->name : "";
            full += member + (static_cast<int32_t>(k) == key ? "'" : "") + " ";
            int32_t here = -1;
            if (FindGlyph(member.c_str(), here, 0)) {
                anyFound = true;
                const bool marked = static_cast<int32_t>(k) == mark;
                foundText += member + (marked ? "'" : "") + " ";
                // -2 matches no position and, being negative, is not advanced by later missing
                // members, so foundText gets at most one apostrophe.
                if (marked)
                    mark = -2;
            } else {
                if (std::find(missingNames.begin(), missingNames.end(), member) == missingNames.end())
                    missingNames.push_back(member);
                if (mark >= 0)
                    ++mark;
            }
        }
        full.pop_back();
        foundText.pop_back();
        // The font's own classes of the chosen kinds are gone by now and a name fixes its kind, so
        // a match is a class copied earlier in this loop. With a repeated name in other, the last
        // one wins.
        const int32_t existing = FindClass(name.c_str());
        const std::string foundEntry = anyFound ? foundText : std::string();
        if (existing >= 0) {
            classes[static_cast<size_t>(existing)] = full;
            found[static_cast<size_t>(existing)] = foundEntry;
            kern[static_cast<size_t>(existing)] = otherKern[c];
            metrics[static_cast<size_t>(existing)] = otherMetrics[c];
            appended[static_cast<size_t>(existing)] = true;
        } else {
            classes.push_back(full);
            found.push_back(foundEntry);
            kern.push_back(otherKern[c]);
            metrics.push_back(otherMetrics[c]);
            appended.push_back(true);
        }
    }
    if (!missingNames.empty() && missing) {
        const int32_t answer = missing(missingNames);
        if (answer == 1) {
            CreateMissingGlyphs(missingNames);
        } else if (answer == 6) {
            for (size_t i = classes.size(); i-- > 0;) {
                if (!appended[i])
                    continue;
                if (found[i].empty()) {
                    classes.erase(classes.begin() + static_cast<std::ptrdiff_t>(i));
                    kern.erase(kern.begin() + static_cast<std::ptrdiff_t>(i));
                    metrics.erase(metrics.begin() + static_cast<std::ptrdiff_t>(i));
                } else {
                    classes[i] = found[i];
                }
            }
        }
    }
    // The store methods take names from classes by index, so they must run after the last erase.
    StoreKerningClasses(kern);
    StoreMetricsClasses(metrics);
    IndexClassKeyGlyphs();
}

// Returns one byte per glyph: 1 and 2 for a member of a left or right class, 4 and 8 for the key
// glyph of one. Bits add up, so the key of a left class that is also a member of a right class
// gets 4 | 2 = 6. The result is empty, not zero-filled, when there are no classes or no kerning
// block.
std::vector<uint8_t> FONT::GetKerningClassFlags(const std::vector<KERNCLASS>* list)
{
    std::vector<uint8_t> flags;
    if (classes.empty() || kerningClassData.empty())
        return flags;
    std::vector<KERNCLASS> own;
    if (!list) {
        LoadKerningClasses(own);
        list = &own;
    }
    flags.assign(glyphs.size(), 0);
    for (size_t i = 0; i < classes.size() && i < list->size(); ++i) {
        std::string key;
        int32_t k = -1;
        if (!ClassKeyMember(classes[i].c_str(), key) || !FindGlyph(key.c_str(), k, 0))
            continue;
        const KERNCLASS& r = (*list)[i];
        if (r.left)
            flags[static_cast<size_t>(k)] |= 4;
        if (r.right)
            flags[static_cast<size_t>(k)] |= 8;
        std::vector<int32_t> members;
        const int32_t at = ResolveClass(members, classes[i].c_str());
        for (size_t m = 0; m < members.size(); ++m) {
            // For a class whose name is not keyed, at is -1 and nothing is skipped, so its key
            // glyph gets a member bit as well: 4 | 1 = 5 for a left class.
            if (static_cast<int32_t>(m) == at)
                continue;
            if (r.left)
                flags[static_cast<size_t>(members[m])] |= 1;
            if (r.right)
                flags[static_cast<size_t>(members[m])] |= 2;
        }
    }
    return flags;
}

// keys and members receive positions in classes, not glyph indexes. With a prefix other than "_"
// or "." ResolveClass names no key, so hits go to members alone.
void FONT::FindGlyphClasses(std::vector<int32_t>& keys, int32_t glyph, std::vector<int32_t>* members, char prefix)
{
    keys.clear();
    if (members)
        members->clear();
    if (glyph < 0)
        return;
    for (size_t i = 0; i < classes.size(); ++i) {
        const std::string name = ClassNameOf(classes[i].c_str());
        if (name.empty() || name[0] != prefix)
            continue;
        std::vector<int32_t> resolved;
        const int32_t k = ResolveClass(resolved, classes[i].c_str());
        if (k >= 0 && k < static_cast<int32_t>(resolved.size()) && resolved[static_cast<size_t>(k)] == glyph)
            keys.push_back(static_cast<int32_t>(i));
        if (members)
            for (size_t m = 0; m < resolved.size(); ++m)
                if (static_cast<int32_t>(m) != k && resolved[m] == glyph)
                    members->push_back(static_cast<int32_t>(i));
    }
}

// Removes explicit pairs of class members that the pair of the key glyph covers. With flags & 1 a
// member's pair goes only when its values equal those of the key's pair; without it the pair goes
// whatever its values, so exceptions are lost too.
void FONT::CompactClassKerning(int32_t flags)
{
    std::vector<KERNCLASS> kern;
    LoadKerningClasses(kern);
    for (size_t i = 0; i < kern.size(); ++i) {
        if (!kern[i].left && !kern[i].right)
            continue;
        std::string key;
        int32_t k = -1;
        if (ClassKeyMember(classes[i].c_str(), key) && FindGlyph(key.c_str(), k, 0))
            kern[i].keyGlyph = k;
    }
    auto removeIfSame = [&](GLYPH& member, int32_t right, const GLYPH& keyGlyph, int32_t keyPair) {
        const int32_t p = member.FindKeyedValue(right);
        if (p < 0)
            return;
        if (!(flags & 1) || SameValues(member, p, keyGlyph, keyPair))
            RemoveKeyedValue(member, p);
    };
    // Left classes: for key A with a pair to V, the pair from member Aacute to V is the candidate.
    // Passing over the key also keeps its pair list unchanged while p walks through it.
    for (size_t i = 0; i < kern.size(); ++i) {
        if (!kern[i].left || kern[i].keyGlyph < 0)
            continue;
        GLYPH* keyGlyph = GetGlyph(kern[i].keyGlyph);
        if (!keyGlyph || KeyedValueCount(*keyGlyph) == 0)
            continue;
        std::vector<int32_t> members;
        ResolveClass(members, classes[i].c_str());
        for (int32_t p = 0; p < KeyedValueCount(*keyGlyph); ++p)
            for (int32_t m : members)
                if (m != kern[i].keyGlyph)
                    if (GLYPH* g = GetGlyph(m))
                        removeIfSame(*g, keyGlyph->keys[static_cast<size_t>(p)], *keyGlyph, p);
    }
    // Right classes: the pairs sit in the left glyph, so the whole font is searched for pairs with
    // the key. If T has a pair to key o, its pair to member oacute is the candidate.
    for (size_t i = 0; i < kern.size(); ++i) {
        if (!kern[i].right || kern[i].keyGlyph < 0)
            continue;
        std::vector<int32_t> members;
        ResolveClass(members, classes[i].c_str());
        for (GLYPH* g : glyphs) {
            if (!g)
                continue;
            const int32_t keyPair = g->FindKeyedValue(kern[i].keyGlyph);
            if (keyPair < 0)
                continue;
            for (int32_t m : members) {
                if (m == kern[i].keyGlyph)
                    continue;
                const int32_t p = g->FindKeyedValue(m);
                // Looked up anew for each member, as a removal in this loop may have moved the
                // key's pair away from keyPair.
                const int32_t kp = g->FindKeyedValue(kern[i].keyGlyph);
                if (p >= 0 && (!(flags & 1) || SameValues(*g, p, *g, kp)))
                    RemoveKeyedValue(*g, p);
            }
        }
    }
}

// Returns the number of classes written; definitions without a colon or members are left out. "_A:
// A' Aacute" becomes "@_A=[A  Aacute];", with the apostrophe blanked because it is not part of the
// glyph name.
int32_t FONT::WriteFeatureClasses(std::ostream& out, bool withPointClasses) const
{
    int32_t written = 0;
    for (const std::string& c : classes) {
        if (!withPointClasses && !c.empty() && c[0] == '.')
            continue;
        const size_t colon = c.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = c.substr(0, std::min<size_t>(colon, kMaxStoredName));
        size_t start = colon + 1;
        while (start < c.size() && static_cast<signed char>(c[start]) <= 32)
            ++start;
        std::string members = c.substr(start);
        if (members.empty())
            continue;
        std::replace(members.begin(), members.end(), '\'', ' ');
        out << "@" << name << "=[" << members << "];\n";
        out.flush();
        ++written;
    }
    return written;
}
