#pragma once
// Records that name the fonts of a project tree. The pointers stay valid
// only while the tree is not changed.
class CFontHandler;
class CStyleInfo;
struct SFontNamingInfo;

// One item: its handler with the family naming and the style record.
struct SSourceFont
{
    CFontHandler* handler = nullptr;
    SFontNamingInfo* naming = nullptr;
    CStyleInfo* style = nullptr;
    bool operator==(const SSourceFont&) const = default;
};

// A distinct handler of a project with the item's embedded flag.
struct SHandlerRec
{
    CFontHandler* handler = nullptr;
    bool embedded = false;
    bool operator==(const SHandlerRec&) const = default;
};
