// The preview part of the action dialogs (included by CActionDialogs.h).
#pragma once

#include "bmpfont/CGlyph.h"
#include "core/Errors.h"
#include "editing/actions/CImageAction.h"
#include "fontdoc/CFontAction.h"
#include "pixmap/CPixMap.h"
#include "editing/zoom/CPixMapView.h"

// The zoom button's text for a zoom of the preview view: "100%", "2x", "50%".
std::string ActionDialogZoomText(int32_t zoom);

template <class Base>
CSampledActionDialog<Base>::~CSampledActionDialog()
{
    DeletePreview();
    delete m_previewView;
    m_previewView = nullptr;
}

template <class Base>
void CSampledActionDialog<Base>::DeletePreview()
{
    if (m_previewView)
        m_previewView->SetImages(nullptr, nullptr);
    delete m_previewGlyph;
    m_previewGlyph = nullptr;
    delete m_previewImage;
    m_previewImage = nullptr;
}

template <class Base>
bool CSampledActionDialog<Base>::OnInitDialog()
{
    if (CWnd* frame = this->GetDlgItem(kIdPreviewFrame)) {
        CRect rect = frame->GetWindowRect();
        this->ScreenToClient(&rect);
        if (rect.Width() % 2 != 0)
            rect.right -= 1;
        if (rect.Height() % 2 != 0)
            rect.bottom -= 1;
        m_previewView = new CPixMapView();
        if (!m_previewView->Create(WS_CHILD | WS_VISIBLE, rect, this, kIdPreviewFrame)) {
            delete m_previewView;
            m_previewView = nullptr;
        } else {
            m_previewView->SetNotifyWindow(this);
            // Null: the standard checker behind transparent pixels.
            m_previewView->SetPaintData(nullptr);
            if (!m_fontMode && m_sourceImage)
                m_previewView->SetImages(m_sourceImage, nullptr);
        }
    }
    const bool result = Base::OnInitDialog();
    SetZoomButtonPictures(this, kIdZoomIn, kIdZoomOut);
    NoteChange();
    m_ready = 1;
    if (m_previewView && this->GetDlgItem(kIdZoomLabel))
        this->SetDlgItemText(kIdZoomLabel, ActionDialogZoomText(m_previewView->GetZoom()));
    this->SetTimer(kPreviewPollTimer, 10);
    return result;
}

template <class Base>
void CSampledActionDialog<Base>::NoteChange()
{
    this->UpdateData(TRUE);
    m_previewPending = 1;
    m_lastChange = GetTickCount();
    // The poll runs only while a preview is due.
    if (m_ready)
        this->SetTimer(kPreviewPollTimer, 10);
}

template <class Base>
void CSampledActionDialog<Base>::CheckPreviewDue(DWORD now)
{
    if (!m_ready || !m_previewPending)
        return;
    // Wrapping tick counts compare through their difference.
    if (DWORD(now - m_lastChange) <= kPreviewDelay || DWORD(now - m_lastChange) > 0x80000000u)
        return;
    if (GetKeyState(VK_LBUTTON) & 0x8000)
        return;
    UpdatePreview();
    m_previewPending = 0;
}

template <class Base>
void CSampledActionDialog<Base>::UpdatePreview()
{
    try {
        if (m_fontMode) {
            delete m_previewGlyph;
            m_previewGlyph = nullptr;
            if (m_fontAction)
                m_fontAction->GetSampleGlyph(m_sampleFont, m_sampleGlyph);
            if (m_sampleGlyph) {
                auto* copy = new CGlyph(m_sampleGlyph, nullptr, nullptr, true, false);
                try {
                    m_fontAction->ProcessSample(copy);
                } catch (...) {
                    delete copy;
                    throw;
                }
                m_previewGlyph = copy;
                if (m_previewView) {
                    m_previewView->SetGlyphs(m_sampleFont, m_sampleGlyph, m_previewGlyph);
                    // The first preview fits the glyph in: the label tells the zoom it took.
                    if (this->GetDlgItem(kIdZoomLabel))
                        this->SetDlgItemText(kIdZoomLabel, ActionDialogZoomText(m_previewView->GetZoom()));
                }
            } else if (m_previewView) {
                m_previewView->SetImages(nullptr, nullptr);
            }
            return;
        }
        PixRect rect;
        if (m_previewView) {
            CRect shown;
            m_previewView->OffsetToImage(shown);
            rect = PixRect{shown.left, shown.top, shown.right, shown.bottom};
        } else if (m_sourceImage) {
            rect = m_sourceImage->Bounds();
        }
        // The view shows the old preview until the new one replaces it.
        CPixMap* old = m_previewImage;
        m_previewImage = nullptr;
        CPixMap* made = nullptr;
        if (m_sourceImage && m_imageAction) {
            PixRect clipped;
            if (!IntersectPixRect(rect, m_sourceImage->Bounds(), clipped))
                clipped = m_sourceImage->Bounds();
            made = m_imageAction->MakePreview(*m_sourceImage, clipped);
        }
        if (m_previewView) {
            if (m_imageAction && m_imageAction->PreviewNeedsWholeImage())
                m_previewView->SetResultOnly(1);
            m_previewView->SetImages(m_sourceImage, made);
            m_previewView->UpdateWindow();
        }
        m_previewImage = made;
        delete old;
    } catch (...) {
        // A failed preview leaves the pane as it was.
    }
}

template <class Base>
void CSampledActionDialog<Base>::ZoomCommand(UINT id)
{
    if (!m_previewView)
        return;
    if (id == kIdZoomIn)
        m_previewView->ZoomBy(1);
    else if (id == kIdZoomOut)
        m_previewView->ZoomBy(-1);
    else
        m_previewView->SetZoom(1);
    if (this->GetDlgItem(kIdZoomLabel))
        this->SetDlgItemText(kIdZoomLabel, ActionDialogZoomText(m_previewView->GetZoom()));
    NoteChange();
}

template <class Base>
LRESULT CSampledActionDialog<Base>::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if (code == BN_CLICKED && (id == kIdZoomIn || id == kIdZoomOut || id == kIdZoomLabel)) {
            ZoomCommand(id);
            return 1;
        }
        if (id == kIdPreviewMoved && code == 0) {
            NoteChange();
            return 1;
        }
        if (id != IDOK && id != IDCANCEL && m_ready) {
            // Notifications of a write are the program's own, not the user's.
            if (m_writing && code != BN_CLICKED)
                return 1;
            if (OnControlCommand(id, code))
                return 1;
        }
    } else if (message == WM_HSCROLL) {
        if (m_ready && !m_writing && OnHScroll(reinterpret_cast<HWND>(lParam)))
            return 0;
    } else if (message == WM_TIMER && wParam == kPreviewPollTimer) {
        CheckPreviewDue(GetTickCount());
        if (!m_previewPending)
            this->KillTimer(kPreviewPollTimer);
        return 0;
    }
    return Base::WindowProc(message, wParam, lParam);
}

template <class Base>
void CSampledActionDialog<Base>::SetAction(CFontAction* action)
{
    if (!action)
        throw int32_t(kErrAssert);
    m_fontAction = action;
    m_fontMode = 1;
    m_sampleFont = action->GetFont();
    m_sampleGlyph = nullptr;
    action->GetSampleGlyph(m_sampleFont, m_sampleGlyph);
}
