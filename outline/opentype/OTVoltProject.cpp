// The glyph substitutions of the layout with the font's glyphs and classes as
// one VOLT project. Every line ends with a carriage return.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/font/FONT.h"
#include "outline/font/FontClasses.h"
#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OTSubstSubtables.h"
#include "outline/opentype/OTTagDescriptions.h"

namespace {

constexpr char kEnd = '\r';

std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// GPOS numbers its types differently (there 5 and 6 are mark attachment), so the kind has to be
// tested with the type.
bool IsContextual(const OT_LOOKUP& l) { return l.kind == OT_LOOKUP::kGSUB && (l.type == 5 || l.type == 6); }

void WriteGlyphs(std::ostream& out, FONT* font)
{
    for (int32_t j = 0; j < font->GetGlyphCount(); ++j) {
        const GLYPH* g = font->GetGlyph(j);
        if (!g)
            continue;
        // The ID is the glyph's index, so an empty slot leaves a gap and the later glyphs keep
        // their numbers.
        out << "DEF_GLYPH \"" << (g->name ? g->name : "") << "\" ID " << j;
        if (g->GetUnicodeCount() > 0)
            out << " UNICODE " << g->GetUnicode(0);
        if (g->anchors)
            switch (g->anchors->glyphClass) {
            case 1: out << " TYPE BASE"; break;
            // Carets divide a ligature, so two of them mean three components.
            case 2: out << " TYPE LIGATURE COMPONENTS " << g->anchors->carets.size() + 1; break;
            case 3: out << " TYPE MARK"; break;
            case 4: out << " TYPE COMPONENT"; break;
            default: break;
            }
        out << " END_GLYPH" << kEnd;
    }
}

// Writes the font's classes as groups, keeping just the members the font has a glyph for; a class
// left with none gets no group.
void WriteFontGroups(std::ostream& out, FONT* font)
{
    std::set<std::string> used;   // lower case
    for (const std::string& definition : font->classes) {
        const std::string base = ClassNameOf(definition.c_str(), 254);
        std::vector<std::string> names;
        for (const std::string& member : ClassMembers(definition.c_str())) {
            int32_t at = -1;
            if (!member.empty() && font->FindGlyph(member.c_str(), at, 0))
                names.push_back(member);
        }
        if (names.empty())
            continue;
        std::string name = base;
        // Names are compared without case, and a clash gets a three-digit suffix: after "Caps", a
        // base name "CAPS" becomes "CAPS001".
        for (int32_t counter = 1; used.count(Lower(name)) && counter <= 999; ++counter) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "%.3d", counter);
            name = base + suffix;
        }
        used.insert(Lower(name));
        out << "DEF_GROUP \"" << name << '"' << kEnd << " ENUM ";
        for (const std::string& n : names)
            out << "GLYPH \"" << n << "\" ";
        out << "END_ENUM" << kEnd << "END_GROUP" << kEnd;
    }
}

} // namespace

namespace {

// The tag's description when the table has one, else the tag itself.
std::string Described(OTTAG tag, int32_t kind)
{
    char text[256] = {};
    // The last byte is held back because a description that fills the buffer comes without a
    // terminator; the zero fill then ends the text.
    return FindTagDescription(tag, kind, text, sizeof text - 1) ? std::string(text) : TagToString(tag);
}

} // namespace

// The context groups have to be numbered before the lookups are written, since the text of the
// rules refers to them by that number. The numbers are stored in the layout's own coverage sets,
// so this call changes them. A null font leaves out the glyph and class sections but not the rest.
void OT_DATA::WriteVoltProject(std::ostream& out, FONT* font)
{
    out << kEnd;
    if (font) {
        WriteGlyphs(out, font);
        WriteFontGroups(out, font);
    }
    // Scripts, language systems and the features that hold GSUB lookups.
    auto writeLanguage = [&](const OT_LANGUAGE& language, const std::string& name, const std::string& tag) {
        out << "DEF_LANGSYS NAME \"" << name << "\" TAG \"" << tag << '"' << kEnd;
        for (int32_t f : language.featureIndexes) {
            if (f < 0 || size_t(f) >= features.size() || !features[size_t(f)])
                continue;
            const OT_FEATURE& feature = *features[size_t(f)];
            // Gathered first, so that a feature with only positioning lookups writes no empty
            // DEF_FEATURE block.
            std::vector<const OT_LOOKUP*> gsub;
            for (int32_t l : feature.lookupIndexes)
                if (l >= 0 && size_t(l) < lookups.size() && lookups[size_t(l)] &&
                    lookups[size_t(l)]->kind == OT_LOOKUP::kGSUB)
                    gsub.push_back(lookups[size_t(l)].get());
            if (gsub.empty())
                continue;
            const std::string t = TagToString(feature.tag);
            out << "DEF_FEATURE NAME \"" << Described(feature.tag, kTagFeature) << "\" TAG \"" << t << '"' << kEnd;
            for (const OT_LOOKUP* l : gsub)
                out << " LOOKUP \"" << TagToString(l->tag) << '"' << kEnd;
            out << "END_FEATURE" << kEnd;
        }
        out << "END_LANGSYS" << kEnd;
    };
    for (const auto& script : scripts) {
        if (!script)
            continue;
        const std::string t = TagToString(script->tag);
        out << "DEF_SCRIPT NAME \"" << Described(script->tag, kTagScript) << "\" TAG \"" << t << '"' << kEnd << kEnd;
        // OpenType gives the default language system no tag of its own, so it gets a fixed name
        // and tag here.
        if (script->defaultLanguage)
            writeLanguage(*script->defaultLanguage, "Default", "dflt");
        for (const auto& language : script->languages)
            if (language)
                writeLanguage(*language, Described(language->tag, kTagLanguage), TagToString(language->tag));
        out << "END_SCRIPT" << kEnd;
    }
    // Context groups: every set of two or more glyphs of the contextual rules gets a number.
    std::vector<const OT_COVERAGE*> groups;
    for (const auto& lookup : lookups) {
        if (!lookup || !IsContextual(*lookup))
            continue;
        for (const auto& sub : lookup->subtables) {
            // The plain contextual subtables derive from the chaining class, so this cast takes
            // both kinds.
            auto* chained = dynamic_cast<OT_LSS_CHAINED_CONTEXT*>(sub.get());
            if (!chained)
                continue;
            for (const auto& rule : chained->rules)
                for (OT_LISTS* lists : {&rule->backtrack, &rule->input, &rule->lookahead})
                    for (const auto& set : *lists) {
                        if (set->Count() < 2) {
                            // A single glyph is written by name in the rule and needs no group; -1
                            // also clears a number left by an earlier call.
                            set->secondIndex = -1;
                            continue;
                        }
                        // The number is the position in the list, so the first set becomes cntx000
                        // and the second cntx001. SetItem, which writes the sets of a rule, builds
                        // the same name from secondIndex, and the two formats must stay alike.
                        set->secondIndex = static_cast<int32_t>(groups.size());
                        groups.push_back(set.get());
                    }
        }
    }
    for (const OT_COVERAGE* set : groups) {
        char name[24];
        std::snprintf(name, sizeof name, "cntx%.3d", set->secondIndex);
        out << "DEF_GROUP \"" << name << '"' << kEnd << " ENUM";
        for (const OT_GLYPHREF& g : set->glyphs)
            out << " GLYPH \"" << g.name << '"';
        out << " END_ENUM" << kEnd << "END_GROUP" << kEnd;
    }
    // The substitution lookups used by a feature.
    for (const auto& lookup : lookups) {
        // Types 7 and 8 (extension and reverse chaining) are not written. A lookup whose used flag
        // is unset is left out too, though the sets of its contextual rules were still numbered
        // above.
        if (!lookup || lookup->kind != OT_LOOKUP::kGSUB || !lookup->used || lookup->type < 1 || lookup->type > 6)
            continue;
        // Bit 0 is OpenType's RIGHT_TO_LEFT lookup flag.
        const char* direction = (lookup->flag & 0x0001) ? "RTL" : "LTR";
        const std::string tag = TagToString(lookup->tag);
        if (IsContextual(*lookup)) {
            // Each contextual subtable becomes a lookup of its own, numbered from -000, because
            // its rules write their own IN_CONTEXT and AS_SUBSTITUTION blocks.
            for (size_t j = 0; j < lookup->subtables.size(); ++j) {
                char suffix[16];
                std::snprintf(suffix, sizeof suffix, "-%.3d", int(j));
                out << "DEF_LOOKUP \"" << tag << suffix << "\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION " << direction
                    << kEnd;
                lookup->subtables[j]->WriteVoltText(out, *this, font);
            }
            continue;
        }
        // The other types share one empty context and one substitution block, so their subtables
        // add just SUB entries.
        out << "DEF_LOOKUP \"" << tag << "\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION " << direction << kEnd
            << "IN_CONTEXT" << kEnd << "END_CONTEXT" << kEnd << "AS_SUBSTITUTION" << kEnd;
        for (const auto& sub : lookup->subtables)
            sub->WriteVoltText(out, *this, font);
        out << "END_SUBSTITUTION" << kEnd;
    }
    out << "GRID_PPEM 20" << kEnd << "PRESENTATION_PPEM 72" << kEnd << "PPOSITIONING_PPEM 144" << kEnd
        << "CMAP_FORMAT 1 0 0" << kEnd << "CMAP_FORMAT 3 1 4 END" << kEnd;
}
