// Fonts and text: logical fonts matched through the system's fonts,
// text output in the context's colours, DrawText layout, metrics.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>

#include "platform/LOGFONT.h"
#include "platform/GDI.h"
#include "platform/InstalledFonts.h"

namespace {

// Turns logical fonts into toolkit fonts and lays out, measures and paints ANSI text for device
// contexts. The drawing and measuring calls share one path: the context's LOGFONT becomes a QFont,
// the bytes become a QString, and metrics and advances come from that pair, so measured and drawn
// sizes agree. Both output calls end in one routine that renders glyph coverage into a mask and
// blends it into the target pixel by pixel, between GdiBegin and GdiEnd. Without a QGuiApplication
// the measuring calls still answer with estimates from the pixel size, while glyph drawing does
// nothing.
bool HaveGui()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Text bytes are Windows-1252.
QString FromAnsi(const char* text, int count)
{
    // Only bytes 0x80 to 0x9F need the table; the others equal their code points. Each byte gives
    // exactly one QChar, and ExtTextOutA relies on this to pair characters with the entries of its
    // advance array.
    static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    QString s;
    if (!text || count <= 0)
        return s;
    s.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Through unsigned char, because a plain char may be signed and a byte such as 0x80 would
        // then be negative and miss the table's range check.
        auto c = static_cast<unsigned char>(text[i]);
        s.append(QChar(c >= 0x80 && c < 0xA0 ? high[c - 0x80] : char16_t(c)));
    }
    return s;
}

// Resolves a DrawText count: a negative one means the text ends at its NUL, any other is taken as
// given, without looking for a NUL. The cap keeps the strlen result within int.
int TextLength(const char* text, int count)
{
    if (!text)
        return 0;
    if (count >= 0)
        return count;
    return int(std::min<size_t>(std::strlen(text), 0x7FFFFFF));
}

// Builds the QFont in steps that depend on each other: family, weight and style come first,
// because the height and width corrections below measure the font as set so far.
QFont QFontOf(const LOGFONTA& lf)
{
    QFont f;
    // strnlen stops at the field's size, so a face name that fills the whole array without a NUL
    // is still read within bounds.
    const std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    // The low two bits hold the pitch and the high four the family; either one can ask for a
    // fixed-width face.
    const bool fixed = (lf.lfPitchAndFamily & 0x3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN;
    // Drawn in an installed family whose faces pass the limits of the
    // import: the face named, else the one fontconfig puts in its place,
    // else a family of the pitch asked for, else the toolkit's own font.
    std::string family = DrawableFamily(face);
    if (family.empty())
        family = DrawableFamily(fixed ? "monospace" : "sans-serif");
    if (!family.empty())
        f.setFamily(QString::fromStdString(family));
    f.setStyleHint(fixed ? QFont::Monospace : QFont::SansSerif);
    // A weight of 0 means no preference and leaves the toolkit's default; others are held to the
    // 100 to 900 scale.
    if (lf.lfWeight > 0)
        f.setWeight(QFont::Weight(std::clamp(int(lf.lfWeight), 100, 900)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    const bool smooth = lf.lfQuality == ANTIALIASED_QUALITY || lf.lfQuality == CLEARTYPE_QUALITY;
    // Drawn in the matched face alone: a character it lacks is its
    // missing-glyph box, never a glyph of another, unchecked face.
    f.setStyleStrategy(
        QFont::StyleStrategy((smooth ? QFont::PreferAntialias : QFont::NoAntialias) | QFont::NoFontMerging));
    f.setHintingPreference(QFont::PreferFullHinting);
    // INT32_MIN has no positive counterpart, so negating it below would overflow; it is treated as
    // 0, the default height.
    int h = lf.lfHeight == INT32_MIN ? 0 : lf.lfHeight;
    if (h < 0) {
        // A negative height is the character height without internal leading, which is what a
        // pixel size means, so it is used directly.
        f.setPixelSize(std::min(-h, 4096));
    } else if (h > 0) {
        // A positive height is the cell height (ascent + descent).
        h = std::min(h, 4096);
        // The first guess uses the cell height as pixel size, then scales by the cell it really
        // gives. Asked for 16 and measuring 19, the size becomes 16 * 16 / 19 = 13.47, rounded to
        // 13. Without a GUI the guess stands.
        f.setPixelSize(h);
        if (HaveGui()) {
            QFontMetrics fm(f);
            int cell = fm.ascent() + fm.descent();
            if (cell > 0 && cell != h)
                f.setPixelSize(std::max(1, int(std::lround(double(h) * h / cell))));
        }
    } else {
        f.setPixelSize(13);
    }
    // The width asked for is an average character width, reached by stretching in percent: 9
    // wanted against a measured 6 gives 150. This must follow the height steps, since the average
    // depends on the final pixel size.
    if (lf.lfWidth > 0 && HaveGui()) {
        QFontMetrics fm(f);
        int avg = fm.averageCharWidth();
        if (avg > 0)
            f.setStretch(std::clamp(lf.lfWidth * 100 / avg, 1, 4000));
    }
    return f;
}

// The font every measuring and drawing call here uses; a context with no font selected gets one 13
// pixels high.
QFont FontOf(const GdiDC& dc)
{
    static const LOGFONTA fallback = [] {
        LOGFONTA lf;
        lf.lfHeight = -13;
        return lf;
    }();
    return QFontOf(dc.s.font ? dc.s.font->lf : fallback);
}

// Vertical and width measures of a font in pixels. Height is ascent plus descent; leading is kept
// apart and added only between lines that ask for it.
struct Metrics
{
    int ascent = 10, descent = 3, height = 13, leading = 0, avg = 6, max = 13;
};

Metrics MetricsOf(const QFont& f)
{
    Metrics m;
    // Font metrics need a GUI application, so proportions of the pixel size stand in. For 13
    // pixels: ascent 52 / 5 = 10, descent 3, average width 6, widest 13.
    if (!HaveGui()) {
        int px = std::max(1, f.pixelSize());
        m.ascent = px * 4 / 5;
        m.descent = px - m.ascent;
        m.height = px;
        m.avg = std::max(1, px / 2);
        m.max = px;
        return m;
    }
    QFontMetrics fm(f);
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    m.height = m.ascent + m.descent;
    m.leading = std::max(0, fm.leading());
    m.avg = fm.averageCharWidth();
    m.max = fm.maxWidth();
    return m;
}

// Width of s in pixels. Without a GUI each character counts half the pixel size, at least 1, so
// four characters at 13 pixels measure 24.
int Advance(const QFont& f, const QString& s)
{
    if (s.isEmpty())
        return 0;
    if (!HaveGui())
        return int(s.size()) * std::max(1, f.pixelSize() / 2);
    return QFontMetrics(f).horizontalAdvance(s);
}

// Draws s with its cell's top-left corner at device point (x, y), in the
// text colour; the cell is filled with the background colour first when
// opaque. Per-character advances (dx) place each character.
void DrawRun(GdiDC& dc, GdiTarget& t, const QFont& font, const QString& s, int x, int y, bool opaque,
             const std::vector<int>* dx, const QRect* clip, int escapement, int underlineIndex = -1)
{
    if (!HaveGui())
        return;
    const Metrics m = MetricsOf(font);
    int width = 0;
    if (dx) {
        for (int v : *dx)
            width += v;
    } else {
        width = Advance(font, s);
    }
    QTransform tr;
    // Rotation applies after the move, so text turns about its cell's top-left corner. Escapement
    // is in tenths of a degree counterclockwise while Qt turns clockwise, hence the sign: 900
    // becomes -90 and the text runs upwards.
    tr.translate(x, y);
    if (escapement)
        tr.rotate(-escapement / 10.0);
    QRect cell(0, 0, std::max(width, 1), std::max(m.height, 1));
    // The margin of 2 leaves room for glyph parts that overhang their cell. Cutting to the image
    // and clip keeps the mask as small as the visible part, and an empty result ends the call
    // early.
    QRect bound = tr.mapRect(QRectF(cell)).toAlignedRect().adjusted(-2, -2, 2, 2);
    bound &= t.image->rect();
    if (clip)
        bound &= *clip;
    if (bound.isEmpty())
        return;
    // The bound is only a rectangle; the target's own clip may be more complex, so each pixel is
    // tested again before it is written.
    auto inClip = [&](int px, int py) {
        return t.Contains(px, py) && (!clip || clip->contains(px, py));
    };
    const uint32_t text = t.mono ? GdiMonoOf(GdiPixel(dc.s.text)) : GdiPixel(dc.s.text);
    const uint32_t bk = t.mono ? GdiMonoOf(GdiPixel(dc.s.bk)) : GdiPixel(dc.s.bk);
    if (opaque && !escapement) {
        QRect r = QRect(x, y, width, m.height) & bound;
        for (int py = r.top(); py <= r.bottom(); ++py)
            for (int px = r.left(); px <= r.right(); ++px)
                if (inClip(px, py))
                    t.Put(px, py, bk);
    }
    // Text is drawn white on transparent, so each pixel's alpha is the glyph's coverage there. The
    // real colour is applied later, which lets one mask serve both colour and monochrome targets.
    QImage mask(bound.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(0);
    {
        // The inner scope ends the painter before the mask's pixels are read.
        QPainter p(&mask);
        p.setRenderHint(QPainter::TextAntialiasing, font.styleStrategy() & QFont::PreferAntialias);
        // Qt applies the left factor first: text is placed in device space, then shifted so that
        // the bound's corner lands on the mask's origin.
        p.setTransform(tr * QTransform::fromTranslate(-bound.left(), -bound.top()));
        p.setFont(font);
        p.setPen(Qt::white);
        if (dx) {
            int cx = 0;
            for (int i = 0; i < s.size(); ++i) {
                // drawText takes the baseline, so the ascent is added to keep the cell's top at 0.
                // Characters beyond the end of dx add no advance.
                p.drawText(QPointF(cx, m.ascent), QString(s[i]));
                cx += i < int(dx->size()) ? (*dx)[size_t(i)] : 0;
            }
        } else {
            p.drawText(QPointF(0, m.ascent), s);
        }
        // The index is checked against the text, which may have been shortened since the index was
        // found; -1 means no underline. The bar is one pixel high, just below the baseline.
        if (underlineIndex >= 0 && underlineIndex < s.size()) {
            int ux = Advance(font, s.left(underlineIndex));
            int uw = Advance(font, s.mid(underlineIndex, 1));
            p.fillRect(QRect(ux, m.ascent + 1, std::max(uw, 1), 1), Qt::white);
        }
    }
    for (int py = 0; py < mask.height(); ++py) {
        const auto* row = reinterpret_cast<const uint32_t*>(mask.constScanLine(py));
        for (int px = 0; px < mask.width(); ++px) {
            const uint32_t a = row[px] >> 24;
            if (!a)
                continue;
            const int X = bound.left() + px, Y = bound.top() + py;
            if (!inClip(X, Y))
                continue;
            // Full coverage needs no blending. A monochrome target cannot hold a blend, so
            // coverage of 128 or more sets the text colour and less leaves the pixel alone.
            if (a == 255 || t.mono) {
                if (a >= 128 || !t.mono)
                    t.Put(X, Y, text);
                continue;
            }
            const uint32_t d = t.Get(X, Y);
            uint32_t out = 0;
            for (int sh = 0; sh < 24; sh += 8) {
                const uint32_t tc = (text >> sh) & 0xFF, dc8 = (d >> sh) & 0xFF;
                // Adding 127 before dividing rounds to the nearest value. Black text over a 255
                // channel at coverage 128 gives (0 + 255 * 127 + 127) / 255 = 127.
                out |= ((tc * a + dc8 * (255 - a) + 127) / 255) << sh;
            }
            t.Put(X, Y, out);
        }
    }
}

} // namespace

// ---------------------------------------------------------------- fonts

int GdiGetLogFont(const GdiFont& font, int size, void* buffer)
{
    // A null buffer asks for the size needed; a buffer too small gets nothing and the answer 0,
    // never a partial structure.
    if (!buffer)
        return int(sizeof(LOGFONTA));
    if (size < int(sizeof(LOGFONTA)))
        return 0;
    *static_cast<LOGFONTA*>(buffer) = font.lf;
    return int(sizeof(LOGFONTA));
}

HFONT CreateFontIndirectA(const LOGFONTA* font)
{
    if (!font)
        return nullptr;
    auto f = std::make_shared<GdiFont>();
    f->lf = *font;
    // The caller's name may lack a terminator, so the copy's last byte is forced to NUL.
    f->lf.lfFaceName[sizeof f->lf.lfFaceName - 1] = 0;
    // The handle is a bare pointer and the local shared_ptr ends with this call, so the font must
    // be registered before it is returned.
    GdiRegister(f);
    return f.get();
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face)
{
    // The DWORD arguments are narrowed to the structure's byte fields, so only their low 8 bits
    // count. A null face becomes an empty name, which leaves the choice of family to the pitch.
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = uint8_t(italic);
    lf.lfUnderline = uint8_t(underline);
    lf.lfStrikeOut = uint8_t(strikeOut);
    lf.lfCharSet = uint8_t(charSet);
    lf.lfOutPrecision = uint8_t(outPrecision);
    lf.lfClipPrecision = uint8_t(clipPrecision);
    lf.lfQuality = uint8_t(quality);
    lf.lfPitchAndFamily = uint8_t(pitchAndFamily);
    lf.SetFace(face ? face : "");
    return CreateFontIndirectA(&lf);
}

// ---------------------------------------------------------------- text output

BOOL ExtTextOutA(HDC h, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx)
{
    GdiDC* dc = GdiValidDC(h);
    GdiTarget t;
    if (!dc || !GdiBegin(dc, t))
        return FALSE;
    // The rectangle's corners may come in any order.
    QRect clipRect;
    // A rectangle without width or height leaves clipRect empty, and then it neither fills nor
    // clips.
    if (rect && rect->right != rect->left && rect->bottom != rect->top) {
        QPoint a = GdiToDevice(*dc, std::min(rect->left, rect->right), std::min(rect->top, rect->bottom));
        QPoint b = GdiToDevice(*dc, std::max(rect->left, rect->right), std::max(rect->top, rect->bottom));
        // GDI rectangles exclude their right and bottom edges while QRect's corners are inclusive:
        // 0 to 10 covers pixels 0 to 9.
        clipRect = QRect(a, b - QPoint(1, 1));
    }
    // The fill does not depend on the text, so a call with no characters can still paint a solid
    // rectangle.
    if ((options & ETO_OPAQUE) && !clipRect.isEmpty()) {
        const uint32_t bk = t.mono ? GdiMonoOf(GdiPixel(dc->s.bk)) : GdiPixel(dc->s.bk);
        for (const QRect& c : t.clip) {
            QRect r = c & clipRect;
            for (int py = r.top(); py <= r.bottom(); ++py)
                for (int px = r.left(); px <= r.right(); ++px)
                    t.Put(px, py, bk);
        }
    }
    const int n = int(std::min<UINT>(count, 0x7FFFFFF));
    if (text && n > 0) {
        const QFont font = FontOf(*dc);
        const QString s = FromAnsi(text, n);
        const Metrics m = MetricsOf(font);
        std::vector<int> advances;
        // With dx given, the caller must supply one advance for each of the n characters; their
        // sum replaces the measured width for alignment too.
        if (dx)
            advances.assign(dx, dx + n);
        const int width = dx ? [&] {
            int w = 0;
            for (int v : advances)
                w += v;
            return w;
        }()
                             : Advance(font, s);
        const UINT align = dc->s.textAlign;
        QPoint origin = (align & TA_UPDATECP) ? dc->s.cur : QPoint(x, y);
        int left = origin.x(), top = origin.y();
        // The alignment values share bits: TA_CENTER includes the TA_RIGHT bit and TA_BASELINE the
        // TA_BOTTOM bit. The wider value must be compared in full and first, or centred text would
        // be taken for right-aligned.
        if ((align & TA_CENTER) == TA_CENTER)
            left -= width / 2;
        else if (align & TA_RIGHT)
            left -= width;
        if ((align & TA_BASELINE) == TA_BASELINE)
            top -= m.ascent;
        else if (align & TA_BOTTOM)
            top -= m.height;
        QPoint d = GdiToDevice(*dc, left, top);
        const int esc = dc->s.font ? dc->s.font->lf.lfEscapement : 0;
        DrawRun(*dc, t, font, s, d.x(), d.y(), dc->s.bkMode == OPAQUE, dx ? &advances : nullptr,
                (options & ETO_CLIPPED) && !clipRect.isEmpty() ? &clipRect : nullptr, esc);
        // The current position moves to the far end of the run: right by the width for
        // left-aligned text, left for right-aligned, and not at all for centred.
        if (align & TA_UPDATECP)
            dc->s.cur.rx() += ((align & TA_CENTER) == TA_CENTER) ? 0 : (align & TA_RIGHT) ? -width : width;
    }
    GdiEnd(dc, t);
    return TRUE;
}

BOOL TextOutA(HDC h, int x, int y, LPCSTR text, int count)
{
    // A negative count would turn into a huge one when converted to UINT.
    if (count < 0)
        return FALSE;
    return ExtTextOutA(h, x, y, 0, nullptr, text, UINT(count), nullptr);
}

namespace {

// One laid-out line; underline indexes the mnemonic character in text after prefixes are removed,
// or is -1 for none.
struct Line
{
    QString text;
    int underline = -1;
};

// Removes mnemonic prefixes; the index of the underlined character.
QString StripPrefix(const QString& s, int& underline, bool hide)
{
    QString out;
    underline = -1;
    for (int i = 0; i < s.size(); ++i) {
        // The ampersand is skipped and the next character kept, so "&File" gives "File" with
        // underline 0 and "A&&B" gives "A&B" with none. With several mnemonics the last wins; a
        // lone ampersand at the end is dropped.
        if (s[i] == u'&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != u'&' && !hide)
                underline = int(out.size());
        } else if (s[i] == u'&') {
            continue;
        }
        out.append(s[i]);
    }
    return out;
}

// Each tab adds at least one space and then fills to a multiple of 8: after "ab" it adds 6, after
// 8 characters another 8.
QString ExpandTabs(const QString& s)
{
    QString out;
    for (QChar c : s) {
        if (c == u'\t') {
            do
                out.append(u' ');
            while (out.size() % 8);
        } else {
            out.append(c);
        }
    }
    return out;
}

// Drops characters from the end until the rest plus the dots fits. When even the dots alone are
// too wide they are returned anyway, so the result can exceed the width.
QString Ellipsize(const QFont& font, const QString& s, int width)
{
    if (Advance(font, s) <= width)
        return s;
    const QString dots = QStringLiteral("...");
    for (int n = int(s.size()) - 1; n >= 0; --n) {
        QString c = s.left(n) + dots;
        if (Advance(font, c) <= width)
            return c;
    }
    return dots;
}

} // namespace

// Works in stages: split into lines, strip prefixes and shorten, then either report the size or
// draw. Layout needs no drawing target, so GdiBegin comes only after the DT_CALCRECT exit, and
// every exit after it must call GdiEnd.
int DrawTextA(HDC h, LPCSTR text, int count, RECT* rect, UINT format)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc || !rect || !text)
        return 0;
    const QFont font = FontOf(*dc);
    const Metrics m = MetricsOf(font);
    const int lineHeight = m.height + ((format & DT_EXTERNALLEADING) ? m.leading : 0);
    QString all = FromAnsi(text, TextLength(text, count));
    if (format & DT_EXPANDTABS)
        all = ExpandTabs(all);
    const int boxWidth = rect->right - rect->left;

    // Split into lines: hard breaks, then word wrapping.
    std::vector<Line> lines;
    QStringList paragraphs;
    if (format & DT_SINGLELINE)
        paragraphs << all;
    else
        paragraphs = all.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString& para : paragraphs) {
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
            lines.push_back(Line{para});
            continue;
        }
        QString current;
        const QStringList words = para.split(u' ');
        for (int i = 0; i < words.size(); ++i) {
            // Joins with a space except at the first word, so leading spaces survive: " ab" splits
            // into an empty word and "ab" and is rebuilt whole.
            QString candidate = current.isEmpty() && i == 0 ? words[i] : current + u' ' + words[i];
            // A line is closed only when it already holds something, so a word wider than the box
            // gets a line of its own, uncut.
            if (!current.isEmpty() && Advance(font, candidate) > boxWidth) {
                lines.push_back(Line{current});
                current = words[i];
            } else {
                current = candidate;
            }
        }
        // Also runs for an empty paragraph, so a blank line keeps its height.
        lines.push_back(Line{current});
    }
    // Prefixes go before shortening, so that removed ampersands do not count towards the width.
    for (Line& l : lines) {
        if (!(format & DT_NOPREFIX))
            l.text = StripPrefix(l.text, l.underline, format & DT_HIDEPREFIX);
        if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
            l.text = Ellipsize(font, l.text, boxWidth);
    }
    const int total = int(lines.size()) * lineHeight;
    // Only the right and bottom edges are changed, to fit the widest line and the total height;
    // nothing is drawn.
    if (format & DT_CALCRECT) {
        int w = 0;
        for (const Line& l : lines)
            w = std::max(w, Advance(font, l.text));
        rect->right = rect->left + w;
        rect->bottom = rect->top + total;
        return total;
    }
    GdiTarget t;
    if (!GdiBegin(dc, t))
        return 0;
    int top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    QRect clip;
    if (!(format & DT_NOCLIP)) {
        QPoint a = GdiToDevice(*dc, rect->left, rect->top), b = GdiToDevice(*dc, rect->right, rect->bottom);
        clip = QRect(a, b - QPoint(1, 1));
        // With no visible area nothing is drawn, but the target is still ended and the layout
        // height still returned.
        if (clip.isEmpty()) {
            GdiEnd(dc, t, false);
            return total;
        }
    }
    for (const Line& l : lines) {
        const int w = Advance(font, l.text);
        int left = rect->left;
        if (format & DT_CENTER)
            left = rect->left + (boxWidth - w) / 2;
        else if (format & DT_RIGHT)
            left = rect->right - w;
        QPoint d = GdiToDevice(*dc, left, top);
        DrawRun(*dc, t, font, l.text, d.x(), d.y(), dc->s.bkMode == OPAQUE, nullptr,
                (format & DT_NOCLIP) ? nullptr : &clip, 0, l.underline);
        // After the loop top lies below the last line, and the return value depends on it: a
        // 16-high line centred in a 40-high box starts at 12 and answers 28.
        top += lineHeight;
    }
    GdiEnd(dc, t);
    // Vertically placed single lines answer the offset of the text's bottom.
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)))
        return top - rect->top;
    return total;
}

BOOL GetTextExtentPoint32A(HDC h, LPCSTR text, int count, SIZE* size)
{
    GdiDC* dc = GdiValidDC(h);
    // Null text is accepted with a count of 0, giving a width of 0 and the font's full height.
    if (!dc || !size || count < 0 || (count > 0 && !text))
        return FALSE;
    const QFont font = FontOf(*dc);
    size->cx = Advance(font, FromAnsi(text, count));
    size->cy = MetricsOf(font).height;
    return TRUE;
}

BOOL GetTextMetricsA(HDC h, TEXTMETRICA* tm)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc || !tm)
        return FALSE;
    const QFont font = FontOf(*dc);
    const Metrics m = MetricsOf(font);
    const LOGFONTA lf = dc->s.font ? dc->s.font->lf : LOGFONTA{};
    *tm = TEXTMETRICA{};
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    // Internal leading is the part of the cell beyond the pixel size; a face whose cell is smaller
    // reports 0.
    tm->tmInternalLeading = std::max(0, m.height - font.pixelSize());
    tm->tmExternalLeading = m.leading;
    tm->tmAveCharWidth = m.avg;
    tm->tmMaxCharWidth = m.max;
    // An unspecified weight of 0 is reported as normal.
    tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = char(0xFF);
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    bool fixed = HaveGui() && QFontInfo(font).fixedPitch();
    // Despite its name, the TMPF_FIXED_PITCH bit is set for variable-pitch fonts in Win32, so the
    // test is inverted on purpose.
    tm->tmPitchAndFamily = BYTE((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                (lf.lfPitchAndFamily & 0xF0));
    tm->tmCharSet = lf.lfCharSet;
    return TRUE;
}

int GetTextFaceA(HDC h, int size, LPSTR face)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc)
        return 0;
    // Reports the family actually matched, which may differ from the name in the LOGFONT.
    QByteArray name = HaveGui() ? QFontInfo(FontOf(*dc)).family().toLatin1() : QByteArray("Sans Serif");
    // A null buffer asks for the length including the terminator, while a copy returns the length
    // without it. For "Sans Serif" that is 11; with a size of 5 the copy is "Sans" and the answer
    // 4.
    if (!face)
        return int(name.size()) + 1;
    if (size <= 0)
        return 0;
    const int n = std::min(int(name.size()), size - 1);
    std::memcpy(face, name.constData(), size_t(n));
    face[n] = 0;
    return n;
}
