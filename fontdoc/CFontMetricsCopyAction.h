#pragma once
// Copy Metrics: the name, first Unicode value, left side bearing and
// scalable width of each glyph into the program's metrics clipboard (not the
// system clipboard), which Paste Metrics reads.
#include <cstdint>
#include <string>
#include <vector>

#include "fontdoc/CFontTransformAction.h"

struct SGlyphMetric
{
    static constexpr size_t kNameBytes = 255; // the record's 256-byte name field, zero-terminated
    std::string name;
    uint16_t unicode = 0xFFFF;
    int32_t xOffset = 0;       // 1/1000 em
    int32_t scalableWidth = 0; // 1/1000 em
};

// The records of the last Copy Metrics; kept until the program ends.
std::vector<SGlyphMetric>& MetricsClipboard();

class CFontMetricsCopyAction : public CFontTransformAction
{
public:
    static constexpr int32_t kTitle = 50443; // "Copy Metrics"
    // Empties the metrics clipboard.
    CFontMetricsCopyAction(bool detached, CBmpFont* font);
    bool WantsProgress() override { return false; }
    int32_t ChangeGlyph(bool alreadyDone) override;
};
