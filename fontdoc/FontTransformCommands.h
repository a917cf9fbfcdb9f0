#pragma once
// The Tools menu commands of a font window that flip, rotate, scale, slant
// and embolden the selected glyphs.
#include <cstdint>

class CFontDocument;

constexpr uint32_t kCmdFlipHorizontal = 40501;
constexpr uint32_t kCmdFlipVertical = 40502;
constexpr uint32_t kCmdScaleGlyphs = 40503;
constexpr uint32_t kCmdRotateArbitrary = 40504;
constexpr uint32_t kCmdRotate180 = 40505;
constexpr uint32_t kCmdRotate90CW = 40506;
constexpr uint32_t kCmdRotate90CCW = 40507;
constexpr uint32_t kCmdSlantGlyphs = 40508;
constexpr uint32_t kCmdMakeBold = 40509;

bool IsFontTransformCommand(uint32_t command);
// Builds the command's action over the document's font and runs it; false
// for a command that is not one of these (or a document without a font).
bool RunFontTransformCommand(CFontDocument& document, uint32_t command);
