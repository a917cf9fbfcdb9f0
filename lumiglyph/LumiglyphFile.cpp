/*
 * Converts between bitmap fonts and Lumiglyph XML. Writing gathers all sizes into one document:
 * glyphs of one name share a record, every size adds a photo image to it, and the pictures go into
 * the document or to a list of PNG files. Reading parses the XML, loads pictures named by
 * reference from the document's folder, groups the photo images by size and builds one font for
 * each usable size. Kerning comes last in each font, as it needs the glyph indexes. Pixel totals,
 * kerning counts and number ranges are bounded on the way, and a failed read answers false with a
 * text.
 */
#include "lumiglyph/LumiglyphFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/Rounding.h"
#include "core/StURI.h"
#include "core/StatusViewer.h"
#include "lumiglyph/LgMime.h"
#include "lumiglyph/LgModel.h"
#include "lumiglyph/LgUri.h"
#include "lumiglyph/xml/XmlError.h"
#include "lumiglyph/xml/XmlInputBuffer.h"
#include "lumiglyph/xml/XmlReader.h"
#include "lumiglyph/xml/XmlStreams.h"
#include "lumiglyph/xml/XmlWriter.h"
#include "pixmap/CPixMap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Indexed by the header's stage, 0 to 4. The writer clamps the stage into this range; the reader
// compares letters from 1 on, so a blank or an unknown letter leaves the caller's stage as it was.
constexpr const char* kStageLetters[5] = {" ", "d", "a", "b", "r"};

// The managers of one read or write, registered with the document.
struct Managers
{
    // The document is given the addresses of these members, so a Managers object has to stay where
    // it was built for as long as that document is used.
    lgPhotoGlyphManager photo;
    lgKerningPairManager kerning;
    lgUnicodeMapManager unicode;
    // The number the document gives the photo manager. Images carry it as their type, and a shape
    // is cast to lgPhotoGlyph only after its type was compared with it.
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
lgPicture GlyphPicture(const CBmpFont& font, CGlyph& glyph, PixRect* bounds = nullptr)
{
    CPixMap work;
    font.SetupPixMap(work);
    glyph.GetPixMap(work, false);
    lgPicture p;
    const PixRect b = work.Bounds();
    // The picture itself starts at 0, 0, so callers that place it in a larger one need the box to
    // know where it lies relative to the glyph's origin.
    if (bounds)
        *bounds = b;
    p.width = b.right - b.left;
    p.height = b.bottom - b.top;
    p.pixels.assign(size_t(p.width) * size_t(p.height) * 4, 0);
    const int depth = glyph.GetDepth();
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            RGBAColor c = work.GetPixelColor(b.left + x, b.top + y);
            if (depth != 32) {
                // The blue channel alone gives the darkness: blue 0 becomes alpha 255, blue 128
                // becomes alpha 127. White is handled apart so that its colour stays white under
                // alpha 0 instead of turning black.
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
    // An entry already there is left alone. A new one holds the number of records before the
    // append, which is the place the new record gets. The map keeps indexes because they stay
    // right however the container grows.
    auto [it, added] = index.try_emplace(id, doc.glyphs.size());
    if (added) {
        doc.glyphs.emplace_back();
        doc.glyphs.back().id = id;
    }
    return doc.glyphs[it->second];
}

// The glyph image of font k for glyph i, in the record of the glyph's name.
void AddImageToRecord(lgDocument& doc, std::map<std::string, size_t>& index, const Managers& m, int k,
                      const CGlyph& glyph, int32_t i, std::unique_ptr<lgPhotoGlyph> shape)
{
    lgGlyphRecord& record = RecordFor(doc, index, glyph.GetDisplayName(i));
    lgGlyphImage image;
    // Fonts are counted from 1 here, so images of the first font are called "v0" and those of the
    // second "v1".
    image.id = "v" + std::to_string(k - 1);
    image.type = m.photoIndex;
    image.shape = std::move(shape);
    record.images.push_back(std::move(image));
}

// Where the pictures of one write go.
struct PictureTarget
{
    // Held by reference, so the options have to outlive the target; WriteLumiglyph uses both
    // within one call.
    const SLumiglyphOptions& options;
    std::string baseName;
    bool severalFonts = false;
    // May be null when the pictures are embedded. A picture meant for a file then makes AddPicture
    // throw.
    std::vector<SLumiglyphPictureFile>* files = nullptr;
    StatusViewer* progress = nullptr;
};

// Digits of the glyph count, for the zero-padded index of a picture name.
int IndexDigits(int32_t count)
{
    // Zero and all one-digit counts give 1; 10 gives 2 and 250 gives 3.
    int d = 1;
    for (int32_t n = count; n >= 10; n /= 10)
        ++d;
    return d;
}

// The name of a picture stored beside the file, escaped as a reference.
std::string PictureFileName(const PictureTarget& t, int32_t index, int32_t count, int32_t ppm, const CGlyph& glyph)
{
    std::string number = std::to_string(index);
    // Among 250 glyphs, index 7 becomes "007". The max keeps the count of zeros from going
    // negative, which would wrap when cast to size_t.
    number.insert(0, size_t(std::max<int>(0, IndexDigits(count) - int(number.size()))), '0');
    std::string name = t.baseName + "-Imgs\\" + number + "-";
    // The size tells apart the pictures that the same glyph has in different fonts: index 7 at 24
    // ppm then contributes "007-24-" before the glyph's own file name.
    if (t.severalFonts)
        name += std::to_string(ppm) + "-";
    name += glyph.GetFileName(false) + ".png";
    return EscapeURIText(name, 260, kURIClassPlain);
}

// A transparent white picture, within what the reader takes.
lgPicture BlankPicture(int64_t width, int64_t height)
{
    // The arguments have 64 bits so that differences of rectangle edges arrive here without
    // overflow. Once the check has passed, neither side can exceed kLgMaxPicturePixels, so the
    // casts to 32 bits below lose nothing.
    if (width <= 0 || height <= 0 || width * height > kLgMaxPicturePixels)
        throw lg::error(kLgErrTooLarge);
    lgPicture p;
    p.width = static_cast<int32_t>(width);
    p.height = static_cast<int32_t>(height);
    p.pixels.resize(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < p.pixels.size(); i += 4)
        p.pixels[i] = p.pixels[i + 1] = p.pixels[i + 2] = 255, p.pixels[i + 3] = 0;
    return p;
}

// Copies from into to with its corner at (x, y); what falls outside is left out.
void Blit(const lgPicture& from, lgPicture& to, int32_t x, int32_t y)
{
    // Starts at the first row that lands inside the target: with y = -3 that is row 3. Pixels are
    // replaced and not blended, so where two pictures overlap the later one wins, its transparent
    // pixels included.
    for (int32_t r = std::max(0, -y); r < from.height && r + y < to.height; ++r)
        for (int32_t c = std::max(0, -x); c < from.width && c + x < to.width; ++c)
            std::memcpy(&to.pixels[(size_t(r + y) * size_t(to.width) + size_t(c + x)) * 4],
                        &from.pixels[(size_t(r) * size_t(from.width) + size_t(c)) * 4], 4);
}

// The glyph's picture inside rect (y growing downwards from the baseline),
// transparent around the glyph.
lgPicture CroppedPicture(const CBmpFont& font, CGlyph& glyph, const SGlyphRect& rect)
{
    lgPicture p = BlankPicture(int64_t(rect.right) - rect.left, int64_t(rect.bottom) - rect.top);
    PixRect g;
    const lgPicture own = GlyphPicture(font, glyph, &g);
    // Both boxes are measured from the glyph's origin, so their difference is the place in the
    // picture: a glyph starting at 1 in a rectangle starting at -2 goes to column 3.
    Blit(own, p, g.left - rect.left, g.top - rect.top);
    return p;
}

// A new photo shape of the glyph at this size, without a picture yet.
std::unique_ptr<lgPhotoGlyph> NewShape(Managers& m, int16_t ppm, const CGlyph& glyph)
{
    auto shape = std::make_unique<lgPhotoGlyph>(m.photo);
    // The reader groups images into fonts by this value, so it has to be the size of the font the
    // glyph comes from.
    shape->ppm = ppm;
    shape->deltaX = glyph.GetAdvance();
    return shape;
}

// Adds a picture to the photo manager under its id: its pixels stay inside
// the document when embedded, else its PNG goes to the files beside it.
// Answers its index.
int32_t AddPicture(Managers& m, const PictureTarget& target, lgPicture pixels, const std::string& id)
{
    lgPhotoImage picture;
    picture.embedded = target.options.embedded == 1;
    // For a picture beside the file, the id in the document and the path handed to the caller are
    // the same string; that is how the reader finds the file again.
    picture.id = id;
    if (picture.embedded) {
        picture.pixels = std::move(pixels);
    } else {
        SLumiglyphPictureFile file;
        file.path = id;
        // A missing file list counts as a failed write, because the document would otherwise name
        // a picture that nobody stores.
        if (!target.files || !WritePngToMemory(pixels, file.png))
            throw lg::error(kLgErrPictureWrite);
        target.files->push_back(std::move(file));
    }
    // Pictures are only ever appended during a write, so the index answered here stays right for
    // the shapes that keep it.
    m.photo.images.push_back(std::move(picture));
    return static_cast<int32_t>(m.photo.images.size() - 1);
}

// Adds one image for each glyph, with a picture of its own when the glyph has a bitmap. Two
// directions of y meet here: rectangles count downwards from the baseline, while bboxY is the
// bottom edge counted upwards. baseX and baseY say where the glyph's origin lies inside the
// picture, counted from its top left corner.
void AddGlyphImages(lgDocument& doc, std::map<std::string, size_t>& index, Managers& m, int k, const CBmpFont& font,
                    const PictureTarget& target)
{
    const SLumiglyphOptions& o = target.options;
    const bool embedded = o.embedded == 1;
    const int16_t ppm = font.GetDimensions().GetPixelSize(false);
    // Pictures beside the file cover a crop rectangle grown by the extra space.
    const bool crop = !embedded && !(o.bbx == 1 && o.extraSpace == 0);
    // A percentage of the size: 25 ppm with an extra space of 20 gives 5 pixels. They are split
    // into half = 2 and odd = 1, so left and top grow by 2, right and bottom by 3, and no pixel is
    // lost to the division.
    const int64_t extra = crop ? std::clamp<int64_t>(int64_t(ppm) * o.extraSpace / 100, 0, 0x7FFF) : 0;
    const int32_t half = static_cast<int32_t>(extra / 2), odd = static_cast<int32_t>(extra & 1);
    const SGlyphRect fontBounds = font.GetBoundsRect();
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i) {
        // Stepped before the null check, since the total of the progress was summed from the glyph
        // counts, empty places included.
        if (target.progress)
            target.progress->Step();
        CGlyph* glyph = font.GetGlyph(i);
        if (!glyph)
            continue;
        // Made for glyphs without a bitmap too, so that a space keeps its record and its advance.
        auto shape = NewShape(m, ppm, *glyph);
        if (glyph->HasBitmap()) {
            lgPicture picture;
            if (crop) {
                // With the font's box every picture of this size is equally large; otherwise each
                // has the size of its glyph plus the extra space.
                SGlyphRect r = o.bbx == 2 ? fontBounds : glyph->GetBoundsRect();
                r.left -= half, r.top -= half, r.right += half + odd, r.bottom += half + odd;
                picture = CroppedPicture(font, *glyph, r);
                // A rectangle from (-2, -9) to (8, 3) gives bboxX -2, bboxY -3, a box of 10 x 12
                // and the origin at (2, 9) in the picture.
                shape->bboxX = r.left;
                shape->bboxY = -r.bottom;
                shape->bboxWidth = r.right - r.left;
                shape->bboxHeight = r.bottom - r.top;
                shape->baseX = -r.left;
                shape->baseY = -r.top;
            } else {
                picture = GlyphPicture(font, *glyph);
                // Here the picture is exactly the glyph's box. With offsets 1 and -2 and a height
                // of 9 the origin is at (-1, 7): one pixel left of the picture and seven rows
                // below its top.
                shape->bboxX = glyph->GetXOffset();
                shape->bboxY = glyph->GetYOffset();
                shape->bboxWidth = glyph->GetWidth();
                shape->bboxHeight = glyph->GetHeight();
                shape->baseX = -glyph->GetXOffset();
                shape->baseY = glyph->GetYOffset() + glyph->GetHeight();
            }
            // A picture the reader would refuse is not written.
            if (int64_t(picture.width) * picture.height > kLgMaxPicturePixels)
                throw lg::error(kLgErrTooLarge);
            // Embedded pictures are numbered through the manager's list, which all fonts of the
            // write share, so the second font goes on counting where the first one stopped.
            const std::string id = embedded ? std::to_string(m.photo.images.size()) + ".png"
                                            : PictureFileName(target, i, font.GetGlyphCount(), ppm, *glyph);
            shape->image = AddPicture(m, target, std::move(picture), id);
        }
        AddImageToRecord(doc, index, m, k, *glyph, i, std::move(shape));
    }
}

// One picture for all glyphs of the font: a table of cells of the font's box
// ("Separated" 2) or the glyphs' own boxes packed in rows (3), with the
// spacing around every cell.
void AddCombinedImage(lgDocument& doc, std::map<std::string, size_t>& index, Managers& m, int k, const CBmpFont& font,
                      const PictureTarget& target)
{
    const SLumiglyphOptions& o = target.options;
    const bool embedded = o.embedded == 1;
    const int16_t ppm = font.GetDimensions().GetPixelSize(false);
    // Embedded pictures ignore the extra space option: 24 ppm gives 13 pixels. Beside the file it
    // is a percentage of the size, so 40 ppm with 10 gives 4.
    const int32_t spacing = embedded ? ppm / 2 + 1 : static_cast<int32_t>(std::clamp<int64_t>(int64_t(ppm) * o.extraSpace / 100, 0, 0x7FFF));
    const SGlyphRect cell = font.GetBoundsRect();
    const bool compact = o.separated == 3;
    // Placement of every glyph with a bitmap: its rectangle in the picture.
    struct Placed
    {
        int32_t glyph;
        PixRect own;     // its bounds (y growing downwards from the baseline)
        int32_t x, y;    // where its origin is in the picture
    };
    // Filled in glyph order, and the last loop relies on that: it walks this list and the glyphs
    // side by side without searching.
    std::vector<Placed> placed;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
        if (const CGlyph* g = font.GetGlyph(i); g && g->HasBitmap()) {
            const SGlyphRect b = g->GetBoundsRect();
            placed.push_back({i, PixRect{b.left, b.top, b.right, b.bottom}, 0, 0});
        }
    int64_t width = 0, height = 0;
    if (!placed.empty()) {
        const int64_t cellWidth = int64_t(cell.right) - cell.left, cellHeight = int64_t(cell.bottom) - cell.top;
        const int64_t columns = std::min<int64_t>(16, int64_t(placed.size()));
        // The width of a full row: one spacing at the left and one after every cell. Sixteen cells
        // 10 wide with a spacing of 2 give 16 * 12 + 2 = 194. The compact layout uses the same
        // limit for wrapping.
        const int64_t rowLimit = columns * (cellWidth + spacing) + spacing;
        int64_t x = spacing, y = spacing, rowHeight = 0;
        for (size_t n = 0; n < placed.size(); ++n) {
            Placed& p = placed[n];
            if (compact) {
                const int64_t w = int64_t(p.own.right) - p.own.left, h = int64_t(p.own.bottom) - p.own.top;
                // The first glyph of a row is placed without this test, so one wider than the
                // limit does not leave an empty row behind. The next row starts below the tallest
                // glyph of the one just ended.
                if (x > spacing && x + w + spacing > rowLimit) {
                    x = spacing;
                    y += rowHeight + spacing;
                    rowHeight = 0;
                }
                // What is stored is the place of the origin, not of the box's corner: a glyph
                // starting at -1 and put at column 13 has its origin at column 14. The clamp keeps
                // the cast within range; a picture grown too large is refused by BlankPicture
                // afterwards.
                p.x = static_cast<int32_t>(std::clamp<int64_t>(x - p.own.left, INT32_MIN, INT32_MAX));
                p.y = static_cast<int32_t>(std::clamp<int64_t>(y - p.own.top, INT32_MIN, INT32_MAX));
                x += w + spacing;
                rowHeight = std::max(rowHeight, h);
                // x already includes the spacing behind the glyph, so the widest row brings its
                // right margin with it.
                width = std::max(width, x);
                height = std::max(height, y + rowHeight + spacing);
            } else {
                // With 16 columns, the glyph numbered 17 goes to column 1 of row 1. Rows only grow
                // with n, so the height left by the last glyph is that of the whole table.
                const int64_t column = int64_t(n) % columns, row = int64_t(n) / columns;
                const int64_t left = spacing + column * (cellWidth + spacing), top = spacing + row * (cellHeight + spacing);
                // Measured from the font's box and not the glyph's, so the origin lies at the same
                // spot in every cell and the baselines of a row line up.
                p.x = static_cast<int32_t>(std::clamp<int64_t>(left - cell.left, INT32_MIN, INT32_MAX));
                p.y = static_cast<int32_t>(std::clamp<int64_t>(top - cell.top, INT32_MIN, INT32_MAX));
                width = rowLimit;
                height = top + cellHeight + spacing;
            }
        }
    }
    int32_t pictureIndex = -1;
    if (!placed.empty()) {
        // The placement above needed only the boxes, so a picture that is too large is refused
        // before any glyph is drawn.
        lgPicture picture = BlankPicture(width, height);
        for (const Placed& p : placed) {
            PixRect g;
            const lgPicture own = GlyphPicture(font, *font.GetGlyph(p.glyph), &g);
            // Adding the origin's place to the glyph's own offset gives the corner of its box in
            // the picture.
            Blit(own, picture, g.left + p.x, g.top + p.y);
        }
        const size_t n = m.photo.images.size();
        // The first picture has no number: embedded ones are called "img.png", "img1.png" and so
        // on, those beside the file take the base name in place of "img".
        const std::string suffix = (n == 0 ? std::string() : std::to_string(n)) + ".png";
        pictureIndex = AddPicture(m, target, std::move(picture),
                                  embedded ? "img" + suffix : EscapeURIText(target.baseName + suffix, 260, kURIClassPlain));
    }
    size_t next = 0;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i) {
        if (target.progress)
            target.progress->Step();
        CGlyph* glyph = font.GetGlyph(i);
        if (!glyph)
            continue;
        auto shape = NewShape(m, ppm, *glyph);
        // Glyphs without a bitmap are not in the list, so it advances only on a match. Every
        // placed glyph shares the one picture and differs from the others in its origin and box.
        if (next < placed.size() && placed[next].glyph == i) {
            const Placed& p = placed[next++];
            shape->image = pictureIndex;
            shape->baseX = p.x;
            shape->baseY = p.y;
            shape->bboxX = p.own.left;
            shape->bboxY = -p.own.bottom;
            shape->bboxWidth = p.own.right - p.own.left;
            shape->bboxHeight = p.own.bottom - p.own.top;
        }
        AddImageToRecord(doc, index, m, k, *glyph, i, std::move(shape));
    }
}

// Merges the kerning of one size into the list shared by all sizes, with values turned from pixels
// into the document's units. The map points at objects that the list owns; they are allocated one
// by one, so the pointers stay good while the list grows, and both have to be passed together for
// every font.
void AddKerningPairs(int32_t upm, const CBmpFont& font, std::vector<std::unique_ptr<lgDataObject>>& pairs,
                     std::map<std::pair<std::string, std::string>, lgKerningPair*>& byNames)
{
    const int16_t ppm = font.GetDimensions().GetPixelSize(false);
    // The size is the divisor below.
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
            // The product is made in 64 bits and the division cuts towards zero: -3 pixels at 16
            // ppm with 12 units per em are -36 / 16 = -2.
            const int32_t value = static_cast<int32_t>(int64_t(p.value) * upm / ppm);
            lgKerningPair*& found = byNames[{leftName, rightName}];
            if (found) {
                // Each further size is averaged with the result so far, so later ones weigh more:
                // 10, 20 and 40 give 15 and then 27.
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

// A missing item reads as an empty text, and a longer one is cut to 255 bytes.
std::string TextOf(const lgDocument& d, const char* name)
{
    const lgDataItem* i = FindItem(d.header, name);
    std::string t = i ? i->GetText() : std::string();
    return t.size() > 255 ? t.substr(0, 255) : t;
}

// A missing item reads as 0, so callers cannot tell it from a zero in the file.
int32_t IntOf(const lgDocument& d, const char* name)
{
    const lgDataItem* i = FindItem(d.header, name);
    return i ? i->GetInt() : 0;
}

// Null when the item is missing or is not an array of objects. The answer points into the document
// and is good only as long as that item is.
const std::vector<std::unique_ptr<lgDataObject>>* ObjectsOf(const lgDocument& d, const char* name)
{
    const lgDataItem* i = FindItem(d.globals, name);
    return i && i->type == kLgObject && i->isArray ? &i->objects : nullptr;
}

// A picture file of at most the largest part a MIME picture may hold, opened
// without following a last symbolic link.
bool ReadSmallFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    // Without O_NONBLOCK, opening a named pipe would wait for a writer before the test for a
    // regular file is reached.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    // Asked of the open descriptor and not of the path, so the file tested is the file read. The
    // bound is checked before the buffer is allocated.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              uintmax_t(st.st_size) <= lgMimeDecoder::kMaxBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (ok && done < bytes.size()) {
            // A read may deliver less than was asked for, so it is repeated until the size is
            // reached. An interrupted call is tried again; an end of file before that size counts
            // as a failure.
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok)
                done += size_t(n);
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

// Gives the real path of a picture inside the folder, or a text saying why the reference is
// refused. Callers have to test the refusal first, since the path may already be filled when a
// later check fails.
SLgPictureReference ResolvePictureReference(const std::filesystem::path& folder, const std::string& reference)
{
    SLgPictureReference result;
    if (reference.empty()) {
        result.refusal = "it names no file";
        return result;
    }
    // Only a relative path stays inside the folder: no scheme (file: and
    // drive letters included), no authority, no absolute path, no "..", no
    // backslash or NUL, also when percent-encoded.
    lgUri ref;
    ref.Parse(reference);
    if (ref.hasScheme || ref.isOpaque || ref.hasAuthority || ref.absolutePath || ref.hasQuery) {
        result.refusal = "it is not a path inside the document's folder";
        return result;
    }
    // The checks above saw the escaped text, in which "%2F" or "%2e%2e" are ordinary characters,
    // so separators and ".." are looked for again after unescaping.
    const std::string path = UnescapeURIText(ref.path);
    if (path.empty() || path.find('\0') != std::string::npos || path.find('\\') != std::string::npos ||
        path.front() == '/') {
        result.refusal = "it is not a path inside the document's folder";
        return result;
    }
    std::filesystem::path relative;
    // Rebuilds the path segment by segment, leaving out empty ones and ".": "a//./b.png" becomes
    // "a/b.png". A ".." is refused even where it would stay inside the folder, as in "a/../b.png".
    for (size_t from = 0; from <= path.size();) {
        size_t to = path.find('/', from);
        if (to == std::string::npos)
            to = path.size();
        const std::string segment = path.substr(from, to - from);
        if (segment == "..") {
            result.refusal = "it leads out of the document's folder";
            return result;
        }
        if (!segment.empty() && segment != ".")
            relative /= segment;
        from = to + 1;
    }
    if (relative.empty()) {
        result.refusal = "it names no file";
        return result;
    }
    // Symbolic links are followed only while they stay inside the folder.
    std::error_code ec;
    // Made absolute and free of links, so that it can be compared with the resolved picture path
    // component by component.
    const std::filesystem::path base = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
    if (ec) {
        result.refusal = "the document's folder cannot be read";
        return result;
    }
    result.path = base / relative;
    // Resolves links in the part of the path that exists. A file that is missing is no error at
    // this point and is noticed when it is opened.
    const std::filesystem::path real = std::filesystem::weakly_canonical(result.path, ec);
    if (ec) {
        result.refusal = "it cannot be resolved";
        return result;
    }
    // Whole components are compared, because as plain text "/fonts/ab" would seem to lie inside
    // "/fonts/a".
    auto b = base.begin(), r = real.begin();
    for (; b != base.end() && r != real.end() && *b == *r; ++b, ++r) {
    }
    // All of the folder's components have to match and at least one more has to follow, so the
    // folder itself is refused as well.
    if (b != base.end() || r == real.end()) {
        result.refusal = "it leads out of the document's folder";
        return result;
    }
    // The caller gets the resolved path, so a link inside the folder still opens although
    // ReadSmallFile does not follow a last link.
    result.path = real;
    return result;
}

namespace {

// Pictures named by a reference ("system") are read from files inside the
// document's folder; all pictures of the file stay bounded together. False
// when they would pass that bound.
bool LoadPictureFiles(lgPhotoGlyphManager& photo, const std::filesystem::path* folder,
                      std::vector<std::string>* warnings)
{
    // Starts with the pictures that came inside the document, so both kinds count towards one
    // bound.
    int64_t total = 0;
    for (const lgPhotoImage& p : photo.images)
        total += int64_t(p.pixels.width) * p.pixels.height;
    // The pointers go into the manager's list, which must not grow until the loop below is done.
    std::vector<lgPhotoImage*> wanted;
    for (lgPhotoImage& p : photo.images)
        if (!p.embedded && p.pixels.Empty())
            wanted.push_back(&p);
    if (wanted.empty())
        return true;
    StatusViewer progress(0, static_cast<int32_t>(std::min<size_t>(wanted.size(), INT32_MAX)),
                          "Reading Lumiglyph images...");
    for (lgPhotoImage* p : wanted) {
        progress.Step();
        // Pictures without an id are looked up by their public identifier instead.
        const std::string& reference = p->id.empty() ? p->publicId : p->id;
        const SLgPictureReference file =
            folder ? ResolvePictureReference(*folder, reference) : SLgPictureReference{{}, "no folder is known"};
        // A refused or unreadable file costs only a warning. Its picture stays empty, and the
        // glyphs that use it are later made without a bitmap.
        if (!file.refusal.empty()) {
            if (warnings)
                warnings->push_back("Lumiglyph image file '" + reference + "' was not read: " + file.refusal);
            continue;
        }
        lgPicture picture;
        std::vector<uint8_t> bytes;
        if (!ReadSmallFile(file.path, bytes) || !ReadPngFromMemory(bytes, picture)) {
            if (warnings)
                warnings->push_back("Cannot find or load Lumiglyph image file '" + file.path.string() + "'");
            continue;
        }
        total += int64_t(picture.width) * picture.height;
        // Tested after each decoded picture, so the total passes the bound by one picture at most.
        // Four pictures of 4096 x 4096 just fit.
        if (total > kLgMaxTotalPixels)
            return false;
        p->pixels = std::move(picture);
    }
    return true;
}

bool InRange(int32_t v, int32_t low, int32_t high)
{
    return v >= low && v <= high;
}

// The photo shapes of one record: the first of each size and of each image id.
class RecordPhotos
{
public:
    RecordPhotos(const lgGlyphRecord& r, int photoIndex)
    {
        for (const auto& img : r.images) {
            if (img.type != photoIndex || !img.shape)
                continue;
            // The cast relies on the type compared above, as only the photo manager's images hold
            // shapes of this class.
            const auto* s = static_cast<const lgPhotoGlyph*>(img.shape.get());
            mBySize.try_emplace(s->ppm, s);
            mById.try_emplace(img.id, s);
        }
    }
    // The image a kerning pair names: the image of that id, or without an
    // id the record's image of this size.
    const lgPhotoGlyph* Find(const std::string& imageId, int32_t ppm) const
    {
        // An image found by its id may belong to another size, so the caller still has to compare
        // the size. Null means that the record has no such image.
        const auto found = imageId.empty() ? Lookup(mBySize, ppm) : Lookup(mById, imageId);
        return found;
    }

private:
    template <typename Map, typename Key>
    static const lgPhotoGlyph* Lookup(const Map& map, const Key& key)
    {
        const auto it = map.find(key);
        return it == map.end() ? nullptr : it->second;
    }
    // Both maps point at shapes owned by the document, which has to outlive this object.
    std::map<int32_t, const lgPhotoGlyph*> mBySize;
    std::map<std::string, const lgPhotoGlyph*> mById;
};

// A pair applies to a size that one of its height ranges holds (all sizes
// without ranges); -1 at either end leaves that end open.
bool HeightsHold(const lgKerningPair& pair, int32_t ppm)
{
    if (pair.heights.empty())
        return true;
    // A range from 12 to -1 holds 12 and everything above it, and one from -1 to -1 holds every
    // size.
    for (const auto& range : pair.heights)
        if ((range.first == -1 || range.first <= ppm) && (range.last == -1 || range.last >= ppm))
            return true;
    return false;
}

// upmIsPointSize: the units per em are the point size of the file's sizes
// (as this converter writes them), not design units.
void ApplyHeader(const lgDocument& d, CBmpFont& font, int32_t ppm, int32_t upm, bool upmIsPointSize)
{
    font.SetDepth(32);
    font.SetDefaultColorTable();
    CStyleInfo& style = font.GetStyle();
    style.FONT_NAME = TextOf(d, "face_name");
    style.FACE_NAME = TextOf(d, "full_name");
    style.ADD_STYLE_NAME = TextOf(d, "style");
    style.WEIGHT_NAME = style.ADD_STYLE_NAME;
    style.VERSION = TextOf(d, "version");
    // Files that give only numbers get a text made from them: 2 and 5 become "Version 2.5".
    if (style.VERSION.empty())
        style.VERSION = "Version " + std::to_string(IntOf(d, "ver_hi")) + "." + std::to_string(IntOf(d, "ver_lo"));
    CFontDimensions& dim = font.GetDimensions();
    // Without a usable point size, or when units and pixels are equal, the size opens at 72 dpi,
    // where one point is one pixel.
    if (upm == ppm || upm <= 0 || !upmIsPointSize) {
        dim.SetResolution(72, 72);
        dim.SetPixelSize(static_cast<int16_t>(ppm), 0);
    } else {
        // A size of 16 ppm with 12 units per em gives 16 * 72 / 12 = 96 dpi. ReadLumiglyph has
        // already refused values whose resolution would not fit 16 bits.
        const int32_t r = std::max(1, RoundHalfDownToInt(double(ppm) * 72.0 / upm));
        dim.SetResolution(static_cast<int16_t>(r), static_cast<int16_t>(r));
        dim.SetPointSize(static_cast<int16_t>(upm), 0);
        dim.SetPixelSize(static_cast<int16_t>(ppm), -1);
    }
    // Scaled in 64 bits and kept within the fields' range.
    auto scaled = [&](const char* name) {
        // With 1000 units per em, an ascender of 800 becomes 800 * 24 / 1000 = 19 pixels at 24
        // ppm. Without units the value is taken as pixels.
        const int64_t v = IntOf(d, name);
        return upm > 0 ? v * ppm / upm : v;
    };
    auto field = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    // The ascender in the file includes the internal leading, which WriteLumiglyph adds on top of
    // the font's ascent, so it is taken off again here.
    dim.FONT_ASCENT = field(scaled("ascender") - scaled("internal_leading"));
    dim.FONT_DESCENT = field(scaled("descender"));
    dim.LEADING = field(scaled("external_leading"));
}

} // namespace

namespace {
// One set of options for the whole process. WriteLumiglyph does not look at it but takes the
// options as an argument, so callers have to pass these on themselves.
SLumiglyphOptions gOptions;
} // namespace

void SetLumiglyphOptions(const SLumiglyphOptions& options)
{
    gOptions = options;
}

const SLumiglyphOptions& GetLumiglyphOptions()
{
    return gOptions;
}

namespace {
bool StartsWith(const uint8_t* at, const uint8_t* end, const char* text)
{
    const size_t n = std::strlen(text);
    // The length is compared first, so the bytes past the end are not touched; at the end itself
    // the answer is false for any text that is not empty.
    return size_t(end - at) >= n && std::memcmp(at, text, n) == 0;
}

bool IsXmlSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// True when the document's prolog names "LmG" as its document type or its
// root: after a byte-order mark, white space, the XML declaration, comments
// and processing instructions, the first markup is the document type
// declaration of "LmG" or the start tag of "LmG". Such a document is one
// whose declarations may push the root past the bytes looked at.
bool PrologNamesLumiglyph(const uint8_t* at, const uint8_t* end)
{
    if (StartsWith(at, end, "\xEF\xBB\xBF"))
        at += 3;
    for (;;) {
        while (at < end && IsXmlSpace(*at))
            ++at;
        const char* close = StartsWith(at, end, "<?") ? "?>" : StartsWith(at, end, "<!--") ? "-->" : nullptr;
        if (!close)
            break;
        // A declaration, instruction or comment that does not close within the bytes given answers
        // false, since what follows it is unknown.
        const uint8_t* found = std::search(at + 2, end, close, close + std::strlen(close));
        if (found == end)
            return false;
        at = found + std::strlen(close);
    }
    if (StartsWith(at, end, "<!DOCTYPE")) {
        at += 9;
        // The keyword has to be followed by white space, otherwise it is part of a longer word.
        if (at == end || !IsXmlSpace(*at))
            return false;
        while (at < end && IsXmlSpace(*at))
            ++at;
    } else if (StartsWith(at, end, "<")) {
        ++at;
    } else {
        return false;
    }
    // The name has to end here, so "LmGx" does not count, nor does a name that the end of the
    // bytes cuts off. An opening bracket may follow directly when a document type brings its own
    // declarations.
    return StartsWith(at, end, "LmG") && at + 3 < end &&
           (IsXmlSpace(at[3]) || at[3] == '[' || at[3] == '>' || at[3] == '/');
}
} // namespace

bool LooksLikeLumiglyph(const uint8_t* data, size_t size)
{
    size_t n = std::min<size_t>(size, 10000);
    if (n <= 2)
        return false;
    --n;  // the last byte read stands for the terminating zero
    // Only the text before the first zero byte is searched; without one, all n bytes are.
    const size_t zero = std::find(data, data + n, uint8_t(0)) - data;
    static const char kKey[] = "LmG version=";
    const uint8_t* end = data + zero;
    // The root with its version is found anywhere in these bytes. The prolog is read only when
    // that fails, for files whose root comes later.
    return std::search(data, end, kKey, kKey + sizeof kKey - 1) != end || PrologNamesLumiglyph(data, end);
}

// Builds the document in memory and turns it into XML at the very end, when the header, glyph
// records and global lists are complete. Font pointers must not be null. A picture that is too
// large or cannot be encoded throws lg::error, and the list of files may then already hold some
// pictures.
std::vector<uint8_t> WriteLumiglyph(const std::vector<const CBmpFont*>& fonts, const SLumiglyphHeader& h,
                                    const SLumiglyphOptions& options, const std::string& baseName,
                                    std::vector<SLumiglyphPictureFile>* files)
{
    int64_t total = 0;
    for (const CBmpFont* f : fonts)
        total += f->GetGlyphCount();
    StatusViewer progress(0, static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)), "Writing Lumiglyph file...");
    const PictureTarget target{options, baseName, fonts.size() > 1, files, &progress};
    lgDocument doc;
    Managers m(doc);
    // Metrics of the font with the most glyphs.
    const CBmpFont* reference = nullptr;
    // Only a larger count replaces the choice, so the first of several equal fonts is taken.
    for (const CBmpFont* f : fonts)
        if (!reference || f->GetGlyphCount() > reference->GetGlyphCount())
            reference = f;
    int32_t ascender = 0, descender = 0, internal = 0, external = 0, upm = 0;
    if (reference && reference->GetGlyphCount() > 0) {
        const CFontDimensions& dim = reference->GetDimensions();
        const int32_t ppm = static_cast<int16_t>(dim.GetPixelSize(false));
        // A font without a point size keeps its pixels as the units.
        const int32_t pts = static_cast<int16_t>(dim.pointSize) > 0 ? static_cast<int16_t>(dim.pointSize) : ppm;
        if (ppm != 0) {
            const SGlyphRect box = reference->GetBoundsRect();
            // The ascender covers the highest glyph even where it rises above the font's ascent,
            // and the difference is written as internal leading. A box top of -14 and an ascent of
            // 12 at 16 ppm and 12 points give 14 * 12 / 16 = 10 and 2 * 12 / 16 = 1 units.
            const int64_t asc = std::max<int64_t>(-int64_t(box.top), dim.FONT_ASCENT);
            auto units = [&](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v * pts / ppm, INT32_MIN, INT32_MAX)); };
            ascender = units(asc);
            descender = units(dim.FONT_DESCENT);
            internal = units(asc - dim.FONT_ASCENT);
            external = units(dim.LEADING);
        }
        // The units per em are the point size, from which the reader works out the resolution
        // again. Without any glyphs all these values stay 0.
        upm = pts;
    }
    AddText(doc.header, "version", h.version);
    // The stage is written only beside version numbers, and stage 4 with number 0 is left out as
    // the plain case; the reader then does not mark a stage as given.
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
    // Shared by all fonts, so that "A" at 12 and at 16 ppm ends up in one record with the images
    // "v0" and "v1".
    std::map<std::string, size_t> records;
    std::map<std::pair<std::string, std::string>, lgKerningPair*> pairsByNames;
    for (size_t k = 0; k < fonts.size(); ++k) {
        if (options.separated == 2 || options.separated == 3)
            AddCombinedImage(doc, records, m, static_cast<int>(k + 1), *fonts[k], target);
        else
            AddGlyphImages(doc, records, m, static_cast<int>(k + 1), *fonts[k], target);
        // Needs the units per em worked out from the reference font above, since all sizes write
        // their kerning in the same units.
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

void RegisterLumiglyphMessages()
{
    static const lg::MessagePair kMessages[] = {
        {kLgErrExpectedStart, "an element missing where the file or an element ends"},
        {kLgErrWrongElement, "an element of another name than the file needs there"},
        {kLgErrExpectedEnd, "an element that does not end where it should"},
        {kLgErrTwice, "an element given twice"},
        {kLgErrOrder, "elements out of order or without their parts"},
        {kLgErrMissingAttribute, "a required attribute missing"},
        {kLgErrAttribute, "an attribute that is not allowed there"},
        {kLgErrInfoAfterImage, "glyph information after the glyph's images"},
        {kLgErrArrayContent, "an array of values that does not read"},
        {kLgErrValue, "a value that does not read"},
        {kLgErrPictureText, "a picture without its data"},
        {kLgErrPictureReference, "a picture named twice or in two ways"},
        {kLgErrPublicId, "a picture given two public identifiers"},
        {kLgErrInteger, "a number that is not an integer"},
        {kLgErrPictureData, "picture data that is not a PNG image"},
        {kLgErrEntity, "an entity reference that cannot be expanded"},
        {kLgErrPictureWrite, "a picture that could not be written"},
        {kLgErrTooLarge, "a picture too large for a Lumiglyph file"},
    };
    // Several threads may read files at once, so the registration runs through call_once. The
    // table is static and stays valid after this function returns.
    static std::once_flag once;
    std::call_once(once, [] {
        lg::RegisterMessages(kLgErrExpectedStart, kLgErrTooLarge, kMessages, std::size(kMessages));
    });
}

// Makes one font for each size in the file. When it answers false, the fonts are empty, but the
// header may already be filled. Without a folder, pictures named by reference are left out and
// reported as warnings, if the caller takes any.
bool ReadLumiglyph(const uint8_t* data, size_t size, SLumiglyphHeader& h,
                   std::vector<std::unique_ptr<CBmpFont>>& fonts, std::string& error,
                   const std::filesystem::path* folder, std::vector<std::string>* warnings)
{
    fonts.clear();
    lgDocument doc;
    Managers m(doc);
    // Registered before parsing, so that an error caught below can carry a text beside its number.
    RegisterXmlMessages();
    RegisterLumiglyphMessages();
    try {
        StatusViewer progress(0, 1, "Reading Lumiglyph file...");
        MemoryInputStream in(data, size);
        XmlInputBuffer buffer(in);
        XmlReader reader(buffer);
        // External entities are announced first; they are not loaded.
        int event = reader.Next();
        for (; event == kXmlEventExternalSystem || event == kXmlEventExternalPublic; event = reader.Next())
            if (warnings)
                warnings->push_back("External entity '" + reader.SystemLiteral() +
                                    "' was not loaded: Lumiglyph files are read without external entities");
        // The loop has taken one event too many, the first that is no external entity; it is given
        // back so that the document sees it.
        reader.PushBack();
        progress.Step();
        doc.ReadXml(reader);
    } catch (const lg::error& e) {
        error = "not a readable Lumiglyph file (error " + std::to_string(e.code) +
                (e.message ? std::string(": ") + e.message : std::string()) + ")";
        return false;
    } catch (int e) {
        error = "not a readable Lumiglyph file (error " + std::to_string(e) + ")";
        return false;
    }
    // Runs only after the whole document was read, when the list of pictures is complete.
    if (!LoadPictureFiles(m.photo, folder, warnings)) {
        error = "the pictures beside the file are too large together";
        return false;
    }
    // The photo images of each size, in document order; the records by id.
    std::map<int32_t, std::vector<std::pair<const lgGlyphRecord*, const lgPhotoGlyph*>>> sizes;
    std::map<std::string, const lgGlyphRecord*> recordsById;
    for (const auto& r : doc.glyphs) {
        // The first of several records with one id is kept for the kerning. These pointers stay
        // good because the document's records no longer change from here on.
        recordsById.try_emplace(r.id, &r);
        for (const auto& img : r.images)
            if (img.type == m.photoIndex && img.shape) {
                const auto* s = static_cast<const lgPhotoGlyph*>(img.shape.get());
                // The map is ordered by size, so the fonts come out from the smallest size to the
                // largest.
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
        h.stageGiven = true;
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

    // The units per em scale every size's metrics; without them (or 0) the
    // metrics are pixels. Files written here give the point size of their
    // sizes, so that a size's resolution is ppm x 72 / upm; units far above
    // the sizes (1000 for 24 ppm would be 2 dpi) are design units, and the
    // sizes then open at 72 dpi. Negative units and units no point size holds
    // are refused, as are sizes whose resolution would not fit.
    int32_t largest = 0;
    // Sizes outside 1 to 32767 make no font further down, so they have no say in how the units are
    // understood either.
    for (const auto& size : sizes)
        if (size.first > 0 && size.first <= 0x7FFF)
            largest = std::max(largest, size.first);
    // With a largest size of 24, units of 12 count as a point size because they do not exceed 48,
    // while 1000 does not.
    const bool upmIsPointSize = upm > 0 && int64_t(upm) <= int64_t(largest) * 2;
    if (largest > 0) {
        if (upm < 0 || upm > 0x7FFF) {
            error = "the file's units per em (" + std::to_string(upm) + ") are out of range";
            return false;
        }
        // The same rule as in ApplyHeader, without dividing: a size of 1000 with 2 units would
        // need 36000 dpi, more than the 32767 a 16-bit field holds.
        for (const auto& size : sizes)
            if (upmIsPointSize && size.first > 0 && size.first <= 0x7FFF &&
                int64_t(size.first) * 72 > int64_t(upm) * 0x7FFF) {
                error = "the size " + std::to_string(size.first) + " does not fit the file's units per em (" +
                        std::to_string(upm) + ")";
                return false;
            }
    }
    // Each pair's records are looked up once; each record's photo images
    // are indexed by size and by id.
    struct PairSides
    {
        const lgKerningPair* pair;
        const lgGlyphRecord* left;
        const lgGlyphRecord* right;
    };
    std::vector<PairSides> pairs;
    if (const auto* kerning = ObjectsOf(doc, "kerning")) {
        // The count in the file is bounded before anything is built from it; the entries that the
        // sizes make of it are bounded again below.
        if (kerning->size() > kLgMaxKerningEntries) {
            error = "the file holds too many kerning pairs";
            return false;
        }
        for (const auto& o : *kerning) {
            const auto* pair = dynamic_cast<const lgKerningPair*>(o.get());
            if (!pair)
                continue;
            const auto l = recordsById.find(pair->left);
            const auto r = recordsById.find(pair->right);
            // A pair that names a glyph missing from the file is dropped without a warning.
            if (l != recordsById.end() && r != recordsById.end())
                pairs.push_back({pair, l->second, r->second});
        }
    }
    // Built only for records that occur in a pair, and once for each, however many pairs name it.
    std::map<const lgGlyphRecord*, RecordPhotos> photos;
    for (const PairSides& p : pairs)
        for (const lgGlyphRecord* r : {p.left, p.right})
            if (photos.find(r) == photos.end())
                photos.emplace(r, RecordPhotos(*r, m.photoIndex));

    // These two totals run on over all sizes and are not reset for each font.
    int64_t glyphPixels = 0;
    size_t kerningEntries = 0;
    size_t glyphCount = 0;
    for (const auto& size : sizes)
        glyphCount += size.second.size();
    StatusViewer progress(0, static_cast<int32_t>(std::min<size_t>(glyphCount, INT32_MAX)), "Processing glyphs...");
    bool cancelled = false;
    for (const auto& size : sizes) {
        if (cancelled)
            break;
        const int32_t ppm = size.first;
        const auto& images = size.second;
        // Sizes that the font's 16-bit field cannot hold are skipped together with their glyphs.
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
        ApplyHeader(doc, *font, ppm, upm, upmIsPointSize);
        // The first glyph made from each record id, for the kerning.
        std::map<std::string, int32_t> glyphOfId;
        for (const auto& [record, s] : images) {
            if (cancelled)
                break;
            // A cancel ends the reading after this glyph.
            cancelled = progress.Step() != 0;
            auto* glyph = new CGlyph(static_cast<uint16_t>(32));
            // Owns the glyph until it is handed to the font, so that the return on too many pixels
            // does not leak it.
            std::unique_ptr<CGlyph> owner(glyph);
            // The index is tested against the list before use, and a glyph without a valid one
            // simply gets no bitmap.
            const lgPicture* picture = s->image >= 0 && size_t(s->image) < m.photo.images.size()
                                           ? &m.photo.images[size_t(s->image)].pixels
                                           : nullptr;
            // With every number held to 16 bits, the sums and negations below cannot overflow. A
            // shape outside these ranges keeps its glyph, advance and name but has no bitmap.
            if (picture && !picture->Empty() && InRange(s->bboxWidth, 1, 0x7FFF) && InRange(s->bboxHeight, 1, 0x7FFF) &&
                InRange(s->bboxX, -0x7FFF, 0x7FFF) && InRange(s->bboxY, -0x7FFF, 0x7FFF) &&
                InRange(s->baseX, -0x7FFF, 0x7FFF) && InRange(s->baseY, -0x7FFF, 0x7FFF)) {
                // The glyph's box, y growing downwards from the baseline,
                // cut to the part the picture covers.
                const PixRect bounds{std::max(s->bboxX, -s->baseX), std::max(-(s->bboxY + s->bboxHeight), -s->baseY),
                                     std::min(s->bboxX + s->bboxWidth, picture->width - s->baseX),
                                     std::min(-s->bboxY, picture->height - s->baseY)};
                if (bounds.right > bounds.left && bounds.bottom > bounds.top) {
                    // Pictures are shared by glyphs: what all glyphs take of
                    // them is bounded together.
                    glyphPixels += int64_t(bounds.right - bounds.left) * (bounds.bottom - bounds.top);
                    if (glyphPixels > kLgMaxTotalPixels) {
                        fonts.clear();
                        error = "the glyphs' pictures are too large together";
                        return false;
                    }
                    CPixMap pix;
                    pix.Init(bounds, 32, 0, nullptr, nullptr, false);
                    for (int32_t y = bounds.top; y < bounds.bottom; ++y)
                        for (int32_t x = bounds.left; x < bounds.right; ++x) {
                            // Adding the origin turns glyph coordinates into picture coordinates.
                            // The cut above keeps them from going below 0 or past the picture's
                            // sides.
                            const uint8_t* p =
                                &picture->pixels[(size_t(y + s->baseY) * size_t(picture->width) + size_t(x + s->baseX)) * 4];
                            pix.SetPixel(x, y, RGBAColor::Make(p[3], p[2], p[1], p[0]));
                        }
                    glyph->SetBitmap(pix);
                }
            }
            // Set for glyphs without a bitmap too, which is how spaces keep their width.
            glyph->SetAdvance(*font, s->deltaX);
            glyph->SetName(record->id.c_str());
            for (auto [it, end] = unicodes.equal_range(record->id); it != end; ++it)
                glyph->AddUnicode(it->second);
            font->AppendGlyph(owner.release());
            // The count less one is the index of the glyph just appended. Where a record has
            // several images of one size, kerning goes to the first glyph.
            glyphOfId.try_emplace(record->id, font->GetGlyphCount() - 1);
        }
        // Pairs in order of glyphs, so that the kerning list only appends; a
        // later pair of the same glyphs wins, as it would set last.
        struct Entry
        {
            int32_t left, right, value;
        };
        std::vector<Entry> entries;
        for (const PairSides& p : pairs) {
            if (!HeightsHold(*p.pair, ppm))
                continue;
            auto glyphOf = [&](const lgGlyphRecord* r, const std::string& imageId) -> int32_t {
                const lgPhotoGlyph* s = photos.at(r).Find(imageId, ppm);
                // An image named by its id may belong to another size, and the pair then does not
                // apply to this font.
                if (!s || s->ppm != ppm)
                    return -1;
                const auto g = glyphOfId.find(r->id);
                return g == glyphOfId.end() ? -1 : g->second;
            };
            const int32_t left = glyphOf(p.left, p.pair->leftImage);
            const int32_t right = glyphOf(p.right, p.pair->rightImage);
            if (left < 0 || right < 0)
                continue;
            // A pair without height ranges counts once for every size it applies to, so 1000 such
            // pairs in five sizes make 5000 entries.
            if (++kerningEntries > kLgMaxKerningEntries) {
                fonts.clear();
                error = "the file holds too many kerning pairs";
                return false;
            }
            // Units become pixels of this size, cut towards zero: -83 with 1000 units per em at 24
            // ppm is -1. Without units the value is already in pixels.
            const int32_t value = static_cast<int32_t>(upm > 0 ? int64_t(p.pair->x) * ppm / upm : p.pair->x);
            entries.push_back({left, right, value});
        }
        // Has to be a stable sort: entries for the same two glyphs compare equal, and only their
        // kept order decides which of them is set last.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.left != b.left ? a.left < b.left : a.right < b.right;
        });
        for (const Entry& e : entries)
            font->GetGlyphs().SetKerning(e.left, e.right, e.value);
        fonts.push_back(std::move(font));
    }
    return true;
}
