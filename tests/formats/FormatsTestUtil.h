#pragma once
// Helpers shared by the converter tests: scratch folders, outside tools,
// FreeType's view of a font and ours.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <utility>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"

namespace fs = std::filesystem;

inline fs::path ScratchDir(const std::string& name)
{
    fs::path p = fs::temp_directory_path() / ("pm_formats_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

inline std::string ReadFileBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFileBytes(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

inline bool HaveTool(const char* name)
{
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

inline bool RunCommand(const std::string& cmd) { return std::system((cmd + " 2>/dev/null").c_str()) == 0; }

// Ink pixels (x, y), each once, in scan order: rows from the top, each left to
// right. A glyph scanned that way appends them in order, with no sorting or
// tree to build; pixels added in another order are sorted when next read.
class CInkPixels
{
public:
    using value_type = std::pair<int, int>;
    using const_iterator = std::vector<value_type>::const_iterator;
    using iterator = const_iterator;

    CInkPixels() = default;
    CInkPixels(std::initializer_list<value_type> pixels) { insert(pixels.begin(), pixels.end()); }
    template <class It>
    CInkPixels(It first, It last)
    {
        insert(first, last);
    }

    void insert(const value_type& p)
    {
        if (!m_pixels.empty() && !Before(m_pixels.back(), p))
            m_ordered = false;
        m_pixels.push_back(p);
    }
    template <class It>
    void insert(It first, It last)
    {
        for (; first != last; ++first)
            insert(*first);
    }
    bool empty() const { return m_pixels.empty(); }
    size_t size() const { return Ordered().size(); }
    size_t count(const value_type& p) const
    {
        const std::vector<value_type>& v = Ordered();
        return std::binary_search(v.begin(), v.end(), p, Before) ? 1 : 0;
    }
    const_iterator begin() const { return Ordered().begin(); }
    const_iterator end() const { return Ordered().end(); }
    bool operator==(const CInkPixels& other) const { return Ordered() == other.Ordered(); }
    bool operator==(const std::set<value_type>& other) const { return *this == CInkPixels(other.begin(), other.end()); }

private:
    static bool Before(const value_type& a, const value_type& b)
    {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    }
    const std::vector<value_type>& Ordered() const
    {
        if (!m_ordered)
        {
            std::sort(m_pixels.begin(), m_pixels.end(), Before);
            m_pixels.erase(std::unique(m_pixels.begin(), m_pixels.end()), m_pixels.end());
            m_ordered = true;
        }
        return m_pixels;
    }
    mutable std::vector<value_type> m_pixels;
    mutable bool m_ordered = true;
};

// One glyph as its ink pixels in font coordinates (x right, y up from the
// baseline; a pixel is named by its lower-left corner) plus its advance.
struct SInk
{
    CInkPixels pixels;
    int advance = 0;
    bool operator==(const SInk&) const = default;
};

inline std::string Describe(const SInk& ink)
{
    std::string s = "advance " + std::to_string(ink.advance) + " ink";
    int n = 0;
    for (auto& p : ink.pixels)
    {
        if (++n > 12)
        {
            s += " ...";
            break;
        }
        s += " (" + std::to_string(p.first) + "," + std::to_string(p.second) + ")";
    }
    return s;
}

// Our glyph: ink of a 1-bit bitmap.
inline SInk InkOf(const CGlyph& g)
{
    SInk ink;
    ink.advance = g.GetAdvance();
    if (!g.HasBitmap())
        return ink;
    const uint8_t* bits = g.GetBitmap();
    const int top = g.GetYOffset() + g.GetHeight();
    for (int r = 0; r < g.GetHeight(); ++r)
        for (int c = 0; c < g.GetWidth(); ++c)
            if (bits[r * g.GetRowBytes() + c / 8] & (0x80 >> (c % 8)))
                ink.pixels.insert({g.GetXOffset() + c, top - 1 - r});
    return ink;
}

struct SFreeTypeFont
{
    int numGlyphs = 0;
    std::vector<SInk> glyphs;
    std::map<uint32_t, uint32_t> charmap; // code -> glyph index
    std::string registry;
};

inline FT_Library FreeTypeLibrary()
{
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return lib;
}

// FreeType's reading of a bitmap font: every glyph rendered as it stores it.
// With anyCharmap, a font without a Unicode map gives the codes of its first map.
inline bool LoadWithFreeType(const fs::path& path, SFreeTypeFont& out, bool anyCharmap = false)
{
    FT_Face face = nullptr;
    if (FT_New_Face(FreeTypeLibrary(), path.c_str(), 0, &face))
        return false;
    if (anyCharmap && !face->charmap && face->num_charmaps > 0)
        FT_Set_Charmap(face, face->charmaps[0]);
    if (face->num_fixed_sizes > 0)
        FT_Select_Size(face, 0);
    out.numGlyphs = static_cast<int>(face->num_glyphs);
    out.glyphs.assign(static_cast<size_t>(out.numGlyphs), SInk{});
    for (int gi = 0; gi < out.numGlyphs; ++gi)
    {
        if (FT_Load_Glyph(face, static_cast<FT_UInt>(gi), FT_LOAD_DEFAULT | FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
            continue;
        FT_GlyphSlot slot = face->glyph;
        SInk& ink = out.glyphs[static_cast<size_t>(gi)];
        ink.advance = static_cast<int>(slot->advance.x >> 6);
        const FT_Bitmap& bm = slot->bitmap;
        for (unsigned r = 0; r < bm.rows; ++r)
        {
            const unsigned char* row = bm.buffer + static_cast<long>(r) * bm.pitch;
            for (unsigned c = 0; c < bm.width; ++c)
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c / 8] & (0x80 >> (c % 8))) != 0 : row[c] != 0)
                    ink.pixels.insert({slot->bitmap_left + static_cast<int>(c), slot->bitmap_top - 1 - static_cast<int>(r)});
        }
    }
    if (face->charmap)
    {
        FT_UInt gi = 0;
        FT_ULong code = FT_Get_First_Char(face, &gi);
        while (gi != 0)
        {
            out.charmap[static_cast<uint32_t>(code)] = gi;
            code = FT_Get_Next_Char(face, code, &gi);
        }
    }
    FT_Done_Face(face);
    return true;
}

#include "core/AppServices.h"

// Records the message boxes and answers them with a fixed button.
class CRecordingServices : public IAppServices
{
public:
    explicit CRecordingServices(int answer = kIdCancel) : mAnswer(answer) { mPrevious = SetAppServices(this); }
    ~CRecordingServices() override { SetAppServices(mPrevious); }
    int ShowMessageBox(int, const std::string& text, int, int) override
    {
        messages.push_back(text);
        return mAnswer;
    }
    intptr_t SendProgressMessage(int code, intptr_t) override
    {
        progress.push_back(code);
        return 0;
    }
    int RunSaveCloseDialog(int, const std::string& name) override
    {
        closePrompts.push_back(name);
        return mAnswer;
    }
    std::vector<std::string> messages;
    std::vector<int> progress;
    std::vector<std::string> closePrompts;

private:
    int mAnswer;
    IAppServices* mPrevious = nullptr;
};
