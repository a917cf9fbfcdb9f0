/*
 * Writes a glyph document as XML and reads it back through a pull reader that delivers start tags,
 * attributes, text and end tags as separate events. The document holds registered glyph managers
 * by index, and an image's type is such an index, which decides what shape object parses the shape
 * element. Photo shapes refer to pictures by index in their manager's list: reading a shape adds
 * an entry without pixels, and the data section, which must come after the glyphs, fills in the
 * pixels by id. Writing follows the same order and writes data for the managers whose images were
 * written. Failures leave through Fail as exceptions.
 */
#include <algorithm>

#include "lumiglyph/LgMime.h"
#include "lumiglyph/LgModel.h"
#include "lumiglyph/xml/XmlError.h"
#include "lumiglyph/xml/XmlReader.h"
#include "lumiglyph/xml/XmlText.h"
#include "lumiglyph/xml/XmlWriter.h"

namespace {

[[noreturn]] void Fail(int32_t code)
{
    throw lg::error(code);
}

// Skips to a start element; an end element or the end of input first is 4112.
void SkipToStart(XmlReader& r)
{
    // Attributes and text before the start element are dropped. A caller that has already seen the
    // start event calls PushBack first, so that this loop finds it again.
    for (;;) {
        const int e = NextEventInElement(r);
        if (e == kXmlEventStartElement)
            return;
        if (e == kXmlEventEndElement)
            Fail(kLgErrExpectedStart);
    }
}

void RequireEnd(XmlReader& r)
{
    // One text event, such as a line break before the end tag, is tolerated; a second one or a
    // child element fails. The name of the end element is not compared here, so a caller that
    // needs it checks CurrentName afterwards.
    int e = NextEventInElement(r);
    if (e == kXmlEventText)
        e = NextEventInElement(r);
    if (e != kXmlEventEndElement)
        Fail(kLgErrExpectedEnd);
}

int32_t IntAttribute(XmlReader& r)
{
    int32_t v = 0;
    if (!ParseIntAttribute(r.CurrentValue(), v))
        Fail(kLgErrInteger);
    return v;
}

} // namespace

// ---- shapes

void lgUnknownGlyph::Write(XmlWriter& w) const
{
    // The start tag is not closed here, unlike in lgPhotoGlyph::Write, because the replayed
    // content may begin with the attributes of the shape.
    w.StartElement("shape");
    ReplayEvents(w, content);
    w.EndElement();
}

void lgUnknownGlyph::Read(XmlReader& r)
{
    SkipToStart(r);
    if (!XmlNameEquals(r.CurrentName(), "shape"))
        Fail(kLgErrWrongElement);
    // The capture begins after the start event and leaves the matching end element in the reader,
    // so content holds what lies inside the shape. Write therefore supplies the surrounding
    // element itself.
    CaptureEvents(r, content);
    if (NextEventInElement(r) != kXmlEventEndElement)
        Fail(kLgErrExpectedEnd);
}

void lgPhotoGlyph::Write(XmlWriter& w) const
{
    w.StartElement("shape");
    // The shape holds an index, not a pointer, so entries of the manager's list must not be erased
    // or reordered while shapes refer to them. With -1 or an index past the end the shape is
    // written without a picture reference, which Read accepts and turns into -1.
    if (image >= 0 && static_cast<size_t>(image) < mManager.images.size()) {
        const lgPhotoImage& p = mManager.images[static_cast<size_t>(image)];
        if (p.embedded) {
            w.WriteAttribute("embedded", p.id);
        } else {
            w.WriteAttribute("system", p.id);
            if (!p.publicId.empty())
                w.WriteAttribute("public", p.publicId);
        }
    }
    w.CloseStartTag();
    w.NewLine();
    w.StartElement("ppm");
    w.WriteIntAttribute("int", ppm);
    w.EndElement();
    w.NewLine();
    w.StartElement("bbox");
    w.WriteIntAttribute("x", bboxX);
    w.WriteIntAttribute("y", bboxY);
    w.WriteIntAttribute("width", bboxWidth);
    w.WriteIntAttribute("height", bboxHeight);
    w.EndElement();
    w.NewLine();
    w.StartElement("base");
    w.WriteIntAttribute("x", baseX);
    w.WriteIntAttribute("y", baseY);
    w.EndElement();
    w.NewLine();
    w.StartElement("delta");
    w.WriteIntAttribute("x", deltaX);
    w.WriteIntAttribute("y", deltaY);
    w.EndElement();
    w.NewLine();
    w.EndElement();
    w.NewLine();
}

void lgPhotoGlyph::Read(XmlReader& r)
{
    SkipToStart(r);
    if (!XmlNameEquals(r.CurrentName(), "shape"))
        Fail(kLgErrWrongElement);
    // Reset first, because -1 also tells the public branch below that no picture has been named
    // yet.
    image = -1;
    bool embeddedSeen = false, systemSeen = false, publicSeen = false;
    int e;
    while ((e = NextEventInElement(r)) == kXmlEventAttribute) {
        const auto& n = r.CurrentName();
        const bool isEmbedded = XmlNameEquals(n, "embedded");
        const bool isSystem = XmlNameEquals(n, "system");
        if (isEmbedded || isSystem) {
            // The accepted forms are embedded alone, system alone, or system followed by public. A
            // repeated attribute or a mix of embedded with either of the others fails.
            if (embeddedSeen || publicSeen || (isEmbedded && systemSeen) || (isSystem && systemSeen))
                Fail(kLgErrPictureReference);
            (isEmbedded ? embeddedSeen : systemSeen) = true;
            const std::string id = ToAnsi(r.CurrentValue());
            auto& images = mManager.images;
            image = -1;
            // Flag and id together make the key, so shapes naming the same picture share one
            // entry. For example, three shapes with embedded "a" add one entry, and the second and
            // third find its index.
            for (size_t i = 0; i < images.size(); ++i)
                if (images[i].embedded == isEmbedded && images[i].id == id) {
                    image = static_cast<int32_t>(i);
                    break;
                }
            if (image < 0) {
                // The new entry has no pixels yet. For an embedded picture they arrive later, when
                // lgPhotoGlyphManager::Read meets the same id in the data section.
                lgPhotoImage p;
                p.embedded = isEmbedded;
                p.id = id;
                images.push_back(std::move(p));
                image = static_cast<int32_t>(images.size() - 1);
            }
        } else if (XmlNameEquals(n, "public")) {
            if (embeddedSeen || publicSeen)
                Fail(kLgErrPictureReference);
            publicSeen = true;
            // The public id is stored in the entry that system selected, so system has to come
            // first in the tag.
            if (image < 0)
                Fail(kLgErrOrder);
            lgPhotoImage& p = mManager.images[static_cast<size_t>(image)];
            const std::string v = ToAnsi(r.CurrentValue());
            // Several shapes may share the entry, and they must agree. An empty publicId is filled
            // by the first shape that gives one; if that was "A", a later "A" passes and a later
            // "B" fails.
            if (!p.publicId.empty() && p.publicId != v)
                Fail(kLgErrPublicId);
            p.publicId = v;
        }
    }
    // The loop ended on the first event that is not an attribute, which may already be a child or
    // the end tag. It goes back so that the loop below handles it.
    r.PushBack();
    bool hasPpm = false, hasBbox = false, hasBase = false, hasDelta = false;
    // The four known children may come in any order but not twice. Text between them is ignored,
    // and unknown elements are skipped whole so that their end tags do not end this loop.
    for (;;) {
        e = NextEventInElement(r);
        if (e == kXmlEventEndElement)
            break;
        if (e != kXmlEventStartElement)
            continue;
        const auto& n = r.CurrentName();
        if (XmlNameEquals(n, "ppm")) {
            if (hasPpm)
                Fail(kLgErrTwice);
            hasPpm = true;
            if (NextEventInElement(r) != kXmlEventAttribute || !XmlNameEquals(r.CurrentName(), "int"))
                Fail(kLgErrMissingAttribute);
            ppm = IntAttribute(r);
            if (NextEventInElement(r) != kXmlEventEndElement)
                Fail(kLgErrExpectedEnd);
        } else if (XmlNameEquals(n, "bbox")) {
            if (hasBbox)
                Fail(kLgErrTwice);
            hasBbox = true;
            int count = 0;
            while ((e = NextEventInElement(r)) == kXmlEventAttribute) {
                const auto& a = r.CurrentName();
                int32_t* target = XmlNameEquals(a, "x")        ? &bboxX
                                  : XmlNameEquals(a, "y")      ? &bboxY
                                  : XmlNameEquals(a, "width")  ? &bboxWidth
                                  : XmlNameEquals(a, "height") ? &bboxHeight
                                                               : nullptr;
                if (!target)
                    Fail(kLgErrWrongElement);
                *target = IntAttribute(r);
                ++count;
            }
            // A box has no defaults, so fewer than four attributes fail. The base and delta branch
            // differs: there a missing x or y counts as 0.
            if (count < 4)
                Fail(kLgErrOrder);
            if (e != kXmlEventEndElement)
                Fail(kLgErrExpectedEnd);
        } else if (XmlNameEquals(n, "base") || XmlNameEquals(n, "delta")) {
            const bool isBase = XmlNameEquals(n, "base");
            bool& seen = isBase ? hasBase : hasDelta;
            if (seen)
                Fail(kLgErrTwice);
            seen = true;
            // One branch serves both elements through references to the matching flag and fields.
            // The zeroes are set before the attributes are read, so <base x="5"/> gives 5 and 0
            // even if the object held other values.
            int32_t& vx = isBase ? baseX : deltaX;
            int32_t& vy = isBase ? baseY : deltaY;
            vx = vy = 0;
            while ((e = NextEventInElement(r)) == kXmlEventAttribute) {
                if (XmlNameEquals(r.CurrentName(), "x"))
                    vx = IntAttribute(r);
                else if (XmlNameEquals(r.CurrentName(), "y"))
                    vy = IntAttribute(r);
                else
                    Fail(kLgErrWrongElement);
            }
            if (e != kXmlEventEndElement)
                Fail(kLgErrExpectedEnd);
        } else {
            r.SkipElement();
        }
    }
    if (!hasPpm || !hasBbox || !hasBase || !hasDelta)
        Fail(kLgErrOrder);
    if (!XmlNameEquals(r.CurrentName(), "shape"))
        Fail(kLgErrExpectedEnd);
}

// ---- the pictures

void lgPhotoGlyphManager::Write(XmlWriter& w) const
{
    w.StartElement("photo");
    w.CloseStartTag();
    w.NewLine();
    w.NewLine();
    // System pictures are named by the attributes of their shapes and have no data part, so they
    // are passed over here.
    for (const lgPhotoImage& p : images) {
        if (!p.embedded)
            continue;
        w.StartElement("image");
        w.WriteAttribute("id", p.id);
        w.CloseStartTag();
        w.NewLine();
        // A picture that cannot be encoded ends the write: no empty part.
        std::vector<uint8_t> png;
        if (!WritePngToMemory(p.pixels, png))
            Fail(kLgErrPictureWrite);
        // The encoder's lines are written as text one by one, and Read gets them back as a single
        // text event including the line breaks.
        for (const std::string& line : MakeMimeLines(png, p.id)) {
            w.WriteText(line);
            w.NewLine();
        }
        w.EndElement();
        w.NewLine();
        w.NewLine();
    }
    w.EndElement();
    w.NewLine();
}

void lgPhotoGlyphManager::Read(XmlReader& r)
{
    if (NextEventInElement(r) != kXmlEventStartElement)
        Fail(kLgErrExpectedStart);
    if (!XmlNameEquals(r.CurrentName(), "photo"))
        Fail(kLgErrWrongElement);
    // The sum starts with pictures the manager already holds, since they count against the same
    // limit. The cast comes before the multiplication: 65536 by 65536 is 4294967296, which does
    // not fit in 32 bits.
    int64_t totalPixels = 0;
    for (const lgPhotoImage& p : images)
        totalPixels += int64_t(p.pixels.width) * p.pixels.height;
    for (;;) {
        int e = NextEvent(r);
        if (e == kXmlEventEndOfDocument)
            Fail(kLgErrExpectedEnd);
        if (e == kXmlEventEndElement)
            return;
        if (e != kXmlEventStartElement)
            continue;
        // Unlike most element loops here, this one does not skip unknown children; anything but an
        // image is an error.
        if (!XmlNameEquals(r.CurrentName(), "image"))
            Fail(kLgErrExpectedEnd);
        std::string id;
        bool hasId = false;
        while ((e = NextEventInElement(r)) == kXmlEventAttribute) {
            if (XmlNameEquals(r.CurrentName(), "id")) {
                id = ToAnsi(r.CurrentValue());
                hasId = true;
            }
        }
        if (!hasId)
            Fail(kLgErrOrder);
        // The loop above stops at the first event after the attributes, and that has to be the
        // encoded text. An image element without text therefore fails even if no shape uses its
        // id.
        if (e != kXmlEventText)
            Fail(kLgErrPictureText);
        const std::u32string& value = r.CurrentValue();
        // A part is bounded before it is decoded: base64 holds 3 bytes in 4
        // characters, and lines, headers and blanks add less than a third.
        if (value.size() / 2 > lgMimeDecoder::kMaxBytes)
            Fail(kLgErrPictureData);
        std::string text;
        text.reserve(value.size());
        for (char32_t c : value) {
            // The decoder takes plain char, so a character outside ASCII must fail here; the
            // narrowing cast would otherwise turn it into some other character.
            if (c > 127)
                Fail(kLgErrValue);
            text.push_back(static_cast<char>(c));
        }
        // Data for an id that no shape named is passed over undecoded.
        lgPhotoImage* target = nullptr;
        for (lgPhotoImage& p : images)
            if (p.id == id) {
                target = &p;
                break;
            }
        if (target) {
            lgPicture picture;
            if (!ReadPngFromMemory(DecodeMimeText(text), picture))
                Fail(kLgErrPictureData);
            // All pictures of a file together are bounded too.
            totalPixels += int64_t(picture.width) * picture.height - int64_t(target->pixels.width) * target->pixels.height;
            if (totalPixels > kLgMaxTotalPixels)
                Fail(kLgErrPictureData);
            target->pixels = std::move(picture);
            target->embedded = true;
        }
        if (NextEventInElement(r) != kXmlEventEndElement)
            Fail(kLgErrExpectedEnd);
    }
}

// ---- the document

int lgDocument::AddGlyphManager(const std::string& name, lgGlyphManager* manager)
{
    // The returned index becomes the type of glyph images. New managers go to the end, so earlier
    // indices keep their meaning; a name already taken changes nothing and gives -1.
    if (GlyphManagerIndex(name) >= 0)
        return -1;
    mGlyphManagers.emplace_back(name, manager);
    return static_cast<int>(mGlyphManagers.size() - 1);
}

int lgDocument::AddDataManager(const std::string& name, lgDataManager* manager)
{
    if (DataManagerIndex(name) >= 0)
        return -1;
    mDataManagers.emplace_back(name, manager);
    return static_cast<int>(mDataManagers.size() - 1);
}

int lgDocument::GlyphManagerIndex(const std::string& name) const
{
    for (size_t i = 0; i < mGlyphManagers.size(); ++i)
        if (mGlyphManagers[i].first == name)
            return static_cast<int>(i);
    return -1;
}

int lgDocument::DataManagerIndex(const std::string& name) const
{
    for (size_t i = 0; i < mDataManagers.size(); ++i)
        if (mDataManagers[i].first == name)
            return static_cast<int>(i);
    return -1;
}

lgGlyphManager* lgDocument::GlyphManager(int index) const
{
    // An index of -1 is accepted and gives null, so the result of GlyphManagerIndex can be passed
    // in directly without a test in between.
    return index >= 0 && static_cast<size_t>(index) < mGlyphManagers.size() ? mGlyphManagers[size_t(index)].second
                                                                             : nullptr;
}

lgDataManager* lgDocument::DataManager(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < mDataManagers.size() ? mDataManagers[size_t(index)].second
                                                                            : nullptr;
}

void lgDocument::Clear()
{
    // The registered managers stay, along with the pictures a photo manager has collected, so a
    // new read adds to that list and earlier indices remain valid.
    header.clear();
    globals.clear();
    glyphs.clear();
}

void lgDocument::WriteXml(XmlWriter& w) const
{
    w.StartElement("LmG");
    w.WriteAttribute("version", "1.0");
    w.CloseStartTag();
    w.NewLine();
    w.NewLine();
    // The order of the sections matters to ReadXml: globals must follow header, and data must
    // follow glyphs. Header and globals are written even when they hold no items.
    w.StartElement("header");
    w.CloseStartTag();
    w.NewLine();
    WriteItems(w, *this, header);
    w.EndElement();
    w.NewLine();
    w.NewLine();
    w.StartElement("globals");
    w.CloseStartTag();
    w.NewLine();
    WriteItems(w, *this, globals);
    w.EndElement();
    w.NewLine();
    w.NewLine();
    w.StartElement("glyphs");
    w.CloseStartTag();
    w.NewLine();
    // An empty list gives no info element at all. Where there is one it is written before the
    // images or the shape, because the readers reject info that comes later.
    auto writeInfo = [&](const lgDataItemList& info) {
        if (info.empty())
            return;
        w.StartElement("info");
        w.CloseStartTag();
        w.NewLine();
        WriteItems(w, *this, info);
        w.EndElement();
        w.NewLine();
    };
    // Holds manager indices in order of first use, without repeats: image types 1, 0, 1 give 1, 0.
    // A manager with no written image gets no data part.
    std::vector<int> managersUsed;
    for (size_t g = 0; g < glyphs.size(); ++g) {
        const lgGlyphRecord& rec = glyphs[g];
        if (g)
            w.NewLine();
        w.StartElement("glyph");
        w.WriteAttribute("id", rec.id);
        w.CloseStartTag();
        w.NewLine();
        writeInfo(rec.info);
        for (const lgGlyphImage& img : rec.images) {
            // Only images of a registered manager with a shape can be written.
            if (img.type < 0 || !img.shape || static_cast<size_t>(img.type) >= mGlyphManagers.size())
                continue;
            if (std::find(managersUsed.begin(), managersUsed.end(), img.type) == managersUsed.end())
                managersUsed.push_back(img.type);
            w.StartElement("image");
            w.WriteAttribute("id", img.id);
            w.WriteAttribute("type", mGlyphManagers[size_t(img.type)].first);
            w.CloseStartTag();
            w.NewLine();
            writeInfo(img.info);
            img.shape->Write(w);
            w.EndElement();
            w.NewLine();
        }
        w.EndElement();
        w.NewLine();
    }
    w.NewLine();
    w.EndElement();
    w.NewLine();
    w.NewLine();
    w.StartElement("data");
    w.CloseStartTag();
    w.NewLine();
    w.NewLine();
    for (int t : managersUsed) {
        // The manager writes its own element, and ReadXml finds the manager again by that
        // element's name. The name it is registered under must match what it writes, which is
        // "photo" for lgPhotoGlyphManager.
        mGlyphManagers[size_t(t)].second->Write(w);
        w.NewLine();
    }
    w.EndElement();
    w.NewLine();
    w.NewLine();
    w.EndElement();
}

namespace {

void ReadInfo(XmlReader& r, lgDocument& d, lgDataItemList& info)
{
    // ReadItems leaves the end tag of the surrounding element unread, and RequireEnd then consumes
    // it.
    ReadItems(r, d, info);
    RequireEnd(r);
}

void ReadGlyphImage(XmlReader& r, lgDocument& d, lgGlyphImage& img)
{
    // The caller has pushed the start event back, so it is read a second time here.
    if (NextEventInElement(r) != kXmlEventStartElement || !XmlNameEquals(r.CurrentName(), "image"))
        Fail(kLgErrExpectedStart);
    bool hasId = false, hasType = false, hasInfo = false, hasShape = false;
    for (;;) {
        const int e = NextEventInElement(r);
        if (e == kXmlEventAttribute) {
            if (XmlNameEquals(r.CurrentName(), "id")) {
                img.id = ToAnsi(r.CurrentValue());
                hasId = true;
            } else if (XmlNameEquals(r.CurrentName(), "type")) {
                // A name that is not registered gives -1 rather than an error, so files with
                // foreign image types can still be read.
                img.type = d.GlyphManagerIndex(ToAnsi(r.CurrentValue()));
                hasType = true;
            }
        } else if (e == kXmlEventStartElement) {
            const auto& n = r.CurrentName();
            if (XmlNameEquals(n, "info")) {
                if (hasInfo)
                    Fail(kLgErrTwice);
                // Info has to come after the type attribute and before the shape, matching the
                // order in which WriteXml puts them.
                if (hasShape)
                    Fail(kLgErrInfoAfterImage);
                if (!hasType)
                    Fail(kLgErrMissingAttribute);
                hasInfo = true;
                ReadInfo(r, d, img.info);
            } else if (XmlNameEquals(n, "shape")) {
                // The type decides which manager creates the shape object, so it must be known by
                // now. Without a manager, lgUnknownGlyph keeps the content as events.
                if (!hasType)
                    Fail(kLgErrMissingAttribute);
                lgGlyphManager* m = d.GlyphManager(img.type);
                img.shape = m ? m->CreateGlyph() : std::make_unique<lgUnknownGlyph>();
                // The shape's Read expects to see its own start tag, so the event is returned
                // first. It also consumes the end tag, which leaves this loop at the image level.
                r.PushBack();
                img.shape->Read(r);
                hasShape = true;
            } else {
                r.SkipElement();
            }
        } else if (e == kXmlEventEndElement) {
            if (!XmlNameEquals(r.CurrentName(), "image"))
                Fail(kLgErrExpectedEnd);
            // A shape is not required. An image without one keeps a null shape and is left out by
            // WriteXml.
            if (!hasId || !hasType)
                Fail(kLgErrMissingAttribute);
            return;
        }
    }
}

bool ReadGlyphRecord(XmlReader& r, lgDocument& d, lgGlyphRecord& rec)
{
    // Looks for the next glyph and passes over text between glyphs. Whatever else ends the list is
    // pushed back for the caller, and false means that no record was read; true means that the
    // glyph was consumed up to its end tag.
    for (;;) {
        const int e = NextEvent(r);
        if (e == kXmlEventStartElement) {
            if (!XmlNameEquals(r.CurrentName(), "glyph")) {
                r.PushBack();
                return false;
            }
            break;
        }
        if (e == kXmlEventEndElement || e == kXmlEventEndOfDocument) {
            r.PushBack();
            return false;
        }
    }
    bool hasId = false, hasInfo = false;
    for (;;) {
        const int e = NextEventInElement(r);
        if (e == kXmlEventAttribute) {
            if (XmlNameEquals(r.CurrentName(), "id")) {
                rec.id = ToAnsi(r.CurrentValue());
                hasId = true;
            }
        } else if (e == kXmlEventStartElement) {
            const auto& n = r.CurrentName();
            if (XmlNameEquals(n, "info")) {
                if (hasInfo)
                    Fail(kLgErrTwice);
                // The images read so far serve as the marker here: once there is one, info comes
                // too late.
                if (!rec.images.empty())
                    Fail(kLgErrInfoAfterImage);
                hasInfo = true;
                ReadInfo(r, d, rec.info);
            } else if (XmlNameEquals(n, "image")) {
                r.PushBack();
                // The image is built in place at the end of the list. The reference from back() is
                // used for this one call, because a later emplace_back may move the elements.
                rec.images.emplace_back();
                ReadGlyphImage(r, d, rec.images.back());
            } else {
                r.SkipElement();
            }
        } else if (e == kXmlEventEndElement) {
            if (!XmlNameEquals(r.CurrentName(), "glyph"))
                Fail(kLgErrExpectedEnd);
            if (!hasId)
                Fail(kLgErrMissingAttribute);
            return true;
        }
    }
}

} // namespace

void lgDocument::ReadXml(XmlReader& r)
{
    // The old content goes before parsing starts. If a later step throws, the document holds what
    // was read up to then, not its earlier state.
    Clear();
    SkipToStart(r);
    if (!XmlNameEquals(r.CurrentName(), "LmG"))
        Fail(kLgErrWrongElement);
    bool hasHeader = false, hasGlobals = false, hasGlyphs = false, hasData = false;
    for (;;) {
        const int e = NextEventInElement(r);
        if (e == kXmlEventAttribute) {
            // The name alone is checked, not the version's value. Other attributes on the root are
            // errors, whereas unknown child elements are skipped.
            if (!XmlNameEquals(r.CurrentName(), "version"))
                Fail(kLgErrAttribute);
        } else if (e == kXmlEventStartElement) {
            const auto& n = r.CurrentName();
            if (XmlNameEquals(n, "header")) {
                if (hasHeader)
                    Fail(kLgErrTwice);
                hasHeader = true;
                ReadItems(r, *this, header);
                RequireEnd(r);
            } else if (XmlNameEquals(n, "globals")) {
                if (hasGlobals)
                    Fail(kLgErrTwice);
                if (!hasHeader)
                    Fail(kLgErrOrder);
                hasGlobals = true;
                ReadItems(r, *this, globals);
                RequireEnd(r);
            } else if (XmlNameEquals(n, "glyphs")) {
                if (hasGlyphs)
                    Fail(kLgErrTwice);
                hasGlyphs = true;
                for (;;) {
                    // A fresh record for each round keeps ids, info and images of one glyph out of
                    // the next, and a record is added only once its end tag has been read.
                    lgGlyphRecord rec;
                    if (!ReadGlyphRecord(r, *this, rec))
                        break;
                    glyphs.push_back(std::move(rec));
                }
                // ReadGlyphRecord has pushed back the event that stopped it. If that was a foreign
                // element instead of the end tag, it fails here.
                RequireEnd(r);
                if (!XmlNameEquals(r.CurrentName(), "glyphs"))
                    Fail(kLgErrExpectedEnd);
            } else if (XmlNameEquals(n, "data")) {
                if (hasData)
                    Fail(kLgErrTwice);
                // Shapes create the picture entries that the data fills by id. Data read before
                // the glyphs would find no entries and be dropped.
                if (!hasGlyphs)
                    Fail(kLgErrOrder);
                hasData = true;
                for (;;) {
                    const int d = NextEventInElement(r);
                    if (d == kXmlEventAttribute)
                        Fail(kLgErrAttribute);
                    if (d == kXmlEventEndElement) {
                        if (!XmlNameEquals(r.CurrentName(), "data"))
                            Fail(kLgErrExpectedEnd);
                        break;
                    }
                    if (d != kXmlEventStartElement)
                        continue;
                    // The element name is looked up as a manager name. A registered manager gets
                    // its start tag back and reads through its own end tag; data of unregistered
                    // managers is skipped whole.
                    if (lgGlyphManager* m = GlyphManager(GlyphManagerIndex(ToAnsi(r.CurrentName())))) {
                        r.PushBack();
                        m->Read(r);
                    } else {
                        r.SkipElement();
                    }
                }
            } else {
                r.SkipElement();
            }
        } else if (e == kXmlEventEndElement) {
            if (!XmlNameEquals(r.CurrentName(), "LmG"))
                Fail(kLgErrExpectedEnd);
            return;
        }
    }
}
