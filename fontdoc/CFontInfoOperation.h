#pragma once
// The undo record of a Font Info copy-back: the font-wide records (naming,
// style, format, dimensions, comments, properties, mask threshold) as they
// were; undo and redo swap them with the font's.
#include <memory>

#include "fontdoc/TOperation.h"

class CBmpFont;

class CFontInfoOperation : public TOperation<CBmpFont>
{
public:
    explicit CFontInfoOperation(CBmpFont* font);
    ~CFontInfoOperation() override;
    bool Undo() override;
    bool Redo() override;

private:
    struct State;
    void Swap();
    std::unique_ptr<State> mSaved;
};
