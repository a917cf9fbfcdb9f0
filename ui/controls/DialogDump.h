#pragma once
// A developer routine: converts the program's dialogs into Macintosh resource
// source in Rez syntax. For every dialog id a resource header defines it
// opens the dialog unseen, measures its controls and writes a window ('WIND'),
// a framework view ('PPob') and a tab-order id list ('RidL'), then one 'MENU'
// for the items of every combo box met. No command of the program calls it.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "platform/CDialog.h"

// The dump in progress: the dialog ids of the header and the combo boxes' items.
struct SDialogDumpState
{
    std::vector<std::pair<std::string, int32_t>> ids;
    std::vector<std::vector<std::string>> menus;
};

// "#define IDD_<name> <decimal>" lines of a resource header, in file order.
std::vector<std::pair<std::string, int32_t>> ReadDialogIds(std::istream& header);
// "0", "IDOK", "IDCANCEL", else the first table name of the id, else empty.
std::string GetControlIdName(const SDialogDumpState& state, int32_t id);
// The three resources of one open dialog.
void WriteDialogRez(std::ostream& out, SDialogDumpState& state, int32_t id, CDialog& dialog);
// Writes the dump of every dialog of the header into the output file; false
// when the header cannot be read or the output cannot be written.
bool DumpDialogsToRez(const std::filesystem::path& header, const std::filesystem::path& output = "kv_dialogs.r");

// Opens a dialog template, writes it and ends before it is shown.
class CDialogDump : public CDialog
{
public:
    CDialogDump(int32_t id, std::ostream& out, SDialogDumpState& state);
    bool OnInitDialog() override;

private:
    int32_t m_id;
    std::ostream& m_out;
    SDialogDumpState& m_state;
};
