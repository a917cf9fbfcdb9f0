#pragma once
// The glyph ids of a cmap subtable, one per code below its size, kept in
// pages of 256 codes: a page is made when a code in it is first written, and
// a code of a page never made reads as glyph 0. Most subtables map a few
// runs of codes, so they no longer fill a 65,536-entry array.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CmapGlyphMap
{
public:
    static constexpr uint32_t kPageSize = 256;
    using Page = std::array<uint16_t, kPageSize>;

    CmapGlyphMap() = default;
    CmapGlyphMap(const CmapGlyphMap& other) { *this = other; }
    CmapGlyphMap& operator=(const CmapGlyphMap& other)
    {
        if (this == &other)
            return *this;
        std::vector<std::unique_ptr<Page>> pages(other.mPages.size());
        for (size_t i = 0; i < pages.size(); ++i)
            if (other.mPages[i])
                pages[i] = std::make_unique<Page>(*other.mPages[i]);
        mPages = std::move(pages);
        mSize = other.mSize;
        return *this;
    }
    CmapGlyphMap(CmapGlyphMap&&) noexcept = default;
    CmapGlyphMap& operator=(CmapGlyphMap&&) noexcept = default;

    // `size` codes, every one mapped to glyph 0.
    void Reset(size_t size)
    {
        mPages.clear();
        mPages.resize((size + kPageSize - 1) / kPageSize);
        mSize = size;
    }
    void clear() { Reset(0); }
    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }

    uint16_t operator[](size_t code) const
    {
        const Page* page = code < mSize ? mPages[code / kPageSize].get() : nullptr;
        return page ? (*page)[code % kPageSize] : 0;
    }
    // The entry of a code below size() to write to; its page is made.
    uint16_t& Ref(size_t code)
    {
        std::unique_ptr<Page>& page = mPages[code / kPageSize];
        if (!page)
            page = std::make_unique<Page>(Page{});
        return (*page)[code % kPageSize];
    }
    void Set(size_t code, uint16_t glyph)
    {
        if (glyph || mPages[code / kPageSize])
            Ref(code) = glyph;
    }

    // Page `index` (codes index*256 …), null when no code of it was set.
    const Page* PageAt(size_t index) const { return index < mPages.size() ? mPages[index].get() : nullptr; }

    // True when some code of page `index` (codes index*256 …) maps to a glyph.
    bool PageUsed(size_t index) const
    {
        if (index >= mPages.size() || !mPages[index])
            return false;
        for (uint16_t g : *mPages[index])
            if (g)
                return true;
        return false;
    }
    bool AllZero() const
    {
        for (size_t i = 0; i < mPages.size(); ++i)
            if (PageUsed(i))
                return false;
        return true;
    }
    // Replaces every entry e by change(e); codes of pages not made are given
    // their page when change(0) is not 0.
    template <class Change>
    void Transform(Change change)
    {
        const bool zeroMoves = change(uint16_t{0}) != 0;
        for (std::unique_ptr<Page>& page : mPages)
        {
            if (!page && zeroMoves)
                page = std::make_unique<Page>(Page{});
            if (page)
                for (uint16_t& g : *page)
                    g = change(g);
        }
    }

private:
    std::vector<std::unique_ptr<Page>> mPages;
    size_t mSize = 0;
};
