#pragma once
// The bases of the font actions that rewrite glyph bitmaps: a work pixmap set
// up for the font and one glyph-image undo record for the whole run; the
// canvas form adds a font-sized canvas for transformations that need room.
#include <cstdint>

#include "fontdoc/CFontAction.h"
#include "pixmap/CPixMap.h"

class CGlyphsImageOperation;
struct SGlyphRect;

class CFontTransformAction : public CFontAction
{
public:
    CFontTransformAction(bool detached, CBmpFont* font, int32_t titleId);
    ~CFontTransformAction() override;

    void ProcessSample(CGlyph* glyph) override;
    bool VisitsEveryCell() override { return false; }
    bool Prepare() override;
    void BeforeGlyphChange() override;
    void AfterGlyphChange() override;
    void CommitGlyphChange() override;
    void BeginUndo() override;
    void EndUndo() override;

    CPixMap& GetWorkPixMap() { return mWork; }

protected:
    // Lets go of pixels the work pixmap points at without owning them.
    void ReleaseWork();

    CPixMap mWork;
    CGlyphsImageOperation* mUndo = nullptr;
};

class CFontTransformCanvasAction : public CFontTransformAction
{
public:
    CFontTransformCanvasAction(bool detached, CBmpFont* font, int32_t titleId);
    ~CFontTransformCanvasAction() override;

    bool Prepare() override;
    void ProcessSample(CGlyph* glyph) override;
    virtual void GetCanvasRect(SGlyphRect& rect);
    virtual void LoadGlyphIntoCanvas(CGlyph* glyph);
    virtual void StoreCanvasInGlyph(CGlyph* glyph);

    CPixMap* GetCanvas() const { return mCanvas; }
    double GetCanvasCenterX() const { return mCenterX; }
    double GetCanvasCenterY() const { return mCenterY; }

protected:
    // The canvas over the font's bounds; false when it cannot be made.
    bool CreateCanvas();

    CPixMap* mCanvas = nullptr;
    double mCenterX = 0.0;
    double mCenterY = 0.0;
};
