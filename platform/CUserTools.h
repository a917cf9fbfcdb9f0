#pragma once
// Plays the role of the toolbar kit's user tools: programs the user names,
// listed in place of a placeholder menu command, each run by its own
// command id. A tool starts its program directly (no shell), with the
// arguments exactly as the user entered them, one per entry.
#include <string>
#include <vector>

#include "platform/CWnd.h"

class CSettingsStore;
class QAction;
class QMenu;

struct CUserTool
{
    std::string name;
    std::string program;
    std::vector<std::string> arguments;
    std::string folder; // initial folder; empty: the program's own choice
};

class CUserToolsManager
{
public:
    static constexpr size_t kMaxNameLength = 64;
    static constexpr size_t kMaxTextLength = 4096;
    static constexpr size_t kMaxArguments = 64;

    enum class Result { Ok, Disabled, Full, NoName, NoProgram, BadText, BadIndex };

    // The placeholder command and the tool commands first .. last (at most
    // last - first + 1 tools).
    void Enable(UINT placeholder, UINT firstCommand, UINT lastCommand);
    bool IsEnabled() const { return mPlaceholder != 0; }
    UINT Placeholder() const { return mPlaceholder; }
    UINT FirstCommand() const { return mFirst; }
    UINT LastCommand() const { return mLast; }
    size_t MaxTools() const { return mPlaceholder ? size_t(mLast - mFirst + 1) : 0; }

    const std::vector<CUserTool>& Tools() const { return mTools; }
    // Checks a tool as the user gave it; the name is cleaned (control
    // characters, blanks at the ends) and the empty arguments dropped.
    static Result Check(CUserTool& tool);
    Result Add(const CUserTool& tool);
    // Replaces the whole list: refused whole when one tool is not valid or
    // there are too many.
    Result SetTools(std::vector<CUserTool> tools);
    bool Remove(size_t index);
    void Clear() { mTools.clear(); }

    UINT CommandOf(size_t index) const;
    const CUserTool* FindTool(UINT command) const;

    // Starts the tool's program detached; on failure answers false with the
    // message to show in error.
    bool Run(UINT command, std::string* error = nullptr) const;
    static bool Start(const CUserTool& tool, std::string* error = nullptr);

    // Shows the menu entries whose command is a tool command for the tools
    // that exist, named after them, hides the others, and shows the
    // placeholder entry only while there is no tool.
    void FillMenu(QMenu* menu) const;

    // "UserTool-1" ... in a section, one value per tool; a damaged value is
    // skipped, the others still load.
    void SaveState(CSettingsStore& store, const std::string& section) const;
    int LoadState(const CSettingsStore& store, const std::string& section);
    // The stored text of one tool and its reader (false: damaged).
    static std::string Serialize(const CUserTool& tool);
    static bool Parse(const std::string& text, CUserTool& tool);

private:
    UINT mPlaceholder = 0;
    UINT mFirst = 0;
    UINT mLast = 0;
    std::vector<CUserTool> mTools;
};
