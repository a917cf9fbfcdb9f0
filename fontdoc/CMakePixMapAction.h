#pragma once
// Composes the glyphs of the selected cells into one picture: a grid of cells
// of the font's bounding box with a padding between them, one cell per
// visited font-window cell, with the placement of every glyph kept.
#include <cstdint>
#include <memory>
#include <vector>

#include "bmpfont/CGlyph.h"
#include "fontdoc/CFontTransformAction.h"

constexpr int32_t kTextPictureTooBig = 50143;  // "Picture is too big. ..."
constexpr int32_t kTextNoPictureMemory = 50144; // "Cannot allocate memory to build font picture."

// Where one glyph was placed: its number, the offset of its bitmap and the
// destination rectangle in the picture.
struct SRelGlyphInfo
{
    int32_t glyph = 0;
    int32_t dx = 0, dy = 0;
    SGlyphRect rect;
};

class CMakePixMapAction : public CFontTransformAction
{
public:
    CMakePixMapAction(bool detached, CBmpFont* font, int32_t titleId);
    ~CMakePixMapAction() override;

    bool WantsProgress() override { return false; }
    bool VisitsEveryCell() override { return true; }
    bool RecordsUndo() override { return false; }
    // Lays the grid out and makes the picture; false (with a message when
    // ReportsErrors) when it cannot be made.
    bool Prepare() override;
    int32_t ChangeGlyph(bool alreadyDone) override;
    void AfterGlyphChange() override {}
    virtual bool ReportsErrors() { return true; }

    // The most columns (the font window's column count; 16 without one). A
    // count below 1 stands for 1.
    void SetMaxColumns(int32_t columns) { mMaxColumns = columns; }
    bool GetPlacement(int32_t glyph, SRelGlyphInfo& info) const;
    CPixMap* GetPicture() const { return mPicture.get(); }
    int32_t GetColumns() const { return mColumns; }
    int32_t GetPadding() const { return mPadding; }

protected:
    // Grid geometry for c columns; false when the picture would be too big.
    bool LayOut(int32_t columns);

    std::vector<SRelGlyphInfo> mPlacements;
    std::unique_ptr<CPixMap> mPicture;
    int32_t mMaxColumns = 16;
    int32_t mOriginX = 0, mOriginY = 0;
    int32_t mCellCounter = 0;
    int32_t mColumns = 1;
    int32_t mCellWidth = 0, mCellHeight = 0;
    int32_t mWidth = 0, mHeight = 0;
    int32_t mPadding = 5;
};
