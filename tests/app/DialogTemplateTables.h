#pragma once
// The dialog templates' control tables, read from the text files of
// tests/data/dialog-templates, and what a registered template differs from
// its table.
//
//   template <id> "<caption>"       (* for a caption not checked)
//   <control id> <kind> "<caption>" [picture <id>] [disabledpicture <id>] [hidden] [disabled]
//
// '#' starts a comment line; control id -1 (or 65535) is an unnamed control,
// matched by its kind and caption; a caption of * is not checked.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/CDialog.h"

struct SControlRow
{
    int id = -1;
    std::string kind;
    std::optional<std::string> caption; // none: not checked
    unsigned picture = 0;
    unsigned disabledPicture = 0;
    bool hidden = false;
    bool disabled = false;
    int line = 0;
};

struct STemplateTable
{
    unsigned id = 0;
    std::optional<std::string> caption;
    std::vector<SControlRow> controls;
    std::string where; // file:line of the template line
};

struct STemplateTables
{
    std::map<unsigned, STemplateTable> tables;
    std::string errors; // syntax errors and templates listed twice, one a line
};

// The kinds a table may give.
const std::vector<std::string>& ControlKinds();

// Every table of the .txt files of the folder.
STemplateTables ReadTemplateTables(const std::filesystem::path& folder);

// The kind of a template's control in the tables' words.
std::string KindOfItem(const DLGITEMDEF& item);

// An unnamed control's id in a template or a table.
bool IsUnnamed(int id);

// What the registered template differs from its table, one fault a line
// (empty when nothing): controls missing on either side, kinds, captions,
// hidden and disabled states.
std::string CompareWithTable(const DLGTEMPLATEDEF& def, const STemplateTable& table);

// A table row in the file's words, for messages.
std::string RowText(const SControlRow& row);
