// Fuzz target of the replies of the outline editor's link: the bytes answer
// every command of a link (outline retrieval included), are read as a run
// of glyph records, and as one engine record into a glyph handle whose parts
// are then read back, without a crash, a hang or a read past the end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/KVClient.h"
#include "outline/bridge/KVLinkCommands.h"
#include "outline/bridge/KVLinkGlyph.h"
#include "outline/engine/GLYPH.h"

// Three independent passes over the same input: a run of glyph records, one record through a
// handle, then a whole link session. Statuses steer the flow or are dropped, since an error is a
// fair answer to arbitrary bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    {
        KVReply reply(bytes);
        // Stops after 64 records, on a failed read, or when a read consumed nothing, as the next
        // one would then start at the same place.
        for (int i = 0; i < 64 && reply.Remaining() > 0; ++i)
        {
            GLYPH* glyph = nullptr;
            int16_t box[4];
            const size_t before = reply.Remaining();
            if (ReadLinkGlyph(reply, &glyph, box) != 0 || reply.Remaining() == before)
                break;
            delete glyph;
        }
    }
    // The upper bound of 16,777,216 bytes keeps the cast to int32_t below exact.
    if (!bytes.empty() && bytes.size() < (1u << 24))
    {
        KVLinkGlyph* handle = nullptr;
        if (KVLinkNewGlyph(&handle) == 0)
        {
            if (KVLinkReadGlyphRecord(handle, bytes.data(), static_cast<int32_t>(bytes.size())) == 0)
            {
                KVNodeRecord node;
                // The first nonzero status ends the walk. The call comes before the test of i, so
                // index 4096 is still asked for, but nothing after it.
                for (int32_t i = 0; KVLinkGetNode(handle, i, &node) == 0 && i < 4096; ++i)
                {
                }
                // Starting at zero means a count call that fails without writing leaves the
                // component loop with no passes.
                int32_t n = 0, key = 0;
                int16_t value = 0;
                KVComponentRecord component;
                (void)KVLinkGetComponentCount(handle, &n);
                for (int32_t i = 0; i < n && i < 256; ++i)
                    (void)KVLinkGetComponent(handle, i, &component);
                (void)KVLinkGetKeyedValueCount(handle, &n);
                for (int32_t i = 0; i < n && i < 256; ++i)
                    (void)KVLinkGetKeyedValue(handle, i, &key, &value);
                uint16_t count = 0, unicodes[64];
                (void)KVLinkGetUnicodeList(handle, 64, &count, unicodes);
                KVImageRecord image;
                (void)KVLinkGetGlyphImage(handle, &image);
                int16_t box[4];
                (void)KVLinkGetGlyphBox(handle, box);
                COutlineContour contour;
                (void)KVLinkGlyphToContour(handle, 1000, &contour);
                int32_t size = 0;
                // The buffer has exactly the reported size, so a writer that produced more than it
                // announced would run past the allocation.
                if (KVLinkGlyphRecordSize(handle, &size) == 0 && size > 0)
                {
                    std::vector<uint8_t> again(static_cast<size_t>(size));
                    (void)KVLinkWriteGlyphRecord(handle, again.data(), size);
                }
            }
            KVLinkFreeGlyph(handle);
        }
    }
    // The request is ignored: every command gets the whole input as its reply, from the first
    // byte. The lambda holds bytes by reference, so it must be uninstalled before bytes goes out
    // of scope.
    KVSetLoopback([&bytes](const std::vector<uint8_t>&, std::vector<uint8_t>& reply) {
        reply = bytes;
        return true;
    });
    KVLinkHandle* link = nullptr;
    if (KVLinkOpen(0, nullptr, 0, &link) == 0)
    {
        int32_t value = 0;
        char text[64];
        uint8_t flag = 0;
        (void)KVLinkGetFontCount(link, &value);
        (void)KVLinkNewFont(link, &value);
        (void)KVLinkGetNumberProperty(link, 0, 38, 0, &value);
        (void)KVLinkGetStringProperty(link, 0, 2, 0, sizeof text, text);
        (void)KVLinkCanReplace(link, &flag);
        KVGlyphList* list = nullptr;
        if (KVLinkNewGlyphList(&list) == 0)
        {
            for (int i = 0; i < 2; ++i)
            {
                KVLinkGlyph* glyph = nullptr;
                if (KVLinkNewGlyph(&glyph) == 0)
                    KVLinkAppendGlyph(list, glyph);
            }
            (void)KVLinkPutGlyphs(link, 0, list, 0, 1, 1000);
            std::vector<int32_t> indexes;
            (void)KVLinkReplaceGlyphs(link, 0, 1, list, 0, 1, 1000, &indexes);
            // Both calls take the list, so the one that deletes it has to come last.
            KVLinkFreeGlyphList(list);
            KVLinkDeleteList(list);
        }
        const uint8_t block[4] = {1, 2, 3, 4};
        (void)KVLinkSendBlock(link, -1, 0, 1, 4, block, &value);
        const int32_t wanted[3] = {0, 1, 2};
        std::vector<KVLinkGlyph*> got;
        (void)KVLinkGetGlyphs(link, 0, wanted, 3, 1000, got);
        // Entries can be null, so each is tested before it is freed.
        for (KVLinkGlyph* g : got)
            if (g)
                KVLinkFreeGlyph(g);
        // 0x41 appears twice to cover a repeated code, and 0xC1 lies outside ASCII. The outline
        // request below reuses these codes.
        const uint16_t codes[3] = {0x41, 0x41, 0xC1};
        int32_t mapped[3];
        (void)KVLinkMapCodes(link, 0, 3, codes, mapped);
        COutlinesArray contours;
        std::vector<int32_t> advances;
        (void)KVLinkGetOutlines(link, 0, 1000, codes, 3, contours, advances);
        std::vector<GLYPH*> all;
        (void)KVLinkGetAllGlyphs(link, 0, all, nullptr);
        // At most eight glyphs are converted, yet the whole array is freed afterwards.
        for (int32_t i = 0; i < static_cast<int32_t>(all.size()) && i < 8; ++i)
        {
            COutlineContour contour;
            (void)KVLinkArrayGlyphToContour(all, i, 1000, contour);
        }
        KVLinkFreeGlyphArray(all);
    }
    // Tested outside the success branch, so a link set by a failed open is closed too.
    if (link)
        KVLinkClose(link);
    // The loopback outlives this call, and a fuzzer calls the function repeatedly in one process.
    KVSetLoopback(nullptr);
    return 0;
}
