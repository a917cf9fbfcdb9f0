// The layout as feature-file text: class names, one block per feature tag
// with its script and language sections, and the class definitions.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "outline/font/FONT.h"
#include "outline/font/FontClasses.h"
#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OTPosSubtables.h"
#include "outline/opentype/OTSubstSubtables.h"
#include "outline/opentype/OTTagDescriptions.h"

namespace {

// " # " and the tag's description, when the table has one.
bool WriteDescription(std::ostream& out, OTTAG tag, int32_t kind)
{
    char text[64] = {};
    if (!FindTagDescription(tag, kind, text, sizeof text - 1))
        return false;
    out << " # " << text;
    return true;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool IsMarkAttachment(const OT_LOOKUP& lookup)
{
    return lookup.kind == OT_LOOKUP::kGPOS && lookup.type >= 4 && lookup.type <= 6;
}

// For each subtable of the lookup and each of its rules that take glyphs
// one by one or as ligatures, whether an earlier rule takes what it takes:
// the same glyph, or for a ligature a prefix of its components (the first
// ligature that matches applies). Empty for other lookups.
std::vector<std::vector<char>> ShadowedRules(const OT_LOOKUP& lookup)
{
    std::vector<std::vector<char>> shadowed(lookup.subtables.size());
    std::set<std::string> taken;
    // Ligatures by their first component: the component lists before them.
    std::map<std::string, std::vector<std::vector<std::string>>> earlier;
    const auto glyphByGlyph = [&](const OT_COVERAGE& input, std::vector<char>& dead) {
        dead.assign(input.glyphs.size(), 0);
        for (size_t i = 0; i < input.glyphs.size(); ++i)
            dead[i] = taken.insert(input.glyphs[i].name).second ? 0 : 1;
    };
    for (size_t k = 0; k < lookup.subtables.size(); ++k) {
        const OT_LOOKUP_SUBTABLE* s = lookup.subtables[k].get();
        if (lookup.kind == OT_LOOKUP::kGSUB) {
            if (const auto* single = dynamic_cast<const OT_LSS_SINGLE*>(s))
                glyphByGlyph(single->input, shadowed[k]);
            else if (const auto* multiple = dynamic_cast<const OT_LSS_MULTIPLE*>(s))
                glyphByGlyph(multiple->input, shadowed[k]);
            else if (const auto* l = dynamic_cast<const OT_LSS_LIGATURE*>(s)) {
                shadowed[k].assign(l->components.size(), 0);
                for (size_t i = 0; i < l->components.size(); ++i) {
                    std::vector<std::string> names;
                    for (const OT_GLYPHREF& g : l->components[i]->glyphs)
                        names.push_back(g.name);
                    if (names.empty())
                        continue;
                    auto& before = earlier[names[0]];
                    for (const auto& b : before)
                        if (b.size() <= names.size() && std::equal(b.begin(), b.end(), names.begin()))
                            shadowed[k][i] = 1;
                    before.push_back(std::move(names));
                }
            }
        } else if (const auto* single = dynamic_cast<const OT_LSP_SINGLE*>(s)) {
            glyphByGlyph(single->glyphs, shadowed[k]);
        }
    }
    return shadowed;
}

bool Shadowed(const std::vector<std::vector<char>>& shadowed, size_t subtable, size_t rule)
{
    return subtable < shadowed.size() && rule < shadowed[subtable].size() && shadowed[subtable][rule];
}

// Calls f(input, made) for each rule of a ligature or multiple substitution
// lookup that is not shadowed: the glyphs it takes and makes, and whether
// the syntax reads it as a single substitution (a ligature of one
// component, a sequence of one glyph).
void ForEachSubstitution(const OT_LOOKUP& lookup, const std::vector<std::vector<char>>& shadowed,
                         const std::function<void(const OT_COVERAGE& takes, const OT_COVERAGE& makes, bool single)>& f)
{
    if (lookup.kind != OT_LOOKUP::kGSUB)
        return;
    for (size_t k = 0; k < lookup.subtables.size(); ++k) {
        const auto& s = lookup.subtables[k];
        if (const auto* l = dynamic_cast<const OT_LSS_LIGATURE*>(s.get())) {
            for (size_t i = 0; i < l->components.size() && i < l->ligatures.glyphs.size(); ++i) {
                if (Shadowed(shadowed, k, i))
                    continue;
                OT_COVERAGE made;
                made.glyphs.push_back(l->ligatures.glyphs[i]);
                f(*l->components[i], made, l->components[i]->Count() == 1);
            }
        } else if (lookup.type == 2 && !dynamic_cast<const OT_LSS_ALTERNATE*>(s.get())) {
            if (const auto* m = dynamic_cast<const OT_LSS_MULTIPLE*>(s.get()))
                for (size_t i = 0; i < m->sequences.size() && i < m->input.glyphs.size(); ++i) {
                    if (Shadowed(shadowed, k, i))
                        continue;
                    OT_COVERAGE taken;
                    taken.glyphs.push_back(m->input.glyphs[i]);
                    f(taken, *m->sequences[i], m->sequences[i]->glyphs.size() == 1);
                }
        }
    }
}

bool HasSingleRules(const OT_LOOKUP& lookup, const std::vector<std::vector<char>>& shadowed)
{
    bool any = false;
    ForEachSubstitution(lookup, shadowed,
                        [&](const OT_COVERAGE&, const OT_COVERAGE&, bool single) { any = any || single; });
    return any;
}

// Whether a glyph that the other rules make is one that the rules read as
// single substitutions take: written as a lookup after the others, those
// would apply to it.
bool SinglesTakeWhatOthersMake(const OT_LOOKUP& lookup, const std::vector<std::vector<char>>& shadowed)
{
    std::set<std::string> taken, made;
    ForEachSubstitution(lookup, shadowed, [&](const OT_COVERAGE& takes, const OT_COVERAGE& makes, bool single) {
        if (single && takes.Count())
            taken.insert(takes.glyphs[0].name);
        else if (!single)
            for (const OT_GLYPHREF& g : makes.glyphs)
                made.insert(g.name);
    });
    return std::any_of(made.begin(), made.end(), [&](const std::string& g) { return taken.count(g) > 0; });
}

// Whether the text holds a rule line (not only flags, mark classes,
// subtable breaks and comments).
bool HasRuleLine(const std::string& text)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "sub" || first == "pos" || first == "ignore" || first == "enum" || first == "rsub")
            return true;
    }
    return false;
}

// The first of base1, base2, ... that no class record bears.
std::string FreeClassName(const OT_DATA& data, const std::string& base)
{
    for (int32_t n = 1;; ++n) {
        std::string candidate = base + std::to_string(n);
        if (data.FindClass(candidate.c_str()) < 0)
            return candidate.substr(0, 127);
    }
}

// A tag's four bytes read as a little-endian number: the last letter weighs most.
int32_t LittleEndian(OTTAG t)
{
    return static_cast<int32_t>(((t >> 24) & 0xFF) | ((t >> 8) & 0xFF00) | ((t << 8) & 0xFF0000) | (t << 24));
}

// A tag as a feature-file token: without the blanks that pad it (a blank
// cannot stand inside a token).
std::string TagText(OTTAG tag)
{
    std::string t = TagToString(tag);
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    return t;
}

// "languagesystem" statements for every script and language of the
// layout, DFLT first. The feature blocks name their scripts; the "aalt"
// block goes to these and not to a DFLT script the font does not have,
// which would make a shaper take the font for one of no script.
std::string LanguageSystemLines(const OT_DATA& data)
{
    std::vector<std::string> lines;
    const auto add = [&](OTTAG script, const std::string& language) {
        std::string line = "languagesystem " + TagText(script) + " " + language + ";\n";
        if (std::find(lines.begin(), lines.end(), line) == lines.end())
            lines.push_back(std::move(line));
    };
    const OTTAG dflt = MakeTag("DFLT");
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& script : data.scripts) {
            if (!script || (script->tag == dflt) != (pass == 0))
                continue;
            if (script->defaultLanguage)
                add(script->tag, "dflt");
            for (const auto& l : script->languages)
                if (l)
                    add(script->tag, l->tag == dflt ? std::string("dflt") : TagText(l->tag));
        }
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}

// What the whole file starts with: the rules it could not state, as
// comment lines, and its language systems.
std::string FilePrologue(const OT_DATA& data)
{
    std::string text;
    std::istringstream message(data.FeatureFileMessage());
    for (std::string line; std::getline(message, line);)
        text += "# " + line + "\n";
    return text + LanguageSystemLines(data);
}

} // namespace

void OT_DATA::NameClasses()
{
    std::stable_sort(classRecords.begin(), classRecords.end(), [](const OT_GLYPHCLASS& a, const OT_GLYPHCLASS& b) {
        const int32_t na = a.glyphs ? a.glyphs->Count() : 0, nb = b.glyphs ? b.glyphs->Count() : 0;
        if (na != nb)
            return na < nb;
        return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    // Lists of more than five glyphs, or of a keyed class, that repeat one
    // before them become that class.
    for (size_t i = 1; i < classRecords.size();) {
        bool merged = false;
        for (size_t j = 0; j < i && !merged; ++j) {
            const OT_GLYPHCLASS& r = classRecords[j];
            const int32_t n = r.glyphs ? r.glyphs->Count() : 0;
            if (((StartsWith(r.name, "_") && n > 1) || n > 5) && classRecords[i].glyphs &&
                classRecords[i].glyphs->Equals(*r.glyphs)) {
                classRecords[i].glyphs->classIndex = static_cast<int32_t>(j);
                ++classRecords[j].useCount;
                classRecords.erase(classRecords.begin() + long(i));
                merged = true;
            }
        }
        if (!merged)
            ++i;
    }
    for (OT_GLYPHCLASS& r : classRecords)
        if (StartsWith(r.name, "_kern") && r.glyphs && r.glyphs->Count() && !r.glyphs->glyphs[0].name.empty()) {
            const std::string base = "_" + r.glyphs->glyphs[0].name;
            std::string candidate = base;
            if (FindClass(candidate.c_str()) >= 0)
                candidate = FreeClassName(*this, base);
            r.name = candidate.substr(0, 127);
        }
    for (size_t i = 0; i < classRecords.size(); ++i)
        if (classRecords[i].useCount > 0 && classRecords[i].glyphs && classRecords[i].glyphs->classIndex < 0)
            classRecords[i].glyphs->classIndex = static_cast<int32_t>(i);
    for (size_t f = 0; f < features.size(); ++f)
        if (features[f])
            for (int32_t l : features[f]->lookupIndexes)
                for (const auto& s : lookups[size_t(l)]->subtables)
                    s->MarkClassesUsed(*this, static_cast<int32_t>(f));
    for (OT_GLYPHCLASS& r : classRecords)
        if (r.featureIndex >= 0 && StartsWith(r.name, "class") && features[size_t(r.featureIndex)] &&
            features[size_t(r.featureIndex)]->tag)
            r.name = FreeClassName(*this, TagText(features[size_t(r.featureIndex)]->tag));
}

int32_t OT_DATA::FindFeatureInfo(OTTAG tag) const
{
    for (size_t i = 0; i < featureInfos.size(); ++i)
        if (featureInfos[i]->tag == tag)
            return static_cast<int32_t>(i);
    return -1;
}

void OT_DATA::WriteFeatureFile(bool texts)
{
    featureInfos.clear();
    for (const auto& f : features) {
        if (!f)
            continue;
        int32_t i = FindFeatureInfo(f->tag);
        if (i < 0) {
            i = static_cast<int32_t>(featureInfos.size());
            featureInfos.push_back(std::make_unique<OT_FEATURE_INFO>(f->tag));
            featureInfos.back()->note = f->note;
        }
        if (!f->sizeParameters.empty())
            featureInfos[size_t(i)]->sizeParameters = f->sizeParameters;
        for (const OT_LANGUAGE* l : f->languages)
            for (int32_t lookup : f->lookupIndexes)
                featureInfos[size_t(i)]->pairs.emplace_back(l, lookup);
    }
    const OTTAG latn = MakeTag("latn"), dflt = MakeTag("DFLT");
    auto scriptTag = [&](const OT_LANGUAGE* l) {
        return l->script >= 0 && size_t(l->script) < scripts.size() ? scripts[size_t(l->script)]->tag : 0;
    };
    auto before = [&](const std::pair<const OT_LANGUAGE*, int32_t>& a, const std::pair<const OT_LANGUAGE*, int32_t>& b) {
        const OTTAG sa = scriptTag(a.first), sb = scriptTag(b.first);
        if (sa != sb) {
            if (sa == latn || sb == latn)
                return sa == latn;
            return LittleEndian(sa) < LittleEndian(sb);
        }
        if (a.first->tag != b.first->tag) {
            if (a.first->tag == dflt || b.first->tag == dflt)
                return a.first->tag == dflt;
            return LittleEndian(a.first->tag) < LittleEndian(b.first->tag);
        }
        return a.second < b.second;
    };
    // Lookups of two or more feature tags.
    writer.shared.assign(lookups.size(), 0);
    writer.sharedWrittenBy.clear();
    {
        std::vector<int32_t> users(lookups.size(), 0);
        for (const auto& info : featureInfos) {
            std::vector<char> mine(lookups.size(), 0);
            for (const auto& p : info->pairs)
                if (p.second >= 0 && size_t(p.second) < lookups.size() && !mine[size_t(p.second)]) {
                    mine[size_t(p.second)] = 1;
                    ++users[size_t(p.second)];
                }
        }
        for (size_t l = 0; l < lookups.size(); ++l)
            writer.shared[l] = users[l] > 1;
    }
    for (auto& info : featureInfos)
        std::stable_sort(info->pairs.begin(), info->pairs.end(), before);
    writer.hoisted.assign(lookups.size(), std::string());
    unwrittenRules.clear();
    writer.partRules.clear();
    writer.shadowed.clear();
    if (texts) {
        for (const auto& lookup : lookups)
            writer.shadowed.push_back(ShadowedRules(*lookup));
        FindPartsWithRules();
        WriteAllFeatureBlocks();
        if (const uint32_t late = KindsOutOfOrder()) {
            // Each lookup of those tables under the name the first block
            // that uses it would give it.
            const OTTAG aalt = MakeTag("aalt");
            for (const auto& info : featureInfos)
                for (const auto& p : info->pairs)
                    if (info->tag != aalt && (late & (1u << lookups[size_t(p.second)]->kind)) &&
                        writer.hoisted[size_t(p.second)].empty())
                        writer.hoisted[size_t(p.second)] = TagText(info->tag) + std::to_string(p.second);
            WriteAllFeatureBlocks();
        }
        std::ostringstream classes;
        WriteClasses(classes);
        if (!classes.str().empty()) {
            classText = classes.str();
            hasClassText = true;
        }
    }
}

void OT_DATA::WriteFeatureBlock(std::ostream& out, int32_t index)
{
    if (index < 0 || size_t(index) >= featureInfos.size())
        return;
    const OT_FEATURE_INFO& info = *featureInfos[size_t(index)];
    if (info.hasText) {
        out << info.name;
        return;
    }
    if (info.sizeParameters.size() == 5 && info.pairs.empty()) {
        // Sizes in decipoints as points with one decimal.
        const auto points = [](uint16_t d) { return std::to_string(d / 10) + "." + std::to_string(d % 10); };
        const std::vector<uint16_t>& p = info.sizeParameters;
        out << "feature size {\n  parameters " << points(p[0]) << ' ' << p[1];
        if (p[1] != 0 || p[3] != 0 || p[4] != 0)
            out << ' ' << points(p[3]) << ' ' << points(p[4]);
        out << ";\n} size;\n";
        return;
    }
    if (info.pairs.empty())
        return;
    const OTTAG tag = info.tag;
    const bool kern = tag == MakeTag("kern"), aalt = tag == MakeTag("aalt");
    const std::string t = TagText(tag);
    writer.blockTag = t;
    {
        std::vector<int32_t> used, hoisted;
        for (const auto& p : info.pairs)
            if (size_t(p.second) >= writer.hoisted.size() || writer.hoisted[size_t(p.second)].empty())
                used.push_back(p.second);
        // The first block that defines lookups defines the hoisted ones, in
        // lookup order, after the lookups that their rules call.
        if (!aalt && !writer.hoistedWritten) {
            writer.hoistedWritten = true;
            for (size_t n = 0; n < writer.hoisted.size(); ++n)
                if (!writer.hoisted[n].empty())
                    hoisted.push_back(static_cast<int32_t>(n));
        }
        if (!hoisted.empty()) {
            // Their callees under names of no feature (a tag has four characters).
            writer.blockTag = "called";
            WriteCalledLookups(out, hoisted);
            for (int32_t n : hoisted) {
                const std::string& name = writer.hoisted[size_t(n)];
                DefineLookup(out, n, name, name.compare(0, 4, "kern") == 0, true, true);
            }
            writer.blockTag = t;
        }
        WriteCalledLookups(out, used);
    }
    // A feature block starts from no flag.
    lastLookupFlag = 0;
    out << "feature " << t << " {";
    const bool described = WriteDescription(out, tag, kTagFeature);
    if (!info.note.empty())
        out << (described ? "\n" : "") << " # " << info.note;
    out << '\n';
    OTTAG script = MakeTag("....");
    OTTAG language = MakeTag("....");
    int32_t scriptCount = 0, defaults = 0;
    size_t sectionStart = 0;
    std::vector<int32_t> pending, named;
    // The lookups of the section of the current script and language.
    const auto flush = [&] {
        writer.sectionScript = script;
        writer.sectionLanguage = language;
        WriteFeatureLookups(out, pending, tag, named, kern);
        pending.clear();
    };
    const auto& pairs = info.pairs;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const OT_LANGUAGE* l = pairs[i].first;
        const OTTAG s = l->script >= 0 && size_t(l->script) < scripts.size() ? scripts[size_t(l->script)]->tag : 0;
        if (s != script) {
            // The section before ends under the flag it left; a script
            // statement starts from none.
            flush();
            lastLookupFlag = 0;
            script = s;
            // Every section names its script, "latn" too: rules before a
            // script statement would go to every language system of the file.
            if (aalt)
                break;
            out << " script " << TagText(s) << ';';
            ++scriptCount;
            WriteDescription(out, s, kTagScript);
            out << '\n';
            language = MakeTag("....");
            defaults = 0;
            sectionStart = i;
        }
        if (l->tag == MakeTag("DFLT"))
            ++defaults;
        if (l->tag != language) {
            flush();
            language = l->tag;
            if (l->tag != MakeTag("DFLT")) {
                if (aalt)
                    break;
                // The language inherits the default lookups when its own begin with them.
                size_t own = 0;
                while (i + own < pairs.size() && pairs[i + own].first == l)
                    ++own;
                bool inherits = defaults >= 1 && own >= size_t(defaults);
                for (int32_t k = 0; inherits && k < defaults; ++k)
                    inherits = pairs[i + size_t(k)].second == pairs[sectionStart + size_t(k)].second;
                out << " language " << TagText(l->tag) << (inherits ? "" : " exclude_dflt") << ';';
                if (l->requiredFeature >= 0 && size_t(l->requiredFeature) < features.size() &&
                    features[size_t(l->requiredFeature)] && features[size_t(l->requiredFeature)]->tag == tag)
                    out << " # required";
                WriteDescription(out, l->tag, kTagLanguage);
                out << '\n';
                if (inherits) {
                    writer.inheriting.push_back({writer.block, script, language, -1, -1});
                    i += size_t(defaults) - 1;
                    continue;
                }
            }
        }
        pending.push_back(pairs[i].second);
    }
    flush();
    out << "} " << t << ";\n";
    lastLookupFlag = 0;
}

std::string OT_DATA::CalledLookupName(int64_t lookup) const
{
    return writer.blockTag + "_" + std::to_string(lookup);
}

std::vector<std::string> OT_DATA::CalledLookupNames(int64_t lookup) const
{
    std::vector<std::string> names;
    for (const LookupPart& part : LookupParts(static_cast<int32_t>(lookup), CalledLookupName(lookup)))
        names.push_back(part.name);
    return names;
}

void OT_DATA::WriteLookupRules(std::ostream& out, int32_t n, const std::string& name, bool kern, int32_t only)
{
    OT_LOOKUP& lookup = *lookups[size_t(n)];
    writer.lookupName = name;
    writer.lookup = &lookup;
    writer.lookupIndex = n;
    writer.markGlyphs.clear();
    WriteLookupFlag(out, lookup.flag, lookup.markFilteringSet);
    auto classPairs = [&](const OT_LOOKUP_SUBTABLE& s) {
        return lookup.kind == OT_LOOKUP::kGPOS && lookup.type == 2 && s.format == 2;
    };
    for (size_t k = 0; k < lookup.subtables.size(); ++k)
        if ((only < 0 || size_t(only) == k) && (!kern || !classPairs(*lookup.subtables[k]))) {
            writer.subtable = static_cast<int32_t>(k);
            lookup.subtables[k]->WriteFeatureText(out, *this);
        }
    if (kern)
        for (size_t k = 0; k < lookup.subtables.size(); ++k)
            if (classPairs(*lookup.subtables[k])) {
                writer.subtable = static_cast<int32_t>(k);
                lookup.subtables[k]->WriteFeatureText(out, *this);
                if (k + 1 < lookup.subtables.size())
                    out << "   subtable;\n";
            }
    writer.lookup = nullptr;
    writer.lookupIndex = -1;
}

std::vector<int32_t> OT_DATA::CalleesFirst(const std::vector<int32_t>& roots, bool withRoots) const
{
    const auto callees = [&](int32_t n) {
        std::vector<int32_t> called;
        for (const auto& s : lookups[size_t(n)]->subtables)
            if (const auto* context = dynamic_cast<const OT_LSS_CHAINED_CONTEXT*>(s.get()))
                for (const auto& rule : context->rules)
                    for (const OT_LOOKUPRECORD& r : rule->records) {
                        const int64_t callee = rule->Callee(r, *this);
                        if (callee >= 0 && callee < int64_t(lookups.size()))
                            called.push_back(static_cast<int32_t>(callee));
                    }
        return called;
    };
    // Depth first, on a stack of its own: a chain of calls may be as long
    // as the lookup list.
    struct Frame
    {
        int32_t lookup;
        std::vector<int32_t> callees;
        size_t next;
    };
    std::vector<char> seen(lookups.size(), 0);
    std::vector<int32_t> order;
    std::vector<Frame> stack;
    for (int32_t root : roots) {
        if (root < 0 || size_t(root) >= lookups.size() || (withRoots && seen[size_t(root)]))
            continue;
        if (withRoots)
            seen[size_t(root)] = 1;
        stack.push_back({root, callees(root), 0});
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next < top.callees.size()) {
                const int32_t c = top.callees[top.next++];
                if (!seen[size_t(c)]) {
                    seen[size_t(c)] = 1;
                    stack.push_back({c, callees(c), 0});
                }
                continue;
            }
            const int32_t done = top.lookup;
            stack.pop_back();
            if (withRoots || !stack.empty())
                order.push_back(done);
        }
    }
    return order;
}

void OT_DATA::WriteCalledLookups(std::ostream& out, const std::vector<int32_t>& lookupIndexes)
{
    // A callee is written before the lookups that call it, split as a
    // feature's lookups are: the rules refer to every part.
    for (int32_t n : CalleesFirst(lookupIndexes, false))
        DefineLookup(out, n, CalledLookupName(n), false, true, true);
    lastLookupFlag = 0;
}

void OT_DATA::FindPartsWithRules()
{
    writer.partRules.assign(lookups.size(), std::vector<char>());
    // The lookups the features use and those their rules call: the
    // rules of a caller leave out the parts of its callees without rules.
    std::vector<int32_t> used;
    for (const auto& f : features)
        if (f)
            used.insert(used.end(), f->lookupIndexes.begin(), f->lookupIndexes.end());
    // Rules that cannot be written are noted here, also those of lookups
    // that are then left out for want of any other rule.
    const int64_t flag = lastLookupFlag;
    for (int32_t n : CalleesFirst(used, true)) {
        std::vector<char> rules;
        for (const LookupPart& part : LookupParts(n, "part")) {
            std::ostringstream text;
            WritePartRules(text, n, part, false);
            rules.push_back(HasRuleLine(text.str()) ? 1 : 0);
        }
        writer.partRules[size_t(n)] = std::move(rules);
    }
    lastLookupFlag = flag;
}

void OT_DATA::NoteUnwrittenRule(int32_t rule, const std::string& text, const char* reason)
{
    for (const UnwrittenRule& u : unwrittenRules)
        if (u.lookup == writer.lookupIndex && u.subtable == writer.subtable && u.rule == rule)
            return;
    const int32_t n = writer.lookupIndex;
    std::string where = LookupInWords(n);
    if (rule >= 0)
        where += ", subtable " + std::to_string(writer.subtable + 1) + ", rule " + std::to_string(rule + 1);
    unwrittenRules.push_back({n, writer.subtable, rule, std::move(where), text, reason});
}

const std::vector<std::vector<char>>& OT_DATA::ShadowedOf(int32_t n) const
{
    static const std::vector<std::vector<char>> none;
    return n >= 0 && size_t(n) < writer.shadowed.size() ? writer.shadowed[size_t(n)] : none;
}

bool OT_DATA::IsShadowed(int32_t i) const
{
    return i >= 0 && Shadowed(ShadowedOf(writer.lookupIndex), size_t(writer.subtable), size_t(i));
}

std::string OT_DATA::LookupInWords(int32_t n) const
{
    const uint16_t kind = n >= 0 && size_t(n) < lookups.size() ? lookups[size_t(n)]->kind : 0;
    int32_t inTable = 0;
    for (int32_t k = 0; k < n && size_t(k) < lookups.size(); ++k)
        inTable += lookups[size_t(k)]->kind == kind ? 1 : 0;
    return std::string(kind == OT_LOOKUP::kGPOS ? "GPOS " : kind == OT_LOOKUP::kGSUB ? "GSUB " : "") + "lookup " +
           std::to_string(inTable);
}

std::string OT_DATA::FeatureFileMessage() const
{
    if (unwrittenRules.empty())
        return std::string();
    // At most ten lines name rules; the count says the rest.
    constexpr size_t kShown = 10;
    std::string text = "The feature file cannot state " + std::to_string(unwrittenRules.size()) +
                       (unwrittenRules.size() == 1 ? " rule" : " rules") + " as the font applies them:\n";
    for (size_t i = 0; i < unwrittenRules.size() && i < kShown; ++i) {
        const UnwrittenRule& u = unwrittenRules[i];
        text += u.where + ": " + u.reason;
        if (!u.text.empty())
            text += " (" + u.text.substr(0, 120) + (u.text.size() > 120 ? "..." : "") + ")";
        text += "\n";
    }
    if (unwrittenRules.size() > kShown)
        text += "and " + std::to_string(unwrittenRules.size() - kShown) + " more.\n";
    return text;
}

std::vector<OT_DATA::LookupPart> OT_DATA::LookupParts(int32_t n, const std::string& name) const
{
    const OT_LOOKUP& lookup = *lookups[size_t(n)];
    // Mark attachment defines its mark classes: it is written once, in a
    // block. A mark may have a class in each subtable, which one lookup
    // of the file cannot say: the subtables become lookups of their own,
    // the last first, so that the first subtable that takes a mark and
    // its base has the last word, as it has the only one in the font.
    std::vector<LookupPart> parts;
    if (IsMarkAttachment(lookup) && lookup.subtables.size() > 1)
        for (size_t k = lookup.subtables.size(); k-- > 0;)
            parts.push_back({name + "_" + std::to_string(k), static_cast<int32_t>(k), false});
    else
        parts.push_back({name, -1, false});
    // A ligature of one component and a sequence of one glyph read as
    // single substitutions, which a block of ligatures or of multiple
    // substitutions cannot hold: those follow in a block of their own.
    if (HasSingleRules(lookup, ShadowedOf(n)))
        parts.push_back({name + "_1", -1, true});
    if (size_t(n) < writer.partRules.size() && writer.partRules[size_t(n)].size() == parts.size())
        for (size_t k = parts.size(); k-- > 0;)
            if (!writer.partRules[size_t(n)][k])
                parts.erase(parts.begin() + long(k));
    return parts;
}

void OT_DATA::WritePartRules(std::ostream& out, int32_t n, const LookupPart& part, bool kern)
{
    writer.singleRules = part.singles ? 2 : HasSingleRules(*lookups[size_t(n)], ShadowedOf(n)) ? 1 : 0;
    WriteLookupRules(out, n, part.name, kern, part.singles ? -1 : part.subtable);
    writer.singleRules = 0;
}

void OT_DATA::DefineLookup(std::ostream& out, int32_t n, const std::string& name, bool kern, bool block,
                           bool topLevel)
{
    const std::vector<LookupPart> parts = LookupParts(n, name);
    if (parts.size() > 1 && parts.back().singles && SinglesTakeWhatOthersMake(*lookups[size_t(n)], ShadowedOf(n))) {
        writer.lookupIndex = n;
        writer.subtable = -1;
        NoteUnwrittenRule(-1, std::string(),
                          "its substitutions that the file writes as single ones, in a lookup after the others, "
                          "also apply to glyphs the others make");
    }
    for (const LookupPart& part : parts) {
        if (writer.block >= 0) {
            if (block)
                writer.definedAt[part.name] = writer.definitions;
            ++writer.definitions;
        }
        if (topLevel)
            lastLookupFlag = 0;
        // Within a feature a lookup block starts from the flag written
        // last and leaves its own behind (only a script line resets it).
        if (block)
            out << "lookup " << part.name << " {\n";
        WritePartRules(out, n, part, kern);
        if (block)
            out << "} " << part.name << ";\n";
    }
}

void OT_DATA::WriteFeatureLookups(std::ostream& out, const std::vector<int32_t>& indexes, OTTAG tag,
                                  std::vector<int32_t>& named, bool kern)
{
    if (indexes.empty())
        return;
    const bool aalt = tag == MakeTag("aalt");
    const bool blocks = !aalt && (kern || indexes.size() >= 2);
    const std::string t = TagText(tag);
    for (int32_t n : indexes) {
        // The place of the definition this section uses.
        auto use = [&](const std::string& name, int32_t place) {
            if (aalt || writer.block < 0)
                return;
            const auto at = writer.definedAt.find(name);
            writer.uses.push_back({writer.block, writer.sectionScript, writer.sectionLanguage, n,
                                   at != writer.definedAt.end() ? at->second : place});
        };
        const bool hoisted = !aalt && size_t(n) < writer.hoisted.size() && !writer.hoisted[size_t(n)].empty();
        // A lookup another block wrote goes by the name it has there.
        const bool shared = !aalt && size_t(n) < writer.shared.size() && writer.shared[size_t(n)];
        const auto by = writer.sharedWrittenBy.find(n);
        const bool elsewhere = shared && by != writer.sharedWrittenBy.end() && by->second != t;
        const std::string name =
            hoisted ? writer.hoisted[size_t(n)] : (elsewhere ? by->second : t) + std::to_string(n);
        const std::vector<LookupPart> parts = LookupParts(n, name);
        // A lookup without rules is left out.
        if (parts.empty())
            continue;
        if (hoisted || elsewhere || std::find(named.begin(), named.end(), n) != named.end()) {
            for (const LookupPart& part : parts)
                out << "lookup " << part.name << ";\n";
            use(parts.front().name, -1);
            continue;
        }
        const bool block = blocks || IsMarkAttachment(*lookups[size_t(n)]) || shared;
        if (block)
            named.push_back(n);
        if (shared)
            writer.sharedWrittenBy[n] = t;
        const int32_t place = writer.definitions;
        DefineLookup(out, n, name, kern, block);
        use(parts.front().name, place);
    }
}

uint32_t OT_DATA::KindsOutOfOrder() const
{
    // Each language system's lookups with the places of their definitions.
    std::map<std::pair<OTTAG, OTTAG>, std::vector<std::pair<int32_t, int32_t>>> systems;
    for (const auto& u : writer.uses)
        systems[{u.script, u.language}].emplace_back(u.lookup, u.place);
    const OTTAG dflt = MakeTag("DFLT");
    for (const auto& i : writer.inheriting)
        for (const auto& u : writer.uses)
            if (u.block == i.block && u.script == i.script && u.language == dflt)
                systems[{i.script, i.language}].emplace_back(u.lookup, u.place);
    uint32_t late = 0;
    for (auto& [system, used] : systems) {
        std::sort(used.begin(), used.end());
        for (uint16_t kind : {OT_LOOKUP::kGPOS, OT_LOOKUP::kGSUB}) {
            int32_t last = -1;
            for (const auto& [lookup, place] : used)
                if (lookups[size_t(lookup)]->kind == kind) {
                    if (place < last)
                        late |= 1u << kind;
                    last = std::max(last, place);
                }
        }
    }
    return late;
}

void OT_DATA::WriteAllFeatureBlocks()
{
    writer.sharedWrittenBy.clear();
    writer.definitions = 0;
    writer.definedAt.clear();
    writer.uses.clear();
    writer.inheriting.clear();
    writer.hoistedWritten = false;
    for (size_t i = 0; i < featureInfos.size(); ++i) {
        writer.block = static_cast<int32_t>(i);
        featureInfos[i]->hasText = false;
        std::ostringstream block;
        WriteFeatureBlock(block, static_cast<int32_t>(i));
        featureInfos[i]->name = block.str();
        featureInfos[i]->hasText = true;
    }
    writer.block = -1;
}

void OT_DATA::WriteLookupFlag(std::ostream& out, uint16_t flag) { WriteLookupFlag(out, flag, -1); }

void OT_DATA::WriteLookupFlag(std::ostream& out, uint16_t flag, int32_t markSet)
{
    // The mark attachment class and the filtering set as GDEF lists them.
    OT_COVERAGE attach, filter;
    if (flag & 0xFF00)
        markAttachClassDef.GlyphsOfClass(attach, uint16_t(flag >> 8));
    if ((flag & 0x0010) && markSet >= 0 && size_t(markSet) < markGlyphSets.size())
        filter.glyphs = markGlyphSets[size_t(markSet)].glyphs;
    else
        markSet = -1;
    // An attachment class or a filtering set that holds no glyph lets no
    // mark through: the lookup ignores marks.
    if (((flag & 0xFF00) && attach.glyphs.empty()) || ((flag & 0x0010) && filter.glyphs.empty()))
        flag |= 0x0008;
    const int64_t key = int64_t(flag) | (int64_t(markSet + 1) << 16);
    if (key == lastLookupFlag)
        return;
    lastLookupFlag = key;
    out << "lookupflag";
    if (!(flag & 0x000F) && attach.glyphs.empty() && filter.glyphs.empty()) {
        out << " 0;\n";
        return;
    }
    // Words separated by blanks only: a comma between them is not feature-file syntax.
    const std::pair<uint16_t, const char*> words[] = {
        {0x0002, " IgnoreBaseGlyphs"}, {0x0004, " IgnoreLigatures"}, {0x0008, " IgnoreMarks"}, {0x0001, " RightToLeft"}};
    for (const auto& [bit, word] : words)
        if (flag & bit)
            out << word;
    if (!attach.glyphs.empty()) {
        out << " MarkAttachmentType ";
        attach.WriteGlyphs(out, *this, 0, -1, 2);
    }
    if (!filter.glyphs.empty()) {
        out << " UseMarkFilteringSet ";
        filter.WriteGlyphs(out, *this, 0, -1, 2);
    }
    out << ";\n";
}

void OT_DATA::WriteClasses(std::ostream& out)
{
    if (hasClassText) {
        out << classText;
        return;
    }
    for (const OT_GLYPHCLASS& r : classRecords) {
        if (r.useCount <= 0 || !r.glyphs)
            continue;
        out << '@' << r.name << " = ";
        OT_COVERAGE bare;
        bare.glyphs = r.glyphs->glyphs;
        bare.WriteGlyphs(out, *this, 0, -1, 1);
        out << ";\n";
    }
}

void OT_DATA::WriteWholeFeatureFile(std::ostream& out, OTTAG leaveOut, const FONT* font)
{
    out << FilePrologue(*this);
    const bool records = std::any_of(classRecords.begin(), classRecords.end(),
                                     [](const OT_GLYPHCLASS& r) { return r.useCount > 0 && r.glyphs; });
    if (!hasClassText && !records && font) {
        // The import handed the definitions to the font and let its own go.
        for (const std::string& definition : font->classes) {
            const std::string name = ClassNameOf(definition.c_str());
            std::vector<std::string> members = ClassMembers(definition.c_str());
            if (name.empty() || members.empty())
                continue;
            out << '@' << name << " = [";
            for (size_t i = 0; i < members.size(); ++i) {
                std::string& m = members[i];
                if (!m.empty() && m.back() == '\'')
                    m.pop_back();
                out << (i ? " " : "") << m;
            }
            out << "];\n";
        }
    } else {
        WriteClasses(out);
    }
    out << "\r\n";
    for (size_t i = 0; i < featureInfos.size(); ++i)
        if (featureInfos[i]->tag != leaveOut) {
            WriteFeatureBlock(out, static_cast<int32_t>(i));
            out << "\r\n";
        }
}

void OT_DATA::WriteAaltFeature()
{
    if (features.empty())
        return;
    const OTTAG aalt = MakeTag("aalt");
    std::vector<OTTAG> candidates;
    for (const auto& f : features) {
        if (!f || f->tag == aalt || f->languages.empty() || f->lookupIndexes.empty())
            continue;
        bool single = true;
        for (int32_t l : f->lookupIndexes) {
            const OT_LOOKUP& lookup = *lookups[size_t(l)];
            single = single && lookup.kind == OT_LOOKUP::kGSUB && lookup.type != 2 && lookup.type != 4;
        }
        if (single && std::find(candidates.begin(), candidates.end(), f->tag) == candidates.end())
            candidates.push_back(f->tag);
    }
    int32_t info = FindFeatureInfo(aalt);
    if (candidates.empty()) {
        if (info >= 0)
            featureInfos.erase(featureInfos.begin() + info);
        const int32_t f = FindFeature(aalt);
        if (f >= 0)
            features.erase(features.begin() + f);
        return;
    }
    if (info < 0) {
        info = static_cast<int32_t>(featureInfos.size());
        featureInfos.push_back(std::make_unique<OT_FEATURE_INFO>(aalt));
    }
    std::string text = "feature aalt{\n";
    for (OTTAG c : candidates)
        text += "  feature " + TagText(c) + ";\n";
    text += "} aalt;\n";
    auto moved = std::move(featureInfos[size_t(info)]);
    moved->name = text;
    moved->hasText = true;
    featureInfos.erase(featureInfos.begin() + info);
    featureInfos.insert(featureInfos.begin(), std::move(moved));
}

void OT_DATA::WriteVertFeature(FONT* font, const std::vector<std::pair<uint16_t, uint16_t>>& pairs)
{
    const OTTAG vert = MakeTag("vert");
    if (pairs.empty() || FindFeatureInfo(vert) >= 0)
        return;
    auto info = std::make_unique<OT_FEATURE_INFO>(vert);
    std::ostringstream text;
    text << "feature vert {\n # vertical substitutions\n";
    for (const auto& [from, to] : pairs) {
        if (from == 0xFFFF || to == 0xFFFF || from == to)
            continue;
        OT_GLYPHREF a, b;
        a.Set(font, from, this);
        b.Set(font, to, this);
        text << "    sub " << a.name << " by " << b.name << ";\n";
    }
    text << "} vert;\n";
    info->name = text.str();
    info->hasText = true;
    featureInfos.push_back(std::move(info));
}

int32_t OT_DATA::FindFeatureLine(int32_t line, int32_t& block, int32_t& lineInBlock)
{
    // The file as WriteWholeFeatureFile lays it out, a line feed after each
    // part; the language systems belong to the class part.
    std::vector<std::string> parts;
    std::ostringstream classes;
    WriteClasses(classes);
    parts.push_back(FilePrologue(*this) + classes.str() + "\n");
    for (size_t i = 0; i < featureInfos.size(); ++i) {
        std::ostringstream b;
        WriteFeatureBlock(b, static_cast<int32_t>(i));
        parts.push_back(b.str() + "\n");
    }
    // A line ends at CR or LF; CR LF and LF CR end one line.
    int32_t seen = 0;
    char previous = 0;
    bool pairOpen = false;
    for (size_t p = 0; p < parts.size(); ++p) {
        const int32_t before = seen;
        for (char c : parts[p]) {
            if (c != '\r' && c != '\n') {
                pairOpen = false;
                continue;
            }
            if (pairOpen && c != previous) {
                pairOpen = false;
                continue;
            }
            previous = c;
            pairOpen = true;
            if (++seen == line) {
                block = p == 0 ? -1 : static_cast<int32_t>(p) - 1;
                lineInBlock = p == 0 ? line : line - before;
                return 1;
            }
        }
    }
    return 0;
}
