#pragma once
// What the Metrics window tests share: font documents without a font window,
// and a font's bytes for comparing it before and after an undo.
#include <string>

#include "bmpfont/CBmpFont.h"
#include "core/LHandleStream.h"
#include "core/MemoryHandle.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontDocumentWindow.h"

namespace metricstest
{
class NoWindow : public CFontDocumentWindow
{
public:
    void SetTitle(const std::string&) override {}
};

// Font documents made with NoWindow as their window.
class DocServices : public CFontDocServices
{
public:
    bool CreateFontWindow(CFontDocument& document) override
    {
        document.SetWindow(&window);
        return true;
    }
    NoWindow window;
};

inline std::string FontBytes(const CBmpFont& font)
{
    LHandleStream stream;
    font.Write(stream);
    const MemoryHandle* h = stream.GetDataHandle();
    return h ? std::string(reinterpret_cast<const char*>(h->Bytes()), size_t(stream.GetLength())) : std::string();
}
} // namespace metricstest
