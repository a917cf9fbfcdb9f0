/*
 * Holds an encoding as two lists indexed by slot, names and Unicode codes, and fills them from a
 * file, another encoding or code page 0. The names are malloc copies that the object owns and
 * frees. SetName leaves the codes alone, so UpdateCodes must run after names change if the codes
 * are to follow, as ReadFile does at its end. NameEmptySlots gives unnamed slots a placeholder,
 * such as "_0007" for slot 7.
 */
#include "outline/font/ENCODING.h"

#include "outline/font/CodePageTable.h"
#include "outline/font/DataTextFile.h"
#include "outline/font/NAMETABLE.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "core/CSafeFileWriter.h"

#include <string>
#include <unordered_map>

namespace
{
// Null or empty text yields null, which stands for an empty slot. The result belongs to std::free,
// and a failed allocation throws the int32_t 2005.
char* DupText(const char* text)
{
    if (!text || !*text)
        return nullptr;
    size_t n = std::strlen(text);
    char* p = static_cast<char*>(std::malloc(n + 1));
    if (!p)
        throw static_cast<int32_t>(2005);
    std::memcpy(p, text, n + 1);
    return p;
}
} // namespace

char* FormatSlotName(char* buf, int32_t n)
{
    // The usual slots (0 to 9999) without a formatted print: an encoding
    // names its 256 empty slots each time a font is made.
    if (n < 0 || n > 9999) {
        std::snprintf(buf, 16, "_%04i", n);
        return buf;
    }
    // For n = 123 the loop writes '3', '2', '1' and a padding '0' from the right, giving "_0123".
    buf[0] = '_';
    for (int32_t at = 4; at >= 1; --at, n /= 10)
        buf[at] = static_cast<char>('0' + n % 10);
    buf[5] = '\0';
    return buf;
}

ENCODING::ENCODING() : names_(kSlots, nullptr) { codes_.reserve(kSlots); }

ENCODING::~ENCODING()
{
    for (char* p : names_)
        std::free(p);
}

void ENCODING::Clear()
{
    for (char*& p : names_)
    {
        std::free(p);
        p = nullptr;
    }
    names_.assign(kSlots, nullptr);
    codes_.assign(kSlots, -1);
}

int32_t ENCODING::NameEmptySlots()
{
    char buf[16];
    for (size_t i = 0; i < names_.size(); ++i)
        if (!names_[i])
            names_[i] = DupText(FormatSlotName(buf, static_cast<int32_t>(i)));
    return GetCount();
}

// pos works both ways: on entry it is the slot to leave out (-1 leaves none out), on return the
// slot found, or -1.
int32_t ENCODING::FindNameExcept(const char* name, int32_t& pos) const
{
    if (name)
        for (size_t i = 0; i < names_.size(); ++i)
            if (static_cast<int32_t>(i) != pos && names_[i] && std::strcmp(names_[i], name) == 0)
            {
                pos = static_cast<int32_t>(i);
                return 1;
            }
    pos = -1;
    return 0;
}

int32_t ENCODING::HasName(const char* name) const
{
    int32_t pos = -1;
    return FindNameExcept(name, pos);
}

const char* ENCODING::GetName(int32_t slot) const
{
    if (slot < 0 || slot >= GetCount())
        return nullptr;
    return names_[static_cast<size_t>(slot)];
}

bool ENCODING::SetName(int32_t slot, const char* text)
{
    if (slot < 0 || slot >= kMaxSlots)
        return false;
    if (slot >= GetCount())
        names_.resize(static_cast<size_t>(slot) + 1, nullptr);
    // Copied before the old name is freed, since text may be that very name. If DupText throws,
    // the slot still holds its old name.
    char* copy = DupText(text);
    std::free(names_[static_cast<size_t>(slot)]);
    names_[static_cast<size_t>(slot)] = copy;
    return true;
}

UNICODE ENCODING::GetCode(int32_t slot) const
{
    if (slot < 0 || slot >= GetCodeCount())
        return 0xFFFF;
    return codes_[static_cast<size_t>(slot)];
}

void ENCODING::SetCode(int32_t slot, UNICODE code)
{
    if (slot < 0 || slot >= kMaxSlots)
        return;
    if (slot >= GetCodeCount())
        codes_.resize(static_cast<size_t>(slot) + 1, 0xFFFF);
    codes_[static_cast<size_t>(slot)] = code;
}

void ENCODING::UpdateCodes()
{
    codes_.resize(names_.size(), 0xFFFF);
    // Without a name table only the length follows the names; codes already present stay as they
    // are.
    if (!GlobalNameTable)
        return;
    for (size_t i = 0; i < names_.size(); ++i)
    {
        if (!names_[i])
        {
            codes_[i] = 0xFFFF;
            continue;
        }
        int32_t e = GlobalNameTable->FindName(names_[i]);
        // The table's entry wins; ParseUnicodeName sees only names that the table lacks.
        codes_[i] = e >= 0 ? GlobalNameTable->GetEntry(e).code : ParseUnicodeName(names_[i]);
    }
}

int32_t ENCODING::Assign(const ENCODING* other)
{
    if (!other)
        return 0;
    // Clear would otherwise free the very names about to be copied.
    if (other == this)
        return 1;
    Clear();
    // Takes at most the first kSlots names, unlike SetNames, which grows to hold them all.
    for (int32_t i = 0; i < kSlots && i < other->GetCount(); ++i)
        if (other->names_[static_cast<size_t>(i)])
            names_[static_cast<size_t>(i)] = DupText(other->names_[static_cast<size_t>(i)]);
    NameEmptySlots();
    codes_ = other->codes_;
    return 1;
}

int32_t ENCODING::SetNames(const ENCODING* other)
{
    if (!other)
        return 0;
    if (other == this)
        return 1;
    Clear();
    if (other->GetCount() > kSlots)
        names_.resize(other->names_.size(), nullptr);
    for (size_t i = 0; i < other->names_.size(); ++i)
        if (other->names_[i])
            names_[i] = DupText(other->names_[i]);
    NameEmptySlots();
    codes_ = other->codes_;
    return 1;
}

// Mode 0 copies source; any other mode names the slots from the table of page 0. In those modes
// target is not cleared first, so a slot whose code gets no glyph name keeps its old one, and the
// codes are not recomputed.
void ENCODING::FromCodePage(int32_t mode, ENCODING* target, const ENCODING* source)
{
    if (!target)
        return;
    if (mode == 0)
    {
        if (source)
            target->Assign(source);
        return;
    }
    const int32_t* table = CodePageTable(0);
    char buf[64];
    for (int32_t c = 0; c < 256 && table; ++c)
    {
        int32_t u = table[c + 1];
        if (GlobalNameTable && u != 0xFFFF && u >= 0 &&
            GlobalNameTable->GlyphNameFor(buf, static_cast<uint32_t>(u)))
            target->SetName(c, buf);
    }
    target->NameEmptySlots();
}

// The test is one-sided: empty slots of other match anything, and extra slots here are ignored.
// The count check also keeps names_[i] in range in the loop.
int32_t ENCODING::MatchesNames(const ENCODING* other) const
{
    if (!other)
        return 1;
    if (GetCount() < other->GetCount())
        return 0;
    for (size_t i = 0; i < other->names_.size(); ++i)
    {
        const char* o = other->names_[i];
        if (!o)
            continue;
        if (!names_[i] || std::strcmp(names_[i], o) != 0)
            return 0;
    }
    return 1;
}

int32_t ENCODING::ReadFile(const std::filesystem::path& path)
{
    Clear();
    // Slots that no line fills keep these placeholders. A file that cannot be opened leaves just
    // them, and the result is 1 either way.
    NameEmptySlots();
    DataTextFile f;
    if (f.Open(path))
    {
        std::string line;
        f.ReadLine(line, 1023); // the keyword line
        // The names present, counted, so that each line does not compare its
        // name with every slot (up to 65,536 of them).
        std::unordered_map<std::string, int32_t> present;
        for (const char* p : names_)
            if (p)
                ++present[p];
        int64_t counter = 0;
        while (f.ReadLine(line, 511))
        {
            size_t b = 0;
            while (b < line.size() && static_cast<unsigned char>(line[b]) <= 32)
                ++b;
            if (b >= line.size() || line[b] == '%')
                continue;
            // Tokens are separated by blanks, tabs, commas or semicolons.
            auto isSep = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; };
            size_t e = b;
            while (e < line.size() && !isSep(line[e]))
                ++e;
            std::string name = line.substr(b, e - b);
            while (e < line.size() && isSep(line[e]))
                ++e;
            int64_t index = counter;
            std::string rest = line.substr(e);
            const char* p = rest.c_str();
            int64_t v = 0;
            if (ScanCInt(p, v))
            {
                index = v;
                // A number can only move the counter forward: after "A 65" a bare "B" goes to slot
                // 66, and "C 10" then goes to 67, not 10.
                if (v > counter)
                    counter = v;
            }
            const std::string text = name.c_str(); // a name ends at a zero byte
            // A name already present is skipped without using up a slot. That suits the
            // placeholders WriteFile puts out: "_0005 5" is skipped while slot 5 still has that
            // name, and the counter stays at 5.
            if (name.empty() || index < 0 || index >= kMaxSlots || counter >= kMaxSlots ||
                (!text.empty() && present.count(text)))
                continue;
            // present has to mirror names_: the name about to be overwritten gives up its count
            // and is erased at 0, so that a later line may use it again.
            if (const char* old = GetName(static_cast<int32_t>(counter)))
                if (auto it = present.find(old); it != present.end() && --it->second == 0)
                    present.erase(it);
            SetName(static_cast<int32_t>(counter), text.c_str());
            if (!text.empty())
                ++present[text];
            ++counter;
        }
    }
    UpdateCodes();
    return 1;
}

// Writes a "name slot" line for each named slot below the header, the layout ReadFile takes in. A
// null name leaves the header's name part empty.
bool ENCODING::WriteFile(const std::filesystem::path& path, const char* name, int32_t id) const
{
    std::string out = "%%KEROVIA ENCODING: " + std::to_string(id) + "; " + (name ? name : "") + "\n";
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i])
            out += std::string(names_[i]) + " " + std::to_string(i) + "\n";
    return CSafeFileWriter::WriteFile(path, out.data(), out.size());
}
