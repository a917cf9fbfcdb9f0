/*
 * Rescales a font to a new point size and resolution. The constructor copies the font's present
 * values into public fields, the dialog edits them, and CheckValues decides whether they can be
 * used. The preview and the final run both scale with the shared gScaleMethod and
 * gResampleParameter, so the sample shows the method that the font will get.
 */
#include "fontdoc/CChangePPMAction.h"

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "pixmap/CPixMap.h"
#include "core/AppServices.h"
#include "fontdoc/ActionParameters.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontUndo.h"

CChangePPMAction::CChangePPMAction(bool detached, CBmpFont* font) : CFontAction(detached, font, kTitle)
{
    if (font)
    {
        const CFontDimensions& d = font->GetDimensions();
        pointSize = d.pointSize;
        resolutionX = static_cast<int32_t>(d.RESOLUTION_X);
        resolutionY = static_cast<int32_t>(d.RESOLUTION_Y);
    }
}

int32_t CChangePPMAction::PixelSize() const { return resolutionY > 0 ? PointsToPixels(pointSize, resolutionY, 0) : 0; }

std::string CChangePPMAction::CheckValues() const
{
    const auto fits = [](int32_t v) { return v >= 1 && v <= kLargest; };
    if (!fits(pointSize) || !fits(resolutionX) || !fits(resolutionY))
        return "The point size and the resolutions must be between 1 and 32767.";
    // Rounds to the nearest pixel at 72 points per inch, using the larger resolution because
    // either direction may overflow. For 12 points at 96 this is (1152 + 36) / 72 = 16.
    const int64_t pixels = (int64_t(pointSize) * std::max(resolutionX, resolutionY) + 36) / 72;
    if (pixels > kLargest)
        return "The new pixel size does not fit: choose a smaller point size or resolution.";
    return {};
}

bool CChangePPMAction::RunDialog()
{
    if (!mFont || !RunNamedDialog("CChangePPMDialog"))
        return false;
    if (const std::string problem = CheckValues(); !problem.empty())
    {
        ShowMessageBox(0, problem, kStrCaption, kMbOk | kMbIconExclamation);
        return false;
    }
    const CFontDimensions& d = mFont->GetDimensions();
    // Accepting the dialog without an edit returns false like a cancel, so unchanged values do not
    // start a rescale.
    return pointSize != d.pointSize || resolutionX != int32_t(d.RESOLUTION_X) || resolutionY != int32_t(d.RESOLUTION_Y);
}

void CChangePPMAction::ProcessSample(CGlyph* glyph)
{
    mPreview = 1;
    if (!glyph || !mFont || !CheckValues().empty())
        return;
    double fx = 1.0, fy = 1.0;
    // The casts lose nothing, since CheckValues has limited each value to 32767.
    if (!mFont->GetDimensions().GetRescaleFactors(static_cast<int16_t>(pointSize), static_cast<int16_t>(resolutionX),
                                                  static_cast<int16_t>(resolutionY), fx, fy))
        return;
    CPixMap work;
    mFont->SetupPixMap(work);
    glyph->Scale(fx, fy, gScaleMethod - 1, gResampleParameter, work, false);
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
}

void CChangePPMAction::ProcessAllGlyphs()
{
    mFont->Rescale(pointSize, resolutionX, resolutionY, gScaleMethod - 1, gResampleParameter);
    mChanged = 1;
    if (mDocument)
        mDocument->NotifyFontChanged();
}

void CChangePPMAction::BeginUndo()
{
    if (mDocument && mFont)
        mDocument->AddUndoOperation(new CChangePPMOperation(mFont));
}
