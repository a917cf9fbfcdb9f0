// The image-window actions: Color Mode, Image Size and Canvas Size.
#include <memory>
#include <new>
#include <vector>

#include "bmpfont/ColorTableArray.h"
#include "editing/actions/CImageActions.h"
#include "editing/actions/ImageActionDialogs.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/ActionParameters.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CNeuralQuantizator.h"
#include "pixmap/CPixMap.h"
#include "pixmap/PixMapDither.h"

namespace {

// Colour tables made from images that became the pixels of a new image:
// the image refers to its table without owning it, so the table lives on.
std::vector<std::unique_ptr<CColorTable>>& KeptColorTables()
{
    // Built on first use and freed at program exit. The vector holds pointers, so its growth does
    // not move the tables that images refer to.
    static std::vector<std::unique_ptr<CColorTable>> tables;
    return tables;
}

// A null bitmap gives 0 by 0. Negative sizes are raised to 0 first, since -1 cast to unsigned
// would read as 4294967295.
SImageSizeDialogInfo SizeInfoOf(const CPixMap* pixmap)
{
    SImageSizeDialogInfo info;
    if (pixmap) {
        info.oldWidth = static_cast<uint32_t>(std::max<int32_t>(0, pixmap->Width()));
        info.oldHeight = static_cast<uint32_t>(std::max<int32_t>(0, pixmap->Height()));
        info.depth = pixmap->Depth();
        // A 1-bit bitmap counts as grey whatever its table holds; above 8 bits the flag stays 0.
        info.gray = pixmap->Depth() == 1 || (pixmap->Depth() <= 8 && pixmap->HasGrayColorTable()) ? 1 : 0;
    }
    info.newWidth = info.oldWidth;
    info.newHeight = info.oldHeight;
    return info;
}

// Keeps the low 16 bits and wraps instead of clamping: 40000 becomes -25536 and 70000 becomes
// 4464.
int16_t Narrow16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }

} // namespace

// ---------------------------------------------------------------- Color Mode

CImageChangeColorAction::CImageChangeColorAction(CImageActionTarget* target)
    : CImageAction(target, 0, 0, 0, 0), m_source(target ? target->GetPixMap() : nullptr)
{
}

CImageChangeColorAction::~CImageChangeColorAction() { FreeBuiltTable(); }

// Deletes only a table built by this action. One found in the global ColorTableArray is borrowed,
// so its pointer is just dropped.
void CImageChangeColorAction::FreeBuiltTable()
{
    if (m_builtHere)
        delete m_colorTable;
    m_colorTable = nullptr;
    m_builtHere = 0;
}

int CImageChangeColorAction::RunDialog()
{
    const CPixMap* pixmap = GetTarget() ? GetTarget()->GetPixMap() : nullptr;
    SColorModeDialogInfo info;
    if (pixmap) {
        info.depth = pixmap->Depth();
        info.width = static_cast<uint32_t>(std::max<int32_t>(0, pixmap->Width()));
        info.height = static_cast<uint32_t>(std::max<int32_t>(0, pixmap->Height()));
        info.inverseTable = pixmap->Depth() >= 2 && pixmap->Depth() <= 8 ? pixmap->InverseColorTable() : nullptr;
        const ColorTableArray* tables = ColorTableArray::Global();
        if (tables && info.depth >= 2 && info.depth <= 8) {
            // An index of 0 or less means no standard table matched, and the dialog then starts at
            // 1.
            const int32_t index = tables->IndexOf(info.depth, tables->FindByEntries(info.depth, pixmap->ColorTable()));
            info.colorTableIndex = index > 0 ? index : 1;
        }
    }
    return RunImageActionDialog("CChangeDepthDialog", this, &info);
}

// Returns an unfilled bitmap of the chosen depth, a plain copy of the source when that depth
// cannot be used, or null on failure. ApplyToPixMap fills in the pixels afterwards.
CPixMap* CImageChangeColorAction::CreateWorkPixMap(const CPixMap& source, const PixRect& rect)
{
    // ApplyToPixMap reads from here and ignores its own source argument, so the source must live
    // until that call is over.
    m_source = &source;
    // A bitmap from an earlier call may still point at the entries of the table freed here, so it
    // must no longer be in use.
    FreeBuiltTable();
    const int depth = gColorModeDepth;
    try {
        if (int64_t(source.Width()) > MaxPixmapWidthForDepth(depth))
            return new CPixMap(source, true);
        PixColorTable* entries = nullptr;
        if (depth >= 2 && depth <= 8) {
            if (gColorModeAdaptive) {
                // The product needs 64 bits: 50000 by 50000 is 2500000000, which is then cut to
                // INT32_MAX for the quantizer.
                const int64_t area = int64_t(source.Width()) * source.Height();
                CNeuralQuantizator quantizer(static_cast<int32_t>(std::min<int64_t>(area, INT32_MAX)));
                quantizer.LearnFromPixMap(source, MatteColorOpaque());
                // Asks for as many entries as the depth can index: 16 for depth 4, 256 for depth
                // 8. A null result leaves m_colorTable null, and the check further down returns a
                // copy.
                PixColorTable* made =
                    quantizer.BuildColorTable(static_cast<int16_t>(1 << depth), static_cast<int16_t>(gColorModeQuality),
                                              MatteColorOpaque());
                if (made) {
                    // Held by a unique_ptr until Init is done, so an exception there frees the
                    // table; after that the action owns it through m_builtHere.
                    auto table = std::make_unique<CColorTable>();
                    table->Init("Custom", static_cast<uint16_t>(depth), made, false);
                    m_colorTable = table.release();
                    m_builtHere = 1;
                }
            } else if (const ColorTableArray* tables = ColorTableArray::Global()) {
                m_colorTable = tables->FindTable(depth, gColorModeTableIndex);
            }
            if (!m_colorTable || !m_colorTable->entries)
                return new CPixMap(source, true); // no table of that depth: unchanged
            entries = m_colorTable->entries;
        }
        if (rect.IsEmpty())
            return nullptr;
        return new CPixMap(rect, depth, entries, 0, nullptr, false);
    } catch (const std::bad_alloc&) {
        // Failed allocations and thrown integer codes all become null. A table built before the
        // failure stays with the action until the next FreeBuiltTable.
        return nullptr;
    } catch (int16_t) {
        return nullptr;
    } catch (int32_t) {
        return nullptr;
    }
}

CPixMap* CImageChangeColorAction::BuildNewImage(CPixMap* pixmap)
{
    if (!pixmap)
        return nullptr;
    CPixMap* image = CreateWorkPixMap(*pixmap, pixmap->Bounds());
    if (!image)
        return nullptr;
    // The null source is fine because CreateWorkPixMap has just set m_source.
    ApplyToPixMap(image, nullptr);
    // The new image refers to a table made here: keep it for the program's life.
    if (m_builtHere && m_colorTable && image->ColorTable() == m_colorTable->entries) {
        KeptColorTables().emplace_back(m_colorTable);
        // Cleared so that the destructor does not delete a table the kept list now owns. If the
        // image does not use the built entries, the table stays here and goes with the action.
        m_colorTable = nullptr;
        m_builtHere = 0;
    }
    return image;
}

void CImageChangeColorAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    if (!m_source || pixmap == m_source)
        return;
    // A copy made because the source is too wide for the depth stays as it is.
    if (pixmap->Depth() != gColorModeDepth)
        return;
    // Dithering applies up to 8 bits, 1-bit included; a 24-bit image is converted directly even
    // with dithering on. The threshold call runs on the source and passes the new bitmap as
    // argument, the reverse of the last branch.
    if (pixmap->Depth() == 1 && !gUseDithering)
        m_source->CopyMappedFrom(*pixmap, gColorModeThreshold);
    else if (pixmap->Depth() <= 8 && gUseDithering)
        CopyDitheredPixels(*m_source, *pixmap);
    else
        pixmap->CopyConvertedFrom(*m_source, MatteColorOpaque());
}

// ---------------------------------------------------------------- Image Size

CImageSizeAction::CImageSizeAction(CImageActionTarget* target) : CImageAction(target, 1, 1, 0, 0) {}

int CImageSizeAction::RunDialog()
{
    SImageSizeDialogInfo info = SizeInfoOf(GetTarget() ? GetTarget()->GetPixMap() : nullptr);
    const int answer = RunImageActionDialogAnswer("CImageSizeDialog", this, &info);
    if (answer != IDOK)
        return 0;
    // Reached only after IDOK, so a cancel leaves the layer setting and both factors as they were.
    SetApplyToOutlineLayer(gImageSizeOutline); // the dialog's own outline check box
    // 200 pixels changed to 300 give 1.5. An old size of 0 gives 1.0 and avoids a division by
    // zero.
    m_horizontalFactor = info.oldWidth ? static_cast<double>(info.newWidth) / info.oldWidth : 1.0;
    m_verticalFactor = info.oldHeight ? static_cast<double>(info.newHeight) / info.oldHeight : 1.0;
    return 1;
}

void CImageSizeAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    // The method setting counts from 1, ScaleBy from 0.
    pixmap->ScaleBy(m_horizontalFactor, m_verticalFactor, gImageSizeMethod - 1, Narrow16(gImageSizeParameter));
    // Only scaling the target's own bitmap is reported; a separate work bitmap must not make the
    // target adjust itself.
    if (IsBusy() && GetTarget() && pixmap == GetTarget()->GetPixMap())
        GetTarget()->OnImageScaled(m_horizontalFactor, m_verticalFactor);
}

int CImageSizeAction::ApplyToOutline(COutlineContour* outline)
{
    // The factors are plain ratios, so they need no conversion from pixels to outline units.
    outline->Scale(m_horizontalFactor, m_verticalFactor, 0.0, 0.0);
    return 1;
}

// ---------------------------------------------------------------- Canvas Size

CCanvasSizeAction::CCanvasSizeAction(CImageActionTarget* target) : CImageAction(target, 1, 1, 0, 0)
{
    // Starting from the present size means that applying without the dialog asks for no change of
    // size.
    const CPixMap* pixmap = target ? target->GetPixMap() : nullptr;
    if (pixmap) {
        m_newWidth = pixmap->Width();
        m_newHeight = pixmap->Height();
    }
}

int CCanvasSizeAction::RunDialog()
{
    SImageSizeDialogInfo info = SizeInfoOf(GetTarget() ? GetTarget()->GetPixMap() : nullptr);
    if (!RunImageActionDialog("CCanvasSizeDialog", this, &info))
        return 0;
    m_anchor = gCanvasAnchor;
    // Cut before the cast: a larger value would turn negative, and ApplyToPixMap would ignore it.
    m_newWidth = static_cast<int32_t>(std::min<uint32_t>(info.newWidth, 0x7FFFFFFF));
    m_newHeight = static_cast<int32_t>(std::min<uint32_t>(info.newHeight, 0x7FFFFFFF));
    return 1;
}

// Anchors run row by row through a 3 by 3 grid: 0 keeps the left and top edges, 4 the centre, 8
// the right and bottom edges. Other values act like 0.
PixRect CCanvasSizeAction::CanvasRect(const PixRect& old, int32_t width, int32_t height, int32_t anchor)
{
    const int64_t oldWidth = int64_t(old.right) - old.left, oldHeight = int64_t(old.bottom) - old.top;
    int64_t top = old.top, left = old.left;
    if (anchor >= 3 && anchor <= 5)
        top = old.top + (oldHeight - height) / 2;
    else if (anchor >= 6 && anchor <= 8)
        top = int64_t(old.bottom) - height;
    if (anchor == 1 || anchor == 4 || anchor == 7)
        left = old.left + (oldWidth - width) / 2;
    else if (anchor == 2 || anchor == 5 || anchor == 8)
        left = int64_t(old.right) - width;
    // The edges are computed in 64 bits and clamped one by one, so near the int32 limits the
    // result can be smaller than asked.
    auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return PixRect{clamp(left), clamp(top), clamp(left + width), clamp(top + height)};
}

void CCanvasSizeAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    if (m_newWidth <= 0 || m_newHeight <= 0)
        return;
    // The old rectangle comes from the action and not from the bitmap passed in, so the new bounds
    // do not depend on which bitmap is resized.
    const PixRect r = CanvasRect(GetActionBounds(), m_newWidth, m_newHeight, m_anchor);
    pixmap->ResizeCanvas(r.left, r.top, r.right, r.bottom, 0, 1);
}
