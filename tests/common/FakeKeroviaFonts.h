#pragma once
// The fonts a fake outline editor holds, and the script that serves them
// over the link: font count (8), string and number properties (13, 15),
// glyph count (17), glyphs by index (2), a glyph by name (4) and the code
// map (21). Glyphs are sent in the records the editor sends.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "outline/bridge/KVClient.h"
#include "outline/bridge/KVLinkCommands.h"
#include "outline/bridge/KVLinkGlyph.h"
#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "tests/common/FakeKeroviaEditor.h"

struct FakeKeroviaFont
{
    std::map<int32_t, std::string> strings;
    std::map<int32_t, int32_t> numbers;
    std::vector<std::unique_ptr<GLYPH>> glyphs; // a null glyph is sent as an empty slot
};

struct FakeKeroviaFonts
{
    std::vector<FakeKeroviaFont> fonts;
    // Command codes answered with a refusal (status 0).
    std::vector<int32_t> refused;

    static void WriteGlyph(const GLYPH* glyph, KVRequest& r)
    {
        if (!glyph)
        {
            r.Int16(0);
            for (int i = 0; i < 4; ++i)
                r.Int16(0);
            return;
        }
        r.Int16(static_cast<int16_t>(glyph->masters));
        BYTESTREAM s;
        s.InitAlloc(4096);
        s.growable = 1;
        glyph->Write(s);
        r.Int32(s.Tell());
        r.Bytes(s.start, static_cast<size_t>(s.Tell()));
        r.Int32(0);
        const size_t masters = static_cast<size_t>(glyph->masters);
        const size_t keys = glyph->keyedValues ? glyph->keys.size() : 0;
        r.Int16(static_cast<int16_t>(keys));
        for (size_t k = 0; k < keys; ++k)
        {
            r.Int16(static_cast<int16_t>(glyph->keys[k]));
            for (size_t m = 0; m < masters; ++m)
                r.Int16((*glyph->keyedValues)[k * masters + m]);
        }
        r.Int16(static_cast<int16_t>(glyph->GetUnicodeCount()));
        for (int32_t i = 0; i < glyph->GetUnicodeCount(); ++i)
            r.Int16(static_cast<int16_t>(glyph->GetUnicode(i)));
        // No box: the receiver measures the outline.
        for (int i = 0; i < 4; ++i)
            r.Int16(0);
    }

    std::vector<uint8_t> Answer(const std::vector<uint8_t>& request) const
    {
        KVReply in(request);
        const int32_t code = in.Int32();
        for (int32_t r : refused)
            if (r == code)
                return {0, 0, 0, 0};
        if (code == 8)
            return FakeKeroviaEditor::Ok([&](KVRequest& r) { r.Int32(static_cast<int32_t>(fonts.size())); });
        const int32_t f = in.Int32();
        if (f < 0 || static_cast<size_t>(f) >= fonts.size())
            return {0, 0, 0, 0};
        const FakeKeroviaFont& font = fonts[static_cast<size_t>(f)];
        switch (code)
        {
        case 13: {
            const int32_t id = in.Int32();
            auto it = font.strings.find(id);
            return FakeKeroviaEditor::Ok([&](KVRequest& r) { r.String(it == font.strings.end() ? "" : it->second); });
        }
        case 15: {
            const int32_t id = in.Int32();
            auto it = font.numbers.find(id);
            if (it == font.numbers.end())
                return {0, 0, 0, 0};
            return FakeKeroviaEditor::Ok([&](KVRequest& r) { r.Int32(it->second); });
        }
        case 17:
            return FakeKeroviaEditor::Ok([&](KVRequest& r) { r.Int32(static_cast<int32_t>(font.glyphs.size())); });
        case 2: {
            const int32_t count = in.Int32();
            in.Int32(); // units
            return FakeKeroviaEditor::Ok([&](KVRequest& r) {
                for (int32_t i = 0; i < count; ++i)
                {
                    const int32_t index = in.Int32();
                    WriteGlyph(index >= 0 && static_cast<size_t>(index) < font.glyphs.size()
                                   ? font.glyphs[static_cast<size_t>(index)].get()
                                   : nullptr,
                               r);
                }
            });
        }
        case 4: {
            in.Int32();
            const std::string name = in.String(255);
            int32_t found = -1;
            for (size_t i = 0; i < font.glyphs.size(); ++i)
                if (font.glyphs[i] && font.glyphs[i]->name && name == font.glyphs[i]->name)
                    found = static_cast<int32_t>(i);
            return FakeKeroviaEditor::Ok([&](KVRequest& r) { r.Int32(found); });
        }
        case 21:
            return FakeKeroviaEditor::Ok([&](KVRequest& r) {
                for (size_t i = 0; i < font.glyphs.size(); ++i)
                    if (const GLYPH* g = font.glyphs[i].get())
                        for (int32_t u = 0; u < g->GetUnicodeCount(); ++u)
                            if (g->GetUnicode(u) > 0 && g->GetUnicode(u) < 0xFFFF)
                            {
                                r.Int16(static_cast<int16_t>(g->GetUnicode(u)));
                                r.Int32(static_cast<int32_t>(i));
                            }
                r.Int16(-1);
            });
        default: return {0, 0, 0, 0};
        }
    }
};

// A glyph of a hundred bars 40 units wide and 32 em-heights tall (at 1000
// units per em), every other one leaning the other way so that they cross:
// few points, but every row of its picture crowded with edges that change
// places row by row. `unicode` 0 for none.
inline std::unique_ptr<GLYPH> CrossingBarsGlyph(const std::string& name, int32_t unicode = 0)
{
    auto g = std::make_unique<GLYPH>(1);
    KVLinkGlyph handle;
    handle.glyph = g.get();
    for (int32_t i = 0; i < 100; ++i)
    {
        const int32_t x = i * 300, low = i % 2 == 0 ? -16000 : 16000;
        KVLinkAddMoveNode(&handle, KVPackPoint(x, low));
        KVLinkAddLineNode(&handle, KVPackPoint(30000 - x, -low));
        KVLinkAddLineNode(&handle, KVPackPoint(30040 - x, -low));
        KVLinkAddLineNode(&handle, KVPackPoint(x + 40, low));
    }
    handle.glyph = nullptr;
    g->SetName(name.c_str(), 1);
    if (unicode)
        g->AddUnicode(unicode);
    g->advances[0].x = 500;
    return g;
}
