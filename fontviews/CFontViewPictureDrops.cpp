// Pictures dropped on the font view's cells: picture files from the desktop
// (each file into the next cell) and the selection picture of an editable
// view. Each picture becomes the glyph of its cell through the document's
// picture placement, with its own undo record.
#include "fontviews/CFontView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <memory>

#include "app/AppShell.h"
#include "app/SAppOptions.h"
#include "core/CDocumentStorage.h"
#include "core/CStorageManager.h"
#include "core/LHandleStream.h"
#include "core/MemoryHandle.h"
#include "fontdoc/CFontDocument.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapSerializer.h"
#include "ui/windows/UiMessages.h"

namespace
{
// The source's answer to this query is its selection picture as a pixmap record.
constexpr WPARAM kQuerySelectionPicture = 1011;

CFontView::PictureFileReader& ReaderOverride()
{
    static CFontView::PictureFileReader reader;
    return reader;
}

// A picture file through the program's image converters; null when none
// reads it. Errors are not shown: an unreadable file is skipped.
std::unique_ptr<CPixMap> ReadPictureFile(const std::filesystem::path& path)
{
    try {
        if (const CFontView::PictureFileReader& reader = ReaderOverride())
            return reader(path);
        IAppShell* app = IAppShell::Get();
        CDocumentStorage* storage = app ? app->ImageStorage().FindStorageForFile(path) : nullptr;
        return std::unique_ptr<CPixMap>(storage ? storage->ReadPicture(path) : nullptr);
    } catch (...) {
        return nullptr;
    }
}

CFontDocument::SPicturePlacement PastingPlacement()
{
    CFontDocument::SPicturePlacement placement;
    if (const SAppOptions* options = SAppOptions::Current()) {
        placement.size = options->PastingSize;
        placement.position = options->Position;
    }
    return placement;
}
} // namespace

void CFontView::SetPictureFileReader(PictureFileReader reader) { ReaderOverride() = std::move(reader); }

void CFontView::SetDocument(CFontDocument* document)
{
    CFontCellChart::SetDocument(document);
    DragAcceptFiles(document != nullptr);
}

void CFontView::DragAcceptFiles(bool accept)
{
    if (QWidget* widget = GetSafeHwnd())
        widget->setAcceptDrops(accept);
}

bool CFontView::PlacePicture(const CPixMap& picture, int32_t cell)
{
    if (!m_pDocument || !m_pDocument->GetFont() || !m_pIndex)
        return false;
    CPixMap work;
    m_pDocument->InitPixMapForFont(work);
    const GlyphIndexEx entry = m_pIndex->GetEntry(cell);
    try {
        m_pDocument->PlacePictureIntoCell(work, picture, entry.glyph, entry.slot, m_pIndex->CheckGlyphNumber(cell),
                                          PastingPlacement());
    } catch (...) {
        // A picture too big for a glyph is not placed.
        return false;
    }
    return true;
}

void CFontView::DropPictureFiles(const std::vector<std::filesystem::path>& paths, int32_t cell)
{
    for (const std::filesystem::path& path : paths) {
        const std::unique_ptr<CPixMap> picture = ReadPictureFile(path);
        if (!picture || picture->IsEmpty())
            continue;
        if (PlacePicture(*picture, cell))
            ++cell;
    }
}

void CFontView::DropSelectionPicture(int32_t cell)
{
    if (!m_pDragSource)
        return;
    auto* handle = reinterpret_cast<MemoryHandle*>(
        m_pDragSource->SendMessage(WM_DRAG_INFO, kQuerySelectionPicture, reinterpret_cast<LPARAM>(this)));
    if (!handle)
        return;
    // The stream owns the block from here on.
    LHandleStream stream(handle);
    CPixMap picture;
    try {
        ReadPixMapFromStream(picture, stream, nullptr);
    } catch (...) {
        return;
    }
    if (PlacePicture(picture, cell))
        SelectCellRange(cell, cell, false, false, true);
}

bool CFontView::TranslateEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (!e->mimeData() || !e->mimeData()->hasUrls())
            return false;
        e->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!e->mimeData() || !e->mimeData()->hasUrls())
            return false;
        std::vector<std::filesystem::path> paths;
        for (const QUrl& url : e->mimeData()->urls())
            if (url.isLocalFile())
                paths.emplace_back(url.toLocalFile().toStdString());
        e->acceptProposedAction();
        // A drop beside or below the cells goes to the grid's nearest cell.
        const QPoint at = e->position().toPoint();
        DropPictureFiles(paths, CFontCellChart::CellFromPoint(at.x(), at.y()));
        return true;
    }
    default: return CFontCellChart::TranslateEvent(event);
    }
}
