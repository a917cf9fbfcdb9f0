#pragma once
// The Filters and Adjust commands of a font window: one image filter run over
// the bitmap of every selected glyph, with its parameter dialog, progress and
// one undo record. A run the user stops in the progress dialog (or that
// fails) puts the glyphs it changed back, so the font is left as it was.
#include <cstdint>

#include "fontdoc/CFontTransformAction.h"

class CFontFilterAction : public CFontTransformAction
{
public:
    // Margin: the pixels added on every side before the filter runs and the
    // result trimmed to its content (blur and edges spread beyond the old
    // box); kInPlace: the filter rewrites the glyph's own bitmap.
    static constexpr int32_t kInPlace = -1;

    CFontFilterAction(bool detached, CBmpFont* font, int32_t titleId, const char* dialogName);

    bool RunDialog() override;
    bool ProcessGlyph(int32_t glyphNumber, uint16_t codePosition) override;
    int32_t ChangeGlyph(bool alreadyDone) override;
    void BeginUndo() override;
    void EndUndo() override;

    // True when the last run stopped before its end and was put back.
    bool WasRolledBack() const { return mRolledBack; }

protected:
    virtual int32_t Margin() const { return kInPlace; }
    // The filter on the work pixmap (the glyph's pixels, maybe grown).
    virtual void Filter(CPixMap& pixmap) = 0;

private:
    const char* mDialogName;
    bool mStopped = false;
    bool mRolledBack = false;
    bool mWasModified = false;
};

#define PM_FONT_FILTER_ACTION(Name, TitleId, Dialog)                                                            \
    class Name : public CFontFilterAction                                                                         \
    {                                                                                                             \
    public:                                                                                                       \
        static constexpr int32_t kTitle = TitleId;                                                                \
        Name(bool detached, CBmpFont* font) : CFontFilterAction(detached, font, kTitle, Dialog) {}                \
                                                                                                                  \
    protected:                                                                                                    \
        int32_t Margin() const override;                                                                          \
        void Filter(CPixMap& pixmap) override;                                                                    \
    };

PM_FONT_FILTER_ACTION(CContrastAction, 50434, "CContrastDialog")              // "Brightness/Contrast"
PM_FONT_FILTER_ACTION(CAdjustAction, 50433, "CAdjustDialog")                  // "Hue/Saturation"
PM_FONT_FILTER_ACTION(CTresholdAction, 50432, "CTresholdDialog")              // "Threshold"
PM_FONT_FILTER_ACTION(CRemoveBackgroundAction, 50427, "CRemoveBackgroundDialog") // "Remove Background"
PM_FONT_FILTER_ACTION(CEmbossAction, 50430, "CEmbossDialog")                  // "Emboss"
PM_FONT_FILTER_ACTION(CSmartBlurAction, 50162, "CSmartBlurDialog")            // "Smart blur"
PM_FONT_FILTER_ACTION(CGaussianBlurAction, 50436, "CGaussianBlurDialog")      // "Gaussian Blur"
PM_FONT_FILTER_ACTION(CSmartDeNoiseAction, 50163, "CSmartDeNoiseDialog")      // "Enhance"
PM_FONT_FILTER_ACTION(CSquareFilterAction, 50435, "CSquareFilterDialog")      // "Reduce Noise"
PM_FONT_FILTER_ACTION(CMedianFilterAction, 50431, "CMedianFilterDialog")      // "Median Noise"
PM_FONT_FILTER_ACTION(CSharpenAction, 50428, "CSharpenDialog")                // "Sharpen"
PM_FONT_FILTER_ACTION(CSoftenAction, 50429, "CSoftenDialog")                  // "Soften"
PM_FONT_FILTER_ACTION(CCustomFilterAction, 50165, "CFilterDialog")            // "Apply Filter"
PM_FONT_FILTER_ACTION(CFindEdgesAction, 50402, nullptr)                       // "Find Edges"
#undef PM_FONT_FILTER_ACTION

// Invert: the glyph model inverts the glyph over its whole cell.
class CInvertAction : public CFontFilterAction
{
public:
    static constexpr int32_t kTitle = 50164; // "Invert"
    CInvertAction(bool detached, CBmpFont* font) : CFontFilterAction(detached, font, kTitle, nullptr) {}
    int32_t ChangeGlyph(bool alreadyDone) override;

protected:
    void Filter(CPixMap&) override {}
};

// Colorize: with a new colour, or with the chosen picture; a picture mode
// without a picture changes nothing.
class CColorizeAction : public CFontFilterAction
{
public:
    static constexpr int32_t kTitle = 50437; // "Colorize"
    CColorizeAction(bool detached, CBmpFont* font) : CFontFilterAction(detached, font, kTitle, "CColorizeDialog") {}
    bool Prepare() override;

protected:
    void Filter(CPixMap& pixmap) override;
};
