#pragma once
// The records kept beside each class definition of a font, and the helpers
// that take class definition texts apart.
#include <cstdint>
#include <string>
#include <vector>

struct KERNCLASS
{
    int16_t value = 0;
    int32_t left = 0;
    int32_t right = 0;
    int32_t keyGlyph = -1;
    int32_t spare = 0;
};

struct METRICSCLASS
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t width = 0;
    int32_t value = 0;
    int16_t secondValue = 0;
    int16_t percentMode = 0;
    int32_t applied = 0;
    int32_t keyGlyph = -1;
};

// Flag word of the stored class data and the assistance texts.
constexpr int32_t kClassLeft = 0x400;
constexpr int32_t kClassRight = 0x800;
constexpr int32_t kClassWidth = 0x1000;

// The name of a class definition: the text before the first colon (at most
// limit characters); empty without a colon.
std::string ClassNameOf(const char* definition, size_t limit = 254);
// The members after the colon, split at runs of comma, space, semicolon, tab,
// line feed and carriage return.
std::vector<std::string> ClassMembers(const char* definition);
// The key glyph name: the marked member without its apostrophe, else the
// first member (at most 127 characters). false without a colon or members.
bool ClassKeyMember(const char* definition, std::string& key);
// Names beginning with "_" or "." are keyed classes.
bool IsKeyedClassName(const std::string& name);
