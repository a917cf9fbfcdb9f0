/*
 * Keeps a list of external programs set up by the user and ties each to a command id by its
 * position: the tool at index i answers to mFirst + i. Enable must supply the id range before
 * tools can be added or loaded. Add, SetTools and Parse pass a tool through Check, which tidies it
 * or turns it down, and Serialize relies on that when it joins the fields with newlines. FillMenu
 * shows the list in a menu, and Run turns a chosen id back into a tool and starts it.
 */
#include "platform/CUserTools.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QProcess>

#include "platform/CSettingsStore.h"

namespace {
constexpr const char* kValuePrefix = "UserTool-";

// Control characters cannot be stored line by line nor passed to a program.
bool HasControl(const std::string& text)
{
    // Read as unsigned so that the bytes of UTF-8 text, 0x80 and up, are not negative and taken
    // for control characters.
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return true;
    return false;
}

std::string Trim(const std::string& text)
{
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    size_t e = text.find_last_not_of(" \t");
    return text.substr(b, e - b + 1);
}

std::string CleanName(const std::string& name)
{
    std::string out;
    for (unsigned char c : name)
        out += (c < 0x20 || c == 0x7F) ? ' ' : char(c);
    out = Trim(out);
    if (out.size() > CUserToolsManager::kMaxNameLength) {
        // Never cut inside a UTF-8 sequence.
        size_t cut = CUserToolsManager::kMaxNameLength;
        // out[cut] is the first byte dropped. If it continues a character, the cut moves back to
        // the lead byte and the whole character goes.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    return out;
}

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
} // namespace

void CUserToolsManager::Enable(UINT placeholder, UINT firstCommand, UINT lastCommand)
{
    if (placeholder == 0 || firstCommand == 0 || lastCommand < firstCommand) {
        mPlaceholder = mFirst = mLast = 0;
        mTools.clear();
        return;
    }
    mPlaceholder = placeholder;
    mFirst = firstCommand;
    mLast = lastCommand;
    // Tools past the new limit are dropped from the end.
    if (mTools.size() > MaxTools())
        mTools.resize(MaxTools());
}

// Tidies the caller's tool in place, and may have changed the name, program or folder even when it
// fails.
CUserToolsManager::Result CUserToolsManager::Check(CUserTool& tool)
{
    tool.name = CleanName(tool.name);
    if (tool.name.empty())
        return Result::NoName;
    tool.program = Trim(tool.program);
    tool.folder = Trim(tool.folder);
    if (tool.program.empty())
        return Result::NoProgram;
    if (HasControl(tool.program) || HasControl(tool.folder) || tool.program.size() > kMaxTextLength ||
        tool.folder.size() > kMaxTextLength)
        return Result::BadText;
    std::vector<std::string> args;
    for (const std::string& a : tool.arguments) {
        if (a.empty())
            continue;
        if (HasControl(a) || a.size() > kMaxTextLength)
            return Result::BadText;
        args.push_back(a);
    }
    if (args.size() > kMaxArguments)
        return Result::BadText;
    tool.arguments = std::move(args);
    return Result::Ok;
}

CUserToolsManager::Result CUserToolsManager::Add(const CUserTool& tool)
{
    if (!IsEnabled())
        return Result::Disabled;
    if (mTools.size() >= MaxTools())
        return Result::Full;
    CUserTool t = tool;
    Result r = Check(t);
    if (r == Result::Ok)
        mTools.push_back(std::move(t));
    return r;
}

CUserToolsManager::Result CUserToolsManager::SetTools(std::vector<CUserTool> tools)
{
    if (!IsEnabled())
        return Result::Disabled;
    if (tools.size() > MaxTools())
        return Result::Full;
    // All or nothing: the first bad tool ends the call with mTools unchanged.
    for (CUserTool& t : tools)
        if (Result r = Check(t); r != Result::Ok)
            return r;
    mTools = std::move(tools);
    return Result::Ok;
}

bool CUserToolsManager::Remove(size_t index)
{
    if (index >= mTools.size())
        return false;
    // Later tools move down one place and so change command: the one at index 3 goes from mFirst +
    // 3 to mFirst + 2.
    mTools.erase(mTools.begin() + std::ptrdiff_t(index));
    return true;
}

UINT CUserToolsManager::CommandOf(size_t index) const
{
    return index < mTools.size() ? mFirst + UINT(index) : 0;
}

// The result points into mTools, so it is valid until the list changes. An id inside the range
// with no tool gives null.
const CUserTool* CUserToolsManager::FindTool(UINT command) const
{
    if (!IsEnabled() || command < mFirst || command > mLast)
        return nullptr;
    size_t index = command - mFirst;
    return index < mTools.size() ? &mTools[index] : nullptr;
}

bool CUserToolsManager::Run(UINT command, std::string* error) const
{
    const CUserTool* tool = FindTool(command);
    if (!tool) {
        if (error)
            *error = "There is no user tool for this command.";
        return false;
    }
    return Start(*tool, error);
}

bool CUserToolsManager::Start(const CUserTool& tool, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "The tool '" + tool.name + "' could not be started:\n" + why;
        return false;
    };
    if (tool.program.empty())
        return fail("No program is given.");
    // Checked first so that a missing folder is named as the cause instead of the program.
    if (!tool.folder.empty() && !QDir(Q(tool.folder)).exists())
        return fail("The initial folder '" + tool.folder + "' does not exist.");
    QProcess process;
    process.setProgram(Q(tool.program));
    QStringList args;
    // Each argument is handed over separately, so one with blanks needs no quoting.
    for (const std::string& a : tool.arguments)
        args << Q(a);
    process.setArguments(args);
    if (!tool.folder.empty())
        process.setWorkingDirectory(Q(tool.folder));
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    // The tool runs on after process is gone; true means it was started, not that it succeeded.
    if (!process.startDetached(&pid)) {
        std::string why = "The program '" + tool.program + "' was not found or cannot be run.";
        std::string detail = process.errorString().toStdString();
        if (!detail.empty() && detail != "Unknown error")
            why += "\n(" + detail + ")";
        return fail(why);
    }
    return true;
}

void CUserToolsManager::FillMenu(QMenu* menu) const
{
    if (!menu)
        return;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || a->menu())
            continue;
        // The menu must already have an action carrying each id as its data; none is created here.
        // With two tools, mFirst and mFirst + 1 show and the rest of the range hides.
        UINT cmd = a->data().toUInt();
        if (IsEnabled() && cmd == mPlaceholder) {
            a->setVisible(mTools.empty());
            continue;
        }
        if (!IsEnabled() || cmd < mFirst || cmd > mLast)
            continue;
        const CUserTool* tool = FindTool(cmd);
        a->setVisible(tool != nullptr);
        // Qt takes a single & as a shortcut mark, so Q&A is set as Q&&A.
        if (tool)
            a->setText(Q(tool->name).replace('&', QStringLiteral("&&")));
    }
}

std::string CUserToolsManager::Serialize(const CUserTool& tool)
{
    std::string out = tool.name + "\n" + tool.program + "\n" + tool.folder;
    for (const std::string& a : tool.arguments)
        out += "\n" + a;
    return out;
}

bool CUserToolsManager::Parse(const std::string& text, CUserTool& tool)
{
    if (text.size() > (kMaxArguments + 3) * (kMaxTextLength + 1))
        return false;
    std::vector<std::string> lines;
    size_t pos = 0;
    while (true) {
        size_t end = text.find('\n', pos);
        // The piece after the last newline counts even when empty, so a tool with no folder and no
        // arguments still gives three lines.
        lines.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    if (lines.size() < 3 || lines.size() > kMaxArguments + 3)
        return false;
    CUserTool t;
    t.name = lines[0];
    t.program = lines[1];
    t.folder = lines[2];
    t.arguments.assign(lines.begin() + 3, lines.end());
    // A stored name must already be clean; anything Check would change in
    // the name is a sign of damage.
    std::string name = t.name;
    if (Check(t) != Result::Ok || t.name != name)
        return false;
    tool = std::move(t);
    return true;
}

void CUserToolsManager::SaveState(CSettingsStore& store, const std::string& section) const
{
    // Old values go first, or a list cut from five tools to three would leave UserTool-4 and
    // UserTool-5 to be loaded again. The 9 is the length of kValuePrefix.
    for (const std::string& name : store.ValueNames(section))
        if (name.compare(0, 9, kValuePrefix) == 0)
            store.DeleteValue(section, name);
    for (size_t i = 0; i < mTools.size(); ++i)
        store.WriteString(section, kValuePrefix + std::to_string(i + 1), Serialize(mTools[i]));
}

int CUserToolsManager::LoadState(const CSettingsStore& store, const std::string& section)
{
    mTools.clear();
    if (!IsEnabled())
        return 0;
    // A missing or damaged value is skipped and the tools after it close up: if 2 is bad, 3
    // becomes index 1 and command mFirst + 1.
    for (size_t i = 1; i <= MaxTools(); ++i) {
        auto text = store.GetString(section, kValuePrefix + std::to_string(i));
        CUserTool tool;
        if (text && Parse(*text, tool))
            mTools.push_back(std::move(tool));
    }
    return int(mTools.size());
}
