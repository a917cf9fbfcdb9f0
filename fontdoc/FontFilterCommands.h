#pragma once
// The Filters and Adjust commands of a font window, Color Mode and
// Size/Resolution: which id runs which action over
// the document's font, and when each is enabled.
#include <cstdint>

class CCmdUI;
class CFontDocument;

constexpr uint32_t kCmdBrightnessContrast = 40517;
constexpr uint32_t kCmdHueSaturation = 40518;
constexpr uint32_t kCmdThreshold = 40519;
constexpr uint32_t kCmdInvert = 40520;
constexpr uint32_t kCmdColorize = 40521;
constexpr uint32_t kCmdRemoveBackground = 40522;
constexpr uint32_t kCmdEmboss = 40523;
constexpr uint32_t kCmdSmartBlur = 40524;
constexpr uint32_t kCmdGaussianBlur = 40525;
constexpr uint32_t kCmdEnhance = 40526;
constexpr uint32_t kCmdReduceNoise = 40527;
constexpr uint32_t kCmdMedianNoise = 40528;
constexpr uint32_t kCmdSharpen = 40529;
constexpr uint32_t kCmdSoften = 40530;
constexpr uint32_t kCmdCustomFilter = 40531;
constexpr uint32_t kCmdFindEdges = 40532;
constexpr uint32_t kCmdColorMode = 40533;
constexpr uint32_t kCmdSizeResolution = 40534;

bool IsFontFilterCommand(uint32_t command);
// Builds the command's action over the document's font and runs it; false
// for an id that is not one of these.
bool RunFontFilterCommand(CFontDocument& document, uint32_t command);
// Sets the enabled state of one of these commands; false for other ids.
bool UpdateFontFilterCommand(CFontDocument& document, CCmdUI& ui);
