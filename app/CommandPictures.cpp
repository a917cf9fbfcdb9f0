/*
 * Turns command and cursor ids into images decoded from the PNG data linked into the program. Two
 * static tables map ids to picture names; CommandPicture and ToolCursorPicture look an id up there
 * and pass its name to EmbeddedPicture, which searches the embedded array and decodes the match.
 * CommandPicture builds an icon from the plain and the "@2x" picture, each with a faded variant
 * from DisabledPicture, and keeps it in a static cache. As it makes pixmaps, it needs the
 * application object and belongs on the GUI thread.
 */
#include "app/CommandPictures.h"

#include <cstring>
#include <map>
#include <string>

#include <QPixmap>

#include "app/Resources.h"

// The pictures compiled in from resources/icons/png and the icon theme.
struct SEmbeddedPicture
{
    const char* name;
    const unsigned char* data;
    unsigned size;
};
// Declared without a size, so a loop over the array needs the separate count.
extern const SEmbeddedPicture kEmbeddedPictures[];
extern const int kEmbeddedPictureCount;

namespace {

struct SCommandPicture
{
    UINT id;
    const char* name;
};

// Standard commands take the theme's picture; "theme/" names are the
// freedesktop icon names.
const SCommandPicture kCommandPictures[] = {
    {ID_FILE_NEW, "theme/document-new"},
    {ID_FILE_OPEN, "theme/document-open"},
    {ID_FILE_SAVE, "theme/document-save"},
    {ID_EDIT_CUT, "theme/edit-cut"},
    {ID_EDIT_COPY, "theme/edit-copy"},
    {ID_EDIT_PASTE, "theme/edit-paste"},
    {ID_EDIT_UNDO, "theme/edit-undo"},
    {ID_EDIT_REDO, "theme/edit-redo"},
    {ID_HELP_ABOUT, "theme/help-about"},
    {32869, "theme/zoom-in"},
    {32870, "theme/zoom-out"},
    {40501, "theme/object-flip-horizontal"},
    {40502, "theme/object-flip-vertical"},
    {40506, "theme/object-rotate-right"},
    {40507, "theme/object-rotate-left"},
    {32959, "theme/view-grid"},
    {40553, "theme/document-properties"},
    {32955, "theme/folder-new"},
    // Editing tools.
    {1436, "tool-select"},
    {1437, "tool-select-region"},
    {1438, "tool-magic-wand"},
    {3305, "tool-pencil"},
    {3306, "tool-brush"},
    {3307, "tool-eraser"},
    {3308, "tool-fill"},
    {3309, "tool-line"},
    {3310, "tool-polygon"},
    {3311, "tool-rectangle"},
    {3312, "tool-ellipse"},
    {3313, "tool-text"},
    {3348, "tool-eyedropper"},
    {1435, "tool-zoom"},
    {3347, "tool-metrics"},
    {3315, "tool-scale"},
    {3361, "tool-cell-select"},
    {3365, "tool-cell-knife"},
    // The program's own commands.
    {32867, "metrics-window"},
    {32956, "new-project-font"},
    {40503, "scale"},
    {40504, "rotate-arbitrary"},
    {40505, "rotate-180"},
    {40508, "slant"},
    {40509, "make-bold"},
    {40510, "shift"},
    {32960, "view-outline"},
    {32961, "glyph-metrics"},
    {32962, "font-metrics"},
    {32963, "baseline"},
    {32964, "bounding-box"},
    {32974, "separate-shapes"},
    {32975, "place-into-font"},
    {32976, "merge-cells"},
    {32983, "detect-bounding-boxes"},
    {32984, "auto-baselines"},
};

// Tool cursors: the picture at 2x (32 pixels) and its hot spot there.
struct SToolCursor
{
    int id;
    const char* name;
    int hotX, hotY;
};
const SToolCursor kToolCursors[] = {
    {158, "tool-pencil@2x", 5, 27},      // pencil: the tip
    {384, "tool-brush@2x", 3, 28},       // brush: the end of the stroke
    {171, "tool-fill@2x", 26, 27},       // fill: the drop
    {161, "tool-eyedropper@2x", 5, 27},  // eyedropper: the tip
    {151, "theme/zoom-in@2x", 13, 13},   // zoom in: the lens
    {148, "theme/zoom-out@2x", 13, 13},  // zoom out: the lens
};

} // namespace

QImage EmbeddedPicture(const char* name)
{
    // A linear search by exact name. The first match ends it even when its data does not decode;
    // the image is then null, the same answer as for an unknown name.
    for (int i = 0; i < kEmbeddedPictureCount; ++i) {
        const SEmbeddedPicture& p = kEmbeddedPictures[i];
        if (std::strcmp(p.name, name) == 0) {
            QImage image;
            image.loadFromData(p.data, int(p.size), "PNG");
            return image;
        }
    }
    return {};
}

QImage DisabledPicture(const QImage& picture)
{
    // This format holds each pixel as one QRgb whose colour is not multiplied by its alpha, so the
    // two can be changed independently. Writing through scanLine() detaches the data, so the
    // caller's picture stays as it was even when it already had this format.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The scaling rounds down: an opaque pixel's alpha of 255 becomes 255 * 35 / 100 = 89,
            // and a fully transparent one stays 0.
            const int grey = qGray(row[x]);
            row[x] = qRgba(grey, grey, grey, qAlpha(row[x]) * kDisabledOpacity / 100);
        }
    }
    return image;
}

QIcon CommandPicture(UINT id)
{
    static std::map<UINT, QIcon> cache;
    if (auto it = cache.find(id); it != cache.end())
        return it->second;
    QIcon icon;
    for (const SCommandPicture& c : kCommandPictures) {
        if (c.id != id)
            continue;
        // A missing size is skipped, so an icon may hold just one of the two.
        for (const std::string& name : {std::string(c.name), std::string(c.name) + "@2x"}) {
            const QImage image = EmbeddedPicture(name.c_str());
            if (image.isNull())
                continue;
            icon.addPixmap(QPixmap::fromImage(image));
            // The theme's dark pictures would look enabled greyed by the style.
            icon.addPixmap(QPixmap::fromImage(DisabledPicture(image)), QIcon::Disabled);
        }
        break;
    }
    // An id without a picture is cached too, as a null icon, so asking again does not search the
    // table.
    cache.emplace(id, icon);
    return icon;
}

bool ToolCursorPicture(int cursorId, QImage& image, int& hotX, int& hotY)
{
    // An unknown id leaves the three outputs untouched. A known id whose picture is missing writes
    // them, with a null image, and still answers false. The hot spot counts pixels of the 2x
    // picture, so a caller that scales the image has to scale it as well.
    for (const SToolCursor& c : kToolCursors) {
        if (c.id != cursorId)
            continue;
        image = EmbeddedPicture(c.name);
        hotX = c.hotX;
        hotY = c.hotY;
        return !image.isNull();
    }
    return false;
}
