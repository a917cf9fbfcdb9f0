#pragma once
// Metric files of multiple-master fonts: the binary MMM file (widths and
// kerning of every master, the design space, the primary instances' names)
// and the AMFM text file with one AFM file per master.
#include <cstdint>
#include <filesystem>

class FONT;

// What ReadMMM takes from the file.
constexpr int32_t kMmmKerning = 1;
constexpr int32_t kMmmWidths = 2;
constexpr int32_t kMmmDesignSpace = 4;
constexpr int32_t kMmmNames = 8; // menu name, character set, family, per-master heights

// Writes the MMM file; -2 when the font has no encoding, 1 when writing
// failed, else 0. Values are written in 1/1000 em.
int32_t WriteMMM(FONT& font, const std::filesystem::path& path, int32_t flags);
// Reads an MMM file into the font: -1 for a file that cannot be read, is
// malformed or has another master count than the font (the names of
// kMmmNames are taken before that test), else 0.
int32_t ReadMMM(FONT& font, const std::filesystem::path& path, int32_t flags);
// Writes the AMFM file and, in its folder, one AFM file per master named
// from the AMFM file's base name less its last two characters and the
// master's index in two digits. 0, or non-zero when a file failed.
int32_t WriteAMFM(FONT& font, const std::filesystem::path& path, int32_t mode);
