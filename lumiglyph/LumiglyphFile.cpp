#include "lumiglyph/LumiglyphFile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/Rounding.h"
#include "lumiglyph/LgModel.h"
#include "lumiglyph/xml/XmlError.h"
#include "lumiglyph/xml/XmlInputBuffer.h"
#include "lumiglyph/xml/XmlReader.h"
#include "lumiglyph/xml/XmlStreams.h"
#include "lumiglyph/xml/XmlWriter.h"
#include "pixmap/CPixMap.h"

namespace {

constexpr const char* kStageLetters[5] = {" ", "d", "a", "b", "r"};

// The managers of one read or write, registered with the document.
struct Managers
{
    lgPhotoGlyphManager photo;
    lgKerningPairManager kerning;
    lgUnicodeMapManager unicode;
    int photoIndex = -1;

    explicit Managers(lgDocument& document)
    {
        photoIndex = document.AddGlyphManager("photo", &photo);
        document.AddDataManager("kerning_pair", &kerning);
        document.AddDataManager("map_unicode", &unicode);
    }
};

// The glyph's bitmap as a 32-bit picture of its own box. Pictures of 2 to 8
// bits become black ink whose opacity is the darkness; white is transparent.
lgPicture GlyphPicture(const CBmpFont& font, CGlyph& glyph)
{
    CPixMap work;
    font.SetupPixMap(work);
    glyph.GetPixMap(work, false);
    lgPicture p;
    const PixRect b = work.Bounds();
    p.width = b.right - b.left;
    p.height = b.bottom - b.top;
    p.pixels.assign(size_t(p.width) * size_t(p.height) * 4, 0);
    const int depth = glyph.GetDepth();
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            RGBAColor c = work.GetPixelColor(b.left + x, b.top + y);
            if (depth != 32) {
                const bool white = c.Red() == 255 && c.Green() == 255 && c.Blue() == 255;
                c = white ? RGBAColor(0x00FFFFFFu) : RGBAColor(RGBAColor::Make(255u - c.Blue(), 0, 0, 0));
            }
            uint8_t* px = &p.pixels[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
            px[0] = c.Blue(), px[1] = c.Green(), px[2] = c.Red(), px[3] = c.Alpha();
        }
    work.Clear();
    return p;
}

// The first record of the id, else a new one (records found by id).
lgGlyphRecord& RecordFor(lgDocument& doc, std::map<std::string, size_t>& index, const std::string& id)
{
    auto [it, added] = index.try_emplace(id, doc.glyphs.size());
    if (added) {
        doc.glyphs.emplace_back();
        doc.glyphs.back().id = id;
    }
    return doc.glyphs[it->second];
}

void AddGlyphImages(lgDocument& doc, std::map<std::string, size_t>& index, Managers& m, int k, const CBmpFont& font)
{
    const int16_t ppm = font.GetDimensions().GetPixelSize(false);
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i) {
        CGlyph* glyph = font.GetGlyph(i);
        if (!glyph)
            continue;
        auto shape = std::make_unique<lgPhotoGlyph>(m.photo);
        shape->ppm = ppm;
        shape->deltaX = glyph->GetAdvance();
        if (glyph->HasBitmap()) {
            lgPhotoImage picture;
            picture.pixels = GlyphPicture(font, *glyph);
            picture.id = std::to_string(m.photo.images.size()) + ".png";
            m.photo.images.push_back(std::move(picture));
            shape->image = static_cast<int32_t>(m.photo.images.size() - 1);
            shape->bboxX = glyph->GetXOffset();
            shape->bboxY = glyph->GetYOffset();
            shape->bboxWidth = glyph->GetWidth();
            shape->bboxHeight = glyph->GetHeight();
            shape->baseX = -glyph->GetXOffset();
            shape->baseY = glyph->GetYOffset() + glyph->GetHeight();
        }
        lgGlyphRecord& record = RecordFor(doc, index, glyph->GetDisplayName(i));
        lgGlyphImage image;
        image.id = "v" + std::to_string(k - 1);
        image.type = m.photoIndex;
        image.shape = std::move(shape);
        record.images.push_back(std::move(image));
    }
}

void AddKerningPairs(int32_t upm, const CBmpFont& font, std::vector<std::unique_ptr<lgDataObject>>& pairs,
                     std::map<std::pair<std::string, std::string>, lgKerningPair*>& byNames)
{
    const int16_t ppm = font.GetDimensions().GetPixelSize(false);
    if (ppm == 0)
        return;
    for (const CKerningPairs& rec : font.GetGlyphs().GetKerningList().Records()) {
        CGlyph* left = font.GetGlyph(rec.left);
        if (!left)
            continue;
        const std::string leftName = left->GetDisplayName(rec.left);
        for (const SKerningListRecord& p : rec.pairs) {
            CGlyph* right = font.GetGlyph(p.right);
            if (!right)
                continue;
            const std::string rightName = right->GetDisplayName(p.right);
            const int32_t value = static_cast<int32_t>(int64_t(p.value) * upm / ppm);
            lgKerningPair*& found = byNames[{leftName, rightName}];
            if (found) {
                found->x = (found->x + value) / 2;
            } else {
                auto k = std::make_unique<lgKerningPair>();
                k->left = leftName;
                k->right = rightName;
                k->x = value;
                found = k.get();
                pairs.push_back(std::move(k));
            }
        }
    }
}

void AddText(lgDataItemList& list, const char* name, const std::string& value)
{
    list.emplace_back();
    list.back().SetText(name, value);
}

void AddInt(lgDataItemList& list, const char* name, int32_t value)
{
    list.emplace_back();
    list.back().SetInt(name, value);
}

std::string TextOf(const lgDocument& d, const char* name)
{
    const lgDataItem* i = FindItem(d.header, name);
    std::string t = i ? i->GetText() : std::string();
    return t.size() > 255 ? t.substr(0, 255) : t;
}

int32_t IntOf(const lgDocument& d, const char* name)
{
    const lgDataItem* i = FindItem(d.header, name);
    return i ? i->GetInt() : 0;
}

const std::vector<std::unique_ptr<lgDataObject>>* ObjectsOf(const lgDocument& d, const char* name)
{
    const lgDataItem* i = FindItem(d.globals, name);
    return i && i->type == kLgObject && i->isArray ? &i->objects : nullptr;
}

// The photo image of a record that a kerning pair names: the image of that
// id, or without an id the record's image of this size.
const lgPhotoGlyph* PhotoOf(const lgGlyphRecord& r, int photoIndex, const std::string& imageId, int32_t ppm)
{
    for (const auto& img : r.images) {
        if (img.type != photoIndex || !img.shape)
            continue;
        const auto* s = static_cast<const lgPhotoGlyph*>(img.shape.get());
        if (imageId.empty() ? s->ppm == ppm : img.id == imageId)
            return s;
    }
    return nullptr;
}

void ApplyHeader(const lgDocument& d, CBmpFont& font, int32_t ppm, int32_t upm)
{
    font.SetDepth(32);
    font.SetDefaultColorTable();
    CStyleInfo& style = font.GetStyle();
    style.FONT_NAME = TextOf(d, "face_name");
    style.FACE_NAME = TextOf(d, "full_name");
    style.ADD_STYLE_NAME = TextOf(d, "style");
    style.WEIGHT_NAME = style.ADD_STYLE_NAME;
    style.VERSION = TextOf(d, "version");
    if (style.VERSION.empty())
        style.VERSION = "Version " + std::to_string(IntOf(d, "ver_hi")) + "." + std::to_string(IntOf(d, "ver_lo"));
    CFontDimensions& dim = font.GetDimensions();
    if (upm == ppm || upm <= 0) {
        dim.SetResolution(72, 72);
        dim.SetPixelSize(static_cast<int16_t>(ppm), 0);
    } else {
        const int32_t r = std::max(1, RoundHalfDownToInt(double(ppm) * 72.0 / upm));
        dim.SetResolution(static_cast<int16_t>(r), static_cast<int16_t>(r));
        dim.SetPointSize(static_cast<int16_t>(upm), 0);
        dim.SetPixelSize(static_cast<int16_t>(ppm), -1);
    }
    int32_t a = IntOf(d, "ascender"), de = IntOf(d, "descender"), in = IntOf(d, "internal_leading"),
            ex = IntOf(d, "external_leading");
    if (upm > 0) {
        a = static_cast<int32_t>(int64_t(a) * ppm / upm);
        de = static_cast<int32_t>(int64_t(de) * ppm / upm);
        in = static_cast<int32_t>(int64_t(in) * ppm / upm);
        ex = static_cast<int32_t>(int64_t(ex) * ppm / upm);
    }
    dim.FONT_ASCENT = a - in;
    dim.FONT_DESCENT = de;
    dim.LEADING = ex;
}

} // namespace

bool LooksLikeLumiglyph(const uint8_t* data, size_t size)
{
    size_t n = std::min<size_t>(size, 10000);
    if (n <= 2)
        return false;
    --n;  // the last byte read stands for the terminating zero
    const size_t zero = std::find(data, data + n, uint8_t(0)) - data;
    static const char kKey[] = "LmG version=";
    const uint8_t* end = data + zero;
    return std::search(data, end, kKey, kKey + sizeof kKey - 1) != end;
}

std::vector<uint8_t> WriteLumiglyph(const std::vector<const CBmpFont*>& fonts, const SLumiglyphHeader& h)
{
    lgDocument doc;
    Managers m(doc);
    // Metrics of the font with the most glyphs.
    const CBmpFont* reference = nullptr;
    for (const CBmpFont* f : fonts)
        if (!reference || f->GetGlyphCount() > reference->GetGlyphCount())
            reference = f;
    int32_t ascender = 0, descender = 0, internal = 0, external = 0, upm = 0;
    if (reference && reference->GetGlyphCount() > 0) {
        const CFontDimensions& dim = reference->GetDimensions();
        const int32_t ppm = static_cast<int16_t>(dim.GetPixelSize(false));
        const int32_t pts = static_cast<int16_t>(dim.pointSize);
        if (ppm != 0) {
            const SGlyphRect box = reference->GetBoundsRect();
            const int32_t asc = std::max<int32_t>(-box.top, dim.FONT_ASCENT);
            ascender = asc * pts / ppm;
            descender = dim.FONT_DESCENT * pts / ppm;
            internal = (asc - dim.FONT_ASCENT) * pts / ppm;
            external = dim.LEADING * pts / ppm;
        }
        upm = pts;
    }
    AddText(doc.header, "version", h.version);
    if (h.verHi != 0 || h.verLo != 0) {
        AddInt(doc.header, "ver_lo", h.verLo);
        AddInt(doc.header, "ver_hi", h.verHi);
        if (h.verFix != 0)
            AddInt(doc.header, "ver_fix", h.verFix);
        if (h.stage != 4 || h.stageNumber != 0) {
            doc.header.emplace_back();
            doc.header.back().SetString("ver_stage", kStageLetters[std::clamp(h.stage, 0, 4)]);
            AddInt(doc.header, "ver_stagenum", h.stageNumber);
        }
    }
    AddText(doc.header, "family", h.family);
    if (!h.faceName.empty())
        AddText(doc.header, "face_name", h.faceName);
    AddText(doc.header, "full_name", h.fullName.empty() ? h.family : h.fullName);
    if (!h.copyright.empty())
        AddText(doc.header, "copyright", h.copyright);
    if (!h.source.empty())
        AddText(doc.header, "source", h.source);
    if (!h.notice.empty())
        AddText(doc.header, "notice", h.notice);
    if (!h.shortVersion.empty())
        AddText(doc.header, "short_version", h.shortVersion);
    AddText(doc.header, "codepage", h.codePage);
    if (!h.style.empty())
        AddText(doc.header, "style", h.style);
    AddInt(doc.header, "ascender", ascender);
    AddInt(doc.header, "descender", descender);
    if (internal != 0)
        AddInt(doc.header, "internal_leading", internal);
    if (external != 0)
        AddInt(doc.header, "external_leading", external);
    AddInt(doc.header, "upm", upm);

    // Unicode values of named glyphs, by name, over every size.
    std::map<std::string, std::vector<uint16_t>> byName;
    for (const CBmpFont* f : fonts)
        for (int32_t i = 0; i < f->GetGlyphCount(); ++i) {
            const CGlyph* g = f->GetGlyph(i);
            if (!g || g->GetUnicodeCount() == 0)
                continue;
            const std::string name = g->GetName();
            if (name.empty())
                continue;
            auto& values = byName[name];
            for (int32_t u = 0; u < g->GetUnicodeCount(); ++u)
                if (std::find(values.begin(), values.end(), g->GetUnicodeAt(u)) == values.end())
                    values.push_back(g->GetUnicodeAt(u));
        }
    std::vector<std::unique_ptr<lgDataObject>> maps;
    for (const auto& [name, values] : byName)
        for (uint16_t v : values) {
            auto map = std::make_unique<lgUnicodeMap>();
            map->id = name;
            map->unc = v;
            maps.push_back(std::move(map));
        }
    if (!maps.empty()) {
        doc.globals.emplace_back();
        doc.globals.back().SetObjects("unicode_mapping", std::move(maps));
    }
    std::vector<std::unique_ptr<lgDataObject>> pairs;
    std::map<std::string, size_t> records;
    std::map<std::pair<std::string, std::string>, lgKerningPair*> pairsByNames;
    for (size_t k = 0; k < fonts.size(); ++k) {
        AddGlyphImages(doc, records, m, static_cast<int>(k + 1), *fonts[k]);
        AddKerningPairs(upm, *fonts[k], pairs, pairsByNames);
    }
    if (!pairs.empty()) {
        doc.globals.emplace_back();
        doc.globals.back().SetObjects("kerning", std::move(pairs));
    }
    MemoryOutputStream out;
    XmlWriter writer(out);
    writer.WriteDeclaration();
    doc.WriteXml(writer);
    return out.Bytes();
}

bool ReadLumiglyph(const uint8_t* data, size_t size, SLumiglyphHeader& h,
                   std::vector<std::unique_ptr<CBmpFont>>& fonts, std::string& error)
{
    fonts.clear();
    lgDocument doc;
    Managers m(doc);
    try {
        MemoryInputStream in(data, size);
        XmlInputBuffer buffer(in);
        XmlReader reader(buffer);
        doc.ReadXml(reader);
    } catch (const lg::error& e) {
        error = "not a readable Lumiglyph file (error " + std::to_string(e.code) + ")";
        return false;
    } catch (int e) {
        error = "not a readable Lumiglyph file (error " + std::to_string(e) + ")";
        return false;
    }
    // The photo images of each size, in document order; the records by id.
    std::map<int32_t, std::vector<std::pair<const lgGlyphRecord*, const lgPhotoGlyph*>>> sizes;
    std::map<std::string, const lgGlyphRecord*> recordsById;
    for (const auto& r : doc.glyphs) {
        recordsById.try_emplace(r.id, &r);
        for (const auto& img : r.images)
            if (img.type == m.photoIndex && img.shape) {
                const auto* s = static_cast<const lgPhotoGlyph*>(img.shape.get());
                sizes[s->ppm].emplace_back(&r, s);
            }
    }
    std::multimap<std::string, uint32_t> unicodes;

    h.fullName = TextOf(doc, "full_name");
    h.version = TextOf(doc, "version");
    h.verHi = IntOf(doc, "ver_hi");
    h.verLo = IntOf(doc, "ver_lo");
    h.verFix = IntOf(doc, "ver_fix");
    const std::string stage = TextOf(doc, "ver_stage");
    if (!stage.empty()) {
        for (int s = 1; s <= 4; ++s)
            if (stage == kStageLetters[s])
                h.stage = s;
        h.stageNumber = IntOf(doc, "ver_stagenum");
    }
    h.family = TextOf(doc, "family");
    h.codePage = TextOf(doc, "codepage");
    h.copyright = TextOf(doc, "copyright");
    h.source = TextOf(doc, "source");
    h.notice = TextOf(doc, "notice");
    h.shortVersion = TextOf(doc, "short_version");
    h.faceName = TextOf(doc, "face_name");
    h.style = TextOf(doc, "style");
    const int32_t upm = IntOf(doc, "upm");
    if (const auto* maps = ObjectsOf(doc, "unicode_mapping"))
        for (const auto& o : *maps)
            if (const auto* map = dynamic_cast<const lgUnicodeMap*>(o.get()))
                unicodes.emplace(map->id, static_cast<uint32_t>(map->unc));
    const auto* kerning = ObjectsOf(doc, "kerning");

    for (const auto& size : sizes) {
        const int32_t ppm = size.first;
        const auto& images = size.second;
        if (ppm <= 0 || ppm > 0x7FFF)
            continue;
        auto font = std::make_unique<CBmpFont>();
        font->GetNaming().FAMILY_NAME = h.family;
        font->GetNaming().COPYRIGHT = h.copyright;
        font->GetNaming().FOUNDRY = h.source;
        font->GetNaming().NOTICE = h.notice;
        if (!h.codePage.empty())
            font->GetNaming().SetCodePageByName(h.codePage.c_str(), false);  // unknown names give the default
        font->GetNaming().macFamilyId = 128;
        ApplyHeader(doc, *font, ppm, upm);
        for (const auto& [record, s] : images) {
                const lgGlyphRecord& r = *record;
                auto* glyph = new CGlyph(static_cast<uint16_t>(32));
                const lgPicture* picture = s->image >= 0 && size_t(s->image) < m.photo.images.size()
                                               ? &m.photo.images[size_t(s->image)].pixels
                                               : nullptr;
                if (picture && !picture->Empty() && s->bboxWidth > 0 && s->bboxHeight > 0 &&
                    s->bboxWidth <= 0x7FFF && s->bboxHeight <= 0x7FFF && std::abs(s->bboxX) <= 0x7FFF &&
                    std::abs(s->bboxY) <= 0x7FFF && std::abs(s->baseX) <= 0x7FFF && std::abs(s->baseY) <= 0x7FFF) {
                    // The glyph's box, y growing downwards from the baseline,
                    // cut to the part the picture covers.
                    const PixRect bounds{std::max(s->bboxX, -s->baseX), std::max(-(s->bboxY + s->bboxHeight), -s->baseY),
                                         std::min(s->bboxX + s->bboxWidth, picture->width - s->baseX),
                                         std::min(-s->bboxY, picture->height - s->baseY)};
                    if (bounds.right > bounds.left && bounds.bottom > bounds.top) {
                    CPixMap pix;
                    pix.Init(bounds, 32, 0, nullptr, nullptr, false);
                    for (int32_t y = bounds.top; y < bounds.bottom; ++y)
                        for (int32_t x = bounds.left; x < bounds.right; ++x) {
                            const int64_t px = int64_t(x) + s->baseX, py = int64_t(y) + s->baseY;
                            uint32_t v = 0x00FFFFFFu;
                            if (px >= 0 && py >= 0 && px < picture->width && py < picture->height) {
                                const uint8_t* p = &picture->pixels[(size_t(py) * size_t(picture->width) + size_t(px)) * 4];
                                v = RGBAColor::Make(p[3], p[2], p[1], p[0]);
                            }
                            pix.SetPixel(x, y, v);
                        }
                    glyph->SetBitmap(pix);
                    }
                }
                glyph->SetAdvance(*font, s->deltaX);
                glyph->SetName(r.id.c_str());
                for (auto [it, end] = unicodes.equal_range(r.id); it != end; ++it)
                    glyph->AddUnicode(it->second);
                font->AppendGlyph(glyph);
        }
        if (kerning)
            for (const auto& o : *kerning) {
                const auto* pair = dynamic_cast<const lgKerningPair*>(o.get());
                if (!pair)
                    continue;
                if (!pair->heights.empty()) {
                    bool holds = false;
                    for (const auto& range : pair->heights)
                        holds = holds || (range.first <= ppm && range.last >= ppm);
                    if (!holds)
                        continue;
                }
                auto find = [&](const std::string& id, const std::string& imageId) -> int32_t {
                    const auto r = recordsById.find(id);
                    if (r == recordsById.end())
                        return -1;
                    const lgPhotoGlyph* s = PhotoOf(*r->second, m.photoIndex, imageId, ppm);
                    if (!s || s->ppm != ppm)
                        return -1;
                    return font->FindGlyphByName(id.c_str(), true).glyph;
                };
                const int32_t left = find(pair->left, pair->leftImage);
                const int32_t right = find(pair->right, pair->rightImage);
                if (left < 0 || right < 0)
                    continue;
                const int32_t value = upm != 0 ? static_cast<int32_t>(int64_t(pair->x) * ppm / upm) : pair->x;
                font->GetGlyphs().SetKerning(left, right, value);
            }
        fonts.push_back(std::move(font));
    }
    return true;
}
