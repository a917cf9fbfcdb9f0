#pragma once
// The sample of an outline editor's font in the import sheet: the sample
// text at each size of a list, black and white or anti-aliased. The view
// keeps the choices the sheet hands it and rebuilds its viewer at the next
// idle moment after they changed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fontviews/CKeroviaSampleViewer.h"
#include "platform/CWnd.h"

class CDrawCanvas;

class CKVSampleView : public CWnd
{
public:
    // The sample text's bytes, terminator included.
    static constexpr size_t kTextLimit = 1024;

    CKVSampleView() = default;
    ~CKVSampleView() override;

    void SetSample(int32_t font, const std::string& text, const int32_t* sizes, int32_t count, bool antialiased);
    // The idle update: rebuilds an outdated viewer.
    LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
    void OnPaint();
    // The frame and, inside it, the sample rows.
    virtual void DrawContent(CDrawCanvas& canvas);

    bool IsDirty() const { return m_dirty; }
    int32_t FontIndex() const { return m_font; }
    const std::string& Text() const { return m_text; }
    const std::vector<int32_t>& Sizes() const { return m_sizes; }
    const CKeroviaSampleViewer* Viewer() const { return m_viewer.get(); }
    // How many viewers were built (tests).
    int32_t Rebuilds() const { return m_rebuilds; }

    DECLARE_MESSAGE_MAP()

private:
    std::string m_text;
    std::vector<int32_t> m_sizes;
    std::u16string m_wide;
    int32_t m_font = -1;
    std::unique_ptr<CKeroviaSampleViewer> m_viewer;
    bool m_antialiased = false;
    bool m_dirty = true;
    int32_t m_rebuilds = 0;
};
