/*
 * Holds the resolutions and the list of point sizes that a dialog for several fonts works with.
 * Edits arrive as WM_COMMAND in WindowProc, which reads the controls, parses the sizes text again
 * and calls OnSizesChanged so that the concrete dialog can follow. The initial values come from
 * the application options and go back there in OnOK after the resolutions pass their check. The
 * Proportional state is static, so it outlasts a single dialog.
 */
#pragma once
// The resolution and point-size part of the dialogs that make one bitmap
// font per point size: a class template over the colour-mode layer. The
// sizes text is split into whole sizes that fall on whole pixels.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/SAppOptions.h"
#include "bmpfont/CFontDimensions.h"
#include "core/AppServices.h"
#include "platform/CDataExchange.h"
#include "platform/ControlNotify.h"
#include "ui/controls/DialogUtilities.h"

constexpr UINT kIdPointSizesEdit = 1229;
constexpr UINT kIdResolutionXEdit = 1230;
constexpr UINT kIdResolutionYEdit = 1232;
constexpr UINT kIdProportionalCheck = 1234;

constexpr int32_t kMaxSizePoints = 1024;
constexpr int32_t kMaxSizePixels = 2048;
constexpr int32_t kMaxSizeResolution = 4800;
constexpr size_t kMaxSizeCount = 77;
constexpr size_t kMaxSizesText = 259;

// The sizes of a sizes text at a vertical resolution: decimal tokens between
// blanks, commas, full stops, tabs and line breaks, clamped to 1..1024 points
// and 1..2048 pixels, moved onto whole pixels, each once, in text order; at
// most 77, from the first 259 characters.
inline std::vector<int32_t> ParsePointSizes(const std::string& text, int32_t dpi)
{
    std::vector<int32_t> sizes;
    const std::string kept = text.substr(0, kMaxSizesText);
    // A field that is empty or being typed can give 0 here; the conversions below then work with
    // 1.
    const int32_t resolution = std::max<int32_t>(dpi, 1);
    size_t i = 0;
    while (i < kept.size() && sizes.size() < kMaxSizeCount)
    {
        const size_t end = kept.find_first_of(" ,.\t\n\r", i);
        const std::string token = kept.substr(i, end == std::string::npos ? std::string::npos : end - i);
        // Stepping past the separator guarantees progress. A full stop separates too, so "12.5"
        // gives the tokens 12 and 5.
        i = end == std::string::npos ? kept.size() : end + 1;
        // Adjacent separators give empty tokens, which are skipped. Nine digits at most keep
        // std::stoi in range: 999999999 fits in a 32-bit int, while ten digits may not.
        if (token.empty() || token.size() > 9 ||
            !std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const int32_t points = std::clamp<int32_t>(std::stoi(token), 1, kMaxSizePoints);
        const int32_t pixels = std::clamp<int32_t>(PointsToPixels(points, resolution, 0), 1, kMaxSizePixels);
        // Going to pixels and back replaces the typed size by the one that belongs to a whole
        // pixel count. Different typed sizes can therefore meet in one value, which is why
        // duplicates are looked for after this step and not among the tokens.
        const int32_t size = std::max<int32_t>(1, PixelsToPoints(pixels, resolution, 0));
        if (std::find(sizes.begin(), sizes.end(), size) == sizes.end())
            sizes.push_back(size);
    }
    return sizes;
}

template <class Base>
class CFontMultiDimensionsDialog : public Base
{
public:
    CFontMultiDimensionsDialog(UINT templateId, CWnd* parent) : Base(templateId, parent)
    {
        const SAppOptions* options = SAppOptions::Current();
        // Entries 6 and 7 are the horizontal and vertical resolution, the same ones OnOK writes. A
        // missing or non-positive entry falls back to 72.
        m_resolutionX = options && options->BDFDefaults[6] > 0 ? options->BDFDefaults[6] : 72;
        m_resolutionY = options && options->BDFDefaults[7] > 0 ? options->BDFDefaults[7] : 72;
        if (s_proportional)
            m_resolutionY = m_resolutionX;
    }

    void DoDataExchange(CDataExchange* pDX) override
    {
        Base::DoDataExchange(pDX);
        DDX_TextInt(pDX, kIdResolutionXEdit, m_resolutionX);
        DDX_TextInt(pDX, kIdResolutionYEdit, m_resolutionY);
        // The check box is exchanged through an int, and the copy back runs in both directions;
        // when the controls are being written it just stores the same value again.
        int proportional = s_proportional ? 1 : 0;
        DDX_Check(pDX, kIdProportionalCheck, proportional);
        s_proportional = proportional != 0;
        DDX_Text(pDX, kIdPointSizesEdit, m_sizesText);
    }

    bool OnInitDialog() override
    {
        const SAppOptions* options = SAppOptions::Current();
        // The text and its sizes are set before the base class initialises, so that code it runs
        // finds them filled.
        m_sizesText = options ? options->MultiPointSizes : std::string("9 12 18");
        m_sizes = ParsePointSizes(m_sizesText, m_resolutionY);
        const bool result = Base::OnInitDialog();
        if (CWnd* vertical = this->GetDlgItem(kIdResolutionYEdit))
            vertical->EnableWindow(s_proportional ? FALSE : TRUE);
        // Set last: until then WindowProc hands change notifications raised while the dialog is
        // being filled straight to the base class.
        m_sizesReady = true;
        return result;
    }

    // Refuses resolutions outside 1..4800 dpi with a message; then stores the
    // resolutions and the sizes text into the options and goes on to the
    // colour layer's OK.
    void OnOK() override
    {
        // A failed read or a refused resolution leaves before anything is stored, and the base
        // class's OK is not reached.
        if (!this->UpdateData(TRUE) || !CheckResolutions())
            return;
        if (SAppOptions* options = SAppOptions::Current())
        {
            options->BDFDefaults[6] = m_resolutionX;
            options->BDFDefaults[7] = m_resolutionY;
            options->MultiPointSizes = m_sizesText;
        }
        Base::OnOK();
    }

    bool CheckResolutions()
    {
        if (m_resolutionX >= 1 && m_resolutionX <= kMaxSizeResolution && m_resolutionY >= 1 &&
            m_resolutionY <= kMaxSizeResolution)
            return true;
        ShowMessageBox(0, "The resolution must be between 1 and " + std::to_string(kMaxSizeResolution) + " dpi.",
                       kStrCaption, kMbIconStop);
        return false;
    }

    // The concrete dialog refreshes its sample.
    virtual void OnSizesChanged() = 0;

    const std::vector<int32_t>& Sizes() const { return m_sizes; }
    int32_t ResolutionX() const { return m_resolutionX; }
    int32_t ResolutionY() const { return m_resolutionY; }
    static bool& Proportional() { return s_proportional; }

    int32_t m_resolutionX = 72;
    int32_t m_resolutionY = 72;
    std::string m_sizesText;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Notifications caused by the dialog writing its own controls are not treated as user
        // edits; without this test, updating a field could start another round of reading and
        // parsing.
        if (message == WM_COMMAND && m_sizesReady && !this->IsWritingControls())
        {
            const UINT id = LOWORD(wParam), code = HIWORD(wParam);
            if (id == kIdPointSizesEdit && code == EN_CHANGE)
            {
                this->UpdateData(TRUE);
                m_sizes = ParsePointSizes(m_sizesText, m_resolutionY);
                OnSizesChanged();
                return 1;
            }
            if (id == kIdResolutionXEdit && code == EN_CHANGE)
            {
                this->UpdateData(TRUE);
                if (s_proportional && m_resolutionY != m_resolutionX)
                {
                    // The copy comes before the parse below, because the sizes depend on the
                    // vertical resolution only.
                    m_resolutionY = m_resolutionX;
                    this->ShowColorData();
                }
                m_sizes = ParsePointSizes(m_sizesText, m_resolutionY);
                OnSizesChanged();
                return 1;
            }
            if (id == kIdResolutionYEdit && code == EN_CHANGE)
            {
                this->UpdateData(TRUE);
                m_sizes = ParsePointSizes(m_sizesText, m_resolutionY);
                OnSizesChanged();
                return 1;
            }
            if (id == kIdProportionalCheck && code == BN_CLICKED)
            {
                this->UpdateData(TRUE);
                if (CWnd* vertical = this->GetDlgItem(kIdResolutionYEdit))
                    vertical->EnableWindow(s_proportional ? FALSE : TRUE);
                // Clearing the box leaves both resolutions as they are, so the sizes stay valid
                // and are not parsed again.
                if (s_proportional && m_resolutionY != m_resolutionX)
                {
                    m_resolutionY = m_resolutionX;
                    this->ShowColorData();
                    m_sizes = ParsePointSizes(m_sizesText, m_resolutionY);
                    OnSizesChanged();
                }
                return 1;
            }
        }
        return Base::WindowProc(message, wParam, lParam);
    }

    std::vector<int32_t> m_sizes;
    bool m_sizesReady = false;
    // Shared by the dialogs built over the same Base and kept for the life of the process.
    static inline bool s_proportional = true;
};
