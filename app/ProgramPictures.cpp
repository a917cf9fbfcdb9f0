/*
 * Finds pictures by number in the embedded set and tells one program-wide hook, held in a
 * function-local static, whether each was found; an empty hook is skipped.
 */
#include "app/ProgramPictures.h"

#include <string>

#include "app/CommandPictures.h"

namespace {
PictureLookupHook& Hook()
{
    static PictureLookupHook hook;
    return hook;
}
} // namespace

void SetPictureLookupHook(PictureLookupHook hook) { Hook() = std::move(hook); }

void ReportPictureLookup(EPictureKind kind, int32_t id, bool found)
{
    if (Hook())
        Hook()(kind, id, found);
}

QImage NumberedPicture(int32_t id)
{
    QImage image = EmbeddedPicture(("bitmap-" + std::to_string(id)).c_str());
    ReportPictureLookup(EPictureKind::Picture, id, !image.isNull());
    return image;
}
