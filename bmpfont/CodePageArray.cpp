/*
 * Keeps the sorted list of code pages and finds them by name, alias, symbol set or similarity of
 * content. LoadCodePages sets the order of building: clear, imported page, data folders, built-in
 * pages, then scripts and defaults. Defaults are 1-based indexes, so Insert shifts them; the
 * script table holds bare pointers to pages the list owns, so it is emptied when they are deleted.
 * Pages are added by name only when no listed page already answers to it, except through the
 * charmap reader, which inserts what it reads.
 */
#include "bmpfont/CodePageArray.h"

#include "bmpfont/ReadyCatalogues.h"
#include "core/FolderListing.h"
#include "outline/font/DataTextFile.h"
#include "outline/font/FindDataFile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

namespace
{
CodePageArray* gGlobal = nullptr;
constexpr const char kKeyword[] = "%%KEROVIA CODEPAGE: ";
constexpr size_t kMaxPages = 100000;
} // namespace

int32_t CompareCodePagesForList(CCodePage& a, CCodePage& b)
{
    if (a.GroupIndex() != b.GroupIndex())
        return a.GroupIndex() < b.GroupIndex() ? -1 : 1;
    if (a.GroupIndex() == 1)
    {
        // The script weighs more than the flag: script 2 with flag 3 gives 515 and comes before
        // script 3 with flag 0, which gives 768.
        int32_t ka = a.GetScript() * 256 + a.SortFlag();
        int32_t kb = b.GetScript() * 256 + b.SortFlag();
        if (ka != kb)
            return ka < kb ? -1 : 1;
        int c = std::strcmp(a.GetNameAfterGroup(), b.GetNameAfterGroup());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    int c = std::strcmp(a.Name(), b.Name());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

CodePageArray::CodePageArray() { gGlobal = this; }

CodePageArray::~CodePageArray()
{
    if (gGlobal == this)
        gGlobal = nullptr;
}

CodePageArray* CodePageArray::Global()
{
    if (gGlobal)
        gGlobal->deferred.Ensure();
    return gGlobal;
}

void CodePageArray::DeleteAll()
{
    pages_.clear();
    defaultMac_ = defaultWindows_ = 0;
    // Makes DefaultCodeToUnicode look its page up again.
    macRomanIndex_ = -2;
    scriptPages_.fill(nullptr); // pointers into the deleted pages must not stay
}

CCodePage* CodePageArray::GetCodePage(int32_t index) const
{
    if (index < 1 || index > GetCount())
        index = defaultWindows_;
    // The default itself can be out of range, as 0 is on an empty list, so it is checked too.
    if (index < 1 || index > GetCount())
        return nullptr;
    return pages_[static_cast<size_t>(index - 1)].get();
}

int32_t CodePageArray::IndexOf(const CCodePage* page) const
{
    if (page)
        for (size_t i = 0; i < pages_.size(); ++i)
            if (pages_[i].get() == page)
                return static_cast<int32_t>(i) + 1;
    // A null or unlisted page answers the default Windows index, so the result does not prove that
    // the page is in the list.
    return defaultWindows_;
}

const char* CodePageArray::GetName(int32_t index) const
{
    if (index < 1 || index > GetCount())
        return "MacOS Roman";
    return pages_[static_cast<size_t>(index - 1)]->Name();
}

int32_t CodePageArray::FindIndexByName(const char* name, bool exactOnly) const
{
    if (!name)
        return -1;
    // The first pass covers the whole list before normalized forms are tried, so an exact name on
    // a late page beats a loose match on an early one. exactOnly leaves aliases out of both
    // passes; normalized page names still match.
    for (size_t i = 0; i < pages_.size(); ++i)
    {
        const CCodePage& p = *pages_[i];
        if (std::strcmp(p.Name(), name) == 0)
            return static_cast<int32_t>(i) + 1;
        if (!exactOnly)
            for (int32_t a = 0; a < p.AliasCount(); ++a)
                if (std::strcmp(p.GetAlias(a), name) == 0)
                    return static_cast<int32_t>(i) + 1;
    }
    char norm[256];
    NormalizeCodePageName(name, norm, sizeof norm);
    for (size_t i = 0; i < pages_.size(); ++i)
    {
        const CCodePage& p = *pages_[i];
        if (NormalizedNamesMatch(norm, p.Name()))
            return static_cast<int32_t>(i) + 1;
        if (!exactOnly)
            for (int32_t a = 0; a < p.AliasCount(); ++a)
                if (NormalizedNamesMatch(norm, p.GetAlias(a)))
                    return static_cast<int32_t>(i) + 1;
    }
    return -1;
}

int32_t CodePageArray::FindByName(const char* name, bool mac) const
{
    // Null, "default" in any case and a name that is not found all end at the default page of the
    // wanted platform.
    if (name && CompareNoCaseASCII(name, "default") != 0)
    {
        int32_t i = FindIndexByName(name, false);
        if (i != -1)
            return i;
    }
    return mac ? defaultMac_ : defaultWindows_;
}

void CodePageArray::ResolveDefaults()
{
    int32_t mac = FindIndexByName("MacOS Roman", false);
    // At this point defaultWindows_ still has its earlier value; the range checks below repair an
    // unusable one. With neither name found in a freshly filled list, both start at 0, the Windows
    // default becomes 1 and the Macintosh one copies it.
    defaultMac_ = mac != -1 ? mac : defaultWindows_;
    int32_t win = FindIndexByName("MS Windows 1252 Western (ANSI)", false);
    if (win == -1)
        win = FindIndexByName(CodePageNameForCharset(0), false); // the charset table's spelling
    if (win != -1)
        defaultWindows_ = win;
    // New fonts need a page: fall back to the Macintosh page, or the first one.
    if (defaultWindows_ < 1 || defaultWindows_ > GetCount())
        defaultWindows_ = defaultMac_ >= 1 && defaultMac_ <= GetCount() ? defaultMac_ : (GetCount() > 0 ? 1 : 0);
    if (defaultMac_ < 1 || defaultMac_ > GetCount())
        defaultMac_ = defaultWindows_;
}

void CodePageArray::RecomputeScripts()
{
    scriptPages_.fill(nullptr);
    for (auto& p : pages_)
    {
        int16_t s = p->GetScript();
        // The first page in list order claims a script, and later pages with the same script do
        // not replace it.
        if (s >= 0 && s < kMacScripts && !scriptPages_[static_cast<size_t>(s)])
            scriptPages_[static_cast<size_t>(s)] = p.get();
    }
    ResolveDefaults();
}

CCodePage* CodePageArray::ScriptPage(int32_t script) const
{
    if (script < 0 || script >= kMacScripts)
        return nullptr;
    return scriptPages_[static_cast<size_t>(script)];
}

int32_t CodePageArray::FindByPclSet(const char* text) const
{
    std::string t = text ? text : "";
    size_t b = t.find_first_not_of(" \t"), e = t.find_last_not_of(" \t");
    t = b == std::string::npos ? "" : t.substr(b, e - b + 1);
    // A page's own symbol set is tried first; the symbol set table is asked only when no page
    // matches, and leads to a page through its name.
    for (size_t i = 0; i < pages_.size(); ++i)
        if (CompareNoCaseASCII(pages_[i]->PclSet(), t) == 0)
            return static_cast<int32_t>(i) + 1;
    const char* name = PclSymbolSetName(PclSymbolSetRow(text));
    if (name && std::strcmp(name, "default") != 0)
        return FindIndexByName(name, false);
    return -1;
}

int32_t CodePageArray::FindBestMatch(const uint16_t* values, int32_t count, int32_t maxGroup, int32_t& score) const
{
    int32_t best = -1;
    int32_t bestScore = 0;
    for (size_t i = 0; i < pages_.size(); ++i)
    {
        if (pages_[i]->GroupIndex() > maxGroup)
            continue;
        int32_t s = pages_[i]->Similarity(values, count);
        // Equal scores keep the earlier page: 5, 8, 8 answers index 2. When no page scores above
        // 0, the answer is -1 with a score of 0.
        if (s > bestScore || (best == -1 && s == bestScore && s > 0))
        {
            bestScore = s;
            best = static_cast<int32_t>(i) + 1;
        }
    }
    score = bestScore;
    return best;
}

const char* CodePageArray::GetAfpCodePageName(int32_t index) const
{
    if (index < 1 || index > GetCount())
        return nullptr;
    const char* text = pages_[static_cast<size_t>(index - 1)]->GetNameInGroup(5);
    if (!text)
        return nullptr;
    // Moves to the first digit of the name in group 5: for "Page 500" the scan starts at "500".
    while (*text && (*text < '0' || *text > '9'))
        ++text;
    int64_t number;
    const char* p = text;
    if (!ScanCDecimal(p, number))
        return nullptr;
    return AfpNameForIbmCodePage(static_cast<int32_t>(number));
}

uint16_t CodePageArray::DefaultCodeToUnicode(int32_t code)
{
    // The lookup runs once and its index is kept until Insert or DeleteAll sets it back to -2,
    // since either can make the index point to another page.
    if (macRomanIndex_ == -2)
    {
        macRomanIndex_ = FindIndexByName("MacOS Roman", false);
        if (macRomanIndex_ == -1)
            macRomanIndex_ = defaultWindows_;
    }
    int32_t index = macRomanIndex_;
    if (index < 1 || index > GetCount())
        index = defaultWindows_;
    const CCodePage* page = GetCodePage(index);
    // Only the low byte of the code counts, so 0x141 reads slot 0x41; with no page at all the
    // answer is 0xFFFF.
    return page ? page->CodeToUnicode(code & 0xFF) : 0xFFFF;
}

std::unique_ptr<CCodePage> CodePageArray::CreateMacScriptPage(int32_t script) const
{
    if (script < 0 || script > 31)
        return nullptr;
    // The caller gets its own copy, so changing it leaves the listed page alone.
    if (CCodePage* p = scriptPages_[static_cast<size_t>(script)])
        return std::make_unique<CCodePage>(*p);
    const uint16_t* t = MacScriptTable(script);
    if (!t)
        return nullptr;
    auto page = std::make_unique<CCodePage>(FormatMacScriptName(script).c_str());
    // A table slot of 0xFFFF maps to its own code: such a slot at 0x80 becomes U+0080.
    for (int32_t c = 0; c < 256; ++c)
        page->SetUnicode(c, t[c] == 0xFFFF ? static_cast<uint16_t>(c) : t[c]);
    page->SetScript(static_cast<int16_t>(script));
    return page;
}

int32_t CodePageArray::Insert(std::unique_ptr<CCodePage> page)
{
    // 0 reports a refusal, and the page is then destroyed with the argument.
    if (!page || pages_.size() >= kMaxPages)
        return 0;
    // Requires a list already sorted by the same comparison; a page goes behind its equals.
    auto it = std::upper_bound(pages_.begin(), pages_.end(), page, [](const auto& a, const auto& b) {
        return CompareCodePagesForList(*a, *b) < 0;
    });
    int32_t index = static_cast<int32_t>(it - pages_.begin()) + 1;
    // Defaults are indexes: keep them on their pages.
    if (defaultWindows_ >= index)
        ++defaultWindows_;
    if (defaultMac_ >= index)
        ++defaultMac_;
    macRomanIndex_ = -2;
    pages_.insert(it, std::move(page));
    return index;
}

namespace
{
std::string NormalizedName(const char* text)
{
    char buffer[256];
    NormalizeCodePageName(text, buffer, sizeof buffer);
    return buffer;
}

// A ".cpg" extension in any case, as the file name's path extension: after
// the last dot, which does not start the name.
bool HasPageExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && dot != 0 && CompareNoCaseASCII(std::string_view(name).substr(dot), ".cpg") == 0;
}

// What FindIndexByName finds a page by, without exactness: a name whose
// normalized form is here is found (an exact name is also one of these).
void AddNormalizedNames(const CCodePage& page, std::unordered_set<std::string>& names)
{
    names.insert(NormalizedName(page.Name()));
    for (int32_t a = 0; a < page.AliasCount(); ++a)
        names.insert(NormalizedName(page.GetAlias(a)));
}
} // namespace

// Adds the page of one file. False covers a file that does not open, a wrong heading and a name
// already taken; the folder loading ignores the result and goes on with the next file.
bool CodePageArray::ReadFile(const std::string& path, std::unordered_set<std::string>& known)
{
    DataTextFile f;
    if (!f.Open(path.c_str()))
        return false;
    std::string line;
    if (!f.ReadLine(line, 259) || !DataLineStartsWith(line, kKeyword))
        return false;
    // sizeof counts the closing null, so the search for the semicolon starts right behind the
    // keyword.
    size_t semi = line.find(';', sizeof kKeyword - 1);
    if (semi == std::string::npos)
        return false;
    size_t k = semi + 1;
    // Drops blanks, control characters and bytes from 128 up ahead of the name; a null byte stops
    // the skipping.
    while (k < line.size() && ((static_cast<unsigned char>(line[k]) >= 1 && static_cast<unsigned char>(line[k]) <= 32) ||
                               static_cast<unsigned char>(line[k]) >= 128))
        ++k;
    std::string name = line.substr(k, 255);
    // One hash probe replaces a walk through all pages and aliases for each file, provided that
    // known is kept in step with the list.
    if (known.count(NormalizedName(name.c_str())))
        return false; // FindIndexByName finds it
    auto page = std::make_unique<CCodePage>(name.c_str());
    // When the file's bytes are recognized, aliases, script and values come from a prepared table
    // and parsing is skipped; the name is still the one read from the file.
    if (const SReadyCodePage* ready = FindReadyCodePage(f.Bytes()))
    {
        // A shipped file: its lines as they read.
        for (size_t i = 0; i < ready->lineCount; ++i)
        {
            const SReadyHeaderLine& l = ready->lines[i];
            if (l.kind == 'A')
                page->AddAlias(l.text);
            else if (l.kind == 'S')
                page->SetScript(l.value);
        }
        page->SetUnicodes(ready->values, ready->detectedScript);
    }
    else
        page->ParseLines(f);
    const CCodePage* raw = page.get();
    // The bare pointer may be used after the move only if the list took the page, hence the check
    // for 0.
    if (Insert(std::move(page)) != 0)
        AddNormalizedNames(*raw, known);
    return true;
}

void CodePageArray::LoadFolder(const std::filesystem::path& base)
{
    std::filesystem::path dir = FindEntryNoCase(base, "codepage");
    std::error_code ec;
    if (dir.empty() || !std::filesystem::is_directory(dir, ec))
        return;
    std::unordered_set<std::string> known;
    // Starting from the pages already listed lets an earlier base folder win over a later one with
    // a page of the same name.
    for (const auto& p : pages_)
        AddNormalizedNames(*p, known);
    // Paths as plain strings: a path object per file costs more than its read.
    std::vector<std::string> folders{dir.native()};
    // Goes one level down only. The folder itself comes first, so its files take a name before
    // those of the sub-folders.
    for (const SFolderEntry& e : ListFolder(dir))
        if (e.directory)
            folders.push_back(dir.native() + '/' + e.name);
    for (const std::string& folder : folders)
        for (const SFolderEntry& e : ListFolder(folder))
            if (e.regular && HasPageExtension(e.name))
                ReadFile(folder + '/' + e.name, known);
}

void CodePageArray::AddImportedEncodingPage()
{
    auto page = std::make_unique<CCodePage>("Imported Encoding");
    page->SetScript(0);
    for (int32_t c = 0; c < 256; ++c)
        page->SetUnicode(c, static_cast<uint16_t>(c));
    if (pages_.size() >= kMaxPages)
        return;
    // Appended without sorting or shifting the defaults, so it belongs right after DeleteAll,
    // while the list is empty; Insert later relies on the order.
    pages_.push_back(std::move(page));
}

int32_t CodePageArray::FindImportedEncodingIndex() const
{
    // Before the page is added, or without it, the default Windows index stands in.
    int32_t i = FindIndexByName("Imported Encoding", false);
    return i == -1 ? defaultWindows_ : i;
}

void CodePageArray::AddBuiltInCodePages()
{
    const char* oem = CodePageNameForCharset(255);
    if (FindIndexByName(oem, false) == -1)
    {
        auto page = std::make_unique<CCodePage>(oem);
        uint16_t identity[256];
        for (int32_t c = 0; c < 256; ++c)
            identity[c] = static_cast<uint16_t>(c);
        page->SetUnicodes(identity, kIdentityPageScript);
        Insert(std::move(page));
    }
    for (int32_t s = 0; s <= 32; ++s)
    {
        // During LoadCodePages the script table is still empty here, so it is the name check below
        // that keeps a page read from a folder from being doubled.
        if (scriptPages_[static_cast<size_t>(s)])
            continue;
        const uint16_t* t = MacScriptTable(s);
        if (!t)
            continue;
        std::string name = FormatMacScriptName(s);
        if (FindIndexByName(name.c_str(), false) != -1)
            continue;
        auto page = std::make_unique<CCodePage>(name.c_str());
        for (int32_t c = 0; c < 256; ++c)
            page->SetUnicode(c, t[c] == 0xFFFF ? static_cast<uint16_t>(c) : t[c]);
        page->SetScript(static_cast<int16_t>(s));
        CCodePage* raw = page.get();
        Insert(std::move(page));
        scriptPages_[static_cast<size_t>(s)] = raw;
    }
}

// Reads in two states: header words up to DATA, then pairs of code and value up to ENDDATA, which
// inserts the page. A second CHARMAP before DATA discards the page begun, and a page without DATA
// is not inserted.
void CodePageArray::ReadCharmapFile(const std::filesystem::path& path)
{
    DataTextFile f;
    if (!f.Open(path))
    {
        ShowCatalogueMessage(FileNeededMessage(path.string()));
        return;
    }
    std::unique_ptr<CCodePage> page;
    bool inData = false;
    std::string line;
    // Angle brackets separate words just as blanks do, so a bracketed name comes out bare.
    auto tokens = [](const std::string& l) {
        std::vector<std::string> t;
        size_t k = 0;
        while (k < l.size())
        {
            size_t b = l.find_first_not_of(" <>\t\r\n", k);
            if (b == std::string::npos)
                break;
            size_t e = l.find_first_of(" <>\t\r\n", b);
            if (e == std::string::npos)
                e = l.size();
            t.push_back(l.substr(b, e - b));
            k = e;
        }
        return t;
    };
    while (f.ReadLine(line, 1023))
    {
        if (inData)
        {
            if (DataLineStartsWith(line, "ENDDATA"))
            {
                inData = false;
                // The move leaves page null, so another DATA line opens nothing until a new
                // CHARMAP creates a page.
                Insert(std::move(page));
                continue;
            }
            const char* p = line.c_str();
            int64_t code, value;
            // Codes outside 0 to 255 are skipped, while values keep their low 16 bits: 0x10041 is
            // stored as 0x0041.
            if (page && ScanCInt(p, code) && ScanCInt(p, value) && code >= 0 && code <= 255)
                page->SetUnicode(static_cast<int32_t>(code), static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFF));
            continue;
        }
        auto t = tokens(line);
        if (t.empty())
            continue;
        if (t[0] == "CHARMAP" && t.size() > 1)
            page = std::make_unique<CCodePage>(t[1].c_str());
        else if (t[0] == "AKA" && t.size() > 1 && page)
            page->AddAlias(t[1].c_str());
        else if (t[0] == "SCRIPT_ID" && t.size() > 1 && page)
            page->SetScript(static_cast<int16_t>(std::atoi(t[1].c_str())));
        else if (t[0] == "DATA" && page)
            inData = true;
    }
    // A file that ends inside its data block still yields the page.
    if (inData && page)
        Insert(std::move(page));
    // A page just inserted may bear one of the default names that was not found before.
    ResolveDefaults();
}

std::vector<std::string> CodePageArray::Names() const
{
    std::vector<std::string> v;
    for (const auto& p : pages_)
        v.push_back(p->Name());
    return v;
}

std::vector<CatalogueMenuItem> CodePageArray::MenuItems(bool flat) const
{
    std::vector<CatalogueMenuItem> items;
    int32_t command = kFirstCatalogueCommand;
    int32_t group = -1;
    for (const auto& p : pages_)
    {
        // Both layouts number the pages in list order, so command 52001 is index 1.
        CatalogueMenuItem item{p->Name(), command++, {}};
        if (flat)
        {
            items.push_back(item);
            continue;
        }
        // Sorting keeps the pages of a group together, so a change of group is enough to open the
        // next submenu.
        if (items.empty() || p->GroupIndex() != group)
        {
            group = p->GroupIndex();
            items.push_back({CodePageGroupName(group), 0, {}});
        }
        items.back().submenu.push_back(item);
    }
    return items;
}

int32_t LoadCodePages(CodePageArray& array, const std::vector<std::filesystem::path>& folders, bool useTec)
{
    array.DeleteAll();
    array.AddImportedEncodingPage();
    for (const auto& f : folders)
        array.LoadFolder(f);
    // This only resolves the defaults early; RecomputeScripts does it again in either case, once
    // the built-in pages are there.
    if (useTec)
        array.ResolveDefaults();
    array.AddBuiltInCodePages();
    // Comes last so that built-in pages can also claim scripts and become defaults.
    array.RecomputeScripts();
    return array.GetCount();
}
