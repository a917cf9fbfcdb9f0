#pragma once
// What the converters need of the font handler on whose behalf they read or
// write: its location, its loaded font and the value it passes to writers.
// The font handler of the document layer implements it.
#include <cstdint>

#include "formats/SFontLocation.h"

class CBmpFont;

class CFontHandlerLink
{
public:
    virtual ~CFontHandlerLink() = default;
    virtual SFontLocation& GetLocation() = 0;
    // The loaded bitmap font, or null.
    virtual CBmpFont* GetLoadedFont() const = 0;
    // The handler's save argument handed to writers.
    virtual int32_t GetSaveValue() const { return 0; }
};

// What the converters need of a font document: its font.
class CFontDocumentLink
{
public:
    virtual ~CFontDocumentLink() = default;
    virtual CBmpFont* GetFont() const = 0;
};

class CProjectStorage;

// What the converters need of a project (family) document: its project.
class CFamilyDocumentLink
{
public:
    virtual ~CFamilyDocumentLink() = default;
    virtual CProjectStorage* GetProjectStorage() const = 0;
};
