#pragma once
// The typed data exchange of numeric edit boxes, and the folders remembered
// per purpose in the profile. A box's text may be an arithmetic expression,
// evaluated first; a text that does not parse never fails the exchange: an
// integer variable keeps its value, a real one gets the converted prefix.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/CDataExchange.h"

// The integer kinds' shared body: format is one of "%hd", "%d", "%u",
// "%ld", "%lu" and value points to a variable of that kind (int16_t,
// int32_t, uint32_t, int32_t, uint32_t).
void DDX_TextFormat(CDataExchange* pDX, int nIDC, const char* format, void* value);
// The real kinds' shared body: loads current with digits significant
// digits; saves the box's value into value.
void DDX_TextReal(CDataExchange* pDX, int nIDC, double& value, double current, int digits);

void DDX_TextShort(CDataExchange* pDX, int nIDC, int16_t& value);
void DDX_TextInt(CDataExchange* pDX, int nIDC, int32_t& value);
void DDX_TextUInt(CDataExchange* pDX, int nIDC, uint32_t& value);
// The long kinds are 32-bit, as the stored values are.
void DDX_TextLong(CDataExchange* pDX, int nIDC, int32_t& value);
void DDX_TextLong(CDataExchange* pDX, int nIDC, long& value);
void DDX_TextULong(CDataExchange* pDX, int nIDC, uint32_t& value);
void DDX_TextULong(CDataExchange* pDX, int nIDC, unsigned long& value);
void DDX_TextFloat(CDataExchange* pDX, int nIDC, float& value);
void DDX_TextDouble(CDataExchange* pDX, int nIDC, double& value);

// The parse of the save direction on its own (text already read): true with
// the value, false when the text is no number of the kind.
bool ParseDialogInteger(const std::string& text, const char* format, int64_t& value);
double ParseDialogReal(const std::string& text);

// The folder remembered for a purpose (profile section "Directories"), or
// null when none is stored. The text lives in one buffer shared by all
// calls, valid until the next call.
const char* GetProfileDirectory(const char* purpose);
// Remembers the folder part of a file or folder path (made absolute), with
// its trailing separator, for the purpose.
void SaveProfileDirectory(const std::filesystem::path& path, const char* purpose);

// Code ranges: "32-126, 160-255" to the sorted distinct values 0..255 it
// names (an empty list when it names none), and back.
std::vector<uint8_t> ParseCodeRanges(const std::string& text);
std::string FormatCodeRanges(const std::vector<uint8_t>& codes);
