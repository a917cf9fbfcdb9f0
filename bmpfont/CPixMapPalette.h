#pragma once
// A named colour strip, eight pixels high, one colour per column.
#include <cstdint>
#include <memory>

class CPixMap;
struct PixColorTable;

class CPixMapPalette
{
public:
    // Keeps the name (cut to 79 characters) and takes the strip.
    CPixMapPalette(const char* name, std::unique_ptr<CPixMap> strip);
    // One column per entry of the table; without a table white and black.
    CPixMapPalette(const char* name, const PixColorTable* table);
    virtual ~CPixMapPalette();

    const char* GetName() const { return name_; }
    const CPixMap* GetStrip() const { return strip_.get(); }

private:
    char name_[80] = {};
    std::unique_ptr<CPixMap> strip_;
};
